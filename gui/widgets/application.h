// The GUI library's application: the Qt application on the main thread,
// one part per family, the windows in opening order, the view registry
// and the lookups every family's methods start with.
#pragma once

#include <QApplication>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "../bridge/guiapi.h"
#include "bitmaps.h"
#include "controls.h"
#include "drawing.h"
#include "lists.h"
#include "menus.h"
#include "messages.h"
#include "services.h"
#include "textedit.h"
#include "views.h"
#include "windows.h"
#include "zublist.h"

class ZubApplication : public ZubGui {
 public:
  explicit ZubApplication(ZubGuiHost *host);

  bool RunMainLoop(const char *appname, void (*ready)(void *), void *data, std::string &why) override;
  void Shutdown() override;

  GuiWindows &Windows() override { return windowsPart; }
  GuiViews &Views() override { return viewsPart; }
  GuiDrawing &Drawing() override { return drawingPart; }
  GuiBitmaps &Bitmaps() override { return bitmapsPart; }
  GuiControls &Controls() override { return controlsPart; }
  GuiLists &Lists() override { return listsPart; }
  GuiMenus &Menus() override { return menusPart; }
  GuiTextEdit &TextEdit() override { return texteditPart; }
  GuiServices &Services() override { return servicesPart; }
  GuiMessages &Messages() override { return messagesPart; }

  // Registered-view lookup: the view registered under `name`, else a type
  // error with `kind`.
  ZubView *FindView(const char *name, const char *kind);
  // Named-widget lookup (GUI thread): the first widget of that name below a
  // registered view that `accept` takes; widgets it refuses are skipped and
  // the search goes on. Null when none is found.
  QWidget *FindWidget(const char *name, const std::function<bool(QWidget *)> &accept);
  QWidget *FindWidget(const char *name) {
    return FindWidget(name, [](QWidget *) { return true; });
  }
  // ... the first one of class W.
  template <class W>
  W *FindWidget(const char *name) {
    return static_cast<W *>(FindWidget(name, [](QWidget *w) { return dynamic_cast<W *>(w) != nullptr; }));
  }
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

  WindowsPart windowsPart{*this};
  ViewsPart viewsPart{*this};
  DrawingPart drawingPart{*this};
  BitmapsPart bitmapsPart{*this};
  ControlsPart controlsPart{*this};
  ListsPart listsPart{*this};
  MenusPart menusPart{*this};
  TextEditPart texteditPart{*this};
  ServicesPart servicesPart{*this};
  MessagesPart messagesPart{*this};
};

// option words are matched as substrings, ignoring case
bool has_word(const char *text, const char *word);
// Whether `w` answers to `name`; the empty name only matches a widget the
// program named (property zubNamed), never an unnamed inner part.
bool named_as(QWidget *w, const QString &name);
// The first widget below `root` answering to `name` that `accept` takes:
// its children first, then their descendants in order. GUI thread.
QWidget *find_named(QWidget *root, const QString &name, bool directOnly,
                    const std::function<bool(QWidget *)> &accept);
