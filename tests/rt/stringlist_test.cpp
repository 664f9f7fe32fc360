/*
 * Checks rt::TStringList as a positional list, a sorted list, a list of name=value lines and a
 * reader and writer of delimited text. ListOf fills a list through Add and Items copies it out, so
 * contents are compared as plain vectors. Sorting, duplicate handling, delimiter and quote
 * settings stay on the list and govern later calls, so the order of statements within a test
 * matters.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rt/StringList.h"

namespace {

using rt::TStringList;

std::vector<std::string> Items(const TStringList& list) {
  std::vector<std::string> out;
  for (int i = 0; i < list.Count(); ++i) out.push_back(list.Strings(i));
  return out;
}

TStringList ListOf(const std::vector<std::string>& items) {
  TStringList list;
  for (const std::string& s : items) list.Add(s);
  return list;
}

using Strings = std::vector<std::string>;

TEST(StringList, AddInsertDeleteAndBounds) {
  TStringList list;
  EXPECT_EQ(list.Add("uno"), 0);
  EXPECT_EQ(list.Add("tres"), 1);
  list.Insert(1, "dos");
  // Inserting at an index equal to Count appends; one beyond it throws, as index 4 does below when
  // three items are left.
  list.Insert(3, "cuatro");
  EXPECT_EQ(Items(list), (Strings{"uno", "dos", "tres", "cuatro"}));
  list.Delete(0);
  list.SetStrings(0, "DOS");
  EXPECT_EQ(Items(list), (Strings{"DOS", "tres", "cuatro"}));
  try {
    (void)list.Strings(3);
    FAIL();
  } catch (const rt::EStringListError& e) {
    EXPECT_EQ(e.Message(), "List index out of bounds (3)");
  }
  EXPECT_THROW(list.Delete(-1), rt::EStringListError);
  EXPECT_THROW(list.Insert(4, "x"), rt::EStringListError);
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
}

TEST(StringList, ObjectsAndTagsTravelWithTheirItems) {
  int a = 1, b = 2;
  TStringList list;
  list.AddObject("b", &b);
  list.AddTag("c", 42);
  list.AddObject("a", &a);
  // Turning sorting on reorders the items already present, and each object or tag must move with
  // its string.
  list.SetSorted(true);
  EXPECT_EQ(Items(list), (Strings{"a", "b", "c"}));
  EXPECT_EQ(list.Objects(0), &a);
  EXPECT_EQ(list.Objects(1), &b);
  EXPECT_EQ(list.Tags(2), 42);
  // An item added with a tag has no object.
  EXPECT_EQ(list.Objects(2), nullptr);
  list.Delete(0);
  EXPECT_EQ(list.Objects(0), &b);
  EXPECT_EQ(a, 1);  // not owned: nothing freed
}

TEST(StringList, IndexOfIgnoresCase) {
  const TStringList list = ListOf({"Código", "NOMBRE", "nombre"});
  EXPECT_EQ(list.IndexOf("CÓDIGO"), 0);
  // Two items match here; the lower index is returned.
  EXPECT_EQ(list.IndexOf("Nombre"), 1);
  EXPECT_EQ(list.IndexOf("otro"), -1);
}

TEST(StringList, SortedListsFindAndHandleDuplicates) {
  TStringList list;
  list.SetSorted(true);
  // Six calls to Add leave five items, because a sorted list by default drops a string equal to
  // one it holds, case aside.
  for (const char* s : {"OR", "AND", "+", "like", "And", "<="}) list.Add(s);
  EXPECT_EQ(Items(list), (Strings{"+", "<=", "AND", "like", "OR"}));  // "And" ignored
  int index = -1;
  EXPECT_TRUE(list.Find("LIKE", index));
  EXPECT_EQ(index, 3);
  // After a failed search the index is the insertion point: NOT belongs between like at 3 and OR
  // at 4, so it is 4.
  EXPECT_FALSE(list.Find("NOT", index));
  EXPECT_EQ(index, 4);  // where it would go
  EXPECT_EQ(list.IndexOf("or"), 4);
  // A dropped duplicate gives the index of the item already there.
  EXPECT_EQ(list.Add("and"), 2);

  list.SetDuplicates(TStringList::DuplicatesMode::Error);
  try {
    list.Add("or");
    FAIL();
  } catch (const rt::EStringListError& e) {
    EXPECT_EQ(e.Message(), "String list does not allow duplicates");
  }
  list.SetDuplicates(TStringList::DuplicatesMode::Accept);
  list.Add("or");
  EXPECT_EQ(list.Count(), 6);
  // In a sorted list the order decides the position, so placing or overwriting a string at a
  // chosen index is refused.
  EXPECT_THROW(list.Insert(0, "x"), rt::EStringListError);
  EXPECT_THROW(list.SetStrings(0, "x"), rt::EStringListError);
}

TEST(StringList, CommaTextQuotesWhatNeedsIt) {
  struct Case {
    Strings items;
    const char* commaText;
  };
  // No items and one empty item must stay distinguishable: the first writes nothing, the second a
  // pair of quotes. An empty item among others needs no quotes, since the commas already show it.
  for (const Case& c : std::vector<Case>{{{}, ""},
                                         {{""}, "\"\""},
                                         {{"a", "b"}, "a,b"},
                                         {{"a", "", "b"}, "a,,b"},
                                         {{"dos palabras", "x"}, "\"dos palabras\",x"},
                                         {{"a,b"}, "\"a,b\""},
                                         {{"di \"hola\""}, "\"di \"\"hola\"\"\""},
                                         {{"tab\there"}, "\"tab\there\""},
                                         {{"señor", "año"}, "señor,año"}}) {
    TStringList list = ListOf(c.items);
    EXPECT_EQ(list.CommaText(), c.commaText);
    TStringList back;
    back.SetCommaText(c.commaText);
    EXPECT_EQ(Items(back), c.items) << c.commaText;
  }
}

TEST(StringList, CommaTextReading) {
  struct Case {
    const char* text;
    Strings items;
  };
  // Blanks outside quotes separate items, but those around a comma add none. A comma at either end
  // does add an empty item, and an unclosed quote runs to the end of the text.
  for (const Case& c : std::vector<Case>{{"a b,c", {"a", "b", "c"}},
                                         {"  a , b  ", {"a", "b"}},
                                         {"a,", {"a", ""}},
                                         {",a", {"", "a"}},
                                         {"\"a, b\" , c", {"a, b", "c"}},
                                         {"\"sin cierre, x", {"sin cierre, x"}},
                                         {"\"\"", {""}},
                                         {"", {}}}) {
    TStringList list;
    list.SetCommaText(c.text);
    EXPECT_EQ(Items(list), c.items) << c.text;
  }
}

TEST(StringList, DelimitedTextWithAChosenDelimiter) {
  TStringList list;
  list.SetDelimiter(';');
  // Without the strict setting a blank still separates, while the comma is now ordinary text. The
  // apostrophes stay because they are not yet the quote character.
  list.SetDelimitedText("a b;c,d;'x'");
  EXPECT_EQ(Items(list), (Strings{"a", "b", "c,d", "'x'"}));
  // From here only the semicolon separates, so blanks are kept, and a quoted semicolon belongs to
  // its item.
  list.SetStrictDelimiter(true);
  list.SetQuoteChar('\'');
  list.SetDelimitedText(" a b;c,d;'x;y'");
  EXPECT_EQ(Items(list), (Strings{" a b", "c,d", "x;y"}));
  // Only the item holding the delimiter is quoted; blanks no longer call for it.
  EXPECT_EQ(list.DelimitedText(), " a b;c,d;'x;y'");
}

TEST(StringList, TextOfLines) {
  TStringList list = ListOf({"SELECT *", "FROM NM_CONTR"});
  EXPECT_EQ(list.Text(), "SELECT *\r\nFROM NM_CONTR\r\n");
  struct Case {
    const char* text;
    Strings items;
  };
  // CR LF, LF and CR each end a line. A final break adds no item, so "a\nb\n" gives two, but a
  // second break in a row gives an empty one.
  for (const Case& c : std::vector<Case>{{"a\r\nb", {"a", "b"}},
                                         {"a\nb\n", {"a", "b"}},
                                         {"a\rb\r\n\r\n", {"a", "b", ""}},
                                         {"\r\n", {""}},
                                         {"", {}}}) {
    list.SetText(c.text);
    EXPECT_EQ(Items(list), c.items) << c.text;
  }
}

TEST(StringList, NameValueLines) {
  // Only the first equals sign divides a line, so A=b=c has the value b=c; a line without one has
  // neither name nor value.
  TStringList list = ListOf({"SERVIDOR=smtp.local", "Port=25", "sin igual", "=vacio", "A=b=c"});
  EXPECT_EQ(list.Names(0), "SERVIDOR");
  EXPECT_EQ(list.ValueFromIndex(0), "smtp.local");
  EXPECT_EQ(list.Names(2), "");
  EXPECT_EQ(list.ValueFromIndex(2), "");
  EXPECT_EQ(list.ValueFromIndex(3), "vacio");
  EXPECT_EQ(list.Values("port"), "25");
  EXPECT_EQ(list.Values("a"), "b=c");
  EXPECT_EQ(list.Values("falta"), "");
  EXPECT_EQ(list.IndexOfName("servidor"), 0);

  // Setting a value rewrites the whole line, name spelling included, so Port=25 becomes PORT=587.
  // An unknown name is appended, and an empty value removes its line.
  list.SetValues("PORT", "587");
  list.SetValues("Nuevo", "1");
  list.SetValues("SERVIDOR", "");
  EXPECT_EQ(Items(list), (Strings{"PORT=587", "sin igual", "=vacio", "A=b=c", "Nuevo=1"}));
}

TEST(StringList, OnChangeRunsOncePerChange) {
  TStringList list;
  int changes = 0;
  list.OnChange = [&] { ++changes; };
  list.Add("a");
  list.SetText("x\r\ny\r\nz");
  list.SetCommaText("1,2");
  list.Delete(0);
  list.Clear();
  // Five calls give five notifications: loading three lines at once counts as one change, not
  // three.
  EXPECT_EQ(changes, 5);
}

}  // namespace
