// The lexical layer of the SQL statement parser. TqpBasicSQLParser holds one
// SQL text, passes every text it is given through the normaliser FixSQLtext
// and cuts the normalised text into tokens, one per NextToken, from the front
// and in one pass. The statement parser derives from it and overrides Reset
// and DoTokenParsed.
//
// Inside the parser a character is one UTF-16 code unit: texts are
// std::u16string and positions count code units. A character of code 0 ends
// the text wherever it stands.
//
// The token just read is a view into Text(): TokenString() stays valid until
// the next NextToken, Reset or change of the text. Whoever keeps a token copies
// it (TqpSQLTokenObj::AssignTokenInfo). Reading a token allocates nothing.
//
// One thread uses an instance at a time; instances share no state.
#pragma once

#include <bitset>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "rt/Exception.h"

namespace qpsql {

// Token kinds. The ordinal order is relied on: the grammar tests kinds by sets
// and compares them.
enum TqpSQLToken : uint8_t {
  stSymbol,                 // identifiers and keywords; words starting with "#"; "::"
  stQuotedSymbol,           // text between a pair of kind qtSymbol (double quotes)
  stString,                 // text between a pair of kind qtString (apostrophes)
  stDelimitier,             // a run of characters of codes 1 to 32
  stParameter,              // ":" followed by a name or a quoted name
  stNumber,                 // a number, also "-" before a figure
  stComment,                // "--" or "//" to the end of the line, "/*" to "*/"
  stComma,                  // ","
  stPeriod,                 // "."
  stEQ,                     // "="
  stLParen,                 // "("
  stRParen,                 // ")"
  stOther,                  // any other single character
  stPlaceHolder,            // never read; made by TqpSQLTokenObj::CreatePlaceHolder
  stSubStatementEnd,        // never read; made by TqpSQLTokenObj::CreateSubStatementEnd
  stEnd,                    // the end of the text
  stFiredacConditionStart,  // "{IF ...}"
  stFiredacConditionEnd,    // "{FI ...}"
};

inline constexpr int kTokenKindCount = 18;

// A set of token kinds: TqpSQLTokenSet{stDelimitier, stComment}.Contains(k).
class TqpSQLTokenSet {
 public:
  constexpr TqpSQLTokenSet() = default;
  constexpr TqpSQLTokenSet(std::initializer_list<TqpSQLToken> kinds) {
    for (TqpSQLToken k : kinds) bits_ |= 1u << k;
  }
  constexpr bool Contains(TqpSQLToken kind) const { return (bits_ >> kind) & 1u; }
  constexpr TqpSQLTokenSet operator|(TqpSQLTokenSet other) const {
    TqpSQLTokenSet s;
    s.bits_ = bits_ | other.bits_;
    return s;
  }

 private:
  uint32_t bits_ = 0;
};

// The kind's name as written in code ("stSymbol").
const char* TokenKindName(TqpSQLToken kind);

enum TqpQuoteType : uint8_t { qtUnknown, qtString, qtSymbol };

// One quote pair of a tokenizer.
struct TqpSQLQuoteInfoItem {
  char16_t StartDelimitier = 0;
  char16_t EndDelimitier = 0;
  TqpQuoteType QuotedIdentifierType = qtUnknown;
};

// The quote pairs of a tokenizer, in index order (the first pair with a given
// start character is the one used). References returned by Add, Insert and
// Items stay valid until the item is removed or the collection is assigned.
class TqpSQLQuoteInfoCollection {
 public:
  TqpSQLQuoteInfoItem& Add();
  // Inserts a new empty pair before `index` (0..Count()).
  TqpSQLQuoteInfoItem& Insert(int index);
  TqpSQLQuoteInfoItem& Items(int index);
  const TqpSQLQuoteInfoItem& Items(int index) const;
  int Count() const { return static_cast<int>(items_.size()); }
  void Clear() { items_.clear(); }
  // Replaces the pairs by copies of the pairs of `other`, in order.
  void Assign(const TqpSQLQuoteInfoCollection& other);
  // The first pair starting with `c`, or none.
  const TqpSQLQuoteInfoItem* FindQuoteInfo(char16_t c) const;

 private:
  std::vector<std::unique_ptr<TqpSQLQuoteInfoItem>> items_;
};

// A text held as lines, as the tokenizer's SQLText: its Text() is every line
// followed by CR LF; SetText splits at CR LF, CR and LF. OnChange fires after
// every change of the lines. The reference Text() returns stays valid until
// the next change.
class TqpSQLLines {
 public:
  const std::vector<std::u16string>& Lines() const;
  void SetLines(std::vector<std::u16string> lines);
  const std::u16string& Text() const { return text_; }
  void SetText(std::u16string_view text);
  std::function<void()> OnChange;

 private:
  std::u16string text_;
  // After SetText the lines are cut from text_ when first asked for.
  mutable std::vector<std::u16string> lines_;
  mutable bool linesCut_ = true;
};

// The locale facts the Far-East symbol rules read. This platform has no
// double-byte code page, so PlatformLocaleFacts() has far-East mode off; a test
// may give a tokenizer other facts.
struct TqpLocaleFacts {
  bool farEast = false;             // the system supports double-byte characters
  uint16_t primaryLanguage = 0x09;  // primary language of the default locale (English)
  std::bitset<256> leadBytes;       // lead bytes of the ANSI code page
};
TqpLocaleFacts PlatformLocaleFacts();

class TqpBasicSQLParser {
 public:
  using TqpBasicSQLParserEvent = std::function<void(TqpBasicSQLParser& sender)>;

  // No text and no scan position: NextToken may be called only after Reset
  // (SetText and SetSQLText call it). The quote pairs are the double quote
  // (qtSymbol) and then the apostrophe (qtString).
  TqpBasicSQLParser();
  virtual ~TqpBasicSQLParser();
  TqpBasicSQLParser(const TqpBasicSQLParser&) = delete;
  TqpBasicSQLParser& operator=(const TqpBasicSQLParser&) = delete;

  // The normalised text that is scanned.
  const std::u16string& Text() const { return text_; }
  // When `value` differs from Text(): Text() := FixSQLtext(value), the lines
  // of SQLText() are replaced by it, and Reset. Otherwise nothing happens.
  void SetText(std::u16string_view value);

  // The text as lines. A caller may write the lines directly: the change
  // handler then normalises them into Text() without a Reset, so the caller
  // calls Reset before reading tokens again.
  TqpSQLLines& SQLText() { return sqlText_; }
  // When the text of `value` differs from SQLText()'s: `value` itself is
  // rewritten with its normalised text, Text() becomes its text, its lines are
  // copied into SQLText(), and Reset. Otherwise nothing happens.
  void SetSQLText(TqpSQLLines& value);

  TqpSQLQuoteInfoCollection& SymbolQuotes() { return symbolQuotes_; }
  void SetSymbolQuotes(const TqpSQLQuoteInfoCollection& value) { symbolQuotes_.Assign(value); }

  // Fired after every token read (after TokenCount has grown).
  TqpBasicSQLParserEvent OnTokenParsed;

  // REQUIRES: Reset has run since construction and since the last change of
  // the text through SQLText(). Reads the next token, fires DoTokenParsed and
  // returns its kind. After stEnd raises rt::EAbort until Reset. An unknown
  // quote kind or a missing end quote raises rt::Exception; the scan position
  // then stays at the start of the failed token, TokenType() keeps the previous
  // kind and TokenString() is empty.
  TqpSQLToken NextToken();
  // Scan position to the start of Text(), TokenType() stSymbol, TokenCount() 0,
  // then reads the first token.
  virtual void Reset();

  TqpSQLToken TokenType() const { return token_; }
  std::u16string_view TokenString() const { return tokenString_; }
  bool TokenQuoted() const { return tokenQuoted_; }
  // The quotes of the last token; a blank when it was not quoted.
  char16_t StartQuote() const { return startQuote_; }
  char16_t EndQuote() const { return endQuote_; }
  // Tokens read since the last Reset.
  int32_t TokenCount() const { return tokenCount_; }

  const TqpLocaleFacts& LocaleFacts() const { return locale_; }
  void SetLocaleFacts(const TqpLocaleFacts& facts) { locale_ = facts; }

  // The normaliser: class operations without instance state (SQLNormaliser.cpp).
  // None raises for any text; a malformed pattern given by a caller raises
  // rt::ERegexError.
  //
  // Whether `pattern` matches anywhere in `value` (case-insensitive, multi-line).
  static bool regexMatch(std::u16string_view value, std::u16string_view pattern);
  // Every match replaced by `replacement` ($1.. stand for groups), case-
  // insensitive, multi-line and single-line.
  static std::u16string regexReplace(std::u16string_view value, std::u16string_view pattern,
                                     std::u16string_view replacement);
  // Every whole-word occurrence of `ident` (trimmed) in any case upper-cased.
  static std::u16string regexUpperCase(std::u16string_view value, std::u16string_view ident);
  // Trimmed, without runs of empty lines.
  static std::u16string LimpiarSaltosDeLineaContinuos(std::u16string_view value);
  // Trimmed, without a line break at the start or the end.
  static std::u16string LimpiarSaltoDeLineaInicioFinal(std::u16string_view value);
  // The 23 keywords in upper case.
  static std::u16string IdentificadoresEnMayusculas(std::u16string_view value);
  // A line break before `tokenString` wherever it follows other text on a line
  // that holds no "--" before it.
  static std::u16string AgregarSaltoLineaEnToken(std::u16string_view value,
                                                 std::u16string_view tokenString);
  // The canonical layout the tokenizer reads.
  static std::u16string FixSQLtext(std::u16string_view value);
  // FixSQLtext(lines) for the text of TqpSQLLines (every line followed by
  // CR LF); cheaper when the steps are sure to leave the text before the last
  // line end as it is.
  static std::u16string FixSQLtextOfLines(std::u16string_view lines);

 protected:
  // Adds 1 to TokenCount, then fires OnTokenParsed. The statement parser feeds
  // the token to its statement first.
  virtual void DoTokenParsed();

 private:
  void SQLTextChanged();
  // FixSQLtextOfLines for the lines SetText has just written, which hold a
  // text FixSQLtext gave.
  static std::u16string FixSQLtextOfOwnLines(std::u16string_view lines);
  // What FixSQLtextOfOwnLines gives for the lines of a text FixSQLtext gave,
  // as far as FixSQLtextNotingLines can tell.
  enum class OwnLines : uint8_t {
    normalise,  // it cannot tell: FixSQLtextOfOwnLines runs
    keepText,   // the lines' text before its last line end
    layOut,     // LayOutOwnLines of the lines
  };
  // FixSQLtext, telling also what FixSQLtextOfOwnLines gives for the
  // result's lines, and for OwnLines::layOut where the result's punctuation
  // stands.
  static std::u16string FixSQLtextNotingLines(std::u16string_view value, OwnLines& ownLines,
                                              std::vector<size_t>& marks);
  // The layout steps over the text of lines before its last line end, for
  // the lines of `text` with OwnLines::layOut and its punctuation at `marks`.
  static std::u16string LayOutOwnLines(std::u16string_view lines, std::u16string_view text,
                                       const std::vector<size_t>& marks);
  void ScanDelimitier();
  void ScanSymbol();
  void ScanNumber();
  TqpSQLToken ScanParameter();
  TqpSQLToken ScanSpecialChar();
  TqpSQLToken ScanQuoted();
  void ScanComment(bool lineComment);
  TqpSQLToken ScanFiredacCondition(bool opener);
  bool IsHalfWidthKatakana(char16_t c) const;
  size_t NextAlphanumeric(size_t from);
  char16_t At(size_t pos) const { return text_[pos]; }

  size_t currentPos_ = 0;
  char16_t endQuote_ = u' ';
  size_t sourcePtr_ = 0;
  TqpSQLLines sqlText_;
  // SetText is writing the lines of its normalised text.
  bool writingOwnLines_ = false;
  // What the second pass gives for those lines (FixSQLtextNotingLines).
  OwnLines ownLines_ = OwnLines::normalise;
  std::vector<size_t> ownLinesMarks_;
  char16_t startQuote_ = u' ';
  TqpSQLQuoteInfoCollection symbolQuotes_;
  std::u16string text_;
  TqpSQLToken token_ = stSymbol;
  bool tokenQuoted_ = false;
  size_t tokenStart_ = 0;
  std::u16string_view tokenString_;
  int32_t tokenCount_ = 0;
  TqpLocaleFacts locale_ = PlatformLocaleFacts();
  // The last two answers of NextAlphanumeric, each valid for queries from
  // `from` up to `at`: the look-ahead of "-" and "{" stays linear.
  struct AlnumMemo {
    size_t from = 1;
    size_t at = 0;
  };
  AlnumMemo alnumMemo_[2];
  int alnumMemoNext_ = 0;
};

}  // namespace qpsql
