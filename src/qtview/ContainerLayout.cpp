/*
 * Sizes each control's widget and puts it either into a grid of rows or into a vertical splitter
 * below that grid. Place sets the width and height first and then picks the route by the control's
 * alignment. The running number rowCount_ counts grid cells, not lines, so dividing it by columns_
 * gives the line and the remainder gives the column. The open row in row_ takes the next small
 * control, and a wide or docked control closes it. The result depends on the order of calls, since
 * each one continues from the state the last one left.
 */
#include "qtview/ContainerLayout.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDateEdit>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QSplitter>
#include <QVBoxLayout>
#include <algorithm>

#include "data/Field.h"
#include "ui/Controls.h"
#include "ui/DBGrid.h"
#include "ui/DataControls.h"

namespace qtview {

namespace {

// Editors are never narrower or wider than these many characters.
constexpr int kMinimumEditorCharacters = 4;
constexpr int kMaximumEditorCharacters = 60;
// An editor that shows no field.
constexpr int kPlainEditorCharacters = 20;

// A data-aware control with no field bound gets the plain width too.
int EditorCharacters(const ui::TControl& control) {
  if (const auto* aware = dynamic_cast<const ui::TDataAware*>(&control))
    if (const data::TField* field = aware->Field()) return field->DisplayWidth();
  return kPlainEditorCharacters;
}

}  // namespace

bool StandsInRow(const ui::TControl& control) {
  // The navigator is accepted first, so none of the type tests below can turn it down.
  if (dynamic_cast<const ui::TDBNavigator*>(&control)) return true;
  if (dynamic_cast<const ui::TMemo*>(&control)) return false;
  return !dynamic_cast<const ui::TWinControl*>(&control) &&
         !dynamic_cast<const ui::TRadioGroup*>(&control) &&
         !dynamic_cast<const ui::TDBGrid*>(&control) &&
         !dynamic_cast<const ui::TTreeView*>(&control) &&
         !dynamic_cast<const ui::TListBox*>(&control) &&
         !dynamic_cast<const ui::TBevel*>(&control) && !dynamic_cast<const ui::TImage*>(&control);
}

void ApplyPreferredWidth(QWidget& widget, const ui::TControl& control) {
  // A width of zero or less means the form fixes none. For a control on a line of its own the
  // fixed width is ignored.
  if (control.Width() > 0 && StandsInRow(control)) {
    widget.setFixedWidth(control.Width());
    return;
  }
  const bool editor = dynamic_cast<QLineEdit*>(&widget) || dynamic_cast<QDateEdit*>(&widget);
  if (!editor && !dynamic_cast<QComboBox*>(&widget)) return;
  const QFontMetrics metrics(widget.font());
  const int characters =
      std::clamp(EditorCharacters(control), kMinimumEditorCharacters, kMaximumEditorCharacters);
  // Room for the frame and the text margins of the style, and for a combo's arrow.
  const int chrome = editor ? 14 : 34;
  // With a digit 7 pixels wide, a field of 10 characters gives an editor 10 * 7 + 14 = 84 pixels;
  // a field of 200 is cut to 60 and gives 434.
  const int width = characters * metrics.horizontalAdvance(QLatin1Char('0')) + chrome;
  if (editor) {
    widget.setFixedWidth(width);
  } else {
    widget.setMinimumWidth(width);
    // Maximum keeps the combo from growing past its size hint, so the stretch at the end of the
    // row takes the free room.
    widget.setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
  }
}

// A column count below 1 becomes 1, because columns_ is a divisor in the cell arithmetic.
ContainerLayout::ContainerLayout(QWidget& container, int columns)
    : container_(container),
      layout_(new QVBoxLayout(&container)),
      rows_(new QGridLayout()),
      columns_(std::max(columns, 1)) {
  layout_->setContentsMargins(6, 6, 6, 6);
  layout_->setSpacing(4);
  rows_->setSpacing(4);
  rows_->setHorizontalSpacing(12);
  rows_->setAlignment(Qt::AlignTop);
  layout_->addLayout(rows_);
}

void ContainerLayout::Place(const ui::TControl& child, QWidget& widget) {
  ApplyPreferredWidth(widget, child);
  if (child.Height() > 0) widget.setFixedHeight(child.Height());
  if (child.Align() == ui::TAlign::alClient || child.Align() == ui::TAlign::alBottom)
    PlaceDocked(child, widget);
  else
    PlaceInRows(child, widget);
}

void ContainerLayout::PlaceDocked(const ui::TControl& child, QWidget& widget) {
  // Closes the open row: a small control placed after a docked one starts a new row.
  row_ = nullptr;
  if (!splitter_) {
    splitter_ = new QSplitter(Qt::Vertical, &container_);
    splitter_->setChildrenCollapsible(false);
    layout_->addWidget(splitter_, 1);
    // The rows above keep their own height; the docked controls take the rest.
    layout_->setStretch(0, 0);
  }
  if (child.Align() == ui::TAlign::alClient) {
    QWidget* shown = &widget;
    // Only a panel gets a scroll area. The scroll area becomes the panel's parent, and
    // FormView::Forget looks for exactly this nesting when the panel goes.
    if (dynamic_cast<const ui::TPanel*>(&child)) {
      auto* scroll = new QScrollArea(splitter_);
      scroll->setFrameShape(QFrame::NoFrame);
      scroll->setWidgetResizable(true);
      scroll->setWidget(&widget);
      shown = scroll;
    }
    // Index 0 keeps the client control on top even when bottom controls were placed before it.
    splitter_->insertWidget(0, shown);
    splitter_->setStretchFactor(0, 1);
  } else {
    splitter_->addWidget(&widget);
  }
}

QHBoxLayout& ContainerLayout::NewRow() {
  row_ = new QHBoxLayout();
  row_->setSpacing(4);
  rows_->addLayout(row_, rowCount_ / columns_, rowCount_ % columns_);
  ++rowCount_;
  row_->addStretch(1);
  // Without this, a control in the new row could become the buddy of a label in an earlier one.
  rowLabel_ = nullptr;
  return *row_;
}

void ContainerLayout::PlaceInRows(const ui::TControl& child, QWidget& widget) {
  if (!StandsInRow(child)) {
    // On a line of its own, across every column.
    row_ = nullptr;
    // Rounds up to the start of a line: with 2 columns, 3 used cells become 4, and 4 stay 4.
    rowCount_ = (rowCount_ + columns_ - 1) / columns_ * columns_;
    rows_->addWidget(&widget, rowCount_ / columns_, 0, 1, columns_);
    rowCount_ += columns_;
    return;
  }
  // A data-aware label shows a value, so it joins the open row as an editor would.
  const bool label = dynamic_cast<const ui::TLabel*>(&child) != nullptr &&
                     dynamic_cast<const ui::TDataAware*>(&child) == nullptr;
  if (label || !row_) {
    NewRow();
    // Left indents the row as a whole; for controls that join an open row it is ignored.
    if (child.Left() > 0) row_->insertSpacing(0, child.Left());
  }
  // Before the stretch that keeps the row's controls at its start.
  row_->insertWidget(row_->count() - 1, &widget);
  if (label) {
    rowLabel_ = &widget;
  } else if (rowLabel_) {
    // The label's accelerator moves the focus to the first control it names.
    if (auto* text = qobject_cast<QLabel*>(rowLabel_.data()); text && !text->buddy())
      text->setBuddy(&widget);
  }
}

}  // namespace qtview
