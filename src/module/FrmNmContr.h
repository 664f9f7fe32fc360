// The contracts window: the suite's master form with the contract pages, the
// contract grid columns and the lookup, date and level buttons over the
// contracts data module's contract data set QryNmContr.
//
// The constructor builds the controls as the form stream would (nothing is
// opened) and attaches the window to the data module, whose client data sets
// then name the window's connection as their remote server. FormCreate runs
// the creation steps in their fixed order; the load function calls it right
// after the constructor. The window also serves the data module through
// contracts::IContractWindow.
//
// The data module is referred to, never owned, and must outlive the window.
#pragma once

#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "contracts/DtmNmContr.h"
#include "contracts/WindowServices.h"
#include "module/NamedControl.h"
#include "rt/Exception.h"
#include "rt/StringList.h"
#include "suite/AdjButton.h"
#include "suite/FrmFormaMaestro.h"
#include "suite/SharedValues.h"
#include "suite/ZLogCampo.h"
#include "suite/ZumbraInfo.h"
#include "ui/Controls.h"
#include "ui/DBGrid.h"
#include "ui/DataControls.h"

namespace module {

// The Excel export dialog.
class TFrmExpExcel;

class TFrmNmContr : public suite::TfrmFormaMaestro, public contracts::IContractWindow {
 public:
  // `libraryFolder` is where the suite's dialog library is loaded from; empty:
  // the folder of the binary this code lives in.
  explicit TFrmNmContr(contracts::TDtmNmContr& dtm, std::string libraryFolder = {});
  ~TFrmNmContr() override;

  // --- Creation -------------------------------------------------------------
  // The creation handler, in its fixed order (see FrmNmContrCreate.cpp). An
  // exception ends it and reaches the caller; steps done stay done.
  void FormCreate(ui::TComponent* sender) override;
  // Closes and frees the suite's employee hint window when it exists.
  void FormActivate(ui::TComponent* sender);

  // --- Window services (contracts::IContractWindow) -------------------------
  std::string CodUsua() const override;
  std::string NomProg() const override;
  std::string GetDriver() const override;
  int16_t PaisEmpresa() const override;
  // Loads the dialog library on every call, asks through its ZMessageDlg and
  // releases it; without the library or its export nothing shows and the
  // result is suite::kZMessageDlgNoButton.
  uint16_t ZMessageDlg(const std::string& message, int32_t dialogType,
                       const std::vector<std::string>& captions) override;
  suite::SDCOMConnection& DCOMCnction() override { return TfrmFormaMaestro::DCOMCnction; }
  data::TClientDataSet& CdsTemporal() override { return TfrmFormaMaestro::CdsTemporal; }
  data::TDataSet& CdsGnEmpre() override { return TfrmFormaMaestro::CdsGnEmpre; }
  data::TDataSource& dtsFrm() override { return TfrmFormaMaestro::dtsFrm; }
  std::string NombreEmpresaSeleccionada() const override { return cmbEmpresa.Text(); }
  // Position of the first grid column showing `fieldName` (exact, case
  // matters); -1 when no column shows it.
  int NumCol(const std::string& fieldName) const override;
  void SetColumnReadOnly(const std::string& fieldName, bool readOnly) override;
  ui::TForm& Form() override { return *this; }
  ui::TTreeView& VirtualStringTree1() override { return tree_; }
  void CalculaNroDias() override;
  void DbRdGrpTIP_CONTChange() override;
  void VirtualStringTree1DblClick(ui::TControl& sender) override;
  void MostrarClausulas(const std::string& clauses) override;
  std::string gStZ0000402() const override { return z0000402_; }
  void SetgStZ0000402(const std::string& value) override { z0000402_ = value; }
  int16_t gSmPaisEmpresa() const override { return pais_empresa_; }
  std::string gStPelmf036() const override { return pelmf036_; }
  std::string gStZ0000018() const override { return z0000018_; }
  int gInZ0000019() const override { return z0000019_; }
  std::string gStZ0000006() const override { return z0000006_; }
  std::string gStCalculaFecAnti() const override { return calcula_fec_anti_; }
  bool DistribucionFacturacionVisible() const override { return tbsDistFacturacion.TabVisible(); }

  // --- Company change --------------------------------------------------------
  // The company selector's handler: the master form's own change, then the
  // reload of everything that depends on the company (see
  // FrmNmContrCompany.cpp). An exception stops it and reaches the master
  // form; the steps done stay done.
  void cmbEmpresaChange(ui::TComponent* sender) override;
  std::string PelmfTQN() const override { return gStPelmfTQN; }
  std::string gStFlagZ0000018() const override { return flag_z0000018_; }
  bool gBoZ0000017() const override { return z0000017_; }
  // The help links of the window's labels: program links and help keys.
  suite::TZInfoAyuda& ZInfoAyudaContratos = Create<suite::TZInfoAyuda>("ZInfoAyudaContratos");
  // Configuration variable "Z0000050" of the chosen company.
  std::string gStZ0000050 = "0";
  // Cleared at a company change: the incremental-search lists reload on use.
  bool gBoListaCargo = false, gBoListaCentro = false, gBoListaGrupo = false;

  // --- Fixed-concept columns -------------------------------------------------
  // Names the three concept pages, editors and contract fields after the
  // company's fixed concepts (NM_PARCO), and hides the pages of the concepts
  // the company does not use. A data-set error ends it; the concepts decided
  // before stay decided, the later ones stay in use.
  void ConFijo();
  // Concept N is in use for the chosen company.
  bool gBoConFijo1 = false, gBoConFijo2 = false, gBoConFijo3 = false;

  // --- Country front end -----------------------------------------------------
  // Adapts captions, choices, pages and grid columns to the current company's
  // country; run at every company change.
  void CambiarFrontEnd();
  // Fills the job-protection combo and the pick list of the FUE_LABO column.
  void LlenarFuerosLaborales();
  // Fills the contributor-type combo and the pick list of the pen_tipo column
  // for the country CambiarFrontEnd last applied.
  void LlenarListasSeguridadSocial();
  // Index of the last item of `group` equal to `text`, both trimmed and
  // without regard to case; -1 when none is.
  static int BuscarItemIndex(const ui::TRadioGroup& group, const std::string& text);
  // Configuration variables "Z0000224" (also show the retirement-notification
  // date) and "Z0000400" (the second set of country-2 contract types); the
  // company change reads them before it runs CambiarFrontEnd.
  std::string gStPelmfTQN, gStPelmf400;

  // --- Field view rights -----------------------------------------------------
  // Whether the signed-in user's rights row (QryNmPectr) grants `flag`: only
  // "S" does; a missing row, field or value grants nothing.
  bool FieldRightHolds(std::string_view flag) const;
  // The window's control of that name; raises rt::Exception when there is
  // none.
  ui::TControl& WindowControl(std::string_view name) const;

  // --- Editing state ---------------------------------------------------------
  // The state-change handler of dtsFrm: recomputes which columns, editors,
  // pages and date pickers are editable or shown from the contract data
  // set's state, the suite's insert and modify rights and the rights row
  // (reloaded when it is not the signed-in user's). In edit state with no
  // valid novelty date it asks whether to take today's; No ends it there.
  // Errors of the rights query and of the data module reach the caller with
  // the switches applied so far.
  void dtsFrmStateChange(data::TDataSource& sender);
  // Enables or disables the thirteen date pickers of the contract dates.
  void HabilitarBotonesFecha(bool enable);
  // The five key columns clInfoBk and the five key editors clWindow.
  void DBGfrmColumnshab();
  // The five key columns and the five key editors in the read-only grey.
  void DBGfrmColumnsDes();
  // The employee and contract editors enabled and their columns editable.
  void Habilitar();
  // The employee and contract editors disabled and their columns read-only.
  void DesHabilitar();
  // The observations column read-only, its editor DBEdit25 disabled and grey.
  void ControlarCampoObs_erv();
  // The grid column of `fieldName` (when there is one) clInfoBk and editable.
  void Habcol(const std::string& fieldName);
  // The grid column of `fieldName` (when there is one) grey and read-only.
  void Descol(const std::string& fieldName);
  // In edit or insert state of dtsFrm, clears the field of that grid column.
  void Clscol(const std::string& fieldName);
  // The columns of `grid` whose field is in `fieldNames`: clInfoBk and
  // editable, or clBtnFace and read-only. Names no column has change nothing.
  void HabilitarColumnasGrilla(bool enable, const std::vector<std::string>& fieldNames,
                               ui::TDBGrid& grid);
  // Enables or disables the controls of the concept pages whose tab shows
  // (not the compensation page, nor the concepts' date pickers), then shows
  // the first concept page with a tab, or the compensation page.
  void HabilitarConceptos(bool enable);
  // Position of the first of `names` equal to `value` (exact, case matters);
  // nothing when none is.
  static std::optional<int> BuscarEnArreglo(const std::string& value,
                                            const std::vector<std::string>& names);

  // --- Field rules -----------------------------------------------------------
  // The window's own reactions to its controls (bound by BindFieldRules when
  // the form is built). An exception of a handler reaches the caller, and
  // raised from an exit handler it keeps the focus in the control.
  //
  // Social-security combos: a person's choice writes its code into the
  // contract (put into edit state first). A pension state (ind_acti "B", "J"
  // or "P") refuses a contributor type coded 100 or less; est_pens "A" only
  // takes reactivation causes 8 to 12, "S" only suspension causes 1 to 7.
  void CmbBoxPenTipoChange(ui::TControl& sender);
  void CmbBoxCodPensChange(ui::TControl& sender);
  void CmbBoxtip_cotiChange(ui::TControl& sender);
  void CmbBoxCsrPampChange(ui::TControl& sender);
  void CmbModPensChange(ui::TControl& sender);
  void CmbTipVilaChange(ui::TControl& sender);
  // The disability percentage must lie in 0..100 (an empty edit is 0); a
  // value outside empties the edit and the field.
  void DBEditPORRUAFExit(ui::TControl& sender);
  // Leaving the hiring date while editing copies it into the taking-of-office,
  // movement and contract dates (unless the taking-of-office date was typed)
  // and, with "Z0000036" = "S", runs the unpaid-leave rule.
  void DBEdit3Exit(ui::TControl& sender);
  void ZsFecha2Click(ui::TControl& sender);
  void ZsFecha3Click(ui::TControl& sender);
  void ZsFecha5Click(ui::TControl& sender);
  void ZsFecVencClick(ui::TControl& sender);
  void DBEdit7Change(ui::TControl& sender);
  void DBEdtFecVencExit(ui::TControl& sender);
  // The regime group: derives tip_cont, the withholding procedure (country 1)
  // and the visibility of the contract-time editors.
  void DBRGTIP_CNFJChange(ui::TControl& sender);
  void DBCB2Click(ui::TControl& sender);
  void DBCmbEjeContClick(ui::TControl& sender);
  void DBCmbFueLaboChange(ui::TControl& sender);
  void DBRdGrpCompensacionClick(ui::TControl& sender);
  void DBEnro_contKeyPress(ui::TControl& sender, char& key);
  // Frees or locks the leaving-resolution and leaving-reason editors by the
  // activity chosen in DBRG3; bound to no control.
  void DBRG3Click(ui::TControl& sender);
  // Paint and enable (or grey and disable) the shift and shift-group editors
  // with their lookups.
  void ActivarControlesTurnos();
  void DesActivarControlesTurnos();
  void ActivarControlesRotacion();
  void DesActivarControlesRotacion();
  // The company values the field rules read: "Z0000036" and the country code
  // (kept by the company change) and "Z0000111" (gStPelmfLaborCont).
  void SetFieldRuleValues(const std::string& pelmf036, int16_t country,
                          const std::string& pelmfLaborCont);
  // Configuration variable "Z0000111": "S" makes "Obra o Labor Contratada" a
  // fixed-term contract.
  std::string gStPelmfLaborCont = "0";
  // The novelty date the pre-save rules read (0 when none).
  rt::TDateTime DtFecNove;

  // --- Exports ---------------------------------------------------------------
  // Before the standard export opens CdsTmpExpExcel: every "/*CONSULTAFREP*/"
  // of its command text (in any letter case) becomes the superior's name,
  // surnames and internal code, and the first "/*NOMBREFUELABO*/" the
  // job-protection name of the contract.
  void CdsTmpExpExcelBeforeOpen(data::TDataSet& dataSet);
  // The text (MnExportarTexto) or XML (MnExportarXML) export of the list:
  // the person names the file through the save dialog (nothing is written on
  // cancel). The list's scroll handlers do not run while it is walked and are
  // back afterwards, also when writing fails; the list stays on its last
  // record.
  void ExportarCdsPermisos(ui::TComponent* sender);
  // Adds to PpMGrilla a separator and one entry per distinct grid column
  // title, in alphabetical order, each handled by SetupColumnaGrilla.
  void GenerarListaCamposGrilla();

  // --- Excel export dialog -------------------------------------------------
  // The Excel button: the export dialog (TFrmExpExcel) offers the standard
  // export, which the master form's own handler runs, and the contract
  // detail, written into the .xlsx file the person names (nothing happens on
  // cancel): one row per variable of every listed contract.
  void SpBExcelClick(ui::TComponent* sender) override;

  // --- New contract defaults and edit rights (window services) ---------------
  void SetDtFecNove(rt::TDateTime date) override { DtFecNove = date; }
  std::string CodUsuaCreacion() const override;
  void AppException(const std::exception& error) override;
  using suite::TfrmFormaMaestro::AppException;

  // --- Save rules (window services) ------------------------------------------
  rt::TDateTime GetDtFecNove() const override { return DtFecNove; }
  bool LocalizaNodoAct() override;

  // --- Hand-overs to other systems (window services) ----------------------------
  // The master form's server-function call.
  int ExecRemoteFunction(const std::string& name, const rt::Variant::Array& params,
                         rt::Variant& result, std::string& message) override;

  // --- Lookup buttons --------------------------------------------------------
  // Each lookup button's click: the button's statement for the current
  // company (the code as an integer literal), the checks of its field, then
  // the capture dialog. The employee lookup runs only while a contract is
  // inserted, the sub-cost-centre lookup only while a contract variable is
  // edited or inserted; the others in any state (the dialog writes only into
  // a data set that is editing or inserting).
  void ZPFldcod_emplClick(ui::TControl& sender);
  // The boss lookup (while editing or inserting), then in every state the
  // check that the boss is not a subordinate of the employee: the question
  // "El Jefe Inmediato es subalterno del Empleado\r\n¿Desea Continuar ?",
  // whose No cancels the pending changes of the contract.
  void ZPFldcod_frepClick(ui::TControl& sender);
  void ZPFldcod_escaClick(ui::TControl& sender);
  // Editing a contract, a user without every modify right needs CAM_CARG
  // "S"; a new contract of a company whose entity flag is 0 takes its
  // hiring date as salary date once a position is set.
  void ZPFldcod_cargClick(ui::TControl& sender);
  void ZPFldcod_ccosClick(ui::TControl& sender);
  void ZPFldcod_cenpClick(ui::TControl& sender);
  void ZPFldcod_areaClick(ui::TControl& sender);
  void ZPFldcod_gproClick(ui::TControl& sender);
  void ZPFldcod_tnomClick(ui::TControl& sender);
  void ZPFldcod_mdejClick(ui::TControl& sender);
  void ZPFldcod_turnClick(ui::TControl& sender);
  void ZPFldcod_gturClick(ui::TControl& sender);
  void ZPFieldNmCarelClick(ui::TControl& sender);
  void ZPFArbSucuClick(ui::TControl& sender);
  void ZPFArbProyClick(ui::TControl& sender);
  void ZPFArbAreaClick(ui::TControl& sender);
  void ZPFNmSubccClick(ui::TControl& sender);
  // The value column's ellipsis clicks the hidden sub-cost-centre button.
  void DBGrdDetalleEditButtonClick(ui::TDBGrid& sender);

  // --- Organisation tree and staffing-plan seat -------------------------------
  // The level dialog button: shows the contract's tree (a contract without
  // tree code only gets "Código de Árbol no puede ser nulo!!!"); with the
  // modify right the chosen level goes into rmt_nive and the window's tree.
  void ZNivel1Click(ui::TControl& sender);
  // Leaving the typed level identifier positions the tree on it; an
  // identifier of no node shows "No existe asociación de Niveles relacionada
  // con este Identificador!!!" and keeps the focus in the editor.
  void DBdtrmt_niveExit(ui::TControl& sender);
  // While the contract is edited or inserted: the staffing-plan seats of the
  // company (by the employee, and the retired seats of a retired contract)
  // in the capture dialog; the chosen seat goes into RMT_PLAN and, for an
  // active contract of a company whose seats carry their data ("Z0000006"),
  // its level, position and cost centre (its state only for the employee's
  // own seat), and the tree follows.
  void ZPFRmtPlanClick(ui::TControl& sender);
  // Starts the staffing-plan program the server names for the user (bound to
  // no control). Errors of the server call reach the caller.
  void HLLabel1Click(ui::TControl& sender);

  // --- Staffing-plan seat -----------------------------------------------------
  // The staffing-plan button, while the list is browsing: checks both rights
  // of the button again, that the contract has position, cost centre and
  // node and that the employee has a seat; asks the labour type and a
  // confirmation, then brings the seat into line (ActualizarPlanta).
  void SpdBttnPlantaClick(ui::TControl& sender);
  // --- Contract list report --------------------------------------------------
  // The print and preview controls' handler: spbPreview previews ("P"),
  // spbImprimir prints ("R"); any other sender gives the empty mode, which
  // does nothing. Starts DtmReportes's GenerarReporte with that mode.
  void spbPreviewClick(ui::TComponent* sender);

  // --- Change-log actions ----------------------------------------------------
  // The master form's change-log actions, refused (before they run) for a
  // restricted user while the list holds a contract of his or her own
  // employee. The second general-log action first warns that the histories
  // are not updated, keeps a copy of the list in CdsTmpContrPyZAnt and lets
  // the data module generate the clearances of the contracts it retired.
  void LogGeneral1Click(ui::TComponent* sender) override;
  void LogGeneral2Click(ui::TComponent* sender) override;
  void LogRegistro1Click(ui::TComponent* sender) override;
  void LogRegistro2Click(ui::TComponent* sender) override;
  // The master form's query by example, then DtfMotDeja shows the data
  // module's DtsNmContr.
  void DBQbe1Click(ui::TComponent* sender) override;

  // --- Record display sync ---------------------------------------------------
  // The data-change handler of dtsFrm (after the master form's own): the
  // salary and concept columns by the user's rights, and for a new record the
  // compensation editor and the shift controls; for a changed field the flags
  // of the histories the save writes, the previous values, the tree of a new
  // tree code, and for a new position the question whether salaries are taken
  // from it. Its writes to contract fields run it again, nested. Raises "No
  // puede hacer un cambio de Cargo, ya que no posee los permisos suficientes
  // para hacerlo." and "El Cargo seleccionado no tiene información en el
  // maestro ZBiAcarg. Verifique por favor!!!"; the change that caused them
  // stays.
  void dtsFrmDataChange(data::TDataSource* sender, data::TField* field) override;
  // The salary and fixed concepts of the contract as it was shown (or as the
  // position changed).
  rt::Variant gVrSueldo, gVrConcepto1, gVrConcepto2, gVrConcepto3;

  // --- Page permissions --------------------------------------------------------
  // The page-change handler of PageControl1 and PageControl3: re-applies the
  // user's rights row to the controls of the page shown in PageControl1 (the
  // activity, the contract dates, the position and cost centre, the
  // organisation tree; the staffing-plan button by both of its rights).
  // Without a rights row no right holds. Errors of the data module's
  // handlers reach the caller.
  void PageControl1Change();
  // With the salary-type page of PageControl3 shown: the salary regime shows
  // only with PER_VIRS "S" and is read-only unless PER_MORS is "S". Bound to
  // no control.
  void PageControl3Change();

  // --- Documents -------------------------------------------------------------
  // For a company with the document service "P" configured and the contract
  // list not empty: asks through TFrmNmGesdo whether to consult or attach the
  // employee's documents and opens that page of the service's host; false
  // then (also when the dialog is cancelled). True when nothing was asked.
  // Never raises: an error leaves the result as it was.
  bool AbrirGestionDocumental();
  // The documentation button SpdBttnGrafica (hidden; nothing shows it): the
  // document pages when they apply, otherwise the contract's pictures.
  void SpdBttnGraficaClick(ui::TControl& sender);
  // Makes sure the contract has a picture row (a user who may modify gives a
  // contract without one a new row holding the default picture, whose key
  // the contract is posted with) and starts the suite's image program
  // zGnImage of the module's folder on it with company, key, `programName`,
  // "Z", `moduleCode` and `userCode` as its arguments; the password goes to
  // the program's standard input, never onto its command line. Errors of the
  // picture rows and of the contract's post reach the caller, and nothing is
  // started then.
  void MostrarImagenesContrato(data::IAppServer& server, data::TDataSet& dataSet,
                               const std::string& keyField, const std::string& moduleCode,
                               const std::string& userCode, const suite::TSecret& password,
                               const std::string& programName);
  // Starts `program` with `arguments` (an argument vector, no shell) and,
  // unless `input` is empty, writes `input` to its standard input; does not
  // wait. A program that cannot start is not reported. Tests replace it to
  // record what is started.
  std::function<void(const std::string& program, const std::vector<std::string>& arguments,
                     const std::string& input)>
      StartProgram;

  // --- Grid cell editing ------------------------------------------------------
  // Leaving ind_acti, man_turn or rot_turn while dtsFrm edits or inserts
  // switches (and empties) the dependent columns.
  void DBGFrmColExit(ui::TDBGrid& sender);
  // The ellipsis of a date column opens that date's picker, when the rights
  // row (if any) grants the date's right.
  void DBGFrmEditButtonClick(ui::TDBGrid& sender);
  // CES_CONG and BEN_FLEX take only "S", "N" (any case) and Backspace.
  void DBGFrmKeyPress(ui::TDBGrid& sender, char& key);

  // --- Incremental search --------------------------------------------------------
  // A double click on the position, cost-centre or protection-group code
  // edits: the names of the company's rows (read once per company) in the
  // search dialog; the chosen name's code goes into the contract.
  void DBEcod_cargDblClick(ui::TControl& sender);
  void DBEcod_ccosDblClick(ui::TControl& sender);
  void DBEcod_gproDblClick(ui::TControl& sender);

  // --- Controls the creation and the services use ---------------------------
  ui::TPageControl& PageControl1;
  ui::TPageControl& PageControl2;
  ui::TPageControl& PageControl3;
  ui::TPageControl& PgCConceptos;
  ui::TTabSheet& TbSInformacion;
  ui::TTabSheet& TabSheet6;
  ui::TTabSheet& TbShtSeguridadSocial;
  ui::TTabSheet& TbShtModalidadPension;
  ui::TTabSheet& TbsDistribucion;
  ui::TTabSheet& tbsDistFacturacion;
  ui::TDBEdit& DBEdtRmtPlan;
  ui::TLabel& Label64;
  suite::TZPField& ZPFRmtPlan;
  ui::TSpeedButton& SpdBttnPlanta;
  ui::TDBRadioGroup& DBRadioGroup6;
  ui::TDBRadioGroup& DbRdGrpTIP_CONT;
  ui::TDBRadioGroup& DBRGTIP_CNFJ;
  ui::TDBRadioGroup& DbRdGrpRegimenCesantias;
  ui::TDBRadioGroup& DBRGTpReg;
  ui::TDBRadioGroup& DBRG8;
  ui::TComboBox& CmbBoxPenTipo;
  ui::TLabel& Label46;
  ui::TDBEdit& DBEdtTiempo;
  suite::TZEmplindi& ZEmplindi1;
  suite::TZLogCampo& ZLogCampo;
  // The notes and attachments of the current contract.
  suite::TZNotas& ZNotas1;
  suite::TAdjButton& AdjButton1;

  // --- State made by the creation -------------------------------------------
  // Names and codes of positions, cost centres and groups for the incremental
  // search; created by FormCreate.
  std::unique_ptr<rt::TStringList> LstItemsCargo, LstCodigoCarg;
  std::unique_ptr<rt::TStringList> LstItemsCosto, LstCodigoCost;
  std::unique_ptr<rt::TStringList> LstItemsProto, LstCodigoProt;
  // Design-time texts the country front end restores.
  std::string pStDBRadioGroup6Items, pStDBRadioGroup6Values;
  std::string pStDBRG4Items, pStDBRG4Values;
  std::string pStDbrgTipCnfjItems, pStDbrgTipCnfjValues;
  std::string pStDBGIndSIndItems, pStDBGIndSForPago, pStDBGIndSTipCont;
  std::string pStCmbBoxPenTipo;
  std::string pStTabSheet4Caption;
  std::string pStLabel46Caption;
  std::string pStNmContrPenTipo;
  std::string pStDBRG5Items, pStDBRG5Values;
  // The three organisation-unit names of the export SELECT.
  std::string gStDistriExcel;

 private:
  // Change-log actions (private)
  // Raises "Usuario no tiene permiso para realizar este movimiento." when the
  // user is restricted and the list holds a contract of the user's employee.
  void ValidarMovimientoPropio();

  // Company change (private)
  // Steps 2 onwards of the company change, for the company of the tag.
  void ReloadCompany();
  // Closes `dataSet`, gives its first parameter the company code as a small
  // integer and opens it.
  void ReabrirConEmpresa(data::TClientDataSet& dataSet);
  // The window with Traducir(Form), then the contracts data module's fields.
  void TraducirFormularios();
  // Every page control of the window shows its first page.
  void ShowFirstPages();
  void OpenCompanyDataSets();
  void ShowSeatControlsOfCompany();
  void ApplyReserveForce();
  void ApplyEntityKind();
  void ApplySeniorityValues();
  void SetUnionChoices();
  void ArmContractList();
  void AssignProgramLinks();
  void CreateHelpKeys();
  // The paths the server gives for the comma text of program codes
  // `programs` (BuscarPathProgramaArreglo), in their order. Raises when the
  // server gives no list.
  std::vector<std::string> BuscarPathProgramas(std::string_view programs);
  void ShowTimeColumns();
  void ShowPensionRegime();
  // The window's component `name` as a T; raises when there is none.
  template <class T>
  T& NamedControl(std::string_view name) const {
    return module::NamedControl<T>(*this, name);
  }
  std::string flag_z0000018_;
  bool z0000017_ = false;

  // Fixed-concept columns (private)

  // Country front end (private)
  // Keeps what the country front ends change, as the window is created.
  void GuardarDisenoFrontEnd();
  void RestaurarFrontEnd();
  struct TDesignState {
    ui::TControl* Control = nullptr;
    std::string Caption;
    bool Visible = true;  // a page's tab
    std::string Items, Values;
  };
  std::vector<TDesignState> frontEndDesign_;
  std::vector<std::pair<std::string, std::string>> frontEndLabels_, frontEndPickLists_;
  void FrontEndPais1();
  void FrontEndPais2();
  void FrontEndPais4();
  void FrontEndPais5();
  void FrontEndOtroPais();
  void ShowRetirementNotificationDate(int16_t country);
  // The grid column showing `fieldName`; null when none does.
  ui::TColumn* GridColumn(const std::string& fieldName);
  void SetPickList(const std::string& fieldName, const std::vector<std::string>& entries);
  void ShowColumn(const std::string& fieldName, bool visible);
  void SetDisplayLabel(const std::string& fieldName, const std::string& label);
  void ExcludeFromQuery(const std::vector<std::string>& fieldNames);

  // Field view rights (private)
  // Opens the user's rights row and shows, hides, enables or disables the
  // salary, concept, date and pay-centre fields, pages and columns by it.
  void AplicarPermisosVista();
  bool ConceptInUse(int number) const;

  // Editing state (private)
  // Paints the five key columns and the five key editors.
  void PaintKeys(ui::TColor columns, ui::TColor editors);
  // Reopens QryNmPectr for gStCodiUsua unless it is open on that user.
  void ReloadRightsRow();
  // Asks for the novelty date; false when the user answered No.
  bool AskNoveltyDate();
  void ApplyEditRights();
  void ApplyInsertSwitches();
  void ApplyCommonSwitches();
  // The state dtsFrm last reported to dtsFrmStateChange.
  data::TDataSetState dtsFrmState_ = data::TDataSetState::Inactive;

  // Field rules (private)
  void BindFieldRules();
  // The hiring date as DBEdit3 showed it when it took the focus.
  std::string hiringOnEnter_;
  // Puts QryNmContr into edit state unless it is editing or inserting.
  void EditContract();
  // Puts the contract into edit state and stores the chosen item's position
  // of `combo` in `field` (the lists whose item i carries the code i).
  void StoreItemIndex(ui::TControl& combo, const char* field);
  // Paints the code and name editors of a shift setting and enables the code
  // editor and its lookup, or greys and disables them.
  void SetShiftEditors(const char* code, const char* name, const char* lookup, bool active);

  // Record display sync (private)
  // While a refused position change is put back.
  bool restoring_position_ = false;
  // The salary-from-position step of a change of cod_carg.
  void CambioDeCargo();
  // The remembered salary, concepts and dates of the contract as shown.
  void RecordarValores();
  // Loads tree `tree` of the company into the window's tree and keeps its
  // code in gIntCod_arbo. REQUIRES: the suite's tree module is loaded.
  void CargarArbolContrato(int tree);

  // Excel export dialog (private)
  // The contract detail: QryExpDcon rebuilt from the list's statement, with
  // the list's company and audit-time parameters, opened and written by the
  // dialog into `path`.
  void ExportarDetalleContratos(TFrmExpExcel& dialog, const std::string& path);

  // Exports (private)
  // Writes the list to `fileName`: kind 1 tab-separated text, 2 XML data
  // packet. Raises when the name is not a writable file path.
  void GuardarArchivo(int16_t kind, const std::string& fileName);
  // Visible, not CAS_CONT or ADJ_GUID, and an audit column only for an
  // audit user.
  bool EsCampoExportable(const data::TField& field) const;

  // Contract variables (private)
  // Gives the variables navigator the variables' data source and the buttons
  // from first to cancel.
  void BindVariablesNavigator();

  // Lookup buttons (private)
  // Gives the lookup buttons their columns, destinations, captions and run
  // mode and binds their clicks.
  void BindLookupButtons();
  suite::TZPField& LookupButton(std::string_view name) const;
  // Fills the button's statement from its table entry for the current
  // company and runs the capture dialog.
  bool RunPlainLookup(std::string_view name);

  // Page permissions (private)
  void BindPageChanges();
  // Enables each of `controls` when `right` holds, disables it otherwise.
  void EnableByRight(std::string_view right, std::initializer_list<std::string_view> controls);
  void ApplyDatesPageRights();
  void ApplyClassificationPageRights();
  // Notes and attachments (private)
  void PlaceNotesAndAttachments();

  // Organisation tree (private)
  void BindTreeControls();
  // The capture level of the level dialog: the tree list's own for a tree
  // that is not active, else 1.
  int NivelCapturaArbol() const;

  // Documents (private)
  void BindDocumentButton();

  // Grid cell editing (private)
  void BindGridEditing();
  // The field (upper case) and value of the grid cell when its column took
  // the focus.
  std::pair<std::string, std::string> gridEntry_;

  // Incremental search (private)
  void BindIncrementalSearch();
  // Loads the lists once (`loaded`), then searches them and stores the code.
  void BuscarEnLista(const char* field, const char* statement, const char* codeColumn,
                     const char* nameColumn, rt::TStringList& codes, rt::TStringList& names,
                     bool& loaded);

  void BuildContractForm();
  void SaveDesignTexts();
  void ShowStaffingPlanControls();
  void AsignarDataSetBotones(const std::vector<std::string>& buttons);
  void StartFieldChangeLog();
  void OpenCompanyRow();
  void ShowDistribution();
  void ShowBillingDistribution();
  void ApplyUnionChoice();
  void ReadUserEmployee();
  std::string BuildExportSql();
  // The configuration variable through the data module, as text; the
  // company row is opened first when it is not open on the current company.
  std::string Pelm(const std::string& code);
  // The staffing-plan button's rule: the user's ACT_PLAN right, and the user
  // is of type "D" or may modify the staffing-plan program.
  bool MayUseStaffingPlan();

  contracts::TDtmNmContr& dtm_;
  std::string library_folder_;
  ui::TTreeView& tree_;
  std::string z0000402_ = "0";
  int16_t pais_empresa_ = 0;
  std::string pelmf036_, z0000018_, z0000006_, calcula_fec_anti_;
  int z0000019_ = 0;
};

// The front end's record that its extra grid columns exist; cleared by the
// window's creation.
extern bool gBoColumnasPais2;
// The signed-in user's code as the window's creation kept it, for the
// contract pictures.
extern std::string gStCodUsuaImagen;

}  // namespace module
