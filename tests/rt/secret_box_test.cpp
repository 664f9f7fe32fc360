// Sealed secrets: what the table holds reveals nothing, opens only under the
// installation's key and not once altered.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "rt/Exception.h"
#include "rt/SecretBox.h"

namespace {

constexpr const char* kNotOpened =
    "La contraseña guardada no está cifrada con la clave de esta instalación";

// Gives the message Open fails with, or "opened" when it does not throw, so a text that opens
// against expectation fails the comparison and shows why.
std::string OpenFailure(const rt::SecretBox& box, const std::string& sealed) {
  try {
    box.Open(sealed);
  } catch (const rt::Exception& error) {
    return error.Message();
  }
  return "opened";
}

TEST(SecretBox, ASealedSecretOpensOnlyUnderItsKey) {
  const rt::SecretBox box("clave de la instalación");
  for (const std::string& secret : {std::string("clave secreta"), std::string("Ñandú €"),
                                    std::string(), std::string(41, 'x')}) {
    const std::string sealed = box.Seal(secret);
    EXPECT_TRUE(rt::SecretBox::IsSealed(sealed));
    // An empty string is found at position 0 of any text, so for the empty secret a control byte
    // is looked for instead.
    EXPECT_EQ(sealed.find(secret.empty() ? "\x01" : secret), std::string::npos);
    EXPECT_EQ(box.Open(sealed), secret);
    EXPECT_NE(box.Seal(secret), sealed) << "a fresh nonce every time";
  }
  EXPECT_LE(box.Seal(std::string(41, 'x')).size(), 100u) << "a mailbox password fits PAS_MBOX";
}

TEST(SecretBox, WhatIsNotSealedUnderTheKeyDoesNotOpen) {
  const rt::SecretBox box("clave de la instalación");
  std::string altered = box.Seal("clave secreta");
  // Writing a fixed letter would leave the text unchanged whenever that letter already stood
  // there; choosing between two makes it differ every time.
  altered[10] = altered[10] == 'A' ? 'B' : 'A';
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"in clear", "clave secreta"},
      {"another key", rt::SecretBox("otra clave").Seal("clave secreta")},
      {"altered", altered},
      {"cut short", box.Seal("clave secreta").substr(0, 20)},
      {"not base64", "zsb1:***"},
  };
  for (const auto& c : cases) EXPECT_EQ(OpenFailure(box, c.text), kNotOpened) << c.name;
}

TEST(SecretBox, TheInstallationsKeyComesFromItsSetting) {
  // Removed first, so that a key set in the environment running the tests does not hide the
  // failure.
  unsetenv(rt::SecretBox::kKeySetting);
  try {
    rt::SecretBox::FromSetting();
    ADD_FAILURE() << "a box without key";
  } catch (const rt::Exception& error) {
    EXPECT_EQ(error.Message(),
              "No está configurada la clave de cifrado de las contraseñas (ZN_SECRET_KEY)");
  }
  setenv(rt::SecretBox::kKeySetting, "clave de la instalación", 1);
  // Two separate boxes are used: what one seals the other opens, because the key text is the same.
  EXPECT_EQ(rt::SecretBox::FromSetting().Open(rt::SecretBox("clave de la instalación").Seal("x")),
            "x");
  // The environment belongs to the whole process, so the key would otherwise reach later tests.
  unsetenv(rt::SecretBox::kKeySetting);
}

}  // namespace
