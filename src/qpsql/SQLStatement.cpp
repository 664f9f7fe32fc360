/*
 * Turns the stream of tokens a parser reads into one statement. For each token the parser makes
 * its statement if it has none; the statement records the token twice, as read and in the working
 * chain, then passes it to its grammar, or to its error hook once a status code is set. A
 * placeholder statement may replace itself in the middle of that call, so the parser keeps the
 * replaced one until the call has returned. Sub-statements work on windows of their owner's chain
 * and report tables and fields to every owner above them.
 */
#include "qpsql/SQLStatement.h"

#include <algorithm>
#include <array>
#include <memory>
#include <utility>

#include "qpsql/ModifyStatements.h"
#include "qpsql/SelectStatement.h"

namespace qpsql {

using namespace std::literals;

// TqpNoSQLStatement recognises this descriptor by its address, so the placeholder class must have
// this one object and no equal copy.
const TqpSQLStatementClass kNoSQLStatementClass =
    StatementClassOf<TqpNoSQLStatement>("TqpNoSQLStatement");
const TqpSQLStatementClass kUnkownSQLStatementClass =
    StatementClassOf<TqpUnkownSQLStatement>("TqpUnkownSQLStatement");

namespace {

// The keywords of the process-wide registry, upper-cased, with their classes;
// looked up from the last entry.
struct Registration {
  std::u16string keyword;
  const TqpSQLStatementClass* cls;
};
// Null until AddStatementClass makes it, and null again after a parser is destroyed, so users test
// the pointer first.
std::unique_ptr<std::vector<Registration>> statementClassRegistry;

// Moves a to z down by 32 and leaves other characters as they are, so the length never changes:
// "Select" gives "SELECT", while an accented letter keeps its case.
std::u16string AsciiUpper(std::u16string_view text) {
  std::u16string out(text);
  for (char16_t& c : out) {
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
  }
  return out;
}

// The operators in the order of a sorted list compared without regard to case.
constexpr std::array<std::u16string_view, 20> kOperatorSymbols = {
    u"*",   u"+",   u"-",   u"/",       u"<",      u"<=", u"<>",   u"=",   u">",  u">=",
    u"ALL", u"AND", u"ANY", u"BETWEEN", u"EXISTS", u"IN", u"LIKE", u"NOT", u"OR", u"SOME"};

// For statements that stand on their own; a sub-statement gets windows on its owner's chain
// instead.
Owned<TqpSQLTokenHolderList> NewHolder(TqpSQLStatementBase* owner) {
  auto list = Make<TqpSQLTokenHolderList>(owner);
  list->SetOwnsAll(true);
  return list;
}

}  // namespace

// ---- TqpCustomSQLStatement --------------------------------------------------

TqpCustomSQLStatement::TqpCustomSQLStatement(TqpAdvancedSQLParser* owner) : ownerParser_(owner) {
  MakeLists();
  currentSQL_ = NewHolder(this);
  originalSQL_ = NewHolder(this);
}

// Moves the chains instead of copying them, so pointers to tokens already read stay good. The
// status code and the part stack are not taken over: the new statement starts valid and with no
// part under way.
TqpCustomSQLStatement::TqpCustomSQLStatement(TqpAdvancedSQLParser* owner, FromStatement from)
    : ownerParser_(owner) {
  TqpCustomSQLStatement& source = *from.statement;
  currentToken_ = std::exchange(source.currentToken_, nullptr);
  allFields_ = std::move(source.allFields_);
  allTables_ = std::move(source.allTables_);
  allFieldReferences_ = std::move(source.allFieldReferences_);
  currentSQL_ = std::move(source.currentSQL_);
  originalSQL_ = std::move(source.originalSQL_);
  readText_ = std::move(source.readText_);
  readTokens_ = std::move(source.readTokens_);
  // Goes along with the records: it tells whether the tokens read so far are records or already
  // objects in originalSQL_.
  originalShown_ = source.originalShown_;
  currentSQL_->SetOwner(this);
  originalSQL_->SetOwner(this);
}

TqpCustomSQLStatement::TqpCustomSQLStatement(OwnedBy owned) : ownerStm_(owned.ownerStatement) {
  QpAssert(ownerStm_ != nullptr, "Sub-statement without owner statement");
  ownerParser_ = ownerStm_->ownerParser_;
  MakeLists();
  currentSQL_ = Make<TqpSQLTokenHolderList>(this, ownerStm_->CurrentSQL());
  // This too is a window on the owner's CurrentSQL, so a sub-statement has no separate copy of the
  // tokens as read. With no records to turn into objects, originalShown_ is true from the start.
  originalSQL_ = Make<TqpSQLTokenHolderList>(this, ownerStm_->CurrentSQL());
  originalShown_ = true;
}

void TqpCustomSQLStatement::MakeLists() {
  // The three lists refer to clause objects that others own, so emptying a list must not free its
  // items.
  for (auto* list : {&allFieldReferences_, &allFields_, &allTables_}) {
    *list = Make<TqpListOfSQLTokenLists>();
    (*list)->SetOwnsLists(false);
  }
}

void TqpCustomSQLStatement::BeforeDestruction() {
  // Clearing comes first, while the lists still exist. Afterwards their pointers are null, which
  // RemoveUpwards tests for before it drops an item.
  Clear();
  allFieldReferences_.reset();
  allFields_.reset();
  allTables_.reset();
  currentSQL_.reset();
  originalSQL_.reset();
  TqpListBaseObject::BeforeDestruction();
}

void TqpCustomSQLStatement::Clear() {
  for (TqpDoubleList* list : {static_cast<TqpDoubleList*>(currentSQL_.get()),
                              static_cast<TqpDoubleList*>(originalSQL_.get()),
                              static_cast<TqpDoubleList*>(allTables_.get()),
                              static_cast<TqpDoubleList*>(allFields_.get()),
                              static_cast<TqpDoubleList*>(allFieldReferences_.get())}) {
    // A placeholder that has handed its lists to its successor arrives here with none.
    if (list) list->Clear();
  }
  readText_.clear();
  readTokens_.clear();
}

void TqpCustomSQLStatement::PrepareRelease() {
  // Sub-statements see this flag through Releasing(), which asks each owner in turn, so it is set
  // on the outermost statement only.
  releasing_ = true;
  // A sub-statement's chains are windows on its owner's.
  if (!ownerStm_ && currentSQL_) currentSQL_->DetachWindows();
}

TqpSQLTokenHolderList* TqpCustomSQLStatement::OriginalSQL() const {
  if (!originalShown_) ShowOriginalSQL();
  return originalSQL_.get();
}

void TqpCustomSQLStatement::ShowOriginalSQL() const {
  // From here on DoTokenParsed appends token objects instead of records. The records are all older
  // than those tokens, so the order of reading is kept.
  originalShown_ = true;
  if (!originalSQL_) return;
  const std::u16string_view texts(readText_);
  for (const ReadToken& read : readTokens_) {
    // Each text is a view into readText_, which therefore must stay unchanged until the loop has
    // ended.
    originalSQL_->NewToken()->SetTokenInfo(texts.substr(read.textStart, read.textLength), read.kind,
                                           read.quoted, read.startQuote, read.endQuote);
  }
  readText_ = {};
  readTokens_ = {};
}

TqpSQLStatementPart* TqpCustomSQLStatement::TopStatementPart() const {
  return statementPartStack_.empty() ? nullptr : statementPartStack_.back();
}

template <typename Member>
void TqpCustomSQLStatement::AddUpwards(Member list, TqpSQLTokenList* item) {
  // The pointer to member picks the same list in each statement. A table in a select nested two
  // levels deep is added three times: to its own statement and to both owners.
  for (TqpCustomSQLStatement* s = this; s; s = s->ownerStm_) (s->*list)->AddList(item);
}

template <typename Member>
void TqpCustomSQLStatement::RemoveUpwards(Member list, TqpSQLTokenList* item) {
  for (TqpCustomSQLStatement* s = this; s; s = s->ownerStm_) {
    // The list is null in a statement whose BeforeDestruction has run. Each level is tested by
    // itself, since an inner statement can be on its way out while its owner goes on parsing.
    if ((s->*list) && !s->Releasing()) (s->*list)->Remove(item);
  }
}

void TqpCustomSQLStatement::AddField(TqpSQLTokenList* field) {
  AddUpwards(&TqpCustomSQLStatement::allFields_, field);
}
void TqpCustomSQLStatement::AddFieldReference(TqpSQLTokenList* field) {
  AddUpwards(&TqpCustomSQLStatement::allFieldReferences_, field);
}
void TqpCustomSQLStatement::AddTable(TqpSQLTokenList* table) {
  AddUpwards(&TqpCustomSQLStatement::allTables_, table);
}
void TqpCustomSQLStatement::RemoveField(TqpSQLTokenList* field) {
  RemoveUpwards(&TqpCustomSQLStatement::allFields_, field);
}
void TqpCustomSQLStatement::RemoveFieldReference(TqpSQLTokenList* field) {
  RemoveUpwards(&TqpCustomSQLStatement::allFieldReferences_, field);
}
void TqpCustomSQLStatement::RemoveTable(TqpSQLTokenList* table) {
  RemoveUpwards(&TqpCustomSQLStatement::allTables_, table);
}

void TqpCustomSQLStatement::StmStackPush(TqpSQLStatementPart* part) {
  QpAssert(TopStatementPart() != part, "Statement part is already on top of the stack");
  // Parts nest a few levels deep: room for them comes at once.
  if (statementPartStack_.capacity() == 0) statementPartStack_.reserve(16);
  statementPartStack_.push_back(part);
}

void TqpCustomSQLStatement::StmStackPop(TqpSQLStatementPart* part) {
  QpAssert(!statementPartStack_.empty(), "Statement part stack is empty");
  QpAssert(statementPartStack_.back() == part, "Statement part is not on top of the stack");
  statementPartStack_.pop_back();
}

void TqpCustomSQLStatement::StmStackRemove(TqpSQLStatementPart* part) {
  // Searched from the top, so that a part standing on the stack twice loses its innermost entry. A
  // part that is not there is no error.
  auto it = std::find(statementPartStack_.rbegin(), statementPartStack_.rend(), part);
  // A reverse iterator's base() is one place behind its element, hence the step before converting.
  // With three parts and the top one found, base() would be the end, and that of the next iterator
  // is index 2.
  if (it != statementPartStack_.rend()) statementPartStack_.erase(std::next(it).base());
}

// Asks from the innermost part outwards and stops at the first refusal; with no part under way the
// answer is true.
bool TqpCustomSQLStatement::CanParseEnd() {
  for (auto it = statementPartStack_.rbegin(); it != statementPartStack_.rend(); ++it) {
    if (!(*it)->CanParseEnd()) return false;
  }
  return true;
}

bool TqpCustomSQLStatement::IsStatementTerminator(const TqpSQLTokenObj* token) {
  switch (token->TokenType()) {
    case stOther:
      // The kind is tested before the text, so a string or quoted name that consists of a
      // semicolon ends nothing.
      return token->TokenString() == u";"sv;
    case stSubStatementEnd:
      QpAssert(ownerStm_ != nullptr, "Sub-statement end in a statement without owner");
      return true;
    case stEnd:
      return true;
    default:
      return false;
  }
}

bool TqpCustomSQLStatement::IsTokenOperator(const TqpSQLTokenObj* token) const {
  return ownerParser_ && ownerParser_->IsTokenOperator(token);
}

void TqpCustomSQLStatement::DoStatementComplete() {
  if (ownerParser_) ownerParser_->DoStatementComplete();
}

// Stores the token first and lets the grammar see it last. The order matters for a placeholder:
// its chains may have moved to another statement by the time HandleToken returns, so nothing here
// may touch them afterwards.
void TqpCustomSQLStatement::DoTokenParsed() {
  if (originalShown_) {
    originalSQL_->NewToken()->AssignTokenInfo(*ownerParser_);
  } else {
    const TqpAdvancedSQLParser& parser = *ownerParser_;
    const std::u16string_view text = parser.TokenString();
    if (readTokens_.empty()) {
      // Reserved once instead of grown token by token: the tokens' texts are
      // at most the text, and a text averages some four characters a token,
      // so half a record a character holds nearly every text's tokens.
      readText_.reserve(parser.Text().size());
      readTokens_.reserve(parser.Text().size() / 2 + 1);
    }
    // The start is the length of readText_ before this text is appended, so the record must be
    // pushed first. For "SELECT", a blank and "a" the starts are 0, 6 and 7.
    readTokens_.push_back({static_cast<uint32_t>(readText_.size()),
                           static_cast<uint32_t>(text.size()), parser.TokenType(),
                           parser.TokenQuoted(), parser.StartQuote(), parser.EndQuote()});
    readText_.append(text);
  }
  currentToken_ = currentSQL_->NewToken();
  currentToken_->AssignTokenInfo(*ownerParser_);
  // NewToken leaves CurrentSQL's cursor on the new token, so there is nothing
  // to locate.
  HandleToken(this, currentToken_);
}

void TqpCustomSQLStatement::DoTokenAdded(TqpListBaseObject* sender, TqpSQLTokenObj* token) {
  // More than a test: Locate also puts the cursor on the token, where HandleToken expects it.
  if (!currentSQL_->Locate(token)) throw rt::Exception("Token added not found from CurrentSQL");
  HandleToken(sender, token);
}

void TqpCustomSQLStatement::HandleToken(TqpListBaseObject* sender, TqpSQLTokenObj* token) {
  // Set before the grammar runs, so that whatever it calls finds this token through
  // CurrentToken().
  currentToken_ = token;
  if (statusCode_ != 0) {
    ModifyStatementInErrorState(sender, token);
  } else {
    ModifyStatementInNormalState(sender, token);
  }
}

// A class that does not override this keeps its tokens without parsing them, as
// TqpUnkownSQLStatement does.
void TqpCustomSQLStatement::ModifyStatementInNormalState(TqpListBaseObject*, TqpSQLTokenObj*) {}

// The order is insert, handle, close: the grammar receives the end token as its terminator, and
// the windows are cut at it afterwards.
void TqpCustomSQLStatement::FinishSubStatement() {
  QpAssert(ownerStm_ != nullptr, "Only a sub-statement can be finished");
  // Ownership passes to the chain with the insertion below; the raw pointer is kept only to find
  // the token again.
  TqpSQLTokenObj* end = TqpSQLTokenObj::CreateSubStatementEnd().release();
  currentSQL_->InsertAfterCurrent(end, true);
  currentToken_ = end;
  DoTokenAdded(this, end);
  // The sub-statement's windows end with it, so that freeing it later deletes
  // its own tokens only.
  for (TqpSQLTokenHolderList* window : {currentSQL_.get(), originalSQL_.get()}) {
    if (window->Locate(end)) window->SetEndPos(window, true);
  }
}

// ---- TqpNoSQLStatement ------------------------------------------------------

void TqpNoSQLStatement::ModifyStatementInNormalState(TqpListBaseObject* sender,
                                                     TqpSQLTokenObj* token) {
  TqpAdvancedSQLParser* parser = OwnerParser();
  const TqpSQLStatementClass& cls = parser->GetStatementClass();
  // Blanks and comments before the first keyword end here and leave the placeholder in charge.
  if (&cls == &kNoSQLStatementClass) return;
  // The new statement takes over chains that already hold this token, so below it is only handled
  // and not stored again.
  Owned<TqpCustomSQLStatement> statement = cls.createFromStatement(parser, *this);
  // Fetched before the move, which leaves `statement` empty.
  TqpCustomSQLStatement* next = statement.get();
  // Retires this object without freeing it, so the code that called it can still return through
  // it.
  parser->SetCurrentStatement(std::move(statement));
  next->ModifyStatementInNormalState(sender, token);
}

// ---- TqpAdvancedSQLParser ---------------------------------------------------

TqpAdvancedSQLParser::TqpAdvancedSQLParser() = default;

TqpAdvancedSQLParser::~TqpAdvancedSQLParser() {
  ReleaseStatement(currentStatement_);
  ReleaseStatement(retiredStatement_);
  statementClassRegistry.reset();
}

TqpCustomSQLStatement* TqpAdvancedSQLParser::CurrentStatement() {
  // The class follows the token current at this moment. A text starting with "select" gets its
  // select statement at once; one starting with a blank gets the placeholder, which hands over
  // when the keyword comes.
  if (!currentStatement_) currentStatement_ = GetStatementClass().create(this);
  return currentStatement_.get();
}

void TqpAdvancedSQLParser::SetCurrentStatement(Owned<TqpCustomSQLStatement> statement) {
  // DoTokenParsed empties this slot after each token, so the placeholder lives just until its own
  // call has returned.
  retiredStatement_ = std::move(currentStatement_);
  currentStatement_ = std::move(statement);
}

void TqpAdvancedSQLParser::ReleaseStatement(Owned<TqpCustomSQLStatement>& statement) {
  // Must precede the freeing: it detaches the windows on the chain while the chain still exists.
  if (statement) statement->PrepareRelease();
  statement.reset();
}

void TqpAdvancedSQLParser::Reset() {
  // Released before the base class reads the first token, which would otherwise be added to the
  // old statement.
  ReleaseStatement(currentStatement_);
  TqpBasicSQLParser::Reset();
}

// Stops with the end token current, so another call reads nothing more.
void TqpAdvancedSQLParser::ParseToEnd() {
  while (TokenType() != stEnd) NextToken();
}

void TqpAdvancedSQLParser::DoTokenParsed() {
  CurrentStatement()->DoTokenParsed();
  // Safe only here, after the statement's DoTokenParsed has returned, because the hand-over
  // happens inside that call.
  ReleaseStatement(retiredStatement_);
  TqpBasicSQLParser::DoTokenParsed();
}

void TqpAdvancedSQLParser::DoStatementComplete() {
  if (OnStatementComplete) OnStatementComplete(*this);
}

bool TqpAdvancedSQLParser::IsTokenOperator(const TqpSQLTokenObj* token) const {
  // Quoted names and strings are left out, so a column quoted as "in" is not taken for the
  // operator.
  static constexpr TqpSQLTokenSet kOperatorKinds{stSymbol, stEQ, stOther};
  if (!kOperatorKinds.Contains(token->TokenType())) return false;
  const std::u16string& text = token->TokenString();
  // Operators are one or two characters or words of two to seven letters
  // beginning with one of A B E I L N O S: most names are none, and they are
  // told at their first letter.
  if (text.empty() || text.size() > 7) return false;
  // Symbols such as "<=" skip the letter test. The range also takes in the few signs between Z and
  // a, which match no case and are refused. "Total" is refused at its t, while "Name" passes at
  // its n and fails in the search.
  if (text.size() > 2 || (text[0] >= u'A' && text[0] <= u'z')) {
    switch (text[0] | 0x20) {
      case u'a':
      case u'b':
      case u'e':
      case u'i':
      case u'l':
      case u'n':
      case u'o':
      case u's':
        break;
      default:
        return false;
    }
  }
  // Upper-cased on the stack: every token a scan reads comes here.
  char16_t upper[7];
  // Longer texts have already returned, so seven places suffice; BETWEEN fills them all.
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    upper[i] = c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c;
  }
  // Needs the table in order of character codes, signs before capital letters. A new operator has
  // to go in at its sorted place, and a word also needs its first letter in the switch and at most
  // seven letters.
  return std::binary_search(kOperatorSymbols.begin(), kOperatorSymbols.end(),
                            std::u16string_view(upper, text.size()));
}

const TqpSQLStatementClass& TqpAdvancedSQLParser::GetStatementClass() const {
  if (TokenType() != stSymbol) return kNoSQLStatementClass;
  return GetStatementClassForToken(TokenString());
}

const TqpSQLStatementClass& TqpAdvancedSQLParser::GetStatementClassForToken(
    std::u16string_view symbol) {
  if (!statementClassRegistry || statementClassRegistry->empty()) {
    AddStatementClass(u"SELECT", kSelectSQLStatementClass);
    AddStatementClass(u"UPDATE", kUpdateSQLStatementClass);
    AddStatementClass(u"DELETE", kDeleteSQLStatementClass);
    AddStatementClass(u"INSERT", kInsertSQLStatementClass);
  }
  const std::u16string upper = AsciiUpper(symbol);
  // Searched backwards so that a later registration wins. With the defaults at 0 to 3, a second
  // SELECT at 4 hides the first, and removing it brings the first back.
  for (auto it = statementClassRegistry->rbegin(); it != statementClassRegistry->rend(); ++it) {
    if (it->keyword == upper) return *it->cls;
  }
  return kUnkownSQLStatementClass;
}

int TqpAdvancedSQLParser::AddStatementClass(std::u16string_view symbol,
                                            const TqpSQLStatementClass& cls) {
  if (!statementClassRegistry)
    statementClassRegistry = std::make_unique<std::vector<Registration>>();
  // Only the address of the descriptor is kept, so it must outlive its registration.
  statementClassRegistry->push_back({AsciiUpper(symbol), &cls});
  return static_cast<int>(statementClassRegistry->size()) - 1;
}

void TqpAdvancedSQLParser::RemoveStatementClass(std::u16string_view symbol,
                                                const TqpSQLStatementClass& cls) {
  if (!statementClassRegistry) return;
  const std::u16string upper = AsciiUpper(symbol);
  auto& entries = *statementClassRegistry;
  for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
    if (it->keyword == upper && it->cls == &cls) {
      // Erasing invalidates the iterators, so the loop must not go on after it.
      entries.erase(std::next(it).base());
      return;
    }
  }
  if (entries.empty()) statementClassRegistry.reset();
}

}  // namespace qpsql
