/*
 * Parses FROM items token by token, then reads or rewrites their names, prefixes and aliases.
 * TqpSQLTable::ExecuteTokenAdded runs the base step and hands the token to its data reference;
 * once that reference is complete, later tokens go to TakeAlias. The reference starts as a table,
 * and a "(" it refuses makes SwitchReferenceKind replace it and replay the item's tokens.
 * Completion works through the cursor: a part moves it to the last token it wants to keep, and the
 * base step then pins the window's end there.
 */
#include "qpsql/TableRefParsers.h"

#include "qpsql/SQLStatement.h"

namespace qpsql {

using namespace std::literals;

namespace {

// Needs static storage: the list base keeps a reference to this object, not a copy.
const TqpSQLStatementPartClass kSQLTableClass =
    ClassRefOf<TqpSQLTable, TqpSQLStatementPart, TqpCustomSQLStatement*>("TqpSQLTable");

}  // namespace

// ---- TqpSQLTableReference -------------------------------------------------------

bool TqpSQLTableReference::IsValidStartToken(const TqpSQLTokenObj* token) {
  return IsNameToken(token);
}

// A "(" is refused here, and TqpSQLTable relies on that refusal to switch the reference kind.
bool TqpSQLTableReference::IsValidNextToken(const TqpSQLTokenObj* token) {
  return IsNameToken(token) || IsBlankToken(token) || token->TokenType() == stPeriod;
}

// The prefix window starts, pinned, at the first token and ends with the
// reference until the name pins its end just before it. It is made when first
// asked for, with those borders: most references are never asked.
void TqpSQLTableReference::InternalParseStart() {
  TqpSQLDataReference::InternalParseStart();
  prefixPending_ = true;
}

// Made on a read, so on a const reference; its cursor is put back.
Owned<TqpSQLTokenList> TqpSQLTableReference::MakePrefixWindow() const {
  auto* self = const_cast<TqpSQLTableReference*>(this);
  TdllNode* const cursor = self->GetCursorNode();
  // The new window starts at the cursor of the list it mirrors, so the cursor has to stand on the
  // first token while it is made.
  self->Cursor().MoveToNode(head_->dllnNext);
  Owned<TqpSQLTokenList> prefix = Make<TqpSQLTokenList>(OwnerStm(), self);
  self->Cursor().MoveToNode(cursor);
  // With the name already known the end is pinned now; otherwise InternalParseComplete pins it.
  if (tableName_) PinPrefixEnd(*prefix, tableName_->TokenObj());
  return prefix;
}

// For DB.dbo.Orders the cursor goes to Orders, steps back to the second period and pins the end
// there, which leaves "DB.dbo.".
void TqpSQLTableReference::PinPrefixEnd(TqpSQLTokenList& prefix, TqpSQLTokenObj* name) {
  prefix.Locate(name);
  prefix.Previous();
  prefix.SetEndPos(&prefix, true);
}

// Returns null before the parse starts and after DetachFromStatement, since the pending flag is
// down and no window exists; TablePrefix turns that into an empty text.
TqpSQLTokenList* TqpSQLTableReference::TablePrefixies() const {
  if (prefixPending_) {
    tablePrefixies_ = MakePrefixWindow();
    prefixPending_ = false;
  }
  return tablePrefixies_.get();
}

void TqpSQLTableReference::ExecuteTokenAdded(TqpListBaseObject* sender, TqpSQLTokenObj* token) {
  // The base step raises for a refused token, so lastName_ only records accepted ones.
  TqpSQLDataReference::ExecuteTokenAdded(sender, token);
  if (IsNameToken(token)) lastName_ = token;
}

// Starts at the last name token received, or at the cursor when there was none, and walks back to
// a name. Eof is tested before CurrentItem is read. The cursor must be left on the name for the
// base call, which pins the end there and so drops trailing blanks. If the walk reaches Bof, no
// name is set.
void TqpSQLTableReference::InternalParseComplete() {
  // Blanks, comments and periods at the end are passed over.
  if (lastName_) Locate(lastName_);
  while (!Bof() && (Eof() || !IsNameToken(CurrentItem()))) Previous();
  if (!Bof()) {
    tableName_ = GetTokenBookmark();
    if (tablePrefixies_) PinPrefixEnd(*tablePrefixies_, CurrentItem());
  }
  TqpSQLDataReference::InternalParseComplete();
}

void TqpSQLTableReference::DetachFromStatement() {
  TqpSQLDataReference::DetachFromStatement();
  lastName_ = nullptr;
  tablePrefixies_.reset();
  // Lowering the flag keeps a later TablePrefixies call from making a new window on the detached
  // reference.
  prefixPending_ = false;
  tableName_.reset();
}

std::u16string TqpSQLTableReference::TableName() const {
  return tableName_ ? GetTokenAsString(tableName_->TokenObj()) : std::u16string();
}

void TqpSQLTableReference::SetTableName(std::u16string_view value) {
  ReplaceNameToken(tableName_.get(), value, "Table name");
}

void TqpSQLTableReference::SetTablePrefix(std::u16string_view value) {
  // Also covers a bookmark that no longer has a token. Past this test the parse has started, so
  // TablePrefixies has a window to give.
  if (!tableName_ || !tableName_->TokenObj()) {
    throw EqpSQLParserException("Table prefix cannot be changed before the parse completed");
  }
  WritePrefixTokens(*TablePrefixies(), value);
}

std::u16string TqpSQLTableReference::TablePrefix() const {
  const TqpSQLTokenList* prefix = TablePrefixies();
  return prefix ? prefix->GetAsString() : std::u16string();
}

// ---- TqpSQLStoredProcReference -----------------------------------------------------

void TqpSQLStoredProcReference::InitParse() {
  TqpSQLDataReference::InitParse();
  parameterParseStarted_ = false;
  // Made before any token arrives, because the feeding and completing steps dereference it without
  // a test.
  parameters_ = Make<TqpSQLExpressionList>(OwnerStm());
}

void TqpSQLStoredProcReference::DetachFromStatement() {
  TqpSQLDataReference::DetachFromStatement();
  nameToken_.reset();
  parameters_.reset();
}

void TqpSQLStoredProcReference::InternalParseComplete() {
  CompleteArguments(*parameters_, *this);
  TqpSQLDataReference::InternalParseComplete();
}

void TqpSQLStoredProcReference::SetStoredProcedureName(std::u16string_view value) {
  ReplaceNameToken(nameToken_.get(), value, "Stored procedure name");
}

std::u16string TqpSQLStoredProcReference::StoredProcedureName() const {
  return nameToken_ ? GetTokenAsString(nameToken_->TokenObj()) : std::u16string();
}

void TqpSQLStoredProcReference::ExecuteTokenAdded(TqpListBaseObject* sender,
                                                  TqpSQLTokenObj* token) {
  TqpSQLDataReference::ExecuteTokenAdded(sender, token);
  FeedCall(*this, nameToken_, parameterParseStarted_, *parameters_, token,
           "Stored procedure name must be a symbol");
}

// ---- TqpSQLSelectReference ------------------------------------------------------------

void TqpSQLSelectReference::InitParse() {
  TqpSQLDataReference::InitParse();
  firstToken_ = true;
}

void TqpSQLSelectReference::DetachFromStatement() {
  TqpSQLDataReference::DetachFromStatement();
  selectStm_.reset();
}

void TqpSQLSelectReference::ExecuteTokenAdded(TqpListBaseObject* sender, TqpSQLTokenObj* token) {
  TqpSQLDataReference::ExecuteTokenAdded(sender, token);
  // SwitchReferenceKind picks this kind only when the item begins with "(", so that parenthesis is
  // the first token to arrive here.
  FeedSubSelect(*this, firstToken_, selectStm_, sender, token);
}

// ---- TqpSQLTable ------------------------------------------------------------------------

void TqpSQLTable::InternalParseStart() {
  TqpSQLStatementPart::InternalParseStart();
  auto table = Make<TqpSQLTableReference>(OwnerStm(), this);
  tableReference_ = table.get();
  dataReference_ = std::move(table);
  // Registration happens at the item's first token, before its name or alias is known.
  OwnerStm()->AddTable(this);
}

TqpSQLTableReference* TqpSQLTable::AsTableReference() const {
  return tableReference_;
}

// An open call or sub-select answers false, so the item cannot end until that reference is
// complete.
bool TqpSQLTable::GetCanParseEnd() {
  return !dataReference_ || dataReference_->ParseComplete() || dataReference_->CanParseEnd();
}

void TqpSQLTable::ExecuteTokenAdded(TqpListBaseObject* sender, TqpSQLTokenObj* token) {
  const TqpSQLToken kind = token->TokenType();
  // Skipped tokens return before the base step, so they neither start the parse nor reach the
  // reference, though they may lie inside the item's window.
  if (ignoreToken_) {
    if (kind == stFiredacConditionEnd) ignoreToken_ = false;
    return;
  }
  if (kind == stFiredacConditionStart) {
    ignoreToken_ = true;
    return;
  }
  if (kind == stFiredacConditionEnd) return;
  // Leading blanks do not start the item, so its window begins at a real token.
  if (!ParseStarted() && IsBlankToken(token)) return;
  // The first accepted token runs InternalParseStart, which makes the dataReference_ used below.
  TqpSQLStatementPart::ExecuteTokenAdded(sender, token);
  const bool word = TqpSQLTokenSet{stSymbol, stQuotedSymbol, stString}.Contains(kind);
  // In "Orders o" the blank sets the flag and the word o ends the reference just before itself;
  // the same call then passes o to TakeAlias.
  if (lastWasDelmitier_ && word && !dataReference_->ParseComplete() &&
      dataReference_->CanParseEnd()) {
    dataReference_->CompleteParseAtPreviousToken();
  }
  lastWasDelmitier_ = IsBlankToken(token);
  if (dataReference_->ParseComplete()) {
    if (!isAliasAllowed_) throw EqpSQLParserException("Alias not allowed for table reference");
    TakeAlias(token);
    return;
  }
  if (AsTableReference() && !dataReference_->IsTokenValid(token)) {
    SwitchReferenceKind(token);
    return;
  }
  FeedSubPart(*dataReference_, token);
}

// In "Orders AS o" the AS is passed over and o becomes the alias, which completes the item. Any
// other non-blank token marks the item invalid, so the next token fed to it raises.
void TqpSQLTable::TakeAlias(TqpSQLTokenObj* token) {
  const TqpSQLToken kind = token->TokenType();
  if (TqpSQLTokenSet{stSymbol, stQuotedSymbol, stString}.Contains(kind) &&
      !token->TokenSymbolIs(u"AS"sv)) {
    tableAlias_ = GetTokenBookmark();
    SetParseComplete(true);
  } else if (!IsBlankToken(token) && !token->TokenSymbolIs(u"AS"sv)) {
    SetIsInvalid(true);
  }
}

void TqpSQLTable::SwitchReferenceKind(TqpSQLTokenObj* token) {
  if (token->TokenType() != stLParen) throw EqpSQLInvalidTokenEncountered(this, token);
  // Cleared first, as it points into the object freed on the next line. Being null, it also keeps
  // the replay below from switching again.
  tableReference_ = nullptr;
  dataReference_.reset();
  // The first token decides the kind: "fn(" begins with a name and becomes a call, while a leading
  // "(" becomes a sub-select.
  First();
  TqpSQLTokenObj* first = CurrentItem();
  if (IsNameToken(first)) {
    dataReference_ = Make<TqpSQLStoredProcReference>(OwnerStm());
  } else if (first->TokenType() == stLParen) {
    dataReference_ = Make<TqpSQLSelectReference>(OwnerStm());
  } else {
    throw EqpSQLInvalidTokenEncountered(this, first);
  }
  // The reference was made at the statement's current token, so its start is moved back to the
  // item's first token, where the cursor stands.
  dataReference_->SetStartPos(this, true);
  // The new reference gets every token of the item again.
  const std::vector<TqpSQLTokenObj*> tokens = TokensFromCursorTo(token);
  lastWasDelmitier_ = false;
  for (TqpSQLTokenObj* t : tokens) ExecuteTokenAdded(this, t);
}

// Sets the cursor that the base step pins as the item's end: on the alias if there is one, or on
// the last token of a reference that is completed here.
void TqpSQLTable::InternalParseComplete() {
  if (dataReference_) {
    if (dataReference_->ParseComplete()) {
      if (tableAlias_ && tableAlias_->TokenObj()) Locate(tableAlias_->TokenObj());
    } else {
      // The reference ends at the last token it was given: the item's window
      // may hold tokens it never received (table hints, conditional text).
      dataReference_->SetParseComplete(true);
      if (!dataReference_->IsEmpty()) Locate(dataReference_->LastItem());
    }
  }
  TqpSQLStatementPart::InternalParseComplete();
}

void TqpSQLTable::DetachFromStatement() {
  // Undoes AddTable, which was given a bare pointer to this item.
  OwnerStm()->RemoveTable(this);
  tableAlias_.reset();
  tableReference_ = nullptr;
  dataReference_.reset();
  TqpSQLStatementPart::DetachFromStatement();
}

std::u16string TqpSQLTable::TableAlias() const {
  return tableAlias_ ? GetTokenAsString(tableAlias_->TokenObj()) : std::u16string();
}

void TqpSQLTable::SetTableAlias(std::u16string_view value) {
  // Clearing the alias of an item that has none also ends here.
  if (value == TableAlias()) return;
  CheckOwnerStatement();
  if (!value.empty() && !isAliasAllowed_) throw rt::Exception("Using table alias is not allowed");
  // WriteAliasToken puts a new alias after the cursor, so the cursor goes to the reference's last
  // token: "Orders" becomes "Orders o".
  if (dataReference_ && !dataReference_->IsEmpty()) Locate(dataReference_->LastItem());
  WriteAliasToken(tableAlias_, value, "Table alias");
}

void TqpSQLTable::SetTableName(std::u16string_view value) {
  TqpSQLTableReference* table = AsTableReference();
  // Null before the first token too, not just for calls and sub-selects.
  if (!table) throw rt::Exception("Not table refernce - can't change table name");
  table->SetTableName(value);
}

void TqpSQLTable::SetTablePrefix(std::u16string_view value) {
  TqpSQLTableReference* table = AsTableReference();
  if (!table) throw rt::Exception("Not table refernce - can't change table prefixies");
  table->SetTablePrefix(value);
}

std::u16string TqpSQLTable::TableName() const {
  const TqpSQLTableReference* table = AsTableReference();
  return table ? table->TableName() : std::u16string();
}

std::u16string TqpSQLTable::TablePrefix() const {
  const TqpSQLTableReference* table = AsTableReference();
  return table ? table->TablePrefix() : std::u16string();
}

// ---- TqpSQLTableList ----------------------------------------------------------------------

TqpSQLTableList::TqpSQLTableList(TqpCustomSQLStatement* ownerStatement)
    : TqpSQLStatementPartList(ownerStatement, kSQLTableClass) {}

namespace {

// Counts stSymbol tokens rather than using the parsed reference, and walks the nodes directly so
// the item's cursor stays put. "Orders o" gives Orders as the name and o as the alias.
std::u16string GetTableText(TqpSQLTokenList& item, bool alias) {
  std::u16string result;
  const TdllNode* const tail = item.Tail();
  const TdllNode* n = item.Head()->dllnNext;
  auto token = [](const TdllNode* node) {
    return static_cast<const TqpSQLTokenObj*>(node->dllnData);
  };
  // A derived table's inner symbols would spoil the count, so its alias is read at the cursor,
  // which InternalParseComplete leaves on the alias token.
  if (n != tail && alias && token(n)->TokenType() == stLParen) {
    if (!item.Bof() && !item.Eof()) result = item.CurrentItem()->TokenAsString();
  } else {
    int symbols = 0;
    for (; n != tail; n = n->dllnNext) {
      if (token(n)->TokenType() != stSymbol) continue;
      if (++symbols == (alias ? 2 : 1)) {
        const std::u16string text = token(n)->TokenAsString();
        const std::u16string key = TqpListOfSQLTokenLists::CleanAndTrim(text);
        // For "Orders WITH (NOLOCK)" the second symbol is a hint, so the alias is empty; the
        // search stops there and tries no third symbol.
        const bool hint =
            alias && (token(n)->TokenSymbolIs(u"WITH"sv) || token(n)->TokenSymbolIs(u"NOLOCK"sv) ||
                      key == u"WITH" || key == u"NOLOCK");
        if (!hint) result = text;
        break;
      }
    }
  }
  return TqpListOfSQLTokenLists::CleanAndTrim(result);
}

}  // namespace

// `tables` must stand on an item, as its current item is dereferenced.
std::u16string TqpSQLTableList::TableName(TqpListOfSQLTokenLists& tables) {
  return GetTableText(*tables.CurrentItem(), false);
}

std::u16string TqpSQLTableList::TableAlias(TqpListOfSQLTokenLists& tables) {
  return GetTableText(*tables.CurrentItem(), true);
}

}  // namespace qpsql
