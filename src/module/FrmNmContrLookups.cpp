// The contracts window's lookup buttons: each click fills its button's
// statement for the current company and runs the capture dialog, which copies
// the chosen row into the contract fields the button names.
//
// The company code enters a statement only as an integer literal of the
// application's tag; nothing a person typed becomes part of the statement.
#include <initializer_list>
#include <string>
#include <string_view>

#include "module/Captura.h"
#include "module/FrmNmContr.h"
#include "rt/Exception.h"
#include "rt/Text.h"
#include "ui/Application.h"

namespace module {
namespace {

using Lines = std::initializer_list<std::string_view>;

// What the form definition gives each lookup button: the query columns to
// take, the fields they go to, the dialog caption, the column titles and the
// run mode (Tag 1: the query-by-example filter opens first).
struct TLookupDefinition {
  // Lookup key in two ways: the name of the control on the form, and the name StatementOf searches
  // for in kStatements. ZPFldcod_frep is the exception, since its click handler builds its own
  // statement.
  std::string_view Name;
  // Variables and Destino have equal length in each entry and line up by position: for
  // ZPFldcod_frep the column cod_empl stands opposite the field cod_frep. Lines only views its
  // strings, so an entry relies on the static tables below to keep the backing arrays alive.
  Lines Variables;
  Lines Destino;
  std::string_view Titulo;
  // One title per column of the SELECT, in its order, not per captured column: ZPFldcod_carg takes
  // two columns but titles four, because its statement also selects the grade and the level.
  Lines Titulos;
  int Tag = 0;
};

constexpr std::string_view kListaValores = " Lista de Valores";

// The order of entries has no effect, as buttons are found by name. A new lookup needs an entry
// here, one in kStatements unless its handler writes its own SQL, and one in kBindings.
const TLookupDefinition kDefinitions[] = {
    {"ZPFldcod_empl",
     {"cod_empl", "ape_empl", "nom_empl", "cod_inte"},
     {"cod_empl", "DtfApeEmpl", "DtfNomEmpl", "DtfCodInte"},
     "LISTA DE EMPLEADOS",
     {"Identificación", "Apellidos", "Nombres", "Codigo Interno"}},
    {"ZPFldcod_frep",
     {"cod_empl", "ape_empl", "nom_empl", "cod_inte"},
     {"cod_frep", "DtfApeFrep", "DtfNmbFrep", "DtfCodFrep"},
     "LISTA DE EMPLEADOS",
     {"Identificación", "Apellidos", "Nombres", "Codigo Interno", "Empresa"},
     1},
    {"ZPFldcod_esca",
     {"cod_esca", "nom_esca"},
     {"cod_esca", "DtfEstCarg"},
     kListaValores,
     {"Codigo", "Descripción de Estado"}},
    {"ZPFldcod_carg",
     {"cod_carg", "nom_carg"},
     {"cod_carg", "DtfNmbCarg"},
     kListaValores,
     {"Cargo", "Descripción de Cargo", "Grado", "Nivel"}},
    {"ZPFldcod_ccos",
     {"cod_ccos", "nom_ccos"},
     {"cod_ccos", "DtfNmbCosto"},
     kListaValores,
     {"Centro de Costo", "Descripción de Centro de Costo"}},
    {"ZPFldcod_cenp",
     {"cod_cenp", "nom_cenp"},
     {"cod_cenp", "DtfNmbCenp"},
     kListaValores,
     {"Centro de Trabajo", "Descripción de Centro de Trabajo"}},
    {"ZPFldcod_area",
     {"COD_AREA", "NOM_AREA"},
     {"cod_area", "DtfNmbArea"},
     kListaValores,
     {"Area", "Descripción de Area"}},
    {"ZPFldcod_gpro",
     {"cod_gpro", "nom_gpro"},
     {"cod_gpro", "DtfNomGrupo"},
     kListaValores,
     {"Grupo", "Descripción de Grupo"}},
    {"ZPFldcod_tnom",
     {"cod_tnom", "nom_tnom"},
     {"cod_tnom", "DtfTipNomi"},
     kListaValores,
     {"Tipo de Nomina", "Descripción de Tipo de Nomina"}},
    {"ZPFldcod_mdej",
     {"cod_mdej", "nom_mdej"},
     {"cod_mdej", "DtfMotDeja"},
     kListaValores,
     {"Movimiento", "Descripción de Movimiento"}},
    {"ZPFldcod_gtur",
     {"cod_gtur"},
     {"cod_gtur"},
     kListaValores,
     {"Grupo de Turnos", "Descripción de Turnos"}},
    {"ZPFldcod_turn", {"cod_turn"}, {"cod_turn"}, kListaValores, {"Turno", "Descripción de Turno"}},
    {"ZPFArbSucu",
     {"ARB_CONT", "ARB_CODI", "ARB_NOMB"},
     {"ARB_SUCU", "ARB_CSUC", "DtfNmbSucu"},
     kListaValores,
     {"Consecutivo", "Codigo", "Nombre"}},
    {"ZPFArbProy",
     {"ARB_CONT", "ARB_CODI", "ARB_NOMB"},
     {"ARB_PROY", "ARB_CPRO", "DtfNmbProy"},
     kListaValores,
     {"Consecutivo", "Codigo", "Nombre"}},
    {"ZPFArbArea",
     {"ARB_CONT", "ARB_CODI", "ARB_NOMB"},
     {"ARB_AREA", "ARB_CARE", "DtfNmbArse"},
     kListaValores,
     {"Consecutivo", "Codigo", "Nombre"}},
    {"ZPFieldNmCarel",
     {"COD_CARE"},
     {"COD_CARE"},
     " Lista de Cargos Relacionados de Nómina",
     {"Código", "Nombre"}},
    {"ZPFNmSubcc",
     {"COD_SUBC"},
     {"VAL_VARI"},
     " Lista de Subcentros de Costo",
     {"Código", "Subcentro de Costo"}},
};

// When a lookup's company line goes into its statement.
enum class TCompanyRule {
  WhenChosen,    // a company is chosen (code not 0)
  WhenPositive,  // the code is greater than 0
  // With code 0 the tree lookups ask for "WHERE EMP_CODI = 0" instead of listing the rows of all
  // companies.
  Always,        // also with the code 0
};

// A lookup's statement: its lines, then the company line (the prefix, the
// code, the suffix) and the lines that go only with it.
struct TLookupStatement {
  std::string_view Name;
  // Must be a complete statement by itself, because the company line may be left out.
  Lines Sql;
  // Starts with "and" where Sql already has a WHERE clause and with "where" where it has none, so
  // the joined text stays valid SQL. The code is appended directly, hence the blank at the end.
  std::string_view CompanyPrefix;
  std::string_view CompanySuffix = "";
  // These lines begin with AND and lean on the WHERE that precedes them, in some entries the one
  // in the company line itself. ZPFldcod_cenp with company 0 therefore runs as its bare SELECT,
  // without the ind_acti condition.
  Lines WithCompany = {};
  TCompanyRule Rule = TCompanyRule::WhenChosen;
};

const TLookupStatement kStatements[] = {
    {"ZPFldcod_esca",
     {"select  cod_esca,nom_esca from nm_escar a\t\t   ", "where   a.afe_nomi = 'S'"},
     "and   a.cod_empr = "},
    {"ZPFldcod_ccos",
     {"select cod_ccos,nom_ccos  from gn_ccost\t  ", "where  ind_acti = 'A'"},
     "and cod_empr = "},
    {"ZPFldcod_cenp",
     {"select cod_cenp,nom_cenp  from nm_centp "},
     "where cod_empr = ",
     "",
     {" and ind_acti = 'S'"}},
    {"ZPFldcod_area",
     {"SELECT COD_AREA,NOM_AREA FROM SO_AREAS", "  WHERE ACT_ARRI = 'S'"},
     "    AND COD_EMPR = "},
    {"ZPFldcod_gpro", {"select cod_gpro,nom_gpro from nm_gprot "}, "where cod_empr = "},
    {"ZPFldcod_tnom", {"select cod_tnom,nom_tnom from nm_tnomi "}, "where cod_empr = "},
    {"ZPFldcod_mdej", {"select cod_mdej,nom_mdej from nm_mdeja "}, "where cod_empr = "},
    {"ZPFldcod_gtur", {"select cod_gtur,nom_gtur from nm_grtur  "}, "where cod_empr = "},
    {"ZPFldcod_turn", {"select cod_turn,nom_turn from nm_turno  "}, "where cod_empr = "},
    {"ZPFArbSucu",
     {"SELECT ARB_CONT, ARB_CODI, ARB_NOMB FROM IC_ARBOL "},
     "WHERE EMP_CODI = ",
     "",
     {"  AND TAR_CODI = 2"},
     TCompanyRule::Always},
    {"ZPFArbProy",
     {"SELECT ARB_CONT, ARB_CODI, ARB_NOMB FROM IC_ARBOL "},
     "WHERE EMP_CODI = ",
     "",
     {"  AND TAR_CODI = 4"},
     TCompanyRule::Always},
    {"ZPFArbArea",
     {"SELECT ARB_CONT, ARB_CODI, ARB_NOMB FROM IC_ARBOL "},
     "WHERE EMP_CODI = ",
     "",
     {"  AND TAR_CODI = 1"},
     TCompanyRule::Always},
    {"ZPFieldNmCarel",
     {"SELECT COD_CARE, NOM_CARE ", "FROM NM_CAREL "},
     "WHERE (COD_EMPR = ",
     ")",
     {"  AND (CAR_ACTI = 'S')"},
     TCompanyRule::Always},
    {"ZPFldcod_empl",
     {"select cod_empl,ape_empl,nom_empl,cod_inte ", "from bi_emple where cod_empl > 0 "},
     "and cod_empr = ",
     "",
     {},
     TCompanyRule::WhenPositive},
    {"ZPFldcod_carg",
     {"SELECT COD_CARG,NOM_CARG, GRA_CARG, COD_NIVE FROM BI_CARGO  ", "WHERE  IND_ACTI = 'A'"},
     "AND COD_EMPR = "},
    {"ZPFNmSubcc", {"SELECT COD_SUBC, NOM_SUBC FROM NM_SUBCC "}, "WHERE COD_EMPR = "},
};

// The boss lookup's statements, by the company's group membership.
const Lines kBossActiveContracts = {
    " SELECT DISTINCT A.COD_EMPL, B.APE_EMPL, B.NOM_EMPL, B.COD_INTE, A.COD_EMPR ",
    " FROM NM_CONTR A, BI_EMPLE B ",
    " WHERE A.COD_EMPR = B.COD_EMPR AND A.COD_EMPL = B.COD_EMPL AND ",
    "       A.IND_ACTI = 'A' ",
};
// Selects the same five columns in the same order as kBossActiveContracts, so one set of titles
// and captured columns serves both. Its WHERE clause and the alias a are what the added "and
// a.cod_empr = " line hangs on.
const Lines kBossEmployees = {
    "select cod_empl,ape_empl,nom_empl,cod_inte,cod_empr from bi_emple a",
    "where a.cod_empl > 0 ",
};

// Linear search by exact, case-sensitive name. The reference points into the static table and
// stays valid for the whole run.
const TLookupStatement& StatementOf(std::string_view name) {
  for (const TLookupStatement& statement : kStatements)
    if (statement.Name == name) return statement;
  // A name missing from the table fails loudly at the click instead of running whatever statement
  // the button last held.
  throw rt::Exception("TFrmNmContr: no statement for lookup " + std::string(name));
}

// Appends without clearing, so that a statement can be built in several steps; callers that want a
// fresh list clear it first.
void AddLines(rt::TStringList& list, Lines lines) {
  for (std::string_view line : lines) list.Add(std::string(line));
}

// The first two rules differ only for negative codes: for -1 WhenChosen gives true and
// WhenPositive gives false. For 0 only Always holds.
bool CompanyApplies(TCompanyRule rule, int64_t company) {
  switch (rule) {
    case TCompanyRule::WhenChosen:
      return company != 0;
    case TCompanyRule::WhenPositive:
      return company > 0;
    case TCompanyRule::Always:
      return true;
  }
  // Reached only by a value outside the enumeration; it adds no company line then.
  return false;
}

// The button's statement from its entry, for `company`.
void FillStatement(suite::TZPField& button, const TLookupStatement& statement, int64_t company) {
  rt::TStringList& sql = button.SQL();
  // The button keeps its list between clicks, so without this a second click would append a second
  // SELECT to the first.
  sql.Clear();
  AddLines(sql, statement.Sql);
  if (!CompanyApplies(statement.Rule, company)) return;
  // For ZPFieldNmCarel and company 7 this adds "WHERE (COD_EMPR = 7)", the suffix closing the
  // bracket, and the next step adds "  AND (CAR_ACTI = 'S')".
  sql.Add(std::string(statement.CompanyPrefix) + std::to_string(company) +
          std::string(statement.CompanySuffix));
  AddLines(sql, statement.WithCompany);
}

// The button's SQL must be filled before this call, since the button is all the dialog receives. A
// missing dialog raises an exception the user can read instead of a null dereference.
bool Captured(suite::TZPField& button) {
  if (!Captura) throw rt::Exception("La ventana de captura no ha sido creada");
  return Captura->Capturar(button);
}

}  // namespace

// Must run before the first click, as the buttons get their captured columns, target fields and
// handlers here. Their SQL is not set here but at each click, so a change of company takes effect
// at the next lookup.
void TFrmNmContr::BindLookupButtons() {
  for (const TLookupDefinition& definition : kDefinitions) {
    suite::TZPField& button = LookupButton(definition.Name);
    // Each list is emptied before it is filled, so entries already in the control cannot shift the
    // pairing of columns and fields.
    button.Variables().Clear();
    AddLines(button.Variables(), definition.Variables);
    button.Destino().Clear();
    AddLines(button.Destino(), definition.Destino);
    button.Titulos().Clear();
    AddLines(button.Titulos(), definition.Titulos);
    button.SetTitulo(std::string(definition.Titulo));
    button.SetTag(definition.Tag);
  }
  for (std::string_view tree : {"ZPFArbSucu", "ZPFArbProy", "ZPFArbArea"})
    LookupButton(tree).SetDataSet(&dtm_.QryNmContr());
  // This lookup writes to the detail rows, not to the contract: its target VAL_VARI is a column of
  // the detail grid set up below. The button stays hidden because the grid's ellipsis runs its
  // handler.
  suite::TZPField& subcc = LookupButton("ZPFNmSubcc");
  subcc.SetDataSet(&dtm_.QryNmDecon1());
  subcc.SetVisible(false);

  auto& variables = NamedControl<ui::TDBGrid>("DBGrdDetalle");
  variables.SetDataSource(&dtm_.DtsNmDecon());
  // DBGrdDetalleEditButtonClick compares against the name VAL_VARI exactly as spelled here.
  for (const char* field : {"COD_VARI", "DtfNmbVariable", "VAL_VARI"}) variables.AddColumn(field);
  variables.OnEditButtonClick = [this](ui::TDBGrid& grid) { DBGrdDetalleEditButtonClick(grid); };

  using THandler = void (TFrmNmContr::*)(ui::TControl&);
  struct TBinding {
    std::string_view Name;
    THandler Handler;
  };
  // Has one handler for each entry of kDefinitions. The lambdas below copy the member pointer and
  // capture the form itself, so the form must outlive any click on these buttons.
  static constexpr TBinding kBindings[] = {
      {"ZPFldcod_empl", &TFrmNmContr::ZPFldcod_emplClick},
      {"ZPFldcod_frep", &TFrmNmContr::ZPFldcod_frepClick},
      {"ZPFldcod_esca", &TFrmNmContr::ZPFldcod_escaClick},
      {"ZPFldcod_carg", &TFrmNmContr::ZPFldcod_cargClick},
      {"ZPFldcod_ccos", &TFrmNmContr::ZPFldcod_ccosClick},
      {"ZPFldcod_cenp", &TFrmNmContr::ZPFldcod_cenpClick},
      {"ZPFldcod_area", &TFrmNmContr::ZPFldcod_areaClick},
      {"ZPFldcod_gpro", &TFrmNmContr::ZPFldcod_gproClick},
      {"ZPFldcod_tnom", &TFrmNmContr::ZPFldcod_tnomClick},
      {"ZPFldcod_mdej", &TFrmNmContr::ZPFldcod_mdejClick},
      {"ZPFldcod_turn", &TFrmNmContr::ZPFldcod_turnClick},
      {"ZPFldcod_gtur", &TFrmNmContr::ZPFldcod_gturClick},
      {"ZPFieldNmCarel", &TFrmNmContr::ZPFieldNmCarelClick},
      {"ZPFArbSucu", &TFrmNmContr::ZPFArbSucuClick},
      {"ZPFArbProy", &TFrmNmContr::ZPFArbProyClick},
      {"ZPFArbArea", &TFrmNmContr::ZPFArbAreaClick},
      {"ZPFNmSubcc", &TFrmNmContr::ZPFNmSubccClick},
  };
  for (const TBinding& binding : kBindings)
    LookupButton(binding.Name).OnClick = [this, handler = binding.Handler](ui::TControl& sender) {
      (this->*handler)(sender);
    };
}

suite::TZPField& TFrmNmContr::LookupButton(std::string_view name) const {
  return NamedControl<suite::TZPField>(name);
}

// Reads the company at the time of the click, fills the statement, then opens the dialog. The
// result is what the dialog reports; the click handlers here ignore it and look at the contract's
// fields where they need the outcome.
bool TFrmNmContr::RunPlainLookup(std::string_view name) {
  suite::TZPField& button = LookupButton(name);
  FillStatement(button, StatementOf(name), ui::Application().Tag());
  return Captured(button);
}

void TFrmNmContr::ZPFldcod_emplClick(ui::TControl&) {
  // The employee can be picked only while a new contract is being inserted; in any other state,
  // editing included, the click does nothing.
  if (TfrmFormaMaestro::dtsFrm.State() != data::TDataSetState::Insert) return;
  RunPlainLookup("ZPFldcod_empl");
}

// Works in two steps: in an editing state it captures a boss, then in every state it checks the
// boss the contract now holds. A click while browsing thus only repeats the check.
void TFrmNmContr::ZPFldcod_frepClick(ui::TControl&) {
  data::TDataSet& contract = dtm_.QryNmContr();
  if (data::TDataSet::IsEditingState(TfrmFormaMaestro::dtsFrm.State())) {
    suite::TZPField& button = LookupButton("ZPFldcod_frep");
    const int64_t company = ui::Application().Tag();
    const data::TDataSet& companyRow = dtm_.QryGnEmpre();
    // A closed or empty company dataset counts as not being in a group, which keeps the list
    // limited to the current company.
    const bool group = companyRow.Active() && !companyRow.IsEmpty() &&
                       rt::Trim(companyRow.FieldByName("gru_empr").AsString()) == "S";
    rt::TStringList& sql = button.SQL();
    sql.Clear();
    // A group company sees people of all companies: those with active contracts if gBoPelmZ209 is
    // set, otherwise all employees. Outside a group, company 12 adds "and a.cod_empr = 12", and
    // code 0 adds nothing.
    if (group && dtm_.gBoPelmZ209) {
      AddLines(sql, kBossActiveContracts);
    } else {
      AddLines(sql, kBossEmployees);
      if (!group && company != 0) sql.Add("and a.cod_empr = " + std::to_string(company));
    }
    Captured(button);
  }
  // Read after the dialog, so it sees a newly captured boss, or the previous one if nothing was
  // chosen. Without a boss the check ends here and gBoValidaJefe keeps its last value.
  const data::TField& boss = contract.FieldByName("cod_frep");
  if (boss.IsNull()) return;
  // A true result means the chosen boss is a subordinate of the employee, so true leads to the
  // warning and false ends quietly.
  dtm_.gBoValidaJefe = dtm_.ValidarJefe(boss.AsFloat(), contract.FieldByName("cod_empl").AsFloat());
  if (!dtm_.gBoValidaJefe) return;
  // Answering No cancels the pending changes of the whole contract record, not just the boss
  // field.
  if (ui::MessageDlg("El Jefe Inmediato es subalterno del Empleado\r\n¿Desea Continuar ?",
                     ui::TMsgDlgType::Warning, ui::mbYesNo) == ui::mrNo)
    contract.Cancel();
}

void TFrmNmContr::ZPFldcod_escaClick(ui::TControl&) {
  RunPlainLookup("ZPFldcod_esca");
}

void TFrmNmContr::ZPFldcod_cargClick(ui::TControl&) {
  const data::TDataSetState state = TfrmFormaMaestro::dtsFrm.State();
  // The rights are checked only when an existing contract is being edited; a new one may take any
  // job.
  if (state == data::TDataSetState::Edit) {
    // A salary right is missing unless its flag is "S".
    const bool restricted = !FieldRightHolds("PER_MODS") || !FieldRightHolds("PER_MOD1") ||
                            !FieldRightHolds("PER_MOD2") || !FieldRightHolds("PER_MOD3");
    if (restricted) {
      const data::TDataSet& rights = dtm_.DataSet("QryNmPectr");
      const data::TField* change = rights.IsEmpty() ? nullptr : rights.FindField("CAM_CARG");
      // No rights row, no such column, a null and "N" all refuse. The exception leaves before the
      // dialog opens, so the contract is not touched.
      if (!change || change->IsNull() || rt::Trim(change->AsString()) == "N")
        throw rt::Exception(
            "No puede hacer un cambio de Cargo, ya que no posee los permisos suficientes para "
            "hacerlo.");
    }
  }
  RunPlainLookup("ZPFldcod_carg");
  data::TDataSet& contract = dtm_.QryNmContr();
  // The state is read again because the dialog has run since. On a new contract with a job code
  // and gInTipEntidad 0, the salary date takes the entry date. A code that was there before the
  // click also counts, since the dialog's result is not consulted.
  if (TfrmFormaMaestro::dtsFrm.State() == data::TDataSetState::Insert && dtm_.gInTipEntidad == 0 &&
      !rt::Trim(contract.FieldByName("cod_carg").AsString()).empty())
    contract.FieldByName("fec_suel").SetValue(contract.FieldByName("fec_ingr").Value());
}

// This and the other one-line handlers make no check of the editing state before opening the
// dialog.
void TFrmNmContr::ZPFldcod_ccosClick(ui::TControl&) {
  RunPlainLookup("ZPFldcod_ccos");
}
void TFrmNmContr::ZPFldcod_cenpClick(ui::TControl&) {
  RunPlainLookup("ZPFldcod_cenp");
}
void TFrmNmContr::ZPFldcod_areaClick(ui::TControl&) {
  RunPlainLookup("ZPFldcod_area");
}
void TFrmNmContr::ZPFldcod_gproClick(ui::TControl&) {
  RunPlainLookup("ZPFldcod_gpro");
}
void TFrmNmContr::ZPFldcod_tnomClick(ui::TControl&) {
  RunPlainLookup("ZPFldcod_tnom");
}
void TFrmNmContr::ZPFldcod_mdejClick(ui::TControl&) {
  RunPlainLookup("ZPFldcod_mdej");
}

void TFrmNmContr::ZPFldcod_turnClick(ui::TControl&) {
  // Focus moves to the code's edit before the dialog opens; the CanFocus test skips this when the
  // edit cannot take it, for example when disabled.
  if (auto& edit = NamedControl<ui::TControl>("DBEcod_turn"); edit.CanFocus()) edit.SetFocus();
  RunPlainLookup("ZPFldcod_turn");
}

void TFrmNmContr::ZPFldcod_gturClick(ui::TControl&) {
  RunPlainLookup("ZPFldcod_gtur");
}
void TFrmNmContr::ZPFieldNmCarelClick(ui::TControl&) {
  RunPlainLookup("ZPFieldNmCarel");
}
// The three tree lookups read the same table and differ only in TAR_CODI: 2 here, 4 for ZPFArbProy
// and 1 for ZPFArbArea.
void TFrmNmContr::ZPFArbSucuClick(ui::TControl&) {
  RunPlainLookup("ZPFArbSucu");
}
void TFrmNmContr::ZPFArbProyClick(ui::TControl&) {
  RunPlainLookup("ZPFArbProy");
}
void TFrmNmContr::ZPFArbAreaClick(ui::TControl&) {
  RunPlainLookup("ZPFArbArea");
}

void TFrmNmContr::ZPFNmSubccClick(ui::TControl&) {
  // Tests the state of the detail source, not of the contract, because the captured value goes
  // into the detail row.
  if (!data::TDataSet::IsEditingState(dtm_.DtsNmDecon().State())) return;
  RunPlainLookup("ZPFNmSubcc");
}

void TFrmNmContr::DBGrdDetalleEditButtonClick(ui::TDBGrid& sender) {
  const data::TField* field = sender.SelectedField();
  // The other columns of the detail grid have no lookup, so their ellipsis does nothing.
  if (!field || field->FieldName() != "VAL_VARI") return;
  // Calls the handler directly, which works although the button is hidden and keeps the editing
  // check in one place.
  ZPFNmSubccClick(LookupButton("ZPFNmSubcc"));
}

}  // namespace module
