// Every control name the contracts window's code uses names a control of the
// window the module builds, and a name of no control fails loudly. The names
// are collected from the window's sources; the dialogs' run-time library
// depends on no header of the module.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "ContractWindowWorld.h"
#include "rt/Exception.h"
#include "suite/AdjButton.h"

namespace {

namespace fs = std::filesystem;

std::string Read(const fs::path& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// The quoted names of the window's sources that read as control names (the
// prefixes the form uses for its controls); the dialogs' own file is left out.
std::set<std::string> ControlNamesInSources() {
  static const std::regex quoted("\"([A-Za-z][A-Za-z0-9_]*)\"");
  static const std::regex control(
      "(DB|Zs|ZP|ZNivel|Lbl|Label|Tb|tbs|ts|TabSheet|Cmb|Spd|Pnl|Panel|PageControl|PgC|rg|"
      "Bevel|RadioGroup|VirtualStringTree|ZEmplindi|ZLogCampo|SpB|BtnDirectorio)[A-Za-z0-9_]*");
  std::set<std::string> names;
  for (const fs::directory_entry& entry :
       fs::directory_iterator(fs::path(ZN_SOURCE_DIR) / "src/module")) {
    const std::string file = entry.path().filename().string();
    if (!file.starts_with("FrmNmContr") || file == "FrmNmContrDialogs.cpp" ||
        entry.path().extension() != ".cpp")
      continue;
    const std::string text = Read(entry.path());
    for (std::sregex_iterator it(text.begin(), text.end(), quoted), end; it != end; ++it)
      if (std::regex_match((*it)[1].str(), control)) names.insert((*it)[1].str());
  }
  return names;
}

class WindowControls : public moduletest::ContractWindowWorld {};

TEST_F(WindowControls, EveryNameTheWindowUsesIsAControlOfTheWindow) {
  module::TFrmNmContr& window = Create();
  const std::set<std::string> names = ControlNamesInSources();
  ASSERT_GT(names.size(), 100u);
  std::string missing;
  for (const std::string& name : names)
    if (!window.FindComponent(name)) missing += name + " ";
  EXPECT_EQ(missing, "");
}

TEST_F(WindowControls, ANameOfNoControlFailsLoudly) {
  module::TFrmNmContr& window = Create();
  EXPECT_THROW(window.WindowControl("DBEdtNoExiste"), rt::Exception);
  EXPECT_NO_THROW(window.WindowControl("DBdtrmt_nive"));
}

TEST_F(WindowControls, TheNotesAndAttachmentsButtonsServeTheCurrentContract) {
  fixtures::InsertContract(*server_, 1, 1001, "C-1");
  module::TFrmNmContr& window = Create();
  EXPECT_EQ(window.ZNotas1.Campo(), "cod_empl");
  EXPECT_EQ(window.ZNotas1.DataSet(), &Contract());
  EXPECT_EQ(window.ZNotas1.Forma(), "FrmNmContr");
  EXPECT_EQ(window.ZNotas1.TituloForma(), "Contratos");
  EXPECT_EQ(window.AdjButton1.Filter(), "Todos los archivos|*.*");
  Contract().Open();

  moduletest::TempDataFolder folder;
  const std::string file = folder.Path() + "/contrato firmado.pdf";
  std::ofstream(file) << "%PDF contrato";
  dialogs_.ExpectOpenFile(file);
  window.AdjButton1.Click();
  const std::vector<suite::TAdjButton::TAdjunto> stored = window.AdjButton1.Adjuntos();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].Nombre, "contrato firmado.pdf");
  const data::TDataPacket rows = server_->GetRecords(
      "DtsPTemporal", "SELECT COD_PROG, NOM_TABL, ACT_USUA FROM GN_ADJUN", data::TParams());
  ASSERT_EQ(rows.RowCount(), 1u);
  EXPECT_EQ(
      rows.At(0, 0).AsString() + "|" + rows.At(0, 1).AsString() + "|" + rows.At(0, 2).AsString(),
      "ZNmContr|NM_CONTR|ANA");
}

TEST(DialogLibraryHeaders, DependOnNoHeaderOfTheModule) {
  const fs::path folder = fs::path(ZN_SOURCE_DIR) / "runtimelibs/ZOpDialogs";
  ASSERT_TRUE(fs::exists(folder / "ZOpDialogsApi.h"));
  for (const fs::directory_entry& entry : fs::directory_iterator(folder))
    EXPECT_EQ(Read(entry.path()).find("#include \"module/"), std::string::npos) << entry.path();
}

}  // namespace
