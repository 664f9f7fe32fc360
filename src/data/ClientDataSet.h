// A data set whose rows come from a provider of the application server and
// whose changes go back to it, or that lives in memory only. It keeps a change
// log: every posted or deleted record keeps its update status and its original
// values until the change is applied (ApplyUpdates, or at once with
// AutoApply) or backed out (CancelUpdates).
//
// Opening sends the statement (the last one set of CommandText and SQL; empty
// for the provider's own) and Params to RemoteServer's provider ProviderName;
// the rows of the answer become the data set's storage (moved, not copied).
// Applying sends a delta of the pending changes to the provider's main table
// (MainTable when set): updates and deletes carry the old values of the
// fields flagged in-key, updates the changed in-update fields with their old
// and new values (in UpdateMode WhereChanged the old values must still be
// there, or the record is refused as not found), inserts every in-update field with a value; the
// delta describes only the columns it uses (keys, identity, changed columns).
//
// The server's answer is handled in this order:
//   1. identity values the server assigned are written into the rows,
//   2. AfterApplyUpdates, while the change log is still as it was sent (the
//      handler reads UpdateStatus and each field's OldValue),
//   3. OnReconcileError once per record the server refused, with the record
//      current: the cursor stands on it without scroll events (a deleted
//      record is read in place of the cursor's, and Edit on it is refused);
//      an edit the handler leaves pending is posted into that record, the
//      action it returns is carried out, and the cursor goes back,
//   4. the records the server stored leave the change log (unless the server
//      undid the whole apply because more than maxErrors records failed);
//      this happens also when AfterApplyUpdates or OnReconcileError raises,
//      and the exception then reaches the caller.
// A post made inside these handlers stays in the change log for the next
// apply, also with AutoApply.
// A failure of the apply as a whole (the server raised) leaves the change log
// untouched and reaches the caller.
#pragma once

#include <functional>
#include <string>

#include "data/AppServer.h"
#include "data/DataSet.h"
#include "data/Packet.h"
#include "data/Params.h"
#include "rt/Exception.h"
#include "rt/StringList.h"

namespace data {

// What OnReconcileError decides for a refused record. The server holds none
// of these changes, so only Cancel and Refresh take one out of the change log.
enum class TReconcileAction {
  Skip,     // leave the change in the change log untouched (the default)
  Abort,    // stop reconciling: this and every later refused change stay in the
            // change log untouched, without calling the handler again
  Merge,    // keep the change as the client holds it in the change log, to be
            // sent again with the next apply
  Correct,  // keep the record as the handler left it (an edit it left pending is
            // posted into the record) in the change log, to be sent again with
            // the next apply
  Cancel,   // back the change out: the record returns to its original values
  Refresh,  // back the change out to the values last read from the server
};

// The server's error for one record, as OnReconcileError receives it.
class EReconcileError : public rt::Exception {
 public:
  explicit EReconcileError(const TApplyError& error)
      : rt::Exception(error.Message), Kind(error.Kind), ErrorCode(error.ErrorCode) {}
  TApplyErrorKind Kind;
  int ErrorCode;
};

class TClientDataSet : public TDataSet {
 public:
  using TReconcileErrorEvent =
      std::function<void(TDataSet& dataSet, const EReconcileError& error, TUpdateKind updateKind,
                         TReconcileAction& action)>;

  explicit TClientDataSet(std::string name = {});

  // --- Where the rows come from -------------------------------------------
  IAppServer* RemoteServer() const { return remote_server_; }
  void SetRemoteServer(IAppServer* server) { remote_server_ = server; }
  const std::string& ProviderName() const { return provider_name_; }
  void SetProviderName(std::string name) { provider_name_ = std::move(name); }
  // The statement of the next open. Setting CommandText, or changing SQL,
  // makes that one the statement; SQL's lines are joined with line breaks.
  const std::string& CommandText() const { return command_text_; }
  void SetCommandText(std::string text);
  rt::TStringList& SQL() { return sql_; }
  const rt::TStringList& SQL() const { return sql_; }
  // The statement the next open sends.
  std::string StatementText() const;
  TParams& Params() { return params_; }
  const TParams& Params() const { return params_; }
  // The table the provider updates; empty: the provider's own.
  const std::string& MainTable() const { return main_table_; }
  void SetMainTable(std::string table) { main_table_ = std::move(table); }
  // How the delta's updates find their rows (Packet.h); WhereChanged unless
  // set otherwise.
  TUpdateMode UpdateMode() const { return update_mode_; }
  void SetUpdateMode(TUpdateMode mode) { update_mode_ = mode; }

  // Reads the rows again from the server with the same statement and
  // params (BeforeRefresh, the rows, AfterRefresh), keeping the cursor on the
  // same position as far as the new rows reach. A pending edit is posted
  // first; raises "<name>: Must apply updates before refreshing data" while
  // changes are pending. REQUIRES: Active().
  void Refresh();

  // Opening raises "<name>: Missing remote server" without RemoteServer and
  // "<name>: Missing provider name" without ProviderName, and the server's
  // error when the statement fails; the data set then stays closed.

  // --- In memory ----------------------------------------------------------
  // Opens an empty data set with the persistent data fields as its columns.
  // Raises rt::Exception when there are none.
  void CreateDataSet();
  // Removes every record; the change log is cleared too. REQUIRES: Active().
  void EmptyDataSet();
  // The current rows (deleted ones left out) and the columns, as a packet.
  TDataPacket Data() const;
  // Replaces the structure and rows with `packet`'s (moved in) and opens the
  // data set in memory; persistent data fields must find their columns
  // (raises "<name>: Field '<field>' not found" otherwise). The change log
  // starts empty.
  void SetData(TDataPacket packet);
  // Copies the structure (when this set has no data fields declared in code:
  // names, types, sizes, labels and display widths) and the current rows of
  // another data set; opens this one in memory.
  void CopyDataSet(TDataSet& source);

  // The rows as the plain XML data packet: DATAPACKET, METADATA with one
  // FIELD per data field (fieldname, attrname, fieldtype, SUBTYPE, WIDTH,
  // required, label, DISPLAYWIDTH), then ROWDATA with one ROW per record (null
  // cells left out; blobs in hex). Pending changes are written as the current
  // values.
  std::string XMLData() const;
  // Loads a packet written by XMLData; fields not declared in code take the
  // packet's labels and display widths. Raises rt::Exception on malformed XML
  // or an unknown field type.
  void SetXMLData(const std::string& xml);
  void SaveToFile(const std::string& path) const;
  void LoadFromFile(const std::string& path);

  // --- Change log ---------------------------------------------------------
  // Records with a pending change (modified, inserted or deleted).
  int ChangeCount() const { return PendingChangeCount(); }
  // Sends the pending changes (posting a pending edit first) and returns the
  // number of records the server refused. `maxErrors` -1 lets the server
  // store every record it can; 0 or more makes it undo everything once more
  // records than that fail. Returns 0 at once with nothing pending. Raises
  // without RemoteServer, with the server's error when the apply fails as a
  // whole, and when called from inside this data set's own AfterApplyUpdates
  // or OnReconcileError.
  int ApplyUpdates(int maxErrors);
  // Backs out every pending change (cancelling a pending edit first).
  void CancelUpdates();
  // Accepts every pending change as stored, without the server.
  void MergeChangeLog();
  // With AutoApply on, a post or a delete of a data set opened through the
  // server applies its changes at once (maxErrors -1), after the record is
  // stored and before AfterPost or AfterDelete; when the server
  // refuses the record and no OnReconcileError handler is bound, the post or
  // delete raises the server's error (the change stays in the change log).
  bool AutoApply() const { return auto_apply_; }
  void SetAutoApply(bool autoApply) { auto_apply_ = autoApply; }
  // The number of records the server refused in the apply under way, as
  // AfterApplyUpdates and OnReconcileError read it (after the apply: in the
  // last one).
  int ApplyErrorCount() const { return apply_errors_; }

  // --- Events -------------------------------------------------------------
  TDataSetNotifyEvent BeforeApplyUpdates;
  TDataSetNotifyEvent AfterApplyUpdates;
  TReconcileErrorEvent OnReconcileError;

 protected:
  TDataPacket ReadRows() override;
  void RecordPosted() override;
  void RecordDeleted() override;

 private:
  // The delta of the pending changes; `rows` receives each record's row.
  // Records posted without a real change leave the change log here.
  TDelta BuildDelta(std::vector<int64_t>& rows);
  void KeepUsedColumns(TDelta& delta);
  // OnReconcileError for each refused record, carrying out its actions.
  void Reconcile(const TApplyResult& result, const TDelta& delta, const std::vector<int64_t>& rows);
  void AutoApplyChanges();

  IAppServer* remote_server_ = nullptr;
  std::string provider_name_;
  std::string command_text_;
  rt::TStringList sql_;
  bool sql_set_last_ = false;
  TParams params_;
  std::string main_table_;
  TUpdateMode update_mode_ = TUpdateMode::WhereChanged;
  bool auto_apply_ = false;
  bool applying_ = false;
  int apply_errors_ = 0;
  // The first refusal of the last apply, for AutoApply without a handler.
  std::string last_error_;
  // Storage column of each column of the last delta sent.
  std::vector<int> delta_columns_;
  // Rows handed to the next Open in place of the server's (SetData).
  TDataPacket pending_packet_;
  bool in_memory_ = false;
  bool has_pending_packet_ = false;
};

}  // namespace data
