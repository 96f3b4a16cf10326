// User actions on list, tree and drop boxes: selecting a row with a click,
// invoking it with a double click, and choosing a drop-box item from its
// opened pop-up.
#include <QAbstractItemView>
#include <QComboBox>
#include <QTest>
#include <QTreeWidget>

#include <functional>

#include "user.h"

namespace {

QAbstractItemView *items_of(QWidget *t) {
  if (QAbstractItemView *v = qobject_cast<QAbstractItemView *>(t)) return v;
  return t->findChild<QAbstractItemView *>();
}

// the row at a position from 1; a tree counts every item in outline order
QModelIndex row_at(QAbstractItemView *v, int position) {
  QTreeWidget *t = qobject_cast<QTreeWidget *>(v);
  if (!t) return v->model()->index(position - 1, 0);
  int n = 0;
  QModelIndex found;
  std::function<void(QTreeWidgetItem *)> walk = [&](QTreeWidgetItem *it) {
    if (++n == position) found = t->indexFromItem(it);
    for (int i = 0; i < it->childCount() && !found.isValid(); i++) walk(it->child(i));
  };
  for (int i = 0; i < t->topLevelItemCount() && !found.isValid(); i++) walk(t->topLevelItem(i));
  return found;
}

// select NAME POSITION, invoke NAME POSITION
void row(UserAction &a, bool invoke) {
  QWidget *t = a.Target();
  if (!t) return;
  QAbstractItemView *v = items_of(t);
  if (!v) {
    a.complaint = "no list " + a.Word(1);
    return;
  }
  QModelIndex idx = row_at(v, a.Num(2));
  QRect r = idx.isValid() ? v->visualRect(idx) : QRect();
  if (r.isEmpty()) {
    a.complaint = "no row shown at " + a.Word(2);
    return;
  }
  QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, r.center());
  if (invoke) {
    // as the window system sends it: the second press comes as a double click
    QTest::mouseDClick(v->viewport(), Qt::LeftButton, {}, r.center());
    QTest::mouseRelease(v->viewport(), Qt::LeftButton, {}, r.center());
  }
}

// choose NAME LABEL: opens the drop box's pop-up and clicks the item
void choose(UserAction &a) {
  QWidget *t = a.Target();
  if (!t) return;
  QComboBox *c = qobject_cast<QComboBox *>(t);
  if (!c) c = t->findChild<QComboBox *>();
  if (!c) {
    a.complaint = "no drop box " + a.Word(1);
    return;
  }
  int index = -1;
  for (int i = 0; i < c->count() && index < 0; i++)
    if (c->itemData(i, Qt::UserRole).toString().toStdString() == a.Word(2)) index = i;
  if (index < 0) {
    a.complaint = "no item " + a.Word(2);
    return;
  }
  c->showPopup();
  settle();
  QAbstractItemView *v = c->view();
  QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(c->model()->index(index, 0)).center());
}

const UserVerbs verbs = {
    {"select", true, [](UserAction &a) { row(a, false); }},
    {"invoke", true, [](UserAction &a) { row(a, true); }},
    {"choose", true, choose},
};

}  // namespace
