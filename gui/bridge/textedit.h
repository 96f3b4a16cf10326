// The text editor family's part of the GUI library contract: the editor
// view, its text, colouring and queries. Offsets and lengths count bytes
// of the UTF-8 text.
#pragma once

#include <string>

class GuiTextEdit {
 public:
  virtual ~GuiTextEdit() {}

  virtual void TextEdit(double l, double t, double r, double b, const char *id, int scrollbars,
                        const char *view) = 0;
  virtual void TextAdd(const char *id, const char *text) = 0;
  virtual void TextSet(const char *id, const char *option) = 0;
  virtual void TextSet(const char *id, const char *option, int n) = 0;
  virtual void TextSet(const char *id, const char *option, const char *value) = 0;
  virtual void TextColor(const char *id, const char *option, const char *word) = 0;
  virtual void TextColor(const char *id, const char *option, int r, int g, int b) = 0;
  virtual void TextClear(const char *id) = 0;
  virtual std::string TextGet(const char *id) = 0;
  virtual std::string TextGet(const char *id, int line) = 0;
  virtual std::string TextGet6(const char *id, const char *option) = 0;
  virtual int TextGet(const char *id, const char *option) = 0;
  virtual int TextGet(const char *id, const char *option, int n) = 0;
  virtual int TextGet(const char *id, const char *option, const char *text) = 0;
};
