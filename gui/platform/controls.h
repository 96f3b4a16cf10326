// Controls on Qt Widgets: push and picture buttons, check boxes, radio
// buttons, text entry fields with a label, static texts, sliders, the
// colour picker and status bars, each placed by frame and resizing mode.
#pragma once

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <cstdint>
#include <functional>
#include <string>

#include "platform.h"

// ------------------------------------------------------------ common

// A label as the user sees it: "&" and tab stand for themselves, where Qt
// would take "&" for a mnemonic and a tab for the start of a shortcut.
QString platform_label(const std::string &raw);

// While one is alive the program itself changes widgets: the signals Qt
// sends for those changes are no user actions and post nothing. GUI thread.
struct PlatformProgramChange {
  PlatformProgramChange() { depth++; }
  ~PlatformProgramChange() { depth--; }
  static int depth;
};
inline bool platform_user_action() { return PlatformProgramChange::depth == 0; }

// Marks `w` as a widget the program named: lookups and the mouse poll
// stop at it, never at its inner parts.
void platform_name(QWidget *w, const std::string &name);

// A control: a widget with a label the program can set and a hook that
// reports the user's use of it.
class PlatformControl : public PlatformItem {
 public:
  std::function<void()> invoked;  // set by the widget layer; called on user actions only
  std::string rawLabel;
  virtual void SetLabel(const std::string &raw) = 0;
  // the size the control would like, for auto-resize
  virtual QSize Preferred(QWidget *self) const { return self->sizeHint(); }
  void Invoke() {
    if (invoked && platform_user_action()) platform_slot(invoked);
  }
};
PlatformControl *platform_control(QWidget *w);

// Frames grown to a preferred size from their top-left corner.
PRect platform_sized(double left, double top, QSize s);

// ------------------------------------------------------------ buttons

class PlatformButton : public QPushButton, public PlatformControl {
 public:
  PlatformButton(QWidget *parent, const PRect &frame, const std::string &label);
  void SetLabel(const std::string &raw) override;
};

// A button drawn with pictures: one state (pressed and normal) or two
// states (on and off), each with a disabled form.
class PlatformPictureButton : public QAbstractButton, public PlatformControl {
 public:
  PlatformPictureButton(QWidget *parent, double x, double y, bool twoState, const QImage &on, const QImage &off,
                        const QImage &disabledOn, const QImage &disabledOff);
  void SetLabel(const std::string &raw) override { rawLabel = raw; }
  QSize sizeHint() const override;
  bool twoState;

 protected:
  void paintEvent(QPaintEvent *e) override;

 private:
  QImage on, off, disabledOn, disabledOff;
};

class PlatformCheckBox : public QCheckBox, public PlatformControl {
 public:
  PlatformCheckBox(QWidget *parent, double x, double y, const std::string &label);
  void SetLabel(const std::string &raw) override;
};

class PlatformRadioButton : public QRadioButton, public PlatformControl {
 public:
  PlatformRadioButton(QWidget *parent, double x, double y, const std::string &label);
  void SetLabel(const std::string &raw) override;
  // sets the value; switching a button off is allowed, which Qt refuses
  // for the checked button of an exclusive group
  void SetValue(bool on);
};

// ------------------------------------------------------------ text

// A label and a one-line entry field, split at the divider. Reports Enter,
// and leaving the field after the user changed it.
class PlatformTextControl : public QWidget, public PlatformControl {
 public:
  PlatformTextControl(QWidget *parent, const PRect &frame, const std::string &label, const std::string &text);
  ~PlatformTextControl() override;
  void SetLabel(const std::string &raw) override;
  void SetText(const std::string &text);
  std::string Text() const;
  QLineEdit *edit;
  QLabel *label;
  double divider;

 protected:
  void resizeEvent(QResizeEvent *e) override;

 private:
  void LayOut();
  bool edited = false;
};

enum { ALIGN_LEFT, ALIGN_CENTER, ALIGN_RIGHT };

// A static text on one line.
class PlatformStringView : public QWidget, public PlatformItem {
 public:
  PlatformStringView(QWidget *parent, const PRect &frame, const std::string &text);
  void SetAlignment(int a);
  QSize sizeHint() const override;
  std::string text;
  int alignment = ALIGN_LEFT;

 protected:
  void paintEvent(QPaintEvent *e) override;
};

// ------------------------------------------------------------ sliders

enum { HASH_NONE = 0, HASH_TOP_LEFT = 1, HASH_BOTTOM_RIGHT = 2, HASH_BOTH = 3 };

// A slider with a label above the bar, limit labels at its ends, hash
// marks, a bar colour and an optional fill colour up to the thumb. Reports
// the value when a move ends: the mouse released, a key or a turn of the
// wheel handled.
class PlatformSlider : public QAbstractSlider, public PlatformControl {
 public:
  PlatformSlider(QWidget *parent, const PRect &frame, const std::string &label, int min, int max, bool vertical,
                 bool triangle);
  void SetLabel(const std::string &raw) override;
  void SetLimitLabels(const std::string &min, const std::string &max);
  void SetHashMarks(int location, int count);
  void SetBarColor(QColor c);
  void SetFillColor(QColor c);
  QSize sizeHint() const override;

  std::string minLabel, maxLabel;
  int hashLocation = HASH_NONE, hashCount = 0;
  QColor barColor, fillColor;
  bool useFill = false, triangle;

 protected:
  void paintEvent(QPaintEvent *e) override;
  void mousePressEvent(QMouseEvent *e) override;
  void mouseMoveEvent(QMouseEvent *e) override;
  void mouseReleaseEvent(QMouseEvent *e) override;
  void keyPressEvent(QKeyEvent *e) override;
  void wheelEvent(QWheelEvent *e) override;

 private:
  QRect Bar() const;
  int ValueAt(QPoint p) const;
  int Position(int64_t value) const;  // pixel along the bar
  int thickness;
  bool dragging = false;
};

// ------------------------------------------------------------ colour control

// Red, green and blue ramps, a field for each component's number and the
// chosen colour beside them; a click on a ramp, or a number entered in a
// field, sets that component.
class PlatformColorControl : public QWidget, public PlatformControl {
 public:
  PlatformColorControl(QWidget *parent, double x, double y);
  ~PlatformColorControl() override;
  void SetLabel(const std::string &raw) override { rawLabel = raw; }
  void SetColor(int r, int g, int b);
  QSize sizeHint() const override;
  int red = 0, green = 0, blue = 0;
  QLineEdit *fields[3];

 protected:
  void paintEvent(QPaintEvent *e) override;
  void mousePressEvent(QMouseEvent *e) override;
  void mouseMoveEvent(QMouseEvent *e) override;
  void mouseReleaseEvent(QMouseEvent *e) override;

 private:
  bool Pick(QPoint p);
  void ShowNumbers();
  int dragRamp = -1;
};

// ------------------------------------------------------------ status bar

// A label and a trailing label over a bar filled to a value of 0 to 100.
class PlatformStatusBar : public QWidget, public PlatformItem {
 public:
  PlatformStatusBar(QWidget *parent, const PRect &frame, const std::string &label, const std::string &trailing);
  void SetState(const std::string &label, const std::string &trailing, double value);
  void SetBarColor(QColor c);
  std::string label, trailing;
  double value = 0;
  QColor barColor;
  int barHeight = 0;

 protected:
  void paintEvent(QPaintEvent *e) override;
};
