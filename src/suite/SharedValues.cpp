/*
 * Holds the storage of the shared globals and the TSecret operations. Assignment, moving and
 * destruction of a secret go through Wipe, so that old characters are overwritten before their
 * buffer is reused or released.
 */
#include "suite/SharedValues.h"

namespace suite {

TSecret& TSecret::operator=(const TSecret& other) {
  if (this != &other) Assign(other.value_);
  return *this;
}

// The text is copied, not moved: a moved-from string may report size 0, and Wipe would then find
// nothing to overwrite in the source.
TSecret::TSecret(TSecret&& other) noexcept : value_(other.value_) {
  other.Wipe();
}

TSecret& TSecret::operator=(TSecret&& other) noexcept {
  // Without this check a self-move would wipe the value before copying it.
  if (this != &other) {
    Wipe();
    value_ = other.value_;
    other.Wipe();
  }
  return *this;
}

TSecret::~TSecret() {
  Wipe();
}

void TSecret::Assign(std::string value) {
  Wipe();
  value_ = std::move(value);
}

void TSecret::Wipe() {
  // Volatile writes so that the clearing is not optimised away.
  volatile char* p = value_.data();
  for (size_t i = 0; i < value_.size(); ++i) p[i] = '\0';
  value_.clear();
}

std::string gStProtocolo;
std::string gStAliasCnx;
std::string gStParSrv;
std::string gStParUsu;
TSecret gStParPas;
std::string gStParEmp;
std::string gStParHpv;
std::string gStVersionCliente;
std::string gStFechaCliente;
std::optional<rt::TStringList> gSlParams;

std::string gStServerGUID;
std::string gStServerName;
std::string gStServerGUIDNet;
std::string gStServerNameNet;
std::string gStPublicKeyToken;

std::string gStCodiUsua;
std::string gStTipoUsuario;
TSecret gStPassUsua;
std::string gStCodiEmpr;
bool gBoUsuaAudi = false;
std::string gpStPerIns;
std::string gpStPerMod;
bool gBoParametro = false;
std::string gStDriver;

std::string gStNombProg;
std::string gStCampoLlave;
uint8_t gByParametro = 0;

}  // namespace suite
