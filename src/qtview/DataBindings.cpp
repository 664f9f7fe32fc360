/*
 * Ties the grids and navigators of the form model to Qt widgets in both directions. What a person
 * does runs as a user action through Input, and changes of the model come back through Sync. For a
 * grid, a GridModel supplies the cells, a delegate makes the cell editors and hands the grid their
 * text, and the current row and column are copied both ways with syncing_ breaking the loop. For a
 * navigator, ten buttons mirror the visible and enabled state the model gives.
 */
#include "qtview/DataBindings.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolButton>

#include "qtview/FormView.h"
#include "qtview/GridModel.h"
#include "qtview/StandardBindings.h"
#include "ui/Application.h"
#include "ui/DBGrid.h"
#include "ui/DataControls.h"

namespace qtview {

namespace {

// Gives false when the action failed. Only the key filter looks at the result, and it then drops
// the key.
bool Input(const std::function<void()>& action) {
  return ui::Application().RunUserAction(action);
}

// In pixels. It sets both the height of a row and the table's minimum height, so the two stay in
// step.
constexpr int kRowHeight = 22;
// At 22 pixels a row this reserves 220 pixels, on top of the titles, the frame and the horizontal
// scroll bar.
constexpr int kRowsShownAtLeast = 10;
// Room beside a column title for the header's frame and sort mark.
constexpr int kTitleMargin = 16;

// Cell editors: a combo of the column's pick list, or a line edit with an
// ellipsis button for columns of that style. Keys typed in the editor go to
// the grid's OnKeyPress first.
class GridDelegate : public QStyledItemDelegate {
 public:
  GridDelegate(GridModel& model, QObject* parent) : QStyledItemDelegate(parent), model_(model) {}

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                        const QModelIndex& index) const override {
    ui::TDBGrid& grid = model_.Grid();
    ui::TColumn& column = grid.Column(model_.GridColumn(index.column()));
    // The pick list wins: a column that has one and also the ellipsis style gets a combo without
    // the button.
    if (!column.PickList().IsEmpty()) {
      auto* combo = new QComboBox(parent);
      // The list only offers values; a person may also type one that is not in it.
      combo->setEditable(true);
      for (const std::string& item : column.PickList().Lines())
        combo->addItem(QString::fromStdString(item));
      return combo;
    }
    auto* edit = new QLineEdit(parent);
    // The cast is needed because createEditor is const while installEventFilter takes a non-const
    // object.
    edit->installEventFilter(const_cast<GridDelegate*>(this));
    if (column.ButtonStyle() == ui::TColumnButtonStyle::Ellipsis) {
      QAction* button = edit->addAction(QStringLiteral("…"), QLineEdit::TrailingPosition);
      // The editor is the context object, so the connection ends when the editor is deleted.
      QObject::connect(button, &QAction::triggered, edit,
                       [&grid] { Input([&grid] { grid.EditButtonClick(); }); });
    }
    return edit;
  }

  void setEditorData(QWidget* editor, const QModelIndex& index) const override {
    QString text = index.data(Qt::EditRole).toString();
    if (auto* combo = dynamic_cast<QComboBox*>(editor))
      combo->setCurrentText(text);
    else if (auto* edit = dynamic_cast<QLineEdit*>(editor))
      edit->setText(text);
  }

  void setModelData(QWidget* editor, QAbstractItemModel* model,
                    const QModelIndex& index) const override {
    QString text;
    if (auto* combo = dynamic_cast<QComboBox*>(editor))
      text = combo->currentText();
    else if (auto* edit = dynamic_cast<QLineEdit*>(editor))
      text = edit->text();
    // Leaving a cell with its text unchanged must not reach EditCell, so only a difference is
    // written.
    if (text != index.data(Qt::EditRole).toString()) model->setData(index, text, Qt::EditRole);
  }

 protected:
  bool eventFilter(QObject* target, QEvent* event) override {
    if (event->type() == QEvent::KeyPress) {
      auto* key = static_cast<QKeyEvent*>(event);
      QString text = key->text();
      // Only single ASCII characters from backspace (0x08) up are offered to the grid, which
      // includes Enter (0x0D) and Escape (0x1B). Keys without text and characters such as é go
      // straight to the editor.
      if (text.size() == 1 && text[0].unicode() < 0x80 && text[0].unicode() >= 0x08) {
        char typed = static_cast<char>(text[0].unicode());
        char result = typed;
        ui::TDBGrid& grid = model_.Grid();
        // A result of 0 means the grid swallowed the key. Returning true tells Qt that the event
        // is finished, so the editor never sees it.
        if (!Input([&] { result = grid.KeyPress(typed); }) || result == 0) return true;
        if (result != typed) {
          // The grid changed the character, for example 'a' to 'A', so a new event carries the new
          // text in place of the old one.
          QKeyEvent replaced(QEvent::KeyPress, key->key(), key->modifiers(),
                             QString(QChar(result)));
          // The filter is off while the replacement is delivered, or the new character would go
          // through KeyPress a second time. sendEvent returns only after delivery, so the event
          // can live on the stack.
          target->removeEventFilter(this);
          QCoreApplication::sendEvent(target, &replaced);
          target->installEventFilter(this);
          return true;
        }
      }
    }
    // Qt's own delegate filter handles the keys and focus changes that commit or close the editor.
    return QStyledItemDelegate::eventFilter(target, event);
  }

 private:
  GridModel& model_;
};

// Keeps a table in step with its grid. The grid's row and selected column decide: the table
// reports a person's move and then takes over whatever position the grid ended on.
class GridBinding : public Binding {
 public:
  GridBinding(FormView& view, ui::TDBGrid& grid, QTableView* table)
      : Binding(view, grid, table), model_(new GridModel(grid, table)) {
    table->setModel(model_);
    // The table does not take ownership of a delegate, so the delegate gets the table as its
    // parent.
    table->setItemDelegate(new GridDelegate(*model_, table));
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table->verticalHeader()->setDefaultSectionSize(kRowHeight);
    table->verticalHeader()->hide();
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // A list shows at least ten rows under its titles.
    table->setMinimumHeight(table->horizontalHeader()->sizeHint().height() +
                            kRowsShownAtLeast * kRowHeight + 2 * table->frameWidth() +
                            table->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    // These triggers open an editor only where GridModel::flags marks the cell editable. A double
    // click on such a cell can both start editing and run OnDblClick.
    table->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                           QAbstractItemView::AnyKeyPressed);
    // Must follow setModel, which gives the table the selection model that Connect listens to.
    Connect();
    ConnectPopupMenu(*table, grid);
    QObject::connect(table, &QTableView::doubleClicked, table, [this] {
      // Here `model` is the grid of the form model, not the GridModel.
      auto& model = Grid();
      Input([&] {
        if (model.OnDblClick) model.OnDblClick(model);
      });
    });
  }

  ui::TDBGrid& Grid() const { return static_cast<ui::TDBGrid&>(component_); }
  QTableView* Table() const { return static_cast<QTableView*>(widget_.data()); }

  // The table keeps drawing until Qt deletes it: it must not reach the grid
  // through the item model from now on.
  void Detach() override {
    // Both connections are cut first, so that nothing emitted while the model goes reaches
    // CurrentChanged or SyncCurrent, which ask the grid for its position.
    QObject::disconnect(currentConnection_);
    QObject::disconnect(resetConnection_);
    if (QTableView* table = Table()) table->setModel(nullptr);
    // Deleted only after the table let go of it. When Qt has already deleted the table, the
    // pointer is null and this does nothing.
    delete model_.data();
  }

  void Sync(ui::TChange change) override {
    ui::TDBGrid& grid = Grid();
    QTableView* table = Table();
    switch (change) {
      case ui::TChange::Items:
        // The columns come first: SyncWidths goes by view column, and ColumnsChanged rebuilds the
        // list of those.
        model_->ColumnsChanged();
        SyncWidths();
        break;
      case ui::TChange::Data:
        model_->RowsChanged();
        break;
      case ui::TChange::Record:
        model_->CurrentRowChanged();
        break;
      case ui::TChange::Properties:
      case ui::TChange::Focus:
        SyncControl(*table, grid, true);
        break;
    }
    // Runs after every kind of change, since a record change can move the row and a model reset
    // clears the table's current cell.
    SyncCurrent();
  }

 private:
  void Connect() {
    currentConnection_ =
        QObject::connect(Table()->selectionModel(), &QItemSelectionModel::currentChanged, Table(),
                         [this](const QModelIndex& now) { CurrentChanged(now); });
    // The table connected its own reset handler in setModel, and Qt calls slots in the order of
    // connection, so SyncCurrent runs after the table has dropped its current cell.
    resetConnection_ = QObject::connect(model_, &QAbstractItemModel::modelReset, Table(),
                                        [this] { SyncCurrent(); });
  }

  // A person moved to another cell: the record and the selected column follow.
  void CurrentChanged(const QModelIndex& now) {
    // With syncing_ set, the move came from SyncCurrent and not from a person. An invalid index
    // means the table has no current cell.
    if (syncing_ || !now.isValid()) return;
    ui::TDBGrid& grid = Grid();
    // Both numbers are read before the action, because moving the record can reset the item model
    // and leave `now` stale.
    int row = now.row();
    int column = model_->GridColumn(now.column());
    Input([&] {
      grid.SetCurrentRow(row);
      grid.SetSelectedIndex(column);
    });
    // If the grid refused the move or stopped elsewhere, this puts the table back on the grid's
    // position.
    SyncCurrent();
  }

  void SyncCurrent() {
    ui::TDBGrid& grid = Grid();
    int row = grid.CurrentRow();
    // No selected column and a hidden one both give -1, and the first visible column then stands
    // in.
    int column = grid.SelectedIndex() >= 0 ? model_->ViewColumn(grid.SelectedIndex()) : -1;
    if (row < 0 || model_->columnCount() == 0) return;
    if (column < 0) column = 0;
    QModelIndex index = model_->index(row, column);
    if (Table()->currentIndex() == index) return;
    // setCurrentIndex emits currentChanged before it returns; the flag makes CurrentChanged ignore
    // that signal.
    syncing_ = true;
    Table()->setCurrentIndex(index);
    syncing_ = false;
  }

  // A column is as wide as its field's display width, and never narrower
  // than its title.
  void SyncWidths() {
    QFontMetrics metrics(Table()->font());
    QFontMetrics titles(Table()->horizontalHeader()->font());
    int charWidth = metrics.horizontalAdvance(QLatin1Char('0'));
    for (int i = 0; i < model_->columnCount(); ++i) {
      int width = Grid().Column(model_->GridColumn(i)).Width();
      const QString title = model_->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString();
      // With a digit 7 pixels wide, a width of 10 gives 10 * 7 + 8 = 78 pixels. A title of 90
      // pixels needs 90 + 16 = 106, so the column becomes 106 wide.
      Table()->setColumnWidth(i, std::max(std::clamp(width, 4, 60) * charWidth + 8,
                                          titles.horizontalAdvance(title) + kTitleMargin));
    }
  }

  // Owned by the table; gone when Qt deleted the table.
  QPointer<GridModel> model_;
  // Kept so that Detach can cut these two connections by hand.
  QMetaObject::Connection currentConnection_;
  QMetaObject::Connection resetConnection_;
  bool syncing_ = false;
};

class NavigatorBinding : public Binding {
 public:
  NavigatorBinding(FormView& view, ui::TDBNavigator& navigator, QWidget* widget)
      : Binding(view, navigator, widget) {
    // The position in this list, the index in buttons_ and the numeric value of TNavigateBtn must
    // agree. A new button needs a glyph here and a higher bound in both loops.
    static constexpr const char* kGlyphs[] = {"|<", "<", ">", ">|", "+", "-", "^", "✓", "✗", "↻"};
    auto* layout = new QHBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    for (int b = 0; b < 10; ++b) {
      auto* button = new QToolButton(widget);
      button->setText(QString::fromUtf8(kGlyphs[b]));
      layout->addWidget(button);
      buttons_.push_back(button);
      auto which = static_cast<ui::TNavigateBtn>(b);
      QObject::connect(button, &QToolButton::clicked, button, [this, which] {
        auto& model = static_cast<ui::TDBNavigator&>(component_);
        Input([&] { model.BtnClick(which); });
      });
    }
    layout->addStretch();
  }

  void Sync(ui::TChange) override {
    auto& navigator = static_cast<ui::TDBNavigator&>(component_);
    SyncControl(*widget_, navigator, false);
    for (int b = 0; b < 10; ++b) {
      auto which = static_cast<ui::TNavigateBtn>(b);
      // A hidden button takes no room in the layout, so the remaining ones close up.
      buttons_[b]->setVisible(navigator.ButtonVisible(which));
      buttons_[b]->setEnabled(navigator.ButtonEnabled(which));
    }
  }

 private:
  std::vector<QToolButton*> buttons_;
};

}  // namespace

// Qt owns the new widget through `parent`; the binding holds only a guarded pointer to it.
std::unique_ptr<Binding> MakeDataBinding(FormView& view, ui::TControl& control, QWidget* parent) {
  if (auto* grid = dynamic_cast<ui::TDBGrid*>(&control))
    return std::make_unique<GridBinding>(view, *grid, new QTableView(parent));
  if (auto* navigator = dynamic_cast<ui::TDBNavigator*>(&control))
    return std::make_unique<NavigatorBinding>(view, *navigator, new QWidget(parent));
  return nullptr;
}

}  // namespace qtview
