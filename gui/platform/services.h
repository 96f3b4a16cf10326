// Desktop services of the platform: modal dialogs answered while the
// program waits, the desktop's opener for files and addresses, processes
// and threads found through /proc, and page settings kept in a text file.
#pragma once

#include <QDialog>

#include <string>
#include <sys/types.h>

#include "../bridge/services.h"

class QPrinter;

// Opens `dialog` (GUI thread) and waits on the calling thread until it is
// answered; `answered` runs on the GUI thread with the dialog's result.
// The dialog deletes itself.
void platform_run_dialog(QDialog *dialog, const std::function<void(QDialog *, int)> &answered);

// Starts the desktop's opener with `target` as its one argument: no shell,
// detached into its own session, standard streams on /dev/null.
void platform_open(const std::string &target);

// Whether `pid` is a process this one started: a descendant, or one left
// running that was started after it and carries its mark.
bool platform_started_here(pid_t pid);
// Whether `tid` is a thread of this process.
bool platform_own_thread(pid_t tid);
// The id of a thread named `name`, this process's first; -1 when none.
long platform_thread_named(const std::string &name);
// The first process whose whole command line (arguments joined by
// blanks) is `cmdline`; processes without one are skipped; -1 when none.
long platform_process_with(const std::string &cmdline);

// Page settings: the printer's name, the PDF file's name (kept beside the
// settings file), page size, orientation and margins. Loading reads the
// first 64 KiB of `file` (any thread) and tells whether they are settings;
// applying them (GUI thread) gives 0, or 2 when they name a printer that
// is not there.
bool platform_load_page_settings(const std::string &file, std::string &text);
int platform_apply_page_settings(const std::string &file, const std::string &text, QPrinter &printer);
void platform_write_page_settings(const std::string &file, QPrinter &printer);
