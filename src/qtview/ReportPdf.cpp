/*
 * Turns laid-out report pages into a PDF file. Writer opens the file and sets the paper on
 * construction, paints each page as it arrives, and completes the document in Finish. Cell
 * positions in millimetres become dots at 300 dpi. A failure to open the file, start painting or
 * write ends in the same exception through Fail. WriteReportPdf runs the whole sequence for a
 * prepared document, while OpenReportPdf hands the page-by-page output to its caller.
 */
#include "qtview/ReportPdf.h"

#include <QFile>
#include <QFont>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <memory>

#include "rt/Exception.h"

namespace qtview {

namespace {

// The picture fitted into `box` with its proportions, centred; a picture Qt
// cannot read leaves the cell empty.
void DrawPicture(QPainter& painter, const QRectF& box, const std::string& bytes) {
  QImage picture;
  if (!picture.loadFromData(reinterpret_cast<const uchar*>(bytes.data()),
                            static_cast<int>(bytes.size())))
    return;
  QSizeF size = picture.size();
  // A picture of 400 x 200 in a box of 100 x 100 becomes 100 x 50 and starts 25 below the box's
  // top.
  size.scale(box.size(), Qt::KeepAspectRatio);
  const QRectF target(box.center().x() - size.width() / 2, box.center().y() - size.height() / 2,
                      size.width(), size.height());
  painter.drawImage(target, picture);
}

Qt::Alignment AlignmentOf(report::TAlign align) {
  switch (align) {
    case report::TAlign::Center:
      return Qt::AlignHCenter | Qt::AlignVCenter;
    case report::TAlign::Right:
      return Qt::AlignRight | Qt::AlignVCenter;
    case report::TAlign::Left:
      break;
  }
  return Qt::AlignLeft | Qt::AlignVCenter;
}

}  // namespace

struct ReportPdfOutput::Writer {
  Writer(const report::TReportDocument& paper, const std::string& file_path)
      : path(file_path), file(QString::fromStdString(file_path)) {
    if (!file.open(QIODevice::WriteOnly)) Fail();
    pdf = std::make_unique<QPdfWriter>(&file);
    pdf->setTitle(QString::fromStdString(paper.Title));
    pdf->setResolution(300);
    pdf->setPageLayout(
        QPageLayout(QPageSize(QSizeF(paper.PageWidth, paper.PageHeight), QPageSize::Millimeter),
                    QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
    // Cells are placed in millimetres from the page's corner.
    dotsPerMm = pdf->resolution() / 25.4;
    // At 300 dpi a millimetre is about 11.8 dots, so the padding is about 9.4 dots.
    padding = 0.8 * dotsPerMm;
    plain.setPointSizeF(7);
    bold = plain;
    bold.setBold(true);
  }

  [[noreturn]] void Fail() const { throw rt::Exception("No se pudo escribir el archivo " + path); }

  void Draw(const report::TReportPage& page) {
    // Beginning to paint opens the first page by itself; newPage before it would leave a blank
    // page in front.
    if (!painter.isActive()) {
      if (!painter.begin(pdf.get())) Fail();
    } else {
      pdf->newPage();
    }
    for (const report::TReportCell& cell : page.Cells) {
      const QRectF box(cell.Left * dotsPerMm, cell.Top * dotsPerMm, cell.Width * dotsPerMm,
                       cell.Height * dotsPerMm);
      if (cell.Frame) painter.drawRect(box);
      if (!cell.Image.empty()) DrawPicture(painter, box, cell.Image);
      painter.setFont(cell.Bold ? bold : plain);
      painter.drawText(box.adjusted(padding, 0, -padding, 0),
                       AlignmentOf(cell.Align) | Qt::TextWordWrap,
                       QString::fromStdString(cell.Text));
    }
    if (file.error() != QFileDevice::NoError) Fail();
  }

  void Finish() {
    // A report without pages still gets a painter here, so the file becomes a PDF with one blank
    // page.
    if (!painter.isActive() && !painter.begin(pdf.get())) Fail();
    // Ending the painter writes the rest of the PDF into the file, so it must come before close.
    painter.end();
    file.close();
    if (file.error() != QFileDevice::NoError) Fail();
  }

  std::string path;
  QFile file;
  std::unique_ptr<QPdfWriter> pdf;
  // Declared after `pdf` and `file` and so destroyed before them: a report abandoned halfway ends
  // its painting while both still exist.
  QPainter painter;
  double dotsPerMm = 0, padding = 0;
  QFont plain{"Helvetica"};
  QFont bold;
};

ReportPdfOutput::ReportPdfOutput(const report::TReportDocument& paper, const std::string& path)
    : writer_(std::make_unique<Writer>(paper, path)) {}

// Defined here because unique_ptr needs the complete Writer to delete it.
ReportPdfOutput::~ReportPdfOutput() = default;

void ReportPdfOutput::AddPage(const report::TReportDocument&, const report::TReportPage& page) {
  writer_->Draw(page);
}

void ReportPdfOutput::Finish() {
  writer_->Finish();
}

std::unique_ptr<report::IReportOutput> OpenReportPdf(const report::TReportDocument& paper,
                                                     const std::string& path) {
  return std::make_unique<ReportPdfOutput>(paper, path);
}

void WriteReportPdf(const report::TReportDocument& document, const std::string& path) {
  ReportPdfOutput output(document, path);
  for (const report::TReportPage& page : document.Pages) output.AddPage(document, page);
  output.Finish();
}

}  // namespace qtview
