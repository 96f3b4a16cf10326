// The bridge between the interpreter core and the application object: the
// zi_ functions the core calls, and the main thread's loop.
#pragma once

#include <string>

class ZubInterface;

ZubInterface *zub_application(void);
void zub_main_loop(void);  // runs on the main thread until the program ends
[[noreturn]] void zi_exit(int code, ZubInterface *app);
void zi_SetMainFileName(const char *name, ZubInterface *app);
std::string zi_GetApplicationDirectory(ZubInterface *app);

struct Command;
struct StackEntry;
// GUI function codes: `args` are the popped arguments in source order (valid
// until the next push); pushes the one result.
void gui_function(Command *cmd, int code, StackEntry **args, int nargs);
