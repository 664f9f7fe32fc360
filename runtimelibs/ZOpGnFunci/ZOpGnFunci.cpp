// The suite function library: turns a stored password back into clear text.
// A stored password is packed as hexadecimal text (FstGn_Desempaquetar makes
// bytes of it; its first byte is the packing's version mark) and enciphered
// with the installation's key (FStGn_DesencriptaClave; see rt/SecretBox.h
// for the key's setting and the cipher). Without the key, or for a text not
// enciphered with it, the result is empty. Each entry point returns a text
// valid until the next call on the same thread. Nothing here logs or keeps a
// value.
#include <string>

#include "rt/Exception.h"
#include "rt/SecretBox.h"

namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Overwrites the previous result before it is replaced.
const char* Hand(std::string& slot, std::string value) {
  for (char& c : slot) c = '\0';
  slot = std::move(value);
  return slot.c_str();
}

}  // namespace

extern "C" {

// Hexadecimal text to the bytes it spells; a malformed text gives "".
const char* FstGn_Desempaquetar(const char* packed) {
  thread_local std::string result;
  std::string bytes;
  const std::string text = packed ? packed : "";
  if (text.size() % 2 != 0) return Hand(result, {});
  for (size_t i = 0; i < text.size(); i += 2) {
    const int high = HexValue(text[i]);
    const int low = HexValue(text[i + 1]);
    if (high < 0 || low < 0) return Hand(result, {});
    bytes.push_back(static_cast<char>(high * 16 + low));
  }
  return Hand(result, std::move(bytes));
}

// Deciphers with the installation's key.
const char* FStGn_DesencriptaClave(const char* ciphered) {
  thread_local std::string result;
  if (ciphered == nullptr) return Hand(result, {});
  try {
    return Hand(result, rt::SecretBox::FromSetting().Open(ciphered));
  } catch (const rt::Exception&) {
    return Hand(result, {});
  }
}

}  // extern "C"
