// The application server as a client data set and a remote call see it. The
// data layer declares the interface; appserver/ implements it. One instance is
// one connection: a client transaction begun on it spans every apply and
// method call made through it until commit or rollback.
#pragma once

#include <string>
#include <vector>

#include "data/Packet.h"
#include "data/Params.h"
#include "rt/Variant.h"

namespace data {

class IAppServer {
 public:
  virtual ~IAppServer() = default;

  // Runs the client's statement on the provider, or the provider's own
  // statement when `commandText` is empty, with `params` bound by name. Raises
  // rt::Exception naming an unknown provider, or with the database's message.
  virtual TDataPacket GetRecords(const std::string& provider, const std::string& commandText,
                                 const TParams& params) = 0;

  // Applies `delta` to the provider's main table (or delta.MainTable) in one
  // transaction. Stops after more than `maxErrors` failed records (-1: never
  // stops early). When any record failed and maxErrors allows no failure, the
  // whole apply is undone. Raises only for failures of the apply as a whole.
  virtual TApplyResult ApplyUpdates(const std::string& provider, const TDelta& delta,
                                    int maxErrors) = 0;

  // Calls the named server method (case-insensitive) with arguments passed by
  // reference; returns the method's result. Raises rt::Exception naming an
  // unknown method.
  virtual rt::Variant CallMethod(const std::string& method, std::vector<rt::Variant>& args) = 0;

  // The database driver the server reports ("MSSQL").
  virtual std::string DriverName() const = 0;

  // The client transaction: writes of applies and methods between Begin and
  // Commit land together or, on Rollback, not at all.
  virtual void BeginTransaction() = 0;
  virtual void Commit() = 0;
  virtual void Rollback() = 0;
  virtual bool InTransaction() const = 0;
};

}  // namespace data
