/*
 * Analyses one SQL statement through its token lists: finds the main table and select fields, cuts
 * the text into clauses, and writes the statement back with columns qualified and extra joins
 * inserted. The text must be set and parsed with LastToken before tables, fields or clauses are
 * asked for. SQLParsed is the centre: it registers the tables with the dictionary, walks the token
 * chain adding prefixes, then lets a second parser split that result so the joins land between the
 * right clauses. While field completion is on, the clause methods read their text from SQLParsed
 * too. The statement's table and field lists are walked with a cursor they hold themselves.
 */
#include "sqlparser/ZSQLParser.h"

#include <algorithm>
#include <unordered_map>

#include "rt/Text.h"

namespace sqlparser {

using qpsql::TqpSQLTokenObj;
using namespace std::literals;

namespace {

// The first of these words marks where the join part starts. The join types stand beside JOIN so
// that the cut falls before the type: "a LEFT JOIN b" is cut after "a".
const std::initializer_list<std::u16string_view> kJoinWords = {u"INNER", u"RIGHT", u"LEFT",
                                                               u"OUTER", u"JOIN"};

// NUL counts because PosToken adds one as an artificial edge. A period splits words, so "v.id" is
// two; operators such as = do not, so "a=b" is one.
bool IsPosDelimiter(char16_t c) {
  switch (c) {
    case 0:
    case u'\t':
    case u'\n':
    case u'\r':
    case u' ':
    case u'(':
    case u')':
    case u',':
    case u'-':
    case u'.':
      return true;
    default:
      return false;
  }
}

// Folds a to z alone and keeps the length, so a position found in the result also holds in the
// argument.
std::u16string Upper(std::u16string_view text) {
  std::u16string out(text);
  for (char16_t& c : out) {
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
  }
  return out;
}

// Strips everything up to the space character, so tabs, line breaks and NULs go too. A text of
// blanks gives "", which callers use as the sign of an absent clause or alias.
std::u16string Trim(std::u16string_view text) {
  size_t start = 0;
  size_t end = text.size();
  while (start < end && text[start] <= u' ') ++start;
  while (end > start && text[end - 1] <= u' ') --end;
  return std::u16string(text.substr(start, end - start));
}

bool WordMatches(std::u16string_view word, std::initializer_list<std::u16string_view> tokens) {
  const std::u16string key = Upper(Trim(word));
  for (std::u16string_view token : tokens) {
    if (key == Upper(Trim(token))) return true;
  }
  return false;
}

std::string Utf8(std::u16string_view text) {
  return rt::Utf16ToUtf8(text);
}
std::u16string Utf16(std::string_view text) {
  return rt::Utf8ToUtf16(text);
}

// A text put into a pattern as it stands.
std::u16string Literal(std::u16string_view text) {
  std::u16string out = u"\\Q";
  for (size_t i = 0; i < text.size(); ++i) {
    // A \E inside the text would end the quoting early. The quote is closed, the backslash and E
    // are written escaped, and the quote is reopened: a\Eb becomes \Qa\E\\E\Qb\E.
    if (text[i] == u'\\' && i + 1 < text.size() && text[i + 1] == u'E') {
      out += u"\\E\\\\E\\Q";
      ++i;
    } else {
      out += text[i];
    }
  }
  return out + u"\\E";
}

bool Matches(std::u16string_view value, std::u16string_view pattern) {
  return qpsql::TqpBasicSQLParser::regexMatch(value, pattern);
}

// The main table's FROM pattern: FROM, the name, and the alias when there is
// one.
std::u16string FromPattern(const std::u16string& name, const std::u16string& alias) {
  // The closing \b keeps "ventas" from matching inside "ventas2", and \s+ accepts line breaks
  // between the words.
  std::u16string pattern = u"\\bFROM\\b\\s+\\b" + Literal(name) + u"\\b";
  if (!Trim(alias).empty()) pattern += u"\\s+\\b" + Literal(alias) + u"\\b";
  return pattern;
}

// The text up to the first WHERE, GROUP, HAVING or ORDER outside
// parentheses: the clauses the rebuild writes from the parsed statement
// itself, so that none is written twice and a sub-select's WHERE does not end
// the text early.
std::u16string CutBeforeTrailingClauses(const std::u16string& text) {
  int depth = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c == u'(') ++depth;
    // A stray ")" leaves the depth at 0; a negative depth would let a later "(" count as top
    // level.
    if (c == u')' && depth > 0) --depth;
    // A word can begin only at the start of the text or after a delimiter, so "REORDER" is not
    // taken for ORDER.
    if (depth > 0 || (i > 0 && !IsPosDelimiter(text[i - 1]))) continue;
    for (std::u16string_view word : {u"WHERE"sv, u"GROUP"sv, u"HAVING"sv, u"ORDER"sv}) {
      // Also keeps `end` within the text, which the reads below depend on. "ORDERS" passes this
      // test but fails the next, since an S follows the word.
      if (text.size() - i < word.size()) continue;
      const size_t end = i + word.size();
      if (Upper(text.substr(i, word.size())) == word &&
          (end == text.size() || IsPosDelimiter(text[end]))) {
        return Trim(text.substr(0, i));
      }
    }
  }
  return Trim(text);
}

// Accepts both LF and CRLF ends. An empty text gives one empty line, and a final line break gives
// an empty last line.
std::vector<std::u16string> SplitLines(const std::u16string& text) {
  std::vector<std::u16string> lines;
  size_t start = 0;
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == u'\n') {
      size_t end = i;
      if (end > start && text[end - 1] == u'\r') --end;
      lines.push_back(text.substr(start, end - start));
      start = i + 1;
    }
  }
  return lines;
}

// Writes CRLF between lines, so a text that goes through SplitLines and back comes out with
// uniform line ends.
std::u16string JoinLines(const std::vector<std::u16string>& lines) {
  std::u16string text;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) text += u"\r\n";
    text += lines[i];
  }
  return text;
}

// A pattern that, once it matches a growing text, matches it for good:
// asked only of the text's new end (with enough of what came before for a
// match to span it), so that following the text stays linear.
class StickyMatch {
 public:
  explicit StickyMatch(std::u16string pattern) : pattern_(std::move(pattern)) {}
  // Between calls the text may only be appended to: a change is noticed by its length alone, and
  // after the first match the answer stays true without another look.
  bool Holds(const std::u16string& text) {
    if (holds_ || text.size() == checked_) return holds_;
    // With 1000 characters already looked at, the next look starts at 744. A match has to fit into
    // this overlap plus the newly added text.
    const size_t from = checked_ > kOverlap ? checked_ - kOverlap : 0;
    holds_ = Matches(std::u16string_view(text).substr(from), pattern_);
    checked_ = text.size();
    return holds_;
  }

 private:
  static constexpr size_t kOverlap = 256;
  std::u16string pattern_;
  size_t checked_ = 0;
  bool holds_ = false;
};

}  // namespace

// ---- clause texts ---------------------------------------------------------------

std::u16string TZSQLParserClauses::StatementText() {
  // With completion on, this runs the whole completion again at each call, so the methods below
  // keep the text in a local. Without a SELECT statement the plain form is "".
  return owner_.CompleteFieldNames() ? owner_.SQLParsed()
                                     : (owner_.Select() ? owner_.Select()->AsString() : u"");
}

// The clause as parsed, without its keyword, which RebuildWithJoins puts back; "" when there is no
// SELECT or no such clause. The three methods below follow the same rule.
std::u16string TZSQLParserClauses::WhereString() {
  qpsql::TqpSelectSQLStatement* stm = owner_.Select();
  return stm && stm->WhereClause() ? stm->WhereClause()->GetAsString() : u"";
}

std::u16string TZSQLParserClauses::GroupByString() {
  qpsql::TqpSelectSQLStatement* stm = owner_.Select();
  return stm && stm->GroupByClause() ? stm->GroupByClause()->GetAsString() : u"";
}

std::u16string TZSQLParserClauses::HavingString() {
  qpsql::TqpSelectSQLStatement* stm = owner_.Select();
  return stm && stm->HavingClause() ? stm->HavingClause()->GetAsString() : u"";
}

std::u16string TZSQLParserClauses::OrderByString() {
  qpsql::TqpSelectSQLStatement* stm = owner_.Select();
  return stm && stm->OrderByClause() ? stm->OrderByClause()->GetAsString() : u"";
}

// Gives the number of characters before WHERE or ORDER. In "SELECT a FROM t WHERE x = 1" the
// condition is found at offset 22, WHERE lies at position 17 before it, and the result is 16,
// which leaves "SELECT a FROM t ".
int TZSQLParserClauses::MainPartEnd(const std::u16string& text) {
  const std::u16string where = WhereString();
  int end = static_cast<int>(text.size());
  if (!Trim(where).empty()) {
    const size_t at = text.find(where);
    // Completion may have added prefixes inside the condition, so the parsed clause need not occur
    // in the text. The search for WHERE then starts from the end of the text.
    if (at != std::u16string::npos) end = static_cast<int>(at);
  }
  const int whereAt = TZSQLParser::PosToken(text, {u"WHERE"}, end, true);
  if (whereAt > 0) end = whereAt - 1;
  // Searches within what the WHERE step left, so `end` can only move further left here.
  const int orderAt = TZSQLParser::PosToken(text, {u"ORDER"}, end, true);
  if (orderAt > 0) end = orderAt - 1;
  return end;
}

std::u16string TZSQLParserClauses::SelectFromString() {
  const std::u16string text = StatementText();
  // PosToken counts from 1, so one less is the number of characters before the join word. Not
  // found becomes -2 and falls through to the cut at WHERE or ORDER.
  const int join = TZSQLParser::PosToken(text, kJoinWords, 0, false) - 1;
  if (join > 0) return Trim(std::u16string_view(text).substr(0, join));
  const int end = MainPartEnd(text);
  return Trim(std::u16string_view(text).substr(0, std::max(end, 0)));
}

std::u16string TZSQLParserClauses::FromString() {
  const std::u16string text = SelectFromString();
  // The search runs backwards, so the last FROM of the select part is taken.
  const int from = TZSQLParser::PosToken(text, {u"FROM"}, 0, true);
  return from > 0 ? Trim(std::u16string_view(text).substr(from - 1)) : u"";
}

std::u16string TZSQLParserClauses::SelectFieldsString() {
  const std::u16string text = SelectFromString();
  // Position just after SELECT. For "SELECT a FROM t" it is 1 + 6 = 7, FROM is at 10, and the
  // count of 2 takes " a", trimmed to "a". Without a FROM the count turns negative and the result
  // is "".
  const int start = TZSQLParser::PosToken(text, {u"SELECT"}, 0, false) + 6;
  const int count = TZSQLParser::PosToken(text, {u"FROM"}, 0, true) - start - 1;
  if (start < 1 || count < 1) return u"";
  return Trim(std::u16string_view(text).substr(start - 1, count));
}

std::u16string TZSQLParserClauses::JoinString() {
  const std::u16string text = StatementText();
  const int start = TZSQLParser::PosToken(text, kJoinWords, 0, false);
  if (start <= 0) return u"";
  // The last WHERE ends the joins, or the last ORDER when there is no WHERE. Other clauses may
  // remain in the result, so RebuildWithJoins cuts it once more.
  int end = TZSQLParser::PosToken(text, {u"WHERE"}, 0, true);
  if (end < 0) end = TZSQLParser::PosToken(text, {u"ORDER"}, 0, true);
  const std::u16string_view from = std::u16string_view(text).substr(start - 1);
  return Trim(end > start ? from.substr(0, end - start) : from);
}

// Counted from 1 in the text StatementText gives, or -1 without a condition. Searching backwards
// from the condition finds the WHERE that belongs to it, not an earlier one in a sub-select.
int TZSQLParserClauses::WherePosition() {
  const std::u16string where = WhereString();
  wherePosition_ = -1;
  if (Trim(where).empty()) return wherePosition_;
  const std::u16string text = StatementText();
  const size_t at = text.find(where);
  const int end = at == std::u16string::npos ? static_cast<int>(text.size()) : static_cast<int>(at);
  wherePosition_ = TZSQLParser::PosToken(text, {u"WHERE"}, end, true);
  return wherePosition_;
}

// ---- the analyser ---------------------------------------------------------------

TZSQLParser::TZSQLParser()
    : clauses_(*this),
      joins_(std::make_unique<TZSQLParserJoinList>()),
      ownDicc_(std::make_unique<TZDiccTables>(this)),
      diccTablas_(ownDicc_.get()) {}

TZSQLParser::TZSQLParser(TZDiccTables* diccTablas) : TZSQLParser() {
  if (diccTablas) SetDiccTablas(diccTablas);
}

TZSQLParser::~TZSQLParser() = default;

void TZSQLParser::DoTotalParse() {
  LastToken();
}

// Reset comes first so that a repeated call parses from the start again. Returns the type of the
// token the parse ended on.
qpsql::TqpSQLToken TZSQLParser::LastToken() {
  Reset();
  ParseToEnd();
  return TokenType();
}

// Takes ownership. Null becomes an empty list, because SQLParsed and RebuildWithJoins use `joins_`
// without testing it.
void TZSQLParser::SetJoins(std::unique_ptr<TZSQLParserJoinList> joins) {
  joins_ = joins ? std::move(joins) : std::make_unique<TZSQLParserJoinList>();
}

// The dictionary passed in stays the caller's and must outlive its use here; the parser's own is
// destroyed. Null switches dictionary lookups off, which the users of `diccTablas_` test for.
void TZSQLParser::SetDiccTablas(TZDiccTables* diccTablas) {
  if (diccTablas == diccTablas_) return;
  diccTablas_ = diccTablas;
  if (ownDicc_.get() != diccTablas) ownDicc_.reset();
}

// Reaches the dictionary in use at this moment. SetDiccTablas does not hand the stored connection
// on, so choose the dictionary first.
void TZSQLParser::SetConnection(sqlite3* connection) {
  connection_ = connection;
  if (diccTablas_) diccTablas_->SetConnection(connection);
}

// Finds a whole word without regard to case and returns its position counted from 1, or -1.
// Forward gives the first match in a text that starts with a word, backward the last one before
// `limit`; a limit of 0 or less means the whole text. A word needs a delimiter on both sides:
// forward misses one that ends the text, backward misses one that starts it.
int TZSQLParser::PosToken(std::u16string_view text,
                          std::initializer_list<std::u16string_view> tokens, int limit,
                          bool backward) {
  if (text.empty()) return -1;
  std::u16string scanned(text);
  if (limit <= 0) limit = static_cast<int>(scanned.size());
  limit = std::min(limit, static_cast<int>(scanned.size()));
  if (!backward) {
    if (!IsPosDelimiter(scanned[0])) {
      // The added NUL opens the first word and shifts the text by one, so the position of an
      // opening delimiter equals the word's own position in the caller's text. In "SELECT a FROM
      // t" the blank before FROM moves to 10, which is where FROM starts.
      scanned.insert(scanned.begin(), u'\0');
      ++limit;
    }
    int open = -1;
    for (int i = 1; i <= limit; ++i) {
      if (!IsPosDelimiter(scanned[i - 1])) continue;
      if (open > 0 && WordMatches(std::u16string_view(scanned).substr(open, i - 1 - open), tokens))
        return open;
      open = i;
    }
    return -1;
  }
  if (!IsPosDelimiter(scanned[limit - 1])) {
    // Closes a last word that runs to the end of the text. Nothing before it shifts, so the result
    // needs no correction beyond the + 1.
    scanned.push_back(u'\0');
    ++limit;
  }
  int close = -1;
  for (int i = limit; i >= 1; --i) {
    if (!IsPosDelimiter(scanned[i - 1])) continue;
    if (close > 0 && WordMatches(std::u16string_view(scanned).substr(i, close - 1 - i), tokens))
      return i + 1;
    close = i;
  }
  return -1;
}

std::u16string TZSQLParser::CleanAndTrim(std::u16string_view value) {
  return qpsql::TqpListOfSQLTokenLists::CleanAndTrim(value);
}

qpsql::TqpSelectSQLStatement* TZSQLParser::Select() {
  return dynamic_cast<qpsql::TqpSelectSQLStatement*>(CurrentStatement());
}

// Moves the table list's cursor to its first entry, so do not call it while walking that list.
qpsql::TqpSQLTokenList* TZSQLParser::MainEntry() {
  qpsql::TqpSelectSQLStatement* stm = Select();
  if (!stm || !stm->StatementTables()) return nullptr;
  qpsql::TqpSQLTableList* tables = stm->StatementTables();
  tables->First();
  return tables->Eof() ? nullptr : tables->CurrentItem();
}

// The first symbol token of the main entry is its name, the second its alias: "ventas v" gives
// ventas and v. Null when the entry or the wanted token is missing.
TqpSQLTokenObj* TZSQLParser::MainEntryToken(bool alias) {
  qpsql::TqpSQLTokenList* entry = MainEntry();
  if (!entry) return nullptr;
  const qpsql::TdllNode* const tail = entry->Tail();
  const qpsql::TdllNode* n = entry->Head()->dllnNext;
  auto token = [](const qpsql::TdllNode* node) {
    return static_cast<TqpSQLTokenObj*>(node->dllnData);
  };
  if (n == tail) return nullptr;
  // An entry that opens with a parenthesis is a sub-select whose inner symbols would be
  // miscounted, so its alias is read from the entry's own cursor.
  if (alias && token(n)->TokenType() == qpsql::stLParen) {
    return entry->Bof() || entry->Eof() ? nullptr : entry->CurrentItem();
  }
  int symbols = 0;
  for (; n != tail; n = n->dllnNext) {
    if (token(n)->TokenType() == qpsql::stSymbol && ++symbols == (alias ? 2 : 1)) return token(n);
  }
  return nullptr;
}

std::u16string TZSQLParser::MainTableName() {
  TqpSQLTokenObj* token = MainEntryToken(false);
  return token ? CleanAndTrim(token->TokenAsString()) : u"";
}

std::u16string TZSQLParser::MainTableAlias() {
  TqpSQLTokenObj* token = MainEntryToken(true);
  if (!token) return u"";
  const std::u16string text = CleanAndTrim(token->TokenAsString());
  const std::u16string key = Upper(text);
  // In "ventas WITH (NOLOCK)" the second symbol can be part of the table hint, which must not
  // become a column prefix.
  return key == u"WITH" || key == u"NOLOCK" ? u"" : text;
}

std::u16string TZSQLParser::MainTable() {
  const std::u16string alias = MainTableAlias();
  return Trim(alias).empty() ? MainTableName() : alias;
}

// Replaces the text and keeps the type and quotes, so the token is still found by its type
// afterwards. Without such a token nothing is written: an alias can be changed or blanked, not
// added.
void TZSQLParser::WriteMainEntryToken(bool alias, std::u16string_view value) {
  TqpSQLTokenObj* token = MainEntryToken(alias);
  if (!token) return;
  token->SetTokenInfo(CleanAndTrim(value), token->TokenType(), token->TokenQuoted(),
                      token->StartQuote(), token->EndQuote());
}

void TZSQLParser::SetMainTableName(std::u16string_view value) {
  WriteMainEntryToken(false, value);
}

void TZSQLParser::SetMainTableAlias(std::u16string_view value) {
  WriteMainEntryToken(true, value);
}

// Gives name and alias the same text; a main table without an alias just gets the new name.
void TZSQLParser::SetMainTable(std::u16string_view value) {
  SetMainTableAlias(value);
  SetMainTableName(value);
}

TZSQLParserTablasList TZSQLParser::Tablas() {
  TZSQLParserTablasList list;
  qpsql::TqpCustomSQLStatement* stm = CurrentStatement();
  if (!stm) return list;
  qpsql::TqpListOfSQLTokenLists* all = stm->AllTables();
  for (all->First(); !all->Eof(); all->Next()) {
    auto* table = dynamic_cast<qpsql::TqpSQLTable*>(all->CurrentItem());
    if (!table) continue;
    TZSQLParserTablasItem item;
    item.TableName = Utf8(qpsql::TqpSQLTableList::TableName(*all));
    // A name containing SELECT is taken for a sub-select used as a table and left out, as the
    // dictionary could not look it up.
    if (rt::UpperCase(rt::Trim(item.TableName)).find("SELECT") != std::string::npos) continue;
    item.TableAlias = Utf8(qpsql::TqpSQLTableList::TableAlias(*all));
    item.TableNameAlias =
        rt::Trim(item.TableAlias).empty() ? item.TableName : rt::Trim(item.TableAlias);
    list.Add(std::move(item));
  }
  return list;
}

namespace {

// The select fields of a statement's AllFields, in order.
std::vector<qpsql::TqpSQLSelectField*> SelectFieldsOf(qpsql::TqpCustomSQLStatement* stm) {
  // The pointers still belong to the statement, so they must not be kept past its next parse.
  // Walking the fields moves the list's cursor.
  std::vector<qpsql::TqpSQLSelectField*> fields;
  if (!stm) return fields;
  qpsql::TqpListOfSQLTokenLists* all = stm->AllFields();
  for (all->First(); !all->Eof(); all->Next()) {
    if (auto* field = dynamic_cast<qpsql::TqpSQLSelectField*>(all->CurrentItem())) {
      fields.push_back(field);
    }
  }
  return fields;
}

// Nothing is put between the two parts, so the prefix has to bring its own period.
std::u16string PrefixedName(qpsql::TqpSQLSelectField* field) {
  const std::u16string prefix = field->FieldPrefix();
  return Trim(prefix).empty() ? field->FieldName() : prefix + field->FieldName();
}

bool ContainsNoCase(const std::vector<std::u16string>& texts, std::u16string_view key,
                    bool beforeEquals) {
  const std::u16string upper = Upper(key);
  for (const std::u16string& text : texts) {
    std::u16string_view part = text;
    // In "name=value" entries just the name counts. Without an "=" the whole text is compared, as
    // `find` then gives npos.
    if (beforeEquals) part = part.substr(0, part.find(u'='));
    if (Upper(part) == upper) return true;
  }
  return false;
}

}  // namespace

// Names that differ only in case are listed once, in the spelling met first. "v.id" and "c.id"
// both stay, since the prefix is part of the name.
std::vector<std::u16string> TZSQLParser::FieldNames() {
  std::vector<std::u16string> names;
  for (qpsql::TqpSQLSelectField* field : SelectFieldsOf(CurrentStatement())) {
    const std::u16string name = PrefixedName(field);
    if (!ContainsNoCase(names, name, false)) names.push_back(name);
  }
  return names;
}

// Pairs of output name and source: "v.Total AS Importe" gives "Importe=v.Total", and a field
// without an alias uses its bare name. For a repeated key the first pair stays.
std::vector<std::u16string> TZSQLParser::FieldNamesWithAlias() {
  std::vector<std::u16string> pairs;
  for (qpsql::TqpSQLSelectField* field : SelectFieldsOf(CurrentStatement())) {
    const std::u16string alias = field->FieldAlias();
    const std::u16string key = Trim(alias).empty() ? field->FieldName() : alias;
    const std::u16string value = PrefixedName(field);
    if (value.empty() || ContainsNoCase(pairs, key, true)) continue;
    pairs.push_back(key + u"=" + value);
  }
  return pairs;
}

// Looks for FROM, then the main table's name, then JOIN, each in the text left by the step before,
// so a join ahead of the main table does not count. A failed step leaves -1, which skips the rest.
// Trimming makes the text start with a word, as the forward search expects.
bool TZSQLParser::HaveJoin() {
  std::u16string text = Trim(SQLText().Text());
  int at = PosToken(text, {u"FROM"}, 0, false);
  if (at > 0) {
    text = text.substr(at - 1);
    const std::u16string name = MainTableName();
    at = PosToken(text, {name}, 0, false);
  }
  if (at > 0) {
    text = text.substr(at - 1);
    at = PosToken(text, {u"JOIN"}, 0, false);
  }
  return at >= 0;
}

// True when a comma directly follows the main table and its alias, as in "FROM ventas v, clientes
// c".
bool TZSQLParser::HaveCrossJoin() {
  return Matches(SQLText().Text(), FromPattern(MainTableName(), MainTableAlias()) + u"\\s*[,]");
}

// Returns the first select field of that name with its prefix as written, or "" when the statement
// selects no such field.
std::u16string TZSQLParser::GetFieldNameInSentence(std::u16string_view fieldName,
                                                   std::u16string_view) {
  const std::u16string key = Upper(Trim(fieldName));
  for (qpsql::TqpSQLSelectField* field : SelectFieldsOf(CurrentStatement())) {
    if (Upper(Trim(field->FieldName())) != key) continue;
    const std::u16string name = PrefixedName(field);
    if (!Trim(name).empty()) return name;
  }
  return u"";
}

// ---- completion -----------------------------------------------------------------

std::u16string TZSQLParser::SQLParsed() {
  qpsql::TqpCustomSQLStatement* stm = CurrentStatement();
  if (!stm) return u"";
  const TZSQLParserTablasList tables = Tablas();
  if (diccTablas_) {
    // Runs even with completion off. It must come before CompleteColumns, whose lookups ask the
    // dictionary about these tables.
    for (const TZSQLParserTablasItem& item : tables.Items()) diccTablas_->Add(item.TableName);
  }
  if (!completeFieldNames_) return Trim(stm->AsString());
  // Columns are completed first because the rebuild parses the completed text anew; joins added
  // earlier would go through the qualification as well.
  std::u16string result = CompleteColumns(tables);
  if (!joins_->IsEmpty()) result = RebuildWithJoins(result);
  return Trim(FixSQLtext(result));
}

// Copies the token chain into `result`, putting a table before bare column names. A column known
// to the dictionary gets its owning table; one it does not know, but which is a select field, gets
// the main table. Everything else is copied unchanged.
std::u16string TZSQLParser::CompleteColumns(const TZSQLParserTablasList& tables) {
  qpsql::TqpCustomSQLStatement* stm = CurrentStatement();
  const std::u16string mainName = MainTableName();
  const std::u16string mainAlias = MainTableAlias();
  const std::u16string mainTable = MainTable();
  StickyMatch from(FromPattern(mainName, mainAlias));
  // From the first token of a sub-select on, nothing is qualified: its
  // columns are its own tables'.
  StickyMatch sub(u"[(]\\s*\\bSELECT\\b\\s");
  StickyMatch whereWord(u"\\bWHERE\\b|\\bORDER\\b");
  // The select fields by name, and the field each token of a select item is
  // in, found once.
  const std::vector<qpsql::TqpSQLSelectField*> fields = SelectFieldsOf(stm);
  std::unordered_map<std::u16string, qpsql::TqpSQLSelectField*> fieldByName;
  std::unordered_map<const TqpSQLTokenObj*, qpsql::TqpSQLSelectField*> fieldOfToken;
  for (qpsql::TqpSQLSelectField* field : fields) {
    // try_emplace keeps the first field when two share a name, here and for the tokens below.
    fieldByName.try_emplace(Upper(CleanAndTrim(field->FieldName())), field);
    for (qpsql::TdllNode* n = field->Head()->dllnNext; n != field->Tail(); n = n->dllnNext) {
      fieldOfToken.try_emplace(static_cast<TqpSQLTokenObj*>(n->dllnData), field);
    }
  }
  // The owning table of a column, by the dictionary.
  auto lookup = [&](const std::u16string& column, std::string& table) {
    if (!diccTablas_) return false;
    const std::string name = Utf8(column);
    for (const TZSQLParserTablasItem& item : tables.Items()) {
      if (!diccTablas_->getTableFieldName(item.TableName, name, false).empty()) {
        table = item.TableName;
        return true;
      }
    }
    return false;
  };

  std::u16string result;
  std::u16string run;
  const TqpSQLTokenObj* previous = nullptr;
  qpsql::TqpSQLTokenHolderList* chain = stm->CurrentSQL();
  for (qpsql::TdllNode* n = chain->Head()->dllnNext; n != chain->Tail(); n = n->dllnNext) {
    const auto* token = static_cast<const TqpSQLTokenObj*>(n->dllnData);
    const std::u16string text = token->TokenAsString();
    // These tests read `result` before the current token is added, so a token is judged by what
    // precedes it. The main table's name and alias still count as before FROM.
    const bool inSub = sub.Holds(result);
    const bool beforeFrom = !from.Holds(result);
    const bool afterWhere = !beforeFrom && whereWord.Holds(result);
    qpsql::TqpSQLSelectField* field = nullptr;
    if (token->TokenType() == qpsql::stSymbol) {
      const auto named = fieldByName.find(Upper(CleanAndTrim(text)));
      if (named != fieldByName.end()) {
        const auto owner = fieldOfToken.find(token);
        // Ahead of WHERE a name counts as a select field only inside that field's own item. After
        // it any mention counts: in "SELECT Total FROM v WHERE Total > 5" both are recognised.
        if (afterWhere || (owner != fieldOfToken.end() && owner->second == named->second)) {
          field = named->second;
        }
      }
    }
    const bool delimiter = token->TokenType() == qpsql::stDelimitier;
    const std::u16string previousText = previous ? Upper(Trim(previous->TokenAsString())) : u"";
    // `run` holds the current select item before FROM, and the text since the last delimiter after
    // it. Without the restart, a period in an earlier item would make a later bare name look
    // prefixed.
    if ((beforeFrom && delimiter && (previousText == u"SELECT" || previousText == u"DISTINCT")) ||
        (beforeFrom && previous && previous->TokenType() == qpsql::stComma) ||
        (!beforeFrom && delimiter)) {
      run.clear();
    }
    // Takes the token as it stood, not with the prefix written to `result`, so a prefix added here
    // does not count as one the statement had.
    run += text;
    // True while the item is inside a parenthesised CASE that has not reached its END.
    const bool caseOpen =
        Matches(run, u"\\(CASE\\s*.*[^\\)]") && !Matches(run, u"\\(CASE\\s*.*[^\\)]END\\)");
    // True inside the brackets of a call: at Total in "SUM(Total)" the run is "SUM(Total", so it
    // is open, and the closing bracket ends it.
    const bool funcOpen = !caseOpen && Matches(run, u"\\w+\\s*\\(.*[^\\)]") &&
                          !Matches(run, u"\\w+\\s*\\(.*[^\\)]\\)");
    std::string owningTable;
    const bool found = lookup(text, owningTable);
    const bool dotted = run.find(u'.') != std::u16string::npos;
    bool qualified = false;
    // Finds a column name that follows something else in its select item, usually an alias. In
    // "SELECT Total Importe FROM v", with both being columns, Total equals its run and is
    // prefixed, while Importe does not and stays bare.
    if (!Trim(run).empty() && !Trim(text).empty() && Upper(Trim(run)) != Upper(Trim(text)) &&
        beforeFrom && !caseOpen && !funcOpen && found) {
      qualified = Matches(run, u"\\S*\\s*" + Literal(text));
    }
    if (!inSub && found && !dotted && (caseOpen || funcOpen || !qualified)) {
      result += Utf16(tables.getTableNameAlias(owningTable)) + u"." + text;
    } else if (!inSub && !qualified && !Trim(mainTable).empty() && field &&
               ((!afterWhere && Trim(field->FieldPrefix()).empty()) || (afterWhere && !dotted))) {
      result += mainTable + u"." + text;
    } else {
      result += text;
    }
    previous = token;
  }
  return result;
}

// Splits the completed text with a second parser and writes it again with the joins in place. The
// second parser has an empty join list, so asking it for clauses cannot lead back here.
std::u16string TZSQLParser::RebuildWithJoins(const std::u16string& completed) {
  TZSQLParser second;
  second.SQLText().SetText(completed);
  second.LastToken();
  TZSQLParserClauses& clauses = second.SQLClauses();
  const std::string label = rt::Trim(joins_->SQLLabel);
  auto marker = [&](const char* kind) { return Utf16("/*" + label + "-" + kind + "*/"); };
  std::vector<std::u16string> lines =
      SplitLines(CutBeforeTrailingClauses(clauses.SelectFromString()));
  const std::u16string where = clauses.WhereString();
  // In a comma list the new tables continue the list and their conditions go into WHERE; otherwise
  // they become JOIN clauses with ON.
  if (second.HaveCrossJoin()) {
    const std::u16string joinFrom = Utf16(joins_->SQLStringFrom());
    if (!Trim(joinFrom).empty()) {
      const std::u16string head = Trim(JoinLines(lines));
      lines = {label.empty() ? head + u", " + joinFrom
                             : head + u", " + marker("FRM-IN") + joinFrom + marker("FRM-FN")};
    }
    if (!Trim(where).empty()) lines.push_back(u"WHERE " + where);
    const std::u16string joinWhere = Utf16(joins_->SQLStringWhere(""));
    if (!Trim(joinWhere).empty()) {
      if (!label.empty()) lines.push_back(marker("WHR-IN"));
      // Opens a WHERE when the statement had none and extends the existing one otherwise, so the
      // keyword appears once.
      lines.push_back((Trim(where).empty() ? u"WHERE " : u"  AND ") + joinWhere);
      if (!label.empty()) lines.push_back(marker("WHR-FN"));
    }
  } else {
    // The statement's own joins come first, the added ones after them, and WHERE last, which is
    // the order SQL requires.
    const std::u16string joins = CutBeforeTrailingClauses(clauses.JoinString());
    if (!Trim(joins).empty()) lines.push_back(joins);
    const std::u16string joinText = Utf16(joins_->SQLStringJoin(""));
    if (!Trim(joinText).empty()) {
      if (!label.empty()) lines.push_back(marker("JON-IN"));
      lines.push_back(joinText);
      if (!label.empty()) lines.push_back(marker("JON-FN"));
    }
    if (!Trim(where).empty()) lines.push_back(u"WHERE " + where);
  }
  const std::u16string groupBy = clauses.GroupByString();
  if (!Trim(groupBy).empty()) lines.push_back(u"GROUP BY " + groupBy);
  const std::u16string having = clauses.HavingString();
  if (!Trim(having).empty()) lines.push_back(u"HAVING " + having);
  const std::u16string orderBy = clauses.OrderByString();
  if (!Trim(orderBy).empty()) lines.push_back(u"ORDER BY " + orderBy);
  return JoinLines(lines);
}

// Rewrites a statement so that the main table goes by its name: "SELECT v.Total FROM ventas v"
// becomes "SELECT ventas.Total FROM ventas".
std::u16string TZSQLParser::TableAliasReplace(std::u16string_view sql) {
  TZSQLParser parser;
  parser.SQLText().SetText(sql);
  parser.SetCompleteFieldNames(true);
  parser.LastToken();
  // Must be read before the alias token is blanked below, as the last replacement needs it.
  const std::u16string oldAlias = parser.MainTableAlias();
  const std::u16string name = parser.MainTableName();
  parser.SetMainTableName(name);
  // With the alias blank, MainTable falls back to the name, so SQLParsed writes the name as the
  // prefix of columns it completes.
  parser.SetMainTableAlias(u"");
  std::u16string result = parser.SQLParsed();
  const std::u16string main = parser.MainTable();
  // Reduces a name written twice with one blank between to a single one.
  result = regexReplace(result, Literal(main) + u" " + Literal(main), main);
  if (!Trim(oldAlias).empty()) {
    // Prefixes already in the statement are not touched by the completion, so they are replaced
    // here. Literal keeps the period from matching any other character.
    result = regexReplace(result, Literal(oldAlias + u"."), parser.MainTableName() + u".");
  }
  return LimpiarSaltosDeLineaContinuos(result);
}

}  // namespace sqlparser
