// The application object: program-wide GUI state that needs no window
// system (signature, current line, queue texts, exit code) and the loader
// that brings up the GUI library at the first statement that needs it.
#pragma once

#include <pthread.h>

#include <string>

#include "guiapi.h"

class ZubInterface : public ZubGuiHost {
 public:
  ZubInterface(int argc, char **argv, const std::string &signature);
  virtual ~ZubInterface();

  std::string GetApplicationDirectory();
  int GetErrorCode() { return errorCode; }
  void SetMainFileName(const char *name);
  // Records where the GUI statement being executed comes from. Virtual so
  // that a test harness can act as a user at chosen lines.
  virtual void SetCurrentLineNumber(int line, const char *fileName);
  [[noreturn]] void Error(const char *name, const char *kind);
  [[noreturn]] void ErrorGen(const std::string &message);
  [[noreturn]] void KillThread(int code);
  [[noreturn]] void ExitRequested();

  // The GUI library, loaded and started on first use; a failure to start it
  // is a GUI error.
  ZubGui *Gui();
  bool GuiStarted() const { return gui != nullptr; }

  // message queue; virtual so that a test harness can watch what the
  // program receives
  virtual std::string GetMessageString();
  // the keyboard and mouse polls of a view; virtual so that a test harness
  // can tell when the program has looked
  virtual std::string KeyboardMessages(const char *view);
  virtual std::string GetMouseMessages(const char *view);
  void AppendPending(const std::string &text);  // any thread

  // ZubGuiHost (GUI thread)
  void QuitRequested() override;
  void RefsReceived(const char *path) override;

  // main thread: waits for the GUI to be requested, then runs its loop;
  // returns only when no GUI is ever started and the process ends elsewhere
  void MainLoop();

  const std::string &Signature() const { return signature; }
  // set by the interpreter once it has read the program, before any GUI
  // statement runs
  void SetSignature(const std::string &sig) { signature = sig; }
  int CurrentLine() const { return currentLine; }
  const std::string &CurrentFileName() const { return currentFileName; }

  // result buffers handed to the program as fresh copies
  std::string messageResult, mouseResult, keyboardResult, textResult;

 private:
  static void GuiReady(void *self);

  std::string signature;
  std::string appDirectory;
  int errorCode = 0;
  int currentLine = -1;
  std::string mainFileName;
  std::string currentFileName;

  // application-level queue, guarded by appLock
  pthread_mutex_t appLock = PTHREAD_MUTEX_INITIALIZER;
  bool quitRequested = false;
  std::string pendingMessages;
  std::string carryOver;  // collected text beyond the size limit, delivered first next time

  // GUI start-up hand-off between the interpreter and the main thread
  pthread_mutex_t startLock = PTHREAD_MUTEX_INITIALIZER;
  pthread_cond_t startCond = PTHREAD_COND_INITIALIZER;
  ZubGui *pending = nullptr;  // library waiting for the main thread to run it
  int startState = 0;         // 0 idle, 1 requested, 2 running, 3 failed
  std::string startFailure;
  ZubGui *gui = nullptr;
  void *library = nullptr;
};

// The application signature: the text between the two double quotes that
// follow the word MIMETYPE (in any case) within the first kilobyte of the
// file named by the first command-line word that is no option, else the
// default. readSignature reads that file (only a regular one);
// signature_in scans a text already read; signature_word is that word,
// null when there is none.
std::string readSignature(int argc, char **argv);
std::string signature_in(const char *text, size_t len);
const char *signature_word(int argc, char **argv);
std::string default_signature(void);
// The path of the last file handed to the application (owned); null
// until one arrives.
extern char *refsRec;
