/*
 * Turns a secret into text that can be stored, and back again, with AES-256-GCM. The constructor
 * hashes the key text into key_, the state that Seal and Open share and the destructor wipes. Seal
 * fills one buffer with nonce, ciphertext and tag, encodes it and puts the prefix in front. Open
 * takes the same layout apart, and gives the same message for a malformed text as for a failed tag
 * check. Both must agree on the offsets built from kNonceBytes and kTagBytes.
 */
#include "rt/SecretBox.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>
#include <vector>

#include "rt/Exception.h"
#include "rt/Workstation.h"

namespace rt {
namespace {

constexpr std::string_view kPrefix = "zsb1:";
// This is GCM's default nonce length in EVP, so no call sets it; another size would need one.
constexpr size_t kNonceBytes = 12;
constexpr size_t kTagBytes = 16;
constexpr const char* kNotOpened =
    "La contraseña guardada no está cifrada con la clave de esta instalación";

struct TCipherFree {
  void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};
using TCipher = std::unique_ptr<EVP_CIPHER_CTX, TCipherFree>;

TCipher NewCipher() {
  TCipher context(EVP_CIPHER_CTX_new());
  if (!context) throw Exception("No se pudo preparar el cifrado");
  return context;
}

std::string Base64Encode(const std::vector<uint8_t>& bytes) {
  // Four characters for each started group of three bytes: 28 bytes give 40. EVP_EncodeBlock also
  // writes a closing NUL, which lands on the string's own terminator.
  std::string text(4 * ((bytes.size() + 2) / 3), '\0');
  const int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), bytes.data(),
                                     static_cast<int>(bytes.size()));
  text.resize(static_cast<size_t>(length));
  return text;
}

// The bytes of base64 `text`; false when it is not base64.
bool Base64Decode(std::string_view text, std::vector<uint8_t>& bytes) {
  if (text.empty() || text.size() % 4 != 0) return false;
  bytes.resize(text.size() / 4 * 3);
  const int length =
      EVP_DecodeBlock(bytes.data(), reinterpret_cast<const unsigned char*>(text.data()),
                      static_cast<int>(text.size()));
  if (length < 0) return false;
  // EVP_DecodeBlock counts padding as zero bytes: 40 characters ending in "==" give 30, and
  // cutting two restores the 28.
  size_t padding = 0;
  if (text.back() == '=') ++padding;
  if (text.size() > 1 && text[text.size() - 2] == '=') ++padding;
  bytes.resize(static_cast<size_t>(length) - padding);
  return true;
}

}  // namespace

SecretBox::SecretBox(std::string_view keyText) {
  if (keyText.empty()) throw Exception("La clave de cifrado está vacía");
  unsigned int length = 0;
  if (EVP_Digest(keyText.data(), keyText.size(), key_.data(), &length, EVP_sha256(), nullptr) != 1)
    throw Exception("No se pudo preparar la clave de cifrado");
}

SecretBox SecretBox::FromSetting() {
  const std::string key = GetWorkstation().EnvironmentVariable(kKeySetting);
  if (key.empty())
    throw Exception(std::string("No está configurada la clave de cifrado de las contraseñas (") +
                    kKeySetting + ")");
  return SecretBox(key);
}

SecretBox::~SecretBox() {
  OPENSSL_cleanse(key_.data(), key_.size());
}

bool SecretBox::IsSealed(std::string_view text) {
  // substr clamps to the text's length, so a text shorter than the prefix compares unequal instead
  // of throwing.
  return text.substr(0, kPrefix.size()) == kPrefix;
}

std::string SecretBox::Seal(std::string_view secret) const {
  std::vector<uint8_t> bytes(kNonceBytes + secret.size() + kTagBytes);
  // The nonce is stored unencrypted in front because Open needs it to start. Repeating one under
  // the same key would break GCM.
  if (RAND_bytes(bytes.data(), static_cast<int>(kNonceBytes)) != 1)
    throw Exception("No se pudo cifrar la contraseña");
  TCipher context = NewCipher();
  int written = 0;
  int last = 0;
  // The tag can be read only after EVP_EncryptFinal_ex. GCM ciphertext is as long as the secret,
  // so a 41-byte secret puts the tag at offset 53 of 69 bytes.
  if (EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, key_.data(), bytes.data()) !=
          1 ||
      EVP_EncryptUpdate(context.get(), bytes.data() + kNonceBytes, &written,
                        reinterpret_cast<const unsigned char*>(secret.data()),
                        static_cast<int>(secret.size())) != 1 ||
      EVP_EncryptFinal_ex(context.get(), bytes.data() + kNonceBytes + written, &last) != 1 ||
      EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(kTagBytes),
                          bytes.data() + kNonceBytes + secret.size()) != 1)
    throw Exception("No se pudo cifrar la contraseña");
  return std::string(kPrefix) + Base64Encode(bytes);
}

std::string SecretBox::Open(std::string_view sealed) const {
  std::vector<uint8_t> bytes;
  // The size test keeps the subtraction below from wrapping; exactly 28 bytes is a sealed empty
  // secret.
  if (!IsSealed(sealed) || !Base64Decode(sealed.substr(kPrefix.size()), bytes) ||
      bytes.size() < kNonceBytes + kTagBytes)
    throw Exception(kNotOpened);
  const size_t length = bytes.size() - kNonceBytes - kTagBytes;
  std::string secret(length, '\0');
  TCipher context = NewCipher();
  int written = 0;
  int last = 0;
  // The expected tag must be set before EVP_DecryptFinal_ex, which does the comparison.
  const bool opened =
      EVP_DecryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, key_.data(), bytes.data()) ==
          1 &&
      EVP_DecryptUpdate(context.get(), reinterpret_cast<unsigned char*>(secret.data()), &written,
                        bytes.data() + kNonceBytes, static_cast<int>(length)) == 1 &&
      EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(kTagBytes),
                          bytes.data() + kNonceBytes + length) == 1 &&
      EVP_DecryptFinal_ex(context.get(), reinterpret_cast<unsigned char*>(secret.data()) + written,
                          &last) == 1;
  // EVP_DecryptUpdate has already written clear text before the tag is checked, so a failed
  // attempt must wipe it.
  if (!opened) {
    OPENSSL_cleanse(secret.data(), secret.size());
    throw Exception(kNotOpened);
  }
  return secret;
}

}  // namespace rt
