// List boxes, drop boxes and tree boxes: creation with the scroll wrapper,
// every statement and query by position (from 1; the drop box's chosen
// index from 0) and by text, and the selection and invocation messages.
// Positions are reckoned in 64 bits, so huge or NaN positions are simply
// outside the list.
#include <QScrollBar>

#include <algorithm>

#include "../platform/lists.h"
#include "application.h"
#include "controls.h"

static std::string str(const char *s) { return s ? s : ""; }

// ------------------------------------------------------------ creation

// A list or tree in `view`: the frame makes room for the scroll bars the
// code asks for (1 vertical, 2 horizontal, 3 both, 0 none, any other
// vertical), and a wrapper "scroll_list" holds the bars.
static void add_list(ZubApplication *app, double l, double t, double r, double b, const char *id, int scrollbars,
                     const char *view, const std::function<QAbstractScrollArea *(ZubView *, const PRect &)> &make) {
  ZubView *p = app->FindView(view, "VIEW");
  // lists stretch with the window unless the program chose a layout
  uint32_t mode = p->window->layout == -1 ? FOLLOW_ALL : (uint32_t)p->window->layout;
  PRect f(l, t, r, b);
  if (scrollbars == 1 || scrollbars == 3) f.right -= 14;
  if (scrollbars > 2) f.bottom -= 14;
  std::string name = str(id);
  platform_call([&] {
    PlatformProgramChange quiet;
    QAbstractScrollArea *area = make(p, f);
    platform_name(area, name);
    if (PlatformItem *it = platform_item(area)) it->resizingMode = mode;
    if (scrollbars != 0) {
      bool horizontal = scrollbars == 2 || scrollbars == 3, vertical = scrollbars != 2;
      PlatformScrollView *s = platform_scroll_wrap(p, "scroll_list", area, horizontal, vertical);
      platform_name(s, "scroll_list");
      s->show();
    }
    area->show();
  });
}

// Runs `fn` on the widget of class W named `id` (else a type error with
// `kind`), with the program's changes quiet.
template <class W, class F>
static void on_widget(ZubApplication *app, const char *id, const char *kind, F fn) {
  platform_call([&] {
    PlatformProgramChange quiet;
    fn(widget_or_error<W>(app, id, kind));
  });
}
// the list-box statements take any list of rows: a list box, or a tree box
// over its full list
template <class F>
static void on_list(ZubApplication *app, const char *id, F fn) {
  on_widget<PlatformRows>(app, id, "LISTBOX", fn);
}
template <class F>
static void on_drop(ZubApplication *app, const char *id, F fn) {
  on_widget<PlatformDropBox>(app, id, "DROPBOX", fn);
}
template <class F>
static void on_tree(ZubApplication *app, const char *id, F fn) {
  on_widget<PlatformTreeBox>(app, id, "TREEBOX", fn);
}

static PlatformRowHook row_messages(QWidget *w, const std::string &name) {
  return [w, name](bool invoked, int64_t index) {
    post_message(w, name + (invoked ? ":_Invoke:" : ":_Select:") + std::to_string(index + 1) + "|");
  };
}

// ------------------------------------------------------------ list box

void ListsPart::CreateListBox(double l, double t, double r, double b, const char *id, int scrollbars,
                                   const char *view) {
  std::string name = str(id);
  add_list(&app, l, t, r, b, id, scrollbars, view, [&](ZubView *p, const PRect &f) {
    PlatformListBox *w = new PlatformListBox(p, f);
    w->rowHook = row_messages(w, name);
    return w;
  });
}

void ListsPart::ListboxAdd(const char *id, const char *item) {
  on_list(&app, id, [&](PlatformRows *w) { w->Insert(w->Count(), str(item)); });
}

void ListsPart::ListboxAdd(const char *id, int position, const char *item) {
  // past the end appends, below 1 inserts first
  on_list(&app, id, [&](PlatformRows *w) { w->Insert((int64_t)position - 1, str(item)); });
}

void ListsPart::ListboxSelect(const char *id, int position) {
  on_list(&app, id, [&](PlatformRows *w) {
    if (position == 0)
      w->Deselect();
    else
      w->SelectAt((int64_t)position - 1);
  });
}

void ListsPart::ListboxRemove(const char *id, int position) {
  on_list(&app, id, [&](PlatformRows *w) { w->RemoveAt((int64_t)position - 1); });
}

void ListsPart::RemoveItem(const char *id, const char *item) {
  on_list(&app, id, [&](PlatformRows *w) {
    for (int64_t i = 0; i < w->Count(); i++)
      if (w->Text(i) == str(item)) {
        w->RemoveAt(i);
        return;
      }
    throw GuiError("Item not found");
  });
}

void ListsPart::ClearItems(const char *id) {
  on_list(&app, id, [&](PlatformRows *w) { w->Clear(); });
}

std::string ListsPart::ListboxGet(const char *id, int position) {
  std::string text;
  on_list(&app, id, [&](PlatformRows *w) {
    int64_t i = (int64_t)position - 1;
    if (i < 0 || i >= w->Count()) throw GuiError("Item not found");
    text = w->Text(i);
  });
  return text;
}

int ListsPart::ListboxCount(const char *id) {
  int64_t n = 0;
  on_list(&app, id, [&](PlatformRows *w) { n = w->Count(); });
  return (int)n;
}

int ListsPart::ListboxGetNum(const char *id) {
  int64_t n = 0;
  on_list(&app, id, [&](PlatformRows *w) { n = w->Selected() + 1; });
  return (int)n;
}

void ListsPart::ListSort(const char *id) {
  on_list(&app, id, [&](PlatformRows *w) { w->Sort(); });
}

// ------------------------------------------------------------ drop box

void ListsPart::CreateDropBox(double l, double t, double r, double b, const char *id, const char *label,
                                   const char *view) {
  std::string name = str(id);
  add_widget(&app, view, id, true, [&](ZubView *p) {
    PlatformDropBox *w = new PlatformDropBox(p, PRect(l, t, r, b), str(label));
    w->chosen = [w, name](const std::string &item) { post_message(w, name + ":" + item + "|"); };
    return w;
  });
}

// a position from 1 as an index limited to the items there are
static int limited(int position, int count) {
  int64_t i = (int64_t)position - 1;
  return (int)std::max<int64_t>(0, std::min<int64_t>(i, count - 1));
}

void ListsPart::CreateItem(const char *id, const char *item) {
  on_drop(&app, id, [&](PlatformDropBox *w) { w->Add(str(item)); });
}

void ListsPart::DropBoxSelect(const char *id, int position) {
  on_drop(&app, id, [&](PlatformDropBox *w) {
    if (w->Count() > 0) w->Mark(limited(position, w->Count()));
  });
}

void ListsPart::DropBoxRemove(const char *id, int position) {
  on_drop(&app, id, [&](PlatformDropBox *w) {
    if (w->Count() > 0) w->Remove(limited(position, w->Count()));
  });
}

void ListsPart::DropBoxClear(const char *id) {
  on_drop(&app, id, [&](PlatformDropBox *w) { w->Clear(); });
}

int ListsPart::DropBoxCount(const char *id) {
  int n = 0;
  on_drop(&app, id, [&](PlatformDropBox *w) { n = w->Count(); });
  return n;
}

std::string ListsPart::DropBoxGet(const char *id, int position) {
  std::string text;
  on_drop(&app, id, [&](PlatformDropBox *w) {
    if (w->Count() > 0) text = w->Label(limited(position, w->Count()));
  });
  return text;
}

int ListsPart::DropboxGetNum(const char *id) {
  int n = -1;
  on_drop(&app, id, [&](PlatformDropBox *w) { n = w->Marked(); });
  return n;
}

// ------------------------------------------------------------ tree box

void ListsPart::TreeBox1(double l, double t, double r, double b, const char *id, int scrollbars,
                              const char *view) {
  std::string name = str(id);
  add_list(&app, l, t, r, b, id, scrollbars, view, [&](ZubView *p, const PRect &f) {
    PlatformTreeBox *w = new PlatformTreeBox(p, f);
    w->rowHook = row_messages(w, name);
    return w;
  });
}

static QTreeWidgetItem *item_or_error(PlatformTreeBox *w, const char *text) {
  QTreeWidgetItem *it = w->Find(str(text));
  if (!it) throw GuiError("Item not found");
  return it;
}

void ListsPart::TreeBox2(const char *id, const char *item) {
  on_tree(&app, id, [&](PlatformTreeBox *w) { w->addTopLevelItem(w->Make(str(item))); });
}

void ListsPart::TreeBox3(const char *id, const char *parent, const char *item, int expanded) {
  on_tree(&app, id, [&](PlatformTreeBox *w) {
    QTreeWidgetItem *p = item_or_error(w, parent);
    p->addChild(w->Make(str(item)));
    if (expanded < 1)
      w->SetExpanded(p, false);
    else
      p->setExpanded(!p->data(0, Qt::UserRole + 1).toBool());
  });
}

void ListsPart::TreeBox4(const char *id) {
  on_tree(&app, id, [&](PlatformTreeBox *w) { w->Clear(); });
}

void ListsPart::TreeBox5(const char *id, const char *item) {
  on_tree(&app, id, [&](PlatformTreeBox *w) { w->Remove(item_or_error(w, item)); });
}

void ListsPart::TreeBox7(const char *id, int position) {
  on_tree(&app, id, [&](PlatformTreeBox *w) {
    if (position == 0)
      w->Deselect();
    else
      w->SelectAt((int64_t)position - 1);  // not under a collapsed parent
  });
}

void ListsPart::TreeBox8(const char *id, int position) {
  on_tree(&app, id, [&](PlatformTreeBox *w) { w->RemoveAt((int64_t)position - 1); });
}

void ListsPart::TreeBox9(const char *id, const char *parent, const char *item) {
  on_tree(&app, id, [&](PlatformTreeBox *w) {
    QTreeWidgetItem *p = w->Find(str(parent));
    if (p) {
      std::vector<QTreeWidgetItem *> all = w->All();
      auto at = std::find(all.begin(), all.end(), p);
      for (auto i = at + 1; i != all.end(); ++i) {
        bool below = false;
        for (QTreeWidgetItem *up = (*i)->parent(); up && !below; up = up->parent()) below = up == p;
        if (!below) break;  // the parent's items come right after it
        if (PlatformTreeBox::TextOf(*i) == str(item)) {
          w->Remove(*i);
          return;
        }
      }
    }
    throw GuiError("Item not found");
  });
}

void ListsPart::TreeBox10(const char *id, const char *item) {
  on_tree(&app, id, [&](PlatformTreeBox *w) { w->SetExpanded(item_or_error(w, item), true); });
}

void ListsPart::TreeBox11(const char *id, const char *item) {
  on_tree(&app, id, [&](PlatformTreeBox *w) { w->SetExpanded(item_or_error(w, item), false); });
}

void ListsPart::TreeBox12(const char *id, const char *item, int position) {
  // past the end appends at the top level, below 1 inserts first
  on_tree(&app, id, [&](PlatformTreeBox *w) { w->Insert((int64_t)position - 1, str(item)); });
}

std::string ListsPart::TreeboxGet(const char *id, int position) {
  std::string text;
  int64_t i = (int64_t)position - 1;
  platform_call([&] {
    // a tree of that name without such an item does not count
    QWidget *w = find_widget_if(&app, id, [i](QWidget *w) {
      PlatformTreeBox *t = dynamic_cast<PlatformTreeBox *>(w);
      return t && t->At(i);
    });
    if (!w) throw gui_type_error(str(id), "TREEBOX");
    text = static_cast<PlatformTreeBox *>(w)->Text(i);
  });
  return text;
}

int ListsPart::TreeboxCount(const char *id) {
  int n = 0;
  on_tree(&app, id, [&](PlatformTreeBox *w) { n = (int)w->Count(); });
  return n;
}

int ListsPart::TreeboxGetNum(const char *id) {
  int64_t n = 0;
  on_tree(&app, id, [&](PlatformTreeBox *w) { n = w->Selected() + 1; });
  return (int)n;
}
