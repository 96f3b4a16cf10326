// The platform's plain-text editor: a Qt plain-text view placed by frame
// and resizing mode, whose offsets and lengths count bytes of the UTF-8
// text, whatever Qt counts inside.
#pragma once

#include <QPlainTextEdit>

#include <string>

#include "views.h"

// Qt takes a carriage return for a line break; the editor keeps each one
// as this private character, shown as a mark and read back as "\r".
enum : char16_t { PLATFORM_CR = 0xE00D };
// Qt also ends a line at the paragraph separator and at its two frame
// marks (U+2029, U+FDD0, U+FDD1): the editor keeps those as the private
// characters of this table, as wide in UTF-8, and reads them back as they
// were written.
struct PlatformKept {
  char16_t written, kept;
};
inline constexpr PlatformKept platform_kept[] = {{0x2029, 0xE029}, {0xFDD0, 0xE0D0}, {0xFDD1, 0xE0D1}};
QString platform_from_bytes(const std::string &text);
std::string platform_to_bytes(QString text);
// Bytes of UTF-8 that the UTF-16 text s[0, n) takes.
long platform_utf8_length(const QString &s, qsizetype n);
// The position in s of byte offset b, held within the text; a byte inside
// a character counts as that character's start.
qsizetype platform_pos_of_byte(const QString &s, long b);

class PlatformTextView : public QPlainTextEdit, public PlatformItem {
 public:
  PlatformTextView(QWidget *parent, const PRect &frame, const QString &name);

  // the text with newlines between the lines
  QString Text() const;
  std::string Utf8() const { return platform_to_bytes(Text()); }
  long ByteLength() const;
  long ByteOf(qsizetype pos) const { return platform_utf8_length(Text(), pos); }
  qsizetype PosOf(long byte) const { return platform_pos_of_byte(Text(), byte); }
  // the selection in bytes, start before end
  void SelectionBytes(long &start, long &end) const;
  // selects the bytes [start, end) and scrolls to show them
  void SelectBytes(long start, long end);
  // the text of the bytes [start, end)
  std::string BytesAt(long start, long end) const;
};
