// The lists family's part of the GUI library contract: list boxes, drop
// boxes and tree boxes. Positions count from 1; the drop box's chosen
// index from 0.
#pragma once

#include <string>

// Abstract interface through which the interpreter drives list boxes, drop boxes and tree boxes.
// The creating calls return no handle: they take an id, and later calls name the control by that
// id. Every operation is pure virtual, so a library must supply them all, and text comes back as a
// std::string by value.
class GuiLists {
 public:
  virtual ~GuiLists() {}

  virtual void CreateListBox(double l, double t, double r, double b, const char *id, int scrollbars, const char *view) = 0;
  virtual void ListboxAdd(const char *id, const char *item) = 0;
  // Told from the form above by argument count alone; the position stands between the id and the
  // text.
  virtual void ListboxAdd(const char *id, int position, const char *item) = 0;
  virtual void ListboxSelect(const char *id, int position) = 0;
  virtual void ListboxRemove(const char *id, int position) = 0;
  virtual void RemoveItem(const char *id, const char *item) = 0;
  virtual void ClearItems(const char *id) = 0;
  virtual std::string ListboxGet(const char *id, int position) = 0;
  virtual int ListboxCount(const char *id) = 0;
  virtual int ListboxGetNum(const char *id) = 0;
  virtual void ListSort(const char *id) = 0;
  virtual void CreateDropBox(double l, double t, double r, double b, const char *id, const char *label, const char *view) = 0;
  virtual void CreateItem(const char *id, const char *item) = 0;
  // For the third item the position is 3 but the chosen index is 2, so code that turns one into
  // the other must shift by 1.
  virtual void DropBoxSelect(const char *id, int position) = 0;
  virtual void DropBoxRemove(const char *id, int position) = 0;
  virtual void DropBoxClear(const char *id) = 0;
  virtual int DropBoxCount(const char *id) = 0;
  virtual std::string DropBoxGet(const char *id, int position) = 0;
  virtual int DropboxGetNum(const char *id) = 0;
  virtual void TreeBox1(double l, double t, double r, double b, const char *id, int scrollbars, const char *view) = 0;
  virtual void TreeBox2(const char *id, const char *item) = 0;
  virtual void TreeBox3(const char *id, const char *parent, const char *item, int expanded) = 0;
  virtual void TreeBox4(const char *id) = 0;
  virtual void TreeBox5(const char *id, const char *item) = 0;
  // TreeBox7 and TreeBox8 share one signature, as do TreeBox2, TreeBox5, TreeBox10 and TreeBox11,
  // so the compiler will not notice a mix-up.
  virtual void TreeBox7(const char *id, int position) = 0;
  virtual void TreeBox8(const char *id, int position) = 0;
  virtual void TreeBox9(const char *id, const char *parent, const char *item) = 0;
  virtual void TreeBox10(const char *id, const char *item) = 0;
  virtual void TreeBox11(const char *id, const char *item) = 0;
  virtual void TreeBox12(const char *id, const char *item, int position) = 0;
  virtual std::string TreeboxGet(const char *id, int position) = 0;
  virtual int TreeboxCount(const char *id) = 0;
  virtual int TreeboxGetNum(const char *id) = 0;
};
