// The zi_ functions: each records nothing itself, calls one method of the
// application object or of the GUI library behind it, and turns a GUI
// error thrown by the library into the report that ends the program.
#include "bridge.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "../../engine/zub.h"
#include "zi.h"
#include "zubinterface.h"

int winopened;

static ZubInterface *the_app;

ZubInterface *zub_application(int argc, char **argv) {
  if (!the_app) the_app = new ZubInterface(argc, argv, readSignature(argc, argv));
  return the_app;
}

void zub_set_application(ZubInterface *app) { the_app = app; }

void zub_main_loop(void) {
  if (the_app) the_app->MainLoop();
}

void zi_exit(int code, ZubInterface *app) {
  if (!app) {
    fflush(stdout);
    fflush(stderr);
    exit(code);
  }
  app->KillThread(code);
}

void zi_SetMainFileName(const char *name, ZubInterface *app) {
  if (app) app->SetMainFileName(name);
}

std::string zi_GetApplicationDirectory(ZubInterface *app) {
  if (app) return app->GetApplicationDirectory();
  return ".";
}

void zi_SetCurrentLineNumber(int line, const char *file, ZubInterface *app) {
  if (app) app->SetCurrentLineNumber(line, file);
}

// Runs one call into the GUI library; a GuiError becomes the report.
template <class F>
static auto guarded(ZubInterface *app, F f) -> decltype(f((ZubGui *)nullptr)) {
  ZubGui *g = app->Gui();
  try {
    return f(g);
  } catch (const GuiError &e) {
    app->ErrorGen(e.text);
  } catch (const std::bad_alloc &) {
    app->ErrorGen("Out of memory");
  }
}

// ------------------------------------------------------------ windows

void zi_OpenWindow(double x1, double y1, double x2, double y2, const char *id, const char *title, ZubInterface *app) {
  guarded(app, [&](ZubGui *g) { g->OpenWindow(x1, y1, x2, y2, id, title); });
}

int zi_CloseWindow(const char *id, ZubInterface *app) {
  return guarded(app, [&](ZubGui *g) { return g->CloseWindow(id); });
}

void zi_WindowSet1(const char *id, const char *option, const char *value, ZubInterface *app) {
  guarded(app, [&](ZubGui *g) { g->WindowSet(option, value, id); });
}

void zi_WindowSet3(const char *id, const char *option, double x, double y, ZubInterface *app) {
  guarded(app, [&](ZubGui *g) { g->WindowSet(option, x, y, id); });
}

void zi_WindowSet4(const char *id, const char *option, ZubInterface *app) {
  guarded(app, [&](ZubGui *g) { g->WindowSet(option, id); });
}

int zi_WindowGet(const char *id, const char *key, ZubInterface *app) {
  return guarded(app, [&](ZubGui *g) { return g->WindowGet(id, key); });
}

// ------------------------------------------------------------ views

void zi_View(double x1, double y1, double x2, double y2, const char *id, const char *parent, ZubInterface *app) {
  guarded(app, [&](ZubGui *g) { g->View(x1, y1, x2, y2, id, parent); });
}

void zi_BoxView(double x1, double y1, double x2, double y2, const char *id, const char *label, int border,
                const char *parent, ZubInterface *app) {
  guarded(app, [&](ZubGui *g) { g->BoxView(x1, y1, x2, y2, id, label, border, parent); });
}

void zi_WindowClear(const char *id, ZubInterface *app) {
  guarded(app, [&](ZubGui *g) { g->WindowClear(id); });
}

void zi_SetLayout(const char *layout, const char *window, ZubInterface *app) {
  guarded(app, [&](ZubGui *g) { g->SetLayout(layout, window); });
}

void zi_DropZone(const char *id, ZubInterface *app) {
  guarded(app, [&](ZubGui *g) { g->DropZone(id); });
}

int zi_ViewGet(const char *id, const char *key, ZubInterface *app) {
  return guarded(app, [&](ZubGui *g) { return g->ViewGet(id, key); });
}

void zi_Scrollbar(const char *id, int kind, const char *target, ZubInterface *app) {
  guarded(app, [&](ZubGui *g) { g->Scrollbar(id, kind, target); });
}

void zi_ScrollbarSet1(const char *id, const char *option, double value, ZubInterface *app) {
  guarded(app, [&](ZubGui *g) { g->ScrollbarSet(id, option, value); });
}

void zi_ScrollbarSet2(const char *id, const char *option, double a, double b, ZubInterface *app) {
  guarded(app, [&](ZubGui *g) { g->ScrollbarSet(id, option, a, b); });
}

void zi_ScrollbarSet3(const char *id, const char *border, ZubInterface *app) {
  guarded(app, [&](ZubGui *g) { g->ScrollbarSet(id, border); });
}

double zi_ScrollbarGet(const char *id, const char *option, ZubInterface *app) {
  return guarded(app, [&](ZubGui *g) { return g->ScrollbarGet(id, option); });
}

int zi_ScrollbarWidth(ZubInterface *) { return 14; }

int zi_TabHeight(ZubInterface *app) {
  return guarded(app, [&](ZubGui *g) { return g->TabHeight(); });
}

// ------------------------------------------------------------ queue and polls

static int localize_flag;
static std::string localize_catalogue;

void zi_SetLocalize(ZubInterface *) { localize_flag = 1; }

void zi_SetLocalize2(const char *catalogue, ZubInterface *) {
  localize_flag = 1;
  localize_catalogue = catalogue ? catalogue : "";
}

std::string zi_Translate(const char *text, ZubInterface *) { return text ? text : ""; }

std::string zi_CheckMessages(ZubInterface *app) {
  app->Gui();
  return app->GetMessageString();
}

std::string zi_KeyboardMessages(const char *view, ZubInterface *app) {
  return guarded(app, [&](ZubGui *g) { return g->KeyboardMessages(view); });
}

std::string zi_GetMouseMessages(const char *view, ZubInterface *app) {
  return guarded(app, [&](ZubGui *g) { return g->GetMouseMessages(view); });
}

std::string zi_GetMouseIn(ZubInterface *app) {
  return guarded(app, [&](ZubGui *g) { return g->GetMouseIn(); });
}

int zi_IsMouseIn(const char *view, ZubInterface *app) {
  return guarded(app, [&](ZubGui *g) { return g->IsMouseIn(view); });
}

int zi_IsComputerOn(ZubInterface *) { return 1; }
