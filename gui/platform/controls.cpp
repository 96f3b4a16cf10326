// Controls on Qt Widgets: buttons, picture buttons, check boxes, radio
// buttons, labelled entry fields, static texts, sliders, the colour picker
// and status bars. Qt's signals for the program's own changes post nothing.
#include "controls.h"

#include <QIntValidator>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

// Builds the program's controls as Qt widgets, some wrapping a stock Qt class and others painted
// and driven by hand. A constructor takes the content first and gives the widget its place with
// SetFrame last, since several sizes are measured from the label. A user's action ends in
// Invoke(), while the setters only change state and repaint. That split rests on connecting to
// signals that Qt sends for user input alone, such as clicked and textEdited, and on flags that
// tell an edit or a drag from a change by the program.
int PlatformProgramChange::depth = 0;

// Qt reads a single ampersand in a button's text as a shortcut marker, so each one is doubled:
// "A&B" is passed on as "A&&B" and shows as "A&B". Tabs become four spaces.
QString platform_label(const std::string &raw) {
  QString s = QString::fromStdString(raw);
  s.replace('&', "&&");
  s.replace('\t', "    ");
  return s;
}

// For text that is drawn directly or put in a label without a buddy. Ampersands have no special
// meaning there, and doubling them as platform_label does would show both.
static QString plain_text(const std::string &raw) {
  QString s = QString::fromStdString(raw);
  s.replace('\t', "    ");
  return s;
}

void platform_name(QWidget *w, const std::string &name) {
  w->setObjectName(QString::fromStdString(name));
  w->setProperty("zubNamed", true);
}

// Null when the widget is not one of these controls, as with the plain QLineEdit inside a text
// control, so callers have to test the result.
PlatformControl *platform_control(QWidget *w) { return dynamic_cast<PlatformControl *>(w); }

// Frame edges are inclusive: a width of 100 at left 10 gives right 109. An invalid size hint,
// which is negative, counts as 0 and leaves right one less than left, an empty frame.
PRect platform_sized(double left, double top, QSize s) {
  PRect f(left, top, left, top);
  f.right = f.left + std::max(0, s.width()) - 1;
  f.bottom = f.top + std::max(0, s.height()) - 1;
  return f;
}

// ------------------------------------------------------------ buttons

PlatformButton::PlatformButton(QWidget *parent, const PRect &f, const std::string &label) : QPushButton(parent) {
  // In a dialog Qt would otherwise let the Enter key press this button whenever it has the focus.
  setAutoDefault(false);
  setFocusPolicy(Qt::StrongFocus);
  SetLabel(label);
  SetFrame(this, f);
  QObject::connect(this, &QPushButton::clicked, this, [this] { Invoke(); });
}

// The text is kept as given in rawLabel, because the one handed to Qt has been escaped and can't
// be read back unchanged.
void PlatformButton::SetLabel(const std::string &raw) {
  rawLabel = raw;
  setText(platform_label(raw));
}

PlatformPictureButton::PlatformPictureButton(QWidget *parent, double x, double y, bool two, const QImage &on_,
                                             const QImage &off_, const QImage &disOn, const QImage &disOff)
    : QAbstractButton(parent), twoState(two), on(on_), off(off_), disabledOn(disOn), disabledOff(disOff) {
  // A checkable button flips its state before clicked is sent, so Invoke() already sees the new
  // value of a two-state button.
  setCheckable(twoState);
  setFocusPolicy(Qt::StrongFocus);
  // the frame takes the size of the first picture; none makes it empty
  const QImage &first = on;
  PRect f(x, y, x, y);
  // A 24 x 16 picture at (10, 20) gives right 33 and bottom 35. A null picture has width and
  // height 0, which puts right and bottom one before left and top.
  f.right = f.left + first.width() - 1;
  f.bottom = f.top + first.height() - 1;
  SetFrame(this, f);
  QObject::connect(this, &QAbstractButton::clicked, this, [this] { Invoke(); });
}

QSize PlatformPictureButton::sizeHint() const { return on.size(); }

void PlatformPictureButton::paintEvent(QPaintEvent *) {
  const QImage *img;
  // Being disabled outranks the rest. A one-state button then uses disabledOff, as it is never
  // checked; when enabled it shows the on picture only while it is held down.
  if (!isEnabled())
    img = (twoState && isChecked()) ? &disabledOn : &disabledOff;
  else if (twoState)
    img = isChecked() ? &on : &off;
  else
    img = isDown() ? &on : &off;
  // A picture that was not supplied leaves the button blank; no other one is used in its place.
  if (img->isNull()) return;
  QPainter p(this);
  p.drawImage(0, 0, *img);
}

PlatformCheckBox::PlatformCheckBox(QWidget *parent, double x, double y, const std::string &label)
    : QCheckBox(parent) {
  setFocusPolicy(Qt::StrongFocus);
  SetLabel(label);
  // The size hint measures the label, so SetLabel has to come first. A later SetLabel does not
  // resize the frame.
  SetFrame(this, platform_sized(x, y, sizeHint()));
  // clicked, unlike toggled, is not sent by setChecked, so a value set by the program does not
  // call Invoke().
  QObject::connect(this, &QCheckBox::clicked, this, [this] { Invoke(); });
}

void PlatformCheckBox::SetLabel(const std::string &raw) {
  rawLabel = raw;
  setText(platform_label(raw));
}

PlatformRadioButton::PlatformRadioButton(QWidget *parent, double x, double y, const std::string &label)
    : QRadioButton(parent) {
  setFocusPolicy(Qt::StrongFocus);
  SetLabel(label);
  SetFrame(this, platform_sized(x, y, sizeHint()));
  // Only the button the user clicks sends this; the sibling that loses its mark as a result stays
  // silent.
  QObject::connect(this, &QRadioButton::clicked, this, [this] { Invoke(); });
}

void PlatformRadioButton::SetLabel(const std::string &raw) {
  rawLabel = raw;
  setText(platform_label(raw));
}

void PlatformRadioButton::SetValue(bool v) {
  if (v) {
    setChecked(true);
    return;
  }
  // Qt ignores a request to uncheck the marked button of an exclusive group. Leaving the group for
  // a moment makes it possible to have none marked, and rejoining restores the usual behaviour.
  setAutoExclusive(false);
  setChecked(false);
  setAutoExclusive(true);
}

// ------------------------------------------------------------ text control

PlatformTextControl::PlatformTextControl(QWidget *parent, const PRect &f, const std::string &l,
                                         const std::string &text)
    : QWidget(parent) {
  label = new QLabel(this);
  // Without this Qt guesses the format, and a label holding tags would be shown as rich text.
  label->setTextFormat(Qt::PlainText);
  // Both children must exist before SetLabel runs, since it ends in LayOut, which moves them.
  edit = new QLineEdit(this);
  setFocusProxy(edit);
  setFocusPolicy(Qt::StrongFocus);
  SetLabel(l);
  SetText(text);
  SetFrame(this, f);
  QObject::connect(edit, &QLineEdit::textEdited, this, [this] { edited = true; });
  // Return calls Invoke() even when the text is unchanged. Qt sends editingFinished right after
  // returnPressed, so the flag is cleared first to keep the same edit from being reported twice.
  QObject::connect(edit, &QLineEdit::returnPressed, this, [this] {
    edited = false;
    Invoke();
  });
  // This also arrives when the field loses the focus, where only text the user has really changed
  // counts.
  QObject::connect(edit, &QLineEdit::editingFinished, this, [this] {
    if (!edited) return;
    edited = false;
    Invoke();
  });
}

// The field outlives this object a little (Qt deletes children last) and
// reports losing the focus as it goes: that is no user's edit to post.
PlatformTextControl::~PlatformTextControl() { QObject::disconnect(edit, nullptr, this, nullptr); }

void PlatformTextControl::SetLabel(const std::string &raw) {
  rawLabel = raw;
  QString shown = plain_text(raw);
  label->setText(shown);
  // the field starts 5 pixels after the label's text
  divider = QFontMetrics(label->font()).horizontalAdvance(shown) + 5;
  // An empty label is hidden, but divider is still 5, so the field begins 5 pixels in.
  label->setVisible(!raw.empty());
  LayOut();
}

void PlatformTextControl::SetText(const std::string &text) {
  edit->setText(QString::fromStdString(text));
  // Drops any edit not yet reported, so that losing the focus later does not post the program's
  // own text as the user's.
  edited = false;
}

std::string PlatformTextControl::Text() const { return edit->text().toStdString(); }

// The label gets the part left of divider, and the field the rest at its natural height, centred.
// With a 200 x 30 control, divider 65 and a field hint of 22, the field lies at (65, 4) and is 135
// x 22. A label wider than the control leaves the field no width.
void PlatformTextControl::LayOut() {
  int d = (int)std::floor(divider);
  int w = width(), h = height();
  if (d > w) d = w;
  label->setGeometry(0, 0, d, h);
  int eh = std::min(h, edit->sizeHint().height());
  edit->setGeometry(d, (h - eh) / 2, w - d, eh);
}

void PlatformTextControl::resizeEvent(QResizeEvent *e) {
  QWidget::resizeEvent(e);
  LayOut();
}

PlatformStringView::PlatformStringView(QWidget *parent, const PRect &f, const std::string &t)
    : QWidget(parent), text(t) {
  SetFrame(this, f);
}

void PlatformStringView::SetAlignment(int a) {
  alignment = a;
  update();
}

QSize PlatformStringView::sizeHint() const {
  QFontMetrics fm(font());
  return QSize(fm.horizontalAdvance(plain_text(text)) + 1, fm.height());
}

void PlatformStringView::paintEvent(QPaintEvent *) {
  QPainter p(this);
  // A value other than centre or right falls back to left.
  int h = alignment == ALIGN_CENTER ? Qt::AlignHCenter : alignment == ALIGN_RIGHT ? Qt::AlignRight : Qt::AlignLeft;
  p.setPen(palette().color(QPalette::WindowText));
  p.drawText(rect(), h | Qt::AlignVCenter, plain_text(text));
}

// ------------------------------------------------------------ slider

PlatformSlider::PlatformSlider(QWidget *parent, const PRect &f, const std::string &label, int min, int max,
                               bool vertical, bool tri)
    : QAbstractSlider(parent), triangle(tri) {
  setOrientation(vertical ? Qt::Vertical : Qt::Horizontal);
  thickness = vertical ? 10 : 6;
  setFocusPolicy(Qt::StrongFocus);
  setRange(min, max);
  // setRange keeps an old value that still fits: with -10 to 10 the initial 0 would stay, so the
  // start at the minimum is set explicitly.
  setValue(min);
  barColor = palette().color(QPalette::Mid);
  fillColor = palette().color(QPalette::Highlight);
  SetLabel(label);
  SetFrame(this, f);
}

void PlatformSlider::SetLabel(const std::string &raw) {
  rawLabel = raw;
  update();
}

void PlatformSlider::SetLimitLabels(const std::string &min, const std::string &max) {
  minLabel = min;
  maxLabel = max;
  update();
}

void PlatformSlider::SetHashMarks(int location, int count) {
  hashLocation = location;
  hashCount = count;
  update();
}

void PlatformSlider::SetBarColor(QColor c) {
  barColor = c;
  update();
}

void PlatformSlider::SetFillColor(QColor c) {
  fillColor = c;
  // paintEvent leaves fillColor unused unless this flag is set.
  useFill = true;
  update();
}

QSize PlatformSlider::sizeHint() const {
  QFontMetrics fm(font());
  if (orientation() == Qt::Vertical) return QSize(std::max(40, fm.horizontalAdvance(plain_text(rawLabel)) + 4), 120);
  return QSize(std::max(100, fm.horizontalAdvance(plain_text(rawLabel)) + 4), 2 * fm.height() + 24);
}

// The bar: below the label, and above the limit labels of a horizontal
// slider; between the limit labels of a vertical one.
QRect PlatformSlider::Bar() const {
  QFontMetrics fm(font());
  int lh = rawLabel.empty() ? 0 : fm.height() + 2;
  // Space kept free at both ends of the bar, because the thumb reaches 4 pixels, or 6 as a
  // triangle, to either side of its position.
  const int thumb = 8;
  if (orientation() == Qt::Vertical) {
    int top = lh + (maxLabel.empty() ? 0 : fm.height()) + thumb;
    int bottom = height() - (minLabel.empty() ? 0 : fm.height()) - thumb;
    int x = (width() - thickness) / 2;
    return QRect(x, top, thickness, std::max(1, bottom - top));
  }
  int y = lh + 8;
  return QRect(thumb, y, std::max(1, width() - 2 * thumb), thickness);
}

// Maps a value to a pixel along the bar, upwards from the bottom when vertical. A horizontal
// slider 200 wide has its bar from x 8 to 191, so 50 in a range of 0 to 100 gives 8 + round(91.5)
// = 100. An empty range maps to the start.
int PlatformSlider::Position(int64_t v) const {
  QRect b = Bar();
  int64_t lo = minimum(), hi = maximum();
  double t = hi > lo ? (double)(v - lo) / (double)(hi - lo) : 0;
  if (orientation() == Qt::Vertical) return b.bottom() - (int)std::lround(t * (b.height() - 1));
  return b.left() + (int)std::lround(t * (b.width() - 1));
}

// The inverse of Position. On that same bar x 100 gives 92 / 183 of the range, which rounds to 50,
// and a pointer beyond either end gives the limit there.
int PlatformSlider::ValueAt(QPoint p) const {
  QRect b = Bar();
  double t = orientation() == Qt::Vertical ? (double)(b.bottom() - p.y()) / std::max(1, b.height() - 1)
                                           : (double)(p.x() - b.left()) / std::max(1, b.width() - 1);
  t = std::min(1.0, std::max(0.0, t));
  // 64 bits, since the distance between two int limits may not fit in an int.
  int64_t lo = minimum(), hi = maximum();
  return (int)(lo + (int64_t)std::llround(t * (double)(hi - lo)));
}

void PlatformSlider::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing, false);
  QFontMetrics fm(font());
  QColor text = palette().color(QPalette::WindowText);
  p.setPen(text);
  if (!rawLabel.empty()) p.drawText(QRect(0, 0, width(), fm.height()), Qt::AlignLeft, plain_text(rawLabel));
  QRect b = Bar();
  bool vertical = orientation() == Qt::Vertical;
  p.fillRect(b, barColor);
  int at = Position(value());
  if (useFill) {
    QRect filled = vertical ? QRect(b.left(), at, b.width(), b.bottom() - at + 1)
                            : QRect(b.left(), b.top(), at - b.left() + 1, b.height());
    p.fillRect(filled, fillColor);
  }
  p.setPen(palette().color(QPalette::Dark));
  // A one-pixel pen draws a rectangle one pixel larger than its size, so it is shrunk to keep the
  // outline on the bar.
  p.drawRect(b.adjusted(0, 0, -1, -1));
  // hash marks: at most one per pixel of the bar's length
  int length = vertical ? b.height() : b.width();
  int marks = std::min(hashCount, length);
  if (hashLocation != HASH_NONE && marks > 0) {
    for (int i = 0; i < marks; i++) {
      // Spreads the marks so that the first and last fall on the bar's ends: 5 marks over 184
      // pixels land at 0, 45, 91, 137 and 183. A single mark is handled apart, as it would divide
      // by zero.
      int pos = marks == 1 ? 0 : (int)((int64_t)i * (length - 1) / (marks - 1));
      if (vertical) {
        int y = b.bottom() - pos;
        if (hashLocation & HASH_TOP_LEFT) p.drawLine(b.left() - 6, y, b.left() - 2, y);
        if (hashLocation & HASH_BOTTOM_RIGHT) p.drawLine(b.right() + 2, y, b.right() + 6, y);
      } else {
        int x = b.left() + pos;
        if (hashLocation & HASH_TOP_LEFT) p.drawLine(x, b.top() - 6, x, b.top() - 2);
        if (hashLocation & HASH_BOTTOM_RIGHT) p.drawLine(x, b.bottom() + 2, x, b.bottom() + 6);
      }
    }
  }
  // the thumb
  QColor face = isEnabled() ? palette().color(QPalette::Button) : palette().color(QPalette::Window);
  p.setPen(palette().color(QPalette::Shadow));
  p.setBrush(face);
  // The triangle's tip touches the bar at the value, from the right of a vertical bar or from
  // below a horizontal one.
  if (triangle) {
    QPainterPath path;
    if (vertical) {
      path.moveTo(b.right() + 1, at);
      path.lineTo(b.right() + 9, at - 6);
      path.lineTo(b.right() + 9, at + 6);
    } else {
      path.moveTo(at, b.bottom() + 1);
      path.lineTo(at - 6, b.bottom() + 9);
      path.lineTo(at + 6, b.bottom() + 9);
    }
    path.closeSubpath();
    p.drawPath(path);
  } else if (vertical) {
    p.drawRect(b.left() - 4, at - 4, b.width() + 7, 8);
  } else {
    p.drawRect(at - 4, b.top() - 4, 8, b.height() + 7);
  }
  p.setPen(text);
  if (vertical) {
    // Has to match the label height in Bar(), which reserves the line below it for the maximum's
    // label.
    int lh = rawLabel.empty() ? 0 : fm.height() + 2;
    if (!maxLabel.empty()) p.drawText(QRect(0, lh, width(), fm.height()), Qt::AlignHCenter, plain_text(maxLabel));
    if (!minLabel.empty())
      p.drawText(QRect(0, height() - fm.height(), width(), fm.height()), Qt::AlignHCenter, plain_text(minLabel));
  } else {
    // Clears the triangular thumb, which reaches 9 pixels below the bar.
    int y = b.bottom() + 10;
    if (!minLabel.empty()) p.drawText(QRect(0, y, width(), fm.height()), Qt::AlignLeft, plain_text(minLabel));
    if (!maxLabel.empty()) p.drawText(QRect(0, y, width(), fm.height()), Qt::AlignRight, plain_text(maxLabel));
  }
  if (hasFocus()) {
    p.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DotLine));
    p.setBrush(Qt::NoBrush);
    p.drawRect(rect().adjusted(0, 0, -1, -1));
  }
}

// The thumb jumps to the pointer at once and follows it, but Invoke() waits for the release, so a
// whole drag is reported once.
void PlatformSlider::mousePressEvent(QMouseEvent *e) {
  if (e->button() != Qt::LeftButton) return;
  dragging = true;
  setSliderDown(true);
  setValue(ValueAt(e->position().toPoint()));
}

void PlatformSlider::mouseMoveEvent(QMouseEvent *e) {
  if (dragging) setValue(ValueAt(e->position().toPoint()));
}

void PlatformSlider::mouseReleaseEvent(QMouseEvent *e) {
  // Letting go of another button does not end the drag.
  if (!dragging || e->button() != Qt::LeftButton) return;
  dragging = false;
  setValue(ValueAt(e->position().toPoint()));
  setSliderDown(false);
  Invoke();
}

void PlatformSlider::keyPressEvent(QKeyEvent *e) {
  int before = value();
  QAbstractSlider::keyPressEvent(e);
  // Keys that do not move the slider, including arrows pressed at a limit, report nothing.
  if (value() != before) Invoke();
}

void PlatformSlider::wheelEvent(QWheelEvent *e) {
  int before = value();
  QAbstractSlider::wheelEvent(e);
  if (value() != before) Invoke();
}

// ------------------------------------------------------------ colour control

namespace {
// A ramp is 256 pixels wide so that an x position is the channel's value itself, with no scaling.
// The rows start at y 0, 20 and 40.
const int ramp_height = 18, ramp_gap = 2, ramp_width = 256, field_width = 40, swatch = 40;
const int field_x = ramp_width + 6, swatch_x = field_x + field_width + 6;
}

PlatformColorControl::PlatformColorControl(QWidget *parent, double x, double y) : QWidget(parent) {
  setFocusPolicy(Qt::StrongFocus);
  for (int i = 0; i < 3; i++) {
    QLineEdit *f = fields[i] = new QLineEdit(this);
    // The validator is a child of its field and is deleted with it.
    f->setValidator(new QIntValidator(0, 255, f));
    f->setAlignment(Qt::AlignRight);
    f->setGeometry(field_x, i * (ramp_height + ramp_gap), field_width, ramp_height);
    QObject::connect(f, &QLineEdit::editingFinished, this, [this, i, f] {
      int v = std::min(255, std::max(0, f->text().toInt()));
      int &c = i == 0 ? red : i == 1 ? green : blue;
      // editingFinished comes on Return and again on losing the focus; comparing with the stored
      // channel reports a new value once.
      if (v == c) return;
      c = v;
      update();
      Invoke();
    });
  }
  setFocusProxy(fields[0]);
  ShowNumbers();
  SetFrame(this, platform_sized(x, y, sizeHint()));
}

// as for the text control: the fields go after this object
PlatformColorControl::~PlatformColorControl() {
  for (QLineEdit *f : fields) QObject::disconnect(f, nullptr, this, nullptr);
}

QSize PlatformColorControl::sizeHint() const {
  return QSize(swatch_x + swatch, 3 * ramp_height + 2 * ramp_gap);
}

void PlatformColorControl::ShowNumbers() {
  // Lives until the method returns, so the three setText calls all happen within its scope.
  PlatformProgramChange quiet;
  fields[0]->setText(QString::number(red));
  fields[1]->setText(QString::number(green));
  fields[2]->setText(QString::number(blue));
}

// Keeps the low 8 bits and does not clamp: 256 becomes 0 and -1 becomes 255.
void PlatformColorControl::SetColor(int r, int g, int b) {
  red = r & 255;
  green = g & 255;
  blue = b & 255;
  ShowNumbers();
  update();
}

void PlatformColorControl::paintEvent(QPaintEvent *) {
  QPainter p(this);
  for (int ramp = 0; ramp < 3; ramp++) {
    int y = ramp * (ramp_height + ramp_gap);
    QLinearGradient g(0, 0, ramp_width, 0);
    g.setColorAt(0, Qt::black);
    g.setColorAt(1, ramp == 0 ? QColor(255, 0, 0) : ramp == 1 ? QColor(0, 255, 0) : QColor(0, 0, 255));
    p.fillRect(QRect(0, y, ramp_width, ramp_height), g);
    int v = ramp == 0 ? red : ramp == 1 ? green : blue;
    p.setPen(Qt::white);
    p.drawLine(v, y, v, y + ramp_height - 1);
  }
  QRect s(swatch_x, 0, swatch, height());
  p.fillRect(s, QColor(red, green, blue));
  p.setPen(palette().color(QPalette::Dark));
  p.drawRect(s.adjusted(0, 0, -1, -1));
}

// A press picks the ramp by its row, and the drag then stays on it wherever the pointer goes. A
// press at (100, 25) is row 25 / 20 = 1 and sets green to 100; dragging on to (300, 5) still
// changes green, now held at 255. False means the point is on no ramp and nothing changed.
bool PlatformColorControl::Pick(QPoint pt) {
  int ramp = dragRamp >= 0 ? dragRamp : pt.y() / (ramp_height + ramp_gap);
  if (ramp < 0 || ramp > 2 || (dragRamp < 0 && pt.x() >= ramp_width)) return false;
  int v = std::min(255, std::max(0, pt.x()));
  if (ramp == 0) red = v;
  if (ramp == 1) green = v;
  if (ramp == 2) blue = v;
  dragRamp = ramp;
  ShowNumbers();
  update();
  return true;
}

void PlatformColorControl::mousePressEvent(QMouseEvent *e) {
  // Stays -1 when the press misses the ramps, which makes the following move and release do
  // nothing.
  dragRamp = -1;
  if (e->button() == Qt::LeftButton) Pick(e->position().toPoint());
}

void PlatformColorControl::mouseMoveEvent(QMouseEvent *e) {
  if (dragRamp >= 0) Pick(e->position().toPoint());
}

void PlatformColorControl::mouseReleaseEvent(QMouseEvent *e) {
  if (dragRamp < 0) return;
  Pick(e->position().toPoint());
  // The drag is closed before Invoke(), after the last position has been taken into the colour.
  dragRamp = -1;
  Invoke();
}

// ------------------------------------------------------------ status bar

PlatformStatusBar::PlatformStatusBar(QWidget *parent, const PRect &f, const std::string &l, const std::string &t)
    : QWidget(parent), label(l), trailing(t) {
  barColor = QColor(50, 150, 255);
  // the bar takes what the text line leaves, never less than nothing
  int fontSize = QFontInfo(font()).pixelSize();
  // Fixed here for good: a frame 40 high with a 13-pixel font gives a bar of 22, and later
  // resizing changes only the space for the text.
  barHeight = std::max(0, (int)std::floor(f.Height()) - fontSize - 5);
  SetFrame(this, f);
}

void PlatformStatusBar::SetState(const std::string &l, const std::string &t, double v) {
  label = l;
  trailing = t;
  // A percentage held within 0 to 100, so the filled part can't run past the bar; NaN counts as 0.
  value = std::isnan(v) ? 0 : std::min(100.0, std::max(0.0, v));
  update();
}

void PlatformStatusBar::SetBarColor(QColor c) {
  barColor = c;
  update();
}

void PlatformStatusBar::paintEvent(QPaintEvent *) {
  QPainter p(this);
  QFontMetrics fm(font());
  int textH = std::max(0, height() - barHeight - 1);
  p.setPen(palette().color(QPalette::WindowText));
  p.drawText(QRect(0, 0, width(), textH), Qt::AlignLeft | Qt::AlignBottom, plain_text(label));
  p.drawText(QRect(0, 0, width(), textH), Qt::AlignRight | Qt::AlignBottom, plain_text(trailing));
  if (barHeight <= 0) return;
  QRect bar(0, height() - barHeight, width(), barHeight);
  p.fillRect(bar, palette().color(QPalette::Base));
  // At 37.5 on a bar 200 wide, 75 pixels are filled.
  int w = (int)std::lround(value / 100.0 * bar.width());
  p.fillRect(QRect(bar.left(), bar.top(), w, bar.height()), barColor);
  p.setPen(palette().color(QPalette::Dark));
  p.drawRect(bar.adjusted(0, 0, -1, -1));
}
