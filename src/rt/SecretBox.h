// Sealing the secrets the suite stores in its tables (a mailbox password,
// other stored passwords): a sealed text is the secret encrypted and
// authenticated with AES-256-GCM under the installation's key, so that what
// stands in the table reveals nothing and cannot be altered unnoticed. The
// key is the SHA-256 digest of the installation's setting kKeySetting (an
// environment variable holding a long random text); it is never stored with
// the data.
//
// A sealed text reads "zsb1:" followed by the base64 form of a fresh 12-byte
// nonce, the encrypted bytes and the 16-byte tag: a secret of at most 41
// bytes takes at most 100 characters.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace rt {

class SecretBox {
 public:
  // The installation's setting that holds the key text.
  static constexpr const char* kKeySetting = "ZN_SECRET_KEY";

  // A box with the key derived from `keyText`. Raises rt::Exception when the
  // text is empty.
  explicit SecretBox(std::string_view keyText);
  // The box of the installation: its key from the setting kKeySetting, read
  // through the workstation. Raises rt::Exception naming the setting when it
  // is missing or empty.
  static SecretBox FromSetting();
  ~SecretBox();
  SecretBox(const SecretBox& other) = default;
  SecretBox& operator=(const SecretBox& other) = default;

  // Whether `text` has the sealed form (it may still not open with this key).
  static bool IsSealed(std::string_view text);
  // `secret` sealed under this box's key; a new nonce every call.
  std::string Seal(std::string_view secret) const;
  // The secret a sealed text holds. Raises rt::Exception when the text is
  // not sealed, was sealed under another key or was altered.
  std::string Open(std::string_view sealed) const;

 private:
  std::array<uint8_t, 32> key_{};
};

}  // namespace rt
