// The contract record: QryNmContr's persistent, calculated and lookup fields,
// the handlers bound to the data set and to each field, the fixed contract
// statement gStQuery and the edit snapshot RegistroContrato.
#include <cmath>

#include "contracts/DtmNmContr.h"
#include "rt/FormatSettings.h"

namespace contracts {

namespace {

using data::TFieldType;

// The values are separate bits, so one column can carry several notes joined with |. nro_cont has
// kFixed, kKey and kRequired: 1 + 4 + 2 = 7. DeclareContractFields tests each bit on its own, so a
// further note needs the next free power of two, 32.
enum TColumnNote : uint8_t {
  kPlain = 0,
  kFixed = 1,     // fixed-width character column
  kRequired = 2,  // must have a value to post
  kKey = 4,       // finds the row when changes are applied
  kMoney = 8,     // shown as currency
  kHidden = 16,
};

// One row describes a stored column for two readers: DeclareContractFields creates the field from
// it, and ContractStatement puts its name in the SELECT. Adding a row therefore changes both the
// record and the query, and the name has to exist in NM_CONTR.
struct TContractColumn {
  const char* Name;
  TFieldType Type;
  // Length in characters for String columns; the other types in the table carry 0.
  int Size;
  // The label a field starts with. LabelsSueldosHonorarios later replaces those of man_turn,
  // sue_ante, sue_basi, fec_suel and tip_rete according to the kind of contract.
  const char* Label;
  // An int and not a TColumnNote, because joining two enumerators with | gives an int, which would
  // need a cast to go back into the enumeration.
  int Notes;
};

constexpr TFieldType S = TFieldType::String;
constexpr TFieldType H = TFieldType::SmallInt;
constexpr TFieldType I = TFieldType::Integer;
constexpr TFieldType F = TFieldType::Float;
constexpr TFieldType T = TFieldType::DateTime;

// The columns of NM_CONTR in the order of the record.
constexpr TContractColumn kContractColumns[] = {
    {"cod_empr", H, 0, "Código Empresa", kKey | kRequired},
    {"cod_empl", F, 0, "Identificación", kKey | kRequired},
    {"nro_cont", S, 12, "Nro. Contrato", kFixed | kKey | kRequired},
    {"tip_cont", S, 1, "Tipo Contrato", kFixed},
    {"tip_remu", S, 1, "Remuneración", kFixed},
    {"por_remu", F, 0, "% Remuneración", kPlain},
    {"man_turn", S, 1, "Turnos", kFixed},
    {"rot_turn", S, 1, "Fin de Semana", kFixed},
    {"cod_turn", H, 0, "Código Turno", kPlain},
    {"cod_gtur", H, 0, "Grupo Turno", kPlain},
    {"tip_sala", S, 1, "Tipo Salario", kFixed},
    {"fec_cont", T, 0, "Fecha Contrato", kRequired},
    {"fec_ingr", T, 0, "Fecha Inicio", kRequired},
    {"fec_venc", T, 0, "Fecha Vencimiento", kPlain},
    {"tip_rete", S, 1, "Tipo Retención", kFixed},
    {"ind_sind", S, 1, "Indicador Sindicato", kFixed},
    {"cod_carg", S, 6, "Cargo", kFixed},
    {"cod_esca", S, 5, "Estado Funcionario", kFixed},
    {"cod_cenp", H, 0, "Centro de Trabajo", kPlain},
    {"cod_ccos", H, 0, "Centro de Costo", kPlain},
    {"for_pago", S, 1, "Forma de Pago", kFixed},
    {"mar_tarj", S, 1, "Días Parciales", kFixed},
    {"ind_acti", S, 1, "Indicador Actividad", kFixed},
    {"fec_nomb", T, 0, "Fecha Nombramiento", kPlain},
    {"res_nomb", S, 20, "Resolución Nombramiento", kPlain},
    {"fec_pose", T, 0, "Fecha Posesión", kPlain},
    {"res_pose", S, 20, "Resolución de Posesión", kPlain},
    {"cod_mdej", S, 5, "Último Movimiento", kFixed},
    {"res_deja", S, 10, "Resolución Retiro", kFixed},
    {"fec_deja", T, 0, "Fecha Novedad", kRequired},
    {"cod_tnom", H, 0, "Clase de Nómina", kRequired},
    {"cod_gpro", H, 0, "Grupo de Prototipos", kPlain},
    {"tip_pens", S, 1, "Tipo Pensión", kFixed},
    {"reg_cesa", S, 1, "Régimen Cesantías", kFixed},
    {"fec_cesa", T, 0, "Fecha Cesantías", kPlain},
    {"fec_vaca", T, 0, "Fecha Vacaciones", kPlain},
    {"fec_anti", T, 0, "Fecha Antiguedad", kPlain},
    {"sue_basi", F, 0, "Sueldo Básico", kMoney},
    {"fec_suel", T, 0, "Fecha Sueldo", kPlain},
    {"sue_ante", F, 0, "Sueldo Anterior", kMoney},
    {"con_fij1", F, 0, "Concepto Fijo 1", kMoney},
    {"fec_fij1", T, 0, "Fecha Concepto Fijo 1", kPlain},
    {"ant_fij1", F, 0, "Antigüedad Fijo1", kMoney},
    {"con_fij2", F, 0, "Concepto Fijo 2", kMoney},
    {"fec_fij2", T, 0, "Fecha Concepto Fijo 2", kPlain},
    {"ant_fij2", F, 0, "Antigüedad Fijo2", kMoney},
    {"con_fij3", F, 0, "Concepto Fijo 3", kMoney},
    {"fec_fij3", T, 0, "Fecha Concepto Fijo 3", kPlain},
    {"ant_fij3", F, 0, "Antigüedad Fijo3", kMoney},
    {"cod_arbo", H, 0, "Árbol", kPlain},
    {"ide_arbo", S, 2, "Aplicación de Árbol", kFixed},
    {"cod_niv1", I, 0, "Nivel 1", kPlain},
    {"cod_niv2", I, 0, "Nivel 2", kPlain},
    {"cod_niv3", I, 0, "Nivel 3", kPlain},
    {"cod_niv4", I, 0, "Nivel 4", kPlain},
    {"cod_niv5", I, 0, "Nivel 5", kPlain},
    {"cod_niv6", I, 0, "Nivel 6", kPlain},
    {"cod_niv7", I, 0, "Nivel 7", kPlain},
    {"rmt_nive", I, 0, "Identificador de Arbol", kPlain},
    {"obs_erva", S, 120, "Detalle", kFixed},
    {"act_usua", S, 8, "Usuario", kFixed | kRequired},
    {"act_hora", T, 0, "Fecha", kRequired},
    {"act_esta", S, 1, "Operación", kFixed | kRequired},
    {"rmt_imag", I, 0, "Secuencial Imagen", kPlain},
    {"cod_area", I, 0, "Área de Riesgo", kPlain},
    {"fol_cont", S, 20, "Folio Contrato", kPlain},
    {"com_flex", S, 1, "Compensación Flexible", kFixed},
    {"val_comp", F, 0, "Valor Compensación", kMoney},
    {"cod_frep", F, 0, "Funcionario/Reporta", kPlain},
    {"fec_reso", T, 0, "Fecha Resolución", kPlain},
    {"pen_tipo", H, 0, "Tipo de Cotizante/Pensión", kPlain},
    {"cod_pens", H, 0, "Tipo de Pensionado", kPlain},
    {"pen_comp", S, 1, "Pensión Compartida", kFixed},
    {"est_pens", S, 1, "Estado Pensión", kFixed},
    {"tip_coti", S, 2, "Subtipo Cotizante", kFixed},
    {"csr_pamp", H, 0, "Causal de la suspensión o rectivación del pago de la mesada pensional",
     kPlain},
    {"RMT_PLAN", I, 0, "Id Planta", kPlain},
    {"POR_RUAF", F, 0, "% Invalidez", kPlain},
    {"FEC_REVI", T, 0, "Fecha de Revisión", kPlain},
    {"COD_CARE", S, 20, "Cargo Relacionado", kPlain},
    {"DIA_CONF", H, 0, "Días Contrato Fijo", kPlain},
    {"MOD_PENS", H, 0, "Modalidad Pensión", kPlain},
    {"OBS_ERV2", S, 255, "Observaciones", kPlain},
    {"ARB_SUCU", I, 0, "Sucursal", kPlain},
    {"ARB_CSUC", S, 15, "Consecutivo Suc.", kPlain},
    {"ARB_PROY", I, 0, "Proyecto", kPlain},
    {"ARB_CPRO", S, 15, "Consecutivo Proy.", kPlain},
    {"ARB_AREA", I, 0, "Área", kPlain},
    {"ARB_CARE", S, 15, "Consecutivo Área", kPlain},
    {"FEC_NOVE", T, 0, "Fecha Novedad Distribución", kPlain},
    {"REG_SALA", S, 1, "Régimen Salarial", kFixed},
    {"SUS_PATR", S, 1, "Sustitución Patronal", kFixed},
    {"TIP_VILA", S, 6, "Vinculación Laboral", kPlain},
    {"TIP_CNFJ", S, 1, "Tipo de Contrato Fijo", kFixed},
    {"EXN_NOCP", S, 1, "Extranjero No Obligado a Cotizar en Pensión", kFixed},
    {"FEC_PPRU", T, 0, "Fecha Período de Prueba", kPlain},
    {"FEC_NOTR", T, 0, "Fecha Notificación Retiro", kPlain},
    {"CLA_CATE", S, 1, "Clasificación Catedra", kFixed},
    {"CAS_CONT", I, 0, "Secuencial WorkFlow", kRequired},
    {"GAS_PERS", S, 1, "Gastos de Personal", kPlain},
    {"COD_FACT", H, 0, "Código Distribución Facturación", kHidden},
    {"ADJ_GUID", S, 36, "Identificador GUID", kPlain},
    {"PAG_DOLA", S, 1, "Pago en Dólares", kPlain},
    {"CES_CONG", S, 1, "Cesantías Congeladas", kPlain},
    {"BEN_FLEX", S, 1, "Beneficios Flexibles", kPlain},
    {"SEN_JUDI", S, 1, "Sentencia Judicial Planilla Integradora", kPlain},
    {"EJE_CONT", S, 1, "Ejecución del Contrato", kPlain},
    {"MOD_ALID", S, 1, "Modalidades", kPlain},
    {"TIM_MESE", H, 0, "Tiempo de contrato en Meses", kPlain},
    {"TIM_ANOS", H, 0, "Tiempo de contrato en Años", kPlain},
    {"FUE_LABO", S, 3, "Fuero Laboral", kPlain},
    {"OTR_FUER", S, 100, "Otro Fuero Laboral", kPlain},
    {"FEC_INFU", T, 0, "Fecha Inicio Fuero Laboral", kPlain},
    {"FEC_FIFU", T, 0, "Fecha Final Fuero Laboral", kPlain},
    {"REG_PENS", S, 1, "Régimen de Pensión", kPlain},
};

// Unlike a stored column, a calculated one has no notes: it gets a label and nothing more. These
// names stay out of ContractStatement, so the server is never asked for them.
struct TCalcColumn {
  const char* Name;
  TFieldType Type;
  int Size;
  const char* Label;
};

// The people's name fields hold a 25-character name, or the whole notice
// "NO EXISTE EN BASE DE DATOS" (26) when the person is missing.
constexpr int kNameWithNotice = 26;

// The calculated fields, filled by the calculation handler.
constexpr TCalcColumn kCalculatedColumns[] = {
    {"DtfNmbNiv1", S, 90, "Descripción Niv. 1"},
    {"DtfNmbNiv2", S, 90, "Descripción Niv. 2"},
    {"DtfNmbNiv3", S, 90, "Descripción Niv. 3"},
    {"DtfNmbNiv4", S, 90, "Descripción Niv. 4"},
    {"DtfNmbNiv5", S, 90, "Descripción Niv. 5"},
    {"DtfNmbNiv6", S, 90, "Descripción Niv. 6"},
    {"DtfNmbNiv7", S, 90, "Descripción Niv. 7"},
    {"DtfCodNiveles", S, 255, "Código Niveles"},
    {"DtfNomEmpl", S, kNameWithNotice, "Nombres"},
    {"DtfApeEmpl", S, kNameWithNotice, "Apellidos"},
    {"DtfCodInte", S, 10, "Código Interno"},
    {"DtfNmbProto", S, 50, "Descripción Grupo de Prototipos"},
    {"DtfNmbFrep", S, kNameWithNotice, "Nombre Funcionario"},
    {"DtfApeFrep", S, kNameWithNotice, "Apellidos Funcionarios"},
    {"DtfCodFrep", S, 15, "Código Reporta"},
    {"DtfEstCarg", S, 50, "Descripción Estado Cargo"},
    {"DtfNmbCarg", S, 50, "Descripción Cargo"},
    {"DtfNmbCosto", S, 90, "Nombre Centro Costo"},
    {"DtfNmbCenp", S, 50, "Nombre Centro Trabajo"},
    {"DtfNmbArea", S, 50, "Nombre Área"},
    {"DtfNomGrupo", S, 50, "Descripción Grupo Prototipos"},
    {"DtfTipNomi", S, 50, "Descripción Clase Nómina"},
    {"DtfMotDeja", S, 40, "Motivo Movimiento"},
    {"DTfNmbTurno", S, 50, "Nombre Turno"},
    {"DtfNmbGrtur", S, 50, "Descripción Grupo Turnos"},
    {"DtfNmbCare", S, 128, "Nombre Cargo Relacionado"},
    {"DtfNmbSucu", S, 50, "Descripción de Sucursal"},
    {"DtfNmbProy", S, 50, "Descripción Proyecto"},
    {"DtfNmbArse", S, 50, "Descripción de Área"},
    {"DtfNmbFecSuel", TFieldType::Date, 0, "Fecha de Sueldo"},
    {"DtfPorPrimAnti", F, 0, "% Prima Anti"},
    {"DtfNmbFueLabo", S, 100, "Descripción Fuero Laboral"},
};

// The eight money fields that show the workstation's currency.
constexpr const char* kCurrencyFields[] = {"con_fij1", "con_fij2", "con_fij3", "sue_basi",
                                           "sue_ante", "ant_fij1", "ant_fij2", "ant_fij3"};

// How each member of the snapshot is read from its contract column.
struct TSnapshotMember {
  // The name by which DeclareContractFields finds the field. Several members may name the same
  // column, as cod_frep does for two of them.
  const char* Column;
  // Tells which alternative of the union below is set. LlenarRegistroContrato must branch on it
  // before touching the union, since calling through an alternative that was not set is undefined.
  enum Kind : uint8_t { Text, Float, Extended, Small, Integer, Date } Type;
  // These are pointers to members, not to data: each names a place inside any TContrato. One
  // constant table can therefore fill whichever snapshot object it is applied to.
  union {
    std::string TContrato::*TextMember;
    double TContrato::*FloatMember;
    long double TContrato::*ExtendedMember;
    int16_t TContrato::*SmallMember;
    int32_t TContrato::*IntegerMember;
    rt::TDateTime TContrato::*DateMember;
  };
  // The constructors differ only in the member's type, and overload resolution picks the matching
  // one. A table row thus gives just a column and a member, and the tag follows by itself: a
  // std::string member yields Text, an int16_t member yields Small. Changing a member's type in
  // TContrato changes its conversion without touching the table, while a type outside these six
  // does not compile.
  constexpr TSnapshotMember(const char* column, std::string TContrato::*m)
      : Column(column), Type(Text), TextMember(m) {}
  constexpr TSnapshotMember(const char* column, double TContrato::*m)
      : Column(column), Type(Float), FloatMember(m) {}
  constexpr TSnapshotMember(const char* column, long double TContrato::*m)
      : Column(column), Type(Extended), ExtendedMember(m) {}
  constexpr TSnapshotMember(const char* column, int16_t TContrato::*m)
      : Column(column), Type(Small), SmallMember(m) {}
  constexpr TSnapshotMember(const char* column, int32_t TContrato::*m)
      : Column(column), Type(Integer), IntegerMember(m) {}
  constexpr TSnapshotMember(const char* column, rt::TDateTime TContrato::*m)
      : Column(column), Type(Date), DateMember(m) {}
};

using C = TContrato;
// The 86 members in the record's order, each with the column it holds.
const TSnapshotMember kSnapshot[] = {
    {"cod_empl", &C::cod_empl}, {"nro_cont", &C::nro_cont}, {"tip_cont", &C::tip_cont},
    {"tip_remu", &C::tip_remu}, {"por_remu", &C::por_remu}, {"man_turn", &C::man_turn},
    {"rot_turn", &C::rot_turn}, {"cod_turn", &C::cod_turn}, {"cod_gtur", &C::cod_gtur},
    {"tip_sala", &C::tip_sala}, {"REG_SALA", &C::reg_sala}, {"fec_cont", &C::fec_cont},
    {"fec_ingr", &C::fec_ingr}, {"fec_venc", &C::fec_venc}, {"tip_rete", &C::tip_rete},
    {"ind_sind", &C::ind_sind}, {"cod_carg", &C::cod_carg}, {"cod_esca", &C::cod_esca},
    {"cod_cenp", &C::cod_cenp}, {"cod_ccos", &C::cod_ccos}, {"for_pago", &C::for_pago},
    {"mar_tarj", &C::mar_tarj}, {"ind_acti", &C::ind_acti}, {"fec_nomb", &C::fec_nomb},
    {"res_nomb", &C::res_nomb}, {"fec_pose", &C::fec_pose}, {"res_pose", &C::res_pose},
    {"cod_mdej", &C::cod_mdej}, {"res_deja", &C::res_deja}, {"fec_deja", &C::fec_deja},
    {"cod_tnom", &C::cod_tnom}, {"cod_gpro", &C::cod_gpro}, {"tip_pens", &C::tip_pens},
    {"reg_cesa", &C::reg_cesa}, {"fec_cesa", &C::fec_cesa}, {"fec_vaca", &C::fec_vaca},
    {"fec_anti", &C::fec_anti}, {"sue_basi", &C::sue_basi}, {"fec_suel", &C::fec_suel},
    {"sue_ante", &C::sue_ante}, {"con_fij1", &C::con_fij1}, {"fec_fij1", &C::fec_fij1},
    {"ant_fij1", &C::ant_fij1}, {"con_fij2", &C::con_fij2}, {"fec_fij2", &C::fec_fij2},
    {"ant_fij2", &C::ant_fij2}, {"con_fij3", &C::con_fij3}, {"fec_fij3", &C::fec_fij3},
    {"ant_fij3", &C::ant_fij3}, {"cod_arbo", &C::cod_arbo}, {"ide_arbo", &C::ide_arbo},
    {"cod_niv1", &C::cod_niv1}, {"cod_niv2", &C::cod_niv2}, {"cod_niv3", &C::cod_niv3},
    {"cod_niv4", &C::cod_niv4}, {"cod_niv5", &C::cod_niv5}, {"cod_niv6", &C::cod_niv6},
    {"cod_niv7", &C::cod_niv7}, {"rmt_nive", &C::rmt_nive}, {"OBS_ERV2", &C::obs_erva},
    {"rmt_imag", &C::rmt_imag}, {"cod_area", &C::cod_area}, {"fol_cont", &C::fol_cont},
    {"com_flex", &C::com_felx}, {"val_comp", &C::val_comp}, {"cod_frep", &C::cod_ferp},
    {"fec_reso", &C::fec_reso}, {"pen_tipo", &C::pen_tipo}, {"cod_pens", &C::cod_pens},
    {"pen_comp", &C::pen_comp}, {"est_pens", &C::est_pens}, {"tip_coti", &C::tip_coti},
    {"CAS_CONT", &C::cas_cont}, {"RMT_PLAN", &C::rmt_plan}, {"csr_pamp", &C::csr_pamp},
    {"POR_RUAF", &C::por_ruaf}, {"FEC_REVI", &C::fec_revi}, {"COD_CARE", &C::cod_care},
    {"DIA_CONF", &C::dia_conf}, {"MOD_PENS", &C::mod_pens}, {"ARB_SUCU", &C::arb_sucu},
    {"ARB_CSUC", &C::arb_csuc}, {"FEC_NOVE", &C::fec_nove}, {"ARB_PROY", &C::arb_proy},
    {"ARB_AREA", &C::arb_area}, {"cod_frep", &C::COD_FREP},
};
// Stops the build when a row is added or dropped without adjusting the number. It checks the count
// only; whether each column is paired with the right member is up to whoever edits the table.
static_assert(std::size(kSnapshot) == 86);

// The statement's column list: the record's columns with CAS_CONT right after
// RMT_PLAN.
std::string ContractStatement() {
  // Names are collected first and joined afterwards, because moving CAS_CONT changes positions and
  // the separators depend on the final position.
  std::vector<std::string> columns;
  for (const TContractColumn& column : kContractColumns) {
    // The table mixes lower and upper case, so names are raised before the comparisons below and
    // appear in the statement in one style.
    const std::string name = rt::UpperCase(column.Name);
    // Skipped at its own place near the end of the table, since it is added behind RMT_PLAN.
    // Without this line the column would be selected twice; without the RMT_PLAN row it would not
    // be selected at all.
    if (name == "CAS_CONT") continue;
    columns.push_back(name);
    if (name == "RMT_PLAN") columns.push_back("CAS_CONT");
  }
  std::string text = "SELECT\r\n";
  constexpr size_t kPerLine = 8;
  for (size_t i = 0; i < columns.size(); ++i) {
    text += "C." + columns[i];
    // The last column gets no separator, as a trailing comma would break the SQL. Every eighth one
    // ends its line: ROT_TURN has i = 7, and (7 + 1) % 8 is 0, so a comma and a line break follow
    // and COD_TURN opens the next line.
    if (i + 1 < columns.size()) text += (i + 1) % kPerLine == 0 ? ",\r\n" : ", ";
  }
  // There is no WHERE, so the text by itself covers the whole table. C is the alias that each
  // column above is qualified with, and the closing line break lets further clauses follow
  // directly.
  text += "\r\nFROM NM_CONTR C\r\n";
  return text;
}

}  // namespace

// Builds the record from the tables above. It has to run before DataModuleCreate, which finds
// fields by name to format them and to bind their events, and before the first
// LlenarRegistroContrato, which relies on the field list gathered at the end.
void TDtmNmContr::DeclareContractFields() {
  suite::SClientDataSet& contract = QryNmContr();
  for (const TContractColumn& column : kContractColumns) {
    data::TField& field = contract.AddField(column.Name, column.Type, column.Size);
    field.SetDisplayLabel(column.Label);
    // Each property is set from its bit in either direction, so a kPlain column comes out as
    // variable width, optional and visible.
    field.SetFixedChar((column.Notes & kFixed) != 0);
    field.SetRequired((column.Notes & kRequired) != 0);
    // COD_FACT is the one column in the table that carries kHidden.
    field.SetVisible((column.Notes & kHidden) == 0);
    // A fresh set of flags per column, of which only InKey is decided here. It is true for
    // cod_empr, cod_empl and nro_cont, which together identify a contract when its changes are
    // applied; dropping one could make an update match more than one row.
    data::TProviderFlags flags;
    flags.InKey = (column.Notes & kKey) != 0;
    field.SetProviderFlags(flags);
  }
  for (const TCalcColumn& column : kCalculatedColumns)
    contract.AddCalcField(column.Name, column.Type, column.Size).SetDisplayLabel(column.Label);
  // A lookup field holds no data of its own: it shows DES_TRET from the row of CdsTipRete whose
  // COD_TRET equals the contract's tip_rete. A code absent from that list therefore has no
  // description to show.
  data::TField& withholding = contract.AddLookupField(
      "DtfTipRete", TFieldType::String, 255, CdsTipRete(), "tip_rete", "COD_TRET", "DES_TRET");
  // A starting label only; LabelsSueldosHonorarios overwrites it with the withholding wording of
  // the current contract.
  withholding.SetDisplayLabel("Desc. Tipo Retención");
  withholding.SetVisible(false);

  // The fields are looked up once and kept in the order of kSnapshot, so taking a snapshot needs
  // no search by name. Position i here belongs to row i there. The pointers are not owned and stay
  // valid only as long as the contract's fields exist; emptying the list first keeps a repeated
  // call from shifting the pairs.
  snapshot_fields_.clear();
  for (const TSnapshotMember& member : kSnapshot)
    snapshot_fields_.push_back(&contract.FieldByName(member.Column));
}

// Connects the contract data set and its fields to this module's methods through two tables, so
// binding another handler normally means adding a row. The fields must have been declared before.
// Each binding captures this module by pointer, so the module has to outlive any event the data
// set may still raise.
void TDtmNmContr::BindContractEvents() {
  using TDataSetHandler = void (TDtmNmContr::*)(data::TDataSet&);
  using TEvent = data::TDataSet::TDataSetNotifyEvent data::TDataSet::*;
  // The contract data set's events. Its save (BeforePost, AfterPost, a failed
  // post and AfterApplyUpdates) is bound by the save rules (BindSaveRules),
  // with the transaction they keep.
  static constexpr struct {
    // Names the event slot of the data set to be filled, as a pointer to member, so that the loop
    // below can assign to it.
    TEvent Event;
    // The events in this table share one signature; one with other parameters is bound separately,
    // as OnReconcileError is.
    TDataSetHandler Handler;
  } kDataSetEvents[] = {
      {&data::TDataSet::BeforeOpen, &TDtmNmContr::QryNmContrBeforeOpen},
      {&data::TDataSet::BeforeInsert, &TDtmNmContr::QryNmContrBeforeInsert},
      {&data::TDataSet::OnNewRecord, &TDtmNmContr::QryNmContrNewRecord},
      {&data::TDataSet::AfterInsert, &TDtmNmContr::QryNmContrAfterInsert},
      {&data::TDataSet::BeforeEdit, &TDtmNmContr::QryNmContrBeforeEdit},
      {&data::TDataSet::AfterEdit, &TDtmNmContr::QryNmContrAfterEdit},
      {&data::TDataSet::OnCalcFields, &TDtmNmContr::QryNmContrCalcFields},
      {&data::TDataSet::BeforeRefresh, &TDtmNmContr::QryNmContrBeforeRefresh},
      {&data::TDataSet::BeforeCancel, &TDtmNmContr::QryNmContrBeforeCancel},
      {&data::TDataSet::AfterCancel, &TDtmNmContr::QryNmContrAfterCancel},
      {&data::TDataSet::AfterScroll, &TDtmNmContr::QryNmContrAfterScroll},
      {&data::TDataSet::BeforeDelete, &TDtmNmContr::QryNmContrBeforeDelete},
  };
  using TFieldHandler = void (TDtmNmContr::*)(data::TField&);
  // What each field of the contract runs: its change handler once a value is
  // stored, its validator before. The appointment date (fec_nomb) and the
  // distribution novelty date (FEC_NOVE) accept every value.
  static constexpr struct {
    // Must be a declared field of the contract, because the binding loop looks it up by this name.
    const char* Field;
    // Null when the field runs nothing after a change. Such handlers may write other fields, whose
    // own handlers then come into play: the TIP_CNFJ handler sets tip_cont, which has both a
    // change handler and a validator.
    TFieldHandler Change;
    // Null when there is no check. A validator refuses a value by throwing, as
    // QryNmContrEJE_CONTValidate does, and so prevents it from being stored.
    TFieldHandler Validate;
  } kFieldEvents[] = {
      {"cod_empl", nullptr, &TDtmNmContr::QryNmContrcod_emplValidate},
      {"nro_cont", &TDtmNmContr::QryNmContrnro_contChange, nullptr},
      {"tip_cont", &TDtmNmContr::QryNmContrtip_contChange,
       &TDtmNmContr::QryNmContrtip_contValidate},
      {"tip_remu", nullptr, &TDtmNmContr::QryNmContrtip_remuValidate},
      {"man_turn", &TDtmNmContr::QryNmContrman_turnChange,
       &TDtmNmContr::QryNmContrman_turnValidate},
      {"rot_turn", &TDtmNmContr::QryNmContrrot_turnChange,
       &TDtmNmContr::QryNmContrrot_turnValidate},
      {"cod_turn", nullptr, &TDtmNmContr::QryNmContrcod_turnValidate},
      // A new turn group checks the contract's organisation tree.
      {"cod_gtur", &TDtmNmContr::QryNmContrcod_arboValidate,
       &TDtmNmContr::QryNmContrcod_gturValidate},
      {"tip_sala", nullptr, &TDtmNmContr::QryNmContrtip_salaValidate},
      {"fec_cont", &TDtmNmContr::QryNmContrfec_contChange, nullptr},
      {"fec_ingr", &TDtmNmContr::QryNmContrfec_ingrChange,
       &TDtmNmContr::QryNmContrfec_ingrValidate},
      {"fec_venc", nullptr, &TDtmNmContr::QryNmContrfec_vencValidate},
      {"tip_rete", nullptr, &TDtmNmContr::QryNmContrtip_reteValidate},
      {"ind_sind", nullptr, &TDtmNmContr::QryNmContrind_sindValidate},
      {"cod_carg", &TDtmNmContr::QryNmContrcod_cargChange,
       &TDtmNmContr::QryNmContrcod_cargValidate},
      {"cod_esca", nullptr, &TDtmNmContr::QryNmContrcod_escaValidate},
      {"cod_cenp", nullptr, &TDtmNmContr::QryNmContrcod_cenpValidate},
      {"cod_ccos", nullptr, &TDtmNmContr::QryNmContrcod_ccosValidate},
      {"for_pago", nullptr, &TDtmNmContr::QryNmContrfor_pagoValidate},
      {"ind_acti", &TDtmNmContr::QryNmContrind_actiChange,
       &TDtmNmContr::QryNmContrind_actiValidate},
      {"fec_nomb", &TDtmNmContr::QryNmContrfec_nombChange, nullptr},
      {"fec_pose", &TDtmNmContr::QryNmContrfec_poseChange,
       &TDtmNmContr::QryNmContrfec_poseValidate},
      {"cod_mdej", nullptr, &TDtmNmContr::QryNmContrcod_mdejValidate},
      {"fec_deja", nullptr, &TDtmNmContr::QryNmContrfec_dejaValidate},
      {"cod_tnom", nullptr, &TDtmNmContr::QryNmContrcod_tnomValidate},
      {"cod_gpro", &TDtmNmContr::QryNmContrcod_gproChange,
       &TDtmNmContr::QryNmContrcod_gproValidate},
      {"tip_pens", nullptr, &TDtmNmContr::QryNmContrtip_pensValidate},
      {"reg_cesa", nullptr, &TDtmNmContr::QryNmContrreg_cesaValidate},
      {"sue_basi", nullptr, &TDtmNmContr::QryNmContrsue_basiValidate},
      {"fec_suel", nullptr, &TDtmNmContr::QryNmContrfec_suelValidate},
      {"cod_arbo", nullptr, &TDtmNmContr::QryNmContrcod_arboValidate},
      {"rmt_nive", nullptr, &TDtmNmContr::QryNmContrrmt_niveValidate},
      {"cod_area", nullptr, &TDtmNmContr::QryNmContrcod_areaValidate},
      {"com_flex", &TDtmNmContr::QryNmContrcom_flexChange, nullptr},
      {"cod_frep", nullptr, &TDtmNmContr::QryNmContrcod_frepValidate},
      {"RMT_PLAN", nullptr, &TDtmNmContr::QryNmContrRMT_PLANValidate},
      {"COD_CARE", nullptr, &TDtmNmContr::QryNmContrCOD_CAREValidate},
      {"DIA_CONF", &TDtmNmContr::QryNmContrDIA_CONFChange,
       &TDtmNmContr::QryNmContrDIA_CONFValidate},
      {"TIP_CNFJ", &TDtmNmContr::QryNmContrTIP_CNFJChange,
       &TDtmNmContr::QryNmContrTIP_CNFJValidate},
      {"CLA_CATE", nullptr, &TDtmNmContr::QryNmContrCLA_CATEValidate},
      {"SEN_JUDI", nullptr, &TDtmNmContr::QryNmContrSEN_JUDIValidate},
      {"EJE_CONT", &TDtmNmContr::QryNmContrEJE_CONTChange,
       &TDtmNmContr::QryNmContrEJE_CONTValidate},
      {"MOD_ALID", nullptr, &TDtmNmContr::QryNmContrMOD_ALIDValidate},
      {"REG_PENS", nullptr, &TDtmNmContr::QryNmContrREG_PENSValidate},
  };

  suite::SClientDataSet& contract = QryNmContr();
  // The handler is copied into each lambda, so the binding does not depend on the loop variable
  // once the loop has moved on.
  for (const auto& entry : kDataSetEvents)
    contract.*
        entry.Event = [this, handler = entry.Handler](data::TDataSet& d) { (this->*handler)(d); };
  // Bound by hand because it takes four arguments and does not fit the table's handler type. The
  // action is passed on by reference, so the choice made in QryNmContrReconcileError reaches the
  // data set.
  contract.OnReconcileError = [this](data::TDataSet& d, const data::EReconcileError& e,
                                     data::TUpdateKind kind, data::TReconcileAction& action) {
    QryNmContrReconcileError(d, e, kind, action);
  };
  BindSaveRules();
  for (const auto& entry : kFieldEvents) {
    data::TField& field = contract.FieldByName(entry.Field);
    // A missing handler leaves the event unassigned. Wrapping the null pointer instead would make
    // the event look bound and call through null at the first change.
    if (entry.Change)
      field.OnChange = [this, handler = entry.Change](data::TField& f) { (this->*handler)(f); };
    // Tested apart from the change handler, since many fields have only one of the two: cod_empl
    // has just a validator, nro_cont just a change handler.
    if (entry.Validate)
      field.OnValidate = [this, handler = entry.Validate](data::TField& f) { (this->*handler)(f); };
  }
  // The contributor type is typed as its list's text ("12. Aprendices ...").
  contract.FieldByName("pen_tipo").OnSetText = [this](data::TField& f, const std::string& t) {
    QryNmContrpen_tipoSetText(f, t);
  };
}

// Prepares the module once the contract's fields are declared: display formats, the statement,
// then the handlers. The formats and the handlers both look fields up by name, so running this
// before DeclareContractFields would find none of them.
void TDtmNmContr::DataModuleCreate() {
  // Gives the withholding list a first content before any contract is current. For companies of
  // country 1, QryNmContrAfterScroll later calls it again with 1, 2 or 3 depending on TIP_CNFJ.
  AjustarTipRete(1);

  // The currency sign comes from the format settings as they are now; a later change does not
  // reach the fields. With "$" the format is "$ #,##0.00", so 1500 shows as "$ 1,500.00" where
  // comma and point are the separators. A money column takes part only by being named in
  // kCurrencyFields.
  const std::string currency = rt::GetFormatSettings().CurrencyString + " #,##0.00";
  for (const char* name : kCurrencyFields)
    QryNmContr().FieldByName(name).SetDisplayFormat(currency);

  // Kept in gStQuery as well as in the data set, so the plain statement remains available even if
  // the data set's command text is altered.
  gStQuery = ContractStatement();
  QryNmContr().SetCommandText(gStQuery);

  BindContractEvents();
  ResolveNameLookups();
  BindStaffingPlanAudit();
  BindContractVariables();

  // The same value TipoEntidad gives for a company whose TIP_ENTI is not "U"; no query is made at
  // this point.
  gInTipEntidad = 0;

  LoadFunctionLibrary();
}

// Copies the current contract row into RegistroContrato. The values go into a local object first,
// so if a conversion throws halfway the previous snapshot stays whole. The members are plain
// values with no mark for null: an empty column leaves whatever the field's conversion returns for
// it.
void TDtmNmContr::LlenarRegistroContrato() {
  TContrato snapshot;
  // Walks the table and the stored field pointers side by side. DeclareContractFields must have
  // filled snapshot_fields_ from this same table; with an empty or shorter list the index would
  // run past its end.
  for (size_t i = 0; i < std::size(kSnapshot); ++i) {
    const TSnapshotMember& member = kSnapshot[i];
    const data::TField& field = *snapshot_fields_[i];
    // Each case uses exactly the union alternative its constructor set. There is no default
    // branch, so a new kind needs a case of its own, or its members are never filled.
    switch (member.Type) {
      case TSnapshotMember::Text:
        snapshot.*member.TextMember = field.AsString();
        break;
      case TSnapshotMember::Float:
        snapshot.*member.FloatMember = field.AsFloat();
        break;
      case TSnapshotMember::Extended:
        // Read through the same conversion as Float and then stored in the long double, so the
        // wider member gains no extra digits.
        snapshot.*member.ExtendedMember = field.AsFloat();
        break;
      case TSnapshotMember::Small:
        // Narrows to 16 bits, so an int16_t member suits only columns whose values stay within
        // -32768 to 32767.
        snapshot.*member.SmallMember = static_cast<int16_t>(field.AsInteger());
        break;
      case TSnapshotMember::Integer:
        snapshot.*member.IntegerMember = static_cast<int32_t>(field.AsInteger());
        break;
      case TSnapshotMember::Date:
        // Keeps the day and drops the time of day: 45000.75, six in the evening, becomes 45000.
        // Two readings of the same date thus agree whatever hour they carry; a comparison against
        // this snapshot should cut the other side in the same way.
        snapshot.*member.DateMember = rt::TDateTime(std::floor(field.AsDateTime().Value));
        break;
    }
  }
  // Replaces the old snapshot in one step, after all the fields have been read.
  RegistroContrato = std::move(snapshot);
  // The position code as the snapshot found it. cod_carg is a fixed-width column of six
  // characters, so a shorter code may arrive padded: "0012" followed by two blanks is kept as
  // "0012". It reads the new snapshot and so has to follow the assignment above.
  gStCargInic = rt::Trim(RegistroContrato.cod_carg);
}

}  // namespace contracts
