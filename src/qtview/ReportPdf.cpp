#include "qtview/ReportPdf.h"

#include <QFile>
#include <QFont>
#include <QPageLayout>
#include <QPageSize>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>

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

void WriteReportPdf(const report::TReportDocument& document, const std::string& path) {
  const QString fileName = QString::fromStdString(path);
  QFile file(fileName);
  if (!file.open(QIODevice::WriteOnly))
    throw rt::Exception("No se pudo escribir el archivo " + path);
  QPdfWriter writer(&file);
  writer.setTitle(QString::fromStdString(document.Title));
  writer.setResolution(300);
  writer.setPageLayout(
      QPageLayout(QPageSize(QSizeF(document.PageWidth, document.PageHeight), QPageSize::Millimeter),
                  QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
  // Cells are placed in millimetres from the page's corner.
  const double dotsPerMm = writer.resolution() / 25.4;
  QPainter painter;
  if (!painter.begin(&writer)) throw rt::Exception("No se pudo escribir el archivo " + path);
  QFont plain("Helvetica");
  plain.setPointSizeF(7);
  QFont bold = plain;
  bold.setBold(true);
  const double padding = 0.8 * dotsPerMm;
  for (size_t page = 0; page < document.Pages.size(); ++page) {
    if (page > 0) writer.newPage();
    for (const report::TReportCell& cell : document.Pages[page].Cells) {
      const QRectF box(cell.Left * dotsPerMm, cell.Top * dotsPerMm, cell.Width * dotsPerMm,
                       cell.Height * dotsPerMm);
      if (cell.Frame) painter.drawRect(box);
      if (!cell.Image.empty()) DrawPicture(painter, box, cell.Image);
      painter.setFont(cell.Bold ? bold : plain);
      painter.drawText(box.adjusted(padding, 0, -padding, 0),
                       AlignmentOf(cell.Align) | Qt::TextWordWrap,
                       QString::fromStdString(cell.Text));
    }
  }
  painter.end();
  file.close();
  if (file.error() != QFileDevice::NoError)
    throw rt::Exception("No se pudo escribir el archivo " + path);
}

}  // namespace qtview
