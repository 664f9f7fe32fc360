// The suite's master form, from which a program's window derives: the
// connection to the application server opened from the login values, the
// company selector, the browse grid with its data source, navigator and query
// by example, the standard Excel export, the text and XML export entries, the
// change-log views, the detail view switch and the program's exception
// handler.
//
// Handlers are virtual: a descendant overrides the one it replaces and calls
// the master form's own at the point its rule gives (TfrmFormaMaestro::
// cmbEmpresaChange(sender)). The controls call them through the virtual
// functions, so an override takes effect for every control bound to it.
//
// The form is built by its constructor and connects nothing; FormCreate opens
// the connection, reads the signed-in user's values and fills the company
// selector.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "suite/EmbeddedServer.h"
#include "suite/FrmCliAncestro.h"
#include "suite/SClientDataSet.h"
#include "suite/SDCOMConnection.h"
#include "suite/ScExcelExport.h"
#include "suite/ZSDBQbe.h"
#include "suite/ZumbraControls.h"
#include "ui/Controls.h"

namespace suite {

class TfrmFormaMaestro : public TFrmCliAncestro {
 public:
  TfrmFormaMaestro();
  ~TfrmFormaMaestro() override;

  // --- Members the window uses -------------------------------------------
  SDCOMConnection& DCOMCnction;
  SDataSource dtsFrm;
  TZumbraDBgrid& DBGFrm;
  TZSDBQbe& DBQbe1;
  TZsCmbCodigo& cmbEmpresa;
  TZNavegador& ZNvgdrFrm;
  TscExcelExport& scExcelExport;
  // The list and the detail panel; SpeedButton1 switches between them.
  ui::TPanel& PnlGrilla;
  ui::TPanel& PnlDetalle;
  ui::TLabel& LblRegistro;
  ui::TSpeedButton& SpeedButton1;
  ui::TSpeedButton& SpBQbe;
  ui::TSpeedButton& SpBExcel;
  ui::TSpeedButton& spbPreview;
  ui::TSpeedButton& spbImprimir;
  // Controls the window gives the read-only look or shows disabled.
  ui::TEdit& EdtCodigo;
  ui::TEdit& EdtNombre;
  ui::TSpeedButton& SpBNotas;
  ui::TMainMenu& MnuPrincipal;
  ui::TMenuItem& MnExportarTexto;
  ui::TMenuItem& MnExportarXML;
  ui::TMenuItem& LogGeneral1;
  ui::TMenuItem& LogGeneral2;
  ui::TMenuItem& LogRegistro1;
  ui::TMenuItem& LogRegistro2;
  ui::TPopupMenu& PpMGrilla;

  // The standard Excel export's data set and SELECT (the list's conditions
  // are added to it).
  SClientDataSet CdsTmpExpExcel{"CdsTmpExpExcel"};
  std::string StSqlExportar;
  // The company list the selector shows (COD_EMPR, NOM_EMPR, PAI_EMPR).
  SClientDataSet CdsGnEmpre{"CdsGnEmpre"};
  // The general client data set: any statement given to it runs on the server.
  SClientDataSet CdsTemporal{"CdsTemporal"};

  // Where FormCreate's connection finds its database.
  TServerLocation ServerLocation = DefaultServerLocation();

  // --- Handlers ----------------------------------------------------------
  // Opens DCOMCnction from the login values (unless a server was attached),
  // takes the user's values from the server (user code and password from the
  // login values, user type from GN_USUAR, rights for the program from
  // GN_USPRO: only "S" grants, a missing row grants nothing; the driver),
  // fills cmbEmpresa from GN_EMPRE, makes AppException the program's
  // exception handler and chooses the login company gStParEmp, which runs
  // cmbEmpresaChange once (an error of it goes to the exception handler). A
  // login company that is not in the list leaves no company chosen.
  virtual void FormCreate(ui::TComponent* sender);
  // The application's tag := the chosen company's code (0 when none) and
  // gStCodiEmpr := its text; the company list stands on its row.
  virtual void cmbEmpresaChange(ui::TComponent* sender);
  // Runs the query by example's filter form on the bound data set.
  virtual void DBQbe1Click(ui::TComponent* sender);
  // Shows "Registro n de m" of the list in LblRegistro.
  virtual void dtsFrmDataChange(data::TDataSource* sender, data::TField* field);
  // The standard export: CdsTmpExpExcel runs StSqlExportar (or, when it is
  // empty, the list's own statement) with the list's conditions; the person
  // names the .xlsx file (nothing happens on cancel) and the workbook is
  // written with the form's caption as sheet name. The audit columns
  // (ACT_USUA, ACT_HORA, ACT_ESTA) go only for a user with gBoUsuaAudi.
  // While a company is chosen, the export runs only with the list's company
  // condition and raises before asking for the file when there is none.
  virtual void SpBExcelClick(ui::TComponent* sender);
  // The change-log views over GN_LOGCA (modal form "FrmLogCampo" with the
  // grid "DBGLog"): every change of the list's table for this program and
  // company; the changes of the current record; the changes of the current
  // record's field shown in the selected grid column.
  virtual void LogGeneral1Click(ui::TComponent* sender);
  virtual void LogRegistro1Click(ui::TComponent* sender);
  virtual void LogRegistro2Click(ui::TComponent* sender);
  // The general view (modal form "FrmLogGeneral"): the whole list in an
  // editable grid, where the person changes many records at once.
  virtual void LogGeneral2Click(ui::TComponent* sender);
  // Shows an error to the person (nothing for the silent abort).
  virtual void AppException(ui::TComponent* sender, const std::exception& error);
  // Switches between the list and the detail view.
  virtual void SpeedButton1Click(ui::TComponent* sender);
  // A grid-column menu entry: shows or hides the column whose title is the
  // entry's caption, and checks the entry when the column shows.
  virtual void SetupColumnaGrilla(ui::TComponent* sender);
  // Keeps the components whose data sets the report preview reads.
  void PmAsignarRptPreview(const std::vector<ui::TComponent*>& components);
  const std::vector<ui::TComponent*>& RptPreviewComponents() const { return rpt_components_; }
  // Resize the window (width and height, height alone).
  void CambiarTamano(int width, int height);
  void CambiarAltura(int height);
  // Calls the server function `name` with `params` through the server's
  // generic entry; `result` receives its results (one value, or an array of
  // several) and `message` its error text. Returns the server's status (0
  // done).
  int ExecRemoteFunction(const std::string& name, const rt::Variant::Array& params,
                         rt::Variant& result, std::string& message);

  data::IAppServer* TranslationServer() override;

 private:
  void BuildForm();
  void ReadUserValues();
  void FillCompanies();
  void SelectLoginCompany();
  std::string ExportStatement() const;
  void ShowChangeLog(const std::string& key, const std::string& field);
  data::TClientDataSet* ListDataSet() const;

  // Shows the program, the company chosen and the user in the caption.
  void ShowTitle();

  std::vector<ui::TComponent*> rpt_components_;
  std::string programCaption_;
  bool exception_handler_installed_ = false;
};

}  // namespace suite
