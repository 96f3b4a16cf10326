// User actions on text editors: typing one key at a time and probing the
// colour the editor shows at a byte offset of its UTF-8 text.
#include <QApplication>
#include <QImage>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextBlock>

#include "user.h"

namespace {

QPlainTextEdit *editor_of(UserAction &a) {
  QPlainTextEdit *e = qobject_cast<QPlainTextEdit *>(a.Target());
  if (!e && a.complaint.empty()) a.complaint = "no editor named " + a.Word(1);
  return e;
}

// The position of a byte offset of the editor's UTF-8 text; a carriage
// return (kept as a private character) and a line break count one byte.
int position_of_byte(QPlainTextEdit *e, long byte) {
  QString t = e->document()->toRawText();
  long bytes = 0;
  int i = 0;
  while (i < t.size() && bytes < byte) {
    int units = t[i].isHighSurrogate() ? 2 : 1;
    bool single = t[i].unicode() == 0xE00D || t[i] == QChar::ParagraphSeparator;
    bytes += single ? 1 : QString(t.mid(i, units)).toUtf8().size();
    i += units;
  }
  return i;
}

QColor colour_at(QPlainTextEdit *e, long byte) {
  int pos = position_of_byte(e, byte);
  QTextBlock b = e->document()->findBlock(pos);
  int in = pos - b.position();
  if (b.isValid())
    for (const QTextLayout::FormatRange &r : b.layout()->formats())
      if (in >= r.start && in < r.start + r.length && r.format.hasProperty(QTextFormat::ForegroundBrush))
        return r.format.foreground().color();
  return e->palette().color(QPalette::Text);
}

// colour NAME BYTE R G B: complains unless the editor shows that colour
void colour(UserAction &a) {
  QPlainTextEdit *e = editor_of(a);
  if (!e) return;
  QColor want(a.Num(3), a.Num(4), a.Num(5));
  QColor have = colour_at(e, a.Num(2));
  if (have.rgb() != want.rgb())
    a.complaint = "colour at " + a.Word(2) + " is " + std::to_string(have.red()) + " " +
                  std::to_string(have.green()) + " " + std::to_string(have.blue());
}

// painted NAME: complains unless the editor repaints and shows more than
// its background and caret (it painted its text)
void painted(UserAction &a) {
  QPlainTextEdit *e = editor_of(a);
  if (!e) return;
  if (!e->updatesEnabled()) {
    a.complaint = "the editor " + a.Word(1) + " does not repaint";
    return;
  }
  QImage shot = e->window()->grab().toImage();
  QRect r(e->viewport()->mapTo(e->window(), QPoint(0, 0)), e->viewport()->size());
  QRgb base = e->palette().color(QPalette::Base).rgb();
  int other = 0;  // more than a caret takes
  for (int y = r.top(); y <= r.bottom(); y++)
    for (int x = r.left(); x <= r.right(); x++)
      if (shot.valid(x, y) && (shot.pixel(x, y) & 0xffffff) != (base & 0xffffff)) other++;
  if (other > 40) return;
  a.complaint = "the editor " + a.Word(1) + " shows nothing";
}

const UserVerbs verbs = {
    {"colour", true, colour},
    {"painted", true, painted},
};

}  // namespace
