// The contracts window as a person sees it: the module loaded over the demo
// database, its window drawn by the Qt view on an offscreen screen of
// 1280 x 800, with helpers that act as a person would (press a button,
// accept the dialog that opens).
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>

#include "qtview/FormView.h"
#include "qtview/QtDialogs.h"

namespace qtwindow {

// The screen every window of these tests opens on.
constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 800;

// The Qt application of the test program, made once on the offscreen
// platform with one screen of kScreenWidth x kScreenHeight.
QApplication& TestApplication();

// A fresh demo database in a folder of its own, the module loaded on it as
// the demo user of company 1, and the window shown through the Qt view at
// `width` x `height`. `beforeLoad` may change the database first (SQL).
class TWindowWorld {
 public:
  explicit TWindowWorld(int width = kScreenWidth, int height = kScreenHeight - 40,
                        const std::string& beforeLoad = {});
  ~TWindowWorld();
  TWindowWorld(const TWindowWorld&) = delete;
  TWindowWorld& operator=(const TWindowWorld&) = delete;

  qtview::FormView& View() { return *view_; }
  QWidget& Window() { return *View().Widget(); }
  // The widget that shows the window's control `name`; fails the test when
  // there is none.
  QWidget& WidgetOf(const std::string& name);

  // Presses the button captioned `caption` and, while the dialog it opens
  // runs, calls `inDialog` with it (or nothing when none opens) and then
  // presses the dialog's default button.
  void PressAndAccept(const QString& caption, const std::function<void(QWidget&)>& inDialog = {});
  // Runs the list query with no condition, as "Consultar" and Aceptar do.
  void Query() { PressAndAccept("Consultar"); }
  // Lets Qt lay out and paint what changed.
  static void Settle();

 private:
  std::string folder_;
  std::unique_ptr<qtview::QtApplication> dialogs_;
  std::unique_ptr<qtview::FormView> view_;
};

}  // namespace qtwindow
