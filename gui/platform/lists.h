// Item lists on Qt Widgets: the list box (one column of texts, single
// selection), the tree box (an outline whose positions count every item,
// shown or under a collapsed parent) and the drop box (a label and a
// pop-up choice with separators).
#pragma once

#include <QAbstractScrollArea>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QTreeWidget>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "views.h"

// The user selected (`invoked` false) or invoked (double click, Enter) the
// row at `index`, counted from 0. Called on user actions only.
typedef std::function<void(bool invoked, int64_t index)> PlatformRowHook;

// What the list-box statements ask of a list: rows by index from 0. A tree
// box answers them over its full list, collapsed parts included.
class PlatformRows {
 public:
  virtual ~PlatformRows() {}
  virtual int64_t Count() const = 0;
  virtual std::string Text(int64_t index) const = 0;  // "" outside the list
  // inserts before the row at `index` (limited to 0..Count), at its level
  virtual void Insert(int64_t index, const std::string &text) = 0;
  virtual void RemoveAt(int64_t index) = 0;  // nothing outside the list
  virtual int64_t Selected() const = 0;      // -1 when none
  // selects the row alone and shows it; nothing outside the list or for a
  // row the user cannot see
  virtual void SelectAt(int64_t index) = 0;
  virtual void Deselect() = 0;
  virtual void Clear() = 0;
  // rows of one level in text order, ignoring case; the order of equal
  // rows stays
  virtual void Sort() = 0;
  PlatformRowHook rowHook;
};

class PlatformListBox : public QListWidget, public PlatformItem, public PlatformRows {
 public:
  PlatformListBox(QWidget *parent, const PRect &frame);
  int64_t Count() const override { return count(); }
  std::string Text(int64_t index) const override;
  void Insert(int64_t index, const std::string &text) override;
  void RemoveAt(int64_t index) override;
  int64_t Selected() const override;
  void SelectAt(int64_t index) override;
  void Deselect() override { clearSelection(); }
  void Clear() override { clear(); }
  void Sort() override;
};

class PlatformTreeBox : public QTreeWidget, public PlatformItem, public PlatformRows {
 public:
  PlatformTreeBox(QWidget *parent, const PRect &frame);
  int64_t Count() const override { return (int64_t)All().size(); }
  std::string Text(int64_t index) const override;
  void Insert(int64_t index, const std::string &text) override;
  void RemoveAt(int64_t index) override;
  void SelectAt(int64_t index) override;
  void Deselect() override { clearSelection(); }
  void Clear() override { clear(); }
  void Sort() override;
  // every item in outline order, under collapsed parents too
  std::vector<QTreeWidgetItem *> All() const;
  QTreeWidgetItem *At(int64_t index) const;  // null outside the list
  int64_t IndexOf(QTreeWidgetItem *item) const;
  QTreeWidgetItem *Find(const std::string &text) const;  // the first with that text
  static std::string TextOf(QTreeWidgetItem *item);     // the program's text of an item
  QTreeWidgetItem *Make(const std::string &text);
  // items are expanded unless collapsed, also before they have children
  void SetExpanded(QTreeWidgetItem *item, bool on);
  bool Shown(QTreeWidgetItem *item) const;  // no collapsed parent above it
  void Remove(QTreeWidgetItem *item);       // with everything under it
  int64_t Selected() const override;
};

// A label and a pop-up choice split at the divider. Items are texts or
// separators; the field shows the marked item, or nothing.
class PlatformDropBox : public QWidget, public PlatformItem {
 public:
  PlatformDropBox(QWidget *parent, const PRect &frame, const std::string &label);
  std::function<void(const std::string &label)> chosen;  // user actions only
  void Add(const std::string &text);
  void Mark(int index);  // -1 clears the field
  int Marked() const;
  int Count() const;
  std::string Label(int index) const;
  void Remove(int index);
  void Clear();
  QComboBox *combo;
  QLabel *label;
  std::string rawLabel;
  double divider;

 protected:
  void resizeEvent(QResizeEvent *e) override;

 private:
  void LayOut();
};

// ------------------------------------------------------------ scroll wrapper

// A scroll view around a widget that scrolls itself (a list, a tree, a text
// editor): the frame's own bars drive the widget's inner ones, which stay
// hidden, so the frame and its bars are placed as for any scroll view.
// Wraps `area`, a child of `parent`, in a scroll view named `name` with the
// requested bars; the scroll view takes the area's place and resizing mode.
PlatformScrollView *platform_scroll_wrap(QWidget *parent, const QString &name, QAbstractScrollArea *area,
                                         bool horizontal, bool vertical);
