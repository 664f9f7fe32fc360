// The exported functions of libZNmContr.so, as the host calls them. Texts come
// as UTF-8 (ZOpLoadDll) or UTF-16 (the W forms, char16_t); a null pointer is
// an empty text. Every text is copied; the caller keeps its own.
//
// No exception leaves an export: the host may be a C program. Each export
// catches every failure, reports it through the application's dialog service
// (on the host's log, standard error, when no service is installed) and
// returns its failure value: the load functions 0, the others nothing (a
// resize that fails leaves the window as it was). After a failed load the
// module keeps what it created; ZOpUnLoadDll frees it.
#include <cstdint>
#include <cstdio>
#include <limits>

#include "module/ModuleEntry.h"
#include "module/entry/WindowView.h"
#include "remote/RemoteAppServer.h"
#include "rt/Exception.h"
#include "rt/Text.h"
#include "rt/Variant.h"
#include "suite/SDCOMConnection.h"
#include "ui/Application.h"

#define ZN_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

std::string Text(const char* text) {
  return text ? std::string(text) : std::string();
}

std::string Text(const char16_t* text) {
  return text ? rt::Utf16ToUtf8(text) : std::string();
}

// Shows a failure that stops at the module's border.
void ReportFailure(const char* entry, const std::string& message) {
  try {
    ui::Application().Dialogs().MessageBox(message, "Contratos", ui::TMsgDlgType::Error, ui::mbOK);
    return;
  } catch (...) {
    // No dialog service (or it failed): the host's log takes it.
  }
  std::fprintf(stderr, "ZNmContr: %s: %s\n", entry, message.c_str());
}

// Runs an export's work; any exception is reported and gives `failure`.
template <class Result, class Work>
Result Guarded(const char* entry, Result failure, Work&& work) noexcept {
  try {
    return work();
  } catch (const std::exception& error) {
    ReportFailure(entry, error.what());
  } catch (...) {
    ReportFailure(entry, "Error desconocido");
  }
  return failure;
}

template <class Work>
void Guarded(const char* entry, Work&& work) noexcept {
  Guarded(entry, 0, [&] {
    work();
    return 0;
  });
}

// A window size given as text: a decimal integer that fits the window's
// size, else rt::Exception "Tamaño de ventana no válido: <text>".
int SizeFrom(const char16_t* text) {
  const std::string value = Text(text);
  int64_t size = 0;
  if (!rt::TryStrToInt(value, size) || size < 0 || size > std::numeric_limits<int32_t>::max())
    throw rt::Exception("Tamaño de ventana no válido: " + value);
  return static_cast<int>(size);
}

template <class Char>
intptr_t Load(const Char* protocol, const Char* alias, const Char* server, const Char* user,
              const Char* password, const Char* company, const Char* hostParameters,
              const Char* versionAndDate) {
  if (module::WindowExists()) return module::ShownWindowHandle();
  module::TLoginValues login;
  login.Protocolo = Text(protocol);
  login.Alias = Text(alias);
  login.Servidor = Text(server);
  login.Usuario = Text(user);
  login.Clave.Assign(Text(password));
  login.Empresa = Text(company);
  login.ParametrosHost = Text(hostParameters);
  login.VersionFecha = Text(versionAndDate);
  // The module as the host loads it reaches remote application servers too.
  suite::SetRemoteConnector([](const std::string& address, const std::string& account,
                               const std::string& secret) {
    return std::make_unique<remote::RemoteAppServer>(
        remote::TRemoteServer{address, remote::TrustedServerCertificate(), {}}, account, secret);
  });
  module::LoadModule(login);
  return module::ShowWindowThroughView();
}

}  // namespace

ZN_EXPORT intptr_t ZOpLoadDll(int32_t, const char* protocol, const char* alias, const char* server,
                              const char* user, const char* password, const char* company,
                              const char* hostParameters, const char* versionAndDate) {
  return Guarded("ZOpLoadDll", intptr_t{0}, [&] {
    return Load(protocol, alias, server, user, password, company, hostParameters, versionAndDate);
  });
}

ZN_EXPORT intptr_t ZOpLoadDllW(int32_t, const char16_t* protocol, const char16_t* alias,
                               const char16_t* server, const char16_t* user,
                               const char16_t* password, const char16_t* company,
                               const char16_t* hostParameters, const char16_t* versionAndDate) {
  return Guarded("ZOpLoadDllW", intptr_t{0}, [&] {
    return Load(protocol, alias, server, user, password, company, hostParameters, versionAndDate);
  });
}

ZN_EXPORT void ZOpUnLoadDll() {
  Guarded("ZOpUnLoadDll", [] {
    module::ReleaseWindowView();
    module::UnloadModule();
  });
}

ZN_EXPORT const char* getServerGuidNet() {
  return module::kServerGUIDNet;
}

ZN_EXPORT const char* getServerNameNet() {
  return module::kServerNameNet;
}

ZN_EXPORT const char* getServerPublicT() {
  return module::kPublicKeyToken;
}

ZN_EXPORT void getServerGuidNetW(const char16_t** result) {
  if (result) *result = module::kServerGUIDNetW;
}

ZN_EXPORT void getServerNameNetW(const char16_t** result) {
  if (result) *result = module::kServerNameNetW;
}

ZN_EXPORT void getServerPublicTW(const char16_t** result) {
  if (result) *result = module::kPublicKeyTokenW;
}

ZN_EXPORT void CambiarTamano(int32_t width, int32_t height) {
  Guarded("CambiarTamano", [&] { module::ResizeWindow(width, height); });
}

// A size that is no decimal integer of the window's range (a null text
// among them) is reported and the window keeps its size.
ZN_EXPORT void CambiarTamanoW(const char16_t* width, const char16_t* height) {
  Guarded("CambiarTamanoW", [&] { module::ResizeWindow(SizeFrom(width), SizeFrom(height)); });
}

ZN_EXPORT void CambiarAltura(int32_t height) {
  Guarded("CambiarAltura", [&] { module::ResizeWindowHeight(height); });
}
