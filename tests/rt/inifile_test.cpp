/*
 * Checks reading settings from INI files: lookup by section and key, conversion to numbers and
 * flags, and decoding of the text. Each test writes its own small file and reads it back through
 * TIniFile. The default passed to a read is returned when the key is absent or its value cannot be
 * converted.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "rt/IniFile.h"

namespace {

namespace fs = std::filesystem;

class IniFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test's name is part of the folder, so no two tests of this fixture share a file.
    dir_ = fs::temp_directory_path() /
           ("rt_ini_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string Write(const std::string& content) {
    const fs::path path = dir_ / "Textos.ini";
    // Binary mode keeps line ends and raw bytes as given. The temporary stream closes at the end
    // of this statement, so the file is complete before its path is returned.
    std::ofstream(path, std::ios::binary) << content;
    return path.string();
  }

  fs::path dir_;
};

TEST_F(IniFileTest, ReadsSectionsAndKeysWithoutRegardToCase) {
  const rt::TIniFile ini(
      Write("; ajustes del correo\r\n"
            "[CORREO]\r\n"
            "SERVIDOR = smtp.empresa.com \r\n"
            "PORT=587\r\n"
            "USEASSL=S\r\n"
            "VACIO=\r\n"
            "COMILLAS=\" con blancos \"\r\n"
            "PORT=25\r\n"
            "[ Otra ]\n"
            "clave=valor\n"));
  EXPECT_EQ(ini.ReadString("correo", "servidor", ""), "smtp.empresa.com");
  EXPECT_EQ(ini.ReadInteger("Correo", "Port", 0), 587);  // the first of two wins
  EXPECT_EQ(ini.ReadString("CORREO", "USEASSL", "N"), "S");
  // A key with nothing after the equals sign is present, so it reads as empty and not as the
  // default.
  EXPECT_EQ(ini.ReadString("CORREO", "VACIO", "defecto"), "");
  // Blanks around a value are trimmed, but quotes protect those inside them and are themselves
  // removed.
  EXPECT_EQ(ini.ReadString("CORREO", "COMILLAS", ""), " con blancos ");
  EXPECT_EQ(ini.ReadString("CORREO", "FALTA", "N"), "N");
  EXPECT_EQ(ini.ReadString("otra", "CLAVE", ""), "valor");
  EXPECT_TRUE(ini.SectionExists("otra"));
  EXPECT_TRUE(ini.ValueExists("correo", "vacio"));
  EXPECT_FALSE(ini.ValueExists("otra", "port"));
}

TEST_F(IniFileTest, NumbersAndFlagsFallBackWhenNotNumbers) {
  const rt::TIniFile ini(Write("[s]\nn=42\nhex=$1F\nmal=4x\nuno=1\ncero=0\nsi=S\n"));
  EXPECT_EQ(ini.ReadInteger("s", "n", 0), 42);
  // The dollar sign marks hexadecimal: 1 * 16 + 15 = 31.
  EXPECT_EQ(ini.ReadInteger("s", "hex", 0), 31);
  // The whole value must be a number; the leading 4 of "4x" is not used.
  EXPECT_EQ(ini.ReadInteger("s", "mal", -1), -1);
  EXPECT_EQ(ini.ReadInteger("s", "falta", 7), 7);
  EXPECT_TRUE(ini.ReadBool("s", "uno", false));
  EXPECT_FALSE(ini.ReadBool("s", "cero", true));
  // "S" is no number, so each of these two reads returns its own default.
  EXPECT_TRUE(ini.ReadBool("s", "si", true));
  EXPECT_FALSE(ini.ReadBool("s", "si", false));
}

TEST_F(IniFileTest, MissingFileReadsAsEmpty) {
  const rt::TIniFile ini((dir_ / "no-existe.ini").string());
  EXPECT_FALSE(ini.SectionExists("CORREO"));
  EXPECT_EQ(ini.ReadString("CORREO", "SERVIDOR", ""), "");
  EXPECT_EQ(ini.ReadInteger("CORREO", "PORT", 0), 0);
}

TEST_F(IniFileTest, Utf8AndLatin1TextsComeBackAsUtf8) {
  const rt::TIniFile utf8(Write("\xEF\xBB\xBF[Sección]\nAño=Ñandú\n"));
  // The byte order mark is not taken as part of the first line, and case is ignored for accented
  // letters too.
  EXPECT_EQ(utf8.ReadString("SECCIÓN", "AÑO", ""), "Ñandú");
  // The same file written in Windows Latin-1, with a euro sign.
  const rt::TIniFile latin1(
      Write("[Secci\xF3n]\nA\xF1o=\xD1"
            "and\xFA \x80\n"));
  // Byte 0x80 is the euro sign in the Windows code page, and these bytes are not valid UTF-8.
  EXPECT_EQ(latin1.ReadString("sección", "año", ""), "Ñandú €");
}

TEST_F(IniFileTest, LinesOutsideASectionOrWithoutEqualsAreSkipped) {
  const rt::TIniFile ini(Write("suelta=1\n[s]\nsin igual\nk=v\n[roto\nj=w\n"));
  EXPECT_FALSE(ini.ValueExists("", "suelta"));
  EXPECT_EQ(ini.ReadString("s", "k", ""), "v");
  // A header without its closing bracket still opens a section, so the key after it does not land
  // in "s".
  EXPECT_EQ(ini.ReadString("roto", "j", ""), "w");
}

}  // namespace
