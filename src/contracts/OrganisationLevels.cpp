// Where a contract sits in the company's organisation trees: the codes of the
// node's levels, the names of those levels, whether a tree is active and the
// tree new contracts take.
#include <array>
#include <string>

#include "contracts/AdHocQuery.h"
#include "contracts/DtmNmContr.h"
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

}  // namespace contracts
