// List boxes, tree boxes and drop boxes on Qt's item widgets, and the
// scroll wrapper that lends a scroll view's bars to a widget that scrolls
// itself. Items keep the program's text in a role of their own; what Qt
// shows has tabs made visible as spaces.
#include "lists.h"

#include <QResizeEvent>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

#include "controls.h"

namespace {

const int raw_role = Qt::UserRole;
const int collapsed_role = Qt::UserRole + 1;

QString shown(const std::string &raw) {
  QString s = QString::fromStdString(raw);
  s.replace('\t', "    ");
  return s;
}

// the program's text as it gave it, byte for byte (also when it is no UTF-8)
QVariant raw_data(const std::string &text) { return QByteArray::fromStdString(text); }
std::string raw_of(const QVariant &v) { return v.toByteArray().toStdString(); }

// One selection, no scroll bars of its own, and the user's selections and
// invocations reported through the row hook.
template <class W>
void set_up_rows(W *w, const PRect &f) {
  w->setSelectionMode(QAbstractItemView::SingleSelection);
  w->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  w->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  w->setFocusPolicy(Qt::StrongFocus);
  w->SetFrame(w, f);
  auto report = [w](bool invoked) {
    int64_t i = w->Selected();
    if (w->rowHook && platform_user_action() && i >= 0) platform_slot([&] { w->rowHook(invoked, i); });
  };
  QObject::connect(w, &W::itemSelectionChanged, w, [report] { report(false); });
  QObject::connect(w, &W::itemActivated, w, [report] { report(true); });
}

}  // namespace

// ------------------------------------------------------------ list box

PlatformListBox::PlatformListBox(QWidget *parent, const PRect &f) : QListWidget(parent) {
  // Qt lays the whole list out again after every change the program makes;
  // rows of one height, laid out a batch at a time, keep a loop of adds
  // from paying for every row at each add
  setUniformItemSizes(true);
  setLayoutMode(QListView::Batched);
  set_up_rows(this, f);
}

void PlatformListBox::RemoveAt(int64_t index) {
  if (index < 0 || index >= count()) return;
  // Qt would pass the selection on to a neighbour: removing the selected
  // row leaves none selected
  bool selected = item((int)index)->isSelected();
  delete takeItem((int)index);
  if (selected) clearSelection();
}

void PlatformListBox::SelectAt(int64_t index) {
  if (index < 0 || index >= count()) return;
  setCurrentRow((int)index, QItemSelectionModel::ClearAndSelect);
  // the row can be shown only once the rows before it are laid out
  setLayoutMode(QListView::SinglePass);
  doItemsLayout();
  setLayoutMode(QListView::Batched);
  scrollToItem(item((int)index));
}

void PlatformListBox::Insert(int64_t index, const std::string &text) {
  index = std::max<int64_t>(0, std::min<int64_t>(index, count()));
  QListWidgetItem *it = new QListWidgetItem(shown(text));
  it->setData(raw_role, raw_data(text));
  insertItem((int)index, it);
}

std::string PlatformListBox::Text(int64_t index) const {
  if (index < 0 || index >= count()) return "";
  return raw_of(item((int)index)->data(raw_role));
}

int64_t PlatformListBox::Selected() const {
  QList<QListWidgetItem *> s = selectedItems();
  return s.isEmpty() ? -1 : row(s.first());
}

static bool text_before(const QVariant &a, const QVariant &b) {
  return QString::compare(a.toString(), b.toString(), Qt::CaseInsensitive) < 0;
}

void PlatformListBox::Sort() {
  // a row taken out of the list is no longer selected: remember which was
  QListWidgetItem *keep = selectedItems().isEmpty() ? nullptr : selectedItems().first();
  std::vector<QListWidgetItem *> items;
  while (count() > 0) items.push_back(takeItem(0));
  std::stable_sort(items.begin(), items.end(), [](QListWidgetItem *a, QListWidgetItem *b) {
    return text_before(a->data(raw_role), b->data(raw_role));
  });
  for (QListWidgetItem *it : items) addItem(it);
  if (keep) setCurrentItem(keep, QItemSelectionModel::ClearAndSelect);
}

// ------------------------------------------------------------ tree box

PlatformTreeBox::PlatformTreeBox(QWidget *parent, const PRect &f) : QTreeWidget(parent) {
  setHeaderHidden(true);
  setColumnCount(1);
  set_up_rows(this, f);
  // the user's own expanding and collapsing
  QObject::connect(this, &QTreeWidget::itemExpanded, this,
                   [](QTreeWidgetItem *it) { it->setData(0, collapsed_role, false); });
  QObject::connect(this, &QTreeWidget::itemCollapsed, this,
                   [](QTreeWidgetItem *it) { it->setData(0, collapsed_role, true); });
}

static void walk(QTreeWidgetItem *it, std::vector<QTreeWidgetItem *> &out) {
  out.push_back(it);
  for (int i = 0; i < it->childCount(); i++) walk(it->child(i), out);
}

std::vector<QTreeWidgetItem *> PlatformTreeBox::All() const {
  std::vector<QTreeWidgetItem *> out;
  for (int i = 0; i < topLevelItemCount(); i++) walk(topLevelItem(i), out);
  return out;
}

QTreeWidgetItem *PlatformTreeBox::At(int64_t index) const {
  std::vector<QTreeWidgetItem *> all = All();
  if (index < 0 || index >= (int64_t)all.size()) return nullptr;
  return all[(size_t)index];
}

int64_t PlatformTreeBox::IndexOf(QTreeWidgetItem *item) const {
  std::vector<QTreeWidgetItem *> all = All();
  for (size_t i = 0; i < all.size(); i++)
    if (all[i] == item) return (int64_t)i;
  return -1;
}

QTreeWidgetItem *PlatformTreeBox::Find(const std::string &text) const {
  for (QTreeWidgetItem *it : All())
    if (TextOf(it) == text) return it;
  return nullptr;
}

QTreeWidgetItem *PlatformTreeBox::Make(const std::string &text) {
  QTreeWidgetItem *it = new QTreeWidgetItem(QStringList(shown(text)));
  it->setData(0, raw_role, raw_data(text));
  it->setData(0, collapsed_role, false);
  return it;
}

void PlatformTreeBox::SetExpanded(QTreeWidgetItem *item, bool on) {
  item->setData(0, collapsed_role, !on);
  item->setExpanded(on);
}

bool PlatformTreeBox::Shown(QTreeWidgetItem *item) const {
  for (QTreeWidgetItem *p = item->parent(); p; p = p->parent())
    if (p->data(0, collapsed_role).toBool()) return false;
  return true;
}

void PlatformTreeBox::Remove(QTreeWidgetItem *item) {
  // as in a list box, the selection goes with the items removed
  bool selected = false;
  for (QTreeWidgetItem *s : selectedItems())
    for (QTreeWidgetItem *up = s; up && !selected; up = up->parent()) selected = up == item;
  if (QTreeWidgetItem *p = item->parent())
    p->removeChild(item);
  else
    takeTopLevelItem(indexOfTopLevelItem(item));
  delete item;
  if (selected) clearSelection();
}

std::string PlatformTreeBox::Text(int64_t index) const {
  QTreeWidgetItem *it = At(index);
  return it ? TextOf(it) : "";
}

std::string PlatformTreeBox::TextOf(QTreeWidgetItem *item) { return raw_of(item->data(0, raw_role)); }

void PlatformTreeBox::Insert(int64_t index, const std::string &text) {
  QTreeWidgetItem *there = At(std::max<int64_t>(0, index)), *made = Make(text);
  if (!there)
    addTopLevelItem(made);
  else if (QTreeWidgetItem *p = there->parent())
    p->insertChild(p->indexOfChild(there), made);
  else
    insertTopLevelItem(indexOfTopLevelItem(there), made);
}

void PlatformTreeBox::RemoveAt(int64_t index) {
  if (QTreeWidgetItem *it = At(index)) Remove(it);
}

void PlatformTreeBox::SelectAt(int64_t index) {
  QTreeWidgetItem *it = At(index);
  if (!it || !Shown(it)) return;
  setCurrentItem(it, 0, QItemSelectionModel::ClearAndSelect);
  scrollToItem(it);
}

// the children of `parent` (the top level for none) in text order, and so
// on below them
static void sort_level(QTreeWidget *tree, QTreeWidgetItem *parent) {
  QList<QTreeWidgetItem *> kids = parent ? parent->takeChildren() : tree->invisibleRootItem()->takeChildren();
  std::stable_sort(kids.begin(), kids.end(), [](QTreeWidgetItem *a, QTreeWidgetItem *b) {
    return text_before(a->data(0, raw_role), b->data(0, raw_role));
  });
  (parent ? parent : tree->invisibleRootItem())->addChildren(kids);
  for (QTreeWidgetItem *k : kids) {
    k->setExpanded(!k->data(0, collapsed_role).toBool());
    sort_level(tree, k);
  }
}

void PlatformTreeBox::Sort() {
  QList<QTreeWidgetItem *> kept = selectedItems();
  sort_level(this, nullptr);
  for (QTreeWidgetItem *it : kept) it->setSelected(true);
}

int64_t PlatformTreeBox::Selected() const {
  QList<QTreeWidgetItem *> s = selectedItems();
  return s.isEmpty() ? -1 : IndexOf(s.first());
}

// ------------------------------------------------------------ drop box

PlatformDropBox::PlatformDropBox(QWidget *parent, const PRect &f, const std::string &l) : QWidget(parent) {
  label = new QLabel(this);
  label->setTextFormat(Qt::PlainText);
  combo = new QComboBox(this);
  combo->setSizeAdjustPolicy(QComboBox::AdjustToContentsOnFirstShow);
  setFocusProxy(combo);
  rawLabel = l;
  QString s = shown(l);
  label->setText(s);
  divider = QFontMetrics(label->font()).horizontalAdvance(s) + 5;
  SetFrame(this, f);
  QObject::connect(combo, QOverload<int>::of(&QComboBox::activated), this, [this](int i) {
    if (chosen && platform_user_action() && i >= 0) platform_slot([&] { chosen(Label(i)); });
  });
}

void PlatformDropBox::Add(const std::string &text) {
  int before = Marked();
  if (text == "--") {
    combo->insertSeparator(combo->count());
  } else {
    combo->addItem(shown(text));
    combo->setItemData(combo->count() - 1, raw_data(text), raw_role);
  }
  // the first item alone is marked; Qt would mark whatever came first
  Mark(combo->count() == 1 && text != "--" ? 0 : before);
}

void PlatformDropBox::Mark(int index) { combo->setCurrentIndex(index); }

int PlatformDropBox::Marked() const { return combo->currentIndex(); }

int PlatformDropBox::Count() const { return combo->count(); }

std::string PlatformDropBox::Label(int index) const { return raw_of(combo->itemData(index, raw_role)); }

void PlatformDropBox::Remove(int index) {
  int count = Count(), marked = Marked();
  if (count == 0 || index < 0 || index >= count) return;
  int after;
  if (index == marked) {
    if (count > 1 && index > 0)
      after = index - 1;  // the one before
    else if (count == 1)
      after = -1;  // the field goes empty
    else
      after = 0;  // the second, first once this one is gone
  } else {
    after = marked > index ? marked - 1 : marked;
  }
  combo->removeItem(index);
  Mark(after);
}

void PlatformDropBox::Clear() {
  while (combo->count() > 0) combo->removeItem(combo->count() - 1);
  Mark(-1);
}

void PlatformDropBox::LayOut() {
  int d = std::min((int)std::floor(divider), width());
  int h = height();
  label->setGeometry(0, 0, d, h);
  int ch = std::min(h, combo->sizeHint().height());
  combo->setGeometry(d, (h - ch) / 2, width() - d, ch);
}

void PlatformDropBox::resizeEvent(QResizeEvent *e) {
  QWidget::resizeEvent(e);
  LayOut();
}

// ------------------------------------------------------------ scroll wrapper

// Keeps `outer` equal to `inner` in range, steps and value.
static void mirror(QScrollBar *outer, QScrollBar *inner) {
  auto copy = [outer, inner] {
    outer->setRange(inner->minimum(), inner->maximum());
    outer->setPageStep(inner->pageStep());
    outer->setSingleStep(inner->singleStep());
    outer->setValue(inner->value());
  };
  copy();
  QObject::connect(inner, &QScrollBar::rangeChanged, outer, copy);
  QObject::connect(inner, &QScrollBar::valueChanged, outer, [outer](int v) { outer->setValue(v); });
  QObject::connect(outer, &QScrollBar::valueChanged, inner, [inner](int v) { inner->setValue(v); });
}

PlatformScrollView *platform_scroll_wrap(QWidget *parent, const QString &name, QAbstractScrollArea *area,
                                         bool horizontal, bool vertical) {
  uint32_t mode = FOLLOW_ALL;
  if (PlatformItem *it = platform_item(area)) mode = it->resizingMode;
  area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  area->setFrameShape(QFrame::NoFrame);
  PlatformScrollView *s = new PlatformScrollView(parent, name, area, horizontal, vertical);
  s->resizingMode = mode;
  if (s->hbar) mirror(s->hbar, area->horizontalScrollBar());
  if (s->vbar) mirror(s->vbar, area->verticalScrollBar());
  return s;
}
