// The window's hooks: the close box queues a quit request instead of
// closing, and activation changes are kept for the next poll.
#include "zubwindow.h"

#include "application.h"

ZubWindow::ZubWindow(ZubApplication *a, const PRect &frame, const std::string &name, const QString &title)
    : PlatformWindow(frame, title), app(a), id(name) {
  setObjectName(QString::fromStdString(name));
  setProperty("zubWindow", true);
}

bool ZubWindow::QuitRequestedHook() {
  std::lock_guard<std::mutex> g(lock);
  eventText += id + ":_QuitRequested|";
  return false;
}

void ZubWindow::WindowActivatedHook(bool active) {
  {
    std::lock_guard<std::mutex> g(lock);
    activation = active ? 1 : 0;
  }
  if (active)
    app->activeWindow = this;
  else if (app->activeWindow == this)
    app->activeWindow = nullptr;
}
