// The GUI command handlers and the GUI function codes: each pops its
// arguments by the kinds of its table row, records the current line and
// file, and calls its zi_ function. Forms whose widgets are not built yet,
// and those this system does not offer, end the program with a GUI error.
#include <cstring>
#include <string>

#include "../../builtins/builtins.h"
#include "../../driver/driver.h"
#include "../../engine/zub.h"
#include "bridge.h"
#include "zi.h"
#include "zubinterface.h"

namespace {

struct Arg {
  double n;
  const char *s;
};

typedef void (*gui_run_fn)(Arg *a, ZubInterface *app);

// Markers for the rows that have no method here.
void not_yet(Arg *, ZubInterface *) {}
void unavailable(Arg *, ZubInterface *) {}
void does_nothing(Arg *, ZubInterface *) {}

struct GuiStatement {
  int type;
  const char *args;  // argument kinds in source order: s string, n number
  const char *form;  // the statement as written, for messages
  gui_run_fn run;
};

const char *file_of(Command *c) {
  if (!c->lib || !c->lib->short_name || !strcmp(c->lib->short_name, "main")) return "main";
  return c->lib->path ? c->lib->path : c->lib->short_name;
}

void record_line(Command *c) { zi_SetCurrentLineNumber(c->line, file_of(c), zub); }

ZubInterface *app_of(ZubInterface *app) {
  if (!app) error(L_FATAL, "no application object for the graphical interface");
  return app;
}

// ------------------------------------------------------------ rows with a method

void run_openwin(Arg *a, ZubInterface *app) {
  zi_OpenWindow(a[0].n, a[1].n, a[2].n, a[3].n, a[4].s, a[5].s, app);
  winopened++;
  window_opened = 1;
}
void run_closewin(Arg *a, ZubInterface *app) {
  if (zi_CloseWindow(a[0].s, app) == 1) winopened--;
}
void run_setlayout(Arg *a, ZubInterface *app) { zi_SetLayout(a[0].s, a[1].s, app); }
void run_winset1(Arg *a, ZubInterface *app) { zi_WindowSet1(a[0].s, a[1].s, a[2].s, app); }
void run_winset3(Arg *a, ZubInterface *app) { zi_WindowSet3(a[0].s, a[1].s, a[2].n, a[3].n, app); }
void run_winset4(Arg *a, ZubInterface *app) { zi_WindowSet4(a[0].s, a[1].s, app); }
void run_winclear(Arg *a, ZubInterface *app) { zi_WindowClear(a[0].s, app); }
void run_localize(Arg *, ZubInterface *app) { zi_SetLocalize(app); }
void run_localize2(Arg *a, ZubInterface *app) { zi_SetLocalize2(a[0].s, app); }
void run_view(Arg *a, ZubInterface *app) { zi_View(a[0].n, a[1].n, a[2].n, a[3].n, a[4].s, a[5].s, app); }
void run_boxview(Arg *a, ZubInterface *app) {
  zi_BoxView(a[0].n, a[1].n, a[2].n, a[3].n, a[4].s, a[5].s, to_int(a[6].n), a[7].s, app);
}
void run_dropzone(Arg *a, ZubInterface *app) { zi_DropZone(a[0].s, app); }
void run_scrollbar(Arg *a, ZubInterface *app) { zi_Scrollbar(a[0].s, to_int(a[1].n), a[2].s, app); }
void run_scrollbarset1(Arg *a, ZubInterface *app) { zi_ScrollbarSet1(a[0].s, a[1].s, a[2].n, app); }
void run_scrollbarset2(Arg *a, ZubInterface *app) { zi_ScrollbarSet2(a[0].s, a[1].s, a[2].n, a[3].n, app); }
void run_scrollbarset3(Arg *a, ZubInterface *app) { zi_ScrollbarSet3(a[0].s, a[1].s, app); }
void run_treesort(Arg *, ZubInterface *app) { app->ErrorGen("Sorry, this command is not working yet"); }

const GuiStatement statements[] = {
    {OPENWIN, "nnnnss", "window open", run_openwin},
    {CLOSEWIN, "s", "window close", run_closewin},
    {SETLAYOUT, "ss", "layout", run_setlayout},
    {WINSET1, "sss", "window set", run_winset1},
    {WINSET2, "snnns", "draw set", not_yet},
    {WINSET3, "ssnn", "window set", run_winset3},
    {WINSET4, "ss", "window set", run_winset4},
    {CREATEBUTTON, "nnnnsss", "button", not_yet},
    {CREATEALERT, "sss", "alert", not_yet},
    {CREATEMENU, "ssss", "menu", not_yet},
    {CREATETEXTCONTROL, "nnnnssss", "textcontrol", not_yet},
    {CREATECHECKBOX, "nnssns", "checkbox", not_yet},
    {CREATERADIOBUTTON, "nnssns", "radiobutton", not_yet},
    {WINCLEAR, "s", "view remove", run_winclear},
    {CREATELISTBOX, "nnnnsns", "listbox", not_yet},
    {CREATEDROPBOX, "nnnnsss", "dropbox", not_yet},
    {CREATEITEM, "ss", "dropbox add", not_yet},
    {REMOVEITEM, "ss", "listbox remove", not_yet},
    {CLEARITEMS, "s", "listbox clear", not_yet},
    {LOCALIZE, "", "localize", run_localize},
    {LOCALIZE2, "s", "localize", run_localize2},
    {TEXT, "nnsss", "text", not_yet},
    {TEXT2, "nnnnsss", "text", not_yet},
    {TEXTALIGN, "ss", "text set", not_yet},
    {TEXTEDIT, "nnnnsns", "textedit", not_yet},
    {TEXTADD, "ss", "textedit add", not_yet},
    {TEXTSET, "ss", "textedit set", not_yet},
    {TEXTSET2, "ssn", "textedit set", not_yet},
    {TEXTCOLOR1, "sss", "textedit colour", not_yet},
    {TEXTCOLOR2, "ssnnn", "textedit colour", not_yet},
    {TEXTSET3, "sss", "textedit set", not_yet},
    {TEXTCLEAR, "s", "textedit clear", not_yet},
    {VIEW, "nnnnss", "view", run_view},
    {BOXVIEW, "nnnnssns", "boxview", run_boxview},
    {TAB, "nnnnsss", "tabview", unavailable},
    {SLIDER1, "nnnnssnns", "slider", not_yet},
    {SLIDER2, "nnnnssnnss", "slider", not_yet},
    {SLIDER3, "sss", "slider label", not_yet},
    {SLIDER4, "ssn", "slider set", not_yet},
    {SLIDER5, "ssnnn", "slider colour", not_yet},
    {SLIDER6, "sn", "slider set", not_yet},
    {OPTION1, "sss", "option set", not_yet},
    {OPTION2, "ssnnn", "option colour", not_yet},
    {OPTION3, "ssnn", "option set", not_yet},
    {DROPZONE, "s", "view dropzone", run_dropzone},
    {TEXTCONTROL2, "ss", "textcontrol set", not_yet},
    {TEXTCONTROL3, "sn", "textcontrol set", not_yet},
    {TEXTCONTROL4, "s", "textcontrol clear", not_yet},
    {COLORCONTROL1, "nnss", "colorcontrol", not_yet},
    {COLORCONTROL2, "snnn", "colorcontrol set", not_yet},
    {TREEBOX1, "nnnnsns", "treebox", not_yet},
    {TREEBOX2, "ss", "treebox add", not_yet},
    {TREEBOX3, "sssn", "treebox add", not_yet},
    {TREEBOX4, "s", "treebox clear", not_yet},
    {TREEBOX5, "ss", "treebox remove", not_yet},
    {BUTTONIMAGE, "nnsssss", "button image", not_yet},
    {CHECKBOXIMAGE, "nnsssssns", "checkbox image", not_yet},
    {CHECKBOXSET, "sn", "checkbox set", not_yet},
    {RADIOSET, "sn", "radiobutton set", not_yet},
    {TOOLTIP, "ss", "tooltip", unavailable},
    {TOOLTIPCOLOR, "snnn", "tooltip colour", unavailable},
    {TREESORT, "s", "treebox sort", run_treesort},
    {LISTSORT, "s", "listbox sort", not_yet},
    {FILEBOX, "nnnnsnss", "columnbox", unavailable},
    {FILEBOXADD2, "ssnnnns", "columnbox column", unavailable},
    {FILEBOXCLEAR, "s", "columnbox clear", unavailable},
    {COLUMNBOXREMOVE, "sn", "columnbox remove", unavailable},
    {COLUMNBOXSELECT, "sn", "columnbox select", unavailable},
    {COLUMNBOXADD, "snnns", "columnbox add", unavailable},
    {DROPBOXSELECT, "sn", "dropbox select", not_yet},
    {MENU2, "sns", "menu set", not_yet},
    {SUBMENU1, "sssss", "submenu", not_yet},
    {SUBMENU2, "ssns", "submenu set", not_yet},
    {CLIPBOARDCOPY, "s", "clipboard copy", not_yet},
    {COLUMNBOXCOLOR, "ssnnn", "columnbox colour", unavailable},
    {PRINTERCONFIG, "s", "printer setup", not_yet},
    {CALENDAR1, "nnssss", "calendar", unavailable},
    {LISTBOXSELECT, "sn", "listbox select", not_yet},
    {LISTBOXADD1, "ss", "listbox add", not_yet},
    {LISTBOXADD2, "sns", "listbox add", not_yet},
    {LISTBOXREMOVE, "sn", "listbox remove", not_yet},
    {SCROLLBAR, "sns", "scrollbar", run_scrollbar},
    {SCROLLBARSET1, "ssn", "scrollbar set", run_scrollbarset1},
    {SCROLLBARSET2, "ssnn", "scrollbar set", run_scrollbarset2},
    {SCROLLBARSET3, "ss", "scrollbar set", run_scrollbarset3},
    {TREEBOX7, "sn", "treebox select", not_yet},
    {TREEBOX8, "sn", "treebox remove", not_yet},
    {TREEBOX9, "sss", "treebox remove", not_yet},
    {TREEBOX10, "ss", "treebox expand", not_yet},
    {TREEBOX11, "ss", "treebox collapse", not_yet},
    {SPLITVIEW1, "nnnnsnns", "splitview", unavailable},
    {SPLITVIEW2, "ssn", "splitview set", unavailable},
    {SPLITVIEW3, "ssnn", "splitview set", unavailable},
    {STACKVIEW1, "nnnnsns", "stackview", unavailable},
    {STACKVIEW2, "sn", "stackview set", unavailable},
    {TEXTURL1, "nnssss", "texturl", unavailable},
    {TEXTURL2, "ssnnn", "texturl colour", unavailable},
    {DRAWSET3, "sn", "draw set", not_yet},
    {SPINCONTROL1, "nnssnnns", "spincontrol", unavailable},
    {TABSET, "sn", "tabview set", unavailable},
    {TABDEL, "sn", "tabview remove", unavailable},
    {TABADD, "ss", "tabview add", unavailable},
    {SPINCONTROL2, "sn", "spincontrol set", unavailable},
    {DROPBOXREMOVE, "sn", "dropbox remove", not_yet},
    {DROPBOXCLEAR, "s", "dropbox clear", not_yet},
    {SUBMENU3, "sssss", "submenu set", not_yet},
    {MENU3, "ssss", "menu set", not_yet},
    {CALENDAR3, "ss", "calendar set", unavailable},
    {DOT, "nns", "draw dot", not_yet},
    {LINE, "nnnns", "draw line", not_yet},
    {CIRCLE, "nnns", "draw circle", not_yet},
    {DRAWTEXT, "nnss", "draw text", not_yet},
    {DRAWRECT, "nnnns", "draw rect", not_yet},
    {TREEBOX12, "ssn", "treebox add", not_yet},
    {OPTION4, "ss", "option set", not_yet},
    {OPTION5, "ssn", "option set", not_yet},
    {DRAWCLEAR, "s", "draw flush", not_yet},
    {DRAWSET1, "ss", "draw set", not_yet},
    {DRAWSET2, "ns", "draw set", not_yet},
    {DRAWELLIPSE, "nnnns", "draw ellipse", not_yet},
    {DRAWCURVE, "nnnnnnnns", "draw curve", not_yet},
    {BITMAP, "nns", "bitmap", not_yet},
    {BITMAPDRAW, "nnsss", "draw bitmap", not_yet},
    {BITMAPDRAW2, "nnnnsss", "draw bitmap", not_yet},
    {BITMAPGET, "nnnnss", "bitmap get", not_yet},
    {BITMAPGET2, "nss", "bitmap get", not_yet},
    {BITMAPGETICON, "sss", "bitmap get", not_yet},
    {BITMAPDRAG, "s", "bitmap drag", does_nothing},
    {BITMAPREMOVE, "s", "bitmap remove", not_yet},
    {CANVAS, "nnnnss", "canvas", not_yet},
    {SOUNDSTOP, "n", "sound stop", unavailable},
    {SOUNDWAIT, "n", "sound wait", unavailable},
    {TREEBOX13, "ssnnn", "treebox add", does_nothing},
    {DRAWSET4, "sss", "draw set", not_yet},
    {SHORTCUT, "sss", "shortcut", not_yet},
    {MOUSESET, "s", "mouse set", not_yet},
    {SCREENSHOT, "nnnns", "screenshot", not_yet},
    {STATUSBAR, "nnnnssss", "statusbar", not_yet},
    {STATUSBARSET, "sssn", "statusbar set", not_yet},
    {STATUSBARSET2, "nnnnss", "statusbar set", does_nothing},
    {STATUSBARSET3, "snnn", "statusbar set", not_yet},
    {LAUNCH, "s", "launch", not_yet},
};

const GuiStatement *row_of[LAST_COMMAND + 1];

void gui_statement(Command *cmd) {
  const GuiStatement *row = row_of[cmd->type];
  Arg a[10];
  int n = (int)strlen(row->args);
  for (int i = n - 1; i >= 0; i--) {
    StackEntry *e = pop(row->args[i] == 's' ? stSTRING : stNUMBER);
    a[i].n = e->value;
    a[i].s = (row->args[i] == 's' && e->text) ? (const char *)e->text : "";
  }
  if (endreason == 1) return;  // a wrong kind was reported
  record_line(cmd);
  ZubInterface *app = app_of(zub);
  if (row->run == not_yet)
    app->ErrorGen(strf("The statement \"%s\" is not implemented yet", row->form));
  else if (row->run == unavailable)
    app->ErrorGen("zub was not compiled with this command!");
  else
    row->run(a, app);
}

}  // namespace

void register_gui_handlers(void) {
  for (const GuiStatement &s : statements) {
    row_of[s.type] = &s;
    set_handler(s.type, gui_statement);
  }
}

// ------------------------------------------------------------ functions

namespace {

struct GuiFunctionRow {
  int code;
  const char *form;
  int kind;  // 0 not implemented yet, 1 not available, 2 built
};

const GuiFunctionRow function_rows[] = {
    {fMESSAGE, "message$", 2},
    {fWINDOWCOUNT, "window count", 2},
    {fCLIPBOARDPASTE, "clipboard paste$", 0},
    {fISCOMPUTERON, "iscomputeron", 2},
    {fMOUSEMESSAGE, "mouse message$", 2},
    {fTRANSLATE, "translate$", 2},
    {fMOUSEMESSAGE2, "mouse message$", 2},
    {fISMOUSEIN, "ismousein", 2},
    {fTEXTCONTROLGET, "textcontrol get$", 0},
    {fKEYBOARDMESSAGE, "keyboard message$", 2},
    {fCOLUMNBOXCOUNT, "columnbox count", 1},
    {fCALENDARGET, "calendar get$", 1},
    {fLISTBOXCOUNT, "listbox count", 0},
    {fTREEBOXCOUNT, "treebox count", 0},
    {fSTACKVIEWGETNUM, "stackview get", 1},
    {fSPINCONTROLGETNUM, "spincontrol get", 1},
    {fDROPBOXCOUNT, "dropbox count", 0},
    {fSLIDERGETNUM, "slider get", 0},
    {fTEXTEDITGET, "textedit get$", 0},
    {fDRAWGET, "draw get$", 0},
    {fTABVIEWGETNUM, "tabview get", 1},
    {fLISTBOXGETNUM, "listbox get", 0},
    {fDROPBOXGETNUM, "dropbox get", 0},
    {fCOLUMNBOXGETNUM, "columnbox get", 1},
    {fTREEBOXGETNUM, "treebox get", 0},
    {fSOUNDPLAY, "sound play", 1},
    {fWINDOWGETNUM, "window get", 2},
    {fVIEWGETNUM, "view get", 2},
    {fLISTBOXGET, "listbox get$", 0},
    {fTREEBOXGET, "treebox get$", 0},
    {fSCROLLBARGETNUM, "scrollbar get", 2},
    {fSPLITVIEWGETNUM, "splitview get", 1},
    {fDROPBOXGET, "dropbox get$", 0},
    {fCOLORCONTROLGETNUM, "colorcontrol get", 0},
    {fTEXTEDITGETNUM, "textedit get", 0},
    {fTEXTEDITGET2, "textedit get$", 0},
    {fDRAWGETNUM, "draw get", 0},
    {fTEXTEDITGET3, "textedit get$", 0},
    {fMESSAGESEND, "message send", 2},
    {fTHREADREMOVE, "thread remove", 0},
    {fTHREADGETNUM, "thread get", 0},
    {fBITMAPGETNUM, "bitmap get", 0},
    {fBITMAPIMAGE, "bitmap image", 0},
    {fCOLUMNBOXGET, "columnbox get$", 1},
    {fDRAWGETNUM2, "draw get", 0},
    {fTEXTEDITGETNUM2, "textedit get", 0},
    {fTEXTEDITGETNUM3, "textedit get", 0},
    {fPRINTER, "printer", 0},
    {fFILEPANEL, "filepanel", 1},
    {fTREEBOXGETNUM2, "treebox get", 2},
    {fBITMAPSAVE, "bitmap save", 0},
    {fDRAWIMAGE, "draw image", 0},
    {fPOPUPMENU, "popupmenu", 0},
    {fFILEPANEL2, "filepanel", 1},
    {fDRAWGETNUM3, "draw get", 0},
    {fBITMAPCOLOUR, "bitmap colour", 0},
    {fALERT, "alert", 0},
    {fSVG, "svg", 2},
    {fDRAWIMAGE2, "draw image", 0},
};

const char *sarg(StackEntry **args, int nargs, int i) {
  if (i >= nargs || !args[i] || args[i]->kind != stSTRING || !args[i]->text) return "";
  return (const char *)args[i]->text;
}

double narg(StackEntry **args, int nargs, int i) {
  if (i >= nargs || !args[i]) return 0;
  return args[i]->value;
}

}  // namespace

void gui_function(Command *cmd, int code, StackEntry **args, int nargs) {
  const GuiFunctionRow *row = nullptr;
  for (const GuiFunctionRow &r : function_rows)
    if (r.code == code) row = &r;
  if (!row) {
    error(L_ERROR, "zub was not compiled with this command!");
    push_number(0);
    return;
  }
  record_line(cmd);
  ZubInterface *app = app_of(zub);
  if (row->kind == 0) app->ErrorGen(strf("The function \"%s\" is not implemented yet", row->form));
  if (row->kind == 1) app->ErrorGen("zub was not compiled with this command!");
  // Results are copied before the push: the arguments live in stack nodes
  // that the push may reuse.
  switch (code) {
    case fMESSAGE: {
      std::string r = zi_CheckMessages(app);
      push_string_copy(r.c_str());
      break;
    }
    case fWINDOWCOUNT: push_number(winopened); break;
    case fISCOMPUTERON: push_number(zi_IsComputerOn(app)); break;
    case fMOUSEMESSAGE: {
      std::string r = zi_GetMouseIn(app);
      push_string_copy(r.c_str());
      break;
    }
    case fTRANSLATE: {
      std::string r = zi_Translate(sarg(args, nargs, 0), app);
      push_string_copy(r.c_str());
      break;
    }
    case fMOUSEMESSAGE2: {
      std::string r = zi_GetMouseMessages(sarg(args, nargs, 0), app);
      push_string_copy(r.c_str());
      break;
    }
    case fISMOUSEIN: {
      int r = zi_IsMouseIn(sarg(args, nargs, 0), app);
      push_number(r);
      break;
    }
    case fKEYBOARDMESSAGE: {
      std::string r = zi_KeyboardMessages(sarg(args, nargs, 0), app);
      push_string_copy(r.c_str());
      break;
    }
    case fWINDOWGETNUM: {
      int r = zi_WindowGet(sarg(args, nargs, 0), sarg(args, nargs, 1), app);
      push_number(r);
      break;
    }
    case fVIEWGETNUM: {
      int r = zi_ViewGet(sarg(args, nargs, 0), sarg(args, nargs, 1), app);
      push_number(r);
      break;
    }
    case fSCROLLBARGETNUM: {
      double r = zi_ScrollbarGet(sarg(args, nargs, 0), sarg(args, nargs, 1), app);
      push_number(r);
      break;
    }
    case fMESSAGESEND: {
      int r = zi_MessageSend(sarg(args, nargs, 0), sarg(args, nargs, 1), app);
      push_number(r);
      break;
    }
    case fTREEBOXGETNUM2: push_number(0); break;
    case fSVG: push_number(2); break;
    default: push_number(0); break;
  }
  (void)narg;
}
