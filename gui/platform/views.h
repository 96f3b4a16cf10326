// The views family's Qt pieces: views with key, mouse and drop hooks, the
// key and button codes, boxes and scroll views.
#pragma once

#include <QPointer>
#include <QScrollBar>

#include <vector>

#include "platform.h"

// modifier bits of key messages
enum { MOD_SHIFT = 1, MOD_COMMAND = 2, MOD_CONTROL = 4, MOD_OPTION = 0x40 };
// mouse buttons
enum { BUTTON_PRIMARY = 1, BUTTON_SECONDARY = 2, BUTTON_TERTIARY = 4 };
enum MouseTransit { TRANSIT_ENTERED, TRANSIT_INSIDE, TRANSIT_EXITED, TRANSIT_OUTSIDE };

// A key press as the window system reports it: the key's bytes (the named
// keys get their control byte), the physical key code of function keys and
// the modifier bits. False for presses of modifier keys alone.
bool platform_key(const QKeyEvent *e, std::string &bytes, int &keycode, int &modifiers);
int platform_buttons(Qt::MouseButtons b);

// The mouse as a view's hook last saw it: position, buttons (1 pressed)
// and whether it is outside. The owner guards it.
struct PlatformMouse {
  int mouseOutside = 1;
  int mouseX = 0, mouseY = 0;
  int buttonPrimary = 0, buttonTertiary = 0, buttonSecondary = 0;
  void Record(int x, int y, int buttons, int transit);
};

class PlatformView : public QWidget, public PlatformItem {
 public:
  PlatformView(QWidget *parent, const PRect &frame, const QString &name);
  void SetAcceptFiles(bool on);
  QPoint scrollOrigin;  // content offset set by an enclosing scroll view

 protected:
  // hooks for the widget classes; KeyDownHook returns whether the key
  // goes on to the default handling
  virtual bool KeyDownHook(const std::string &bytes, int keycode, int modifiers) { return true; }
  virtual void KeyUpHook() {}
  virtual void MouseHook(int x, int y, int buttons, int transit) {}
  virtual void DropHook(const std::vector<std::string> &paths) {}

  bool event(QEvent *e) override;
  void keyPressEvent(QKeyEvent *e) override;
  void keyReleaseEvent(QKeyEvent *e) override;
  void mousePressEvent(QMouseEvent *e) override;
  void mouseReleaseEvent(QMouseEvent *e) override;
  void mouseMoveEvent(QMouseEvent *e) override;
  void enterEvent(QEnterEvent *e) override;
  void leaveEvent(QEvent *e) override;
  void dragEnterEvent(QDragEnterEvent *e) override;
  void dragMoveEvent(QDragMoveEvent *e) override;
  void dropEvent(QDropEvent *e) override;
  void resizeEvent(QResizeEvent *e) override;

 private:
  void Mouse(QMouseEvent *e, int transit);
};

enum { BORDER_NONE = 0, BORDER_PLAIN = 1, BORDER_FANCY = 2 };

// A labelled frame around its children.
class PlatformBox : public QWidget, public PlatformItem {
 public:
  PlatformBox(QWidget *parent, const PRect &frame, const QString &name);
  void SetLabel(const QString &l);
  void SetBorder(int b);
  int border = BORDER_FANCY;
  QString label;

 protected:
  void paintEvent(QPaintEvent *e) override;
  void resizeEvent(QResizeEvent *e) override;
};

// A frame with scroll bars around one target widget.
class PlatformScrollView : public QWidget, public PlatformItem {
 public:
  PlatformScrollView(QWidget *parent, const QString &name, QWidget *target, bool horizontal, bool vertical);
  QScrollBar *hbar = nullptr, *vbar = nullptr;
  QPointer<QWidget> target;  // null once the program removed it
  int border = BORDER_FANCY;
  void SetBorder(int b);
  static const int barWidth = 14;  // inclusive: 15 pixels

 protected:
  void paintEvent(QPaintEvent *e) override;
  void resizeEvent(QResizeEvent *e) override;

 private:
  void LayOut();
  int Inset() const { return border == BORDER_FANCY ? 2 : border == BORDER_PLAIN ? 1 : 0; }
};
