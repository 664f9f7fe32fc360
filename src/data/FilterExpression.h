// A data set's filter text compiled once into a tree whose field operands
// know their storage column, so that testing a row reads its cells directly.
// Internal to the data layer.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "data/DataSet.h"

namespace data {

namespace filter {

struct Operand {
  const TField* field = nullptr;  // null: a literal
  rt::Variant literal;
  double number = 0;     // the literal as a number, when numeric compares use it
  bool partial = false;  // text literal ending in '*': a prefix
  std::string prefix;
};
enum class Op { Equal, NotEqual, Less, Greater, LessEqual, GreaterEqual, IsNull, IsNotNull };
struct Node {
  enum class Kind { And, Or, Not, Compare } kind = Kind::Compare;
  std::vector<std::unique_ptr<Node>> children;
  Op op = Op::Equal;
  Operand left, right;
};

// A literal or search value compared with a numeric field (numbers, dates,
// Booleans), as a number: dates read as the field reads text ("01/02/2024"),
// Booleans as 1 or 0. Raises rt::EConvertError when the value is none of these.
double NumberForField(const TField& field, const rt::Variant& value);

}  // namespace filter

class TDataSet::FilterExpression {
 public:
  // Raises rt::Exception "Filter expression: <what>" on malformed text and
  // the data set's "Field 'X' not found" on an unknown field.
  FilterExpression(TDataSet& dataSet, const std::string& text, TFilterOptions options);
  ~FilterExpression();

  bool Matches(int64_t row) const;

 private:
  using Node = filter::Node;
  using Operand = filter::Operand;

  bool Evaluate(const Node& node, int64_t row) const;
  bool Compare(const Node& node, int64_t row) const;
  const rt::Variant& Read(const Operand& operand, int64_t row) const;

  TDataSet& data_set_;
  TFilterOptions options_;
  std::unique_ptr<Node> root_;
  bool needs_record_ = false;  // a calculated or lookup field is compared
};

}  // namespace data
