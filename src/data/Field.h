// A column of a data set as code and controls see it: its definition (name,
// type, size, label, flags) and the value it holds in the data set's current
// record. A field belongs to one data set, which owns it; callers keep plain
// pointers or references while the data set lives.
//
// Assigning a value (SetValue, SetAsString, SetAsInteger, ..., Clear,
// SetText) runs, in this order and synchronously:
//   1. the conversion to the field's type (text fields keep at most Size
//      characters and drop the rest; fixed-char text loses its trailing
//      blanks; empty text stores null). A value that does not convert raises
//      rt::EConvertError naming the field.
//   2. OnValidate, while the field already reads the proposed value. An
//      exception there puts the old value back and reaches the caller.
//   3. the store, then the data set's calculated fields (when AutoCalcFields)
//   4. OnChange, on every assignment, also of the same value
//   5. the data-change notification of every data source of the data set.
// A handler that assigns other fields runs their steps at once, nested.
//
// Writing requires the data set to be in edit or insert state ("Dataset not
// in edit or insert mode") and the field not to be read-only ("Field '<label>'
// cannot be modified"). Calculated fields are written by OnCalcFields (their
// assignments there run no events) and, like data fields, while editing;
// lookup fields are filled by the data set.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "data/FieldType.h"
#include "data/Packet.h"
#include "rt/Variant.h"

namespace data {

class TDataSet;

enum class TFieldKind {
  Data,        // a column of the rows
  Calculated,  // computed by the data set's OnCalcFields
  Lookup,      // read from LookupDataSet by KeyFields
};

enum class TAlignment { Left, Right, Center };

class TField {
 public:
  using TFieldNotifyEvent = std::function<void(TField& sender)>;
  // `text` receives the text to show; `displayText` is true for display
  // (grids, labels) and false for the text an editor starts from.
  using TFieldGetTextEvent =
      std::function<void(TField& sender, std::string& text, bool displayText)>;
  using TFieldSetTextEvent = std::function<void(TField& sender, const std::string& text)>;

  // Fields are made by TDataSet::AddField and its siblings.
  TField(TDataSet& dataSet, std::string fieldName, TFieldType dataType, int size, TFieldKind kind);
  TField(const TField&) = delete;
  TField& operator=(const TField&) = delete;

  // --- Definition -------------------------------------------------------
  TDataSet& DataSet() const { return *data_set_; }
  const std::string& FieldName() const { return field_name_; }
  TFieldType DataType() const { return data_type_; }
  TFieldKind FieldKind() const { return kind_; }
  bool Calculated() const { return kind_ == TFieldKind::Calculated; }
  bool Lookup() const { return kind_ == TFieldKind::Lookup; }
  // Declared width of text fields in characters (0: unlimited).
  int Size() const { return size_; }
  void SetSize(int size) { size_ = size; }
  // A CHAR(n) column: values are stored without trailing blanks.
  bool FixedChar() const { return fixed_char_; }
  void SetFixedChar(bool fixedChar) { fixed_char_ = fixedChar; }
  // Position in the data set's Fields(), 0-based.
  int Index() const { return index_; }

  bool Required() const { return required_; }
  void SetRequired(bool required) { required_ = required; }
  bool ReadOnly() const { return read_only_; }
  void SetReadOnly(bool readOnly) { read_only_ = readOnly; }
  bool Visible() const { return visible_; }
  void SetVisible(bool visible) { visible_ = visible; }
  // The label shown to people and used in messages; the field name when unset.
  const std::string& DisplayLabel() const {
    return display_label_.empty() ? field_name_ : display_label_;
  }
  void SetDisplayLabel(std::string label) { display_label_ = std::move(label); }
  // Width in characters for grids: the set width, or Size for text, or a
  // width that fits the type.
  int DisplayWidth() const;
  void SetDisplayWidth(int width) { display_width_ = width; }
  // Number pattern ("$ #,##0.00") or date pattern ("dd/mm/yyyy") of the
  // display text; empty: the type's default text.
  const std::string& DisplayFormat() const { return display_format_; }
  void SetDisplayFormat(std::string format) { display_format_ = std::move(format); }
  // Right for numbers, left for everything else, unless set.
  TAlignment Alignment() const;
  void SetAlignment(TAlignment alignment);

  // How the field takes part when changes are applied to the server. A field
  // made from a server packet starts with the flags the server sent.
  const TProviderFlags& ProviderFlags() const { return provider_flags_; }
  void SetProviderFlags(TProviderFlags flags);

  // Lookup fields: the record of LookupDataSet whose LookupKeyFields equal
  // this record's KeyFields ("A;B" for several) gives LookupResultField.
  TDataSet* LookupDataSet() const { return lookup_data_set_; }
  void SetLookupDataSet(TDataSet* dataSet) { lookup_data_set_ = dataSet; }
  const std::string& KeyFields() const { return key_fields_; }
  void SetKeyFields(std::string names) { key_fields_ = std::move(names); }
  const std::string& LookupKeyFields() const { return lookup_key_fields_; }
  void SetLookupKeyFields(std::string names) { lookup_key_fields_ = std::move(names); }
  const std::string& LookupResultField() const { return lookup_result_field_; }
  void SetLookupResultField(std::string name) { lookup_result_field_ = std::move(name); }

  // --- Value of the current record --------------------------------------
  // The value as stored: null, or a Variant of the field's type. Reads null
  // when the data set is closed or empty. The reference is valid until the
  // data set next changes.
  const rt::Variant& Value() const;
  bool IsNull() const { return Value().IsNullOrEmpty(); }
  // "" for null; numbers and dates as rt::Variant::AsString gives them.
  std::string AsString() const;
  // 0 for null. Raises rt::EConvertError naming the field for text that is
  // not a number ("'abc' is not a valid integer value for field 'COD_EMPL'").
  int64_t AsInteger() const;
  double AsFloat() const;
  bool AsBoolean() const;
  // The zero date for null.
  rt::TDateTime AsDateTime() const;

  void SetValue(const rt::Variant& value);
  void SetAsString(const std::string& value);
  void SetAsInteger(int64_t value);
  void SetAsFloat(double value);
  void SetAsBoolean(bool value);
  void SetAsDateTime(rt::TDateTime value);
  // Stores null (with the whole assignment cascade).
  void Clear();

  // The value the record had before its pending change: the value read from
  // the server (or loaded) for a modified record, null for an inserted one,
  // the current value for an unchanged one. While editing, the value before
  // the edit began when the record had no earlier pending change.
  rt::Variant OldValue() const;

  // Display text: OnGetText when bound, else the value formatted with
  // DisplayFormat (money, dates) or the type's default.
  std::string DisplayText() const;
  // Editing text: OnGetText (displayText false) when bound, else AsString.
  std::string Text() const;
  // Typed input: OnSetText when bound, else SetAsString.
  void SetText(const std::string& text);

  // --- Events ------------------------------------------------------------
  TFieldNotifyEvent OnValidate;
  TFieldNotifyEvent OnChange;
  TFieldGetTextEvent OnGetText;
  TFieldSetTextEvent OnSetText;

 private:
  friend class TDataSet;

  rt::Variant Convert(const rt::Variant& value) const;
  std::string FormatValue(const rt::Variant& value) const;
  [[noreturn]] void RaiseConvert(const rt::Variant& value, const char* kind) const;

  TDataSet* data_set_;
  std::string field_name_;
  TFieldType data_type_;
  int size_;
  TFieldKind kind_;
  int index_ = 0;
  // Data fields: column of the row storage; other kinds: slot of the
  // calculated values of the current record. Resolved once at open.
  int column_ = -1;
  bool fixed_char_ = false;
  bool required_ = false;
  bool read_only_ = false;
  bool visible_ = true;
  bool alignment_set_ = false;
  bool provider_flags_set_ = false;
  TAlignment alignment_ = TAlignment::Left;
  int display_width_ = 0;
  std::string display_label_;
  std::string display_format_;
  TProviderFlags provider_flags_;
  TDataSet* lookup_data_set_ = nullptr;
  std::string key_fields_;
  std::string lookup_key_fields_;
  std::string lookup_result_field_;
  // Lookup fields resolved once: this set's key fields, and the lookup data
  // set's fields for the generation of its open they were found in.
  std::vector<TField*> key_field_list_;
  std::vector<TField*> lookup_key_list_;
  TField* lookup_result_ = nullptr;
  uint64_t lookup_generation_ = 0;
};

}  // namespace data
