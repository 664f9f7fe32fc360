/*
 * Keeps the module's single set of instances in global pointers, where a null pointer means the
 * instance does not exist. LoadModule fills the shared login values first, then creates the data
 * modules, the window and the capture dialog. FrmNmContr alone decides whether the module counts
 * as loaded: the resize functions and a repeated load test nothing else.
 */
#include "module/ModuleEntry.h"

#include "contracts/DtmNmContr.h"
#include "module/Captura.h"
#include "module/DtmGnMailCliente.h"
#include "module/DtmReportes.h"
#include "module/FrmNmContr.h"
#include "module/HostParameters.h"
#include "module/ModuleInstances.h"
#include "rt/Text.h"
#include "suite/DtmGnArbol.h"
#include "suite/DtmGnLibre.h"

namespace module {

TFrmNmContr* FrmNmContr = nullptr;
TDtmReportes* DtmReportes = nullptr;
TDtmGnMailCliente* DtmGnMailCliente = nullptr;
TCaptura* Captura = nullptr;

namespace {

constexpr const char* kServerGUID = "{88D1D585-57B7-40AB-8EFC-0E4784963618}";
constexpr const char* kServerName = "ZNmContr.ZNmContrDmr";

template <class T>
void Free(T*& instance) {
  // Deleting a null pointer does nothing, and clearing the variable lets a later call find nothing
  // to free.
  delete instance;
  instance = nullptr;
}

// Creates an instance into its variable; a left-over of a failed load is
// freed first. The variable stays empty when the creation raises.
template <class T, class Make>
void CreateInto(T*& instance, Make make) {
  Free(instance);
  instance = make();
}

void StoreLoginValues(const TLoginValues& login) {
  suite::gStParSrv = login.Servidor;
  suite::gStParUsu = login.Usuario;
  suite::gStParPas = login.Clave;
  suite::gStParEmp = login.Empresa;
  suite::gStParHpv = login.ParametrosHost;
  suite::gStAliasCnx = login.Alias;
  // LeerParametrosHost replaces gStParHpv with the extra condition alone. A blank text skips the
  // call, so the argument list of an earlier load stays in place.
  if (!rt::Trim(suite::gStParHpv).empty()) LeerParametrosHost(suite::gStParHpv);
  suite::gStProtocolo = login.Protocolo;
  suite::gStServerGUID = kServerGUID;
  suite::gStServerName = kServerName;
  suite::gStServerGUIDNet = kServerGUIDNet;
  suite::gStServerNameNet = kServerNameNet;
  suite::gStPublicKeyToken = kPublicKeyToken;
  const TVersionFecha version = SplitVersionFecha(login.VersionFecha);
  suite::gStVersionCliente = version.Version;
  suite::gStFechaCliente = version.Fecha;
}

}  // namespace

intptr_t LoadModule(const TLoginValues& login, const std::string& libraryFolder) {
  if (FrmNmContr) return FrmNmContr->Handle();
  StoreLoginValues(login);
  CreateInto(contracts::DtmNmContr, [&] { return new contracts::TDtmNmContr(libraryFolder); });
  CreateInto(suite::DtmGnArbol, [] { return new suite::TDtmGnArbol(); });
  CreateInto(suite::DtmGnLibre, [] { return new suite::TDtmGnLibre(); });
  CreateInto(DtmReportes, [] { return new TDtmReportes(); });
  CreateInto(DtmGnMailCliente, [] { return new TDtmGnMailCliente(); });
  CreateInto(FrmNmContr, [&] {
    // The local owner holds the window while FormCreate runs. If that raises, the window is
    // destroyed and FrmNmContr stays null, so the next load starts afresh instead of returning a
    // half-built window's handle.
    auto window = std::make_unique<TFrmNmContr>(*contracts::DtmNmContr, libraryFolder);
    window->FormCreate(window.get());
    return window.release();
  });
  CreateInto(Captura, [] { return new TCaptura(); });
  return FrmNmContr->Handle();
}

void UnloadModule() {
  // The window goes first because it was built on a reference to the contract data module, which
  // is therefore freed last.
  if (FrmNmContr) {
    FrmNmContr->Close();
    Free(FrmNmContr);
  }
  Free(Captura);
  Free(suite::DtmGnArbol);
  Free(suite::DtmGnLibre);
  Free(DtmReportes);
  Free(DtmGnMailCliente);
  Free(contracts::DtmNmContr);
}

bool WindowExists() {
  return FrmNmContr != nullptr;
}

void ResizeWindow(int width, int height) {
  if (FrmNmContr) FrmNmContr->CambiarTamano(width, height);
}

void ResizeWindowHeight(int height) {
  if (FrmNmContr) FrmNmContr->CambiarAltura(height);
}

}  // namespace module
