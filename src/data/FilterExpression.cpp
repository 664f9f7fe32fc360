/*
 * Compiles filter text into a tree and tests rows against it. The constructor runs the parser,
 * which pulls tokens from the lexer one at a time and binds names to the data set's fields, and
 * then converts literals set against numeric fields. Matches walks the tree for one row, reading
 * cells straight from storage, or through the data set's current values when the text names a
 * calculated or lookup field.
 */
#include "data/FilterExpression.h"

#include <cctype>

#include "rt/Exception.h"
#include "rt/Text.h"

namespace data {
namespace {

enum class TokenKind { End, Name, Text, Number, Symbol };

struct Token {
  TokenKind kind = TokenKind::End;
  std::string text;
};

// Bytes from 0x80 up count as name characters, so accented UTF-8 names need no brackets. The cast
// keeps isalnum defined for bytes a signed char holds as negative.
bool IsNameChar(char c) {
  const unsigned char u = static_cast<unsigned char>(c);
  return std::isalnum(u) || c == '_' || u >= 0x80;
}

// Keeps a reference to the text, which must outlive it; FilterExpression uses its parser only
// inside the constructor, while the argument is alive.
class Lexer {
 public:
  explicit Lexer(const std::string& text) : text_(text) {}

  Token Next() {
    while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_]))) ++pos_;
    Token t;
    if (pos_ >= text_.size()) return t;
    const char c = text_[pos_];
    if (c == '\'') {
      t.kind = TokenKind::Text;
      ++pos_;
      while (true) {
        if (pos_ >= text_.size()) Fail("unterminated text");
        if (text_[pos_] == '\'') {
          // A doubled quote stands for one quote and the text goes on: 'it''s' yields it's.
          if (pos_ + 1 < text_.size() && text_[pos_ + 1] == '\'') {
            t.text += '\'';
            pos_ += 2;
            continue;
          }
          ++pos_;
          break;
        }
        t.text += text_[pos_++];
      }
    } else if (c == '[') {
      t.kind = TokenKind::Name;
      const size_t close = text_.find(']', pos_);
      if (close == std::string::npos) Fail("missing ]");
      t.text = text_.substr(pos_ + 1, close - pos_ - 1);
      pos_ = close + 1;
    } else if (std::isdigit(static_cast<unsigned char>(c)) ||
               (c == '-' && pos_ + 1 < text_.size() &&
                std::isdigit(static_cast<unsigned char>(text_[pos_ + 1])))) {
      // A minus belongs to the number only when a digit follows directly, so "X>-5" yields X, >
      // and -5. An unbracketed name cannot begin with a digit, as it would land here.
      t.kind = TokenKind::Number;
      t.text += text_[pos_++];
      while (pos_ < text_.size() &&
             (std::isdigit(static_cast<unsigned char>(text_[pos_])) || text_[pos_] == '.'))
        t.text += text_[pos_++];
    } else if (IsNameChar(c)) {
      t.kind = TokenKind::Name;
      while (pos_ < text_.size() && IsNameChar(text_[pos_])) t.text += text_[pos_++];
    } else {
      t.kind = TokenKind::Symbol;
      t.text = c;
      ++pos_;
      if (pos_ < text_.size() && (c == '<' || c == '>' || c == '!')) {
        const char d = text_[pos_];
        if (d == '=' || (c == '<' && d == '>')) t.text += text_[pos_++];
      }
    }
    return t;
  }

  [[noreturn]] static void Fail(const std::string& what) {
    throw rt::Exception("Filter expression: " + what);
  }

 private:
  const std::string& text_;
  size_t pos_ = 0;
};

using filter::Node;
using filter::Op;
using filter::Operand;

bool IsKeyword(const Token& t, const char* word) {
  return t.kind == TokenKind::Name && rt::SameText(t.text, word);
}

// Recursive descent with one token of lookahead: current_ is the next token not yet consumed, and
// each parse method leaves it just after what it parsed. OR binds loosest, then AND, then NOT, so
// "A=1 OR B=2 AND C=3" groups as A=1 OR (B=2 AND C=3).
class Parser {
 public:
  Parser(const TDataSet& dataSet, const std::string& text) : data_set_(dataSet), lexer_(text) {
    Advance();
  }

  std::unique_ptr<Node> Parse() {
    auto node = ParseOr();
    // Leftover input is an error: "A=1 B=2" stops at B and raises.
    if (current_.kind != TokenKind::End) Lexer::Fail("unexpected '" + current_.text + "'");
    return node;
  }

  bool needs_record = false;

 private:
  void Advance() { current_ = lexer_.Next(); }

  std::unique_ptr<Node> Combine(Node::Kind kind, std::unique_ptr<Node> left,
                                std::unique_ptr<Node> right) {
    auto node = std::make_unique<Node>();
    node->kind = kind;
    node->children.push_back(std::move(left));
    node->children.push_back(std::move(right));
    return node;
  }

  std::unique_ptr<Node> ParseOr() {
    auto node = ParseAnd();
    // Each round makes the tree so far the left child, so three terms become Or(Or(a, b), c).
    while (IsKeyword(current_, "OR")) {
      Advance();
      node = Combine(Node::Kind::Or, std::move(node), ParseAnd());
    }
    return node;
  }

  std::unique_ptr<Node> ParseAnd() {
    auto node = ParseNot();
    while (IsKeyword(current_, "AND")) {
      Advance();
      node = Combine(Node::Kind::And, std::move(node), ParseNot());
    }
    return node;
  }

  std::unique_ptr<Node> ParseNot() {
    if (IsKeyword(current_, "NOT")) {
      Advance();
      auto node = std::make_unique<Node>();
      node->kind = Node::Kind::Not;
      // NOT takes just the next comparison or group: "NOT A=1 AND B=2" means (NOT A=1) AND B=2.
      node->children.push_back(ParseNot());
      return node;
    }
    if (current_.kind == TokenKind::Symbol && current_.text == "(") {
      Advance();
      auto node = ParseOr();
      if (current_.kind != TokenKind::Symbol || current_.text != ")") Lexer::Fail("missing )");
      Advance();
      return node;
    }
    return ParseComparison();
  }

  std::unique_ptr<Node> ParseComparison() {
    auto node = std::make_unique<Node>();
    node->left = ParseOperand();
    if (IsKeyword(current_, "IS")) {
      Advance();
      bool negated = false;
      if (IsKeyword(current_, "NOT")) {
        negated = true;
        Advance();
      }
      if (!IsKeyword(current_, "NULL")) Lexer::Fail("NULL expected after IS");
      Advance();
      node->op = negated ? Op::IsNotNull : Op::IsNull;
      return node;
    }
    if (current_.kind != TokenKind::Symbol) Lexer::Fail("comparison expected");
    static const struct {
      const char* text;
      Op op;
    } kOps[] = {{"=", Op::Equal},   {"<>", Op::NotEqual},  {"!=", Op::NotEqual},    {"<", Op::Less},
                {">", Op::Greater}, {"<=", Op::LessEqual}, {">=", Op::GreaterEqual}};
    bool found = false;
    for (const auto& entry : kOps)
      if (current_.text == entry.text) {
        node->op = entry.op;
        found = true;
      }
    if (!found) Lexer::Fail("unknown operator '" + current_.text + "'");
    Advance();
    node->right = ParseOperand();
    // A null on the right turns = and <> into null tests, because Compare answers false to an
    // ordinary comparison with null.
    if (node->right.field == nullptr && node->right.literal.IsNull()) {
      if (node->op == Op::Equal) node->op = Op::IsNull;
      if (node->op == Op::NotEqual) node->op = Op::IsNotNull;
    }
    // PrepareLiterals and the prefix test in Compare look for a literal on the right only, so one
    // on the left changes sides.
    if (node->left.field == nullptr) {
      std::swap(node->left, node->right);
      Mirror(*node);
    }
    return node;
  }

  // Keeps the field on the left: "1 < X" becomes "X > 1".
  static void Mirror(Node& node) {
    switch (node.op) {
      case Op::Less:
        node.op = Op::Greater;
        break;
      case Op::Greater:
        node.op = Op::Less;
        break;
      case Op::LessEqual:
        node.op = Op::GreaterEqual;
        break;
      case Op::GreaterEqual:
        node.op = Op::LessEqual;
        break;
      default:
        break;
    }
  }

  Operand ParseOperand() {
    Operand operand;
    switch (current_.kind) {
      case TokenKind::Name:
        if (IsKeyword(current_, "NULL")) {
          operand.literal = rt::Variant::Null();
        } else {
          operand.field = &data_set_.FieldByName(current_.text);
          if (operand.field->FieldKind() != TFieldKind::Data) needs_record = true;
        }
        break;
      case TokenKind::Text:
        operand.literal = rt::Variant(current_.text);
        // 'AB*' gets the prefix "AB", while the literal keeps its star for ordered comparisons and
        // for NoPartialCompare.
        if (!current_.text.empty() && current_.text.back() == '*') {
          operand.partial = true;
          operand.prefix = current_.text.substr(0, current_.text.size() - 1);
        }
        break;
      case TokenKind::Number:
        // The digits stay as typed, since against a text field they compare as text: there "9"
        // sorts after 10.
        operand.literal = rt::Variant(current_.text);
        operand.number = rt::StrToFloat(current_.text);
        break;
      default:
        Lexer::Fail(current_.kind == TokenKind::End ? "operand expected"
                                                    : "unexpected '" + current_.text + "'");
    }
    Advance();
    return operand;
  }

  const TDataSet& data_set_;
  Lexer lexer_;
  Token current_;
};

bool NumericField(const TField* field) {
  if (!field) return false;
  const TFieldType t = field->DataType();
  return IsIntegerType(t) || IsFloatType(t) || IsDateType(t) || t == TFieldType::Boolean;
}

// Converts the literal compared with a numeric field once.
void PrepareLiterals(Node& node) {
  for (auto& child : node.children) PrepareLiterals(*child);
  if (node.kind != Node::Kind::Compare || node.right.field || !NumericField(node.left.field))
    return;
  const rt::Variant& literal = node.right.literal;
  if (literal.IsNullOrEmpty()) return;
  // Converting while compiling saves the work per row, and a literal that does not fit the field's
  // type raises here instead of during a filter pass.
  node.right.number = filter::NumberForField(*node.left.field, literal);
}

// The text of a value, without a copy when it is stored as text.
std::string_view TextOf(const rt::Variant& value, std::string& scratch) {
  // The view points into the value or into scratch, so both must outlive it, and two values need
  // two scratch strings.
  if (value.kind() == rt::Variant::Kind::String) return value.StringRef();
  scratch = value.AsString();
  return scratch;
}

}  // namespace

// Must yield the same scale as AsFloat on a stored cell, because Compare sets the two against each
// other. Booleans and dates go first, since text such as "01/02/2024" is not a plain number.
double filter::NumberForField(const TField& field, const rt::Variant& value) {
  if (field.DataType() == TFieldType::Boolean) return value.AsBoolean() ? 1 : 0;
  if (IsDateType(field.DataType())) return value.AsDateTime().Value;
  return value.AsFloat();
}

TDataSet::FilterExpression::FilterExpression(TDataSet& dataSet, const std::string& text,
                                             TFilterOptions options)
    : data_set_(dataSet), options_(options) {
  Parser parser(dataSet, text);
  // Parsing comes first: it sets needs_record and puts literals on their final side.
  root_ = parser.Parse();
  needs_record_ = parser.needs_record;
  PrepareLiterals(*root_);
}

TDataSet::FilterExpression::~FilterExpression() = default;

bool TDataSet::FilterExpression::Matches(int64_t row) const {
  if (!needs_record_) return Evaluate(*root_, row);
  // The scope must live until Evaluate returns, as Read now takes current values and ignores row.
  RowScope scope(data_set_, row);
  return Evaluate(*root_, row);
}

bool TDataSet::FilterExpression::Evaluate(const Node& node, int64_t row) const {
  switch (node.kind) {
    case Node::Kind::And:
      return Evaluate(*node.children[0], row) && Evaluate(*node.children[1], row);
    case Node::Kind::Or:
      return Evaluate(*node.children[0], row) || Evaluate(*node.children[1], row);
    case Node::Kind::Not:
      // Logic is two-valued: for a null A, "A = 5" is false, so "NOT A = 5" matches although "A <>
      // 5" does not.
      return !Evaluate(*node.children[0], row);
    case Node::Kind::Compare:
      return Compare(node, row);
  }
  return false;
}

const rt::Variant& TDataSet::FilterExpression::Read(const Operand& operand, int64_t row) const {
  if (!operand.field) return operand.literal;
  if (needs_record_) return data_set_.CurrentValue(*operand.field);
  // Cells are row-major: with 5 columns, row 3 and column 2 give cell 17. The caller must pass an
  // existing row.
  return data_set_.cells_[row * data_set_.columns_.size() + operand.field->column_];
}

bool TDataSet::FilterExpression::Compare(const Node& node, int64_t row) const {
  using filter::Op;
  const rt::Variant& left = Read(node.left, row);
  // Null tests must precede the check below, which answers false for a null on either side.
  if (node.op == Op::IsNull) return left.IsNullOrEmpty();
  if (node.op == Op::IsNotNull) return !left.IsNullOrEmpty();
  const rt::Variant& right = Read(node.right, row);
  if (left.IsNullOrEmpty() || right.IsNullOrEmpty()) return false;
  int order;
  // The left field's type picks the path: a numeric field against a text field compares numbers, a
  // text field against a numeric one compares characters.
  if (NumericField(node.left.field)) {
    const double a = left.AsFloat();
    const double b = node.right.field ? right.AsFloat() : node.right.number;
    order = a < b ? -1 : (a > b ? 1 : 0);
  } else {
    std::string leftScratch, rightScratch;
    const std::string_view a = TextOf(left, leftScratch);
    if (!node.right.field && node.right.partial && !options_.NoPartialCompare &&
        (node.op == Op::Equal || node.op == Op::NotEqual)) {
      const bool starts = options_.CaseInsensitive ? rt::StartsText(node.right.prefix, a)
                                                   : a.starts_with(node.right.prefix);
      // For <> the result is reversed: with 'AB*' and the value "ABC", starts is true, so =
      // matches and <> does not.
      return (node.op == Op::Equal) == starts;
    }
    const std::string_view b = TextOf(right, rightScratch);
    order = options_.CaseInsensitive ? rt::CompareText(a, b) : a.compare(b);
  }
  switch (node.op) {
    case Op::Equal:
      return order == 0;
    case Op::NotEqual:
      return order != 0;
    case Op::Less:
      return order < 0;
    case Op::Greater:
      return order > 0;
    case Op::LessEqual:
      return order <= 0;
    case Op::GreaterEqual:
      return order >= 0;
    default:
      return false;
  }
}

}  // namespace data
