// The application side of the GUI library: the Qt application and its
// event loop, the lookups, shutdown, and the entry point the interpreter
// looks up when it loads the library.
#include "application.h"
#include "../platform/application.h"

#include <QEvent>
#include <QFileOpenEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QStyle>

#include <cstdlib>
#include <cstring>
#include <strings.h>

bool has_word(const char *text, const char *word) {
  if (!text || !word) return false;
  size_t n = strlen(word);
  for (const char *p = text; *p; p++)
    if (!strncasecmp(p, word, n)) return true;
  return !*word;
}

namespace {

// Quiet Qt's own diagnostics (the headless platform reports features it
// lacks); fatal ones still reach standard error.
void qt_messages(QtMsgType type, const QMessageLogContext &, const QString &msg) {
  if (type == QtCriticalMsg || type == QtFatalMsg) fprintf(stderr, "%s\n", msg.toLocal8Bit().constData());
}

// Application-wide events: a quit request from the desktop, files handed to
// the application, and where the mouse is for the mouse poll.
class AppFilter : public QObject {
 public:
  explicit AppFilter(ZubApplication *a) : app(a) {}
  bool eventFilter(QObject *o, QEvent *e) override {
    switch (e->type()) {
      case QEvent::Quit:
        if (o == qApp) {
          platform_slot([&] { app->host->QuitRequested(); });
          return true;
        }
        break;
      case QEvent::FileOpen:
        if (o == qApp) {
          platform_slot([&] { app->host->RefsReceived(static_cast<QFileOpenEvent *>(e)->file().toStdString().c_str()); });
          return true;
        }
        break;
      case QEvent::MouseMove:
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
        if (o->isWidgetType()) platform_slot([&] { Track(static_cast<QWidget *>(o), static_cast<QMouseEvent *>(e)); });
        break;
      default: break;
    }
    return false;
  }

 private:
  // The control the user sees under the mouse: the nearest named widget,
  // climbing out of boxes and the inner parts of controls.
  void Track(QWidget *w, QMouseEvent *e) {
    ZubWindow *win = dynamic_cast<ZubWindow *>(w->window());
    if (!win) return;
    QWidget *named = w;
    while (named && named != win && !named->property("zubNamed").toBool()) named = named->parentWidget();
    if (!named || named == win) return;
    QPoint p = named->mapFromGlobal(e->globalPosition().toPoint());
    std::lock_guard<std::mutex> g(win->lock);
    win->mouseInWidget = named;
    win->mouseInName = named->objectName().toStdString();
    win->mouseInX = p.x();
    win->mouseInY = p.y();
    win->mouseInButtons = platform_buttons(e->buttons());
  }
  ZubApplication *app;
};

}  // namespace

ZubApplication::ZubApplication(ZubGuiHost *h) : host(h) {}

bool ZubApplication::RunMainLoop(const char *appname, void (*ready)(void *), void *data, std::string &why) {
  if (!platform_choose_window_system(why)) return false;
  qInstallMessageHandler(qt_messages);
  static int argc = 1;
  static char name[64];
  snprintf(name, sizeof name, "%s", appname && *appname ? appname : "zub");
  static char *argv[] = {name, nullptr};
  qapp = new QApplication(argc, argv);
  if (QGuiApplication::platformName().isEmpty()) {
    why = "Unable to start the graphical interface: no window system";
    return false;
  }
  QApplication::setQuitOnLastWindowClosed(false);
  // the same look and font everywhere, so that programs measure and see
  // the same pixels on every machine
  QApplication::setStyle(QStringLiteral("Fusion"));
  QApplication::setFont(platform_font_plain().font);
  platform_init_dispatcher();
  AppFilter *filter = new AppFilter(this);
  qapp->installEventFilter(filter);
  ready(data);
  qapp->exec();
  qapp->removeEventFilter(filter);
  delete filter;
  return true;
}

void ZubApplication::Shutdown() {
  platform_call([&] {
    viewList.DelAll();
    std::vector<ZubWindow *> all;
    all.swap(windows);
    for (ZubWindow *w : all) {
      delete w->mainView;
      delete w;
    }
    QCoreApplication::exit(0);  // quit() would ask the program first
  });
}

ZubView *ZubApplication::FindView(const char *name, const char *kind) {
  ZubView *v = viewList.GetView(name);
  if (!v) throw gui_type_error(name ? name : "", kind);
  return v;
}

bool named_as(QWidget *w, const QString &name) {
  if (w->objectName() != name) return false;
  // the inner parts of widgets carry no name: only a widget the program
  // named answers to the empty name
  return !name.isEmpty() || w->property("zubNamed").toBool();
}

QWidget *find_named(QWidget *root, const QString &name, bool directOnly,
                    const std::function<bool(QWidget *)> &accept) {
  const QObjectList &kids = root->children();
  for (QObject *o : kids)
    if (o->isWidgetType() && named_as(static_cast<QWidget *>(o), name) && accept(static_cast<QWidget *>(o)))
      return static_cast<QWidget *>(o);
  if (directOnly) return nullptr;
  for (QObject *o : kids)
    if (o->isWidgetType())
      if (QWidget *w = find_named(static_cast<QWidget *>(o), name, false, accept)) return w;
  return nullptr;
}

QWidget *ZubApplication::FindWidget(const char *name, const std::function<bool(QWidget *)> &accept) {
  QString n = QString::fromStdString(name ? name : "");
  for (int i = 0; i < viewList.CountItems(); i++) {
    ZubView *v = viewList.ItemAt(i);
    if (named_as(v, n) && accept(v)) return v;
    if (QWidget *w = find_named(v, n, false, accept)) return w;
  }
  return nullptr;
}

ZubWindow *ZubApplication::FindWindow(const char *id) { return FindView(id, "VIEW")->window; }

void ZubApplication::ForgetSubtree(QWidget *root) {
  QList<QWidget *> all = root->findChildren<QWidget *>();
  all.append(root);
  auto inside = [&](ZubView *v) { return all.contains(v); };
  viewList.Purge(inside);
  ZubWindow *win = dynamic_cast<ZubWindow *>(root->window());
  if (win) {
    std::lock_guard<std::mutex> g(win->lock);
    if (win->focusView && inside(win->focusView)) win->focusView = nullptr;
    // the mouse poll no longer names a removed view
    if (win->mouseInWidget && all.contains(win->mouseInWidget)) {
      win->mouseInWidget = nullptr;
      win->mouseInName.clear();
    }
  }
}

extern "C" __attribute__((visibility("default"))) ZubGui *zub_gui_create(ZubGuiHost *host, int api_version) {
  if (api_version != ZUB_GUI_API_VERSION) return nullptr;
  return new ZubApplication(host);
}
