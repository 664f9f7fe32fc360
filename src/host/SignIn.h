// The host's sign-in: a user's password is checked against the salted hash
// of the host's users table ZH_USUAR (COD_USUA, SAL_USUA: salt in hex,
// ITE_USUA: iterations, HAS_USUA: PBKDF2-HMAC-SHA256 of the password in hex).
// The password is never logged, shown or written anywhere; the caller wipes
// its copy.
#pragma once

#include <functional>
#include <string>

#include "data/AppServer.h"

namespace host {

// The PBKDF2-HMAC-SHA256 key of `password` with `salt` (bytes), in lower-case
// hex; 32 bytes. Raises rt::Exception when the hash cannot be computed.
std::string Pbkdf2Hex(const std::string& password, const std::string& salt, int iterations);

// The password hash the sign-in runs (Pbkdf2Hex; a test passes one that
// counts its calls).
using TPasswordHash = std::function<std::string(const std::string& password,
                                                const std::string& salt, int iterations)>;

// Whether `user` exists in ZH_USUAR and `password` matches its hash (compared
// in constant time). The user's code is bound, never spliced. The hash runs
// exactly once whatever the outcome: for an unknown user, or a users row that
// cannot be read, it runs over a stand-in salt with the iterations users are
// stored with, so that the answer takes as long as for a known user.
bool CheckPassword(data::IAppServer& server, const std::string& user, const std::string& password,
                   const TPasswordHash& hash = Pbkdf2Hex);

// Overwrites the text with zeros and empties it.
void Wipe(std::string& secret);

}  // namespace host
