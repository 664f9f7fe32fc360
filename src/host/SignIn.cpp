/*
 * Checks a user's password by reading the salt, iteration count and hash stored for that user,
 * hashing the given password the same way and comparing the two hex texts. CheckPassword drives
 * the work: ReadStoredHash turns the row into a TStoredHash, the hash function passed in derives
 * the key, and Wipe clears the computed text before the answer is returned. A row that fails its
 * checks gives the same default TStoredHash as a missing user, so both take one path. No state is
 * kept between calls.
 */
#include "host/SignIn.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <vector>

#include "data/Params.h"
#include "rt/Exception.h"
#include "rt/Text.h"

namespace host {
namespace {

constexpr int kKeyLength = 32;
// The iterations the users of ZH_USUAR are stored with, and the salt the
// sign-in hashes an unknown user's password with.
constexpr int kStoredIterations = 210000;
constexpr char kStandInSalt[] = "zhost-sin-usuario";
constexpr int64_t kMaxIterations = 10000000;

// What the users table holds for one user; Valid is false when there is no
// such user or its row cannot be used.
struct TStoredHash {
  // Salt holds the decoded bytes, while Hash stays in lower-case hex, the form the computed hash
  // is compared in.
  std::string Salt;
  int Iterations = kStoredIterations;
  std::string Hash;
  bool Valid = false;
};

std::string ToHex(const unsigned char* bytes, size_t count) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(count * 2);
  for (size_t i = 0; i < count; ++i) {
    // The high four bits give the first digit, so the byte 0xAF becomes "af".
    hex += kDigits[bytes[i] >> 4];
    hex += kDigits[bytes[i] & 0x0F];
  }
  return hex;
}

// The bytes of a hex text; empty when it is not hex of whole bytes.
std::string FromHex(const std::string& hex) {
  const auto digit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  if (hex.size() % 2) return {};
  std::string bytes;
  for (size_t i = 0; i < hex.size(); i += 2) {
    const int high = digit(hex[i]);
    const int low = digit(hex[i + 1]);
    // One bad digit discards the whole text, so a caller gets the complete bytes or none.
    if (high < 0 || low < 0) return {};
    bytes += static_cast<char>(high * 16 + low);
  }
  return bytes;
}

TStoredHash ReadStoredHash(data::IAppServer& server, const std::string& user) {
  data::TParams params;
  params.CreateParam(data::TFieldType::String, "PCODUSUA").SetAsString(user);
  const data::TDataPacket rows = server.GetRecords(
      "DtsPTemporal",
      "SELECT SAL_USUA, ITE_USUA, HAS_USUA FROM ZH_USUAR WHERE COD_USUA = :PCODUSUA", params);
  TStoredHash stored;
  if (rows.RowCount() != 1) return stored;
  const std::string salt = FromHex(rt::Trim(rows.At(0, 0).AsString()));
  const int64_t iterations = rows.At(0, 1).AsInteger();
  std::string hash = rt::LowerCase(rt::Trim(rows.At(0, 2).AsString()));
  // A usable hash has 64 hex digits, two for each of the 32 key bytes. The upper limit on the
  // iterations also lets the value fit the int it is cast to below.
  if (salt.empty() || hash.size() != kKeyLength * 2 || iterations <= 0 ||
      iterations > kMaxIterations)
    return stored;
  stored.Salt = salt;
  stored.Iterations = static_cast<int>(iterations);
  stored.Hash = std::move(hash);
  stored.Valid = true;
  return stored;
}

}  // namespace

std::string Pbkdf2Hex(const std::string& password, const std::string& salt, int iterations) {
  unsigned char key[kKeyLength];
  if (iterations <= 0 || PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
                                           reinterpret_cast<const unsigned char*>(salt.data()),
                                           static_cast<int>(salt.size()), iterations, EVP_sha256(),
                                           kKeyLength, key) != 1)
    throw rt::Exception("No se pudo verificar la clave");
  std::string hex = ToHex(key, kKeyLength);
  OPENSSL_cleanse(key, kKeyLength);
  return hex;
}

bool CheckPassword(data::IAppServer& server, const std::string& user, const std::string& password,
                   const TPasswordHash& hash) {
  const TStoredHash stored = ReadStoredHash(server, user);
  std::string computed =
      hash(password, stored.Valid ? stored.Salt : std::string(kStandInSalt), stored.Iterations);
  // CRYPTO_memcmp reads the same number of bytes from both texts, so their sizes are compared
  // first.
  const bool same = stored.Valid && computed.size() == stored.Hash.size() &&
                    CRYPTO_memcmp(computed.data(), stored.Hash.data(), stored.Hash.size()) == 0;
  Wipe(computed);
  return same;
}

void Wipe(std::string& secret) {
  if (!secret.empty()) OPENSSL_cleanse(secret.data(), secret.size());
  secret.clear();
}

}  // namespace host
