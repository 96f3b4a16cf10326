// The GUI library's application: the Qt application on the main thread,
// the windows in opening order, the view registry and the lookups every
// GUI method starts with.
#pragma once

#include <QApplication>

#include <atomic>
#include <string>
#include <vector>

#include "../bridge/guiapi.h"
#include "zublist.h"
#include "zubview.h"
#include "zubwindow.h"

class ZubApplication : public ZubGui {
 public:
  explicit ZubApplication(ZubGuiHost *host);

  bool RunMainLoop(const char *appname, void (*ready)(void *), void *data, std::string &why) override;
  void Shutdown() override;

  void OpenWindow(double l, double t, double r, double b, const char *id, const char *title) override;
  int CloseWindow(const char *id) override;
  void WindowSet(const char *option, const char *value, const char *id) override;
  void WindowSet(const char *option, const char *id) override;
  void WindowSet(const char *option, double x, double y, const char *id) override;
  int WindowGet(const char *id, const char *key) override;

  void View(double l, double t, double r, double b, const char *id, const char *parent) override;
  void BoxView(double l, double t, double r, double b, const char *id, const char *label, int border,
               const char *parent) override;
  void WindowClear(const char *id) override;
  void SetLayout(const char *layout, const char *window) override;
  void DropZone(const char *id) override;
  int ViewGet(const char *id, const char *key) override;
  void Scrollbar(const char *id, int kind, const char *target) override;
  void ScrollbarSet(const char *id, const char *option, double value) override;
  void ScrollbarSet(const char *id, const char *option, double a, double b) override;
  void ScrollbarSet(const char *id, const char *border) override;
  double ScrollbarGet(const char *id, const char *option) override;
  int TabHeight() override;

  void CollectWindowMessages(std::string &out) override;
  std::string KeyboardMessages(const char *view) override;
  std::string GetMouseMessages(const char *view) override;
  std::string GetMouseIn() override;
  int IsMouseIn(const char *view) override;

  // Registered-view lookup: the view registered under `name`, else a type
  // error with `kind`.
  ZubView *FindView(const char *name, const char *kind);
  // Named-widget lookup (GUI thread): the first widget of that name below a
  // registered view, or null.
  QWidget *FindWidget(const char *name);
  // The window registered under `id` (its main view's window).
  ZubWindow *FindWindow(const char *id);
  // Removes everything inside `view` and purges the registry (and the lists
  // later widget kinds keep) of every view in the subtree. GUI thread.
  void ForgetSubtree(QWidget *root);

  ZubGuiHost *host;
  ZubList viewList;
  std::vector<ZubWindow *> windows;  // opening order
  std::atomic<ZubWindow *> activeWindow{nullptr};
  QApplication *qapp = nullptr;
};

// option words are matched as substrings, ignoring case
bool has_word(const char *text, const char *word);
// Whether `w` answers to `name`; the empty name only matches a widget the
// program named (property zubNamed), never an unnamed inner part.
bool named_as(QWidget *w, const QString &name);
// The first widget below `root` answering to `name`: its children first,
// then their descendants in order. GUI thread.
QWidget *find_named(QWidget *root, const QString &name, bool directOnly);
