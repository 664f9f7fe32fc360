// The organisation levels of a contract: the level codes of its node, the
// level names, whether a tree is active and the tree new contracts take.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "contracts/NewContractWorld.h"

namespace {

using contractstest::NewContractWorld;

constexpr int kTree = 3;
// No node uses this code, so a level left untouched can be told from one that was written, even
// with zero.
constexpr int kMarker = 99;

// Nodes of tree kTree: 100 (level 1, code 10) > 200 (level 2, code 4) >
// 300 (level 3, code 7), with a deep branch under 300 down to level 8.
void StoreNodes(NewContractWorld& world) {
  // The parent links are what leads from a node to its upper levels: 800 reaches 100 through seven
  // steps. Each level has a different code, so a swapped or skipped level shows.
  const struct {
    int Node, Parent, Level, Code;
    const char* Name;
  } nodes[] = {
      {100, 0, 1, 10, "Dirección"}, {200, 100, 2, 4, "Operaciones"}, {300, 200, 3, 7, "Bodega"},
      {400, 300, 4, 1, "N4"},       {500, 400, 5, 2, "N5"},          {600, 500, 6, 3, "N6"},
      {700, 600, 7, 5, "N7"},       {800, 700, 8, 6, "N8"},
  };
  for (const auto& n : nodes) {
    // The node itself, with its parent and its code but no name.
    world.Insert("GN_ANIVE", {{"COD_EMPR", NewContractWorld::kCompany},
                              {"COD_ARBO", kTree},
                              {"IDE_ARBO", "BI"},
                              {"RMT_ANIV", n.Node},
                              {"RMT_ANTE", n.Parent},
                              {"NUM_NIVE", n.Level},
                              {"COD_NIVE", n.Code}});
    // The name is stored apart and found by tree, level and code, not by node number.
    world.Insert("GN_NIVEL", {{"COD_EMPR", NewContractWorld::kCompany},
                              {"COD_ARBO", kTree},
                              {"IDE_ARBO", "BI"},
                              {"NUM_NIVE", n.Level},
                              {"COD_NIVE", n.Code},
                              {"NOM_NIVE", n.Name}});
  }
}

// Index 0 holds cod_niv1, so the array reads from the top level down.
std::array<int64_t, 7> Levels(NewContractWorld& world) {
  std::array<int64_t, 7> codes{};
  for (int i = 0; i < 7; ++i) codes[i] = world.Field("cod_niv" + std::to_string(i + 1)).AsInteger();
  return codes;
}

// Node 300 has code 7, its parent 200 has 4 and that one's parent 100 has 10, which gives 10, 4, 7
// and zeros below. Node 800 lies on level 8, so its own code 6 has no field and is dropped. An
// unknown node leaves all seven fields as they were instead of clearing them.
TEST(OrganisationLevels, TheNodesCodesFromTheTopDown) {
  const std::array<int64_t, 7> untouched{kMarker, kMarker, kMarker, kMarker,
                                         kMarker, kMarker, kMarker};
  const struct {
    const char* Name;
    int Node;
    std::array<int64_t, 7> Expected;
  } cases[] = {
      {"level 3", 300, {10, 4, 7, 0, 0, 0, 0}},
      {"level 1", 100, {10, 0, 0, 0, 0, 0, 0}},
      {"level 8 keeps the seven the contract holds", 800, {10, 4, 7, 1, 2, 3, 5}},
      {"no such node", 999, untouched},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    NewContractWorld world;
    StoreNodes(world);
    world.NewContract(1001);
    // Node numbers belong to a tree, so the tree's code and kind must be in the record before the
    // levels are worked out.
    world.Field("cod_arbo").SetAsInteger(kTree);
    world.Field("ide_arbo").SetAsString("BI");
    // With markers in place, the zeros expected below the node's level prove that the call clears
    // old codes.
    for (int i = 1; i <= 7; ++i) world.Field("cod_niv" + std::to_string(i)).SetAsInteger(kMarker);
    world.Field("rmt_nive").SetAsInteger(c.Node);

    world.module->CalculaNiveles(world.Field("rmt_nive"));

    EXPECT_EQ(Levels(world), c.Expected);
  }
}

// The stored node 300 would give 10, 4, 7 if the contract were being edited. In browse state the
// call must neither write the levels nor switch the dataset to editing.
TEST(OrganisationLevels, ABrowsedContractIsNotWritten) {
  NewContractWorld world;
  StoreNodes(world);
  fixtures::InsertContract(*world.server, NewContractWorld::kCompany, 1001, "1",
                           {{"COD_ARBO", kTree}, {"IDE_ARBO", "BI"}, {"RMT_NIVE", 300}});
  world.module->QryNmContr().Open();

  world.module->CalculaNiveles(world.Field("rmt_nive"));

  EXPECT_EQ(world.module->QryNmContr().State(), data::TDataSetState::Browse);
  EXPECT_EQ(Levels(world), (std::array<int64_t, 7>{}));
}

TEST(OrganisationLevels, TheLevelNamesOfTheContractsNode) {
  NewContractWorld world;
  StoreNodes(world);
  fixtures::InsertContract(*world.server, NewContractWorld::kCompany, 1001, "1",
                           {{"COD_ARBO", kTree}, {"IDE_ARBO", "BI"}, {"RMT_NIVE", 200}});
  // No level is negative, so a remaining -1 would mean that the handler never ran.
  int level = -1;
  // The names go into calculated fields, so the call is made from the calculation event. The
  // handler has to be in place before Open, which triggers it.
  world.module->QryNmContr().OnCalcFields = [&](data::TDataSet&) {
    level = world.module->CalculaNombresNiveles();
  };

  world.module->QryNmContr().Open();

  // The result is the level of the contract's node, 2 for node 200, and names are filled down to
  // that level; the third stays empty.
  EXPECT_EQ(level, 2);
  EXPECT_EQ(world.Field("DtfNmbNiv1").AsString(), "Dirección");
  EXPECT_EQ(world.Field("DtfNmbNiv2").AsString(), "Operaciones");
  EXPECT_EQ(world.Field("DtfNmbNiv3").AsString(), "");
}

// The two questions are independent. Tree 2 is inactive yet is the one new contracts take, because
// it is flagged and comes before tree 4. An unknown code and a null both count as inactive and
// raise no error.
TEST(OrganisationTrees, ActiveTreesAndTheTreeOfNewContracts) {
  NewContractWorld world;
  world.Tree(1, "S", "N");
  world.Tree(2, "N", "S");
  world.Tree(4, "S", "S");
  world.OpenTrees();

  const struct {
    rt::Variant Tree;
    bool Active;
  } cases[] = {{1, true}, {2, false}, {4, true}, {5, false}, {rt::Variant::Null(), false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Tree.IsNull() ? "null" : c.Tree.AsString());
    EXPECT_EQ(world.module->ValidarArbolActivo(c.Tree), c.Active);
  }
  // The first tree flagged for new contracts, active or not.
  EXPECT_EQ(world.module->BuscarArbolActivo().AsInteger(), 2);
}

// An active tree is no substitute for a flagged one: tree 1 is active, but the answer is 0.
TEST(OrganisationTrees, ACompanyWithoutAFlaggedTreeGivesZero) {
  NewContractWorld world;
  world.Tree(1, "S", "N");
  world.OpenTrees();
  EXPECT_EQ(world.module->BuscarArbolActivo().AsInteger(), 0);
}

}  // namespace
