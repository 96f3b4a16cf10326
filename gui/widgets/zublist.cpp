// The registry of named views.
#include "zublist.h"

// The three vectors share one index. Duplicate names are accepted.
void ZubList::AddView(const std::string &name, ZubView *view, int kind) {
  names.push_back(name);
  views.push_back(view);
  kinds.push_back(kind);
}

// Exact match from the front, so the oldest of equal names wins.
int ZubList::ViewNum(const char *name) const {
  if (!name) return -1;
  for (size_t i = 0; i < names.size(); i++)
    if (names[i] == name) return (int)i;
  return -1;
}

ZubView *ZubList::GetView(const char *name) const {
  int i = ViewNum(name);
  return i < 0 ? nullptr : views[(size_t)i];
}

// Later entries move down one index.
int ZubList::DelView(const char *name) {
  int i = ViewNum(name);
  if (i < 0) return -1;
  names.erase(names.begin() + i);
  views.erase(views.begin() + i);
  kinds.erase(kinds.begin() + i);
  return i;
}

// Drops the pointers without deleting the views.
void ZubList::DelAll() {
  names.clear();
  views.clear();
  kinds.clear();
}
