/*
 * Turns entries typed per field into SQL conditions and runs the bound data set with them.
 * Ejecutar fills the form from entries_ and passes each edit through SetCondicion, which checks
 * it; Zquery then has Statement join the results of Condiciones to base_ and gives the text to the
 * data set. Each statement is built afresh from base_, and last_statement_ tells the component's
 * own text from one set elsewhere. Bind the data set before calling Inicializar, which reads its
 * statement.
 */
#include "suite/ZSDBQbe.h"

#include <array>

#include "rt/Exception.h"
#include "rt/Variant.h"
#include "ui/Application.h"
#include "ui/Controls.h"
#include "ui/Form.h"

namespace suite {

bool IsAuditField(std::string_view name) {
  static constexpr std::array<std::string_view, 3> kAuditFields = {"ACT_USUA", "ACT_HORA",
                                                                   "ACT_ESTA"};
  for (std::string_view audit : kAuditFields)
    if (rt::SameText(name, audit)) return true;
  return false;
}

namespace {

// Up to this many fields stand in one column; more stand in kColumns.
constexpr size_t kFieldsInOneColumn = 10;
constexpr int kColumns = 3;

// The filter form: a caption and an edit per offered field, Aceptar, Limpiar
// and Cancelar. The fields stand in columns over the room the buttons leave,
// so that the buttons stay in sight however many fields there are.
class TFrmZQbe : public ui::TForm {
 public:
  explicit TFrmZQbe(const std::vector<TQbeField>& fields) {
    SetName("FrmZQbe");
    SetCaption("Consulta por Ejemplo");
    auto& conditions = CreateIn<ui::TPanel>("PnlCondiciones", *this);
    conditions.SetAlign(ui::TAlign::alClient);
    // Ten fields still stand in one column; the eleventh switches the panel to three.
    conditions.SetColumns(fields.size() > kFieldsInOneColumn ? kColumns : 1);
    for (const TQbeField& field : fields) {
      auto& label = CreateIn<ui::TLabel>("Lbl" + field.Name, conditions);
      label.SetCaption(field.Label);
      // Edits are stored in the order of `fields`, so Edit(i) belongs to fields[i]. Ejecutar
      // relies on this to pair entries with fields.
      edits_.push_back(&CreateIn<ui::TEdit>("Edt" + field.Name, conditions));
    }
    auto& buttons = CreateIn<ui::TPanel>("PnlBotones", *this);
    buttons.SetAlign(ui::TAlign::alBottom);
    auto& accept = CreateIn<ui::TButton>("BtnAceptar", buttons);
    accept.SetCaption("Aceptar");
    accept.SetDefault(true);
    accept.SetModalResult(ui::mrOk);
    auto& clear = CreateIn<ui::TButton>("BtnLimpiar", buttons);
    clear.SetCaption("Limpiar");
    // Limpiar sets no modal result, so the form stays open with blank edits; the stored entries
    // change only if Aceptar follows.
    clear.OnClick = [this](ui::TControl&) {
      for (ui::TEdit* edit : edits_) edit->SetText("");
    };
    auto& cancel = CreateIn<ui::TButton>("BtnCancelar", buttons);
    cancel.SetCaption("Cancelar");
    cancel.SetCancel(true);
    cancel.SetModalResult(ui::mrCancel);
  }
  ui::TEdit& Edit(size_t index) const { return *edits_.at(index); }

 private:
  std::vector<ui::TEdit*> edits_;
};

}  // namespace

TZSDBQbe::TZSDBQbe() = default;

// After a Zquery the data set holds base_ plus conditions, which equals last_statement_, so base_
// stays. Any other text was set from outside and becomes the new base. Without a data set the text
// is empty.
void TZSDBQbe::TakeBase() {
  const std::string text = data_set_ ? data_set_->StatementText() : std::string();
  // A statement this component wrote keeps its base: conditions never pile up.
  if (last_statement_.empty() || text != last_statement_) base_ = text;
}

void TZSDBQbe::SetDataset(data::TClientDataSet* dataSet) {
  // The remembered statement belongs to the data set being left. Kept, it could match the new
  // one's text by chance and leave the old base in force.
  if (dataSet != data_set_) last_statement_.clear();
  data_set_ = dataSet;
  TakeBase();
}

// Forgetting the entries does not touch the data set: it keeps its present statement until the
// next Zquery.
void TZSDBQbe::Inicializar(bool auditUser) {
  audit_user_ = auditUser;
  TakeBase();
  entries_.clear();
}

bool TZSDBQbe::Offered(const data::TField& field, const TColumnExpressions& columns) const {
  if (field.FieldKind() != data::TFieldKind::Data) return false;
  if (!columns.count(field.FieldName())) return false;
  if (excluded_.IndexOf(field.FieldName()) >= 0) return false;
  return audit_user_ || !IsAuditField(field.FieldName());
}

std::vector<TQbeField> TZSDBQbe::CamposOfrecidos() const {
  std::vector<TQbeField> result;
  if (!data_set_) return result;
  const TColumnExpressions columns = SelectColumns(base_);
  for (int i = 0; i < data_set_->FieldCount(); ++i) {
    const data::TField& field = data_set_->Fields(i);
    if (!Offered(field, columns)) continue;
    // The lookup with at() cannot fail here, because Offered has already found the field's name in
    // `columns`.
    result.push_back(TQbeField{field.FieldName(), columns.at(field.FieldName()), field.DataType(),
                               field.DisplayLabel()});
  }
  return result;
}

// Both checks run before entries_ is touched, so a refused entry leaves the earlier one in place.
// The entry is stored under the data set's spelling of the name, whatever case the caller used.
// Replacing an entry keeps its position, and with it the order of the conditions.
void TZSDBQbe::SetCondicion(const std::string& fieldName, const std::string& entry) {
  const std::vector<TQbeField> fields = CamposOfrecidos();
  const TQbeField* offered = nullptr;
  for (const TQbeField& field : fields)
    if (rt::SameText(field.Name, fieldName)) offered = &field;
  if (!offered)
    throw rt::Exception("El campo " + fieldName + " no está disponible para la consulta");
  QbeCondition(*offered, entry, upper_case_);  // refuses a value not of the field's type
  for (auto it = entries_.begin(); it != entries_.end(); ++it) {
    if (!rt::SameText(it->first, offered->Name)) continue;
    if (rt::Trim(entry).empty())
      entries_.erase(it);
    else
      it->second = entry;
    return;
  }
  if (!rt::Trim(entry).empty()) entries_.emplace_back(offered->Name, entry);
}

std::string TZSDBQbe::Condicion(const std::string& fieldName) const {
  for (const auto& [name, entry] : entries_)
    if (rt::SameText(name, fieldName)) return entry;
  return {};
}

std::string TZSDBQbe::CondicionEmpresa() const {
  const std::string company = rt::Trim(empresa_);
  if (company.empty() || company == "0" || !data_set_) return {};
  // The code goes through a number and back to text, so that only an integer can reach the SQL: "
  // 5 " is trimmed, read as 5 and written as "5". It is parsed before the column is looked up, so
  // text that is not a number raises even when the statement has no COD_EMPR.
  const int64_t code = rt::StrToInt(company);
  const TColumnExpressions columns = SelectColumns(base_);
  const auto column = columns.find("COD_EMPR");
  return column == columns.end() ? std::string() : column->second + " = " + std::to_string(code);
}

std::vector<std::string> TZSDBQbe::Condiciones() const {
  std::vector<std::string> result;
  if (std::string company = CondicionEmpresa(); !company.empty())
    result.push_back(std::move(company));
  if (entries_.empty()) return result;
  const std::vector<TQbeField> fields = CamposOfrecidos();
  // Conditions are made again from the typed text on each call, so a change of SQLUpperCase
  // applies to entries already stored. An entry whose field is no longer offered, for instance
  // after it was added to ExcluirCampos, stays stored but gives no condition.
  for (const auto& [name, entry] : entries_) {
    for (const TQbeField& field : fields) {
      if (!rt::SameText(field.Name, name)) continue;
      const std::string condition = QbeCondition(field, entry, upper_case_);
      if (!condition.empty()) result.push_back(condition);
    }
  }
  return result;
}

std::string TZSDBQbe::Statement(const std::string& extra) const {
  if (!data_set_) throw rt::Exception("Consulta por Ejemplo sin conjunto de datos");
  if (rt::Trim(base_).empty())
    throw rt::Exception("El conjunto de datos " + data_set_->Name() +
                        " no tiene una sentencia SQL para la Consulta por Ejemplo");
  return AddConditions(base_, Condiciones(), extra);
}

void TZSDBQbe::Zquery(const std::string& extra) {
  const std::string statement = Statement(extra);
  // The text and last_statement_ are saved and restored together. If only the text went back,
  // TakeBase would take it for a foreign statement and make its conditions part of the base.
  const std::string previous = data_set_->StatementText();
  const std::string previousLast = last_statement_;
  const bool wasOpen = data_set_->Active();
  data_set_->Close();
  data_set_->SetCommandText(statement);
  last_statement_ = statement;
  // With Refrescar off the data set stays closed with the new statement. An error in it then
  // appears when a caller opens the data set, outside the rollback below.
  if (!refrescar_) return;
  try {
    data_set_->Open();
  } catch (...) {
    // The list stays as it was, so that the person can query again.
    data_set_->SetCommandText(previous);
    last_statement_ = previousLast;
    if (wasOpen) {
      try {
        data_set_->Open();
      } catch (...) {
        // The first error is the one to show.
      }
    }
    // The inner handler has finished by now, so this rethrows the error of the first Open, not
    // that of the reopening.
    throw;
  }
}

bool TZSDBQbe::Ejecutar() {
  // The list is taken once and used for building, filling and reading the form, so index i means
  // the same field throughout.
  const std::vector<TQbeField> fields = CamposOfrecidos();
  TFrmZQbe form(fields);
  for (size_t i = 0; i < fields.size(); ++i) form.Edit(i).SetText(Condicion(fields[i].Name));
  if (form.ShowModal() != ui::mrOk) return false;
  std::vector<std::pair<std::string, std::string>> previous = entries_;
  try {
    // Starting from an empty list drops entries for fields no longer offered and puts the rest in
    // the data set's field order. If B was set before A in code and the data set has A first, the
    // conditions come out as A, then B.
    entries_.clear();
    for (size_t i = 0; i < fields.size(); ++i) SetCondicion(fields[i].Name, form.Edit(i).Text());
    Zquery("");
  } catch (...) {
    entries_ = std::move(previous);
    throw;
  }
  return true;
}

}  // namespace suite
