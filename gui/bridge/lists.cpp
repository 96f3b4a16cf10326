// The lists family in the interpreter: list boxes, drop boxes, tree boxes
// and the column boxes this system does not offer.
#include "bridge.h"
#include "rows.h"

namespace {

// Carries a program's list box, drop box and tree box commands to the library's GuiLists. Apart
// from zi_TreeSort, each handler wraps one GuiLists call in guarded, which supplies the ZubGui,
// and the query handlers return what the lambda returned. The rows at the end bind the handlers to
// command codes, and handlers.cpp reaches them through lists_rows. Nothing about the boxes is
// stored on this side, and positions are handed on without a range check.
GuiLists &lists(ZubGui *g) { return g->Lists(); }

// For a statement the string arguments point into popped stack entries and are not copied here, so
// they serve only for the length of the call. The same holds for the other statement handlers.
void zi_CreateListBox(double l, double t, double r, double b, const char *id, int scrollbars, const char *view, ZubInterface *app) {
  guarded(app, [&](ZubGui *gui) { lists(gui).CreateListBox(l, t, r, b, id, scrollbars, view); });
}

void zi_ListboxAdd1(const char *id, const char *item, ZubInterface *app) {
  guarded(app, [&](ZubGui *gui) { lists(gui).ListboxAdd(id, item); });
}

// The form with a position; it shares the text "listbox add" with zi_ListboxAdd1 and is told apart
// by its code.
void zi_ListboxAdd2(const char *id, GuiWhole position, const char *item, ZubInterface *app) {
  guarded(app, [&](ZubGui *gui) { lists(gui).ListboxAdd(id, position, item); });
}

void zi_ListboxSelect(const char *id, GuiWhole position, ZubInterface *app) {
  guarded(app, [&](ZubGui *gui) { lists(gui).ListboxSelect(id, position); });
}

void zi_ListboxRemove(const char *id, GuiWhole position, ZubInterface *app) {
  guarded(app, [&](ZubGui *gui) { lists(gui).ListboxRemove(id, position); });
}

// Removes by the item's text, where zi_ListboxRemove takes a position. Both are listed as "listbox
// remove".
void zi_RemoveItem(const char *id, const char *item, ZubInterface *app) {
  guarded(app, [&](ZubGui *gui) { lists(gui).RemoveItem(id, item); });
}

void zi_ClearItems(const char *id, ZubInterface *app) {
  guarded(app, [&](ZubGui *gui) { lists(gui).ClearItems(id); });
}

std::string zi_ListboxGet(const char *id, GuiWhole position, ZubInterface *app) {
  return guarded(app, [&](ZubGui *gui) { return lists(gui).ListboxGet(id, position); });
}

int zi_ListboxCount(const char *id, ZubInterface *app) {
  return guarded(app, [&](ZubGui *gui) { return lists(gui).ListboxCount(id); });
}

// The numeric query behind "listbox get"; zi_ListboxGet, listed as "listbox get$", returns text
// for a position.
int zi_ListboxGetNum(const char *id, ZubInterface *app) {
  return guarded(app, [&](ZubGui *gui) { return lists(gui).ListboxGetNum(id); });
}

void zi_ListSort(const char *id, ZubInterface *app) {
  guarded(app, [&](ZubGui *gui) { lists(gui).ListSort(id); });
}

void zi_CreateDropBox(double l, double t, double r, double b, const char *id, const char *label, const char *view, ZubInterface *app) {
  guarded(app, [&](ZubGui *gui) { lists(gui).CreateDropBox(l, t, r, b, id, label, view); });
}

// Despite the general name this adds to a drop box: its row is "dropbox add".
void zi_CreateItem(const char *id, const char *item, ZubInterface *app) {
  guarded(app, [&](ZubGui *gui) { lists(gui).CreateItem(id, item); });
}

void zi_DropBoxSelect(const char *id, GuiWhole position, ZubInterface *app) {
  guarded(app, [&](ZubGui *gui) { lists(gui).DropBoxSelect(id, position); });
}

// Drop boxes are given a removal by position only; no handler here removes one of their items by
// text.
void zi_DropBoxRemove(const char *id, GuiWhole position, ZubInterface *app) {
  guarded(app, [&](ZubGui *gui) { lists(gui).DropBoxRemove(id, position); });
}

void zi_DropBoxClear(const char *id, ZubInterface *app) {
  guarded(app, [&](ZubGui *gui) { lists(gui).DropBoxClear(id); });
}

int zi_DropBoxCount(const char *id, ZubInterface *app) {
  return guarded(app, [&](ZubGui *gui) { return lists(gui).DropBoxCount(id); });
}

std::string zi_DropBoxGet(const char *id, GuiWhole position, ZubInterface *app) {
  return guarded(app, [&](ZubGui *gui) { return lists(gui).DropBoxGet(id, position); });
}

int zi_DropboxGetNum(const char *id, ZubInterface *app) {
  return guarded(app, [&](ZubGui *gui) { return lists(gui).DropboxGetNum(id); });
}

// The numbers in the TreeBox names mark forms, not an order of calls; the rows below tell which
// statement each one serves.
void zi_TreeBox1(double l, double t, double r, double b, const char *id, int scrollbars, const char *view, ZubInterface *app) {
  guarded(app, [&](ZubGui *gui) { lists(gui).TreeBox1(l, t, r, b, id, scrollbars, view); });
}

void zi_TreeBox2(const char *id, const char *item, ZubInterface *app) {
  guarded(app, [&](ZubGui *gui) { lists(gui).TreeBox2(id, item); });
}

// Adds item under parent and hands expanded on; zi_TreeBox2 is the form that names no parent.
void zi_TreeBox3(const char *id, const char *parent, const char *item, GuiWhole expanded, ZubInterface *app) {
  guarded(app, [&](ZubGui *gui) { lists(gui).TreeBox3(id, parent, item, expanded); });
}

void zi_TreeBox4(const char *id, ZubInterface *app) {
  guarded(app, [&](ZubGui *gui) { lists(gui).TreeBox4(id); });
}

// Removal has three forms: by item here, by position in zi_TreeBox8, and by parent and item in
// zi_TreeBox9.
void zi_TreeBox5(const char *id, const char *item, ZubInterface *app) {
  guarded(app, [&](ZubGui *gui) { lists(gui).TreeBox5(id, item); });
}

// Selects, while zi_TreeBox8 has the same parameters and removes; swapping the two in the table
// would still compile.
void zi_TreeBox7(const char *id, GuiWhole position, ZubInterface *app) {
  guarded(app, [&](ZubGui *gui) { lists(gui).TreeBox7(id, position); });
}

void zi_TreeBox8(const char *id, GuiWhole position, ZubInterface *app) {
  guarded(app, [&](ZubGui *gui) { lists(gui).TreeBox8(id, position); });
}

void zi_TreeBox9(const char *id, const char *parent, const char *item, ZubInterface *app) {
  guarded(app, [&](ZubGui *gui) { lists(gui).TreeBox9(id, parent, item); });
}

// Expands, while zi_TreeBox11 has the same signature and collapses, so here too the table must
// pair handler and code correctly.
void zi_TreeBox10(const char *id, const char *item, ZubInterface *app) {
  guarded(app, [&](ZubGui *gui) { lists(gui).TreeBox10(id, item); });
}

void zi_TreeBox11(const char *id, const char *item, ZubInterface *app) {
  guarded(app, [&](ZubGui *gui) { lists(gui).TreeBox11(id, item); });
}

// The item comes before the position here, while zi_ListboxAdd2 takes the position first.
void zi_TreeBox12(const char *id, const char *item, GuiWhole position, ZubInterface *app) {
  guarded(app, [&](ZubGui *gui) { lists(gui).TreeBox12(id, item, position); });
}

std::string zi_TreeboxGet(const char *id, GuiWhole position, ZubInterface *app) {
  return guarded(app, [&](ZubGui *gui) { return lists(gui).TreeboxGet(id, position); });
}

int zi_TreeboxCount(const char *id, ZubInterface *app) {
  return guarded(app, [&](ZubGui *gui) { return lists(gui).TreeboxCount(id); });
}

int zi_TreeboxGetNum(const char *id, ZubInterface *app) {
  return guarded(app, [&](ZubGui *gui) { return lists(gui).TreeboxGetNum(id); });
}


// Calls ErrorGen directly, without guarded, as it has nothing to ask of the library; the program
// ends there. Its row is marked built, so the program sees this text and not the dispatcher's "not
// implemented yet".
void zi_TreeSort(const char *, ZubInterface *app) { app->ErrorGen("Sorry, this command is not working yet"); }

// Rows without a handler spell out their kinds, one letter per argument, since gui_statement pops
// by them before it looks at the status. "ssnnn" takes three numbers and then two strings off the
// stack; a wrong string would leave the stack out of step. The columnbox rows then end the program
// with an error, while the does_nothing row lets it go on.
const GuiStatementRow statements[] = {
    built<zi_CreateListBox>(CREATELISTBOX, "listbox"),
    built<zi_ListboxAdd1>(LISTBOXADD1, "listbox add"),
    built<zi_ListboxAdd2>(LISTBOXADD2, "listbox add"),
    built<zi_RemoveItem>(REMOVEITEM, "listbox remove"),
    built<zi_ListboxRemove>(LISTBOXREMOVE, "listbox remove"),
    built<zi_ClearItems>(CLEARITEMS, "listbox clear"),
    built<zi_ListboxSelect>(LISTBOXSELECT, "listbox select"),
    built<zi_ListSort>(LISTSORT, "listbox sort"),
    built<zi_CreateDropBox>(CREATEDROPBOX, "dropbox"),
    built<zi_CreateItem>(CREATEITEM, "dropbox add"),
    built<zi_DropBoxSelect>(DROPBOXSELECT, "dropbox select"),
    built<zi_DropBoxRemove>(DROPBOXREMOVE, "dropbox remove"),
    built<zi_DropBoxClear>(DROPBOXCLEAR, "dropbox clear"),
    built<zi_TreeBox1>(TREEBOX1, "treebox"),
    built<zi_TreeBox2>(TREEBOX2, "treebox add"),
    built<zi_TreeBox3>(TREEBOX3, "treebox add"),
    built<zi_TreeBox12>(TREEBOX12, "treebox add"),
    does_nothing(TREEBOX13, "ssnnn", "treebox add"),
    built<zi_TreeBox4>(TREEBOX4, "treebox clear"),
    built<zi_TreeBox5>(TREEBOX5, "treebox remove"),
    built<zi_TreeBox8>(TREEBOX8, "treebox remove"),
    built<zi_TreeBox9>(TREEBOX9, "treebox remove"),
    built<zi_TreeBox7>(TREEBOX7, "treebox select"),
    built<zi_TreeBox10>(TREEBOX10, "treebox expand"),
    built<zi_TreeBox11>(TREEBOX11, "treebox collapse"),
    built<zi_TreeSort>(TREESORT, "treebox sort"),
    unavailable(FILEBOX, "nnnnsnss", "columnbox"),
    unavailable(FILEBOXADD2, "ssnnnns", "columnbox column"),
    unavailable(FILEBOXCLEAR, "s", "columnbox clear"),
    unavailable(COLUMNBOXREMOVE, "sn", "columnbox remove"),
    unavailable(COLUMNBOXSELECT, "sn", "columnbox select"),
    unavailable(COLUMNBOXADD, "snnns", "columnbox add"),
    unavailable(COLUMNBOXCOLOR, "ssnnn", "columnbox colour"),
};

// Among the built rows a text ending in $ marks a string result and the others give a number. The
// treebox get row that does nothing yields 0, and the columnbox queries end the program.
const GuiFunctionRow functions[] = {
    built_function<zi_ListboxCount>(fLISTBOXCOUNT, "listbox count"),
    built_function<zi_ListboxGetNum>(fLISTBOXGETNUM, "listbox get"),
    built_function<zi_ListboxGet>(fLISTBOXGET, "listbox get$"),
    built_function<zi_DropBoxCount>(fDROPBOXCOUNT, "dropbox count"),
    built_function<zi_DropboxGetNum>(fDROPBOXGETNUM, "dropbox get"),
    built_function<zi_DropBoxGet>(fDROPBOXGET, "dropbox get$"),
    built_function<zi_TreeboxCount>(fTREEBOXCOUNT, "treebox count"),
    built_function<zi_TreeboxGetNum>(fTREEBOXGETNUM, "treebox get"),
    function_does_nothing(fTREEBOXGETNUM2, "ssn", "treebox get"),
    built_function<zi_TreeboxGet>(fTREEBOXGET, "treebox get$"),
    function_unavailable(fCOLUMNBOXCOUNT, "s", "columnbox count"),
    function_unavailable(fCOLUMNBOXGETNUM, "s", "columnbox get"),
    function_unavailable(fCOLUMNBOXGET, "snn", "columnbox get$"),
};

}  // namespace

// This is the name that the families list in handlers.cpp refers to; the handlers and tables above
// stay private to this file.
const GuiFamilyRows lists_rows = family_rows("lists", statements, functions);
