// Passwords kept enciphered with the installation's key.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "rt/StoredSecret.h"

namespace {

// Sets the key before each test and removes it afterwards. A test may change or remove the
// variable in its body, as the first one does, and the next test still starts with the usual key.
struct StoredSecretTest : ::testing::Test {
  StoredSecretTest() { ::setenv(rt::kSecretKeySetting, "clave de la instalación", 1); }
  ~StoredSecretTest() override { ::unsetenv(rt::kSecretKeySetting); }
};

TEST_F(StoredSecretTest, APasswordComesBackOnlyWithTheKeyItWasEncipheredWith) {
  for (const std::string clear : {std::string("s3creto"), std::string(), std::string("ñandú ü"),
                                  std::string(200, 'x')}) {
    const std::string stored = rt::EncipherSecret(clear);
    EXPECT_EQ(stored.find(clear.empty() ? "\x01" : clear), std::string::npos);
    EXPECT_EQ(rt::DecipherSecret(stored), clear);
  }
  EXPECT_NE(rt::EncipherSecret("igual"), rt::EncipherSecret("igual")) << "a fresh nonce each time";
  // Enciphered while the usual key is set; the same text is then tried under another key and under
  // none.
  const std::string stored = rt::EncipherSecret("s3creto");
  ::setenv(rt::kSecretKeySetting, "otra", 1);
  EXPECT_THROW(rt::DecipherSecret(stored), rt::ESecretError);
  ::unsetenv(rt::kSecretKeySetting);
  EXPECT_FALSE(rt::SecretKeyConfigured());
  EXPECT_THROW(rt::DecipherSecret(stored), rt::ESecretError);
  EXPECT_THROW(rt::EncipherSecret("x"), rt::ESecretError);
}

TEST_F(StoredSecretTest, AChangedOrMalformedStoredTextIsRefusedWithoutThePassword) {
  std::string stored = rt::EncipherSecret("s3creto");
  // The middle character becomes B if it was A and A otherwise, so the text differs for certain
  // while its length stays the same.
  stored[stored.size() / 2] = stored[stored.size() / 2] == 'A' ? 'B' : 'A';
  for (const std::string& bad : {stored, std::string("abc"), std::string("####"), std::string()}) {
    try {
      rt::DecipherSecret(bad);
      ADD_FAILURE() << "accepted " << bad;
    } catch (const rt::ESecretError& error) {
      // The error may be logged or shown, so the password must not appear in it.
      EXPECT_EQ(std::string(error.what()).find("s3creto"), std::string::npos);
    }
  }
}

TEST_F(StoredSecretTest, APackedPasswordIsTheHexadecimalSpellingOfTheMarkAndTheCipher) {
  const std::string packed = rt::PackSecret("s3creto");
  EXPECT_EQ(packed.substr(0, 2), "31") << "the version mark \"1\"";
  std::string unpacked;
  // Two digits make one byte: "31" is read as 0x31, the character 1.
  for (size_t i = 0; i < packed.size(); i += 2)
    unpacked += static_cast<char>(std::stoi(packed.substr(i, 2), nullptr, 16));
  // Without its one-character mark, the unpacked text is what DecipherSecret takes.
  EXPECT_EQ(rt::DecipherSecret(unpacked.substr(1)), "s3creto");
  std::string clear = "s3creto";
  rt::WipeSecret(clear);
  EXPECT_TRUE(clear.empty());
}

}  // namespace
