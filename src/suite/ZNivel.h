// The organisation-level button: EjecutarFrmNiveles shows a company's tree in
// the modal level dialog "FrmNiveles" (tree "TrvNiveles", buttons "BtnAceptar"
// and "BtnCancelar"; a double click on a node is Aceptar). A node can be
// chosen when its level is NivelCaptura or deeper (0 or 1: any level); then
// Seleccionado is true and NivelSeleccionado holds the node's identifier.
#pragma once

#include <cstdint>
#include <string>

#include "data/AppServer.h"
#include "suite/DtmGnArbol.h"
#include "ui/Controls.h"

namespace suite {

class TZNivel : public ui::TSpeedButton {
 public:
  int Arbol() const { return arbol_code_; }
  void SetArbol(int tree) { arbol_code_ = tree; }
  int NivelCaptura() const { return nivel_captura_; }
  void SetNivelCaptura(int level) { nivel_captura_ = level; }
  bool OnDemand() const { return on_demand_; }
  void SetOnDemand(bool on) { on_demand_ = on; }
  const std::string& ProviderName() const { return provider_; }
  void SetProviderName(std::string name) { provider_ = std::move(name); }
  // The connection the dialog reads the tree through (not owned).
  void SetRemoteServer(data::IAppServer* server) { server_ = server; }

  // Shows the level dialog for tree `tree` of `company` and module `module`.
  // Raises rt::Exception without a server.
  void EjecutarFrmNiveles(int company, int tree, const std::string& module);
  bool Seleccionado() const { return seleccionado_; }
  int64_t NivelSeleccionado() const { return nivel_seleccionado_; }

 private:
  int arbol_code_ = 0;
  int nivel_captura_ = 0;
  bool on_demand_ = false;
  std::string provider_ = "DtsPTemporal";
  data::IAppServer* server_ = nullptr;
  TDtmGnArbol tree_module_;
  bool seleccionado_ = false;
  int64_t nivel_seleccionado_ = 0;
};

}  // namespace suite
