// The world of a contract's save: the rule world attached to a window whose
// company values and suite-dialog answers a test sets, a new contract every
// save rule accepts, and readers of what the server stored.
#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "contracts/ContractRuleWorld.h"
#include "rt/DateTime.h"
#include "rt/Exception.h"

namespace contractstest {

using rt::EncodeDate;

inline constexpr double kEmployee = 1001;
inline const rt::TDateTime kStart = EncodeDate(2025, 3, 1);

// The columns of a stored contract every save rule accepts (with `values`
// replacing or adding columns): active, indefinite, cost centre 10, position
// GER01, a tree node, the pension regime and the severance, vacation and
// novelty dates.
inline fixtures::Row SaveReadyContract(const fixtures::Row& values = {}) {
  fixtures::Row row = {{"IND_ACTI", "A"},     {"TIP_CONT", "I"},    {"COD_CCOS", 10},
                       {"COD_CARG", "GER01"}, {"REG_PENS", "T"},    {"COD_ARBO", 1},
                       {"IDE_ARBO", "BI"},    {"RMT_NIVE", 5},      {"SUE_BASI", 1000},
                       {"FEC_CESA", kStart},  {"FEC_VACA", kStart}, {"FEC_DEJA", kStart}};
  for (const auto& value : values) {
    const auto same = [&value](const auto& column) { return column.first == value.first; };
    const auto found = std::find_if(row.begin(), row.end(), same);
    if (found == row.end())
      row.push_back(value);
    else
      found->second = value.second;
  }
  return row;
}

// A window whose company values and suite dialog answers a test sets.
class SaveWindow : public contractstest::RuleWindow {
 public:
  using RuleWindow::RuleWindow;
  uint16_t ZMessageDlg(const std::string& message, int32_t,
                       const std::vector<std::string>&) override {
    asked.push_back(message);
    return suiteAnswer;
  }
  std::string gStZ0000006() const override { return "N"; }
  std::string gStPelmf036() const override { return z0000036; }
  bool gBoZ0000017() const override { return z0000017; }
  std::string gStFlagZ0000018() const override { return flagZ0000018; }

  std::string z0000036 = "N";
  bool z0000017 = false;
  std::string flagZ0000018;
  uint16_t suiteAnswer = 0;
  std::vector<std::string> asked;
};

struct SaveWorld : ContractRuleWorld {
  SaveWorld() {
    saveWindow = std::make_unique<SaveWindow>(*server);
    saveWindow->CdsTemporal().SetRemoteServer(&saveWindow->DCOMCnction());
    saveWindow->CdsTemporal().SetProviderName("DtsPTemporal");
    module->AttachWindow(*saveWindow);
    OpenCompany(kCompany, 1, 0);
    // The catalogue entries the contracts of these tests choose, and the
    // people they name as bosses.
    for (const char* position : {"GER01", "AUX02", "C02"})
      Insert("BI_CARGO", {{"COD_EMPR", kCompany}, {"COD_CARG", position}, {"IND_ACTI", "A"}});
    for (int centre : {10, 20})
      Insert("GN_CCOST", {{"COD_EMPR", kCompany}, {"COD_CCOS", centre}, {"IND_ACTI", "A"}});
    Insert("SO_AREAS", {{"COD_EMPR", kCompany}, {"COD_AREA", 1}});
    for (int payrollClass : {1, 9})
      Insert("NM_TNOMI", {{"COD_EMPR", kCompany}, {"COD_TNOM", payrollClass}});
    for (double boss : {3003.0, 5005.0, 6006.0, 7007.0})
      Insert("BI_EMPLE", {{"COD_EMPR", kCompany}, {"COD_EMPL", boss}});
  }
  data::TField& Field(const std::string& name) const {
    return module->QryNmContr().FieldByName(name);
  }
  void Variable(const std::string& code, const std::string& value) {
    Insert("GN_PELMF", {{"COD_VARI", code}, {"PAI_VARI", 0}, {"EMP_VARI", 0}, {"VAL_VARI", value}});
  }
  // A new fixed-term contract that every rule accepts.
  void CompleteNewContract(double employee = kEmployee) {
    NewContract(employee, "1");
    Field("fec_ingr").SetAsDateTime(kStart);
    Field("fec_cont").SetAsDateTime(kStart);
    Field("fec_deja").SetAsDateTime(kStart);
    Field("fec_cesa").SetAsDateTime(kStart);
    Field("fec_vaca").SetAsDateTime(kStart);
    Field("fec_anti").SetAsDateTime(kStart);
    Field("fec_venc").SetAsDateTime(EncodeDate(2025, 12, 31));
    Field("TIP_CNFJ").SetAsString("L");
    Field("tip_cont").SetAsString("F");
    Field("ind_acti").SetAsString("A");
    Field("cod_carg").SetAsString("GER01");
    Field("cod_ccos").SetAsInteger(10);
    Field("cod_area").SetAsInteger(1);
    for (int level = 1; level <= 7; ++level)
      Field("cod_niv" + std::to_string(level)).SetAsInteger(level);
    Field("REG_PENS").SetAsString("T");
    Field("cod_arbo").SetAsInteger(1);
    Field("ide_arbo").SetAsString("BI");
    Field("rmt_nive").SetAsInteger(5);
    Field("sue_basi").SetAsFloat(1500);
    Field("cod_tnom").SetAsInteger(1);
    Field("act_usua").SetAsString("ADMIN");
    Field("act_hora").SetAsDateTime(kStart);
    Field("act_esta").SetAsString("A");
  }
  // The contract's tree node 5, flagged `state`.
  void Level(const char* state) {
    Insert("GN_ANIVE", {{"COD_EMPR", 1},
                        {"COD_ARBO", 1},
                        {"IDE_ARBO", "BI"},
                        {"RMT_ANIV", 5},
                        {"NUM_NIVE", 1},
                        {"COD_NIVE", 1},
                        {"EST_ACTI", state}});
  }
  // Sets a field past its own check, for a contract whose stored value that
  // check would refuse today.
  void Unchecked(const std::string& name, const std::function<void(data::TField&)>& set) {
    data::TField& field = Field(name);
    const auto check = std::exchange(field.OnValidate, nullptr);
    set(field);
    field.OnValidate = check;
  }
  void Post() { module->QryNmContr().Post(); }
  // Edits the stored contract of `employee`, with the novelty date already
  // settled for this edit.
  void EditEmployee(double employee) {
    module->QryNmContr().Open();
    if (!module->QryNmContr().Locate("cod_empl", rt::Variant(employee)))
      throw rt::Exception("no contract");
    module->QryNmContr().Edit();
    module->gBoCamFecNov = true;
    saveWindow->dtFecNove = kStart;
  }
  // The first column of the first row of `sql` on the server, as text.
  std::string Stored(const std::string& sql) {
    const data::TDataPacket packet = server->GetRecords("DtsPTemporal", sql, data::TParams());
    return packet.RowCount() == 0 ? std::string("<none>") : packet.At(0, 0).AsString();
  }
  int StoredContracts() {
    return std::stoi(Stored("SELECT COUNT(*) FROM NM_CONTR WHERE COD_EMPL = 1001"));
  }

  std::unique_ptr<SaveWindow> saveWindow;
};

// The message a save stops with; "" when it went through, "<silent>" for the
// silent stop.
inline std::string PostResult(SaveWorld& world) {
  try {
    world.Post();
  } catch (const rt::EAbort&) {
    return "<silent>";
  } catch (const rt::Exception& error) {
    return error.what();
  }
  return "";
}

}  // namespace contractstest
