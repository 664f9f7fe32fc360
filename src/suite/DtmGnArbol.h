// The organisation-tree module (instance DtmGnArbol): the company's list of
// organisation trees, the nodes of a tree shown in a tree control, finding a
// node in it, and the names of a node's levels.
//
// The tree list (QryGnArbol) holds one row per tree of the company and module
// with COD_EMPR, COD_ARBO, IDE_ARBO, NOM_ARBO, the number of levels NUM_NIVE,
// the active flag EST_ACTI ("S" active, "N" not), CAP_FIJA ("S": the tree new
// records take) and the capture level NIV_CAPT. A node is a row of GN_ANIVE:
// its identifier (unique within the company), its parent, its level and its
// code on that level; its name is the level unit's name in GN_NIVEL.
//
// The module keeps the tree control it last loaded (not owned): UbicarNodo
// with a node alone positions that control. The control must outlive its use
// here or be emptied with LimpiarArbol first.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>

#include "data/AppServer.h"
#include "suite/SClientDataSet.h"
#include "ui/Controls.h"

namespace suite {

class TDtmGnArbol {
 public:
  using TDblClickHandler = std::function<void(ui::TControl&)>;

  TDtmGnArbol();
  TDtmGnArbol(const TDtmGnArbol&) = delete;
  TDtmGnArbol& operator=(const TDtmGnArbol&) = delete;

  // The company's tree list; open after AbrirArbol.
  SClientDataSet& QryGnArbol() { return trees_; }

  // Opens the tree list of `company` and `module` ("BI") on `server`, and
  // forgets the nodes read for another company.
  void AbrirArbol(data::IAppServer& server, int company, const std::string& module);

  // Loads tree `treeCode` of `company` into `tree` (emptied first): one node
  // per unit, under its parent, captioned "<code> - <name>" and carrying the
  // node identifier; `onDblClick` becomes the control's double-click handler.
  // `expandedLevels` opens the nodes of that many levels from the top (0:
  // only the top level shows). The tree's version is the first row of the
  // tree list for that code; with no such row the control stays empty.
  void CargarArbol(int expandedLevels, data::IAppServer& server, ui::TTreeView& tree, int company,
                   int treeCode, TDblClickHandler onDblClick, const std::string& module);

  // Empties the control and forgets it.
  void LimpiarArbol(ui::TTreeView& tree);

  // Focuses the node `node` of the tree last loaded; false when no tree is
  // loaded or the node is not in it.
  bool UbicarNodo(int64_t node);
  // Loads tree `treeCode` version `ideArbo` into `tree` (unless it is the
  // one shown there already) and focuses the node `node`; false when the node
  // is not in it.
  bool UbicarNodo(data::IAppServer& server, ui::TTreeView& tree, int company, int treeCode,
                  TDblClickHandler onDblClick, int64_t node, const std::string& ideArbo);

  // Writes into the calculated fields DtfNmbNiv1 ... DtfNmbNiv7 of
  // `dataSet` (those it has) the names of the units on the path to `node`,
  // level 1 first; the levels below the node's get empty text. Returns the
  // node's level, or 0 (all names empty) when the company has no such node.
  // REQUIRES: the data set is computing its calculated fields. The company's
  // nodes are read once and kept until AbrirArbol.
  int CalcNomNiveles(data::IAppServer& server, data::TDataSet& dataSet, int company, int64_t node);

 private:
  struct TNode {
    int64_t Parent = 0;
    int Level = 0;
    int Code = 0;
    std::string Name;
  };
  void LoadTree(data::IAppServer& server, ui::TTreeView& tree, int company, int treeCode,
                const std::string& ideArbo, int expandedLevels, TDblClickHandler onDblClick);
  const std::unordered_map<int64_t, TNode>& CompanyNodes(data::IAppServer& server, int company);

  SClientDataSet trees_;
  SClientDataSet nodes_;
  ui::TTreeView* tree_ = nullptr;
  int tree_company_ = 0;
  int tree_code_ = 0;
  std::string tree_ide_;
  int nodes_company_ = -1;
  std::unordered_map<int64_t, TNode> company_nodes_;
};

// The module-wide instance; null while the module is not loaded.
extern TDtmGnArbol* DtmGnArbol;

}  // namespace suite
