// Passwords kept at rest: a password the suite stores (the external
// databases' BDE_PASS, the directory account's PAS_APLI, the mailboxes'
// PAS_MBOX) is kept enciphered with the installation's key, which lives in
// one setting outside the code and the database: the environment variable
// named by kSecretKeySetting. The key is the SHA-256 digest of the setting's
// text; a password is enciphered with AES-256-GCM under a fresh random nonce,
// so the same password never gives the same stored text twice, and a stored
// text that was changed, or enciphered under another key, is refused.
//
// Stored forms:
//  - enciphered text (BDE_PASS, PAS_MBOX): base64 of nonce, ciphertext and tag;
//  - packed text (PAS_APLI): the hexadecimal spelling of the version mark "1"
//    followed by the enciphered text, as the suite function library unpacks it.
//
// Nothing here logs or keeps a value; clear texts handed back are the
// caller's to keep out of logs, files and screens.
#pragma once

#include <string>
#include <string_view>

#include "rt/Exception.h"

namespace rt {

// The setting that holds the installation's key.
inline constexpr const char* kSecretKeySetting = "ZN_SECRET_KEY";

// Raised when a password cannot be enciphered or deciphered: no key is set,
// the stored text is malformed, or it was not enciphered with this key. The
// message never holds the password.
class ESecretError : public Exception {
 public:
  using Exception::Exception;
};

// Whether the setting holds a key.
bool SecretKeyConfigured();

// The enciphered text of `clear`. Raises ESecretError without a key.
std::string EncipherSecret(std::string_view clear);
// The clear text of an enciphered text. Raises ESecretError.
std::string DecipherSecret(std::string_view enciphered);

// The packed text of `clear` (see above). Raises ESecretError without a key.
std::string PackSecret(std::string_view clear);

// Overwrites a clear text before it is dropped, in a way the compiler keeps.
void WipeSecret(std::string& clear);

}  // namespace rt
