// The item lists of controls (items of a combo, list box or radio group,
// values, pick lists, memo lines): string lists whose OnChange the owning
// control uses to redraw. Assigning another list copies its items (texts,
// objects and tags) but keeps this list's OnChange, and runs it once.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "rt/StringList.h"

namespace ui {

class TStrings : public rt::TStringList {
 public:
  TStrings() = default;
  TStrings(std::initializer_list<std::string> lines);
  // A copy has no OnChange of its own.
  TStrings(const TStrings& other);
  TStrings& operator=(const TStrings& other);
  TStrings& operator=(const rt::TStringList& other);

  // Replaces the items by `lines` (one OnChange).
  void Assign(const std::vector<std::string>& lines);
  void Assign(std::initializer_list<std::string> lines) { Assign(std::vector<std::string>(lines)); }
  void Assign(const rt::TStringList& other) { *this = other; }

  // Between BeginUpdate and EndUpdate (which nest) OnChange is held back;
  // the last EndUpdate runs it once when the items changed. A fill of many
  // items goes between the two. REQUIRES: OnChange is not reassigned while
  // updating.
  void BeginUpdate();
  void EndUpdate();

  // The texts in order.
  std::vector<std::string> Lines() const;
  // The texts joined with `separator` (no trailing one).
  std::string Join(const std::string& separator) const;

 private:
  int updating_ = 0;
  bool changedWhileUpdating_ = false;
  std::function<void()> heldOnChange_;
};

}  // namespace ui
