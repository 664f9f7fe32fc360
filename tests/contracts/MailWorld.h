// A world for the mails a saved contract sends: one stored contract of company
// 1 with its employee, boss and their mailboxes, mail templates a test adds,
// the mails the server accepted, and a server that answers a mail with a
// chosen result.
#pragma once

#include <nlohmann/json.hpp>

#include <initializer_list>
#include <string>
#include <vector>

#include "contracts/ContractRuleWorld.h"
#include "data/Packet.h"

namespace contractstest {

// The embedded server, except that a mail is answered with `result` and
// `message`.
class MailAnsweringServer : public data::IAppServer {
 public:
  MailAnsweringServer(data::IAppServer& server, rt::Variant result, std::string message)
      : server_(server), result_(std::move(result)), message_(std::move(message)) {}
  data::TDataPacket GetRecords(const std::string& provider, const std::string& sql,
                               const data::TParams& params) override {
    return server_.GetRecords(provider, sql, params);
  }
  data::TApplyResult ApplyUpdates(const std::string& provider, const data::TDelta& delta,
                                  int maxErrors) override {
    return server_.ApplyUpdates(provider, delta, maxErrors);
  }
  rt::Variant CallMethod(const std::string& method, std::vector<rt::Variant>& args) override {
    if (!rt::SameText(method, "NotificarMail")) return server_.CallMethod(method, args);
    args[2] = message_;
    return result_;
  }
  std::string DriverName() const override { return server_.DriverName(); }
  void BeginTransaction() override { server_.BeginTransaction(); }
  void Commit() override { server_.Commit(); }
  void Rollback() override { server_.Rollback(); }
  bool InTransaction() const override { return server_.InTransaction(); }

 private:
  data::IAppServer& server_;
  rt::Variant result_;
  std::string message_;
};

// A mail as the server recorded it.
struct TSentMail {
  std::string User, Subject, Body, Recipients;
};

struct MailWorld : ContractRuleWorld {
  static constexpr double kEmployee = 1001;
  static constexpr double kBoss = 2002;

  MailWorld() {
    Insert("BI_EMPLE", {{"COD_EMPR", kCompany},
                        {"COD_EMPL", kEmployee},
                        {"NOM_EMPL", "Ana"},
                        {"APE_EMPL", "Ríos"},
                        {"TEL_MOVI", "3001234567"},
                        {"TEL_RESI", "6014445566"}});
    Insert("BI_DATAD", {{"COD_EMPR", kCompany},
                        {"COD_EMPL", kEmployee},
                        {"BOX_MAIL", "ana@empresa.co"},
                        {"EEE_MAIL", "ana@casa.co"},
                        {"TEL_OFIC", "6017000000"},
                        {"EXT_OFIC", 204},
                        {"DIR_OFIC", "Calle 10 # 5-20"}});
    Insert("BI_DATAD",
           {{"COD_EMPR", kCompany}, {"COD_EMPL", kBoss}, {"BOX_MAIL", "jefe@empresa.co"}});
  }

  // Stores the contract "C1" with `values` and opens the contract list on it.
  data::TDataSet& StoreContract(const fixtures::Row& values) {
    fixtures::InsertContract(*server, kCompany, kEmployee, "C1", values);
    contracts::TDtmNmContr& m = *module;
    m.QryNmContr().Open();
    if (!m.QryNmContr().Locate("nro_cont", rt::Variant("C1"))) throw rt::Exception("no C1");
    return m.QryNmContr();
  }

  // A retirement workflow (kind "Y", flow 8) whose first state asks the
  // level authorisers; `mailboxes` authorise the employee's contract `number`.
  void RetirementWorkflow(const std::string& number, std::initializer_list<const char*> mailboxes) {
    Insert("GN_EFLUJ", {{"COD_FLUJ", 8}, {"TIP_FLUJ", "Y"}});
    Insert("GN_FLUJO",
           {{"COD_EMPR", kCompany}, {"COD_FLUJ", 8}, {"COD_ESTA", 1}, {"AUT_NIVE", "S"}});
    for (const char* mailbox : mailboxes)
      Insert("GN_AUTNI", {{"COD_EMPR", kCompany},
                          {"COD_EMPL", kEmployee},
                          {"NRO_CONT", number},
                          {"COD_FLUJ", 8},
                          {"COD_ESTA", 1},
                          {"BOX_MAIL", mailbox}});
  }

  // A template of `kind` for the contracts program, its flags and fixed
  // recipients.
  void AddTemplate(const std::string& kind, const std::string& body,
                   const std::string& flags = "NNN",
                   const std::vector<std::string>& fixedRecipients = {}) {
    Insert("GN_INFNO", {{"COD_EMPR", kCompany},
                        {"COD_PROG", "ZNmContr"},
                        {"TIP_MAIL", kind},
                        {"ASU_NTOM", "Aviso " + kind},
                        {"CUE_RPOM", body},
                        {"COR_EMPL", flags.substr(0, 1)},
                        {"COR_JEIN", flags.substr(1, 1)},
                        {"COR_JEES", flags.substr(2, 1)}});
    double code = 9000;
    for (const std::string& address : fixedRecipients)
      Insert("GN_CORNO", {{"COD_EMPR", kCompany},
                          {"COD_PROG", "ZNMCONTR"},
                          {"TIP_MAIL", kind},
                          {"COD_EMPL", ++code},
                          {"DIR_MAIL", address}});
  }

  data::TDataPacket Select(const std::string& sql) {
    data::TParams none;
    return server->GetRecords("DtsPTemporal", sql, none);
  }

  // The mails the server accepted, oldest first.
  std::vector<TSentMail> SentMails() {
    const data::TDataPacket rows = Select(
        "SELECT ARG_HAND FROM ZN_HANDOVER WHERE MET_HAND = 'NotificarMail' ORDER BY RMT_HAND");
    std::vector<TSentMail> mails;
    for (size_t r = 0; r < rows.RowCount(); ++r) {
      const nlohmann::json args = nlohmann::json::parse(rows.At(r, 0).AsString());
      mails.push_back({args.at(0), args.at(1), args.at(2), args.at(3)});
    }
    return mails;
  }
  // The subjects of the mails accepted, oldest first.
  std::vector<std::string> SentSubjects() {
    std::vector<std::string> subjects;
    for (const TSentMail& mail : SentMails()) subjects.push_back(mail.Subject);
    return subjects;
  }
};

}  // namespace contractstest
