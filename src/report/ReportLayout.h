// The page model of a printed report: pages of placed text cells, in
// millimetres from the page's top left corner. A report definition fills it
// band by band through TReportBuilder; a preview shows it and a PDF writer
// draws it. Nothing here draws: the model is plain data, read by tests and by
// the view alike.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace report {

enum class TAlign { Left, Center, Right };

// One text cell of a page.
struct TReportCell {
  double Left = 0, Top = 0, Width = 0, Height = 0;
  std::string Text{};
  bool Bold = false;
  bool Frame = false;
  TAlign Align = TAlign::Left;
  // A picture in a file format (PNG, BMP, JPEG) drawn fitted and centred in
  // the cell; a cell with a picture and no text is not a text of the page.
  std::string Image{};
};

// What a band is: the page header repeats on every page; the others follow
// one another down the page.
enum class TBandKind { PageHeader, GroupHeader, MasterData, Summary };

// A band as the definition lays it out: cells placed from the band's own top.
struct TBand {
  TBandKind Kind = TBandKind::MasterData;
  double Height = 0;
  std::vector<TReportCell> Cells;
};

struct TReportPage {
  std::vector<TReportCell> Cells;
  // The bands in the order they were placed on this page.
  std::vector<TBandKind> Bands;
};

// A prepared report: Letter paper, portrait, by default.
struct TReportDocument {
  double PageWidth = 215.9, PageHeight = 279.4, Margin = 10;
  std::string Title;
  std::vector<TReportPage> Pages;

  // The texts of page `page` (from 0), top to bottom and left to right, one
  // line per row of cells sharing a top, cells separated by " | ".
  std::vector<std::string> PageLines(size_t page) const;
};

// Where the pages of a report go as they are laid out: each page once, in
// order, with the document that gives the paper.
class IReportOutput {
 public:
  virtual ~IReportOutput() = default;
  virtual void AddPage(const TReportDocument& paper, const TReportPage& page) = 0;
  // After the last page: completes what was written; raises when it cannot.
  virtual void Finish() = 0;
};

// Places bands down the pages of a document. A band that does not fit the
// rest of the page starts a new page, which begins with the page header.
class TReportBuilder {
 public:
  // `pageHeader` builds the header of page `n` (from 1); called once per page.
  // With an `output`, each page goes to it as soon as it is full (the last
  // one at Finish) and leaves the document, which then holds only the page
  // being laid out: memory does not grow with the number of pages.
  TReportBuilder(TReportDocument& document, std::function<TBand(int)> pageHeader,
                 IReportOutput* output = nullptr);

  void Add(const TBand& band);
  // Ends the report; a report without bands still gets its first page.
  void Finish();
  // The pages begun so far.
  int PageCount() const { return page_count_; }

 private:
  void NewPage();
  void Place(const TBand& band);
  void HandOverPage();

  TReportDocument& document_;
  std::function<TBand(int)> page_header_;
  IReportOutput* output_;
  double cursor_ = 0;
  bool body_on_page_ = false;
  int page_count_ = 0;
};

}  // namespace report
