// The registry of named views: names, views and kinds in order of
// registration; every lookup finds the first entry of a name.
#pragma once

#include <string>
#include <vector>

class ZubView;

class ZubList {
 public:
  void AddView(const std::string &name, ZubView *view, int kind);
  int ViewNum(const char *name) const;
  ZubView *GetView(const char *name) const;
  int DelView(const char *name);
  void DelAll();
  int CountItems() const { return (int)views.size(); }
  ZubView *ItemAt(int i) const { return views[(size_t)i]; }
  // removes every entry whose view satisfies `gone`
  template <class F>
  void Purge(F gone) {
    for (size_t i = 0; i < views.size();) {
      if (gone(views[i])) {
        names.erase(names.begin() + (long)i);
        views.erase(views.begin() + (long)i);
        kinds.erase(kinds.begin() + (long)i);
      } else {
        i++;
      }
    }
  }

 private:
  std::vector<std::string> names;
  std::vector<ZubView *> views;
  std::vector<int> kinds;
};
