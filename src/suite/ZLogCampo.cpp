/*
 * Logs a change in two steps around the data set's own operation: the before-handler calls
 * Capture, which keeps the key, company and changed values while they can still be read, and the
 * after-handler calls Write, which sends them to the server. The pending_ members carry one
 * operation from the first step to the second. SetEnabled installs and removes these handlers.
 */
#include "suite/ZLogCampo.h"

#include "rt/Exception.h"
#include "rt/Text.h"
#include "ui/Application.h"

namespace suite {
namespace {

constexpr const char* kInsertRow =
    "INSERT INTO GN_LOGCA (COD_EMPR, COD_PROG, NOM_TABL, LLA_REGI, TIP_OPER, NOM_CAMP,"
    " VAL_ANTE, VAL_NUEV, COD_USUA, FEC_CAMB)"
    " VALUES (:PCODEMPR, :PCODPROG, :PNOMTABL, :PLLAREGI, :PTIPOPER, :PNOMCAMP,"
    " :PVALANTE, :PVALNUEV, :PCODUSUA, :PFECCAMB)";

// Texts longer than the log's columns are cut, not refused.
std::string Fit(std::string text) {
  if (text.size() > 255) text.resize(255);
  return text;
}

// Whether a field kept its value: numbers compare by number whatever their
// kind (the server may send a whole float as an integer).
bool SameValue(const rt::Variant& a, const rt::Variant& b) {
  // Null and empty count as the same value, so going from null to an empty text is no change,
  // while going from either to a real value is.
  if (a.IsNullOrEmpty() || b.IsNullOrEmpty()) return a.IsNullOrEmpty() == b.IsNullOrEmpty();
  if (a.IsNumeric() && b.IsNumeric()) return a.AsFloat() == b.AsFloat();
  return a == b;
}

rt::Variant TextOrNull(const std::string& text) {
  return text.empty() ? rt::Variant::Null() : rt::Variant(text);
}

}  // namespace

TZLogCampo::TZLogCampo() = default;

TZLogCampo::~TZLogCampo() {
  // The installed handlers capture `this`, so they must be removed before the object goes. The
  // data set must therefore outlive an enabled log.
  if (enabled_) SetEnabled(false);
}

void TZLogCampo::SetDataSet(data::TClientDataSet* dataSet) {
  if (enabled_)
    throw rt::Exception("TZLogCampo: desactívelo antes de cambiar su conjunto de datos");
  data_set_ = dataSet;
}

std::string TZLogCampo::TableName() const {
  if (!tabla_.empty()) return tabla_;
  return data_set_ ? data_set_->MainTable() : std::string();
}

void TZLogCampo::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  if (!enabled) {
    // Puts back the handlers saved when enabling; one assigned to the data set in the meantime is
    // replaced here.
    data_set_->BeforePost = std::move(before_post_);
    data_set_->AfterPost = std::move(after_post_);
    data_set_->BeforeDelete = std::move(before_delete_);
    data_set_->AfterDelete = std::move(after_delete_);
    enabled_ = false;
    return;
  }
  if (!data_set_ || !server_)
    throw rt::Exception("TZLogCampo: falta el conjunto de datos o el servidor");
  before_post_ = data_set_->BeforePost;
  after_post_ = data_set_->AfterPost;
  before_delete_ = data_set_->BeforeDelete;
  after_delete_ = data_set_->AfterDelete;
  data_set_->BeforePost = [this](data::TDataSet& ds) {
    // The earlier handler runs first, so that values it sets in the record are part of what
    // Capture compares.
    if (before_post_) before_post_(ds);
    Capture(ds.State() == data::TDataSetState::Insert ? 'A' : 'M');
  };
  data_set_->AfterPost = [this](data::TDataSet& ds) {
    if (after_post_) after_post_(ds);
    Write();
  };
  data_set_->BeforeDelete = [this](data::TDataSet& ds) {
    if (before_delete_) before_delete_(ds);
    Capture('E');
  };
  data_set_->AfterDelete = [this](data::TDataSet& ds) {
    if (after_delete_) after_delete_(ds);
    Write();
  };
  enabled_ = true;
}

std::string TZLogCampo::KeyOf(const data::TDataSet& dataSet) {
  std::string key;
  for (int i = 0; i < dataSet.FieldCount(); ++i) {
    const data::TField& field = dataSet.Fields(i);
    // Key fields are joined in field order, so the key text of a record depends on the order of
    // the data set's fields.
    if (!field.ProviderFlags().InKey) continue;
    if (!key.empty()) key += ";";
    key += rt::UpperCase(field.FieldName()) + "=" + rt::Trim(field.AsString());
  }
  return key;
}

int64_t TZLogCampo::CompanyOfRecord() const {
  if (empresa_ != 0) return empresa_;
  const data::TField* company = data_set_->FindField("COD_EMPR");
  if (company && !company->IsNull()) return company->AsInteger();
  return ui::Application().Tag();
}

void TZLogCampo::Capture(char operation) {
  // Clears what may remain from a post that failed after its Capture and so never reached Write.
  pending_.clear();
  pending_operation_ = operation;
  // The key is taken now because after a delete the record is no longer the current one.
  pending_key_ = KeyOf(*data_set_);
  pending_company_ = CompanyOfRecord();
  changes_before_ = data_set_->ChangeCount();
  // Inserts and deletes are logged as one row without field values, so there is nothing to
  // compare.
  if (operation != 'M') return;
  for (int i = 0; i < data_set_->FieldCount(); ++i) {
    const data::TField& field = data_set_->Fields(i);
    // Only fields of kind Data are compared; the others are left out of the log.
    if (field.FieldKind() != data::TFieldKind::Data) continue;
    const rt::Variant old = field.OldValue();
    if (SameValue(old, field.Value())) continue;
    pending_.push_back(TChange{field.FieldName(), old.AsString(), field.AsString()});
  }
}

void TZLogCampo::Write() {
  const char operation = pending_operation_;
  // The pending state is emptied before any server call, so that an exception below cannot leave
  // it to be written again by a later event.
  pending_operation_ = 0;
  std::vector<TChange> changes = std::move(pending_);
  pending_.clear();
  // A post that changed no data field writes no row and makes no server call.
  if (operation == 0 || (operation == 'M' && changes.empty())) return;
  // A refused change stays in the change log of an auto-applying data set:
  // a post leaves its record modified, a delete one change more pending.
  if (data_set_->AutoApply() &&
      (operation == 'E' ? data_set_->ChangeCount() > changes_before_
                        : data_set_->UpdateStatus() != data::TUpdateStatus::Unmodified))
    return;
  std::vector<rt::Variant> time;
  // The time is asked once, so all rows of one change carry the same moment.
  const rt::Variant now = server_->CallMethod("BuscarFechaServidor", time);
  // The blank entry makes the loop write exactly one row for an insert or delete; its empty field
  // name and values become nulls through TextOrNull.
  if (operation != 'M') changes.push_back(TChange{});
  for (const TChange& change : changes) {
    // The statement comes first and its values follow in the order of the parameters in
    // kInsertRow, so the two lists must be changed together.
    rt::Variant::Array input = {kInsertRow,
                                pending_company_,
                                programa_,
                                TableName(),
                                Fit(pending_key_),
                                std::string(1, operation),
                                TextOrNull(change.Field),
                                TextOrNull(Fit(change.Old)),
                                TextOrNull(Fit(change.New)),
                                usuario_,
                                now};
    std::vector<rt::Variant> args = {rt::Variant(std::move(input)), rt::Variant(), rt::Variant()};
    const rt::Variant status = server_->CallMethod("EjecutarSQL", args);
    // A status other than 0 means failure, and the third argument then supplies the error text.
    if (status.AsInteger() != 0)
      throw rt::Exception("Error Registrando Log de Campos: " + args[2].AsString());
  }
}

}  // namespace suite
