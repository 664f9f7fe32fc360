// The organisation tree and the staffing-plan seat on the contracts window:
// the level dialog button, the typed level identifier, a double click on the
// tree, the seat lookup and the link that starts the staffing-plan program.
//
// Numbers enter the seat statement only as decimal literals of the company
// code and of the contract's employee code (a numeric field).
#include <string>
#include <vector>

#include "module/Captura.h"
#include "module/FrmNmContr.h"
#include "rt/Exception.h"
#include "rt/Text.h"
#include "rt/Variant.h"
#include "suite/DtmGnArbol.h"
#include "suite/SharedValues.h"
#include "suite/ZNivel.h"
#include "ui/Application.h"

namespace module {
namespace {

constexpr const char* kCaption = "Definición de Contratos";
constexpr const char* kTreeModuleCode = "BI";
constexpr const char* kStaffingPlanProgram = "\"ZAcPlant\"";

// Both halves of the UNION ALL in TSeatStatement use this list, which keeps their columns aligned.
// kSeatTitles follows the same order, one title for each of the seven columns.
constexpr const char* kSeatColumns =
    "SELECT A.RMT_PLAN, A.COD_CARG, B.NOM_CARG, A.RMT_NIVE,A.COD_CCOS,A.COD_ESCA,A.COD_EMPL ";
const std::vector<std::string> kSeatTitles = {
    "ID PLANTA",       "Código Cargo", "Nombre Cargo",  "Secuencial Nómina",
    "Centro de Costo", "Estado Cargo", "Identificación"};
// The order here fixes the positions ZPFRmtPlanClick reads from Valores: 0 is RMT_PLAN, 1
// RMT_NIVE, 2 COD_CARG, 3 COD_CCOS, 4 COD_ESCA and 5 COD_EMPL. It differs from the column order of
// the SELECT, so a change here must be matched there by index.
const std::vector<std::string> kSeatVariables = {"RMT_PLAN", "RMT_NIVE", "COD_CARG",
                                                 "COD_CCOS", "COD_ESCA", "COD_EMPL"};
// One seat list joined with the names of the tree levels.
const std::vector<std::string> kSeatLevelLines = {
    "SELECT A.RMT_PLAN, A.COD_CARG, B.NOM_CARG, A.RMT_NIVE, N.NOM_NIVE",
    "  FROM AC_PLANT A, BI_CARGO B, GN_ANIVE G, GN_NIVEL N",
    " WHERE A.COD_EMPR = B.COD_EMPR AND",
    "\t   A.COD_CARG = B.COD_CARG AND",
    "\t   A.COD_EMPR = G.COD_EMPR AND",
    "\t   A.COD_ARBO = G.COD_ARBO AND",
    "\t   A.IDE_ARBO = G.IDE_ARBO AND",
    "\t   A.RMT_NIVE = G.RMT_ANIV AND",
    "\t   G.COD_EMPR = N.COD_EMPR AND",
    "\t   G.COD_ARBO = N.COD_ARBO AND",
    "\t   G.IDE_ARBO = N.IDE_ARBO AND",
    "\t   G.NUM_NIVE = N.NUM_NIVE AND",
    "\t   G.COD_NIVE = N.COD_NIVE AND",
};
const std::vector<std::string> kSeatLevelTitles = {"ID PLANTA", "Código Cargo", "Nombre Cargo",
                                                   "Secuencial Nómina", "Nombre Dependencia"};

// Raises instead of returning null, so callers can use the reference without a check.
suite::TDtmGnArbol& TreeModule() {
  if (!suite::DtmGnArbol)
    throw rt::Exception("TFrmNmContr: the organisation-tree module is not loaded");
  return *suite::DtmGnArbol;
}

// The list is emptied first because the same lookup control serves both seat lists, and lines of
// the previous click would otherwise stay in the statement.
void Assign(rt::TStringList& list, const std::vector<std::string>& lines) {
  list.Clear();
  for (const std::string& line : lines) list.Add(line);
}

// What the seat lookup of one contract lists: its seats (by the employee
// unless the contract is an apprenticeship), of the history when it is not
// active and also of the retired seats when it is retired; with the payroll
// scale of the seat unless the company is of the customer edition.
class TSeatStatement {
 public:
  // The values are taken as text at construction, so later edits of the contract do not alter the
  // statement. A null cod_empl becomes an empty string, which leaves out the employee condition.
  TSeatStatement(const data::TDataSet& contract, bool customerEdition, int64_t company)
      : customer_(customerEdition),
        company_(std::to_string(company)),
        activity_(contract.FieldByName("ind_acti").AsString()),
        apprentice_(contract.FieldByName("tip_cont").AsString() == "S"),
        employee_(contract.FieldByName("cod_empl").IsNull()
                      ? std::string()
                      : rt::FloatToStr(contract.FieldByName("cod_empl").AsFloat())) {}

  // For company 5, employee 123 and a retired contract ("R") that is no apprenticeship, the first
  // half reads AC_HPLAN and the second AC_PLANH, each with A.COD_EMPR = 5 and 123 matched against
  // COD_EMPL or COD_RTEM. With "A" only the AC_PLANT half is produced; any other state gives the
  // AC_HPLAN half alone.
  std::vector<std::string> Lines() const {
    std::vector<std::string> sql = {kSeatColumns};
    const std::string table = activity_ == "A" ? "AC_PLANT" : "AC_HPLAN";
    sql.push_back("  FROM " + table +
                  (customer_ ? " A, BI_CARGO B " : " A, BI_CARGO B, NM_ESCAR C "));
    sql.push_back(" WHERE A.COD_EMPR = B.COD_EMPR AND");
    sql.push_back("\t   A.COD_CARG = B.COD_CARG AND");
    sql.push_back("       A.COD_EMPR = " + company_);
    // COD_RTEM is matched as well as COD_EMPL, so a seat is listed when either column holds the
    // employee. An apprenticeship gets the seats of the whole company in this half.
    if (!apprentice_ && !employee_.empty())
      sql.push_back("\t  AND ( A.COD_EMPL = " + employee_ + " OR  A.COD_RTEM = " + employee_ + ")");
    AddScale(sql);
    if (activity_ != "R") return sql;
    sql.push_back(" UNION ALL ");
    sql.push_back(kSeatColumns);
    sql.push_back(customer_ ? "  FROM AC_PLANH A, BI_CARGO B "
                            : "  FROM AC_PLANH A, BI_CARGO B, NM_ESCAR C  ");
    sql.push_back(" WHERE A.COD_EMPR = B.COD_EMPR AND");
    sql.push_back("\t   A.COD_CARG = B.COD_CARG AND");
    sql.push_back("\t   A.COD_EMPR = " + company_);
    if (!employee_.empty())
      sql.push_back("\t  AND ( A.COD_EMPL = " + employee_ + "    OR  A.COD_RTEM = " + employee_ +
                    ")");
    AddScale(sql);
    return sql;
  }

 private:
  // The added text starts with AND and uses alias C, so it must come after a complete WHERE
  // condition, and NM_ESCAR C must be in the FROM list. Both depend on the same customer_ flag and
  // have to change together.
  void AddScale(std::vector<std::string>& sql) const {
    if (customer_) return;
    sql.push_back(" AND A.COD_EMPR = C.COD_EMPR AND B.COD_EMPR = C.COD_EMPR ");
    sql.push_back(" AND A.COD_ESCA = C.COD_ESCA AND C.AFE_NOMI =  'S'");
  }

  bool customer_;
  std::string company_, activity_;
  bool apprentice_;
  std::string employee_;
};

}  // namespace

void TFrmNmContr::BindTreeControls() {
  auto& level = NamedControl<suite::TZNivel>("ZNivel1");
  level.SetRemoteServer(&DCOMCnction());
  level.SetProviderName("DtsPTemporal");
  // Level 0 and tree 0 are only starting values: ZNivel1Click sets the capture level and passes
  // the contract's tree each time the dialog is opened.
  level.SetNivelCaptura(0);
  level.SetOnDemand(false);
  level.SetArbol(0);
  level.OnClick = [this](ui::TControl& c) { ZNivel1Click(c); };
  NamedControl<ui::TControl>("DBdtrmt_nive").OnExit = [this](ui::TControl& c) {
    DBdtrmt_niveExit(c);
  };
  tree_.OnDblClick = [this](ui::TControl& c) { VirtualStringTree1DblClick(c); };
  ZPFRmtPlan.SetTitulo("Lista de Identificadores de Planta");
  ZPFRmtPlan.SetDataSet(nullptr);
  ZPFRmtPlan.OnClick = [this](ui::TControl& c) { ZPFRmtPlanClick(c); };
}

// The capture level comes from NIV_CAPT only when the tree query is open, has a row and its
// EST_ACTI is "N"; in every other case it is 1.
int TFrmNmContr::NivelCapturaArbol() const {
  const data::TDataSet& trees = TreeModule().QryGnArbol();
  if (!trees.Active() || trees.IsEmpty() || trees.FieldByName("EST_ACTI").AsString() != "N")
    return 1;
  return static_cast<int>(trees.FieldByName("NIV_CAPT").AsInteger());
}

void TFrmNmContr::ZNivel1Click(ui::TControl&) {
  suite::SClientDataSet& contract = dtm_.QryNmContr();
  const data::TField& treeCode = contract.FieldByName("cod_arbo");
  if (treeCode.IsNull()) {
    ui::Application().Dialogs().MessageBox("Código de Árbol no puede ser nulo!!!", kCaption,
                                           ui::TMsgDlgType::Error, ui::mbOK);
    return;
  }
  auto& level = NamedControl<suite::TZNivel>("ZNivel1");
  // Must precede EjecutarFrmNiveles, which opens the dialog with the level set here.
  level.SetNivelCaptura(NivelCapturaArbol());
  const int tree = static_cast<int>(treeCode.AsInteger());
  level.EjecutarFrmNiveles(static_cast<int>(contract.FieldByName("cod_empr").AsInteger()), tree,
                           kTreeModuleCode);
  // A user without the modify right can still open the dialog, but the choice is then dropped and
  // the contract stays untouched.
  if (!level.Seleccionado() || !suite::FlagGrants(suite::gpStPerMod)) return;
  EditContract();
  TreeModule().UbicarNodo(
      TfrmFormaMaestro::DCOMCnction, tree_, static_cast<int>(ui::Application().Tag()), tree,
      [this](ui::TControl& c) { VirtualStringTree1DblClick(c); }, level.NivelSeleccionado(),
      contract.FieldByName("ide_arbo").AsString());
  contract.FieldByName("rmt_nive").SetAsInteger(level.NivelSeleccionado());
}

// An empty editor may be left freely; otherwise the typed identifier must be found in the tree.
void TFrmNmContr::DBdtrmt_niveExit(ui::TControl& sender) {
  const std::string text = rt::Trim(sender.Caption());
  if (text.empty()) return;
  if (TreeModule().UbicarNodo(rt::StrToInt(text))) return;
  ui::Application().Dialogs().MessageBox(
      "No existe asociación de Niveles relacionada con este Identificador!!!", kCaption,
      ui::TMsgDlgType::Error, ui::mbOK);
  // The focus stays in the editor.
  throw rt::EAbort();
}

void TFrmNmContr::VirtualStringTree1DblClick(ui::TControl&) {
  data::TDataSet& contract = dtm_.QryNmContr();
  const data::TDataSetState state = TfrmFormaMaestro::dtsFrm.State();
  // Editing starts by itself only from Inactive or Browse, on an open, non-empty contract and with
  // the modify right. If it does not start, the Editing test below ends the double click without a
  // change.
  if ((state == data::TDataSetState::Inactive || state == data::TDataSetState::Browse) &&
      contract.Active() && !contract.IsEmpty() && suite::FlagGrants(suite::gpStPerMod))
    contract.Edit();
  if (!contract.Editing() || !tree_.FocusedNode()) return;
  contract.FieldByName("rmt_nive").SetAsInteger(tree_.FocusedNode()->Data());
}

// False means either that the contract has no level or that the tree has no node for it.
bool TFrmNmContr::LocalizaNodoAct() {
  const data::TField& node = dtm_.QryNmContr().FieldByName("rmt_nive");
  if (node.IsNull()) return false;
  return TreeModule().UbicarNodo(node.AsInteger());
}

void TFrmNmContr::ZPFRmtPlanClick(ui::TControl&) {
  suite::SClientDataSet& contract = dtm_.QryNmContr();
  if (!contract.Editing()) return;
  // "S" selects the seat list, whose choice can also fill level, position, cost centre and
  // position state; any other value selects the list with level names, which yields RMT_PLAN only.
  const bool bySeat = z0000006_ == "S";
  const int64_t company = ui::Application().Tag();
  if (bySeat) {
    Assign(ZPFRmtPlan.SQL(), TSeatStatement(contract, dtm_.gStPelmfQDV == "S", company).Lines());
    Assign(ZPFRmtPlan.Titulos(), kSeatTitles);
    Assign(ZPFRmtPlan.Variables(), kSeatVariables);
  } else {
    // The constant ends with a dangling AND, so the company condition has to be the next line
    // added to this copy.
    std::vector<std::string> lines = kSeatLevelLines;
    lines.push_back("\t   A.COD_EMPR = " + std::to_string(company));
    lines.push_back("    AND G.IDE_NIVE = N.IDE_NIVE  ");
    Assign(ZPFRmtPlan.SQL(), lines);
    Assign(ZPFRmtPlan.Titulos(), kSeatLevelTitles);
    Assign(ZPFRmtPlan.Variables(), {"RMT_PLAN"});
  }
  if (!Captura) throw rt::Exception("La ventana de captura no ha sido creada");
  if (!Captura->Capturar(ZPFRmtPlan)) return;
  const rt::TStringList& values = ZPFRmtPlan.Valores();
  contract.FieldByName("RMT_PLAN").SetAsInteger(rt::StrToInt(values.Strings(0)));
  // bySeat is tested first because the other list returns a single value, and Strings(1) is then
  // never read. For a contract that is not active, or a seat without a level, only RMT_PLAN is
  // taken.
  if (!bySeat || contract.FieldByName("ind_acti").AsString() != "A" || values.Strings(1).empty())
    return;
  // With values 12, 340, 0105, 7, 1 and 123, the level becomes 340, the position "0105" (kept as
  // text, leading zero included) and the cost centre 7; the state becomes "1" only if the
  // contract's employee is 123.
  contract.FieldByName("rmt_nive").SetAsInteger(rt::StrToInt(values.Strings(1)));
  contract.FieldByName("cod_carg").SetAsString(values.Strings(2));
  contract.FieldByName("cod_ccos").SetAsInteger(rt::StrToInt(values.Strings(3)));
  // A seat of another employee leaves the position state as it is.
  if (rt::StrToFloat(values.Strings(5)) == contract.FieldByName("cod_empl").AsFloat())
    contract.FieldByName("cod_esca").SetAsString(values.Strings(4));
  // Runs after rmt_nive is written, since it reads that field to find the node to show.
  LocalizaNodoAct();
}

void TFrmNmContr::HLLabel1Click(ui::TControl&) {
  // Only the first path found is used. No path at all raises, whereas an empty first path or an
  // unset StartProgram makes the click do nothing.
  const std::vector<std::string> paths = BuscarPathProgramas(kStaffingPlanProgram);
  if (paths.empty())
    throw rt::Exception("BuscarPathProgramaArreglo no devolvió la ruta del programa ZAcPlant");
  // The command line is the program itself: no arguments are added.
  if (!paths[0].empty() && StartProgram) StartProgram(paths[0], {}, {});
}

}  // namespace module
