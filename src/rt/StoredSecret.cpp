/*
 * Enciphers and deciphers stored passwords with AES-256-GCM, under a key hashed from an
 * environment variable. The functions keep no state between calls: each encryption or decryption
 * reads the variable again and holds the key in a KeyHolder for its own duration. EncipherSecret
 * produces base64 of nonce, ciphertext and tag, which DecipherSecret reverses. PackSecret wraps
 * that same text in a version mark and hexadecimal, a form DecipherSecret does not take directly.
 */
#include "rt/StoredSecret.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <array>
#include <cstdlib>
#include <memory>
#include <vector>

namespace rt {
namespace {

constexpr size_t kNonceSize = 12;
constexpr size_t kTagSize = 16;
constexpr char kPackingVersion = '1';

using Key = std::array<unsigned char, SHA256_DIGEST_LENGTH>;

// Wipes the key when it leaves scope.
struct KeyHolder {
  Key Bytes{};
  ~KeyHolder() { OPENSSL_cleanse(Bytes.data(), Bytes.size()); }
};

// Reports an empty variable as null, like an unset one, so SecretKeyConfigured and InstallationKey
// agree on what counts as a key. The pointer belongs to the environment, so use it at once and do
// not keep or free it.
const char* KeySettingText() {
  const char* text = std::getenv(kSecretKeySetting);
  return text != nullptr && *text != '\0' ? text : nullptr;
}

// Fills the caller's holder instead of returning the key, so no second copy is left behind and the
// holder wipes it even when a later step throws.
void InstallationKey(KeyHolder& key) {
  const char* text = KeySettingText();
  if (text == nullptr)
    throw ESecretError(std::string("No hay clave de la instalación: falta la variable ") +
                       kSecretKeySetting);
  // The digest covers the text without its terminating NUL. Its 32 bytes are exactly an AES-256
  // key.
  SHA256(reinterpret_cast<const unsigned char*>(text), std::char_traits<char>::length(text),
         key.Bytes.data());
}

struct CipherFree {
  void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};
using Cipher = std::unique_ptr<EVP_CIPHER_CTX, CipherFree>;

Cipher NewCipher() {
  Cipher context(EVP_CIPHER_CTX_new());
  if (!context) throw ESecretError("No se pudo preparar el cifrado de la clave");
  return context;
}

std::string Base64(const std::vector<unsigned char>& bytes) {
  // Rounds up to whole groups of three bytes: the 28 bytes of an empty password become 40
  // characters. The NUL that EVP_EncodeBlock adds falls on the string's terminator.
  std::string text(4 * ((bytes.size() + 2) / 3), '\0');
  const int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), bytes.data(),
                                     static_cast<int>(bytes.size()));
  text.resize(static_cast<size_t>(length));
  return text;
}

std::vector<unsigned char> FromBase64(std::string_view text) {
  if (text.empty() || text.size() % 4 != 0) throw ESecretError("La clave guardada no es válida");
  std::vector<unsigned char> bytes(text.size() / 4 * 3);
  const int length = EVP_DecodeBlock(bytes.data(), reinterpret_cast<const unsigned char*>(text.data()),
                                     static_cast<int>(text.size()));
  if (length < 0) throw ESecretError("La clave guardada no es válida");
  // The decoded length includes a zero byte for each "=", so these are taken off; left in, they
  // would shift the tag, which is located from the end.
  size_t padding = 0;
  for (size_t i = text.size(); i > 0 && text[i - 1] == '='; --i) ++padding;
  bytes.resize(static_cast<size_t>(length) - padding);
  return bytes;
}

}  // namespace

bool SecretKeyConfigured() {
  return KeySettingText() != nullptr;
}

std::string EncipherSecret(std::string_view clear) {
  KeyHolder key;
  InstallationKey(key);
  // One buffer holds all three parts, so the cipher writes straight to the final positions. A
  // 10-byte password takes 38 bytes, with the tag at offset 22.
  std::vector<unsigned char> out(kNonceSize + clear.size() + kTagSize);
  if (RAND_bytes(out.data(), static_cast<int>(kNonceSize)) != 1)
    throw ESecretError("No se pudo cifrar la clave");
  const Cipher context = NewCipher();
  int written = 0;
  int last = 0;
  // Finalising has to precede the tag request, because the tag covers the whole ciphertext.
  if (EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, key.Bytes.data(),
                         out.data()) != 1 ||
      EVP_EncryptUpdate(context.get(), out.data() + kNonceSize, &written,
                        reinterpret_cast<const unsigned char*>(clear.data()),
                        static_cast<int>(clear.size())) != 1 ||
      EVP_EncryptFinal_ex(context.get(), out.data() + kNonceSize + written, &last) != 1 ||
      EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(kTagSize),
                          out.data() + kNonceSize + clear.size()) != 1)
    throw ESecretError("No se pudo cifrar la clave");
  return Base64(out);
}

std::string DecipherSecret(std::string_view enciphered) {
  // Decoding and the length check come before the key is read, so a malformed text is reported as
  // such even when no key is set.
  const std::vector<unsigned char> in = FromBase64(enciphered);
  if (in.size() < kNonceSize + kTagSize) throw ESecretError("La clave guardada no es válida");
  KeyHolder key;
  InstallationKey(key);
  const size_t length = in.size() - kNonceSize - kTagSize;
  std::string clear(length, '\0');
  // EVP_CIPHER_CTX_ctrl takes a non-const pointer and `in` is const, hence the copy.
  std::vector<unsigned char> tag(in.end() - kTagSize, in.end());
  const Cipher context = NewCipher();
  int written = 0;
  int last = 0;
  const bool ok =
      EVP_DecryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, key.Bytes.data(),
                         in.data()) == 1 &&
      EVP_DecryptUpdate(context.get(), reinterpret_cast<unsigned char*>(clear.data()), &written,
                        in.data() + kNonceSize, static_cast<int>(length)) == 1 &&
      EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(kTagSize),
                          tag.data()) == 1 &&
      EVP_DecryptFinal_ex(context.get(), reinterpret_cast<unsigned char*>(clear.data()) + written,
                          &last) == 1;
  // The buffer may already hold unauthenticated clear text, which must not outlive the failure.
  if (!ok) {
    OPENSSL_cleanse(clear.data(), clear.size());
    throw ESecretError("La clave guardada no corresponde a la clave de la instalación");
  }
  return clear;
}

std::string PackSecret(std::string_view clear) {
  constexpr char kHex[] = "0123456789ABCDEF";
  // The mark stays outside the encryption, so it can be read without the key. '1' is byte 0x31, so
  // a packed text starts with "31".
  const std::string unpacked = kPackingVersion + EncipherSecret(clear);
  std::string packed;
  packed.reserve(unpacked.size() * 2);
  // The unsigned type keeps c >> 4 within 0 to 15 for any byte.
  for (unsigned char c : unpacked) {
    packed += kHex[c >> 4];
    packed += kHex[c & 15];
  }
  return packed;
}

void WipeSecret(std::string& clear) {
  // Wiping must come before clear(), which sets the size to 0 and would leave nothing to
  // overwrite.
  OPENSSL_cleanse(clear.data(), clear.size());
  clear.clear();
}

}  // namespace rt
