// The application object's entry points for the core: creating it, the main
// loop, the exit, and the file and line that GUI errors report.
#include "bridge.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "zubinterface.h"

static ZubInterface *the_app;

ZubInterface *zub_application(int argc, char **argv) {
  // the signature is chosen by the interpreter once it has read the program
  if (!the_app) the_app = new ZubInterface(argc, argv, default_signature());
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

void zi_ChooseSignature(int argc, char **argv, const char *file, const char *text, size_t len, ZubInterface *app) {
  if (!app) return;
  const char *word = signature_word(argc, argv);
  if (word && file && text && !strcmp(word, file))
    app->SetSignature(signature_in(text, len));
  else
    app->SetSignature(readSignature(argc, argv));
}

std::string zi_GetApplicationDirectory(ZubInterface *app) {
  if (app) return app->GetApplicationDirectory();
  return ".";
}

void zi_SetCurrentLineNumber(int line, const char *file, ZubInterface *app) {
  if (app) app->SetCurrentLineNumber(line, file);
}
