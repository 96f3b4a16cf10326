// The bridge between the interpreter core and the application object: the
// entry points the core calls, the GUI function dispatcher and scripting.
#pragma once

#include <cstddef>
#include <string>

class ZubInterface;
struct Command;
struct StackEntry;

ZubInterface *zub_application(int argc, char **argv);
// Installs `app` as the application object before the first call above
// (a test harness's own subclass).
void zub_set_application(ZubInterface *app);
void zub_main_loop(void);  // runs on the main thread until the program ends
[[noreturn]] void zi_exit(int code, ZubInterface *app);
void zi_SetMainFileName(const char *name, ZubInterface *app);
// The application signature, chosen once the program file is read: from
// its text when the word the signature is read from names that file
// (`text` then holds it, `len` bytes), else by reading that word's file.
void zi_ChooseSignature(int argc, char **argv, const char *file, const char *text, size_t len, ZubInterface *app);
std::string zi_GetApplicationDirectory(ZubInterface *app);
void zi_SetCurrentLineNumber(int line, const char *file, ZubInterface *app);

// Indexes every family's statement and function rows and registers their
// peek keys (once, at start-up).
void register_gui_handlers(void);

// GUI function codes: `args` are the popped arguments in source order (valid
// until the next push); pushes the one result.
void gui_function(Command *cmd, int code, StackEntry **args, int nargs);

// windows the program opened and has not closed
extern int winopened;
// set once a window was opened (the end of the run then waits for RETURN)
extern int window_opened;

// scripting: the socket name for a signature, the listener and the sender
std::string scripting_socket_name(const std::string &signature);
std::string scripting_socket_path(const std::string &signature, std::string *why);
void scripting_start(ZubInterface *app);
void scripting_stop(void);
// the program polled; still_queued bytes wait for the next poll
void scripting_collected(size_t still_queued);
int zi_MessageSend(const char *signature, const char *text, ZubInterface *app);

// the message size limit: cuts `text` at a "|" boundary within `limit`
// characters and moves the rest to `rest`
void cut_messages(std::string &text, std::string &rest, size_t limit);
