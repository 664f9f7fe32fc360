// The exported functions of libZNmContr.so, as the host calls them. Texts come
// as UTF-8 (ZOpLoadDll) or UTF-16 (the W forms, char16_t); a null pointer is
// an empty text. Every text is copied; the caller keeps its own.
//
// The load functions catch nothing: an exception raised while the module is
// created reaches the host (catch std::exception); UnloadModule then frees
// what exists.
#include <cstdint>

#include "module/ModuleEntry.h"
#include "module/entry/WindowView.h"
#include "remote/RemoteAppServer.h"
#include "suite/SDCOMConnection.h"
#include "rt/Text.h"
#include "rt/Variant.h"

#define ZN_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

std::string Text(const char* text) {
  return text ? std::string(text) : std::string();
}

std::string Text(const char16_t* text) {
  return text ? rt::Utf16ToUtf8(text) : std::string();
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
  suite::SetRemoteConnector([](const std::string& server, const std::string& user,
                               const std::string& password) {
    return std::make_unique<remote::RemoteAppServer>(
        remote::TRemoteServer{server, remote::TrustedServerCertificate(), {}}, user, password);
  });
  module::LoadModule(login);
  return module::ShowWindowThroughView();
}

}  // namespace

ZN_EXPORT intptr_t ZOpLoadDll(int32_t, const char* protocol, const char* alias, const char* server,
                              const char* user, const char* password, const char* company,
                              const char* hostParameters, const char* versionAndDate) {
  return Load(protocol, alias, server, user, password, company, hostParameters, versionAndDate);
}

ZN_EXPORT intptr_t ZOpLoadDllW(int32_t, const char16_t* protocol, const char16_t* alias,
                               const char16_t* server, const char16_t* user,
                               const char16_t* password, const char16_t* company,
                               const char16_t* hostParameters, const char16_t* versionAndDate) {
  return Load(protocol, alias, server, user, password, company, hostParameters, versionAndDate);
}

ZN_EXPORT void ZOpUnLoadDll() {
  module::ReleaseWindowView();
  module::UnloadModule();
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
  module::ResizeWindow(width, height);
}

// Raises rt::EConvertError for a text that is not a decimal integer; the
// window keeps its size.
ZN_EXPORT void CambiarTamanoW(const char16_t* width, const char16_t* height) {
  const int64_t w = rt::StrToInt(Text(width));
  const int64_t h = rt::StrToInt(Text(height));
  module::ResizeWindow(static_cast<int>(w), static_cast<int>(h));
}

ZN_EXPORT void CambiarAltura(int32_t height) {
  module::ResizeWindowHeight(height);
}
