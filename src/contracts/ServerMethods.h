// The application server's named methods as the contracts module calls them:
// one helper per method over the connection's server. Arguments travel by
// reference as the server expects them. A call that fails as a whole
// (connection lost, method not offered) raises rt::Exception "<method>:
// <reason>"; a failure the method reports in its result is returned for the
// caller to word.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "data/AppServer.h"
#include "rt/DateTime.h"
#include "rt/Variant.h"

namespace contracts {

// The server's current date and time.
rt::TDateTime BuscarFechaServidor(data::IAppServer& server);

// The next row identifier of `table`'s column `column`.
int64_t GenerarRMT(data::IAppServer& server, int company, const std::string& table,
                   const std::string& column);

// Runs `sql` with one value per distinct ":NAME" parameter, in order of first
// appearance. Returns the server's status (0 done); `error` receives its
// error text.
int64_t EjecutarSQL(data::IAppServer& server, const std::string& sql,
                    const std::vector<rt::Variant>& values, std::string& error);

// Hands a mail to the server. False (a result of 0 or false) is failure;
// `message` receives the server's text.
bool NotificarMail(data::IAppServer& server, const std::string& user, const std::string& subject,
                   const std::string& body, const std::string& recipients, std::string& message);

// Runs the server's contract procedure. Returns the server's status (1 is
// failure); `message` receives its text.
int64_t Procedimientos(data::IAppServer& server, int company, double employee,
                       const std::string& contract, rt::TDateTime earlierHiring,
                       std::string& message);

// Sends the contract JSON to the academic system. Returns the status (greater
// than 0 is failure); `output` receives the server's array, `message` its text.
int64_t IntegQuorlan(data::IAppServer& server, const std::string& json, rt::Variant& output,
                     std::string& message);

// Calls the server's generic entry with a function name and its parameters.
// Returns the status; `output` receives [error text, results...].
int64_t Generic(data::IAppServer& server, const std::string& function,
                const std::vector<rt::Variant>& parameters, rt::Variant& output);

}  // namespace contracts
