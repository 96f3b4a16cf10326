// User actions on windows: the close box and activation.
#include "user.h"

namespace {

void close_box(UserAction &a) {
  if (QWidget *t = a.Target()) t->window()->close();
}

void activate(UserAction &a) {
  if (QWidget *t = a.Target()) {
    t->window()->raise();
    t->window()->activateWindow();
  }
}

const UserVerbs verbs = {
    {"close", true, close_box},
    {"activate", true, activate},
};

}  // namespace
