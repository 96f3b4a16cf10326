// The program's text editor: word lists and special characters coloured
// line by line, completion while typing, auto-indent, word-wise caret
// movement and the changed flag; and the textedit statements and queries.
#pragma once

#include <QColor>
#include <QTimer>

#include <string>
#include <unordered_map>
#include <vector>

#include "../bridge/textedit.h"
#include "../platform/textedit.h"

class ZubApplication;
class ZubHighlighter;

class ZubText : public PlatformTextView {
 public:
  ZubText(QWidget *parent, const PRect &frame, const QString &name);

  bool caseSensitive = false;
  bool changed = false;
  bool autoCompletion = true;
  long autoCompleteStart = 3;
  bool autoIndent = false;
  bool hasVertical = false, hasHorizontal = false;
  int textWidth = 0;  // the width the text wraps at; 0 the view's own
  QColor textColor{0, 0, 0}, charColor{200, 0, 255};
  QColor wordColor[4] = {{0, 0, 255}, {255, 0, 0}, {0, 200, 0}, {185, 185, 185}};
  std::vector<std::string> words[4];
  std::string specialChars;
  std::vector<std::string> autoCompleteWords;

  // colour slots 0-3 the word lists, 4 the special characters, 5 the
  // background, 6 the plain text
  void SetColors(int slot, int r, int g, int b);
  // the colour of every byte of one line (without its newline)
  std::vector<QRgb> LineColours(const std::string &line) const;
  // inserts at the caret, completing a single typed byte; returns whether
  // a completion was added, with the completed part in bytes
  bool Insert(const std::string &text, long &completionStart, long &completionEnd);
  void SetText(const std::string &text);
  void Recolour();
  void ApplyTextWidth();
  // Called before each change the program makes: the editor repaints
  // every 20 ms at most, not after every change.
  void Quiet();

 protected:
  void keyPressEvent(QKeyEvent *e) override;
  void insertFromMimeData(const QMimeData *source) override;
  void resizeEvent(QResizeEvent *e) override;

 private:
  // the colour slot of each listed word (lower case unless caseSensitive),
  // remade when a list grows or the case setting changes
  mutable std::unordered_map<std::string, int> lookup;
  mutable size_t lookupSizes[4] = {0, 0, 0, 0};
  mutable bool lookupCase = false, lookupMade = false;
  mutable size_t longest = 0;
  void MakeLookup() const;
  void WordLeft(bool shift);
  void WordRight(bool shift);
  ZubHighlighter *highlighter;
  QTimer *repaint;
};

// The textedit statements and functions; each finds its editor by name.
class TextEditPart : public GuiTextEdit {
 public:
  explicit TextEditPart(ZubApplication &a) : app(a) {}
  void TextEdit(double l, double t, double r, double b, const char *id, int scrollbars, const char *view) override;
  void TextAdd(const char *id, const char *text) override;
  void TextSet(const char *id, const char *option) override;
  void TextSet(const char *id, const char *option, int n) override;
  void TextSet(const char *id, const char *option, const char *value) override;
  void TextColor(const char *id, const char *option, const char *word) override;
  void TextColor(const char *id, const char *option, int r, int g, int b) override;
  void TextClear(const char *id) override;
  std::string TextGet(const char *id) override;
  std::string TextGet(const char *id, int line) override;
  std::string TextGet6(const char *id, const char *option) override;
  int TextGet(const char *id, const char *option) override;
  int TextGet(const char *id, const char *option, int n) override;
  int TextGet(const char *id, const char *option, const char *text) override;

 private:
  ZubApplication &app;
};
