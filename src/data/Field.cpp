/*
 * Gives typed and textual access to one column of a data set's current record. The field stores no
 * value itself: getters fetch a Variant through Value() and convert it on the way out, while the
 * typed setters wrap their argument and go through SetValue, where Convert brings it to the
 * field's type before the data set receives it. Display settings and the OnGetText handler affect
 * only the text produced, not the stored value.
 */
#include "data/Field.h"

#include "data/DataSet.h"
#include "rt/Exception.h"
#include "rt/Format.h"
#include "rt/Text.h"

namespace data {
namespace {

bool IsNumberType(TFieldType t) {
  return IsIntegerType(t) || IsFloatType(t);
}

}  // namespace

TField::TField(TDataSet& dataSet, std::string fieldName, TFieldType dataType, int size,
               TFieldKind kind)
    : data_set_(&dataSet),
      field_name_(std::move(fieldName)),
      data_type_(dataType),
      size_(size),
      kind_(kind) {}

int TField::DisplayWidth() const {
  // A width set explicitly wins over the type's default. Otherwise a String field of size 40 gives
  // 40, and one without a size gives 20.
  if (display_width_ > 0) return display_width_;
  switch (data_type_) {
    case TFieldType::String:
    case TFieldType::WideString:
      return size_ > 0 ? size_ : 20;
    case TFieldType::SmallInt:
      return 6;
    case TFieldType::Integer:
    case TFieldType::AutoInc:
      return 11;
    case TFieldType::LargeInt:
      return 15;
    case TFieldType::Float:
    case TFieldType::Currency:
      return 10;
    case TFieldType::Boolean:
      return 5;
    case TFieldType::Date:
    case TFieldType::Time:
      return 10;
    case TFieldType::DateTime:
      return 18;
    default:
      return 10;
  }
}

TAlignment TField::Alignment() const {
  if (alignment_set_) return alignment_;
  return IsNumberType(data_type_) ? TAlignment::Right : TAlignment::Left;
}

void TField::SetAlignment(TAlignment alignment) {
  alignment_ = alignment;
  // The flag lets an explicit Left on a number field override the default Right, which the
  // alignment value alone could not express.
  alignment_set_ = true;
}

void TField::SetProviderFlags(TProviderFlags flags) {
  provider_flags_ = flags;
  provider_flags_set_ = true;
}

const rt::Variant& TField::Value() const {
  return data_set_->CurrentValue(*this);
}

// Does not return, so callers need no return statement after it. For the text abc in a field
// labelled Age the message reads: 'abc' is not a valid integer value for field 'Age'.
void TField::RaiseConvert(const rt::Variant& value, const char* kind) const {
  throw rt::EConvertError("'" + value.AsString() + "' is not a valid " + kind +
                          " value for field '" + DisplayLabel() + "'");
}

std::string TField::AsString() const {
  return Value().AsString();
}

int64_t TField::AsInteger() const {
  const rt::Variant& v = Value();
  // Null reads as 0, the same as a stored zero; a caller that must tell them apart looks at
  // Value().
  if (v.IsNullOrEmpty()) return 0;
  if (v.kind() == rt::Variant::Kind::Int) return v.IntRef();
  try {
    if (v.kind() == rt::Variant::Kind::String) {
      int64_t result;
      // This exception is itself an EConvertError, so the catch below takes it and raises it again
      // with the same wording.
      if (!rt::TryStrToInt(v.StringRef(), result)) RaiseConvert(v, "integer");
      return result;
    }
    return v.AsInteger();
  } catch (const rt::EConvertError&) {
    RaiseConvert(v, "integer");
  }
}

double TField::AsFloat() const {
  const rt::Variant& v = Value();
  if (v.IsNullOrEmpty()) return 0;
  try {
    return v.AsFloat();
  } catch (const rt::EConvertError&) {
    RaiseConvert(v, "floating point");
  }
}

bool TField::AsBoolean() const {
  // Null gets no early return here, unlike in the numeric getters; the Variant's own conversion
  // decides the result.
  const rt::Variant& v = Value();
  try {
    return v.AsBoolean();
  } catch (const rt::EConvertError&) {
    RaiseConvert(v, "boolean");
  }
}

rt::TDateTime TField::AsDateTime() const {
  const rt::Variant& v = Value();
  if (v.IsNullOrEmpty()) return rt::TDateTime(0);
  try {
    return v.AsDateTime();
  } catch (const rt::EConvertError&) {
    RaiseConvert(v, "date");
  }
}

// Turns an incoming value into what the field stores, or throws EConvertError naming the field.
// Empty input becomes Null whatever the type.
rt::Variant TField::Convert(const rt::Variant& value) const {
  if (value.IsNullOrEmpty()) return rt::Variant::Null();
  const bool text = value.kind() == rt::Variant::Kind::String;
  if (IsTextType(data_type_) || data_type_ == TFieldType::Blob) {
    std::string s = value.AsString();
    if (fixed_char_) s = rt::TrimRight(s);
    // Text beyond the field's size is cut silently rather than refused: abcdef in a field of size
    // 3 is stored as abc. Memo and Blob are exempt.
    if (size_ > 0 && data_type_ != TFieldType::Memo && data_type_ != TFieldType::Blob)
      s.resize(rt::FirstCharacters(s, static_cast<size_t>(size_)).size());
    // Tested after trimming, so a fixed_char_ field given only spaces ends up Null.
    if (s.empty()) return rt::Variant::Null();
    return rt::Variant(std::move(s));
  }
  // For the remaining types, blank text means no value: two spaces typed into an Integer field
  // store Null instead of raising an error.
  if (text && rt::Trim(value.StringRef()).empty()) return rt::Variant::Null();
  try {
    if (IsIntegerType(data_type_)) {
      if (text) {
        int64_t result;
        if (!rt::TryStrToInt(value.StringRef(), result)) RaiseConvert(value, "integer");
        return rt::Variant(static_cast<long long>(result));
      }
      return rt::Variant(static_cast<long long>(value.AsInteger()));
    }
    if (IsFloatType(data_type_)) {
      if (text) {
        double result;
        if (!rt::TryStrToFloat(value.StringRef(), result)) RaiseConvert(value, "floating point");
        return rt::Variant(result);
      }
      return rt::Variant(value.AsFloat());
    }
    if (data_type_ == TFieldType::Boolean) return rt::Variant(value.AsBoolean());
    // Date and Time fields keep just their half of the value, so assigning a moment at 14:30 to a
    // Date field drops the 14:30.
    if (data_type_ == TFieldType::Date) return rt::Variant(rt::DateOf(value.AsDateTime()));
    if (data_type_ == TFieldType::Time) return rt::Variant(rt::TimeOf(value.AsDateTime()));
    if (data_type_ == TFieldType::DateTime) return rt::Variant(value.AsDateTime());
  } catch (const rt::EConvertError&) {
    RaiseConvert(value, IsIntegerType(data_type_) ? "integer"
                        : IsFloatType(data_type_) ? "floating point"
                        : IsDateType(data_type_)  ? "date"
                                                  : "boolean");
  }
  // Types without a branch above are passed on unconverted.
  return value;
}

void TField::SetValue(const rt::Variant& value) {
  data_set_->AssignValue(*this, Convert(value));
}
void TField::SetAsString(const std::string& value) {
  SetValue(rt::Variant(value));
}
void TField::SetAsInteger(int64_t value) {
  // int64_t is long on some platforms and long long on others; the cast gives the Variant the same
  // type on both.
  SetValue(rt::Variant(static_cast<long long>(value)));
}
void TField::SetAsFloat(double value) {
  SetValue(rt::Variant(value));
}
void TField::SetAsBoolean(bool value) {
  SetValue(rt::Variant(value));
}
void TField::SetAsDateTime(rt::TDateTime value) {
  SetValue(rt::Variant(value));
}
void TField::Clear() {
  SetValue(rt::Variant::Null());
}

rt::Variant TField::OldValue() const {
  return data_set_->OldValueOf(*this);
}

std::string TField::FormatValue(const rt::Variant& value) const {
  if (value.IsNullOrEmpty()) return "";
  if (IsNumberType(data_type_)) {
    // A display format takes precedence over the money format, which applies only to Currency
    // fields without one. Text and Boolean values ignore the display format.
    if (!display_format_.empty()) return rt::FormatFloat(display_format_, value.AsFloat());
    if (data_type_ == TFieldType::Currency) return rt::FormatMoney(value.AsFloat());
    return value.AsString();
  }
  if (IsDateType(data_type_) && !display_format_.empty())
    return rt::FormatDateTime(display_format_, value.AsDateTime());
  return value.AsString();
}

std::string TField::DisplayText() const {
  if (OnGetText) {
    std::string text = FormatValue(Value());
    // The handler starts from the formatted text, and whatever it leaves in the string is
    // returned. True marks a request for display; Text() passes false.
    OnGetText(const_cast<TField&>(*this), text, true);
    return text;
  }
  return FormatValue(Value());
}

std::string TField::Text() const {
  if (OnGetText) {
    // Starts from the plain value, so the display format does not get into this text.
    std::string text = AsString();
    OnGetText(const_cast<TField&>(*this), text, false);
    return text;
  }
  return AsString();
}

void TField::SetText(const std::string& text) {
  if (OnSetText) {
    // The handler replaces the assignment entirely: unless it sets a value itself, the field stays
    // unchanged. Calling SetText from inside it would recurse, whereas SetAsString does not come
    // back here.
    OnSetText(*this, text);
    return;
  }
  SetAsString(text);
}

}  // namespace data
