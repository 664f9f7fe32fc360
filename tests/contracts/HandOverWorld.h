// The world of the hand-over tests: the data module of one company attached
// to a rule window, the company's row (with its RIF), a scripted dialog
// service, the installation's key and a fresh hand-over record file set for
// the run-time libraries, an employee and a stored contract, and a save of
// that contract through the contract data set whose after-apply moment runs
// the step under test.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>
#include <utility>

#include "contracts/ContractRuleWorld.h"
#include "fixtures/StoredPasswords.h"

namespace contractstest {

inline constexpr double kHandOverEmployee = 1001;
inline constexpr const char* kInstallationKey = "clave de la instalación de pruebas";

struct HandOverWorld : ModuleWorld {
  explicit HandOverWorld(int companyCode) : ModuleWorld(companyCode), company(companyCode) {
    ::setenv(rt::SecretBox::kKeySetting, kInstallationKey, 1);
    folder = FreshFolder("handover-" + std::to_string(companyCode));
    recordFile = folder / "entregas.jsonl";
    ::setenv("ZN_HANDOVER_FILE", recordFile.c_str(), 1);
    window = std::make_unique<RuleWindow>(*server);
    window->CdsTemporal().SetRemoteServer(&window->DCOMCnction());
    window->CdsTemporal().SetProviderName("DtsPTemporal");
    fixtures::InsertRow(*server, "GN_EMPRE",
                        {{"COD_EMPR", company},
                         {"NOM_EMPR", "Empresa " + std::to_string(company)},
                         {"PAI_EMPR", 1},
                         {"COD_PEFL", 0},
                         {"RIF_EMPR", "J-123"}});
    // The catalogue entries the contracts of these tests choose.
    for (const char* position : {"GER01", "AUX02", "C02", "C03", "C04"})
      fixtures::InsertRow(*server, "BI_CARGO",
                          {{"COD_EMPR", company}, {"COD_CARG", position}, {"IND_ACTI", "A"}});
    for (int payrollClass : {1, 9})
      fixtures::InsertRow(*server, "NM_TNOMI", {{"COD_EMPR", company}, {"COD_TNOM", payrollClass}});
    for (int centre : {10, 20})
      fixtures::InsertRow(*server, "GN_CCOST",
                          {{"COD_EMPR", company}, {"COD_CCOS", centre}, {"IND_ACTI", "A"}});
    Attach();
  }
  // A data module whose library folder holds the function library and only
  // the run-time libraries named, on the stored contract "1" (each copied from the build under its
  // own name, or under another name: {"ZTvService", "ZInMorvi"}).
  void LibrariesOnly(std::initializer_list<std::pair<const char*, const char*>> libraries) {
    const std::filesystem::path libs = folder / ("lib" + std::to_string(++library_folders_));
    std::filesystem::create_directories(libs);
    const std::filesystem::path built = LibraryFolder();
    std::filesystem::copy_file(built / "ZOpGnFunci.so", libs / "ZOpGnFunci.so");
    for (const auto& [from, as] : libraries)
      std::filesystem::copy_file(built / (std::string(from) + ".so"),
                                 libs / (std::string(as) + ".so"));
    module = std::make_unique<contracts::TDtmNmContr>(libs.string());
    module->SetRemoteServer(server.get());
    Attach();
    ReopenContract();
  }
  ~HandOverWorld() {
    ::unsetenv("ZN_HANDOVER_FILE");
    ::unsetenv(rt::SecretBox::kKeySetting);
    std::filesystem::remove_all(folder);
  }

  void Insert(const std::string& table, const fixtures::Row& values) {
    fixtures::InsertRow(*server, table, values);
  }
  // The employee with a few personal values; `values` replace or add columns.
  void Employee(const fixtures::Row& values = {}) {
    fixtures::Row row = {{"COD_EMPR", company},
                         {"COD_EMPL", kHandOverEmployee},
                         {"NOM_EMPL", "ANA MARIA"},
                         {"APE_EMPL", "PEREZ GOMEZ"},
                         {"SEX_EMPL", "F"},
                         {"TIP_DOCU", "C"},
                         {"EST_CIVI", "C"},
                         {"COD_INTE", "E-7"},
                         {"FEC_NACI", rt::EncodeDate(1990, 5, 4)}};
    for (const auto& [name, value] : values) {
      bool replaced = false;
      for (auto& [existing, old] : row)
        if (existing == name) old = value, replaced = true;
      if (!replaced) row.emplace_back(name, value);
    }
    Insert("BI_EMPLE", row);
  }
  // The stored contract "1" of the employee, made the current record.
  void Contract(const fixtures::Row& values = {}) {
    fixtures::InsertContract(*server, company, kHandOverEmployee, "1", values);
    ReopenContract();
  }
  void ReopenContract() {
    module->QryNmContr().Close();
    module->QryNmContr().Open();
    if (!module->QryNmContr().Locate("nro_cont", rt::Variant("1")))
      throw rt::Exception("no contract 1");
  }
  // Saves the contract with a new salary (a change no hand-over looks at),
  // `step` running after the apply.
  void SaveAnotherSalary(const std::function<void()>& step) {
    const double salary = 1000 + ++salary_changes_;
    SaveEdited([salary](data::TDataSet& c) { c.FieldByName("sue_basi").SetAsFloat(salary); }, step);
  }
  // A political division of GN_DIVIP.
  void Division(int country, int department, int city, int locality, const std::string& name) {
    Insert("GN_DIVIP", {{"COD_PAIS", country},
                        {"COD_DPTO", department},
                        {"COD_MPIO", city},
                        {"COD_LOCA", locality},
                        {"NOM_MPIO", name}});
  }
  // A service row of GN_WEBSE for `kind`.
  void Service(const std::string& kind, const std::string& url, const fixtures::Row& more = {}) {
    fixtures::Row row = {{"COD_EMPR", company},
                         {"TIP_SERV", kind},
                         {"WES_URLU", url},
                         {"WES_SERV", "servicio"},
                         {"WES_PEUR", "ruta"}};
    row.insert(row.end(), more.begin(), more.end());
    Insert("GN_WEBSE", row);
  }

  // Edits the current contract, applies `change`, and saves it: the server
  // stores it and, at the after-apply moment (old values and snapshot still
  // those of the edit), `step` runs in place of the rest of the post-save
  // propagation. The save rules are not run: the values they keep for the
  // post-save steps are set as they set them.
  void SaveEdited(const std::function<void(data::TDataSet&)>& change,
                  const std::function<void()>& step) {
    suite::SClientDataSet& contract = module->QryNmContr();
    contract.Edit();
    change(contract);
    Save(step, false);
  }
  // The same for a new contract "2" of the employee, with the new-contract
  // defaults, `change` completing it.
  void SaveNew(const std::function<void(data::TDataSet&)>& change,
               const std::function<void()>& step) {
    suite::SClientDataSet& contract = module->QryNmContr();
    contract.Open();
    contract.Insert();
    const rt::TDateTime hired = rt::EncodeDate(2024, 2, 1);
    contract.FieldByName("cod_empr").SetAsInteger(company);
    contract.FieldByName("cod_empl").SetAsFloat(kHandOverEmployee);
    contract.FieldByName("nro_cont").SetAsString("2");
    for (const char* date : {"fec_cont", "fec_ingr", "fec_deja"})
      contract.FieldByName(date).SetAsDateTime(hired);
    contract.FieldByName("cod_tnom").SetAsInteger(1);
    contract.FieldByName("ind_acti").SetAsString("A");
    contract.FieldByName("act_usua").SetAsString("ADMIN");
    contract.FieldByName("act_hora").SetAsDateTime(fixtures::FixtureNow());
    contract.FieldByName("act_esta").SetAsString("A");
    contract.FieldByName("CAS_CONT").SetAsInteger(0);
    change(contract);
    Save(step, true);
  }

  // Deletes the current contract through the contract data set: the server
  // deletes it and the post-save propagation runs at the after-apply moment.
  // The deletion rules are not run.
  void DeleteContract() {
    suite::SClientDataSet& contract = module->QryNmContr();
    auto rules = std::exchange(contract.BeforeDelete, nullptr);
    struct Rebind {
      suite::SClientDataSet& set;
      data::TDataSet::TDataSetNotifyEvent& rules;
      ~Rebind() { set.BeforeDelete = std::move(rules); }
    } rebind{contract, rules};
    contract.Delete();
  }

  // Every line the run-time libraries recorded.
  std::string Recorded() const {
    std::ifstream in(recordFile);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // The arguments of every hand-over the server recorded, one per line.
  std::string ServerRecords() const {
    const data::TDataPacket rows = server->GetRecords(
        "DtsPTemporal", "SELECT MET_HAND, ARG_HAND FROM ZN_HANDOVER ORDER BY RMT_HAND",
        data::TParams());
    std::string text;
    for (size_t i = 0; i < rows.RowCount(); ++i)
      text += rows.At(i, 0).AsString() + " " + rows.At(i, 1).AsString() + "\n";
    return text;
  }

  int company;
  std::filesystem::path folder;
  std::filesystem::path recordFile;
  std::unique_ptr<RuleWindow> window;
  fixtures::TestDialogs dialogs;

 private:
  int salary_changes_ = 0;
  int library_folders_ = 0;
  void Attach() {
    module->AttachWindow(*window);
    module->QryGnEmpre().Close();
    module->QryGnEmpre().Params().ParamByName("PCODEMPR").Value = company;
    module->QryGnEmpre().Open();
  }
  void Save(const std::function<void()>& step, bool inserting) {
    suite::SClientDataSet& contract = module->QryNmContr();
    auto rules = std::exchange(contract.BeforePost, nullptr);
    module->gBoInsercion = inserting;
    module->gBoContratoNuevo = inserting;
    module->gExCodEmpl = contract.FieldByName("cod_empl").AsFloat();
    module->gStNroCont = contract.FieldByName("nro_cont").AsString();
    auto propagation =
        std::exchange(contract.AfterApplyUpdates, [step](data::TDataSet&) { step(); });
    struct Rebind {
      suite::SClientDataSet& set;
      data::TDataSet::TDataSetNotifyEvent& rules;
      data::TDataSet::TDataSetNotifyEvent& propagation;
      ~Rebind() {
        set.BeforePost = std::move(rules);
        set.AfterApplyUpdates = std::move(propagation);
      }
    } rebind{contract, rules, propagation};
    contract.Post();
  }
};

}  // namespace contractstest
