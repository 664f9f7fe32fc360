// The suite's shared values: the login values the host passes at load, the
// application server's identity, and the signed-in user's identity and rights.
// They live here, in one place, as the suite's module-wide variables; the load
// function writes the login values, the master form reads them to open its
// connection and fills the user values from the server.
//
// The user's password is a TSecret: it stays in memory, is handed only to the
// server connection and to remote calls that need it, and has no conversion to
// text, no stream output and no other way into a log, a file, a message or a
// command line. Its storage is wiped when it changes or goes away.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "rt/StringList.h"

namespace suite {

// A secret text (a password). Copies are explicit; nothing prints it.
class TSecret {
 public:
  TSecret() = default;
  explicit TSecret(std::string value) : value_(std::move(value)) {}
  TSecret(const TSecret& other) = default;
  TSecret& operator=(const TSecret& other);
  TSecret(TSecret&& other) noexcept;
  TSecret& operator=(TSecret&& other) noexcept;
  ~TSecret();

  bool Empty() const { return value_.empty(); }
  // The secret itself, for the one place that must pass it on (the server
  // connection, a remote call argument). Never log or show it.
  const std::string& Reveal() const { return value_; }
  void Assign(std::string value);
  // Overwrites the text with zeros and empties it.
  void Wipe();

 private:
  std::string value_;
};

// Login values (set by the load function).
extern std::string gStProtocolo;
extern std::string gStAliasCnx;
extern std::string gStParSrv;
extern std::string gStParUsu;
extern TSecret gStParPas;
extern std::string gStParEmp;
extern std::string gStParHpv;
extern std::string gStVersionCliente;
extern std::string gStFechaCliente;
// The host's arguments, one per item; absent until the load function creates it.
extern std::optional<rt::TStringList> gSlParams;

// The application server's identity (set by the load function).
extern std::string gStServerGUID;
extern std::string gStServerName;
extern std::string gStServerGUIDNet;
extern std::string gStServerNameNet;
extern std::string gStPublicKeyToken;

// The signed-in user (set by the master form when it connects).
extern std::string gStCodiUsua;     // user code
extern std::string gStTipoUsuario;  // user type; "D" is unrestricted
extern TSecret gStPassUsua;         // the user's password
extern std::string gStCodiEmpr;     // the current company code as text
extern bool gBoUsuaAudi;            // the user may see the audit columns
extern std::string gpStPerIns;      // "S": the user may insert records of the program
extern std::string gpStPerMod;      // "S": the user may modify records of the program
extern bool gBoParametro;           // false: a company change re-arms the list
extern std::string gStDriver;       // database driver name, "MSSQL" or "ORA"

// The program (set by the window's creation).
extern std::string gStNombProg;    // program name, e.g. "ZNmContr"
extern std::string gStCampoLlave;  // key field of the window's records
extern uint8_t gByParametro;

// Whether a one-letter flag grants: only "S" does; anything else, also an
// empty or missing value, grants nothing.
inline bool FlagGrants(const std::string& flag) {
  return flag == "S";
}

}  // namespace suite
