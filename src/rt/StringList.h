// An ordered list of strings as the class library's string lists behave: each
// item may carry an object (a non-owning pointer, never freed here) and an
// integer tag; the list renders and reads comma text, delimited text, text of
// lines and "name=value" lines. Lookups by text ignore letter case (Spanish
// letters included). A sorted list keeps its items in order and finds them by
// binary search. Indexes outside 0..Count()-1 raise EStringListError.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "rt/Exception.h"

namespace rt {

// "List index out of bounds (7)", "String list does not allow duplicates",
// "Operation not allowed on sorted list".
class EStringListError : public Exception {
 public:
  using Exception::Exception;
};

class TStringList {
 public:
  // What Add does with a text already in a sorted list (unsorted lists accept
  // every text).
  enum class DuplicatesMode { Accept, Ignore, Error };

  TStringList() = default;

  int Count() const { return static_cast<int>(items_.size()); }
  bool IsEmpty() const { return items_.empty(); }
  const std::string& Strings(int index) const;
  // Replaces the text of an item, keeping its object. Raises on a sorted list.
  void SetStrings(int index, std::string text);
  void* Objects(int index) const;
  void SetObjects(int index, void* object);
  int64_t Tags(int index) const;
  void SetTags(int index, int64_t tag);

  // Appends (or, sorted, inserts in order) and returns the item's index. On a
  // sorted list a duplicate is accepted, ignored (the index of the text already
  // there is returned) or raised, as Duplicates() says.
  int Add(std::string text);
  int AddObject(std::string text, void* object);
  int AddTag(std::string text, int64_t tag);
  // Inserts before `index` (0..Count()). Raises on a sorted list.
  void Insert(int index, std::string text);
  void Delete(int index);
  void Clear();

  // Index of the first item equal to `text` without regard to case, or -1.
  int IndexOf(std::string_view text) const;
  // REQUIRES: Sorted(). True when `text` is in the list; `index` receives its
  // position, or where it would be inserted.
  bool Find(std::string_view text, int& index) const;

  bool Sorted() const { return sorted_; }
  // Turning sorting on sorts the items (stable) at once.
  void SetSorted(bool sorted);
  DuplicatesMode Duplicates() const { return duplicates_; }
  void SetDuplicates(DuplicatesMode mode) { duplicates_ = mode; }

  // Items joined by ','; an item holding a blank or control character, a comma
  // or a double quote is double-quoted with inner quotes doubled. A list of one
  // empty item gives "\"\"".
  std::string CommaText() const;
  // Replaces the items: items end at commas and, outside quotes, at blanks;
  // quoted items keep their blanks and commas and read doubled quotes as one;
  // a comma at the very end adds an empty item.
  void SetCommaText(std::string_view text);

  // As CommaText with Delimiter() and QuoteChar() in place of ',' and '"'.
  // With StrictDelimiter() only the delimiter ends an item (blanks stay) and
  // only items holding the delimiter or the quote are quoted.
  std::string DelimitedText() const;
  void SetDelimitedText(std::string_view text);
  char Delimiter() const { return delimiter_; }
  void SetDelimiter(char delimiter) { delimiter_ = delimiter; }
  char QuoteChar() const { return quote_; }
  void SetQuoteChar(char quote) { quote_ = quote; }
  bool StrictDelimiter() const { return strict_; }
  void SetStrictDelimiter(bool strict) { strict_ = strict; }

  // Every item followed by "\r\n".
  std::string Text() const;
  // Replaces the items by the lines of `text`, split at "\r\n", "\r" or "\n";
  // a line break at the end adds no empty item.
  void SetText(std::string_view text);

  // For "name=value" items: the text before the first '=' ("" when there is
  // none), the text after it ("" when there is none), the index of the first
  // item whose name equals `name` without regard to case (-1 when none), and
  // that item's value ("" when none).
  std::string Names(int index) const;
  std::string ValueFromIndex(int index) const;
  int IndexOfName(std::string_view name) const;
  std::string Values(std::string_view name) const;
  // Sets the value of the first item named `name`, adding "name=value" when
  // there is none; an empty value deletes the item.
  void SetValues(std::string_view name, std::string_view value);

  // Runs after every change of the items (once per call, also for SetText and
  // SetCommaText); empty by default.
  std::function<void()> OnChange;

 private:
  struct Item {
    std::string text;
    void* object = nullptr;
    int64_t tag = 0;
  };

  const Item& At(int index) const;
  Item& At(int index);
  int AddItem(Item item);
  void Changed();
  std::string Join(char delimiter, char quote, bool strict) const;
  void SplitInto(std::string_view text, char delimiter, char quote, bool strict);

  std::vector<Item> items_;
  bool sorted_ = false;
  DuplicatesMode duplicates_ = DuplicatesMode::Ignore;
  char delimiter_ = ',';
  char quote_ = '"';
  bool strict_ = false;
};

}  // namespace rt
