// Desktop services for programs: alerts, the clipboard, page set-up and
// printing, opening files and addresses, the mouse pointer, desktop and
// task-bar metrics, and finding or ending threads and processes.
#pragma once

#include <string>

class ZubApplication;

void alert_show(ZubApplication *app, const char *text, const char *button, const char *type);
int alert_ask(ZubApplication *app, const char *text, const char *b1, const char *b2, const char *b3,
              const char *type);
void clipboard_copy(ZubApplication *app, const char *text);
std::string clipboard_paste(ZubApplication *app);
void printer_config(ZubApplication *app, const char *file);
int printer_print(ZubApplication *app, const char *title, const char *file, const char *view);
void launch_target(ZubApplication *app, const char *path);
void mouse_set(ZubApplication *app, const char *option);
int deskbar_param(ZubApplication *app, const char *key);
int desktop_param(ZubApplication *app, bool width);
int thread_kill(ZubApplication *app, const char *option, int id);
int thread_get(ZubApplication *app, const char *option, const char *name);
