/*
 * Each helper packs its inputs into one variant array, the first element of an argument vector,
 * and adds empty slots after it for what the server sends back. Call runs the method on that
 * vector and Status turns the result into an integer; the slots are read after both have
 * succeeded, so when either raises, the caller's output parameters keep what they held. No state
 * outlives a call.
 */
#include "contracts/ServerMethods.h"

#include "rt/Exception.h"

namespace contracts {

namespace {

// Calls `method`; a failure of the call itself is raised with the method's name.
rt::Variant Call(data::IAppServer& server, const char* method, std::vector<rt::Variant>& args) {
  try {
    return server.CallMethod(method, args);
  } catch (const rt::EAbort&) {
    // An abort keeps its own type. Handlers are tried in order, so this one stands before the
    // general one, which would turn it into an ordinary error with a message.
    throw;
  } catch (const std::exception& error) {
    throw rt::Exception(std::string(method) + ": " + error.what());
  }
}

// A result read as an integer status; a result that is no number is raised
// with the method's name.
int64_t Status(const char* method, const rt::Variant& result) {
  try {
    return result.AsInteger();
  } catch (const std::exception& error) {
    throw rt::Exception(std::string(method) + ": " + error.what());
  }
}

// Null is tested before AsString is asked for, so a message slot the server left unfilled reads as
// "".
std::string Text(const rt::Variant& value) {
  return value.IsNullOrEmpty() ? std::string() : value.AsString();
}

}  // namespace

rt::TDateTime BuscarFechaServidor(data::IAppServer& server) {
  std::vector<rt::Variant> args;
  const rt::Variant result = Call(server, "BuscarFechaServidor", args);
  // The conversion has its own handler because Status reads integers; a result that is no date
  // still names the method.
  try {
    return result.AsDateTime();
  } catch (const std::exception& error) {
    throw rt::Exception(std::string("BuscarFechaServidor: ") + error.what());
  }
}

int64_t GenerarRMT(data::IAppServer& server, int company, const std::string& table,
                   const std::string& column) {
  std::vector<rt::Variant> args{
      rt::Variant::Array{rt::Variant(static_cast<int64_t>(company)), table, column}};
  return Status("GenerarRMT", Call(server, "GenerarRMT", args));
}

int64_t EjecutarSQL(data::IAppServer& server, const std::string& sql,
                    const std::vector<rt::Variant>& values, std::string& error) {
  // The statement leads and the values follow in the order given: two values make an array of
  // three.
  rt::Variant::Array input{sql};
  input.insert(input.end(), values.begin(), values.end());
  std::vector<rt::Variant> args{std::move(input), rt::Variant::Array{}, std::string()};
  const int64_t status = Status("EjecutarSQL", Call(server, "EjecutarSQL", args));
  error = Text(args[2]);
  return status;
}

bool NotificarMail(data::IAppServer& server, const std::string& user, const std::string& subject,
                   const std::string& body, const std::string& recipients, std::string& message) {
  // The last two of the six inputs are sent as empty strings.
  std::vector<rt::Variant> args{
      rt::Variant::Array{user, subject, body, recipients, std::string(), std::string()},
      rt::Variant(), std::string()};
  const rt::Variant result = Call(server, "NotificarMail", args);
  message = Text(args[2]);
  // A Boolean result is taken as it is. Any other goes through Status, so 0 gives false, 1 gives
  // true, and text that is no number raises.
  if (result.kind() == rt::Variant::Kind::Bool) return result.AsBoolean();
  return Status("NotificarMail", result) != 0;
}

int64_t Procedimientos(data::IAppServer& server, int company, double employee,
                       const std::string& contract, rt::TDateTime earlierHiring,
                       std::string& message) {
  // The fifth input is a constant 0, sent as a 64-bit integer like the company code.
  std::vector<rt::Variant> args{
      rt::Variant::Array{rt::Variant(static_cast<int64_t>(company)), rt::Variant(employee),
                         contract, rt::Variant(earlierHiring), rt::Variant(int64_t{0})},
      rt::Variant(), std::string()};
  const int64_t status = Status("Procedimientos", Call(server, "Procedimientos", args));
  message = Text(args[2]);
  return status;
}

int64_t IntegQuorlan(data::IAppServer& server, const std::string& json, rt::Variant& output,
                     std::string& message) {
  std::vector<rt::Variant> args{rt::Variant::Array{json}, rt::Variant(), std::string()};
  const int64_t status = Status("IntegQuorlan", Call(server, "IntegQuorlan", args));
  output = args[1];
  message = Text(args[2]);
  return status;
}

int64_t Generic(data::IAppServer& server, const std::string& function,
                const std::vector<rt::Variant>& parameters, rt::Variant& output) {
  rt::Variant::Array input{function};
  input.insert(input.end(), parameters.begin(), parameters.end());
  // Two elements here, with no message slot: the error text comes back inside `output`.
  std::vector<rt::Variant> args{std::move(input), rt::Variant()};
  const int64_t status = Status("Generic", Call(server, "Generic", args));
  output = args[1];
  return status;
}

}  // namespace contracts
