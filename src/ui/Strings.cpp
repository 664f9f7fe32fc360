/*
 * Adds change notification control to a string list: copying and assigning move the items but
 * leave each list its own OnChange, and an update block holds it back. BeginUpdate and EndUpdate
 * share a nesting counter and must be paired.
 */
#include "ui/Strings.h"

namespace ui {

TStrings::TStrings(std::initializer_list<std::string> lines) {
  for (const std::string& line : lines) Add(line);
}

TStrings::TStrings(const TStrings& other) : rt::TStringList(other) {
  OnChange = nullptr;
}

TStrings& TStrings::operator=(const TStrings& other) {
  return *this = static_cast<const rt::TStringList&>(other);
}

TStrings& TStrings::operator=(const rt::TStringList& other) {
  if (this == &other) return *this;
  // Set aside because the base assignment may overwrite it with the other list's handler.
  std::function<void()> onChange = std::move(OnChange);
  rt::TStringList::operator=(other);
  OnChange = std::move(onChange);
  if (OnChange) OnChange();
  return *this;
}

void TStrings::Assign(const std::vector<std::string>& lines) {
  rt::TStringList list;
  // The temporary list takes over the sorting and duplicate rules, so the lines are added under
  // them and the assignment keeps them.
  list.SetSorted(Sorted());
  list.SetDuplicates(Duplicates());
  for (const std::string& line : lines) list.Add(line);
  *this = list;
}

void TStrings::BeginUpdate() {
  if (updating_++ > 0) return;
  changedWhileUpdating_ = false;
  heldOnChange_ = std::move(OnChange);
  // Stands in for the real handler and only records that something changed. Nested calls return
  // earlier, so it is never itself saved as the held handler.
  OnChange = [this] { changedWhileUpdating_ = true; };
}

void TStrings::EndUpdate() {
  if (updating_ == 0 || --updating_ > 0) return;
  OnChange = std::move(heldOnChange_);
  heldOnChange_ = nullptr;
  if (changedWhileUpdating_ && OnChange) OnChange();
}

std::vector<std::string> TStrings::Lines() const {
  std::vector<std::string> lines;
  lines.reserve(Count());
  for (int i = 0; i < Count(); ++i) lines.push_back(Strings(i));
  return lines;
}

std::string TStrings::Join(const std::string& separator) const {
  std::string text;
  for (int i = 0; i < Count(); ++i) {
    if (i > 0) text += separator;
    text += Strings(i);
  }
  return text;
}

}  // namespace ui
