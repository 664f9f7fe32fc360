/*
 * Stacks bands down a page with a cursor in millimetres and starts a new page when the next band
 * would pass the bottom margin. With an output, a finished page is handed over and dropped from
 * the document, so page numbers come from a separate count and not from the size of Pages.
 */
#include "report/ReportLayout.h"

#include <algorithm>

namespace report {

std::vector<std::string> TReportDocument::PageLines(size_t page) const {
  std::vector<const TReportCell*> cells;
  for (const TReportCell& cell : Pages.at(page).Cells)
    if (cell.Image.empty() || !cell.Text.empty()) cells.push_back(&cell);
  // The stable sort keeps cells at the same position in the order they were placed.
  std::stable_sort(cells.begin(), cells.end(), [](const TReportCell* a, const TReportCell* b) {
    return a->Top != b->Top ? a->Top < b->Top : a->Left < b->Left;
  });
  std::vector<std::string> lines;
  double top = -1;
  for (const TReportCell* cell : cells) {
    // Tops are compared exactly: cells at 10 and 10.1 give two lines.
    if (lines.empty() || cell->Top != top) {
      lines.push_back(cell->Text);
      top = cell->Top;
    } else {
      lines.back() += " | " + cell->Text;
    }
  }
  return lines;
}

TReportBuilder::TReportBuilder(TReportDocument& document, std::function<TBand(int)> pageHeader,
                               IReportOutput* output)
    : document_(document), page_header_(std::move(pageHeader)), output_(output) {
  document_.Pages.clear();
}

void TReportBuilder::HandOverPage() {
  if (!output_ || document_.Pages.empty()) return;
  output_->AddPage(document_, document_.Pages.back());
  document_.Pages.clear();
}

void TReportBuilder::NewPage() {
  HandOverPage();
  document_.Pages.emplace_back();
  // Raised before the header is built, so the first header receives 1.
  ++page_count_;
  cursor_ = document_.Margin;
  if (page_header_) Place(page_header_(page_count_));
  // Cleared after the header, which does not count as body; otherwise a band too tall for any page
  // would leave a page with only a header before it.
  body_on_page_ = false;
}

void TReportBuilder::Place(const TBand& band) {
  TReportPage& page = document_.Pages.back();
  for (TReportCell cell : band.Cells) {
    cell.Left += document_.Margin;
    cell.Top += cursor_;
    page.Cells.push_back(std::move(cell));
  }
  page.Bands.push_back(band.Kind);
  cursor_ += band.Height;
}

void TReportBuilder::Add(const TBand& band) {
  // On the default paper this is 279.4 - 10 = 269.4: at cursor 250, a band of 19 fits and one of
  // 20 moves to the next page.
  const double bottom = document_.PageHeight - document_.Margin;
  if (page_count_ == 0) NewPage();
  // A band taller than a whole page still goes on a page of its own.
  if (cursor_ + band.Height > bottom && body_on_page_) NewPage();
  Place(band);
  body_on_page_ = true;
}

void TReportBuilder::Finish() {
  if (page_count_ == 0) NewPage();
  HandOverPage();
}

}  // namespace report
