// The module's load and unload: the login values stored in the suite's shared
// values, the application server's identity, and the module-wide instances
// created in their fixed order and freed at unload. The exported functions of
// libZNmContr.so (entry/) convert the host's texts and call these.
//
// Everything runs on the host's user-interface thread.
#pragma once

#include <cstdint>
#include <string>

#include "suite/SharedValues.h"

namespace module {

// The login values in the order of the load function's parameters 2 to 9
// (parameter 1 is not read).
struct TLoginValues {
  std::string Protocolo;
  std::string Alias;
  std::string Servidor;
  std::string Usuario;
  suite::TSecret Clave;
  std::string Empresa;
  std::string ParametrosHost;
  std::string VersionFecha;
};

// The identity of the application server's .NET counterpart, as constants in
// UTF-8 and UTF-16. The public key token of the server assembly is a build
// setting (-DZN_PUBLIC_KEY_TOKEN="..."): 16 lower-case hexadecimal characters.
#ifndef ZN_PUBLIC_KEY_TOKEN
#define ZN_PUBLIC_KEY_TOKEN "7c3e91a04bd25f68"
#endif
#define ZN_SERVER_GUID_NET "{48389CC9-A144-492D-947C-11B8C7FB0DAB}"
#define ZN_SERVER_NAME_NET "ZNmContrBD.ZNmContr"
inline constexpr const char* kServerGUIDNet = ZN_SERVER_GUID_NET;
inline constexpr const char* kServerNameNet = ZN_SERVER_NAME_NET;
inline constexpr const char* kPublicKeyToken = ZN_PUBLIC_KEY_TOKEN;
inline constexpr const char16_t* kServerGUIDNetW = u"" ZN_SERVER_GUID_NET;
inline constexpr const char16_t* kServerNameNetW = u"" ZN_SERVER_NAME_NET;
inline constexpr const char16_t* kPublicKeyTokenW = u"" ZN_PUBLIC_KEY_TOKEN;

// Stores the login values and the server identity, then creates the contract
// data module, the organisation-tree and general-utilities data modules, the
// report and mail data modules, the contracts window (running its creation)
// and the capture dialog, in this order, and returns the window's handle.
//
// A second load while the window exists is refused: nothing changes and the
// existing window's handle is returned. An exception of a creation reaches the
// caller; what was created before stays (UnloadModule frees it) and the failed
// object's variable stays empty. `libraryFolder` is where the run-time
// libraries are loaded from; empty: the folder of the binary holding this code.
intptr_t LoadModule(const TLoginValues& login, const std::string& libraryFolder = {});

// Closes and frees the window, then frees the capture dialog and the data
// modules that exist, the contract data module last. The login values stay.
// A second unload does nothing.
void UnloadModule();

// Whether the window exists (resizes act only then).
bool WindowExists();
// Resize the window through the master form; nothing without a window.
void ResizeWindow(int width, int height);
void ResizeWindowHeight(int height);

}  // namespace module
