/*
 * Reads a company's trees and nodes from the server, shows one tree in a control, and finds nodes
 * and the names of the levels above them. CompanyNodes keeps one company's nodes at a time, both
 * as the open nodes_ query and as a map by node id; LoadTree and CalcNomNiveles share them, and
 * AbrirArbol drops the map. Loading a tree also records the control, company and tree shown, which
 * UbicarNodo compares to decide whether to load again.
 */
#include "suite/DtmGnArbol.h"

#include <vector>

#include "rt/Text.h"

namespace suite {

TDtmGnArbol* DtmGnArbol = nullptr;

namespace {

constexpr const char* kTreeList =
    "SELECT COD_EMPR, COD_ARBO, IDE_ARBO, NOM_ARBO, NUM_NIVE, EST_ACTI, CAP_FIJA, NIV_CAPT"
    " FROM GN_ARBOL WHERE COD_EMPR = :PCODEMPR AND MOD_ARBO = :PMODARBO"
    " ORDER BY COD_ARBO, IDE_ARBO";

// Nodes with their unit's name, parents before children.
constexpr const char* kNodes =
    "SELECT A.RMT_ANIV, A.RMT_ANTE, A.NUM_NIVE, A.COD_NIVE, A.COD_ARBO, A.IDE_ARBO,"
    " N.NOM_NIVE"
    " FROM GN_ANIVE A LEFT JOIN GN_NIVEL N ON N.COD_EMPR = A.COD_EMPR"
    " AND N.COD_ARBO = A.COD_ARBO AND N.IDE_ARBO = A.IDE_ARBO AND N.NUM_NIVE = A.NUM_NIVE"
    " AND N.COD_NIVE = A.COD_NIVE AND N.IDE_NIVE = A.IDE_NIVE"
    " WHERE A.COD_EMPR = :PCODEMPR ORDER BY A.NUM_NIVE, A.COD_NIVE, A.RMT_ANIV";

// The level names go to the fields DtfNmbNiv1 to DtfNmbNiv7; deeper levels are walked through but
// not written.
constexpr int kMaxLevels = 7;

}  // namespace

TDtmGnArbol::TDtmGnArbol() : trees_("QryGnArbol"), nodes_("QryGnAnive") {
  trees_.SetProviderName("DtsPTemporal");
  trees_.SetCommandText(kTreeList);
  trees_.Params().CreateParam(data::TFieldType::SmallInt, "PCODEMPR");
  trees_.Params().CreateParam(data::TFieldType::String, "PMODARBO");
  nodes_.SetProviderName("DtsPTemporal");
  nodes_.SetCommandText(kNodes);
  nodes_.Params().CreateParam(data::TFieldType::SmallInt, "PCODEMPR");
}

void TDtmGnArbol::AbrirArbol(data::IAppServer& server, int company, const std::string& module) {
  trees_.Close();
  trees_.SetRemoteServer(&server);
  trees_.Params().ParamByName("PCODEMPR").SetAsSmallInt(company);
  trees_.Params().ParamByName("PMODARBO").SetAsString(module);
  trees_.Open();
  // -1 makes the next CompanyNodes call query again, so opening the trees also refreshes their
  // nodes.
  nodes_company_ = -1;
  company_nodes_.clear();
}

const std::unordered_map<int64_t, TDtmGnArbol::TNode>& TDtmGnArbol::CompanyNodes(
    data::IAppServer& server, int company) {
  if (nodes_company_ == company) return company_nodes_;
  nodes_.Close();
  nodes_.SetRemoteServer(&server);
  nodes_.Params().ParamByName("PCODEMPR").SetAsSmallInt(company);
  nodes_.Open();
  company_nodes_.clear();
  data::TField& id = nodes_.FieldByName("RMT_ANIV");
  data::TField& parent = nodes_.FieldByName("RMT_ANTE");
  data::TField& level = nodes_.FieldByName("NUM_NIVE");
  data::TField& code = nodes_.FieldByName("COD_NIVE");
  data::TField& name = nodes_.FieldByName("NOM_NIVE");
  for (nodes_.First(); !nodes_.Eof(); nodes_.Next())
    company_nodes_[id.AsInteger()] =
        TNode{parent.AsInteger(), static_cast<int>(level.AsInteger()),
              static_cast<int>(code.AsInteger()), rt::Trim(name.AsString())};
  nodes_company_ = company;
  return company_nodes_;
}

void TDtmGnArbol::LoadTree(data::IAppServer& server, ui::TTreeView& tree, int company, int treeCode,
                           const std::string& ideArbo, int expandedLevels,
                           TDblClickHandler onDblClick) {
  const ui::TUpdateGuard update(tree);
  tree.Clear();
  tree.OnDblClick = std::move(onDblClick);
  tree_ = &tree;
  tree_company_ = company;
  tree_code_ = treeCode;
  tree_ide_ = ideArbo;
  // Called for its effect: afterwards nodes_ and company_nodes_ hold the same rows. The loop takes
  // the order and the tree's codes from the query and the rest from the map, so at() finds each
  // id.
  CompanyNodes(server, company);
  // The nodes come parents first; each finds its parent's control node.
  std::unordered_map<int64_t, ui::TTreeNode*> shown;
  data::TField& id = nodes_.FieldByName("RMT_ANIV");
  data::TField& arbo = nodes_.FieldByName("COD_ARBO");
  data::TField& ide = nodes_.FieldByName("IDE_ARBO");
  for (nodes_.First(); !nodes_.Eof(); nodes_.Next()) {
    if (arbo.AsInteger() != treeCode || !rt::SameText(rt::Trim(ide.AsString()), ideArbo)) continue;
    const int64_t nodeId = id.AsInteger();
    const TNode& node = company_nodes_.at(nodeId);
    const auto parent = shown.find(node.Parent);
    // A node whose parent was not added before it, or belongs to another tree, becomes a top node.
    // This is why kNodes must sort by NUM_NIVE first.
    ui::TTreeNode* parentNode = parent == shown.end() ? nullptr : parent->second;
    ui::TTreeNode& added =
        tree.AddNode(parentNode, std::to_string(node.Code) + " - " + node.Name, nodeId);
    shown[nodeId] = &added;
    // The parent is expanded once it has a child. With expandedLevels 1, a level 2 node expands
    // its parent (2 - 1 <= 1) and a level 3 node does not; with 0, levels 2 and below stay closed
    // under their parents.
    if (parentNode && node.Level - 1 <= expandedLevels) tree.SetExpanded(*parentNode, true);
  }
}

void TDtmGnArbol::CargarArbol(int expandedLevels, data::IAppServer& server, ui::TTreeView& tree,
                              int company, int treeCode, TDblClickHandler onDblClick,
                              const std::string& module) {
  if (!trees_.Active() || trees_.FieldByName("COD_EMPR").AsInteger() != company)
    AbrirArbol(server, company, module);
  std::string ideArbo;
  if (trees_.Locate("COD_ARBO", treeCode))
    ideArbo = rt::Trim(trees_.FieldByName("IDE_ARBO").AsString());
  // A tree code not in the list empties the control but still records it. The blank identifier
  // differs from that of a real tree, so a later UbicarNodo that names one loads it.
  if (ideArbo.empty()) {
    tree.Clear();
    tree.OnDblClick = std::move(onDblClick);
    tree_ = &tree;
    tree_company_ = company;
    tree_code_ = treeCode;
    tree_ide_.clear();
    return;
  }
  LoadTree(server, tree, company, treeCode, ideArbo, expandedLevels, std::move(onDblClick));
}

void TDtmGnArbol::LimpiarArbol(ui::TTreeView& tree) {
  tree.Clear();
  // tree_ only points to the control, so it is forgotten here and must not outlive it. Clearing a
  // different control leaves the recorded one in use.
  if (tree_ == &tree) tree_ = nullptr;
}

bool TDtmGnArbol::UbicarNodo(int64_t node) {
  if (!tree_) return false;
  ui::TTreeNode* found = tree_->FindNode(node);
  if (!found) return false;
  tree_->SetFocusedNode(found);
  return true;
}

bool TDtmGnArbol::UbicarNodo(data::IAppServer& server, ui::TTreeView& tree, int company,
                             int treeCode, TDblClickHandler onDblClick, int64_t node,
                             const std::string& ideArbo) {
  const std::string ide = rt::Trim(ideArbo);
  // Loads only when the control shows something else, with no levels expanded. If the tree is
  // already there, the control keeps the handler it has and onDblClick is not used.
  if (tree_ != &tree || tree_company_ != company || tree_code_ != treeCode ||
      !rt::SameText(tree_ide_, ide))
    LoadTree(server, tree, company, treeCode, ide, 0, std::move(onDblClick));
  return UbicarNodo(node);
}

int TDtmGnArbol::CalcNomNiveles(data::IAppServer& server, data::TDataSet& dataSet, int company,
                                int64_t node) {
  const auto& nodes = CompanyNodes(server, company);
  std::vector<std::string> names(kMaxLevels);
  int nodeLevel = 0;
  auto it = nodes.find(node);
  if (it != nodes.end()) nodeLevel = it->second.Level;
  // Walk up to the top; a broken chain (a parent missing or at the wrong
  // level) stops the walk rather than looping.
  for (int level = nodeLevel; it != nodes.end() && level >= 1; --level) {
    if (it->second.Level != level) break;
    if (level <= kMaxLevels) names[level - 1] = it->second.Name;
    it = nodes.find(it->second.Parent);
  }
  // Levels without a name are written as empty text, so values of an earlier node do not remain. A
  // data set may have only some of these fields.
  for (int level = 1; level <= kMaxLevels; ++level)
    if (data::TField* field = dataSet.FindField("DtfNmbNiv" + std::to_string(level)))
      field->SetAsString(names[level - 1]);
  return nodeLevel;
}

}  // namespace suite
