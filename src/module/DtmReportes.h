// The report data module of the contract list report RptNmContr: one block
// per listed contract, grouped by employee, under a company header, with the
// number of contracts printed and the sentence of the list's search filter.
//
// The report reads the current rows of the contracts data module's sets
// (QryGnEmpre, QryNmContr as the window lists it, and the user's rights row
// QryNmPectr); it never opens, filters or sorts the contract list. Each
// GenerarReporte rebuilds the pages from the current rows; report variables
// are computed at every request, nothing is cached.
//
// The load function creates the module before the window and frees it at
// unload; the window attaches itself and the contracts data module at its
// creation. Both must outlive the attachment.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "contracts/DtmNmContr.h"
#include "contracts/WindowServices.h"
#include "data/DataSet.h"
#include "report/ReportLayout.h"
#include "rt/Variant.h"
#include "ui/Component.h"
#include "ui/Controls.h"
#include "ui/Form.h"

namespace module {

// A report data set: the name the report knows a data set by, and the data set.
struct TReportDataSet {
  std::string UserName;
  data::TDataSet* DataSet = nullptr;
};

// Writes a prepared report as a PDF file at `path`; raises rt::Exception when
// the file cannot be written.
using TPdfWriter = std::function<void(const report::TReportDocument&, const std::string& path)>;
// Opens the PDF file at `path` that a print writes page by page, with the
// paper of `paper`; raises rt::Exception when the file cannot be created.
using TPdfOutputFactory = std::function<std::unique_ptr<report::IReportOutput>(
    const report::TReportDocument& paper, const std::string& path)>;

class TDtmReportes : public ui::TComponent {
 public:
  TDtmReportes();

  // Binds the report data sets to `dtm`'s QryGnEmpre, QryNmContr and
  // QryNmPectr, and the user and program variables to `window`.
  void Attach(contracts::TDtmNmContr& dtm, contracts::IContractWindow& window);
  bool Attached() const { return dtm_ != nullptr; }

  // "P": builds the report anew and shows it in the preview. "R" or "B":
  // prints it (ImprimirReporte). Any other mode does nothing. REQUIRES: Attached() for the modes
  // that build. Errors of the variables (level query, configuration variable, filter description)
  // stop the building and reach the caller.
  void GenerarReporte(const std::string& pStTipSalRpt);

  // The report's request for a variable: sets `Value` for the report's
  // variable names (exact, case-sensitive) and leaves it untouched for any
  // other name.
  void RptNmContrGetValue(const std::string& VarName, rt::Variant& Value);

  // The pages of the last build.
  const report::TReportDocument& RptNmContr() const { return rpt_nm_contr_; }
  // Builds the pages from the current rows; the contract list stays on its
  // row and its controls are back on afterwards, also after an error.
  void PrepareReport();

  // The report data sets "QryGnEmpre", "QryNmContr" and "QryNmPectr".
  TReportDataSet frxDtsGnEmpre{"QryGnEmpre"};
  TReportDataSet frxDtsNmContr{"QryNmContr"};
  TReportDataSet frxDtsNmPectr{"QryNmPectr"};

  // The PDF export the preview offers; the program installs the writer. The
  // person names the file (nothing happens on cancel). Raises rt::Exception
  // when no writer is installed.
  TPdfWriter frxPDFExport1;
  void ExportarPdf();
  // Prints the pages of the last build: without a printer, to a PDF file the
  // person names (nothing is written on cancel).
  void Imprimir();

  // The print's PDF file, written page by page; the program installs it.
  TPdfOutputFactory frxPDFPrint;
  // Prints the report from the current rows: without a printer, to a PDF
  // file the person names (nothing happens on cancel). The destination is
  // checked, and the file created, before any page is laid out; each page
  // goes to the file as soon as it is laid out and is kept no longer, while
  // the wait window shows the page going out. Raises rt::Exception "La
  // carpeta <folder> no existe" for a missing folder, and when no output is
  // installed or the file cannot be written.
  void ImprimirReporte();

 private:
  // The script variables of the report, set for each contract row.
  struct TScriptRow;

  // Lays the report out from the current rows, into `output` when given.
  void LayOut(report::IReportOutput* output);
  report::TBand PageHeader(int page) const;
  report::TBand GroupHeader() const;
  report::TBand MasterData(const TScriptRow& row);
  report::TBand Summary(int count);
  TScriptRow ScriptBeforeContract();
  rt::Variant Value(const std::string& name);
  std::string NombreDependencia();

  // The contract field of index `field` (see the field table of the report).
  const data::TField& Field(size_t field) const;

  // The company values the pages print, read at the start of each build.
  struct TCompanyValues {
    int Country = 0;
    std::string Entity{}, Name{}, Nit{};
    // The company's report logo (BMP_REPO), as stored.
    std::string Logo{};
  };

  contracts::TDtmNmContr* dtm_ = nullptr;
  std::vector<const data::TField*> fields_;
  TCompanyValues company_;
  contracts::IContractWindow* window_ = nullptr;
  report::TReportDocument rpt_nm_contr_;
};

// The preview of a prepared report: one page at a time, with page
// navigation, print and PDF export. Runs modally through the application's
// dialog service.
class TFrmVistaPrevia : public ui::TForm {
 public:
  explicit TFrmVistaPrevia(TDtmReportes& reports);

  ui::TMemo& MemPagina;
  ui::TLabel& LblPagina;
  ui::TButton& BtnAnterior;
  ui::TButton& BtnSiguiente;
  ui::TButton& BtnImprimir;
  ui::TButton& BtnExportar;
  ui::TButton& BtnCerrar;

  // Shows page `page` (from 0), kept within the report's pages.
  void MostrarPagina(int page);
  int Pagina() const { return page_; }

 private:
  TDtmReportes& reports_;
  int page_ = 0;
};

// The module-wide instance, created and freed by the load and unload functions.
extern TDtmReportes* DtmReportes;

}  // namespace module
