/*
 * Tests token lists as windows on a token chain that they share with their statement: the text
 * they show, how borders, cursors and bookmarks react to changes, and who frees a token.
 * FakeStatement supplies the chain. A test usually puts CurrentSQL's cursor on a token with Goto
 * and then makes a window, which starts at that token and runs to the end until SetEndPos pins it.
 * Differences in LiveCount show how many tokens an action freed, so the count has to be taken
 * after the setup that creates tokens.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "qpsql/TokenList.h"
#include "rt/Text.h"

namespace qpsql {
namespace {

std::string U8(std::u16string_view text) {
  return rt::Utf16ToUtf8(text);
}

// The smallest statement: two holder lists owning the tokens of a text (or,
// for a sub-statement, windows on the owner's CurrentSQL owning nothing).
class FakeStatement : public TqpSQLStatementBase {
 public:
  // The text is tokenised twice, so the two lists share no token and clearing CurrentSQL leaves
  // OriginalSQL whole. Ownership is switched on for both, which makes each list free its tokens.
  explicit FakeStatement(std::u16string_view text) {
    current_ = Make<TqpSQLTokenHolderList>(this);
    original_ = Make<TqpSQLTokenHolderList>(this);
    current_->SetOwnsAll(true);
    original_->SetOwnsAll(true);
    TokenizeIntoHolderList(text, *current_);
    TokenizeIntoHolderList(text, *original_);
  }
  // Both lists are windows on the owner's chain, so the owner has to outlive the sub-statement.
  explicit FakeStatement(FakeStatement* owner) : owner_(owner) {
    current_ = Make<TqpSQLTokenHolderList>(this, owner->CurrentSQL());
    original_ = Make<TqpSQLTokenHolderList>(this, owner->CurrentSQL());
  }
  TqpSQLTokenHolderList* CurrentSQL() const override { return current_.get(); }
  TqpSQLTokenHolderList* OriginalSQL() const override { return original_.get(); }
  TqpSQLStatementBase* OwnerStatement() const override { return owner_; }
  // Moves CurrentSQL's cursor onto the first token with this text.
  void Goto(std::u16string_view text) {
    // The comparison is exact, case included. A text that is not found fails the test and leaves
    // the cursor at Eof.
    for (current_->First(); !current_->Eof(); current_->Next()) {
      if (current_->CurrentItem()->TokenString() == text) return;
    }
    ADD_FAILURE() << "no token " << U8(text);
  }

 private:
  // Only a link, not owned; null for a statement that stands alone.
  FakeStatement* owner_ = nullptr;
  Owned<TqpSQLTokenHolderList> current_;
  Owned<TqpSQLTokenHolderList> original_;
};

// A window that records the tokens fed to it.
class RecordingList : public TqpSQLTokenList {
 public:
  using TqpSQLTokenList::TqpSQLTokenList;
  std::string fed;
  void ExecuteTokenAdded(TqpListBaseObject* sender, TqpSQLTokenObj* token) override {
    // The base call comes first: it throws for a token outside the window, and such a token must
    // not be recorded.
    TqpSQLTokenList::ExecuteTokenAdded(sender, token);
    fed += U8(token->TokenAsString()) + "|";
  }
};

// A select field with a name, as IndexOf reads it.
class FakeSelectField : public TqpSQLTokenList, public TqpSelectFieldName {
 public:
  FakeSelectField(TqpSQLStatementBase* owner, TqpDoubleList* mirrored, std::u16string name)
      : TqpSQLTokenList(owner, mirrored), name_(std::move(name)) {}
  std::u16string GetFieldName() const override { return name_; }
  // Shared by all fields and never reset by itself, so a test sets it to 0 before it starts to
  // count.
  static inline int released = 0;

 protected:
  // Counts releases, which lets a test see whether a list or its caller freed a field.
  ~FakeSelectField() override { ++released; }

 private:
  std::u16string name_;
};

std::string MessageOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const std::exception& e) {
    return e.what();
  }
  // Returned when nothing was thrown, so that a comparison with the expected message fails with a
  // readable text.
  return "no exception";
}

TEST(TokenObj, WrittenAsInSQL) {
  struct Case {
    const char16_t* text;
    const char* written;
  };
  const Case cases[] = {
      {u":p1", ":p1"},         {u":\"p\"", ":\"p\""}, {u"'abc'", "'abc'"},
      {u"\"Col\"", "\"Col\""}, {u"x", "x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.written);
    TqpBasicSQLParser parser;
    parser.SetText(c.text);
    TqpSQLTokenObj token;
    // SetText already stands on the first token, so its kind and quotes can be taken over without
    // a further read.
    token.AssignTokenInfo(parser);
    EXPECT_EQ(U8(token.TokenAsString()), c.written);
  }
  EXPECT_EQ(U8(TqpSQLTokenObj::CreateDelimitier()->TokenAsString()), " ");
  auto placeholder = TqpSQLTokenObj::CreatePlaceHolder();
  EXPECT_EQ(placeholder->TokenType(), stPlaceHolder);
  EXPECT_EQ(placeholder->StartQuote(), 0);
  EXPECT_EQ(TqpSQLTokenObj::CreateSubStatementEnd()->TokenType(), stSubStatementEnd);

  TqpSQLTokenObj symbol;
  symbol.SetTokenInfo(u"SELECT", stSymbol, false, u' ', u' ');
  TqpSQLTokenObj string;
  string.SetTokenInfo(u"SELECT", stString, true, u'\'', u'\'');
  // A match ignores case but needs the whole text and the symbol kind: "selec" is too short, and a
  // quoted string that reads SELECT is no keyword.
  EXPECT_TRUE(symbol.TokenSymbolIs(u"select"));
  EXPECT_FALSE(symbol.TokenSymbolIs(u"selec"));
  EXPECT_FALSE(string.TokenSymbolIs(u"select"));
}

TEST(TokenList, AsStringGivesBackTheNormalisedText) {
  const std::u16string text = u"select :p, 'x' as \"T\" from t -- c\r\nwhere {IF a} b {FI}";
  FakeStatement statement(text);
  TqpBasicSQLParser parser;
  parser.SetText(text);
  // The expected text is the parser's own normalised one, not the input, as tokenising changes the
  // layout before any token is read.
  EXPECT_EQ(U8(statement.CurrentSQL()->GetAsString()), U8(parser.Text()));
  statement.CurrentSQL()->First();
  statement.CurrentSQL()->Next();
  statement.CurrentSQL()->GetAsString();
  EXPECT_EQ(U8(statement.CurrentSQL()->CurrentItem()->TokenString()), " ")
      << "the cursor does not move";
  auto holder = Make<TqpSQLTokenHolderList>(nullptr);
  TokenizeIntoHolderList(u"", *holder);
  // An empty text gives no token at all, not even a placeholder.
  EXPECT_TRUE(holder->IsEmpty());
}

TEST(TokenList, AWindowStartsAtTheStatementsCurrentToken) {
  FakeStatement statement(u"SELECT a FROM t");
  statement.Goto(u"a");
  auto window = Make<TqpSQLTokenList>(&statement, statement.CurrentSQL());
  // The single blank before FROM has become a line break through normalising, so the window reads
  // that way too.
  EXPECT_EQ(U8(window->GetAsString()), "a\r\nFROM t");
  EXPECT_TRUE(window->StrictStartPos());

  // This list is a valid one but belongs to a different statement. A window on it could not follow
  // the chain of its own statement, so the constructor refuses it.
  FakeStatement other(u"x");
  EXPECT_EQ(MessageOf([&] { Make<TqpSQLTokenList>(&statement, other.CurrentSQL()); }),
            "List to be mirrored is not the OwnerStatement list");
  // A sub-statement windows its owner's chain.
  FakeStatement sub(&statement);
  auto inSub = Make<TqpSQLTokenList>(&sub, statement.CurrentSQL());
  EXPECT_EQ(U8(inSub->GetAsString()), "a\r\nFROM t");
  EXPECT_EQ(MessageOf([&] { Make<TqpSQLTokenList>(&sub, other.CurrentSQL()); }),
            "List to be mirrored is not the OwnerStatement list");
}

// However a token leaves the chain, it is freed once, by CurrentSQL.
TEST(TokenList, ATokenIsFreedExactlyOnce) {
  using Action = std::function<void(FakeStatement&, TqpSQLTokenList & window)>;
  struct Case {
    const char* name;
    Action leave;
    int fewer;  // tokens alive afterwards; a replacement brings one in
  };
  // The text has seven tokens: SELECT, a blank, a, a line break, FROM, a blank and t. The window
  // starts at FROM and holds the last three, which is why clearing it frees 3 and clearing the
  // holder frees 7. A replacement frees one token and brings in one, so the count stays level.
  const Case cases[] = {
      {"deleted through a window",
       [](FakeStatement&, TqpSQLTokenList& w) {
         w.First();
         w.DeleteCurrent();
       },
       1},
      {"replaced through a window",
       [](FakeStatement&, TqpSQLTokenList& w) {
         w.First();
         w.SetCurrentItem(TqpSQLTokenObj::CreateDelimitier().release());
       },
       0},
      {"replaced through a bookmark",
       [](FakeStatement&, TqpSQLTokenList& w) {
         w.First();
         w.GetTokenBookmark()->SetTokenObj(TqpSQLTokenObj::CreateDelimitier().release());
       },
       0},
      {"removed from the holder",
       [](FakeStatement& s, TqpSQLTokenList& w) { s.CurrentSQL()->Remove(w.FirstItem()); }, 1},
      {"window cleared", [](FakeStatement&, TqpSQLTokenList& w) { w.Clear(); }, 3},
      {"holder cleared", [](FakeStatement& s, TqpSQLTokenList&) { s.CurrentSQL()->Clear(); }, 7},
      {"trimmed without freeing",
       [](FakeStatement&, TqpSQLTokenList& w) {
         // The false tells the trim not to free tokens itself. All three still go, because
         // CurrentSQL owns them and frees them as they leave its chain; freeing them here too
         // would do it twice.
         TrimTokenListEnds(w, false, {stSymbol, stDelimitier});
       },
       3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeStatement statement(u"SELECT a\r\nFROM t");
    statement.Goto(u"FROM");
    auto window = Make<TqpSQLTokenList>(&statement, statement.CurrentSQL());
    // Taken once the statement and the window exist, so that only the action changes the count.
    const int64_t before = TqpSQLTokenObj::LiveCount();
    c.leave(statement, *window);
    EXPECT_EQ(before - TqpSQLTokenObj::LiveCount(), c.fewer);
  }
  // Here the count is taken before the statement is made, so it must come back to the same number
  // with the tokens of both its lists gone.
  const int64_t before = TqpSQLTokenObj::LiveCount();
  {
    FakeStatement statement(u"SELECT a");
    auto window = Make<TqpSQLTokenList>(&statement, statement.CurrentSQL());
    auto bookmark = window->GetTokenBookmark();
    statement.Goto(u"a");
  }
  EXPECT_EQ(TqpSQLTokenObj::LiveCount(), before) << "statement freed with windows alive";
}

// What the statement's own list does as the parser appends tokens and as it
// is cleared, seen by windows ending in either way and by a bookmark.
TEST(TokenList, AppendedTokensJoinFreeEndsOnlyAndAClearFreesThem) {
  FakeStatement statement(u"SELECT a");
  TqpSQLTokenHolderList* current = statement.CurrentSQL();
  statement.Goto(u"SELECT");
  // Left without an end position, so this window grows with the chain.
  auto freeEnd = Make<TqpSQLTokenList>(&statement, current);
  auto pinnedEnd = Make<TqpSQLTokenList>(&statement, current);
  current->Last();
  // The end is read from the cursor of current, which Last has just put on a, and is then pinned
  // to that token.
  pinnedEnd->SetEndPos(current, true);
  auto bookmark = current->GetTokenBookmark();

  // NewToken appends an empty token, moves the cursor to it and leaves it with the list, so the
  // caller fills it in but must not free it.
  TqpSQLTokenObj* added = current->NewToken();
  added->SetTokenInfo(u"b", stSymbol, false, 0, 0);
  EXPECT_EQ(current->CurrentItem(), added);
  EXPECT_EQ(U8(freeEnd->GetAsString()), "SELECT ab");
  EXPECT_EQ(U8(pinnedEnd->GetAsString()), "SELECT a");
  // The bookmark was taken on a and stays there, although the list's own cursor has moved on to b.
  EXPECT_EQ(U8(bookmark->TokenObj()->TokenString()), "a");

  const int64_t before = TqpSQLTokenObj::LiveCount();
  current->Clear();
  // The four are SELECT, the blank, a and the added b.
  EXPECT_EQ(before - TqpSQLTokenObj::LiveCount(), 4);
  EXPECT_TRUE(current->IsEmpty() && current->Bof());
  EXPECT_TRUE(freeEnd->IsEmpty());
  EXPECT_TRUE(pinnedEnd->IsEmpty());
  // The list itself still exists after a clear, so the bookmark remains usable. Its token is gone,
  // and it falls back to Bof.
  EXPECT_TRUE(bookmark->IsValid());
  EXPECT_TRUE(bookmark->Bof());
}

TEST(TokenList, AnUnownedHolderFreesNothing) {
  auto holder = Make<TqpSQLTokenHolderList>(nullptr);
  auto* token = holder->NewToken();
  EXPECT_EQ(holder->CurrentItem(), token);
  const int64_t before = TqpSQLTokenObj::LiveCount();
  holder->Clear();
  EXPECT_EQ(TqpSQLTokenObj::LiveCount(), before);
  // A holder that does not own its tokens only drops them, so this one is still alive after the
  // clear and the test must free it.
  delete token;
}

TEST(TokenList, SetAsStringAppendsAtTheWindowsEndAndFeedsEachToken) {
  FakeStatement statement(u"SELECT a");
  statement.Goto(u"a");
  auto window = Make<RecordingList>(&statement, statement.CurrentSQL());
  window->SetAsString(u"b,c");
  // The text is normalised first, which puts a blank after the comma: three written characters are
  // fed as four tokens.
  EXPECT_EQ(window->fed, "b|,| |c|");
  // The a that was there remains: despite the method's name, new text is added behind the old.
  EXPECT_EQ(U8(statement.CurrentSQL()->GetAsString()), "SELECT ab, c");
  EXPECT_EQ(statement.CurrentSQL()->CurrentItem(), window->LastItem());

  window->fed.clear();
  window->SetAsString(u"   ");
  EXPECT_EQ(window->fed, "");
  // A text of blanks feeds no token, but a placeholder is appended, so the window still has a last
  // token to stand for the empty text.
  EXPECT_EQ(window->LastItem()->TokenType(), stPlaceHolder);

  const int64_t before = TqpSQLTokenObj::LiveCount();
  // The good d before the open quote must not stay behind when the text fails.
  EXPECT_EQ(MessageOf([&] { window->SetAsString(u"d 'open"); }),
            "No end quote (') found in SQL text for start quote (')");
  EXPECT_EQ(TqpSQLTokenObj::LiveCount(), before) << "a failed text leaves no token behind";

  // A list without a statement has no chain to add tokens to, so editing it raises.
  auto plain = Make<TqpSQLTokenList>(nullptr);
  EXPECT_EQ(MessageOf([&] { plain->SetAsString(u"x"); }),
            "Statement part cannot be editied if owning statement not set");
}

TEST(TokenList, ATokenOutsideTheWindowIsRefused) {
  FakeStatement statement(u"SELECT a FROM t");
  statement.Goto(u"FROM");
  auto window = Make<TqpSQLTokenList>(&statement, statement.CurrentSQL());
  EXPECT_EQ(
      MessageOf([&] { window->ExecuteTokenAdded(nullptr, statement.CurrentSQL()->FirstItem()); }),
      "Token beeing added is not part of the current statement part. Class: TqpSQLTokenList");
  // Called a second time because MessageOf keeps just the message, while the class of the
  // exception matters as well.
  EXPECT_THROW(window->ExecuteTokenAdded(nullptr, statement.CurrentSQL()->FirstItem()),
               EqpSQLParserException);
  // A token inside the window is accepted, and the window's cursor moves to it.
  window->ExecuteTokenAdded(nullptr, window->LastItem());
  EXPECT_EQ(U8(window->CurrentItem()->TokenString()), "t");
}

// Locate finds a token of the window wherever it stands (at the cursor, just
// after it, last, before the cursor, from either border) and keeps the
// cursor for a token outside the window.
TEST(TokenList, LocateFindsTokensOfTheWindowOnly) {
  FakeStatement statement(u"SELECT a,b,c,d FROM t");
  statement.Goto(u"a");
  auto window = Make<TqpSQLTokenList>(&statement, statement.CurrentSQL());
  std::vector<TqpSQLTokenObj*> tokens;
  // After normalising, index 0 is a, 1 the comma, 2 the blank and 3 is b. The rows below count
  // this way.
  for (window->First(); !window->Eof(); window->Next()) tokens.push_back(window->CurrentItem());
  TqpSQLTokenObj* outside = statement.CurrentSQL()->FirstItem();
  const int last = static_cast<int>(tokens.size()) - 1;
  constexpr int kBof = -1;
  constexpr int kEof = -2;
  struct Case {
    int cursor;
    int wanted;  // -1: the statement's first token, outside the window
    int cursorAfter;
  };
  // Read {2, 3, 3} as: the cursor on the blank, b wanted, found just after it. In {3, -1, 3} the
  // wanted token lies before the window, so Locate returns false and the cursor stays on b.
  const Case cases[] = {
      {2, 2, 2},          {2, 3, 3},    {2, last, last},  {2, 0, 0},
      {kBof, 0, 0},       {kBof, 3, 3}, {kEof, 1, 1},     {kEof, last, last},
      {last, last, last}, {3, -1, 3},   {kBof, -1, kBof},
  };
  auto place = [&](int at) {
    if (at == kEof) {
      window->Last();
      window->Next();
      return;
    }
    window->First();
    // Stepping back from the first token is what reaches Bof. The loop below then does nothing,
    // since at is -1.
    if (at == kBof) window->Previous();
    for (int i = 0; i < at; ++i) window->Next();
  };
  auto where = [&] {
    if (window->Bof()) return kBof;
    if (window->Eof()) return kEof;
    for (int i = 0; i <= last; ++i)
      if (tokens[i] == window->CurrentItem()) return i;
    // No row uses this value, so a cursor on a token outside the window fails the comparison.
    return -99;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.cursor << " " << c.wanted);
    place(c.cursor);
    EXPECT_EQ(window->Locate(c.wanted < 0 ? outside : tokens[c.wanted]), c.wanted >= 0);
    EXPECT_EQ(where(), c.cursorAfter);
  }
}

TEST(TokenList, TrimTokenListEnds) {
  auto holder = Make<TqpSQLTokenHolderList>(nullptr);
  holder->SetOwnsAll(true);
  TokenizeIntoHolderList(u" a b ", *holder);  // normalised to "a b"
  holder->AddToken(TqpSQLTokenObj::CreateDelimitier().release());
  // Only the added delimiter at the end goes; trimming stops at b, so the blank between a and b
  // stays.
  TrimTokenListEnds(*holder, false, {stDelimitier});
  EXPECT_EQ(U8(holder->GetAsString()), "a b");

  auto unowned = Make<TqpSQLTokenHolderList>(nullptr);
  unowned->AddToken(TqpSQLTokenObj::CreateDelimitier().release());
  unowned->AddToken(TqpSQLTokenObj::CreatePlaceHolder().release());
  const int64_t before = TqpSQLTokenObj::LiveCount();
  // This list owns nothing, so the true makes the trim free what it removes; otherwise both tokens
  // would leak.
  TrimTokenListEnds(*unowned, true, {stDelimitier, stPlaceHolder});
  EXPECT_TRUE(unowned->IsEmpty());
  EXPECT_EQ(before - TqpSQLTokenObj::LiveCount(), 2);
}

TEST(ListOfTokenLists, OwnsItsListsOnlyWhenAsked) {
  FakeStatement statement(u"SELECT a, b");
  FakeSelectField::released = 0;
  for (bool owns : {true, false}) {
    SCOPED_TRACE(owns);
    Owned<FakeSelectField> kept;
    {
      auto lists = Make<TqpListOfSQLTokenLists>();
      lists->SetOwnsLists(owns);
      statement.Goto(u"a");
      auto field = Make<FakeSelectField>(&statement, statement.CurrentSQL(), u"a");
      lists->AddList(field.get());
      // Once the list owns the field, the local pointer must give it up, or it would be released
      // twice. Otherwise kept holds it beyond the life of the list.
      if (owns)
        field.release();
      else
        kept = std::move(field);
      EXPECT_EQ(U8(lists->GetAsString()), "a, b");
      EXPECT_TRUE(lists->Eof());
    }
    // One in both rounds, for different reasons. In the first the list has released its field; in
    // the second the count is still that 1, because kept is holding the new field and releases it
    // only at the end of the round. That gives the 2 after the loop.
    EXPECT_EQ(FakeSelectField::released, 1);
  }
  EXPECT_EQ(FakeSelectField::released, 2);
  // Blanks and line breaks inside the text are removed too, not just those at its ends.
  EXPECT_EQ(U8(TqpListOfSQLTokenLists::CleanAndTrim(u"  a\tb\r\nc  ")), "abc");
}

// A list class that records its creation and release steps.
class StepsList : public TqpSQLTokenList {
 public:
  using TqpSQLTokenList::TqpSQLTokenList;
  const char* ClassName() const override { return "StepsList"; }
  static inline std::string steps;
  // ClassName is virtual, so the recorded name shows that this step runs on the finished object,
  // when the derived class is already in place.
  void AfterConstruction() override { steps += "after:" + std::string(ClassName()) + " "; }
  void BeforeDestruction() override {
    steps += "before:" + std::string(ClassName());
    // Recorded before the base step, while the object is still whole.
    TqpSQLTokenList::BeforeDestruction();
  }
};

TEST(TokenList, ClassReferencesCreateTheMostDerivedClass) {
  constexpr auto kStepsClass =
      ClassRefOf<StepsList, TqpSQLTokenList, TqpSQLStatementBase*>("StepsList");
  StepsList::steps.clear();
  // Created through a reference typed for the base class, so the test shows that the derived class
  // is made and that its own steps run on release.
  Owned<TqpSQLTokenList> list = kStepsClass.Create(nullptr);
  EXPECT_STREQ(kStepsClass.name, "StepsList");
  EXPECT_STREQ(list->ClassName(), "StepsList");
  list.reset();
  EXPECT_EQ(StepsList::steps, "after:StepsList before:StepsList");
}

TEST(ListOfTokenLists, IndexOfFindsSelectFieldsByName) {
  FakeStatement statement(u"SELECT a, cod_empl, x");
  auto lists = Make<TqpListOfSQLTokenLists>();
  lists->SetOwnsLists(false);
  statement.Goto(u"SELECT");
  auto plain = Make<TqpSQLTokenList>(&statement, statement.CurrentSQL());
  // Pinning the end to the token the start stands on makes this a window of one token, SELECT.
  // Without the pin it would run on over the fields.
  plain->SetEndPos(statement.CurrentSQL(), true);
  lists->AddList(plain.get());  // not a select field: never matches
  // The vector owns the fields, since the list was told not to.
  std::vector<Owned<FakeSelectField>> fields;
  for (const char16_t* name : {u"a", u"cod_empl"}) {
    statement.Goto(name);
    fields.push_back(Make<FakeSelectField>(&statement, statement.CurrentSQL(), name));
    fields.back()->SetEndPos(statement.CurrentSQL(), true);
    lists->AddList(fields.back().get());
  }
  TqpSQLTokenObj asked;
  asked.SetTokenInfo(u"COD_EMPL", stSymbol, false, u' ', u' ');
  TqpSQLTokenObj select;
  select.SetTokenInfo(u"SELECT", stSymbol, false, u' ', u' ');
  // The plain window has index 0, a has 1 and cod_empl has 2. The name is compared without regard
  // to case, so COD_EMPL finds it.
  EXPECT_EQ(lists->IndexOf(&asked, false), 2);
  EXPECT_EQ(lists->getToken(&asked, false), fields[1].get());
  EXPECT_EQ(lists->IndexOf(&asked, true), -1) << "not the same token object";
  // With true the token object itself is looked for, so a token of the field's own window is found
  // where an equal copy is not.
  EXPECT_EQ(lists->IndexOf(fields[1]->FirstItem(), true), 2);
  EXPECT_EQ(lists->IndexOf(&select, false), -1);
  EXPECT_EQ(lists->getToken(&select, false), nullptr);

  lists->First();
  auto bookmark = lists->GetListBookmark();
  // A list bookmark gives back the list it stands on, here the first one added.
  EXPECT_EQ(bookmark->TokenList(), plain.get());
}

// What a caller sees of a window: its text, pins, cursor and a bookmark.
std::string StateOf(TqpSQLTokenList& window, TqpSQLTokenListBookmark& bookmark) {
  auto at = [&](TqpDoubleListBookmark& cursor) -> std::string {
    if (cursor.Bof()) return "bof";
    if (cursor.Eof()) return "eof";
    return U8(static_cast<TqpSQLTokenObj*>(cursor.GetItem())->TokenAsString());
  };
  // A square bracket marks a pinned border and a round one a free border: a window with a pinned
  // start and a free end shows "[)". Reading the text does not move the cursor, so its place can
  // be read afterwards.
  return U8(window.GetAsString()) + (window.StrictStartPos() ? " [" : " (") +
         (window.StrictEndPos() ? "] " : ") ") + at(window.Cursor()) + " " + at(bookmark);
}

struct BorderMove {
  const char* name;
  bool start;  // else the end
  // Names the list whose cursor gives the new border.
  enum { kStatementCursor, kOwnCursor, kListAtEof } at;
  bool strict;
};

// Moves a border of `window` through the class `Window` names.
template <typename Window>
void Apply(Window& window, const BorderMove& move, TqpDoubleList& current, TqpDoubleList& atEof) {
  // For its own cursor the window is passed to itself as the source of the position. The cast
  // gives the branches one common pointer type.
  TqpDoubleList* at = move.at == BorderMove::kStatementCursor ? &current
                      : move.at == BorderMove::kOwnCursor     ? static_cast<TqpDoubleList*>(&window)
                                                              : &atEof;
  if (move.start) {
    window.SetStartPos(at, move.strict);
  } else {
    window.SetEndPos(at, move.strict);
  }
}

// A token-list window skips a border move that leaves the border where it
// stands; whatever the move, the window ends as TqpSharedDoubleList's own move
// leaves a twin window.
TEST(TokenListWindow, BorderMovesEndAsTheListsOwn) {
  const BorderMove cases[] = {
      {"start again, pinned", true, BorderMove::kStatementCursor, true},
      {"start again, free", true, BorderMove::kStatementCursor, false},
      {"start at its own cursor", true, BorderMove::kOwnCursor, true},
      {"end again, free", false, BorderMove::kListAtEof, false},
      {"end again, pinned", false, BorderMove::kListAtEof, true},
      {"end at its own cursor", false, BorderMove::kOwnCursor, true},
      {"end at the statement's cursor", false, BorderMove::kStatementCursor, false},
  };
  FakeStatement statement(u"SELECT a, b FROM t");
  TqpSQLTokenHolderList& current = *statement.CurrentSQL();
  // A list on the same chain whose cursor stands at Eof: the window's end.
  auto atEof = Make<TqpSQLTokenList>(&statement, &current);
  atEof->Last();
  // One step past the last token is Eof, which as an end position means the end of the window's
  // chain.
  atEof->Next();
  for (const BorderMove& c : cases) {
    SCOPED_TRACE(c.name);
    Owned<TqpSQLTokenList> windows[2];
    Owned<TqpSQLTokenListBookmark> bookmarks[2];
    for (int i = 0; i < 2; ++i) {
      // Set again for each twin, because a window starts where this cursor stands; both must begin
      // at b to be comparable.
      statement.Goto(u"b");
      windows[i] = Make<TqpSQLTokenList>(&statement, &current);
      // The bookmark is taken on b before the window's cursor moves on to the line break. The two
      // then stand on different tokens, so a start moved to the window's cursor leaves the
      // bookmark outside and shows what becomes of it.
      bookmarks[i] = windows[i]->GetTokenBookmark();
      windows[i]->Next();
    }
    Apply<TqpSQLTokenList>(*windows[0], c, current, *atEof);
    Apply<TqpSharedDoubleList>(*windows[1], c, current, *atEof);
    // Comparing with the twin, rather than with fixed texts, keeps the test right if the rules of
    // the base move change.
    EXPECT_EQ(StateOf(*windows[0], *bookmarks[0]), StateOf(*windows[1], *bookmarks[1]));
  }
  // A list of another chain is still refused.
  FakeStatement other(u"SELECT x");
  auto window = Make<TqpSQLTokenList>(&statement, &current);
  for (bool start : {true, false}) {
    EXPECT_EQ(MessageOf([&] {
                TqpDoubleList* foreign = other.CurrentSQL();
                start ? window->SetStartPos(foreign, true) : window->SetEndPos(foreign, false);
              }),
              "Lists do not share data: Can't set the start or end postions");
  }
  // A data owner has no borders to move, even where its start would stand.
  current.First();
  EXPECT_EQ(MessageOf([&] { current.SetStartPos(&current, false); }),
            "List is not a mirroring list: Can't set the start or end postions");
}

}  // namespace
}  // namespace qpsql
