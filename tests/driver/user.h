// The user actions of the test interpreter zub-user: each family registers
// its "// user:" verbs from its own file here, and finds the words of the
// action, the widget it names and the helpers they share.
#pragma once

#include <QPoint>
#include <QWidget>

#include <initializer_list>
#include <string>
#include <vector>

// One action as written: its words (quotes group words), and the complaint
// that the driver prints when it cannot be done.
struct UserAction {
  std::vector<std::string> words;
  std::string complaint;

  const std::string &Word(size_t i) const;   // "" past the end
  int Num(size_t i) const;                   // the word as a whole number, 0 past the end
  QPoint At() const { return QPoint(Num(2), Num(3)); }  // words 2 and 3
  Qt::MouseButton Button(size_t i) const;    // "right", "middle", else the left button
  // The widget named by word 1 (a visible window by that name first, else
  // the first widget by that name in a visible window), or null with the
  // complaint set.
  QWidget *Target();
};

struct UserVerb {
  const char *name;
  bool onGuiThread;  // false: runs on the interpreter thread (it may wait for another process)
  void (*act)(UserAction &a);
};

// A family's verbs; define one static object per file.
struct UserVerbs {
  UserVerbs(std::initializer_list<UserVerb> verbs);
};

// Lets the GUI thread handle everything that was posted, a few rounds.
void settle();

// The words of an action line; quotes group words.
std::vector<std::string> words_of(const std::string &text);
// The verb registered under that name, or null; the names of all.
const UserVerb *find_verb(const std::string &name);
std::vector<std::string> verb_names();
// Performs one action line (on the GUI thread when its verb wants it, and
// lets the GUI settle afterwards); returns the complaint, "" when done.
// Called from the interpreter thread or another thread, never the GUI's.
std::string perform_action(const std::string &line);
