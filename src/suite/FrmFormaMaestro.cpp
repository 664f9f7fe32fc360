/*
 * Runs a master form: a list grid with company choice, query, Excel export and change-log views
 * over one server connection. The constructor only builds and wires the controls; FormCreate then
 * connects, reads the user's rights, fills the companies and selects the sign-in company, in that
 * order. The chosen company is kept in the application's Tag, which the export and the change log
 * read back. The list is whatever data set dtsFrm holds, so the handlers that work on a record
 * first check that there is one.
 */
#include "suite/FrmFormaMaestro.h"

#include "remote/ServerAddress.h"

#include "rt/Exception.h"
#include "rt/Text.h"
#include "suite/SharedValues.h"
#include "suite/SqlText.h"
#include "suite/ZLogCampo.h"
#include "ui/Application.h"
#include "ui/Form.h"

namespace suite {
namespace {

// A modal form holding one grid over `source` and a close button.
void ShowGridModally(const std::string& formName, const std::string& caption,
                     const std::string& gridName, data::TDataSource& source, bool readOnly) {
  ui::TForm view;
  view.SetName(formName);
  view.SetCaption(caption);
  auto& grid = view.CreateIn<TZumbraDBgrid>(gridName, view);
  grid.SetReadOnly(readOnly);
  grid.SetDataSource(&source);
  auto& close = view.CreateIn<ui::TButton>("BtnCerrar", view);
  close.SetCaption("Cerrar");
  close.SetModalResult(ui::mrClose);
  view.ShowModal();
  // The source belongs to the caller and may live on, as dtsFrm does, so the grid is detached
  // before it is destroyed with `view`.
  grid.SetDataSource(nullptr);
}

constexpr const char* kUser = "SELECT TIP_USUA FROM GN_USUAR WHERE COD_USUA = :PCODUSUA";
// ReadUserValues reads these columns by position: 0 insert flag, 1 modify flag, 2 audit flag. A
// change of order here must be made there too.
constexpr const char* kRights =
    "SELECT PER_INSE, PER_MODI, USU_AUDI FROM GN_USPRO"
    " WHERE COD_USUA = :PCODUSUA AND COD_PROG = :PCODPROG";
constexpr const char* kCompanies =
    "SELECT COD_EMPR, NOM_EMPR, PAI_EMPR FROM GN_EMPRE ORDER BY NOM_EMPR, COD_EMPR";
// An empty PLLAREGI or PNOMCAMP switches its own filter off, so this one statement serves the log
// of the whole table, of one record and of one field.
constexpr const char* kChangeLog =
    "SELECT FEC_CAMB, COD_USUA, TIP_OPER, LLA_REGI, NOM_CAMP, VAL_ANTE, VAL_NUEV FROM GN_LOGCA"
    " WHERE COD_PROG = :PCODPROG AND NOM_TABL = :PNOMTABL AND COD_EMPR = :PCODEMPR"
    " AND (:PLLAREGI = '' OR LLA_REGI = :PLLAREGI)"
    " AND (:PNOMCAMP = '' OR NOM_CAMP = :PNOMCAMP)"
    " ORDER BY RMT_LOGC";

// Captions of the change-log columns.
constexpr struct {
  // Must be a column that kChangeLog selects, because ShowChangeLog looks it up by name in the
  // opened log.
  const char* field;
  const char* label;
} kChangeLogLabels[] = {
    {"FEC_CAMB", "Fecha"},       {"COD_USUA", "Usuario"}, {"TIP_OPER", "Operación"},
    {"LLA_REGI", "Registro"},    {"NOM_CAMP", "Campo"},   {"VAL_ANTE", "Valor Anterior"},
    {"VAL_NUEV", "Valor Nuevo"},
};

data::TDataPacket Query(data::IAppServer& server, const char* sql, const data::TParams& params) {
  return server.GetRecords("DtsPTemporal", sql, params);
}

}  // namespace

// The names given to Create are the component names that Traducir looks up in the translation
// table, so renaming one here loses its translated caption.
TfrmFormaMaestro::TfrmFormaMaestro()
    : DCOMCnction(Create<SDCOMConnection>("DCOMCnction")),
      DBGFrm(Create<TZumbraDBgrid>("DBGFrm")),
      DBQbe1(Create<TZSDBQbe>("DBQbe1")),
      cmbEmpresa(Create<TZsCmbCodigo>("cmbEmpresa")),
      ZNvgdrFrm(Create<TZNavegador>("ZNvgdrFrm")),
      scExcelExport(Create<TscExcelExport>("scExcelExport")),
      PnlGrilla(Create<ui::TPanel>("PnlGrilla")),
      PnlDetalle(Create<ui::TPanel>("PnlDetalle")),
      LblRegistro(Create<ui::TLabel>("LblRegistro")),
      SpeedButton1(Create<ui::TSpeedButton>("SpeedButton1")),
      SpBQbe(Create<ui::TSpeedButton>("SpBQbe")),
      SpBExcel(Create<ui::TSpeedButton>("SpBExcel")),
      spbPreview(Create<ui::TSpeedButton>("spbPreview")),
      spbImprimir(Create<ui::TSpeedButton>("spbImprimir")),
      EdtCodigo(Create<ui::TEdit>("EdtCodigo")),
      EdtNombre(Create<ui::TEdit>("EdtNombre")),
      SpBNotas(Create<ui::TSpeedButton>("SpBNotas")),
      MnuPrincipal(Create<ui::TMainMenu>("MnuPrincipal")),
      MnExportarTexto(Create<ui::TMenuItem>("MnExportarTexto")),
      MnExportarXML(Create<ui::TMenuItem>("MnExportarXML")),
      LogGeneral1(Create<ui::TMenuItem>("LogGeneral1")),
      LogGeneral2(Create<ui::TMenuItem>("LogGeneral2")),
      LogRegistro1(Create<ui::TMenuItem>("LogRegistro1")),
      LogRegistro2(Create<ui::TMenuItem>("LogRegistro2")),
      PpMGrilla(Create<ui::TPopupMenu>("PpMGrilla")) {
  BuildForm();
}

TfrmFormaMaestro::~TfrmFormaMaestro() {
  // The handler captures `this` and must not outlive the form. The flag keeps a form that never
  // installed it from clearing a handler it does not own.
  if (exception_handler_installed_) ui::Application().OnException = nullptr;
  // The controls go with the form's components, after the data source.
  DBGFrm.SetDataSource(nullptr);
  ZNvgdrFrm.SetDataSource(nullptr);
  dtsFrm.SetDataSet(nullptr);
}

void TfrmFormaMaestro::BuildForm() {
  SetName("frmFormaMaestro");
  DCOMCnction.SetServerGUID(gStServerGUID);
  DCOMCnction.SetServerName(gStServerName);
  // These data sets share the form's connection and are only configured here; nothing can be
  // opened until FormCreate has connected.
  for (SClientDataSet* dataSet : {&CdsTmpExpExcel, &CdsGnEmpre, &CdsTemporal}) {
    dataSet->SetRemoteServer(&DCOMCnction);
    dataSet->SetProviderName("DtsPTemporal");
  }
  CdsGnEmpre.SetCommandText(kCompanies);

  for (ui::TControl* control : std::initializer_list<ui::TControl*>{
           &cmbEmpresa, &SpBQbe, &SpBExcel, &spbPreview, &spbImprimir, &SpeedButton1, &SpBNotas,
           &ZNvgdrFrm, &LblRegistro, &PnlGrilla, &PnlDetalle})
    control->SetParent(this);
  // The grid sits in PnlGrilla and the two edits in PnlDetalle, so SpeedButton1Click can swap list
  // and detail by showing one panel and hiding the other.
  DBGFrm.SetParent(&PnlGrilla);
  // The list takes the room the window's other controls leave.
  PnlGrilla.SetAlign(ui::TAlign::alClient);
  EdtCodigo.SetParent(&PnlDetalle);
  EdtNombre.SetParent(&PnlDetalle);
  PnlDetalle.SetVisible(false);

  DBGFrm.SetDataSource(&dtsFrm);
  ZNvgdrFrm.SetDataSource(&dtsFrm);
  // Keeps the record counter in LblRegistro in step with the list, including when the list is
  // closed or empty.
  dtsFrm.OnDataChange = [this](data::TDataSource& source, data::TField* field) {
    dtsFrmDataChange(&source, field);
  };

  SpBQbe.SetCaption("Consultar");
  SpBExcel.SetCaption("Excel");
  spbPreview.SetCaption("Vista Previa");
  spbImprimir.SetCaption("Imprimir");
  SpeedButton1.SetCaption("Detalle");
  SpBNotas.SetCaption("Notas");
  MnExportarTexto.SetCaption("Exportar a Texto");
  MnExportarXML.SetCaption("Exportar a XML");
  LogGeneral1.SetCaption("Log General");
  LogGeneral2.SetCaption("Vista General");
  LogRegistro1.SetCaption("Log del Registro");
  LogRegistro2.SetCaption("Log del Campo");
  for (ui::TMenuItem* item :
       {&MnExportarTexto, &MnExportarXML, &LogGeneral1, &LogGeneral2, &LogRegistro1, &LogRegistro2})
    MnuPrincipal.Items().Add(*item);
  DBGFrm.SetPopupMenu(&PpMGrilla);

  cmbEmpresa.OnChange = [this](ui::TControl& c) { cmbEmpresaChange(&c); };
  SpBQbe.OnClick = [this](ui::TControl& c) { DBQbe1Click(&c); };
  SpBExcel.OnClick = [this](ui::TControl& c) { SpBExcelClick(&c); };
  SpeedButton1.OnClick = [this](ui::TControl& c) { SpeedButton1Click(&c); };
  LogGeneral1.OnClick = [this](ui::TMenuItem& m) { LogGeneral1Click(&m); };
  LogGeneral2.OnClick = [this](ui::TMenuItem& m) { LogGeneral2Click(&m); };
  LogRegistro1.OnClick = [this](ui::TMenuItem& m) { LogRegistro1Click(&m); };
  LogRegistro2.OnClick = [this](ui::TMenuItem& m) { LogRegistro2Click(&m); };
  // Connecting waits for the OnCreate event; constructing the form alone does not touch the
  // server.
  OnCreate = [this](ui::TForm& form) { FormCreate(&form); };
}

// While the connection is closed this gives null, which makes Traducir return without translating.
data::IAppServer* TfrmFormaMaestro::TranslationServer() {
  return DCOMCnction.Connected() ? &DCOMCnction : nullptr;
}

// Null when dtsFrm has no data set or holds one that is not a client data set; callers must test
// for it.
data::TClientDataSet* TfrmFormaMaestro::ListDataSet() const {
  return dynamic_cast<data::TClientDataSet*>(dtsFrm.DataSet());
}

void TfrmFormaMaestro::FormCreate(ui::TComponent*) {
  // A connection that is already open is kept, and its server factory is not replaced.
  if (!DCOMCnction.Connected()) {
    if (remote::NamesRemoteServer(gStParSrv)) {
      // A server of its own for several workstations: the user signs in on it.
      if (!RemoteConnector())
        throw rt::Exception("Este programa no se conecta a servidores de aplicaciones remotos: " +
                            gStParSrv);
      // The sign-in values are copied into the factory, so later changes to the globals do not
      // alter where or as whom it connects. The password stays a TSecret until the factory runs.
      const std::string server = gStParSrv;
      const std::string user = gStParUsu;
      const TSecret password = gStParPas;
      DCOMCnction.SetServerFactory(
          [server, user, password] { return RemoteConnector()(server, user, password.Reveal()); });
    } else {
      const TServerLocation location = ServerLocation;
      const std::string alias = gStAliasCnx;
      DCOMCnction.SetServerFactory(
          [location, alias] { return OpenEmbeddedServer(location, alias); });
    }
    DCOMCnction.Open();
  }
  // The order matters: the title shows the user code set by ReadUserValues, and selecting the
  // company needs the items that FillCompanies adds.
  ReadUserValues();
  FillCompanies();
  // Installed before the company is selected, since errors of that selection are reported through
  // it. Errors of the steps above leave FormCreate instead.
  ui::Application().OnException = [this](const std::exception& error) {
    AppException(nullptr, error);
  };
  exception_handler_installed_ = true;
  SelectLoginCompany();
}

void TfrmFormaMaestro::SelectLoginCompany() {
  // Choosing the item runs the company handler; its errors go to the
  // program's exception handler and the form still opens.
  ui::Application().RunUserAction([this] { cmbEmpresa.SetCodigo(rt::Trim(gStParEmp)); });
}

void TfrmFormaMaestro::ReadUserValues() {
  gStCodiUsua = gStParUsu;
  gStPassUsua = gStParPas;
  gStDriver = DCOMCnction.DriverName();
  data::TParams params;
  params.CreateParam(data::TFieldType::String, "PCODUSUA").SetAsString(gStCodiUsua);
  const data::TDataPacket user = Query(DCOMCnction, kUser, params);
  // A user without a row gets an empty type rather than an error.
  gStTipoUsuario = user.RowCount() ? rt::Trim(user.At(0, 0).AsString()) : std::string();
  // The second parameter joins the first in the same list, after the user query has run, so the
  // rights query gets both the user and the program.
  params.CreateParam(data::TFieldType::String, "PCODPROG").SetAsString(gStNombProg);
  const data::TDataPacket rights = Query(DCOMCnction, kRights, params);
  // With no rights row for this user and program everything is denied: "N", "N" and false.
  const bool found = rights.RowCount() > 0;
  gpStPerIns = found && FlagGrants(rt::Trim(rights.At(0, 0).AsString())) ? "S" : "N";
  gpStPerMod = found && FlagGrants(rt::Trim(rights.At(0, 1).AsString())) ? "S" : "N";
  gBoUsuaAudi = found && FlagGrants(rt::Trim(rights.At(0, 2).AsString()));
}

void TfrmFormaMaestro::FillCompanies() {
  CdsGnEmpre.Close();
  CdsGnEmpre.Open();
  const ui::TUpdateGuard update(cmbEmpresa);
  cmbEmpresa.Clear();
  // The field references follow the data set's current row, so they are fetched once and read anew
  // on each pass of the loop.
  data::TField& code = CdsGnEmpre.FieldByName("COD_EMPR");
  data::TField& name = CdsGnEmpre.FieldByName("NOM_EMPR");
  for (CdsGnEmpre.First(); !CdsGnEmpre.Eof(); CdsGnEmpre.Next())
    cmbEmpresa.AddItem(rt::Trim(name.AsString()), code.AsString());
  CdsGnEmpre.First();
}

void TfrmFormaMaestro::cmbEmpresaChange(ui::TComponent*) {
  const std::string code = cmbEmpresa.Codigo();
  // No selection counts as company 0. Choosing code "12" sets the Tag to 12 and gStCodiEmpr to
  // "12" and moves CdsGnEmpre to that company; with 0 the shared code is emptied and the data set
  // stays where it is.
  const int64_t company = code.empty() ? 0 : rt::StrToInt(code);
  ui::Application().SetTag(company);
  gStCodiEmpr = company == 0 ? std::string() : code;
  if (company != 0 && CdsGnEmpre.Active()) CdsGnEmpre.Locate("COD_EMPR", company);
  ShowTitle();
}

void TfrmFormaMaestro::ShowTitle() {
  // The form's own caption is saved the first time, so each change of company rebuilds the title
  // from it instead of adding to the previous one: "Lista" with company "Norte" and user "U1"
  // gives "Lista — Norte — U1".
  if (programCaption_.empty()) programCaption_ = Caption();
  std::string title = programCaption_;
  const int chosen = cmbEmpresa.ItemIndex();
  if (chosen >= 0) title += " — " + cmbEmpresa.Items().Strings(chosen);
  if (!gStCodiUsua.empty()) title += " — " + gStCodiUsua;
  SetCaption(title);
}

void TfrmFormaMaestro::DBQbe1Click(ui::TComponent*) {
  DBQbe1.Ejecutar();
}

void TfrmFormaMaestro::dtsFrmDataChange(data::TDataSource* source, data::TField*) {
  data::TDataSet* dataSet = source ? source->DataSet() : nullptr;
  // RecNo and RecordCount are read only from an open list with rows; otherwise the label is
  // blanked so that no old position remains.
  if (!dataSet || !dataSet->Active() || dataSet->IsEmpty()) {
    LblRegistro.SetCaption("");
    return;
  }
  LblRegistro.SetCaption("Registro " + std::to_string(dataSet->RecNo()) + " de " +
                         std::to_string(dataSet->RecordCount()));
}

std::string TfrmFormaMaestro::ExportStatement() const {
  // With a company chosen, the export is refused unless the query carries a company condition,
  // because its statement would otherwise not be limited to that company. With Tag 0 there is no
  // such check.
  const int64_t company = ui::Application().Tag();
  if (company != 0 && DBQbe1.CondicionEmpresa().empty())
    throw rt::Exception("No es posible exportar sin la condición de la empresa " +
                        std::to_string(company) + ": la lista no la tiene");
  // Without an export statement of its own the form exports the list's query; with one, the same
  // query conditions are added to it, so both follow the user's filter.
  if (StSqlExportar.empty()) return DBQbe1.Statement("");
  return AddConditions(StSqlExportar, DBQbe1.Condiciones(), "");
}

void TfrmFormaMaestro::SpBExcelClick(ui::TComponent*) {
  // Built before the file dialog, so a refused export raises before the user is asked for a file
  // name.
  const std::string sql = ExportStatement();
  const std::string path = ui::Application().Dialogs().SaveFile(
      "Exportar a Excel", Caption() + ".xlsx", "xlsx", "Libro de Excel|*.xlsx");
  // An empty path means no file was chosen; nothing is run.
  if (path.empty()) return;
  TFrmEspera wait;
  wait.LblMensaje().SetCaption("Exportando a Excel...");
  // The global points at a local form, so it must be reset on both ways out, after the export and
  // in the catch block, or it would dangle.
  FrmEspera = &wait;
  wait.Show();
  try {
    CdsTmpExpExcel.Close();
    CdsTmpExpExcel.SetCommandText(sql);
    CdsTmpExpExcel.Open();
    // Audit columns are shown or hidden by the user's audit right. This comes after the open, so
    // it acts on this statement's fields, and before Exportar is called.
    for (int i = 0; i < CdsTmpExpExcel.FieldCount(); ++i)
      if (data::TField& field = CdsTmpExpExcel.Fields(i); IsAuditField(field.FieldName()))
        field.SetVisible(gBoUsuaAudi);
    scExcelExport.SetDataSet(&CdsTmpExpExcel);
    scExcelExport.Exportar(path, Caption());
  } catch (...) {
    FrmEspera = nullptr;
    throw;
  }
  FrmEspera = nullptr;
}

void TfrmFormaMaestro::ShowChangeLog(const std::string& key, const std::string& field) {
  data::TClientDataSet* list = ListDataSet();
  // The log is filtered by the list's main table; without a client data set in dtsFrm the name is
  // empty.
  const std::string table = list ? list->MainTable() : std::string();
  SClientDataSet log("CdsLogCampo");
  log.SetRemoteServer(&DCOMCnction);
  log.SetProviderName("DtsPTemporal");
  log.SetCommandText(kChangeLog);
  log.Params().CreateParam(data::TFieldType::String, "PCODPROG").SetAsString(gStNombProg);
  log.Params().CreateParam(data::TFieldType::String, "PNOMTABL").SetAsString(table);
  log.Params()
      .CreateParam(data::TFieldType::SmallInt, "PCODEMPR")
      .SetAsSmallInt(ui::Application().Tag());
  log.Params().CreateParam(data::TFieldType::String, "PLLAREGI").SetAsString(key);
  log.Params().CreateParam(data::TFieldType::String, "PNOMCAMP").SetAsString(field);
  log.Open();
  for (const auto& label : kChangeLogLabels)
    log.FieldByName(label.field).SetDisplayLabel(label.label);

  // `log` and `source` are locals, which works because ShowGridModally returns only after the
  // window closes and has detached its grid by then.
  SDataSource source(&log);
  ShowGridModally(
      "FrmLogCampo",
      field.empty() ? (key.empty() ? "Log General" : "Log del Registro") : "Log del Campo " + field,
      "DBGLog", source, true);
}

void TfrmFormaMaestro::LogGeneral1Click(ui::TComponent*) {
  ShowChangeLog("", "");
}

void TfrmFormaMaestro::LogRegistro1Click(ui::TComponent*) {
  data::TDataSet* list = dtsFrm.DataSet();
  // KeyOf needs a current record, so with no list, a closed one or an empty one the click does
  // nothing.
  if (!list || !list->Active() || list->IsEmpty()) return;
  ShowChangeLog(TZLogCampo::KeyOf(*list), "");
}

void TfrmFormaMaestro::LogRegistro2Click(ui::TComponent*) {
  data::TDataSet* list = dtsFrm.DataSet();
  const data::TField* field = DBGFrm.SelectedField();
  if (!list || !list->Active() || list->IsEmpty() || !field) return;
  // The field name is passed in upper case, however the data set spells it, because the statement
  // compares NOM_CAMP by equality.
  ShowChangeLog(TZLogCampo::KeyOf(*list), rt::UpperCase(field->FieldName()));
}

void TfrmFormaMaestro::LogGeneral2Click(ui::TComponent*) {
  data::TDataSet* list = dtsFrm.DataSet();
  if (!list || !list->Active()) return;
  // This window shows the form's own data source and is editable, so moving or typing in it acts
  // on the list itself. An edit still pending when it closes is posted below.
  ShowGridModally("FrmLogGeneral", "Vista General", "DBGGeneral", dtsFrm, false);
  if (list->Editing()) list->Post();
}

void TfrmFormaMaestro::AppException(ui::TComponent*, const std::exception& error) {
  // EAbort is the silent exception: it cancels an action without a message.
  if (dynamic_cast<const rt::EAbort*>(&error)) return;
  ui::Application().Dialogs().MessageBox(error.what(), ui::Application().Title(),
                                         ui::TMsgDlgType::Error, ui::mbOK);
}

void TfrmFormaMaestro::SpeedButton1Click(ui::TComponent*) {
  // The detail panel's visibility is the only state of the switch. BuildForm hides it, so the
  // first click shows the detail; the button's caption names the view the next click brings.
  const bool detail = !PnlDetalle.Visible();
  PnlDetalle.SetVisible(detail);
  PnlGrilla.SetVisible(!detail);
  SpeedButton1.SetCaption(detail ? "Lista" : "Detalle");
}

void TfrmFormaMaestro::SetupColumnaGrilla(ui::TComponent* sender) {
  auto* item = dynamic_cast<ui::TMenuItem*>(sender);
  if (!item) return;
  for (int i = 0; i < DBGFrm.ColumnCount(); ++i) {
    ui::TColumn& column = DBGFrm.Column(i);
    // Columns are matched by title, so a menu entry's caption must equal the column title exactly.
    // Columns with the same title are all toggled, and the check mark follows the last of them.
    if (column.Title() != item->Caption()) continue;
    column.SetVisible(!column.Visible());
    item->SetChecked(column.Visible());
  }
}

void TfrmFormaMaestro::PmAsignarRptPreview(const std::vector<ui::TComponent*>& components) {
  rpt_components_ = components;
}

void TfrmFormaMaestro::CambiarTamano(int width, int height) {
  SetWidth(width);
  SetHeight(height);
}

void TfrmFormaMaestro::CambiarAltura(int height) {
  SetHeight(height);
}

int TfrmFormaMaestro::ExecRemoteFunction(const std::string& name, const rt::Variant::Array& params,
                                         rt::Variant& result, std::string& message) {
  // The remote "Generic" method takes one array, the function name followed by its parameters, and
  // returns its output through the second argument.
  rt::Variant::Array input{name};
  input.insert(input.end(), params.begin(), params.end());
  std::vector<rt::Variant> args = {rt::Variant(std::move(input)), rt::Variant()};
  const rt::Variant status = DCOMCnction.CallMethod("Generic", args);
  // The outputs are reset only after the call, so if it throws the caller's `message` and `result`
  // keep their old values.
  message.clear();
  result = rt::Variant();
  if (args[1].IsArray()) {
    const rt::Variant::Array& output = args[1].AsArray();
    // Element 0 is the message and the rest is the result: {"ok", 5} gives 5 itself, {"ok", 5, 7}
    // gives the array {5, 7}, and {"ok"} alone leaves the result empty.
    if (!output.empty()) message = output[0].AsString();
    if (output.size() == 2) result = output[1];
    if (output.size() > 2) result = rt::Variant::Array(output.begin() + 1, output.end());
  }
  return static_cast<int>(status.AsInteger());
}

}  // namespace suite
