// Typed input parameters of a statement, found by name without regard to case
// or by position. A client data set sends them to the application server with
// its statement; the server binds them, never splices them into the text.
#pragma once

#include <deque>
#include <string>

#include "data/FieldType.h"
#include "rt/Variant.h"

namespace data {

struct TParam {
  std::string Name;
  TFieldType DataType = TFieldType::Unknown;
  rt::Variant Value;

  bool IsNull() const { return Value.IsNullOrEmpty(); }
  std::string AsString() const { return Value.AsString(); }
  int64_t AsInteger() const { return Value.AsInteger(); }
  double AsFloat() const { return Value.AsFloat(); }
  rt::TDateTime AsDateTime() const { return Value.AsDateTime(); }
  // Setting a typed value also fixes the parameter's type.
  void SetAsString(const std::string& v) {
    DataType = TFieldType::String;
    Value = v;
  }
  void SetAsInteger(int64_t v) {
    DataType = TFieldType::Integer;
    Value = v;
  }
  void SetAsSmallInt(int64_t v) {
    DataType = TFieldType::SmallInt;
    Value = v;
  }
  void SetAsFloat(double v) {
    DataType = TFieldType::Float;
    Value = v;
  }
  void SetAsDateTime(rt::TDateTime v) {
    DataType = TFieldType::DateTime;
    Value = v;
  }
  void SetAsDate(rt::TDateTime v) {
    DataType = TFieldType::Date;
    Value = v;
  }
  void Clear() { Value = rt::Variant::Null(); }
};

// A reference to a parameter stays valid while later ones are added; only
// Clear ends it.
class TParams {
 public:
  // Adds a parameter; its name must not already be in the list.
  TParam& CreateParam(TFieldType type, const std::string& name);
  // Raises rt::Exception "Parameter '<name>' not found" when missing.
  TParam& ParamByName(const std::string& name);
  const TParam& ParamByName(const std::string& name) const;
  // nullptr when missing.
  TParam* FindParam(const std::string& name);
  const TParam* FindParam(const std::string& name) const;
  // The parameter named, added untyped when missing.
  TParam& Ensure(const std::string& name);

  TParam& operator[](size_t index) { return items_.at(index); }
  const TParam& operator[](size_t index) const { return items_.at(index); }
  size_t Count() const { return items_.size(); }
  void Clear() { items_.clear(); }
  auto begin() { return items_.begin(); }
  auto end() { return items_.end(); }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

 private:
  std::deque<TParam> items_;
};

}  // namespace data
