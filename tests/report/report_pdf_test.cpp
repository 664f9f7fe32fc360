// The PDF the report preview exports, drawn with Qt on the offscreen platform.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>

#include "qtview/ReportPdf.h"
#include "report/ReportLayout.h"
#include "rt/Exception.h"

namespace {

// One QGuiApplication serves every test of the suite, because Qt allows a single application
// object at a time. Each test writes into a folder that SetUp makes and TearDown removes.
class ReportPdf : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Qt picks its platform plugin while the application is constructed, so the variable must be
    // set first. A value already in the environment is kept.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt keeps references to argc and argv for the life of the application, which is why they are
    // static members and not locals of this function.
    app_ = std::make_unique<QGuiApplication>(argc_, argv_);
  }
  static void TearDownTestSuite() { app_.reset(); }

  void SetUp() override {
    // The process id keeps test processes running at the same time out of each other's folder.
    folder_ = std::filesystem::temp_directory_path() / ("report_pdf_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  // Two pages, each with a header line and a framed, bold, centred cell;
  // with an output, the pages go to it as they are laid out.
  static report::TReportDocument TwoPages(report::IReportOutput* output = nullptr) {
    report::TReportDocument document;
    document.Title = "Nómina - Reporte Contratos";
    // The builder calls the lambda for a page header, passing the page number that the header
    // prints.
    report::TReportBuilder builder(
        document,
        [](int page) {
          report::TBand band;
          band.Kind = report::TBandKind::PageHeader;
          band.Height = 10;
          band.Cells.push_back(
              {.Width = 100, .Height = 5, .Text = "Página: " + std::to_string(page)});
          return band;
        },
        output);
    // With the header's 10, one block takes 210 of the page's height and two would take 410, so
    // the second block starts a new page and the document has two.
    for (int block = 0; block < 2; ++block) {
      report::TBand band;
      band.Height = 200;
      band.Cells.push_back({.Width = 195.9,
                            .Height = 5,
                            .Text = "Identificación: 10 José Núñez",
                            .Bold = true,
                            .Frame = true,
                            .Align = report::TAlign::Center});
      builder.Add(band);
    }
    builder.Finish();
    return document;
  }

  // Binary mode keeps the PDF's bytes as they are. A file that cannot be opened reads as an empty
  // string, which then fails the searches for text in it.
  static std::string Read(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }

  // argv needs writable characters and a null pointer after the last argument, hence the array for
  // the name and the second element.
  static inline int argc_ = 1;
  static inline char name_[16] = "test_report";
  static inline char* argv_[2] = {name_, nullptr};
  static inline std::unique_ptr<QGuiApplication> app_;
  std::filesystem::path folder_;
};

TEST_F(ReportPdf, WritesOnePdfPagePerReportPage) {
  const report::TReportDocument document = TwoPages();
  ASSERT_EQ(document.Pages.size(), 2u);
  const std::filesystem::path path = folder_ / "contratos.pdf";
  qtview::WriteReportPdf(document, path.string());

  const std::string pdf = Read(path);
  // The header is asserted first, since the searches below mean nothing in a file that is not a
  // PDF. "/Count 2" is the page total in the page tree, and "%%EOF" is the marker that closes a
  // finished file.
  ASSERT_TRUE(pdf.starts_with("%PDF")) << pdf.substr(0, 16);
  EXPECT_NE(pdf.find("/Count 2"), std::string::npos);
  EXPECT_NE(pdf.find("%%EOF"), std::string::npos);
}

TEST_F(ReportPdf, PagesWrittenAsTheyAreLaidOutMakeTheSameFile) {
  const std::filesystem::path path = folder_ / "contratos.pdf";
  report::TReportDocument paper;
  qtview::ReportPdfOutput output(paper, path.string());
  EXPECT_TRUE(std::filesystem::exists(path)) << "the file is there before the first page";
  // The builder hands its pages to the output and not to the document it returns. The output was
  // opened on another document, which has no pages.
  const report::TReportDocument laidOut = TwoPages(&output);
  // The file is read only after this call, when its page tree and end marker are expected to be
  // there.
  output.Finish();
  EXPECT_EQ(laidOut.Pages.size(), 0u) << "no page stays in memory";
  const std::string pdf = Read(path);
  EXPECT_NE(pdf.find("/Count 2"), std::string::npos);
  EXPECT_NE(pdf.find("%%EOF"), std::string::npos);
}

TEST_F(ReportPdf, APictureCellIsDrawnIntoThePage) {
  // The picture is encoded as PNG in memory, so the test depends on no image file.
  QImage logo(40, 20, QImage::Format_RGB32);
  logo.fill(Qt::red);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  ASSERT_TRUE(logo.save(&buffer, "PNG"));
  report::TReportDocument document = TwoPages();
  document.Pages[0].Cells.push_back(
      {.Left = 10, .Top = 10, .Width = 30, .Height = 15, .Image = png.toStdString()});
  const std::filesystem::path path = folder_ / "logo.pdf";
  qtview::WriteReportPdf(document, path.string());
  // The page draws the picture as an image object.
  EXPECT_NE(Read(path).find("/Subtype /Image"), std::string::npos);
  // Bytes that are no picture leave the cell empty.
  document.Pages[0].Cells.back().Image = "no es una imagen";
  // This writes over the same path, so the picture found a moment ago must be gone from the new
  // file.
  qtview::WriteReportPdf(document, path.string());
  EXPECT_EQ(Read(path).find("/Subtype /Image"), std::string::npos);
}

// The parent folder does not exist, so opening the file fails. The error must name the whole path,
// and nothing may be left at it.
TEST_F(ReportPdf, AFileThatCannotBeWrittenIsAnError) {
  const std::string path = (folder_ / "no-such-folder" / "contratos.pdf").string();
  try {
    qtview::WriteReportPdf(TwoPages(), path);
    FAIL() << "no error";
  } catch (const rt::Exception& error) {
    EXPECT_EQ(std::string(error.what()), "No se pudo escribir el archivo " + path);
  }
  EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
