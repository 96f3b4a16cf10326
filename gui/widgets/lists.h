// The lists family: list boxes, drop boxes and tree boxes, and its part of
// the application object.
#pragma once

#include "../bridge/lists.h"
#include "../platform/lists.h"

// Carries out list, drop and tree box commands on widgets looked up by name. The lookup is
// repeated inside platform_call for each command, so no widget pointer is kept between calls, and
// a missing widget raises a type error. The create methods install hooks that post the user's
// choices as messages.
class ZubApplication;

class ListsPart : public GuiLists {
 public:
  explicit ListsPart(ZubApplication &a) : app(a) {}

  void CreateListBox(double l, double t, double r, double b, const char *id, int scrollbars, const char *view) override;
  void ListboxAdd(const char *id, const char *item) override;
  void ListboxAdd(const char *id, int position, const char *item) override;
  void ListboxSelect(const char *id, int position) override;
  void ListboxRemove(const char *id, int position) override;
  void RemoveItem(const char *id, const char *item) override;
  void ClearItems(const char *id) override;
  std::string ListboxGet(const char *id, int position) override;
  int ListboxCount(const char *id) override;
  int ListboxGetNum(const char *id) override;
  void ListSort(const char *id) override;
  void CreateDropBox(double l, double t, double r, double b, const char *id, const char *label, const char *view) override;
  void CreateItem(const char *id, const char *item) override;
  // The position is clamped: among 3 items, 9 marks index 2 and 0 marks index 0; an empty box is
  // left alone.
  void DropBoxSelect(const char *id, int position) override;
  void DropBoxRemove(const char *id, int position) override;
  void DropBoxClear(const char *id) override;
  int DropBoxCount(const char *id) override;
  std::string DropBoxGet(const char *id, int position) override;
  // Counts from 0, so add 1 before passing the result to DropBoxSelect.
  int DropboxGetNum(const char *id) override;
  void TreeBox1(double l, double t, double r, double b, const char *id, int scrollbars, const char *view) override;
  void TreeBox2(const char *id, const char *item) override;
  // An expanded value below 1 collapses the parent; otherwise the parent opens unless its UserRole
  // + 1 flag is true.
  void TreeBox3(const char *id, const char *parent, const char *item, int expanded) override;
  void TreeBox4(const char *id) override;
  void TreeBox5(const char *id, const char *item) override;
  void TreeBox7(const char *id, int position) override;
  void TreeBox8(const char *id, int position) override;
  // Removes the first item with that text at any depth below the parent.
  void TreeBox9(const char *id, const char *parent, const char *item) override;
  void TreeBox10(const char *id, const char *item) override;
  void TreeBox11(const char *id, const char *item) override;
  void TreeBox12(const char *id, const char *item, int position) override;
  // A position that no tree of that name holds raises the type error, not "Item not found".
  std::string TreeboxGet(const char *id, int position) override;
  int TreeboxCount(const char *id) override;
  int TreeboxGetNum(const char *id) override;

 private:
  ZubApplication &app;
};
