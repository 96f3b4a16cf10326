// The platform's plain-text editor: placement, the text as the program
// wrote it, and the conversion between byte offsets of the UTF-8 text and
// Qt's positions in UTF-16 code units.
#include "textedit.h"

#include <QScrollBar>
#include <QTextBlock>

// Decodes the bytes, then swaps each character at which Qt would break a line, other than the
// newline, for a private one. Every swap is one UTF-16 unit for one, so positions stay the same,
// and platform_to_bytes undoes it on the way out.
QString platform_from_bytes(const std::string &text) {
  QString t = QString::fromStdString(text);
  t.replace(QLatin1Char('\r'), QChar(PLATFORM_CR));
  for (const PlatformKept &k : platform_kept) t.replace(QChar(k.written), QChar(k.kept));
  return t;
}

// the characters kept in place of line breaks, as they were written
static void written_back(QString &text) {
  text.replace(QChar(PLATFORM_CR), QLatin1Char('\r'));
  for (const PlatformKept &k : platform_kept) text.replace(QChar(k.kept), QChar(k.written));
}

std::string platform_to_bytes(QString text) {
  written_back(text);
  return text.toStdString();
}

// the bytes one character takes, and how many UTF-16 units it has
static int char_width(const QString &s, qsizetype i, int &units) {
  char16_t c = s[i].unicode();
  units = 1;
  // PLATFORM_CR stands for a "\r" and so counts one byte, although U+E00D itself would take three.
  // The characters of platform_kept need no such case: they and the ones they replace all take
  // three.
  if (c < 0x80 || c == PLATFORM_CR) return 1;
  if (c < 0x800) return 2;
  if (QChar::isHighSurrogate(c) && i + 1 < s.size() && QChar::isLowSurrogate(s[i + 1].unicode())) {
    units = 2;
    return 4;
  }
  return 3;
}

long platform_utf8_length(const QString &s, qsizetype n) {
  if (n > s.size()) n = s.size();
  long bytes = 0;
  int units;
  // char_width sets units before the step uses it. When n falls between the halves of a surrogate
  // pair, all four bytes of the pair are counted.
  for (qsizetype i = 0; i < n; i += units) bytes += char_width(s, i, units);
  return bytes;
}

qsizetype platform_pos_of_byte(const QString &s, long b) {
  long bytes = 0;
  qsizetype i = 0;
  int units;
  while (i < s.size()) {
    int width = char_width(s, i, units);
    // For "aé" and b = 2, "a" ends at byte 1 and "é" would end at 3, so the answer is position 1.
    // A negative b gives 0, one past the end s.size().
    if (bytes + width > b) break;
    bytes += width;
    i += units;
  }
  return i;
}

PlatformTextView::PlatformTextView(QWidget *parent, const PRect &f, const QString &name) : QPlainTextEdit(parent) {
  setObjectName(name);
  setProperty("zubNamed", true);
  setLineWrapMode(QPlainTextEdit::WidgetWidth);
  setUndoRedoEnabled(true);
  document()->setDocumentMargin(2);
  SetFrame(this, f);
}

QString PlatformTextView::Text() const {
  QString t = document()->toRawText();
  // toRawText() puts U+2029 between blocks. One typed as text must already be held as U+E029, or
  // it would turn into a newline here.
  t.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
  written_back(t);
  return t;
}

long PlatformTextView::ByteLength() const {
  QString t = Text();
  return platform_utf8_length(t, t.size());
}

void PlatformTextView::SelectionBytes(long &start, long &end) const {
  QTextCursor c = textCursor();
  QString t = Text();
  // Cursor positions index this text directly, because Text() replaces single units by single
  // units.
  start = platform_utf8_length(t, c.selectionStart());
  end = platform_utf8_length(t, c.selectionEnd());
}

void PlatformTextView::SelectBytes(long start, long end) {
  QString t = Text();
  QTextCursor c(document());
  c.setPosition((int)platform_pos_of_byte(t, start));
  c.setPosition((int)platform_pos_of_byte(t, end), QTextCursor::KeepAnchor);
  setTextCursor(c);
  ensureCursorVisible();
}

std::string PlatformTextView::BytesAt(long start, long end) const {
  // Cuts the encoded bytes themselves, so a range may split a character, where SelectBytes moves
  // back to the character's start.
  std::string all = Utf8();
  if (start < 0) start = 0;
  if (end > (long)all.size()) end = (long)all.size();
  if (start >= end) return "";
  return all.substr((size_t)start, (size_t)(end - start));
}
