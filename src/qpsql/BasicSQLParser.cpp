/*
 * Cuts one normalised SQL text into tokens and keeps its line form in step. A new text enters
 * through SetText, SetSQLText or the lines themselves and ends up in text_; Reset then starts the
 * scan. NextToken picks a scanner by the class of the first character; the scanner moves
 * currentPos_, and only when it succeeds are the kind, the position and the view of the token
 * stored, so a scan that throws can be met again at the same place. Scanners stop at code 0, which
 * std::u16string guarantees behind its last character, and so need no length check.
 */
#include "qpsql/BasicSQLParser.h"

#include <array>
#include <cstring>

#include "qpsql/Exceptions.h"
#include "rt/Text.h"

namespace qpsql {

namespace {

// What a character starts, for the codes below 256; every higher code is
// kOther (a quote start or a one-character token).
enum CharClass : uint8_t {
  kEnd,
  kBlank,
  kSymbolStart,
  kDigit,
  kColon,
  kSpecial,
  kSlash,
  kMinus,
  kBrace,
  kHash,
  kOther,
};

// Bits of a character's membership in the sets the scanners read.
enum CharSet : uint8_t {
  kInSymbol = 1,         // continues a symbol outside far-East mode
  kInFarEastSymbol = 2,  // continues a symbol in far-East mode
  kInNumber = 4,         // continues a number
  kAlphanumeric = 8,     // "0" to "9", "A" to "Z", "a" to "z"
};

struct CharTables {
  std::array<CharClass, 256> start{};
  std::array<uint8_t, 256> sets{};
};

constexpr CharTables MakeCharTables() {
  CharTables t;
  for (int c = 0; c < 256; ++c) {
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    const bool digit = c >= '0' && c <= '9';
    CharClass k = kOther;
    if (c == 0)
      k = kEnd;
    else if (c <= 32)
      k = kBlank;
    else if (c == '$' || c == '_' || letter || c >= 127)
      k = kSymbolStart;
    else if (digit)
      k = kDigit;
    else if (c == ':')
      k = kColon;
    else if (c == '(' || c == ')' || c == ',' || c == '.' || c == '=')
      k = kSpecial;
    else if (c == '/')
      k = kSlash;
    else if (c == '-')
      k = kMinus;
    else if (c == '{')
      k = kBrace;
    else if (c == '#')
      k = kHash;
    t.start[c] = k;
    uint8_t s = 0;
    // A double quote continues a symbol although it cannot start one: ab"c" is one token, and no
    // quoted token begins inside it.
    if (c == '"' || c == '$' || c == '_' || digit || letter) s |= kInSymbol | kInFarEastSymbol;
    if (c >= 127) s |= kInSymbol;
    // Outside far-East mode "#" can only start a symbol, so a#b is read as a and #b; in far-East
    // mode it is one symbol.
    if (c == '#') s |= kInFarEastSymbol;
    if (c == '+' || c == '-' || c == '.' || digit || c == 'E' || c == 'e') s |= kInNumber;
    if (digit || letter) s |= kAlphanumeric;
    t.sets[c] = s;
  }
  return t;
}

constexpr CharTables kTables = MakeCharTables();

inline bool InSet(char16_t c, uint8_t set) {
  return c < 256 && (kTables.sets[c] & set);
}

// Where the first character from `at` on below `limit` (at most 0x8000)
// stands in `text`, or its size. Four characters are looked at together as
// the lanes of x: in (x - limit) & ~x the lowest lane below the limit has its
// top bit set, and a lane at or above it has it clear unless a borrow from
// such a lane reaches it; the characters of a look that finds one are read
// one by one.
size_t FindBelow(std::u16string_view text, size_t at, char16_t limit) {
  constexpr uint64_t kLanes = 0x0001000100010001ull;
  const size_t n = text.size();
  for (; at + 4 <= n; at += 4) {
    uint64_t four;
    std::memcpy(&four, text.data() + at, sizeof four);
    // With limit 14, a lane holding 13 gives 0xFFFF after the subtraction and keeps its top bit
    // through the mask; a lane holding 0x41 gives 0x33 and has none. A lane holding 0x9000 gives
    // 0x8FF2, but ~four clears that top bit, so high characters raise no hit.
    if (((four - kLanes * limit) & ~four & (kLanes * 0x8000)) != 0) break;
  }
  while (at < n && text[at] >= limit) ++at;
  return at;
}

std::string Narrow(char16_t c) {
  return rt::Utf16ToUtf8(std::u16string_view(&c, 1));
}

// The order must be that of TqpSQLToken, since TokenKindName uses the kind as the index.
constexpr std::array<const char*, kTokenKindCount> kKindNames = {"stSymbol",
                                                                 "stQuotedSymbol",
                                                                 "stString",
                                                                 "stDelimitier",
                                                                 "stParameter",
                                                                 "stNumber",
                                                                 "stComment",
                                                                 "stComma",
                                                                 "stPeriod",
                                                                 "stEQ",
                                                                 "stLParen",
                                                                 "stRParen",
                                                                 "stOther",
                                                                 "stPlaceHolder",
                                                                 "stSubStatementEnd",
                                                                 "stEnd",
                                                                 "stFiredacConditionStart",
                                                                 "stFiredacConditionEnd"};

}  // namespace

const char* TokenKindName(TqpSQLToken kind) {
  return kind < kTokenKindCount ? kKindNames[kind] : "?";
}

TqpSQLQuoteInfoItem& TqpSQLQuoteInfoCollection::Add() {
  // Each pair has its own allocation, so when the vector grows only pointers move and references
  // handed out earlier still hold.
  items_.push_back(std::make_unique<TqpSQLQuoteInfoItem>());
  return *items_.back();
}

TqpSQLQuoteInfoItem& TqpSQLQuoteInfoCollection::Insert(int index) {
  if (index < 0 || index > Count())
    throw rt::Exception("List index out of bounds (" + std::to_string(index) + ")");
  return **items_.insert(items_.begin() + index, std::make_unique<TqpSQLQuoteInfoItem>());
}

TqpSQLQuoteInfoItem& TqpSQLQuoteInfoCollection::Items(int index) {
  if (index < 0 || index >= Count())
    throw rt::Exception("List index out of bounds (" + std::to_string(index) + ")");
  return *items_[index];
}

const TqpSQLQuoteInfoItem& TqpSQLQuoteInfoCollection::Items(int index) const {
  return const_cast<TqpSQLQuoteInfoCollection*>(this)->Items(index);
}

void TqpSQLQuoteInfoCollection::Assign(const TqpSQLQuoteInfoCollection& other) {
  // Clearing the list would destroy the source when a collection is assigned to itself.
  if (&other == this) return;
  items_.clear();
  for (const auto& item : other.items_)
    items_.push_back(std::make_unique<TqpSQLQuoteInfoItem>(*item));
}

const TqpSQLQuoteInfoItem* TqpSQLQuoteInfoCollection::FindQuoteInfo(char16_t c) const {
  for (const auto& item : items_) {
    if (item->StartDelimitier == c) return item.get();
  }
  return nullptr;
}

const std::vector<std::u16string>& TqpSQLLines::Lines() const {
  // Cuts once after a SetText; after SetLines the given lines are already in place and come back
  // as they were, even if one holds a line end itself.
  if (!linesCut_) {
    // Every line of text_ ends with CR LF and holds no other line end.
    lines_.clear();
    size_t start = 0;
    for (size_t end = text_.find(u'\r'); end != std::u16string::npos;
         end = text_.find(u'\r', start)) {
      lines_.emplace_back(text_, start, end - start);
      start = end + 2;
    }
    linesCut_ = true;
  }
  return lines_;
}

void TqpSQLLines::SetLines(std::vector<std::u16string> lines) {
  std::u16string text;
  for (const auto& line : lines) {
    text += line;
    text += u"\r\n";
  }
  text_.swap(text);
  lines_ = std::move(lines);
  linesCut_ = true;
  if (OnChange) OnChange();
}

void TqpSQLLines::SetText(std::u16string_view text) {
  // The text of the lines cut at CR LF, CR and LF: every line end becomes a
  // CR LF, and a last line without one gets it.
  std::u16string joined;
  joined.reserve(text.size() + 2);
  const size_t n = text.size();
  size_t copied = 0;
  for (size_t i = 0; i < n; ++i) {
    // Most characters stand above the line ends' codes.
    i = FindBelow(text, i, u'\r' + 1);
    if (i == n) break;
    const char16_t c = text[i];
    if (c != u'\r' && c != u'\n') continue;
    const bool crlf = c == u'\r' && i + 1 < n && text[i + 1] == u'\n';
    if (crlf) ++i;
    // For a CR LF b, the CR is at 1 and i has moved on to 2, so 2 + 1 - 0 - 2 = 1 character, the
    // a, is copied, and the next run starts at 3.
    joined.append(text, copied, i + 1 - copied - (crlf ? 2 : 1));
    joined += u"\r\n";
    copied = i + 1;
  }
  joined.append(text, copied);
  if (!text.empty() && text.back() != u'\r' && text.back() != u'\n') joined += u"\r\n";
  text_.swap(joined);
  lines_.clear();
  linesCut_ = false;
  if (OnChange) OnChange();
}

TqpLocaleFacts PlatformLocaleFacts() {
  return TqpLocaleFacts{};
}

TqpBasicSQLParser::TqpBasicSQLParser() {
  sqlText_.OnChange = [this] { SQLTextChanged(); };
  auto& symbol = symbolQuotes_.Add();
  symbol = {u'"', u'"', qtSymbol};
  auto& string = symbolQuotes_.Add();
  string = {u'\'', u'\'', qtString};
}

TqpBasicSQLParser::~TqpBasicSQLParser() {
  sqlText_.OnChange = nullptr;
}

void TqpBasicSQLParser::SetText(std::u16string_view value) {
  // An unchanged text returns before Reset, so a scan under way goes on from where it stands.
  if (value == text_) return;
  text_ = FixSQLtextNotingLines(value, ownLines_, ownLinesMarks_);
  // Tells SQLTextChanged, which runs inside the call below, that the lines come from text_ and
  // that ownLines_ and ownLinesMarks_ describe them. The flag must drop even when that call
  // throws, or a later direct write to the lines would be judged by stale notes.
  writingOwnLines_ = true;
  try {
    sqlText_.SetText(text_);
  } catch (...) {
    writingOwnLines_ = false;
    throw;
  }
  writingOwnLines_ = false;
  Reset();
}

void TqpBasicSQLParser::SetSQLText(TqpSQLLines& value) {
  if (value.Text() == sqlText_.Text()) return;
  value.SetText(FixSQLtext(value.Text()));
  // Set before the lines are written: SQLTextChanged then finds both texts equal and does not
  // normalise a second time.
  text_ = value.Text();
  sqlText_.SetLines(value.Lines());
  Reset();
}

void TqpBasicSQLParser::SQLTextChanged() {
  // The text of lines from SetText is longer than the text by its last line
  // end: the lengths tell them apart before the characters.
  const std::u16string& lines = sqlText_.Text();
  if (lines.size() != text_.size() || lines != text_) {
    // For its own lines SetText's first pass has judged the second.
    if (!writingOwnLines_) {
      text_ = FixSQLtextOfLines(lines);
    } else if (ownLines_ == OwnLines::keepText) {
      // Drops the last CR LF. The subtraction cannot go below zero: an empty text gives empty
      // lines, which equal text_ and never get this far.
      text_.assign(lines, 0, lines.size() - 2);
    } else if (ownLines_ == OwnLines::layOut) {
      text_ = LayOutOwnLines(lines, text_, ownLinesMarks_);
    } else {
      text_ = FixSQLtextOfOwnLines(lines);
    }
    alnumMemo_[0] = alnumMemo_[1] = AlnumMemo{};
  }
}

void TqpBasicSQLParser::Reset() {
  sourcePtr_ = 0;
  // NextToken refuses to run on stEnd, so a scan that had reached the end must leave that state
  // first.
  token_ = stSymbol;
  tokenCount_ = 0;
  alnumMemo_[0] = alnumMemo_[1] = AlnumMemo{};
  NextToken();
}

void TqpBasicSQLParser::DoTokenParsed() {
  ++tokenCount_;
  if (OnTokenParsed) OnTokenParsed(*this);
}

// Gives `from` itself when an alphanumeric stands there, and the position of the ending 0 when
// none follows. In "- - 5" the first minus asks from 1 and gets 4; the second asks from 3, which
// lies between 1 and 4, and gets 4 without a walk.
size_t TqpBasicSQLParser::NextAlphanumeric(size_t from) {
  for (const AlnumMemo& memo : alnumMemo_) {
    if (from >= memo.from && from <= memo.at) return memo.at;
  }
  size_t pos = from;
  while (At(pos) != 0 && !InSet(At(pos), kAlphanumeric)) ++pos;
  alnumMemo_[alnumMemoNext_] = {from, pos};
  // Alternates the entries because a brace may ask twice, for its first and its second letter, and
  // one answer would push out the other.
  alnumMemoNext_ ^= 1;
  return pos;
}

TqpSQLToken TqpBasicSQLParser::NextToken() {
  if (token_ == stEnd) rt::Abort();
  // Only a quoted token sets its quotes (see ScanQuoted), so they go back to
  // blanks only after one. A scan that fails empties TokenString() itself.
  if (tokenQuoted_) {
    tokenQuoted_ = false;
    startQuote_ = u' ';
    endQuote_ = u' ';
  }
  currentPos_ = sourcePtr_;
  tokenStart_ = sourcePtr_;

  const char16_t c = At(currentPos_);
  // Only the cases of ":", "/" and "-" read the character after `c`.
  TqpSQLToken kind = stOther;
  switch (c < 256 ? kTables.start[c] : kOther) {
    case kEnd:
      kind = stEnd;
      break;
    case kBlank:
      ScanDelimitier();
      kind = stDelimitier;
      break;
    case kSymbolStart:
      ScanSymbol();
      kind = stSymbol;
      break;
    case kDigit:
      ScanNumber();
      kind = stNumber;
      break;
    case kColon:
      if (At(currentPos_ + 1) == u':') {
        ScanSymbol();
        kind = stSymbol;
      } else {
        kind = ScanParameter();
      }
      break;
    case kSpecial:
      kind = ScanSpecialChar();
      break;
    case kSlash: {
      const char16_t next = At(currentPos_ + 1);
      if (next == u'*' || next == u'/') {
        ScanComment(next == u'/');
        kind = stComment;
      } else {
        ++currentPos_;
      }
      break;
    }
    // The next alphanumeric decides, however far off: the minus of "- 5" is stNumber, though
    // ScanNumber stops at the blank and takes the minus alone, while the minus of "- x" is
    // stOther.
    case kMinus:
      if (At(currentPos_ + 1) == u'-') {
        ScanComment(true);
        kind = stComment;
      } else if (const char16_t ahead = At(NextAlphanumeric(currentPos_ + 1));
                 ahead >= u'0' && ahead <= u'9') {
        ScanNumber();
        kind = stNumber;
      } else {
        ++currentPos_;
      }
      break;
    case kBrace: {
      const size_t first = NextAlphanumeric(currentPos_ + 1);
      // When no letter or digit follows the brace, `first` is at the ending 0, and a search from
      // first + 1 would read past the text.
      const size_t second = At(first) == 0 ? first : NextAlphanumeric(first + 1);
      const char16_t a = At(first) & ~0x20;  // ASCII letters to upper case
      const char16_t b = At(second) & ~0x20;
      const bool letters = At(first) != 0 && At(second) != 0;
      if (letters && a == u'I' && b == u'F') {
        kind = ScanFiredacCondition(true);
      } else if (letters && a == u'F' && b == u'I') {
        kind = ScanFiredacCondition(false);
      } else {
        ++currentPos_;
      }
      break;
    }
    case kHash:
    case kOther:
      // Pairs are looked up only for these two classes, so "[" can be made a start quote, while
      // "(" or a letter keeps its own meaning.
      if (symbolQuotes_.FindQuoteInfo(c)) {
        kind = ScanQuoted();
      } else if (c == u'#') {
        ScanSymbol();
        kind = stSymbol;
      } else {
        ++currentPos_;
      }
      break;
  }

  token_ = kind;
  // Stored before DoTokenParsed, so an exception thrown there does not bring the same token back.
  sourcePtr_ = currentPos_;
  // A quoted token's text ends before its end quote.
  const size_t tokenEnd = tokenQuoted_ ? currentPos_ - 1 : currentPos_;
  tokenString_ = std::u16string_view(text_.data() + tokenStart_, tokenEnd - tokenStart_);
  DoTokenParsed();
  return kind;
}

void TqpBasicSQLParser::ScanDelimitier() {
  const char16_t* text = text_.data();
  size_t pos = currentPos_;
  while (text[pos] >= 1 && text[pos] <= 32) ++pos;
  currentPos_ = pos;
}

bool TqpBasicSQLParser::IsHalfWidthKatakana(char16_t c) const {
  const unsigned low = c & 0xFF;
  return locale_.primaryLanguage == 17 && low >= 0xA1 && low <= 0xDF;
}

void TqpBasicSQLParser::ScanSymbol() {
  if (!locale_.farEast) {
    const char16_t* text = text_.data();
    // The first character is taken without a test, because NextToken also sends "#" and ":" here,
    // which are not in the set.
    size_t pos = currentPos_ + 1;
    while (InSet(text[pos], kInSymbol)) ++pos;
    currentPos_ = pos;
    return;
  }
  const size_t first = currentPos_;
  for (;;) {
    const char16_t c = At(currentPos_);
    if (c == 0) break;
    if (InSet(c, kInFarEastSymbol) || IsHalfWidthKatakana(c)) {
      ++currentPos_;
    } else if (c < 256 && locale_.leadBytes[c]) {
      // A lead byte takes the next character with it, whatever it is, except the ending 0, which
      // must not be stepped over.
      ++currentPos_;
      if (At(currentPos_) != 0) ++currentPos_;
    } else {
      break;
    }
  }
  // Without this step a first character outside the sets would give an empty token and the scan
  // would not move on.
  if (currentPos_ == first) ++currentPos_;
}

void TqpBasicSQLParser::ScanNumber() {
  // Goes by membership alone, so 1.5e-3 is one token.
  const char16_t* text = text_.data();
  size_t pos = currentPos_ + 1;
  while (InSet(text[pos], kInNumber)) ++pos;
  currentPos_ = pos;
}

TqpSQLToken TqpBasicSQLParser::ScanParameter() {
  tokenString_ = {};
  ++currentPos_;
  // The token begins behind the colon, so :id gives id; ScanQuoted moves the start once more,
  // behind the quote.
  tokenStart_ = currentPos_;
  const char16_t c = At(currentPos_);
  // Before a blank or a comma the name is empty.
  if (c == u'"' || c == u'\'') {
    // Fails when SymbolQuotes has been replaced by a set without a pair for this quote.
    QpAssert(symbolQuotes_.FindQuoteInfo(c) != nullptr);
    ScanQuoted();
  } else if (c > 32 && c != u',') {
    ScanSymbol();
  }
  return stParameter;
}

TqpSQLToken TqpBasicSQLParser::ScanSpecialChar() {
  const char16_t c = At(currentPos_);
  TqpSQLToken kind;
  switch (c) {
    case u',':
      kind = stComma;
      break;
    case u'=':
      kind = stEQ;
      break;
    case u'(':
      kind = stLParen;
      break;
    case u')':
      kind = stRParen;
      break;
    case u'.':
      kind = stPeriod;
      break;
    default:
      // Reached only if MakeCharTables marks a character kSpecial that has no case here, so the
      // two must change together.
      tokenString_ = {};
      throw rt::Exception(FormatMessage(
          "Char \"%s\" is treated as speacial char but it's type is unknown", Narrow(c)));
  }
  ++currentPos_;
  return kind;
}

TqpSQLToken TqpBasicSQLParser::ScanQuoted() {
  tokenString_ = {};
  const char16_t start = At(currentPos_);
  const TqpSQLQuoteInfoItem* pair = symbolQuotes_.FindQuoteInfo(start);
  QpAssert(pair != nullptr);
  if (pair->QuotedIdentifierType == qtUnknown) {
    throw rt::Exception("The type of quote " + Narrow(pair->StartDelimitier) + "<text>" +
                        Narrow(pair->EndDelimitier) + " is unknown");
  }
  const char16_t endLow = pair->EndDelimitier & 0xFF;
  // A doubled quote is no escape: 'it''s' gives two tokens, it and s. Line ends are passed over
  // like other characters.
  size_t pos = currentPos_ + 1;
  for (char16_t c = At(pos); c != 0 && !(c < 256 && c == endLow); c = At(pos)) ++pos;
  if (At(pos) == 0) {
    throw rt::Exception("No end quote (" + Narrow(pair->EndDelimitier) +
                        ") found in SQL text for start quote (" + Narrow(pair->StartDelimitier) +
                        ")");
  }
  startQuote_ = start;
  tokenStart_ = currentPos_ + 1;
  endQuote_ = At(pos);
  currentPos_ = pos + 1;
  tokenQuoted_ = true;
  return pair->QuotedIdentifierType == qtSymbol ? stQuotedSymbol : stString;
}

void TqpBasicSQLParser::ScanComment(bool lineComment) {
  // Steps over the two opening characters. A block comment left open runs to the end of the text
  // and raises nothing; a line comment stops before its line end, which goes to the next blank
  // token.
  currentPos_ += 2;
  if (lineComment) {
    for (char16_t c = At(currentPos_); c != 0 && c != u'\r' && c != u'\n'; c = At(currentPos_)) {
      ++currentPos_;
    }
    return;
  }
  // The opener's "*" counts: "/*/" is a whole comment.
  while (!(At(currentPos_ - 2) == u'*' && At(currentPos_ - 1) == u'/') && At(currentPos_) != 0) {
    ++currentPos_;
  }
}

TqpSQLToken TqpBasicSQLParser::ScanFiredacCondition(bool opener) {
  // The whole condition with its braces is one token. For {FI} three steps lead to offset 3, the
  // loop takes the closing brace there, and its test of the character before then stops it.
  // Without a closing brace the token runs to the end of the text.
  for (int i = 0; i < 3 && At(currentPos_) != 0; ++i) ++currentPos_;
  while (At(currentPos_ - 1) != u'}' && At(currentPos_) != 0) ++currentPos_;
  return opener ? stFiredacConditionStart : stFiredacConditionEnd;
}

}  // namespace qpsql
