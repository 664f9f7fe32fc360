#include "appserver/Dialect.h"

#include <cstdint>
#include <cstdio>

#include "appserver/SqlTypes.h"
#include "rt/Exception.h"
#include "rt/Text.h"

namespace appserver {
namespace {

// ---- Dialect sections ------------------------------------------------------

bool MatchText(std::string_view text, size_t at, std::string_view word) {
  return text.size() - at >= word.size() && rt::SameText(text.substr(at, word.size()), word);
}

// Length of the string literal, quoted name or comment that starts at `at`,
// or 0 when none does. Dialect markers inside them are text, not markers.
size_t OpaqueLength(std::string_view text, size_t at) {
  const char c = text[at];
  if (c == '\'' || c == '"' || c == '[') {
    const char close = c == '[' ? ']' : c;
    for (size_t i = at + 1; i < text.size(); ++i) {
      if (text[i] != close) continue;
      if (close != ']' && i + 1 < text.size() && text[i + 1] == close) {
        ++i;
        continue;
      }
      return i + 1 - at;
    }
    return text.size() - at;
  }
  if (c == '-' && at + 1 < text.size() && text[at + 1] == '-') {
    const size_t end = text.find('\n', at);
    return (end == std::string_view::npos ? text.size() : end) - at;
  }
  if (c == '/' && at + 1 < text.size() && text[at + 1] == '*') {
    const size_t end = text.find("*/", at + 2);
    return (end == std::string_view::npos ? text.size() : end + 2) - at;
  }
  return 0;
}

// Resolves {IF MSSQL}...{FI} (kept) and {IF other}...{FI} (dropped), reading
// markers only outside string literals, quoted names and comments.
std::string ResolveSections(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::string dialect;
  bool inSection = false;
  bool keep = true;
  size_t i = 0;
  while (i < text.size()) {
    if (const size_t n = OpaqueLength(text, i)) {
      if (keep) out.append(text.substr(i, n));
      i += n;
      continue;
    }
    if (text[i] == '{' && !inSection && MatchText(text, i, "{IF ")) {
      const size_t close = text.find('}', i);
      if (close == std::string_view::npos) throw rt::Exception("Unterminated {IF} section in SQL");
      dialect = rt::Trim(text.substr(i + 4, close - i - 4));
      inSection = true;
      keep = rt::SameText(dialect, "MSSQL");
      i = close + 1;
      continue;
    }
    if (text[i] == '{' && inSection && MatchText(text, i, "{FI}")) {
      inSection = false;
      keep = true;
      i += 4;
      continue;
    }
    if (keep) out += text[i];
    ++i;
  }
  if (inSection) throw rt::Exception("{IF " + dialect + "} section without {FI} in SQL");
  return out;
}

// ---- Tokens ----------------------------------------------------------------

enum class Tok : uint8_t { Space, Word, Number, Literal, Param, Punct };

struct Token {
  Tok Kind;
  std::string_view Text;
};

bool IsWordChar(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '$' || c == '#' || c == '@' || c >= 0x80;
}

std::vector<Token> Tokenize(std::string_view s) {
  std::vector<Token> tokens;
  size_t i = 0;
  auto add = [&](Tok kind, size_t from) { tokens.push_back({kind, s.substr(from, i - from)}); };
  while (i < s.size()) {
    const size_t from = i;
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c <= ' ') {
      while (i < s.size() && static_cast<unsigned char>(s[i]) <= ' ') ++i;
      add(Tok::Space, from);
    } else if (c == '-' && i + 1 < s.size() && s[i + 1] == '-') {
      while (i < s.size() && s[i] != '\n') ++i;
      add(Tok::Space, from);
    } else if (c == '/' && i + 1 < s.size() && s[i + 1] == '*') {
      const size_t end = s.find("*/", i + 2);
      i = end == std::string_view::npos ? s.size() : end + 2;
      add(Tok::Space, from);
    } else if (c == '\'' || c == '"' || c == '[') {
      const char close = c == '[' ? ']' : static_cast<char>(c);
      ++i;
      while (i < s.size()) {
        if (s[i] == close) {
          if (i + 1 < s.size() && s[i + 1] == close && c != '[') {
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        ++i;
      }
      add(Tok::Literal, from);
    } else if (c == ':' && i + 1 < s.size() && IsWordChar(static_cast<unsigned char>(s[i + 1]))) {
      ++i;
      while (i < s.size() && IsWordChar(static_cast<unsigned char>(s[i]))) ++i;
      add(Tok::Param, from);
    } else if (c >= '0' && c <= '9') {
      while (i < s.size() && (IsWordChar(static_cast<unsigned char>(s[i])) || s[i] == '.')) ++i;
      add(Tok::Number, from);
    } else if (IsWordChar(c)) {
      while (i < s.size() && IsWordChar(static_cast<unsigned char>(s[i]))) ++i;
      add(Tok::Word, from);
    } else {
      ++i;
      add(Tok::Punct, from);
    }
  }
  return tokens;
}

bool IsWord(const Token& t, std::string_view word) {
  return t.Kind == Tok::Word && rt::SameText(t.Text, word);
}
bool IsPunct(const Token& t, char c) {
  return t.Kind == Tok::Punct && t.Text.size() == 1 && t.Text[0] == c;
}

// How PostgreSQL converts to a type of the suite's database: a strict
// conversion function of the server (PgSchema.h) and the arguments that
// follow the value, or a plain CAST and its " AS type".
struct PostgresCast {
  std::string Function;
  std::string Tail;
};

PostgresCast PostgresCastOf(const std::string& type) {
  const size_t open = type.find('(');
  const std::string name = rt::UpperCase(type.substr(0, open));
  const std::string size = open == std::string::npos ? std::string() : type.substr(open);
  switch (ClassifySqlType(type).Cast) {
    case TypeClass::Integer: {
      const char* range = name == "BIGINT"     ? "-9223372036854775807, 9223372036854775807"
                          : name == "SMALLINT" ? "-32768, 32767"
                          : name == "TINYINT"  ? "0, 255"
                                               : "-2147483648, 2147483647";
      return {"zn_cast_integer", ", '" + rt::LowerCase(name) + "', " + range};
    }
    case TypeClass::Decimal: {
      int precision = 18, scale = 0;
      if (!size.empty()) std::sscanf(size.c_str(), "(%d,%d", &precision, &scale);
      return {"zn_cast_decimal", ", " + std::to_string(precision) + ", " + std::to_string(scale)};
    }
    case TypeClass::Float:
      return {"zn_cast_float", ""};
    case TypeClass::Date:
      return {"zn_cast_date", ""};
    case TypeClass::Text:
      return {"CAST", size.empty() ? " AS citext" : " AS varchar" + size};
    case TypeClass::Unknown:
      break;
  }
  return {"CAST", " AS " + type};
}

bool IsComparison(const Token& t) {
  return t.Kind == Tok::Punct &&
         (t.Text[0] == '=' || t.Text[0] == '<' || t.Text[0] == '>' || t.Text[0] == '!');
}

// ---- Rewriting ---------------------------------------------------------------

class Translator {
 public:
  Translator(std::vector<Token> tokens, const std::vector<std::string>& attached,
             SqlDialect dialect)
      : tokens_(std::move(tokens)),
        attached_(attached),
        postgres_(dialect == SqlDialect::Postgres) {}

  TranslatedSql Run() {
    frames_.push_back({});
    for (i_ = 0; i_ < tokens_.size(); ++i_) {
      if (!pendingCasts_.empty() && i_ == pendingCasts_.back().As) FinishCast();
      Step();
    }
    CloseStatement();
    if (usesClock_) {
      result_.ClockParam = static_cast<int>(result_.ParamNames.size()) + 1;
      out_ = rt::ReplaceAll(out_, kClockMark, "$" + std::to_string(result_.ClockParam));
    }
    result_.Text = std::move(out_);
    return std::move(result_);
  }

 private:
  // One level of parentheses (the statement itself is level 0); `Limit` is the
  // TOP count of a SELECT at this level, written when the level closes.
  struct Frame {
    std::string Limit;
  };

  // Index of the next token that is not blank or comment, or tokens_.size().
  size_t Next(size_t from) const {
    while (from < tokens_.size() && tokens_[from].Kind == Tok::Space) ++from;
    return from;
  }
  bool NextIsPunct(size_t from, char c) const {
    const size_t n = Next(from);
    return n < tokens_.size() && IsPunct(tokens_[n], c);
  }

  void Step() {
    const Token& t = tokens_[i_];
    if (t.Kind != Tok::Space) {
      const bool comparison = IsComparison(t);
      StepToken(t);
      afterComparison_ = comparison;
      return;
    }
    out_.append(t.Text);
  }

  void StepToken(const Token& t) {
    switch (t.Kind) {
      case Tok::Space:
      case Tok::Number:
        out_.append(t.Text);
        return;
      case Tok::Literal:
        return Literal(t);
      case Tok::Param:
        return Param(t);
      case Tok::Punct:
        return Punct(t);
      case Tok::Word:
        return Word(t);
    }
  }

  void Punct(const Token& t) {
    if (IsPunct(t, '(')) {
      frames_.push_back({});
    } else if (IsPunct(t, ')')) {
      if (frames_.size() > 1) {
        WriteLimit(frames_.back());
        frames_.pop_back();
      }
    } else if (IsPunct(t, ';')) {
      CloseStatement();
      statementStart_ = true;
      out_.append(t.Text);
      return;
    }
    out_.append(t.Text);
    MarkContent();
  }

  void MarkContent() {
    if (!inStatement_) {
      inStatement_ = true;
      ++result_.StatementCount;
    }
  }

  void CloseStatement() {
    while (frames_.size() > 1) frames_.pop_back();
    WriteLimit(frames_.back());
    inStatement_ = false;
  }

  void WriteLimit(Frame& frame) {
    if (frame.Limit.empty()) return;
    // On a line of its own, so that a line comment before it cannot swallow it.
    out_.append("\nLIMIT ").append(frame.Limit);
    frame.Limit.clear();
  }

  void Param(const Token& t) {
    const std::string_view name = t.Text.substr(1);
    size_t index = 0;
    while (index < result_.ParamNames.size() && !rt::SameText(result_.ParamNames[index], name))
      ++index;
    if (index == result_.ParamNames.size()) result_.ParamNames.emplace_back(name);
    out_.append(postgres_ ? "$" : "?").append(std::to_string(index + 1));
    MarkContent();
  }

  // A quoted name: names compare without regard to case, as on the suite's
  // database, so PostgreSQL gets it in the lower case its plain names fold
  // to, in double quotes.
  void Literal(const Token& t) {
    if (postgres_ && t.Text[0] == '\'' && (afterComparison_ || NextIsComparison(i_ + 1)))
      return ComparedText(t);
    if (!postgres_ || t.Text[0] == '\'') return void(out_.append(t.Text));
    const std::string_view inner = t.Text.substr(1, t.Text.size() >= 2 ? t.Text.size() - 2 : 0);
    out_.append("\"").append(rt::LowerCase(rt::ReplaceAll(inner, "\"\"", "\""))).append("\"");
  }

  // A text compared with = < > or <>: its trailing blanks do not count, as
  // on the suite's database.
  void ComparedText(const Token& t) {
    std::string_view inner = t.Text.substr(1, t.Text.size() >= 2 ? t.Text.size() - 2 : 0);
    while (!inner.empty() && inner.back() == ' ') inner.remove_suffix(1);
    out_.append("'").append(inner).append("'");
  }

  bool NextIsComparison(size_t from) const {
    const size_t n = Next(from);
    return n < tokens_.size() && IsComparison(tokens_[n]);
  }

  void Word(const Token& t) {
    const bool first = statementStart_;
    statementStart_ = false;
    MarkContent();
    if (IsWord(t, "SELECT")) return Select(t);
    if (first && IsWord(t, "DELETE")) return Delete(t);
    if (IsWord(t, "CAST") && NextIsPunct(i_ + 1, '(')) return Cast();
    if (IsWord(t, "CONVERT") && NextIsPunct(i_ + 1, '(')) return Convert();
    if (IsWord(t, "ISNULL") && NextIsPunct(i_ + 1, '('))
      return void(out_.append(postgres_ ? "COALESCE" : "IFNULL"));
    if (postgres_ && IsWord(t, "GETDATE") && NextIsPunct(i_ + 1, '(')) return ClockValue();
    if (postgres_ && IsWord(t, "COLLATE")) return SkipCollation();
    if (IsAttachedPrefix()) return;
    out_.append(t.Text);
  }

  // SELECT [DISTINCT] TOP n: drop "TOP n" and remember n for this level.
  void Select(const Token& t) {
    out_.append(t.Text);
    size_t n = Next(i_ + 1);
    if (n < tokens_.size() && IsWord(tokens_[n], "DISTINCT")) n = Next(n + 1);
    if (n >= tokens_.size() || !IsWord(tokens_[n], "TOP")) return;
    size_t count = Next(n + 1);
    bool paren = false;
    if (count < tokens_.size() && IsPunct(tokens_[count], '('))
      paren = true, count = Next(count + 1);
    if (count >= tokens_.size() || tokens_[count].Kind != Tok::Number) return;
    size_t last = count;
    if (paren) {
      last = Next(count + 1);
      if (last >= tokens_.size() || !IsPunct(tokens_[last], ')')) return;
    }
    // Copy what stands between SELECT and TOP (blanks, DISTINCT), skip TOP n.
    for (size_t k = i_ + 1; k < n; ++k) out_.append(tokens_[k].Text);
    frames_.back().Limit = std::string(tokens_[count].Text);
    i_ = last;
  }

  void Delete(const Token& t) {
    out_.append(t.Text);
    const size_t n = Next(i_ + 1);
    if (n < tokens_.size() && !IsWord(tokens_[n], "FROM")) out_.append(" FROM");
  }

  // Text of tokens [from, to) without blanks and comments.
  std::string Compact(size_t from, size_t to) const {
    std::string text;
    for (size_t k = from; k < to; ++k)
      if (tokens_[k].Kind != Tok::Space) text.append(tokens_[k].Text);
    return text;
  }

  // Index of the ")" closing the "(" at `open`, or of the first "," at its
  // level when `stopAtComma`; tokens_.size() when there is none.
  size_t Closing(size_t open, bool stopAtComma, std::string_view stopWord = {}) const {
    int depth = 0;
    for (size_t k = open; k < tokens_.size(); ++k) {
      const Token& t = tokens_[k];
      if (IsPunct(t, '(')) ++depth;
      if (IsPunct(t, ')') && --depth == 0) return k;
      if (depth == 1 && stopAtComma && IsPunct(t, ',')) return k;
      if (depth == 1 && !stopWord.empty() && IsWord(t, stopWord)) return k;
    }
    return tokens_.size();
  }

  // CAST(x AS type) -> ZN_CAST(x, 'type'). The expression x is rewritten as
  // usual; the type is taken whole.
  void Cast() {
    const size_t open = Next(i_ + 1);
    const size_t as = Closing(open, false, "AS");
    if (as >= tokens_.size() || !IsWord(tokens_[as], "AS")) return void(out_.append("CAST"));
    const size_t close = Closing(open, false);
    if (close >= tokens_.size()) return void(out_.append("CAST"));
    pendingCasts_.push_back({as, close, Compact(as + 1, close)});
    out_.append(postgres_ ? PostgresCastOf(pendingCasts_.back().Type).Function : "ZN_CAST");
  }

  // CONVERT(type, x [, style]) -> ZN_CONVERT('type', x [, style]).
  void Convert() {
    const size_t open = Next(i_ + 1);
    const size_t comma = Closing(open, true);
    if (comma >= tokens_.size() || !IsPunct(tokens_[comma], ','))
      return void(out_.append("CONVERT"));
    if (postgres_) return ConvertAsCast(open, comma);
    out_.append("ZN_CONVERT('").append(Compact(open + 1, comma)).append("',");
    frames_.push_back({});
    i_ = comma;
  }

  // CONVERT(type, x [, style]) -> the conversion of CAST(x AS type); the
  // style of a number or a text changes nothing.
  void ConvertAsCast(size_t open, size_t comma) {
    const size_t close = Closing(open, false);
    if (close >= tokens_.size()) return void(out_.append("CONVERT"));
    size_t end = close;
    int depth = 0;
    for (size_t k = comma + 1; k < close; ++k) {
      if (IsPunct(tokens_[k], '(')) ++depth;
      if (IsPunct(tokens_[k], ')')) --depth;
      if (depth == 0 && IsPunct(tokens_[k], ',')) {
        end = k;
        break;
      }
    }
    pendingCasts_.push_back({end, close, Compact(open + 1, comma)});
    out_.append(PostgresCastOf(pendingCasts_.back().Type).Function).append("(");
    frames_.push_back({});
    i_ = comma;
  }

  // GETDATE() -> the server's clock, bound as a parameter of its own.
  void ClockValue() {
    const size_t open = Next(i_ + 1);
    const size_t close = Next(open + 1);
    if (close >= tokens_.size() || !IsPunct(tokens_[close], ')'))
      return void(out_.append(tokens_[i_].Text));
    usesClock_ = true;
    out_.append("CAST(").append(kClockMark).append(" AS timestamp(3))");
    i_ = close;
  }

  // x COLLATE name -> x::citext: compared without regard to case, as the
  // columns of text are.
  void SkipCollation() {
    const size_t name = Next(i_ + 1);
    if (name < tokens_.size() && tokens_[name].Kind == Tok::Word) i_ = name;
    out_.append("::citext");
  }

  // At the AS of the innermost open CAST: write the type as the second
  // argument and go on at the CAST's ")".
  void FinishCast() {
    const PendingCast cast = pendingCasts_.back();
    pendingCasts_.pop_back();
    if (postgres_)
      out_.append(PostgresCastOf(cast.Type).Tail);
    else
      out_.append(", '").append(rt::ReplaceAll(cast.Type, "'", "''")).append("'");
    i_ = cast.Close;
  }

  // DB.dbo. of an attached database: write "DB." and skip "dbo.".
  bool IsAttachedPrefix() {
    const Token& t = tokens_[i_];
    bool attached = false;
    for (const std::string& name : attached_) attached = attached || rt::SameText(name, t.Text);
    if (!attached || i_ + 4 >= tokens_.size() || !IsPunct(tokens_[i_ + 1], '.') ||
        !IsWord(tokens_[i_ + 2], "dbo") || !IsPunct(tokens_[i_ + 3], '.'))
      return false;
    out_.append(t.Text).append(".");
    i_ += 3;
    return true;
  }

 private:
  struct PendingCast {
    size_t As;
    size_t Close;
    std::string Type;
  };

  // Stands for the clock's placeholder until the parameters are counted.
  static constexpr std::string_view kClockMark = "\x01";

  std::vector<Token> tokens_;
  const std::vector<std::string>& attached_;
  bool postgres_;
  bool usesClock_ = false;
  bool afterComparison_ = false;
  std::vector<Frame> frames_;
  std::vector<PendingCast> pendingCasts_;
  std::string out_;
  TranslatedSql result_;
  size_t i_ = 0;
  bool statementStart_ = true;
  bool inStatement_ = false;
};

}  // namespace

TranslatedSql TranslateSql(std::string_view text, const std::vector<std::string>& attachedDatabases,
                           SqlDialect dialect) {
  const std::string resolved = ResolveSections(text);
  return Translator(Tokenize(resolved), attachedDatabases, dialect).Run();
}

}  // namespace appserver
