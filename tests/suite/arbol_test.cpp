// The organisation-tree module and the reopening utility on a three-level tree.
#include <gtest/gtest.h>

#include "SuiteWorld.h"
#include "rt/Exception.h"
#include "suite/DtmGnArbol.h"
#include "suite/DtmGnLibre.h"
#include "suite/SClientDataSet.h"

namespace {

// The server is built by its member initializer, so it exists before SetUp fills it, and gtest
// makes a new fixture for each test. Members are destroyed in reverse order: server_ is declared
// first and therefore outlives arbol_, which is handed a reference to it.
class ArbolTest : public ::testing::Test {
 protected:
  void SetUp() override { suitetest::InsertThreeLevelTree(*server_); }

  std::unique_ptr<appserver::SqliteAppServer> server_ = suitetest::SuiteServer();
  suite::TDtmGnArbol arbol_;
  ui::TTreeView tree_;
};

TEST_F(ArbolTest, TheTreeListCarriesLevelsActiveFlagAndCaptureLevel) {
  arbol_.AbrirArbol(*server_, 1, "BI");
  suite::SClientDataSet& list = arbol_.QryGnArbol();
  ASSERT_EQ(list.RecordCount(), 2);
  // The three values match the three key fields by position; IDE_ARBO is text, hence "01" and not
  // 1.
  ASSERT_TRUE(list.Locate("COD_EMPR;COD_ARBO;IDE_ARBO", rt::Variant::Array{1, 2, "01"}));
  EXPECT_EQ(list.FieldByName("NUM_NIVE").AsInteger(), 2);
  EXPECT_EQ(list.FieldByName("EST_ACTI").AsString(), "N");
  EXPECT_EQ(list.FieldByName("NIV_CAPT").AsInteger(), 2);
  ASSERT_TRUE(list.Locate("CAP_FIJA", "S"));
  EXPECT_EQ(list.FieldByName("COD_ARBO").AsInteger(), 1);

  // Opening again with another module code replaces the earlier result, so the two "BI" trees must
  // not remain listed.
  arbol_.AbrirArbol(*server_, 1, "NM");
  EXPECT_TRUE(arbol_.QryGnArbol().IsEmpty());
}

TEST_F(ArbolTest, LoadsTheTreeUnderItsParentsAndPositionsOnANode) {
  // The handler given to CargarArbol is kept by the tree view; the later DblClick must reach it
  // exactly once.
  int clicks = 0;
  arbol_.AbrirArbol(*server_, 1, "BI");
  arbol_.CargarArbol(
      0, *server_, tree_, 1, 1, [&](ui::TControl&) { ++clicks; }, "BI");

  ASSERT_EQ(tree_.RootCount(), 1);
  const ui::TTreeNode& top = tree_.Root(0);
  EXPECT_EQ(top.Text(), "10 - Gerencia General");
  ASSERT_EQ(top.Count(), 2);
  EXPECT_EQ(top.Child(0).Text(), "4 - Finanzas");
  EXPECT_EQ(top.Child(0).Count(), 2);
  EXPECT_EQ(top.Child(1).Data(), 201);
  EXPECT_EQ(tree_.FindNode(400), nullptr) << "a node of another tree";

  // This short form searches the tree that CargarArbol loaded last. 301 lies at 100 > 200 > 301,
  // so its parent carries 200.
  EXPECT_TRUE(arbol_.UbicarNodo(301));
  ASSERT_NE(tree_.FocusedNode(), nullptr);
  EXPECT_EQ(tree_.FocusedNode()->Text(), "8 - Contabilidad");
  EXPECT_EQ(tree_.FocusedNode()->Parent()->Data(), 200);
  EXPECT_FALSE(arbol_.UbicarNodo(999));
  EXPECT_EQ(tree_.FocusedNode()->Data(), 301) << "a missing node leaves the focus";

  tree_.DblClick();
  EXPECT_EQ(clicks, 1);

  arbol_.LimpiarArbol(tree_);
  EXPECT_EQ(tree_.RootCount(), 0);
  EXPECT_FALSE(arbol_.UbicarNodo(300)) << "no tree is loaded after clearing";
}

TEST_F(ArbolTest, TheLongFormLoadsTheTreeItNamesBeforePositioning) {
  arbol_.AbrirArbol(*server_, 1, "BI");
  EXPECT_FALSE(arbol_.UbicarNodo(300)) << "nothing loaded yet";
  // The long form names company 1 and tree 1, loads that tree itself and then focuses node 300,
  // which the short form could not find a moment ago.
  EXPECT_TRUE(arbol_.UbicarNodo(*server_, tree_, 1, 1, nullptr, 300, "01"));
  EXPECT_EQ(tree_.FocusedNode()->Data(), 300);
  // Loading tree 2 must replace tree 1 in the same view: one root remains, not two.
  EXPECT_TRUE(arbol_.UbicarNodo(*server_, tree_, 1, 2, nullptr, 400, "01"));
  EXPECT_EQ(tree_.RootCount(), 1);
  EXPECT_EQ(tree_.Root(0).Text(), "1 - Sede");
  // Node 400 exists, but under tree 2. Asking for it in tree 1 must fail, so the search stays
  // within the tree named in the call.
  EXPECT_FALSE(arbol_.UbicarNodo(*server_, tree_, 1, 1, nullptr, 400, "01"));
}

TEST_F(ArbolTest, CalcNomNivelesWritesTheNamesOnThePathToTheNode) {
  suite::SClientDataSet contracts("CdsContratos");
  contracts.AddField("RMT_NIVE", data::TFieldType::Integer);
  for (int level = 1; level <= 7; ++level)
    contracts.AddCalcField("DtfNmbNiv" + std::to_string(level), data::TFieldType::String, 90);
  // Starts at -1, a value neither check below expects, so a handler that never ran cannot pass for
  // a node that was not found (0).
  int lastLevel = -1;
  // CalcNomNiveles writes into the calculated fields of the record it is given, so it is called
  // from OnCalcFields, where such fields may be assigned. For node 300 it fills 100, 200 and 300
  // as levels 1 to 3 and returns 3.
  contracts.OnCalcFields = [&](data::TDataSet& ds) {
    lastLevel = arbol_.CalcNomNiveles(*server_, ds, 1, ds.FieldByName("RMT_NIVE").AsInteger());
  };
  contracts.CreateDataSet();
  contracts.Append();
  contracts.FieldByName("RMT_NIVE").SetAsInteger(300);
  contracts.Post();

  EXPECT_EQ(lastLevel, 3);
  EXPECT_EQ(contracts.FieldByName("DtfNmbNiv1").AsString(), "Gerencia General");
  EXPECT_EQ(contracts.FieldByName("DtfNmbNiv2").AsString(), "Finanzas");
  EXPECT_EQ(contracts.FieldByName("DtfNmbNiv3").AsString(), "Tesorería");
  EXPECT_EQ(contracts.FieldByName("DtfNmbNiv4").AsString(), "");

  contracts.Edit();
  // An unknown node gives 0 and must also blank the names left from node 300.
  contracts.FieldByName("RMT_NIVE").SetAsInteger(999);
  contracts.Post();
  EXPECT_EQ(lastLevel, 0);
  EXPECT_EQ(contracts.FieldByName("DtfNmbNiv1").AsString(), "");
}

// Reopening the children of a node level by level walks the tree.
TEST_F(ArbolTest, ReConsultarGivesTheValuesToTheParametersInOrderAndOpens) {
  suite::SClientDataSet children("QryHijos");
  children.SetRemoteServer(server_.get());
  children.SetProviderName("DtsPTemporal");
  children.SetCommandText(
      "SELECT RMT_ANIV FROM GN_ANIVE WHERE COD_EMPR = :PCODEMPR AND RMT_ANTE = :PRMTANTE"
      " AND EST_ACTI = :PESTACTI ORDER BY RMT_ANIV");
  // ReConsultar hands out values by position, so the creation order matters: company, parent,
  // active flag. The flag is preset to "S" and keeps that value when a call passes just two
  // values.
  children.Params().CreateParam(data::TFieldType::SmallInt, "PCODEMPR");
  children.Params().CreateParam(data::TFieldType::Integer, "PRMTANTE");
  children.Params().CreateParam(data::TFieldType::String, "PESTACTI").SetAsString("S");
  auto nodes = [&] {
    std::vector<int64_t> result;
    for (children.First(); !children.Eof(); children.Next())
      result.push_back(children.FieldByName("RMT_ANIV").AsInteger());
    return result;
  };

  suite::TDtmGnLibre libre;
  // Parent 0 selects the nodes without a parent: 100 heads tree 1 and 400 heads tree 2.
  libre.ReConsultar(children, {1, 0});
  ASSERT_TRUE(children.Active());
  EXPECT_EQ(nodes(), (std::vector<int64_t>{100, 400})) << "the tops of both trees";
  libre.ReConsultar(children, {1, 100});
  EXPECT_EQ(nodes(), (std::vector<int64_t>{200, 201}));
  libre.ReConsultar(children, {1, 200});
  EXPECT_EQ(nodes(), (std::vector<int64_t>{300, 301}));

  // With false the new values are set but the data set stays closed, so the caller's own Open runs
  // the query for parent 300.
  libre.ReConsultar(children, {1, 300}, false);
  EXPECT_FALSE(children.Active());
  children.Open();
  EXPECT_TRUE(children.IsEmpty()) << "a level-3 node has no children";

  // Four values for three parameters are refused. The data set is still open afterwards, so the
  // count has to be checked before anything is closed.
  EXPECT_THROW(libre.ReConsultar(children, {1, 100, "S", 4}), rt::Exception);
  EXPECT_TRUE(children.Active()) << "refused before closing";
}

}  // namespace
