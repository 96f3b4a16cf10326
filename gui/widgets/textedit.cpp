// The text editor: colouring by word lists and special characters, redone
// by a highlighter for the edited lines only and kept out of the undo
// history; completion, keys and the changed flag; the textedit methods.
#include "textedit.h"

#include <QFontDatabase>
#include <QKeyEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QSyntaxHighlighter>
#include <QTextBlock>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <strings.h>

#include "application.h"

// Colours one block when Qt asks: after every edit for the blocks it
// touched, and for every block on Recolour. The formats live in the
// layout, not in the document, so they never enter the undo history.
class ZubHighlighter : public QSyntaxHighlighter {
 public:
  // Handing the document to the base class attaches the highlighter and makes the document its
  // owner. Qt then calls highlightBlock by itself, so edits need no explicit call to Recolour.
  ZubHighlighter(ZubText *t) : QSyntaxHighlighter(t->document()), ed(t) {}

 protected:
  // LineColours works on bytes while setFormat counts UTF-16 units, so the loop walks both at
  // once: i over the units, byte over the encoded line. The two must advance in step, or every
  // colour after the first non-ASCII character shifts.
  void highlightBlock(const QString &text) override {
    std::string line = platform_to_bytes(text);
    std::vector<QRgb> colours = ed->LineColours(line);
    // map the byte colours onto the characters, in runs of equal colour
    size_t byte = 0;
    qsizetype runStart = 0;
    QRgb runColour = 0;
    bool inRun = false;
    for (qsizetype i = 0; i < text.size();) {
      qsizetype units = (text[i].isHighSurrogate() && i + 1 < text.size()) ? 2 : 1;
      // A character takes the colour of its first byte. Past the end of the colours the plain text
      // colour stands in, so a mismatch in length cannot read outside the vector.
      QRgb c = byte < colours.size() ? colours[byte] : ed->textColor.rgb();
      if (!inRun || (c & 0xffffff) != (runColour & 0xffffff)) {
        if (inRun) setFormat((int)runStart, (int)(i - runStart), QColor(runColour));
        runStart = i;
        runColour = c;
        inRun = true;
      }
      char16_t u = text[i].unicode();
      // The byte length of the character just read: a surrogate pair is 2 units but 4 bytes, "é"
      // is 1 unit and 2 bytes. PLATFORM_CR is counted as the single byte of the carriage return it
      // stands for.
      byte += units == 2 ? 4 : (u < 0x80 || u == PLATFORM_CR) ? 1 : u < 0x800 ? 2 : 3;
      i += units;
    }
    // The loop writes a run only when the next one begins, so the last run is still open here. An
    // empty line has none.
    if (inRun) setFormat((int)runStart, (int)(text.size() - runStart), QColor(runColour));
  }

 private:
  ZubText *ed;
};

namespace {

bool letter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
// The bytes that may form a listed word. With ":" and "$" among them, "message$" is one run, while
// "_" ends a run.
bool word_byte(unsigned char c) { return letter(c) || (c >= '0' && c <= '9') || c == ':' || c == '$'; }

// the bytes word-wise movement stops at
bool separator(QChar q) {
  char16_t c = q.unicode();
  if (c == QChar::ParagraphSeparator) return true;
  // strchr also finds the terminating zero of its string, so a zero character has to be ruled out
  // separately. The test below 128 keeps the cast to char from folding other characters onto
  // these.
  return c < 128 && strchr(" \t\n\r\"()*+,-./:;=^", (char)c) && c != 0;
}

}  // namespace

ZubText::ZubText(QWidget *parent, const PRect &frame, const QString &name)
    : PlatformTextView(parent, frame, name) {
  highlighter = new ZubHighlighter(this);
  repaint = new QTimer(this);
  repaint->setSingleShot(true);
  repaint->setInterval(20);
  // This is the other half of Quiet, which turns updates off and starts the timer. Without this
  // connection the editor would stay frozen after the first change made by the program.
  connect(repaint, &QTimer::timeout, this, [this] { setUpdatesEnabled(true); });
  QPalette p = palette();
  p.setColor(QPalette::Base, Qt::white);
  p.setColor(QPalette::Text, textColor);
  setPalette(p);
}

namespace {
std::string lowered(std::string w) {
  for (char &c : w)
    if (c >= 'A' && c <= 'Z') c = (char)(c - 'A' + 'a');
  return w;
}
}  // namespace

// Rebuilds the word table only when the case rule or the size of a list differs from the last
// build, as this runs for every line coloured. A change that keeps all four sizes, such as
// replacing one word by another, goes unnoticed unless lookupMade is cleared too.
void ZubText::MakeLookup() const {
  bool same = lookupMade && lookupCase == caseSensitive;
  for (int k = 0; k < 4; k++) same = same && lookupSizes[k] == words[k].size();
  if (same) return;
  lookup.clear();
  longest = 0;
  // the first list that holds a word colours it: words2, words3, words1, words4
  static const int order[4] = {1, 2, 0, 3};
  for (int k : order)
    for (const std::string &x : words[k]) {
      // emplace leaves a word that is already in the table alone, which is what gives the earlier
      // list precedence. Lowering happens here and again in LineColours, so both sides of the
      // comparison are folded alike.
      lookup.emplace(caseSensitive ? x : lowered(x), k);
      longest = std::max(longest, x.size());
    }
  for (int k = 0; k < 4; k++) lookupSizes[k] = words[k].size();
  lookupCase = caseSensitive;
  lookupMade = true;
}

// Gives one colour for each byte of the line. A word must reach the end of its run of word bytes,
// but may start inside it after a byte that is no letter. With "print" listed, "10print" matches
// from its third byte, while "print10" and "xprint" do not match at all.
std::vector<QRgb> ZubText::LineColours(const std::string &line) const {
  size_t n = line.size();
  std::vector<QRgb> c(n, textColor.rgb());
  // Special characters come first, so that a listed word holding one, such as a ":", is painted
  // over it in the word's colour.
  for (size_t i = 0; i < n; i++)
    if (specialChars.find(line[i]) != std::string::npos) c[i] = charColor.rgb();
  MakeLookup();
  if (lookup.empty()) return c;
  size_t e = 0;  // the end of the run that holds p
  for (size_t p = 0; p < n; p++) {
    // The end of a run is searched once and kept until p passes it, so a long run is not scanned
    // again from each of its bytes.
    if (e <= p) {
      e = p;
      while (e < n && word_byte((unsigned char)line[e])) e++;
    }
    if (e == p) continue;
    if (p > 0 && letter((unsigned char)line[p - 1])) continue;
    // This also saves copying the rest of the run at each position, which would grow with the
    // square of the length in a long row of digits.
    if (e - p > longest) continue;  // longer than any listed word
    std::string w = line.substr(p, e - p);
    auto hit = lookup.find(caseSensitive ? w : lowered(w));
    // The loop goes on after a hit, so a shorter word at the end of the same run can paint over
    // it: with "a:b" and "b" both listed, the final "b" gets the colour of "b".
    if (hit != lookup.end())
      for (size_t i = p; i < e; i++) c[i] = wordColor[hit->second].rgb();
  }
  return c;
}

void ZubText::Quiet() {
  // at most one repaint every 20 ms, so that a program changing the text
  // all the time still shows it
  if (updatesEnabled()) setUpdatesEnabled(false);
  // A timer already running is left alone. Starting it again would push its end back at each
  // change, and a steady stream of changes would keep the screen frozen.
  if (!repaint->isActive()) repaint->start();
}

void ZubText::Recolour() { highlighter->rehighlight(); }

// Slots 0 to 3 colour the word lists, 4 the special characters, 5 the background and 6 the plain
// text. Only the low 8 bits of each component count, so 256 becomes 0. The background returns
// early because no format depends on it; plain text needs Recolour because its colour is written
// into the formats as well.
void ZubText::SetColors(int slot, int r, int g, int b) {
  QColor c(r & 255, g & 255, b & 255);
  if (slot >= 0 && slot <= 3) {
    wordColor[slot] = c;
  } else if (slot == 4) {
    charColor = c;
  } else if (slot == 5) {
    QPalette p = palette();
    p.setColor(QPalette::Base, c);
    setPalette(p);
    viewport()->update();
    return;
  } else if (slot == 6) {
    textColor = c;
    QPalette p = palette();
    p.setColor(QPalette::Text, c);
    setPalette(p);
  }
  Recolour();
}

// Puts the text in place of the selection and completes it when it is a single byte that continues
// a listed word. The two positions are set only when the result is true; they are byte offsets in
// the whole text and enclose the part that was not typed.
bool ZubText::Insert(const std::string &text, long &completionStart, long &completionEnd) {
  changed = true;
  // one insertion replacing the selection, so that Qt merges typing into
  // one undo step
  QTextCursor c = textCursor();
  std::string insert = text;
  bool completed = false;
  if (text.size() == 1 && autoCompletion && !autoCompleteWords.empty()) {
    // the word typed so far ends at the caret and starts after the nearest
    // blank, tab or newline: only the caret's line is read
    QTextBlock block = document()->findBlock(c.selectionStart());
    std::string line = platform_to_bytes(block.text().left(c.selectionStart() - block.position()));
    long offset = (long)line.size();  // counted from the line's start
    long q = offset - 1;
    while (q >= 0 && line[(size_t)q] != ' ' && line[(size_t)q] != '\t') q--;
    // offset - q is the length of the word with the new byte included. With autoCompleteStart 2,
    // typing "i" after "pr" at the start of a line gives 2 - (-1) = 3, so completion is tried.
    if (offset - q > autoCompleteStart) {
      std::string prefix = line.substr((size_t)(q + 1)) + text;
      for (const std::string &w : autoCompleteWords) {
        // The first word in list order that begins with the prefix wins, and case matters here
        // whatever caseSensitive says.
        if (w.size() < prefix.size() || w.compare(0, prefix.size(), prefix) != 0) continue;
        long lineStart = ByteOf(block.position());
        // For "print" and the typed "pri" this inserts "int", and the range becomes 3 to 5 from
        // the line's start, the "nt". When the word is already complete the range is empty.
        insert = w.substr((size_t)(offset - q - 1));
        completionStart = lineStart + offset + 1;
        completionEnd = lineStart + q + 1 + (long)w.size();
        completed = true;
        break;
      }
    }
  }
  c.insertText(platform_from_bytes(insert));
  setTextCursor(c);
  return completed;
}

void ZubText::SetText(const std::string &text) {
  changed = true;
  // setPlainText also resets the undo history, so neither this nor TextClear, which comes through
  // here, can be undone.
  setPlainText(platform_from_bytes(text));
}

// Qt brings both pasted and dropped text through here, so the changed flag is set for the two in
// one place.
void ZubText::insertFromMimeData(const QMimeData *source) {
  changed = true;
  QPlainTextEdit::insertFromMimeData(source);
}

void ZubText::ApplyTextWidth() {
  // The viewport's width already lacks the right margin, so the margin is added back to get the
  // full width. With a viewport of 500, a margin of 100 and textWidth 400, the new margin is 200;
  // a second call finds 400 + 200 and sets 200 again, so repeated calls do not drift.
  int w = viewport()->width() + viewportMargins().right();
  setViewportMargins(0, 0, textWidth > 0 && textWidth < w ? w - textWidth : 0, 0);
}

void ZubText::resizeEvent(QResizeEvent *e) {
  QPlainTextEdit::resizeEvent(e);
  if (textWidth > 0) ApplyTextWidth();
}

// Moves to just before the nearest separator on the left: in "foo bar" from 7 to 3, then to 0.
// With shift the end of the selection becomes the anchor, so it grows leftwards. Indexes into
// Text() serve as document positions, so the two must correspond one to one.
void ZubText::WordLeft(bool shift) {
  QString t = Text();
  QTextCursor c = textCursor();
  int s = c.selectionStart(), e = c.selectionEnd();
  int pos = s - 1;
  while (pos >= 0 && !separator(t[pos])) pos--;
  if (pos < 0) pos = 0;
  c.setPosition(shift ? e : pos);
  c.setPosition(pos, QTextCursor::KeepAnchor);
  setTextCursor(c);
  ensureCursorVisible();
}

void ZubText::WordRight(bool shift) {
  QString t = Text();
  QTextCursor c = textCursor();
  int s = c.selectionStart(), e = c.selectionEnd();
  // Starting one past the selection lets a caret that stands on a separator get away from it. At
  // the end of the text this is size + 1, which the clamp below brings back. In "foo bar" the
  // caret goes from 0 to 3 and, with the extra step, to 4.
  int pos = e + 1;
  while (pos < t.size() && !separator(t[pos])) pos++;
  if (pos > t.size()) pos = (int)t.size();
  c.setPosition(shift ? s : pos);
  c.setPosition(pos, QTextCursor::KeepAnchor);
  // then the ordinary right arrow, one further
  c.movePosition(QTextCursor::Right, shift ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor);
  setTextCursor(c);
  ensureCursorVisible();
}

void ZubText::keyPressEvent(QKeyEvent *e) {
  std::string bytes;
  int code, mods;
  if (!platform_key(e, bytes, code, mods) || bytes.empty()) {
    QPlainTextEdit::keyPressEvent(e);
    return;
  }
  QTextCursor c = textCursor();
  bool shift = mods & MOD_SHIFT, ctrl = mods & MOD_CONTROL;
  unsigned char b = (unsigned char)bytes[0];
  // a read-only editor moves the caret and selects, nothing more
  bool moves = b == 28 || b == 29 || b == 1 || b == 4 || b == 11 || b == 12 || b == 30 || b == 31;
  // This has to come before the switch: the cases below set changed and insert through a text
  // cursor, which pays no heed to the read-only state.
  if (isReadOnly() && !moves) {
    QPlainTextEdit::keyPressEvent(e);
    return;
  }
  switch (b) {
    case 1: case 4: case 5: case 11: case 12: case 16: case 27: case 30: case 31:
      QPlainTextEdit::keyPressEvent(e);
      return;
    case 8:
      // At position 0 without a selection there is nothing to remove, so the flag stays as it is.
      if (!(c.hasSelection() == false && c.position() == 0)) changed = true;
      QPlainTextEdit::keyPressEvent(e);
      return;
    case 127:
      // characterCount includes the final paragraph separator, so the last caret position is one
      // less; there, too, nothing can be removed without a selection.
      if (!(c.hasSelection() == false && c.position() == document()->characterCount() - 1)) changed = true;
      QPlainTextEdit::keyPressEvent(e);
      return;
    case 10: {
      // a plain newline (never Qt's line separator), indented like the
      // line it ends when auto-indent is on
      changed = true;
      QString indent;
      if (autoIndent) {
        QString line = c.block().text();
        int i = 0;
        // Only blanks before the caret are copied. With the caret at column 2 of a line indented
        // by 4, the new line gets 2 and the other 2 move down with the rest, which makes 4 again.
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t') && i < c.selectionStart() - c.block().position())
          i++;
        indent = line.left(i);
      }
      c.insertText("\n" + indent);
      setTextCursor(c);
      ensureCursorVisible();
      return;
    }
    case 28:
      if (ctrl) WordLeft(shift);
      else QPlainTextEdit::keyPressEvent(e);
      return;
    case 29:
      if (ctrl) WordRight(shift);
      else QPlainTextEdit::keyPressEvent(e);
      return;
    default: break;
  }
  // The first byte of a character beyond ASCII is above 127, so such characters pass this test
  // too; Insert merely never completes them, as they are longer than one byte.
  if (!(mods & (MOD_CONTROL | MOD_COMMAND)) && b >= 32) {
    // typed text: inserted here so a single byte may be completed, the
    // completed rest selected so that the next byte replaces it
    long cs = 0, ce = 0;
    if (Insert(bytes, cs, ce)) SelectBytes(cs, ce);
    ensureCursorVisible();
    return;
  }
  if (b == 9 && !(mods & (MOD_CONTROL | MOD_COMMAND))) {
    changed = true;
    QPlainTextEdit::keyPressEvent(e);
    return;
  }
  // shortcuts: changed only when they changed the text
  QString before = Text();
  QPlainTextEdit::keyPressEvent(e);
  if (Text() != before) changed = true;
}

// ------------------------------------------------------------ the family's methods

namespace {

// The result is never null: a missing editor ends in the exception, so the functions given to
// with_editor use their pointer unchecked.
ZubText *editor(ZubApplication *app, const char *id) {
  if (ZubText *t = app->FindWidget<ZubText>(id)) return t;
  throw gui_type_error(id ? id : "", "TEXTEDIT");
}

// Finds the editor and runs f on it inside platform_call. An f without a result is taken for a
// change and held back by Quiet; one with a result is run without it. The decltype only names the
// call to f, so its null pointer is never used.
template <class F>
auto with_editor(ZubApplication *app, const char *id, F f) -> decltype(f((ZubText *)nullptr)) {
  typedef decltype(f((ZubText *)nullptr)) R;
  if constexpr (std::is_void<R>::value) {
    platform_call([&] {
      ZubText *t = editor(app, id);
      t->Quiet();
      f(t);
    });
  } else {
    R r{};
    platform_call([&] { r = f(editor(app, id)); });
    return r;
  }
}

std::string trimmed(const std::string &s) {
  size_t a = s.find_first_not_of(" \t"), b = s.find_last_not_of(" \t");
  return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

// "system-plain", "system-fixed", "system-bold", or family, style, size
void set_font(ZubText *t, const char *spec) {
  std::string s = spec ? spec : "";
  QFont f = t->font();
  if (s.find(',') == std::string::npos) {
    if (!strcasecmp(s.c_str(), "system-plain"))
      f = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    else if (!strcasecmp(s.c_str(), "system-fixed"))
      f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    else if (!strcasecmp(s.c_str(), "system-bold")) {
      f = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
      f.setBold(true);
    } else
      throw GuiError("Unknown option");
  } else {
    size_t c1 = s.find(',');
    QString family = QString::fromStdString(trimmed(s.substr(0, c1)));
    // An unknown family leaves the font wholly unchanged and raises no error, unlike an unknown
    // name without a comma.
    if (!QFontDatabase::hasFamily(family)) return;
    f.setFamily(family);
    // The style name of the old font would otherwise be carried over to the new family.
    f.setStyleName(QString());
    size_t c2 = s.find(',', c1 + 1);
    if (c2 != std::string::npos) {
      QString style = QString::fromStdString(trimmed(s.substr(c1 + 1, c2 - c1 - 1)));
      bool known = false;
      for (const QString &st : QFontDatabase::styles(family))
        if (!st.compare(style, Qt::CaseInsensitive)) {
          style = st;
          known = true;
        }
      if (known) {
        f.setStyleName(style);
        size_t c3 = s.find(',', c2 + 1);
        // The size is in pixels and rounded, so "12.6" gives 13. Text that is no number reads as 0
        // and keeps the present size.
        double size = atof(trimmed(s.substr(c2 + 1, c3 == std::string::npos ? std::string::npos : c3 - c2 - 1)).c_str());
        if (size > 0 && size < 10000) f.setPixelSize((int)std::lround(size));
      }
    }
  }
  t->setFont(f);
}

// the text range of line n (from 1), false when there is none
bool line_range(ZubText *t, int n, long &start, long &end) {
  if (n < 1) return false;
  QTextBlock b = t->document()->findBlockByNumber(n - 1);
  if (!b.isValid()) return false;
  QString all = t->Text();
  start = platform_utf8_length(all, b.position());
  end = platform_utf8_length(all, b.position() + b.length() - 1);
  return true;
}

int line_of_byte(ZubText *t, long byte) {
  return t->document()->findBlock((int)t->PosOf(byte)).blockNumber();
}

}  // namespace

void TextEditPart::TextEdit(double l, double t, double r, double b, const char *id, int scrollbars,
               const char *view) {
  ZubView *v = app.FindView(view, "VIEW");
  ZubWindow *win = v->window;
  if (!win) throw GuiError("Unable to lock window");
  uint32_t mode = (scrollbars == 0 || win->layout == -1) ? FOLLOW_ALL : (uint32_t)win->layout;
  std::string name = id ? id : "";
  platform_call([&] {
    ZubText *e = new ZubText(v, PRect(l, t, r, b), QString::fromStdString(name));
    e->resizingMode = mode;
    // 0 gives no scrollbar, 1 a vertical one, 2 a horizontal one and 3 both; other values act like
    // 1.
    e->hasVertical = scrollbars != 0 && scrollbars != 2;
    e->hasHorizontal = scrollbars == 2 || scrollbars == 3;
    e->setVerticalScrollBarPolicy(e->hasVertical ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    e->setHorizontalScrollBarPolicy(e->hasHorizontal ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    if (scrollbars == 0) e->setFrameShape(QFrame::NoFrame);
    e->show();
  });
}

void TextEditPart::TextAdd(const char *id, const char *text) {
  with_editor(&app, id, [&](ZubText *t) {
    // The positions go unread: a single byte may be completed here as well, but its rest is not
    // selected and the caret ends up after it.
    long cs, ce;
    t->Insert(text ? text : "", cs, ce);
  });
}

void TextEditPart::TextSet(const char *id, const char *option) {
  with_editor(&app, id, [&](ZubText *t) {
    if (has_word(option, "Cut")) t->cut();
    else if (has_word(option, "Copy")) t->copy();
    else if (has_word(option, "Paste")) t->paste();
    else if (has_word(option, "Clear")) t->textCursor().removeSelectedText();
    else if (has_word(option, "Select-All")) t->selectAll();
    else if (has_word(option, "Undo")) {
      long before = t->ByteLength();
      t->undo();
      if (t->ByteLength() > before) t->changed = true;
    } else
      throw GuiError("Unknown option");
  });
}

void TextEditPart::TextSet(const char *id, const char *option, int n) {
  with_editor(&app, id, [&](ZubText *t) {
    // Insert tests with ">", so n is stored one lower: with n = 3, completion starts at the third
    // byte of a word.
    if (has_word(option, "autocomplete-start")) t->autoCompleteStart = (long)n - 1;
    else if (has_word(option, "has-autocompletion")) t->autoCompletion = n != 0;
    else if (has_word(option, "autoindent")) t->autoIndent = n != 0;
    else if (has_word(option, "wordwrap")) t->setLineWrapMode(n ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    else if (has_word(option, "editable")) t->setReadOnly(n == 0);
    else if (has_word(option, "color-case-sensitive")) t->caseSensitive = n != 0;
    else if (has_word(option, "tabwidth")) t->setTabStopDistance(n < 0 ? 0 : n);
    else if (has_word(option, "textwidth")) {
      // ApplyTextWidth takes 0 for no limit, so smaller values are raised to 1.
      t->textWidth = n < 1 ? 1 : n;
      t->ApplyTextWidth();
    } else if (has_word(option, "gotoline")) {
      int count = t->document()->blockCount();
      int line = n < 1 ? 1 : n > count ? count : n;
      QTextCursor c(t->document()->findBlockByNumber(line - 1));
      t->setTextCursor(c);
      t->ensureCursorVisible();
    } else if (has_word(option, "select")) {
      long a, b;
      if (line_range(t, n, a, b)) t->SelectBytes(a, b);
    } else if (has_word(option, "changed")) t->changed = n != 0;
    else throw GuiError("Unknown option");
  });
}

void TextEditPart::TextSet(const char *id, const char *option, const char *value) {
  with_editor(&app, id, [&](ZubText *t) {
    if (has_word(option, "autocomplete")) t->autoCompleteWords.push_back(value ? value : "");
    else if (has_word(option, "font")) set_font(t, value);
    else throw GuiError("Unknown option");
  });
}

void TextEditPart::TextColor(const char *id, const char *option, const char *word) {
  with_editor(&app, id, [&](ZubText *t) {
    std::string w = word ? word : "";
    static const char *lists[4] = {"Color1", "Color2", "Color3", "Color4"};
    for (int k = 0; k < 4; k++)
      if (has_word(option, lists[k])) {
        // The new word shows once a line is coloured again, when MakeLookup sees the list's new
        // size; adding it does not recolour the text.
        t->words[k].push_back(w);
        return;
      }
    if (!has_word(option, "char-color")) throw GuiError("Unknown option");
    // Only the first byte is kept, because LineColours compares single bytes.
    if (!w.empty()) t->specialChars += w[0];
  });
}

void TextEditPart::TextColor(const char *id, const char *option, int r, int g, int b) {
  with_editor(&app, id, [&](ZubText *t) {
    // The index is passed on as the slot, so the order of these names must match the numbering in
    // SetColors.
    static const char *slotNames[7] = {"color1", "color2", "color3", "color4", "char-color", "bgcolor", "textcolor"};
    for (int k = 0; k < 7; k++)
      if (has_word(option, slotNames[k])) {
        t->SetColors(k, r, g, b);
        return;
      }
    throw GuiError("Unknown option");
  });
}

void TextEditPart::TextClear(const char *id) {
  with_editor(&app, id, [&](ZubText *t) { t->SetText(""); });
}

std::string TextEditPart::TextGet(const char *id) {
  return with_editor(&app, id, [&](ZubText *t) { return t->Utf8(); });
}

std::string TextEditPart::TextGet(const char *id, int line) {
  return with_editor(&app, id, [&](ZubText *t) {
    long a, b;
    return line_range(t, line, a, b) ? t->BytesAt(a, b) : std::string();
  });
}

std::string TextEditPart::TextGet6(const char *id, const char *option) {
  return with_editor(&app, id, [&](ZubText *t) {
    if (!has_word(option, "selection")) throw GuiError("Unknown option");
    long a, b;
    t->SelectionBytes(a, b);
    return b > 0 ? t->BytesAt(a, b) : std::string();
  });
}

int TextEditPart::TextGet(const char *id, const char *option) {
  return with_editor(&app, id, [&](ZubText *t) -> int {
    if (has_word(option, "currentline")) return t->textCursor().blockNumber() + 1;
    if (has_word(option, "vertical-scrollbar")) {
      if (!t->hasVertical) throw GuiError("TEXTEDIT has no vertical scrollbar");
      // Qt scrolls this editor by lines; the program counts pixels
      return t->verticalScrollBar()->value() * t->fontMetrics().lineSpacing();
    }
    if (has_word(option, "horizontal-scrollbar")) {
      if (!t->hasHorizontal) throw GuiError("TEXTEDIT has no horizontal scrollbar");
      return t->horizontalScrollBar()->value();
    }
    if (has_word(option, "countlines")) return t->document()->blockCount();
    if (has_word(option, "textlength")) return (int)t->ByteLength();
    if (has_word(option, "haschanged")) return t->changed ? 1 : 0;
    if (has_word(option, "cursor-position")) {
      long a, b;
      t->SelectionBytes(a, b);
      // The caret is reported as the end of the selection, in bytes rather than characters.
      return (int)b;
    }
    throw GuiError("Unknown option");
  });
}

int TextEditPart::TextGet(const char *id, const char *option, int n) {
  return with_editor(&app, id, [&](ZubText *t) -> int {
    bool width = has_word(option, "line-width");
    if (!width && !has_word(option, "line-height")) throw GuiError("Unknown option");
    // Here n counts from 0, whereas "gotoline", "select" and the text of a line count from 1.
    QTextBlock b = t->document()->findBlockByNumber(n);
    if (n < 0 || !b.isValid()) return 0;
    QFontMetricsF fm(t->document()->defaultFont());
    if (width) return (int)std::ceil(fm.horizontalAdvance(b.text()));
    return (int)std::ceil(fm.height());
  });
}

// Searches from the end of the selection and selects what it finds, so repeated calls step from
// match to match. The result is the line where the match begins, counted from 1, or -1.
int TextEditPart::TextGet(const char *id, const char *option, const char *text) {
  return with_editor(&app, id, [&](ZubText *t) -> int {
    Qt::CaseSensitivity cs;
    if (has_word(option, "case-sensitive-find")) cs = Qt::CaseSensitive;
    else if (has_word(option, "find")) cs = Qt::CaseInsensitive;
    else throw GuiError("Unknown option");
    QString needle = QString::fromStdString(text ? text : "");
    // An empty text would match at any position, so it is answered before the search.
    if (needle.isEmpty()) return -1;
    QString all = t->Text();
    QTextCursor c = t->textCursor();
    int s = c.selectionStart(), e = c.selectionEnd();
    qsizetype g = all.indexOf(needle, e, cs);
    if (g < 0) {
      // once more from the start, for matches that begin before the end of
      // the selection; the selection itself is not found again
      for (qsizetype from = 0;; from = g + 1) {
        g = all.indexOf(needle, from, cs);
        if (g < 0 || g >= e) {
          g = -1;
          break;
        }
        // In "xab" with "ab" selected, the only match is the selection itself; it is passed over,
        // the next search fails and the result is -1.
        if (!(g == s && g + needle.size() == e)) break;
      }
    }
    if (g < 0) return -1;
    long a = platform_utf8_length(all, g), b = platform_utf8_length(all, g + needle.size());
    t->SelectBytes(a, b);
    return line_of_byte(t, a) + 1;
  });
}
