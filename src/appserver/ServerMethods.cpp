// The named methods of the server. Arguments come as the module passes them,
// by reference in `args`:
//   BuscarFechaServidor()                         -> the server's date and time
//   GenerarRMT([company, table, column])          -> the next row identifier
//   EjecutarSQL([sql, values...], output, error)  -> 0 done, 1 failed (error set)
//   NotificarMail([user, subject, body, recipients, "", ""], output, message)
//                                                 -> 1 recorded, 0 failed
//   Procedimientos([company, employee, contract, date, 0], output, message)
//                                                 -> 0 recorded, 1 failed
//   IntegQuorlan([json], output, message)         -> 0, output [""]
//   Generic([function, parameters...], output)    -> 0 and output [error, results...]
//       functions: CamposTabla(table) -> [column names]; IntegraTessivar(...)
//   BuscarPathProgramaArreglo([programs], login, user type, user, result)
//       result [command lines as comma text, one per program, in order]
//   IntegraTessivar(parameters, result, message)  -> 0
// Mail delivery, the contract procedure, the academic system and the customer
// integration are outside this installation: their calls are recorded in
// ZN_HANDOVER (method, arguments as JSON, server time); the academic system
// and the customer integration answer as ZN_HANDANSWER says (status, message,
// first result), or as done.
#include <nlohmann/json.hpp>

#include "appserver/Database.h"
#include "appserver/SqlFunctions.h"
#include "appserver/SqliteAppServer.h"
#include "rt/StringList.h"
#include "rt/Text.h"

namespace appserver {
namespace {

nlohmann::json ToJson(const rt::Variant& v) {
  using K = rt::Variant::Kind;
  switch (v.kind()) {
    case K::Empty:
    case K::Null:
      return nullptr;
    case K::Bool:
      return v.AsBoolean();
    case K::Int:
      return v.IntRef();
    case K::Double:
      return v.DoubleRef();
    case K::String:
      return v.StringRef();
    case K::Date:
      return DateText(v.AsDateTime());
    case K::Array: {
      nlohmann::json array = nlohmann::json::array();
      for (const rt::Variant& item : v.AsArray()) array.push_back(ToJson(item));
      return array;
    }
  }
  return nullptr;
}

// The argument array of a call, or an empty one when the caller sent none.
const rt::Variant::Array& InputArray(const std::vector<rt::Variant>& args) {
  static const rt::Variant::Array kNone;
  return !args.empty() && args[0].IsArray() ? args[0].AsArray() : kNone;
}

// Makes room for the by-reference outputs a method writes.
void EnsureArgs(std::vector<rt::Variant>& args, size_t count) {
  if (args.size() < count) args.resize(count);
}

// Upper-cased name that is a plain identifier, or raises.
std::string Identifier(const rt::Variant& value, const char* what) {
  const std::string name = rt::UpperCase(rt::Trim(value.AsString()));
  bool plain = !name.empty();
  for (unsigned char c : name)
    plain = plain && ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_');
  if (!plain) throw rt::Exception(std::string("GenerarRMT: invalid ") + what + " '" + name + "'");
  return name;
}

// Program codes of BuscarPathProgramaArreglo: comma-separated, each in double
// quotes.
std::vector<std::string> ProgramCodes(const std::string& text) {
  std::vector<std::string> codes;
  for (const std::string& item : rt::Split(text, ',')) {
    std::string code = rt::Trim(item);
    if (code.size() >= 2 && code.front() == '"' && code.back() == '"')
      code = code.substr(1, code.size() - 2);
    codes.push_back(std::move(code));
  }
  return codes;
}

}  // namespace

const SqliteAppServer::MethodEntry SqliteAppServer::kMethods[] = {
    {"BuscarFechaServidor", &SqliteAppServer::BuscarFechaServidor},
    {"GenerarRMT", &SqliteAppServer::GenerarRMT},
    {"EjecutarSQL", &SqliteAppServer::EjecutarSQL},
    {"NotificarMail", &SqliteAppServer::NotificarMail},
    {"Procedimientos", &SqliteAppServer::Procedimientos},
    {"IntegQuorlan", &SqliteAppServer::IntegQuorlan},
    {"Generic", &SqliteAppServer::Generic},
    {"BuscarPathProgramaArreglo", &SqliteAppServer::BuscarPathProgramaArreglo},
    {"IntegraTessivar", &SqliteAppServer::IntegraTessivar},
};

rt::Variant SqliteAppServer::CallMethod(const std::string& method, std::vector<rt::Variant>& args) {
  for (const MethodEntry& entry : kMethods)
    if (rt::SameText(entry.Name, method)) return (this->*entry.Call)(args);
  throw rt::Exception("Method '" + method + "' not found on the application server");
}

void SqliteAppServer::RecordHandover(const std::string& method, const rt::Variant& arguments) {
  const StatementPtr insert =
      db_->Prepare("INSERT INTO ZN_HANDOVER (MET_HAND, ARG_HAND, FEC_HAND) VALUES (?1, ?2, ?3)");
  StatementUse use(insert);
  BindVariant(*use, 1, method);
  BindVariant(*use, 2,
              ToJson(arguments).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
  BindVariant(*use, 3, rt::Variant(Now()));
  db_->Run(*use);
}

rt::Variant SqliteAppServer::BuscarFechaServidor(std::vector<rt::Variant>&) {
  return rt::Variant(Now());
}

int64_t SqliteAppServer::NextRowId(const std::string& table, const std::string& column) {
  if (!db_->TableExists(table)) throw rt::Exception("GenerarRMT: table '" + table + "' not found");
  if (!db_->ColumnType(table, column))
    throw rt::Exception("GenerarRMT: column '" + column + "' not found in table '" + table + "'");
  WriteScope scope(*db_);
  // The counter's row is taken first, so that another session asking for
  // the same counter waits until this one has its number.
  {
    StatementUse use(
        db_->Prepare("INSERT INTO ZN_RMT (TAB_NAME, COL_NAME, LAST_RMT) VALUES (?1, ?2, 0) "
                     "ON CONFLICT (TAB_NAME, COL_NAME) DO UPDATE SET LAST_RMT = ZN_RMT.LAST_RMT"));
    BindVariant(*use, 1, table);
    BindVariant(*use, 2, column);
    db_->Run(*use);
  }
  int64_t last = 0;
  {
    StatementUse use(
        db_->Prepare("SELECT LAST_RMT FROM ZN_RMT WHERE TAB_NAME = ?1 AND COL_NAME = ?2"));
    BindVariant(*use, 1, table);
    BindVariant(*use, 2, column);
    if (db_->StepRow(*use)) last = use->Integer(0);
  }
  {
    StatementUse use(db_->Prepare("SELECT COALESCE(MAX(" + db_->QuoteName(column) + "), 0) FROM " +
                                  db_->QuoteName(table)));
    db_->StepRow(*use);
    last = std::max<int64_t>(last, use->Integer(0));
  }
  const int64_t next = last + 1;
  {
    StatementUse use(db_->Prepare(
        "INSERT INTO ZN_RMT (TAB_NAME, COL_NAME, LAST_RMT) VALUES (?1, ?2, ?3) "
        "ON CONFLICT (TAB_NAME, COL_NAME) DO UPDATE SET LAST_RMT = excluded.LAST_RMT"));
    BindVariant(*use, 1, table);
    BindVariant(*use, 2, column);
    BindVariant(*use, 3, static_cast<long long>(next));
    db_->Run(*use);
  }
  scope.Commit();
  return next;
}

rt::Variant SqliteAppServer::GenerarRMT(std::vector<rt::Variant>& args) {
  const rt::Variant::Array& input = InputArray(args);
  if (input.size() < 3) throw rt::Exception("GenerarRMT expects [company, table, column]");
  return rt::Variant(static_cast<long long>(
      NextRowId(Identifier(input[1], "table"), Identifier(input[2], "column"))));
}

rt::Variant SqliteAppServer::EjecutarSQL(std::vector<rt::Variant>& args) {
  EnsureArgs(args, 3);
  args[2] = std::string();
  try {
    const rt::Variant::Array& input = InputArray(args);
    if (input.empty()) throw rt::Exception("EjecutarSQL expects [statement, values...]");
    WriteScope scope(*db_);
    static const ClientReach kReach{ClientReach::Kind::Change, "method EjecutarSQL"};
    const StatementPtr prepared = db_->PrepareModule(input[0].AsString(), kReach);
    if (prepared->ParamNames.size() != input.size() - 1)
      throw rt::Exception("The statement names " + std::to_string(prepared->ParamNames.size()) +
                          " parameters and " + std::to_string(input.size() - 1) +
                          " values were sent");
    {
      StatementUse use(prepared);
      for (size_t k = 1; k < input.size(); ++k) BindVariant(*use, static_cast<int>(k), input[k]);
      db_->Run(*use);
    }
    scope.Commit();
    return rt::Variant(0);
  } catch (const rt::Exception& e) {
    args[2] = e.Message();
    return rt::Variant(1);
  }
}

rt::Variant SqliteAppServer::NotificarMail(std::vector<rt::Variant>& args) {
  EnsureArgs(args, 3);
  if (InputArray(args).size() < 4) {
    args[2] = std::string("NotificarMail expects [user, subject, body, recipients, \"\", \"\"]");
    return rt::Variant(false);
  }
  // True: the mail was accepted (false or 0 is a refusal).
  RecordHandover("NotificarMail", args[0]);
  args[2] = std::string();
  return rt::Variant(true);
}

rt::Variant SqliteAppServer::Procedimientos(std::vector<rt::Variant>& args) {
  EnsureArgs(args, 3);
  if (InputArray(args).size() < 4) {
    args[2] = std::string("Procedimientos expects [company, employee, contract, date, 0]");
    return rt::Variant(1);
  }
  RecordHandover("Procedimientos", args[0]);
  args[2] = std::string();
  return rt::Variant(0);
}

rt::Variant SqliteAppServer::IntegQuorlan(std::vector<rt::Variant>& args) {
  EnsureArgs(args, 3);
  if (InputArray(args).empty()) {
    args[1] = rt::Variant::Array{std::string()};
    args[2] = std::string("IntegQuorlan expects [contract JSON]");
    return rt::Variant(1);
  }
  RecordHandover("IntegQuorlan", args[0]);
  const HandoverAnswer answer = AnswerOf("IntegQuorlan");
  args[1] = rt::Variant::Array{answer.Output};
  args[2] = answer.Message;
  return rt::Variant(answer.Status);
}

rt::Variant::Array SqliteAppServer::TableColumns(const std::string& table) {
  rt::Variant::Array names;
  for (std::string& name : db_->Driver().ColumnNames(table)) names.emplace_back(std::move(name));
  return names;
}

rt::Variant SqliteAppServer::Generic(std::vector<rt::Variant>& args) {
  EnsureArgs(args, 2);
  const rt::Variant::Array& input = InputArray(args);
  const std::string function = input.empty() ? std::string() : input[0].AsString();
  if (rt::SameText(function, "CamposTabla") && input.size() >= 2) {
    const std::string table = rt::Trim(input[1].AsString());
    if (!db_->TableExists(table)) {
      args[1] = rt::Variant::Array{"Table '" + table + "' not found"};
      return rt::Variant(1);
    }
    args[1] = rt::Variant::Array{std::string(), TableColumns(table)};
    return rt::Variant(0);
  }
  if (rt::SameText(function, "IntegraTessivar")) {
    RecordHandover("IntegraTessivar", rt::Variant::Array(input.begin() + 1, input.end()));
    const HandoverAnswer answer = AnswerOf("IntegraTessivar");
    args[1] = rt::Variant::Array{answer.Message, answer.Output};
    return rt::Variant(answer.Status);
  }
  args[1] =
      rt::Variant::Array{"Remote function '" + function + "' not found on the application server"};
  return rt::Variant(1);
}

rt::Variant SqliteAppServer::IntegraTessivar(std::vector<rt::Variant>& args) {
  EnsureArgs(args, 3);
  RecordHandover("IntegraTessivar", args[0]);
  const HandoverAnswer answer = AnswerOf("IntegraTessivar");
  args[1] = rt::Variant(answer.Output);
  args[2] = answer.Message;
  return rt::Variant(answer.Status);
}

rt::Variant SqliteAppServer::BuscarPathProgramaArreglo(std::vector<rt::Variant>& args) {
  EnsureArgs(args, 5);
  const rt::Variant::Array& input = InputArray(args);
  const std::string programs = input.empty() ? args[0].AsString() : input[0].AsString();
  const StatementPtr lookup = db_->Prepare("SELECT LIN_PROG FROM ZN_PROGRAMA WHERE COD_PROG = ?1");
  // Comma text, so that a command line holding blanks, commas or quotes
  // comes back as one item.
  rt::TStringList lines;
  for (const std::string& code : ProgramCodes(programs)) {
    StatementUse use(lookup);
    BindVariant(*use, 1, code);
    lines.Add(db_->StepRow(*use) ? use->Text(0) : std::string());
  }
  args[4] = rt::Variant::Array{lines.CommaText()};
  return rt::Variant();
}

// --- Answers of the hand-overs ---------------------------------------------------
// A hand-over to a system outside this installation answers as ZN_HANDANSWER
// says for its method (status, message, first result), or as done.
SqliteAppServer::HandoverAnswer SqliteAppServer::AnswerOf(const std::string& method) {
  HandoverAnswer answer;
  const StatementPtr lookup = db_->Prepare(
      "SELECT RES_HAND, COALESCE(MSG_HAND, ''), COALESCE(OUT_HAND, '') FROM ZN_HANDANSWER "
      "WHERE MET_HAND = ?1");
  StatementUse use(lookup);
  BindVariant(*use, 1, method);
  if (db_->StepRow(*use)) {
    answer.Status = use->Integer(0);
    answer.Message = use->Text(1);
    answer.Output = use->Text(2);
  }
  return answer;
}

}  // namespace appserver
