// Where a contract sits in the company's organisation trees: the codes of the
// node's levels, the names of those levels, whether a tree is active and the
// tree new contracts take.
#include <array>
#include <string>

#include "contracts/AdHocQuery.h"
#include "contracts/DtmNmContr.h"
#include "contracts/SaveRulesCommon.h"
#include "rt/Exception.h"
#include "suite/DtmGnArbol.h"

namespace contracts {

namespace {

// The levels a contract keeps the codes of (cod_niv1 ... cod_niv7).
constexpr int kLevels = 7;

suite::TDtmGnArbol& Arbol() {
  if (suite::DtmGnArbol == nullptr)
    throw rt::Exception("TDtmNmContr: the organisation-tree module DtmGnArbol is not loaded");
  return *suite::DtmGnArbol;
}

// The company's tree list positioned on the first tree whose `column` is
// `value`; false when no tree list is loaded or it has none.
bool LocateTree(const char* column, const rt::Variant& value) {
  if (suite::DtmGnArbol == nullptr) return false;
  suite::SClientDataSet& trees = suite::DtmGnArbol->QryGnArbol();
  return trees.Active() && !value.IsNullOrEmpty() && trees.Locate(column, value);
}

}  // namespace

void TDtmNmContr::CalculaNiveles(data::TField& sender) {
  std::array<int64_t, kLevels> codes{};
  const suite::SClientDataSet& contract = QryNmContr();
  data::TClientDataSet& nodes = DataSet("QryGnAnive");
  const rt::Variant company(CurrentCompanyCode());
  const rt::Variant tree(contract.FieldByName("cod_arbo").AsInteger());
  const rt::Variant kind(contract.FieldByName("ide_arbo").AsString());
  auto openNode = [&](int64_t node) {
    OpenWithParams(nodes, {{"PSM_COD_EMPR", data::TFieldType::SmallInt, company},
                           {"PSM_COD_ARBO", data::TFieldType::SmallInt, tree},
                           {"PST_IDE_ARBO", data::TFieldType::String, kind},
                           {"PIN_RMT_ANIV", data::TFieldType::Integer, rt::Variant(node)}});
  };
  openNode(sender.AsInteger());
  if (nodes.IsEmpty()) return;
  const int64_t depth = nodes.FieldByName("NUM_NIVE").AsInteger();
  // From the node up to the top, one parent per level. A level deeper than
  // the contract keeps is walked through without keeping its code.
  for (int64_t level = depth; level >= 1 && !nodes.IsEmpty(); --level) {
    if (level <= kLevels) codes[level - 1] = nodes.FieldByName("COD_NIVE").AsInteger();
    openNode(nodes.FieldByName("RMT_ANTE").AsInteger());
  }
  data::TDataSet& owner = sender.DataSet();
  if (!owner.Editing()) return;
  for (int i = 0; i < kLevels; ++i)
    owner.FieldByName("cod_niv" + std::to_string(i + 1)).SetAsInteger(codes[i]);
}

int TDtmNmContr::CalculaNombresNiveles() {
  suite::SClientDataSet& contract = QryNmContr();
  data::IAppServer* server = contract.RemoteServer();
  if (server == nullptr) throw rt::Exception("QryNmContr: Missing remote server");
  return Arbol().CalcNomNiveles(*server, contract, static_cast<int>(CurrentCompanyCode()),
                                contract.FieldByName("rmt_nive").AsInteger());
}

bool TDtmNmContr::ValidarArbolActivo(const rt::Variant& tree) {
  return LocateTree("COD_ARBO", tree) &&
         suite::DtmGnArbol->QryGnArbol().FieldByName("EST_ACTI").AsString() == "S";
}

rt::Variant TDtmNmContr::BuscarArbolActivo() {
  if (!LocateTree("CAP_FIJA", rt::Variant("S"))) return rt::Variant(0);
  return rt::Variant(suite::DtmGnArbol->QryGnArbol().FieldByName("COD_ARBO").AsInteger());
}

// --- Saving a contract: its level and the pay centre kept for it ------------
void CheckOrganisationLevel(TDtmNmContr& m, data::TDataSet& c) {
  if (c.FieldByName("cod_arbo").IsNull() || c.FieldByName("rmt_nive").IsNull()) {
    ShowPage(m.Window(), "PageControl1", "TbSNiveles");
    throw rt::Exception("Debe seleccionar una Clasificación Válida.");
  }
  data::TClientDataSet& level = m.DataSet("QryGnAnive");
  OpenWithParams(level,
                 {{"PSM_COD_EMPR", data::TFieldType::SmallInt, c.FieldByName("cod_empr").Value()},
                  {"PSM_COD_ARBO", data::TFieldType::SmallInt, c.FieldByName("cod_arbo").Value()},
                  {"PST_IDE_ARBO", data::TFieldType::String, c.FieldByName("ide_arbo").Value()},
                  {"PIN_RMT_ANIV", data::TFieldType::Integer, c.FieldByName("rmt_nive").Value()}});
  if (!level.IsEmpty() && level.FieldByName("EST_ACTI").AsString() == "S")
    throw rt::Exception(
        "El nivel de la clasificación seleccionado se encuentra inactivo, verifique...");
}

// A new place in the tree or a new position takes the pay centre kept for
// them (always of the "BI" tree kind).
void TakePayCentreOfLevelAndPosition(TDtmNmContr& m, data::TDataSet& c) {
  const TContrato& before = m.RegistroContrato;
  const bool moved = IntegerOrZero(c.FieldByName("rmt_nive")) != before.rmt_nive ||
                     IntegerOrZero(c.FieldByName("cod_arbo")) != before.cod_arbo ||
                     c.FieldByName("ide_arbo").AsString() != before.ide_arbo ||
                     c.FieldByName("cod_carg").AsString() != before.cod_carg;
  if (!moved) return;
  data::TClientDataSet& payCentre = m.DataSet("QryNmDcpar");
  OpenWithParams(payCentre,
                 {{"PCODEMPR", data::TFieldType::SmallInt, rt::Variant(CurrentCompanyCode())},
                  {"PRMTNIVE", data::TFieldType::Integer, c.FieldByName("rmt_nive").Value()},
                  {"PCODARBO", data::TFieldType::SmallInt, c.FieldByName("cod_arbo").Value()},
                  {"PIDEARBO", data::TFieldType::String, rt::Variant("BI")},
                  {"PCODCARG", data::TFieldType::String, c.FieldByName("cod_carg").Value()}});
  if (!payCentre.IsEmpty() && !payCentre.FieldByName("COD_CENP").IsNull())
    c.FieldByName("cod_cenp").SetValue(payCentre.FieldByName("COD_CENP").Value());
}

}  // namespace contracts
