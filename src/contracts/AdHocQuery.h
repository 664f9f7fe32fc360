// Ad-hoc statements of the contract rules: a client data set gets a statement
// of the rule's own and the rule's values as bound parameters, is opened, read
// and closed again, also when the rule leaves by an exception.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "data/AppServer.h"
#include "data/ClientDataSet.h"
#include "data/FieldType.h"
#include "rt/Exception.h"
#include "rt/Variant.h"
#include "ui/Application.h"

namespace contracts {

// One bound value of an ad-hoc statement.
struct TBoundValue {
  const char* Name;
  data::TFieldType Type;
  rt::Variant Value;
};

// The current company code (the application's tag).
inline int64_t CurrentCompanyCode() {
  return ui::Application().Tag();
}

// Closes a data set when the scope ends.
class TCloseAtExit {
 public:
  explicit TCloseAtExit(data::TDataSet& dataSet) : data_set_(dataSet) {}
  ~TCloseAtExit() {
    try {
      data_set_.Close();
    } catch (...) {
      // Closing reads nothing from the server; a close handler's failure must
      // not replace the error on its way out.
    }
  }
  TCloseAtExit(const TCloseAtExit&) = delete;
  TCloseAtExit& operator=(const TCloseAtExit&) = delete;

 private:
  data::TDataSet& data_set_;
};

// Closes `set`, replaces its statement and parameters with these and opens it.
// The server's errors reach the caller; the set then stays closed.
inline void OpenAdHoc(data::TClientDataSet& set, std::string statement,
                      const std::vector<TBoundValue>& values) {
  set.Close();
  set.SetCommandText(std::move(statement));
  set.Params().Clear();
  for (const TBoundValue& value : values)
    set.Params().CreateParam(value.Type, value.Name).Value = value.Value;
  set.Open();
}

// Closes `set`, assigns its declared parameters by name and opens it.
inline void OpenWithParams(data::TClientDataSet& set, std::initializer_list<TBoundValue> values) {
  set.Close();
  for (const TBoundValue& value : values) {
    data::TParam& param = set.Params().ParamByName(value.Name);
    param.DataType = value.Type;
    param.Value = value.Value;
  }
  set.Open();
}

// Runs `write` inside one server transaction unless one is open already (or
// there is no server, whose absence the write's data sets report): on an
// exception everything it wrote is rolled back and the exception goes on.
inline void InServerTransaction(data::IAppServer* server, const std::function<void()>& write) {
  if (server == nullptr || server->InTransaction()) {
    write();
    return;
  }
  server->BeginTransaction();
  try {
    write();
  } catch (...) {
    server->Rollback();
    throw;
  }
  server->Commit();
}

// Sends the pending rows of `set` all or none (the server undoes the apply
// when it refuses one). Refused rows stay pending for the next try, and the
// first refusal is raised with its message; a failure of the apply as a
// whole reaches the caller the same way.
inline void ApplyAllOrNone(data::TClientDataSet& set) {
  if (set.ChangeCount() == 0) return;
  std::string refusal;
  auto handler = std::exchange(set.OnReconcileError, nullptr);
  set.OnReconcileError = [&refusal](data::TDataSet&, const data::EReconcileError& error,
                                    data::TUpdateKind, data::TReconcileAction& action) {
    if (refusal.empty()) refusal = error.what();
    action = data::TReconcileAction::Skip;
  };
  int errors = 0;
  try {
    errors = set.ApplyUpdates(0);
  } catch (...) {
    set.OnReconcileError = std::move(handler);
    throw;
  }
  set.OnReconcileError = std::move(handler);
  if (errors > 0) throw rt::Exception(set.Name() + ": " + refusal);
}

}  // namespace contracts
