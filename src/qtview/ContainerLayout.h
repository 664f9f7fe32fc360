// How the view places the controls of a container (form, panel, group box,
// tab sheet) from the few layout facts the form model carries, with no
// knowledge of any particular window:
// - controls docked at the client area and at the bottom share the room that
//   is left in a vertical splitter a person can drag, the client one first;
// - the other controls stand in rows, in their order: a label opens a row and
//   the small controls after it (editors, lookup and date buttons, check
//   boxes, combo boxes, the navigator) join it, so a lookup button stands
//   beside its editor and the looked-up name beside that; a control that
//   holds others (a panel, a page control, a radio group, a grid) stands on a
//   line of its own, as wide as the container;
// - an editor is as wide as its field's display width allows (with a
//   minimum), never as wide as the window; a control whose width the form
//   fixes keeps it;
// - a panel with several columns puts its rows side by side, left to right
//   and then down;
// - a container docked at the client area scrolls when its controls need
//   more room than it has.
#pragma once

#include <QPointer>
#include <QWidget>

class QBoxLayout;
class QGridLayout;
class QHBoxLayout;
class QSplitter;
class QVBoxLayout;

namespace ui {
class TControl;
}

namespace qtview {

class ContainerLayout {
 public:
  // `columns`: how many columns the rows stand in (1: one under the other).
  ContainerLayout(QWidget& container, int columns);
  ContainerLayout(const ContainerLayout&) = delete;
  ContainerLayout& operator=(const ContainerLayout&) = delete;

  // Places `widget`, the view of `child`, after the controls placed so far.
  void Place(const ui::TControl& child, QWidget& widget);

 private:
  void PlaceInRows(const ui::TControl& child, QWidget& widget);
  void PlaceDocked(const ui::TControl& child, QWidget& widget);
  QHBoxLayout& NewRow();

  QWidget& container_;
  QVBoxLayout* layout_;
  QGridLayout* rows_;
  int columns_;
  int rowCount_ = 0;
  QSplitter* splitter_ = nullptr;
  QHBoxLayout* row_ = nullptr;
  QPointer<QWidget> rowLabel_;
};

// Whether the control stands beside others in a row (editors, buttons, check
// boxes, combo boxes, labels, the navigator) rather than on a line of its own.
bool StandsInRow(const ui::TControl& control);

// Gives `widget` the width its control asks for: the width the form fixes, or
// for an editor its field's display width in characters (between a minimum
// and a maximum), with the rest of the row left free.
void ApplyPreferredWidth(QWidget& widget, const ui::TControl& control);

}  // namespace qtview
