/*
 * Keeps a list of texts, each with an object pointer and a tag, and converts it to and from
 * delimited text, lines and name=value pairs. Additions and parsed items pass through AddItem,
 * which appends, or, while sorted_ is set, inserts at the place Find gives and applies the
 * duplicates mode. Find's binary search relies on items_ staying in CompareText order, so
 * SetStrings and Insert refuse to work on a sorted list. Public mutators call Changed after the
 * edit, and bulk loads do so once at the end.
 */
#include "rt/StringList.h"

#include <algorithm>

#include "rt/Text.h"

namespace rt {
namespace {

bool IsBlank(char c) {
  // Control characters count as blanks too. The cast keeps UTF-8 bytes from 0x80 up from comparing
  // as negative and passing for blanks.
  return static_cast<unsigned char>(c) <= ' ';
}

void SkipBlanks(std::string_view text, size_t& i) {
  while (i < text.size() && IsBlank(text[i])) ++i;
}

// Reads the quoted item that starts at text[i] (the quote), a doubled quote
// standing for one, and leaves i after the closing quote; an unclosed item
// runs to the end of the text.
std::string ExtractQuoted(std::string_view text, size_t& i, char quote) {
  std::string out;
  ++i;
  while (i < text.size()) {
    if (text[i] == quote) {
      // A quote followed by another is content: "a""b" yields a"b. A single one closes the item.
      if (i + 1 < text.size() && text[i + 1] == quote) {
        out += quote;
        i += 2;
        continue;
      }
      ++i;
      return out;
    }
    out += text[i++];
  }
  return out;
}

}  // namespace

const TStringList::Item& TStringList::At(int index) const {
  if (index < 0 || index >= Count())
    throw EStringListError("List index out of bounds (" + std::to_string(index) + ")");
  return items_[index];
}

TStringList::Item& TStringList::At(int index) {
  // Reuses the const overload's range check. Casting const away is valid because this object is
  // not const.
  return const_cast<Item&>(static_cast<const TStringList&>(*this).At(index));
}

void TStringList::Changed() {
  if (OnChange) OnChange();
}

const std::string& TStringList::Strings(int index) const {
  return At(index).text;
}

void TStringList::SetStrings(int index, std::string text) {
  if (sorted_) throw EStringListError("Operation not allowed on sorted list");
  At(index).text = std::move(text);
  Changed();
}

void* TStringList::Objects(int index) const {
  return At(index).object;
}

// Allowed on a sorted list, since the object plays no part in the order.
void TStringList::SetObjects(int index, void* object) {
  At(index).object = object;
  Changed();
}

int64_t TStringList::Tags(int index) const {
  return At(index).tag;
}

void TStringList::SetTags(int index, int64_t tag) {
  At(index).tag = tag;
  Changed();
}

// Returns the item's index without calling Changed, so callers can add many items and notify once.
// On a sorted list with Ignore, a duplicate returns the existing index and the new item's object
// and tag are dropped.
int TStringList::AddItem(Item item) {
  if (!sorted_) {
    items_.push_back(std::move(item));
    return Count() - 1;
  }
  int index;
  // Find sets index even when it finds nothing; it is then the insertion point that keeps the
  // order.
  if (Find(item.text, index)) {
    if (duplicates_ == DuplicatesMode::Ignore) return index;
    if (duplicates_ == DuplicatesMode::Error)
      throw EStringListError("String list does not allow duplicates");
  }
  items_.insert(items_.begin() + index, std::move(item));
  return index;
}

int TStringList::Add(std::string text) {
  return AddObject(std::move(text), nullptr);
}

int TStringList::AddObject(std::string text, void* object) {
  const int index = AddItem(Item{std::move(text), object, 0});
  Changed();
  return index;
}

int TStringList::AddTag(std::string text, int64_t tag) {
  const int index = AddItem(Item{std::move(text), nullptr, tag});
  Changed();
  return index;
}

void TStringList::Insert(int index, std::string text) {
  if (sorted_) throw EStringListError("Operation not allowed on sorted list");
  // index may equal Count(), which appends.
  if (index < 0 || index > Count())
    throw EStringListError("List index out of bounds (" + std::to_string(index) + ")");
  items_.insert(items_.begin() + index, Item{std::move(text)});
  Changed();
}

void TStringList::Delete(int index) {
  // Called only for its range check, which throws before erase could get an invalid iterator.
  At(index);
  items_.erase(items_.begin() + index);
  Changed();
}

void TStringList::Clear() {
  if (items_.empty()) return;
  items_.clear();
  Changed();
}

int TStringList::IndexOf(std::string_view text) const {
  if (sorted_) {
    int index;
    return Find(text, index) ? index : -1;
  }
  for (int i = 0; i < Count(); ++i)
    if (SameText(items_[i].text, text)) return i;
  return -1;
}

// Requires a list in CompareText order. Sets index to the first item not less than `text`: looking
// for "b" in a, c returns false with index 1.
bool TStringList::Find(std::string_view text, int& index) const {
  const auto it = std::lower_bound(
      items_.begin(), items_.end(), text,
      [](const Item& item, std::string_view t) { return CompareText(item.text, t) < 0; });
  index = static_cast<int>(it - items_.begin());
  return it != items_.end() && CompareText(it->text, text) == 0;
}

void TStringList::SetSorted(bool sorted) {
  if (sorted == sorted_) return;
  sorted_ = sorted;
  // Turning sorting off leaves the items where they are, so there is nothing to report.
  if (!sorted_) return;
  // Stable, so items that compare equal keep their relative order. Existing duplicates stay,
  // whatever the duplicates mode.
  std::stable_sort(items_.begin(), items_.end(),
                   [](const Item& a, const Item& b) { return CompareText(a.text, b.text) < 0; });
  Changed();
}

std::string TStringList::Join(char delimiter, char quote, bool strict) const {
  // A lone empty item is written as two quotes, because an empty result would read back as no
  // items.
  if (items_.size() == 1 && items_[0].text.empty()) return std::string(2, quote);
  std::string out;
  for (size_t k = 0; k < items_.size(); ++k) {
    if (k > 0) out += delimiter;
    const std::string& s = items_[k].text;
    // Blanks force quotes only when not strict, as only then does SplitInto end an unquoted item
    // at a blank.
    const bool quoted = std::any_of(s.begin(), s.end(), [&](char c) {
      return c == delimiter || c == quote || (!strict && IsBlank(c));
    });
    if (!quoted) {
      out += s;
      continue;
    }
    out += quote;
    for (char c : s) {
      if (c == quote) out += quote;
      out += c;
    }
    out += quote;
  }
  return out;
}

// Replaces the items without notifying. When not strict, blanks separate items as the delimiter
// does: "a b,c" gives a, b and c. `text` must not view this list's own strings, which are cleared
// first.
void TStringList::SplitInto(std::string_view text, char delimiter, char quote, bool strict) {
  items_.clear();
  size_t i = 0;
  if (!strict) SkipBlanks(text, i);
  while (i < text.size()) {
    std::string item;
    if (text[i] == quote) {
      item = ExtractQuoted(text, i, quote);
    } else {
      const size_t start = i;
      while (i < text.size() && text[i] != delimiter && (strict || !IsBlank(text[i]))) ++i;
      item = std::string(text.substr(start, i - start));
    }
    AddItem(Item{std::move(item)});
    if (!strict) SkipBlanks(text, i);
    if (i < text.size() && text[i] == delimiter) {
      // A delimiter that ends the text still has an empty item after it: "a," gives a and an empty
      // one.
      if (i + 1 == text.size()) AddItem(Item{});
      ++i;
      if (!strict) SkipBlanks(text, i);
    }
  }
}

std::string TStringList::CommaText() const {
  return Join(',', '"', false);
}

void TStringList::SetCommaText(std::string_view text) {
  SplitInto(text, ',', '"', false);
  Changed();
}

std::string TStringList::DelimitedText() const {
  return Join(delimiter_, quote_, strict_);
}

void TStringList::SetDelimitedText(std::string_view text) {
  SplitInto(text, delimiter_, quote_, strict_);
  Changed();
}

std::string TStringList::Text() const {
  std::string out;
  for (const Item& item : items_) {
    out += item.text;
    out += "\r\n";
  }
  return out;
}

// Accepts CR, LF or CR LF as one line break. A break ends a line rather than starting another, so
// "a\r\n" gives one item, matching what Text writes, while "a\r\n\r\n" gives a and an empty item.
void TStringList::SetText(std::string_view text) {
  items_.clear();
  size_t i = 0;
  while (i < text.size()) {
    const size_t start = i;
    while (i < text.size() && text[i] != '\r' && text[i] != '\n') ++i;
    AddItem(Item{std::string(text.substr(start, i - start))});
    if (i < text.size() && text[i] == '\r') ++i;
    if (i < text.size() && text[i] == '\n') ++i;
  }
  Changed();
}

std::string TStringList::Names(int index) const {
  const std::string& s = Strings(index);
  const size_t eq = s.find('=');
  return eq == std::string::npos ? std::string() : s.substr(0, eq);
}

std::string TStringList::ValueFromIndex(int index) const {
  const std::string& s = Strings(index);
  // Splits at the first "=", so "a=b=c" has the value "b=c".
  const size_t eq = s.find('=');
  return eq == std::string::npos ? std::string() : s.substr(eq + 1);
}

int TStringList::IndexOfName(std::string_view name) const {
  // Scans linearly even when sorted, because the order is that of whole lines, not names. Lines
  // without "=" never match.
  for (int i = 0; i < Count(); ++i) {
    const std::string& s = items_[i].text;
    const size_t eq = s.find('=');
    if (eq != std::string::npos && SameText(std::string_view(s).substr(0, eq), name)) return i;
  }
  return -1;
}

// An absent name and an empty value both give an empty string; IndexOfName tells them apart.
std::string TStringList::Values(std::string_view name) const {
  const int index = IndexOfName(name);
  return index < 0 ? std::string() : ValueFromIndex(index);
}

void TStringList::SetValues(std::string_view name, std::string_view value) {
  const int index = IndexOfName(name);
  if (value.empty()) {
    // Delete notifies by itself, so returning here avoids a second call. An empty value for an
    // absent name changes nothing.
    if (index >= 0) Delete(index);
    return;
  }
  std::string line = std::string(name) + "=" + std::string(value);
  // A new value can change where the line sorts, so a sorted list takes the old line out and adds
  // the new one again; an unsorted list keeps its position, object and tag.
  if (index < 0 || sorted_) {
    if (index >= 0) items_.erase(items_.begin() + index);
    AddItem(Item{std::move(line)});
  } else {
    items_[index].text = std::move(line);
  }
  Changed();
}

}  // namespace rt
