/*
 * Runs a modal tree dialog and stores the identifier of the node the person accepts. The tree's
 * node callback and the Aceptar button share one local function, which checks the focused node,
 * then either closes the dialog with mrOk or shows a message and leaves it open for another try.
 */
#include "suite/ZNivel.h"

#include "rt/Exception.h"
#include "ui/Application.h"
#include "ui/Form.h"

namespace suite {
namespace {

// A root is level 1; a node with two ancestors takes two steps up and gives 3.
int LevelOf(const ui::TTreeNode& node) {
  int level = 1;
  for (const ui::TTreeNode* p = node.Parent(); p; p = p->Parent()) ++level;
  return level;
}

}  // namespace

void TZNivel::EjecutarFrmNiveles(int company, int tree, const std::string& module) {
  if (!server_) throw rt::Exception("TZNivel: falta la conexión con el servidor");
  // Cleared first, so that Cancelar leaves it false. nivel_seleccionado_ keeps its earlier value,
  // so it counts only while this flag is true.
  seleccionado_ = false;
  ui::TForm dialog;
  dialog.SetName("FrmNiveles");
  dialog.SetCaption("Niveles de la Organización");
  auto& nodes = dialog.CreateIn<ui::TTreeView>("TrvNiveles", dialog);
  auto accept = [&] {
    const ui::TTreeNode* node = nodes.FocusedNode();
    if (!node) {
      ui::ShowMessage("Seleccione una dependencia.");
      return;
    }
    if (nivel_captura_ > 1 && LevelOf(*node) < nivel_captura_) {
      ui::ShowMessage("Seleccione una dependencia del nivel " + std::to_string(nivel_captura_) +
                      " o de un nivel inferior.");
      return;
    }
    nivel_seleccionado_ = node->Data();
    seleccionado_ = true;
    dialog.SetModalResult(ui::mrOk);
  };
  tree_module_.AbrirArbol(*server_, company, module);
  tree_module_.CargarArbol(
      0, *server_, nodes, company, tree, [&](ui::TControl&) { accept(); }, module);
  auto& ok = dialog.CreateIn<ui::TButton>("BtnAceptar", dialog);
  ok.SetCaption("Aceptar");
  ok.OnClick = [&](ui::TControl&) { accept(); };
  auto& cancel = dialog.CreateIn<ui::TButton>("BtnCancelar", dialog);
  cancel.SetCaption("Cancelar");
  cancel.SetModalResult(ui::mrCancel);
  dialog.ShowModal();
  tree_module_.LimpiarArbol(nodes);
}

}  // namespace suite
