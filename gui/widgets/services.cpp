// Desktop services: alerts that block only the program, the clipboard,
// page set-up and printing of a widget or an editor's whole text, the
// desktop's opener, the mouse pointer, desktop metrics and processes.
#include "services.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QMessageBox>
#include <QMimeData>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QScreen>
#include <QTextBlock>
#include <QTextDocument>

#include <csignal>
#include <cmath>
#include <vector>

#include "../platform/services.h"
#include "application.h"
#include "textedit.h"

// ------------------------------------------------------------ alerts

namespace {

// An alert shows what fits on a screen: the text is cut after 200 lines
// or 10000 characters, with an ellipsis, as laying out more takes minutes.
QString shown(QString t) {
  qsizetype cut = t.size() > 10000 ? 10000 : -1;
  for (qsizetype i = 0, lines = 0; i < t.size() && (cut < 0 || i < cut); i++)
    if (t[i] == '\n' && ++lines == 200) cut = i;
  if (cut < 0) return t;
  if (cut > 0 && t[cut - 1].isHighSurrogate()) cut--;
  return t.left(cut) + QChar(0x2026);
}

int run_alert(const char *text, const std::vector<std::string> &buttons, const char *type) {
  int result = (int)buttons.size();
  QMessageBox *box = nullptr;
  platform_call([&] {
    box = new QMessageBox;
    box->setWindowTitle("Alert!");
    box->setTextFormat(Qt::PlainText);  // shown as written, never as markup
    box->setText(shown(QString::fromStdString(text ? text : "")));
    if (has_word(type, "info")) box->setIcon(QMessageBox::Information);
    else if (has_word(type, "idea")) box->setIcon(QMessageBox::Information);
    else if (has_word(type, "warning")) box->setIcon(QMessageBox::Warning);
    else if (has_word(type, "stop")) box->setIcon(QMessageBox::Critical);
    else box->setIcon(QMessageBox::NoIcon);
    QPushButton *last = nullptr;
    for (size_t i = 0; i < buttons.size(); i++) {
      // an "&" is shown, not taken for a shortcut mark
      QString label = QString::fromStdString(buttons[i]).replace("&", "&&");
      last = box->addButton(label, QMessageBox::ActionRole);
      last->setProperty("zubButton", (int)i + 1);
    }
    // the last button is the default and answers Escape and the close box
    box->setDefaultButton(last);
    box->setEscapeButton(last);
  });
  platform_run_dialog(box, [&](QDialog *d, int) {
    QAbstractButton *b = static_cast<QMessageBox *>(d)->clickedButton();
    if (b) result = b->property("zubButton").toInt();
  });
  return result;
}

}  // namespace

void ServicesPart::CreateAlert(const char *text, const char *button, const char *type) {
  run_alert(text, {button ? button : ""}, type);
}

int ServicesPart::NewAlert(const char *text, const char *b1, const char *b2, const char *b3, const char *type) {
  std::vector<std::string> buttons = {b1 ? b1 : ""};
  if (b2 && *b2) buttons.push_back(b2);
  if (b3 && *b3) buttons.push_back(b3);
  return run_alert(text, buttons, type);
}

// ------------------------------------------------------------ clipboard

void ServicesPart::ClipboardCopy(const char *text) {
  std::string t = text ? text : "";
  platform_call([&] {
    QGuiApplication::clipboard()->setText(QString::fromStdString(t));
  });
}

std::string ServicesPart::ClipboardPaste() {
  std::string out;
  platform_call([&] {
    out = QGuiApplication::clipboard()->text().toStdString();
  });
  return out;
}

// ------------------------------------------------------------ printing

namespace {

// Where a job goes without a printer: a PDF file named for the job.
QString pdf_name(const char *title) {
  QString t = QString::fromStdString(title ? title : "");
  QString out;
  for (QChar c : t) out += (c.isLetterOrNumber() || c == '-' || c == '_' || c == '.') ? c : QChar('_');
  if (out.isEmpty() || out.startsWith('.')) out.prepend("print");
  return out + ".pdf";
}

void default_output(QPrinter &p, const char *title) {
  if (QPrinterInfo::availablePrinterNames().isEmpty()) {
    p.setOutputFormat(QPrinter::PdfFormat);
    p.setOutputFileName(QDir::current().absoluteFilePath(pdf_name(title)));
  }
}

// Answers the page set-up dialog for `p`: true when confirmed.
bool page_setup(QPrinter &p) {
  QPageSetupDialog *d = nullptr;
  platform_call([&] { d = new QPageSetupDialog(&p); });
  bool ok = false;
  platform_run_dialog(d, [&](QDialog *, int r) { ok = r == QDialog::Accepted; });
  return ok;
}

// The editor's text in a document of its own, wrapped at `width`, with
// the editor's font and colours.
void copy_editor(ZubText *t, QTextDocument &doc, double width) {
  doc.setDocumentMargin(0);
  doc.setDefaultFont(t->font());
  // the blocks as the editor has them: a carriage return stays the mark
  // it is on the screen rather than becoming another line
  doc.setPlainText(t->document()->toRawText());
  doc.setTextWidth(width);
  QTextBlock from = t->document()->begin();
  for (QTextBlock to = doc.begin(); to.isValid() && from.isValid(); to = to.next(), from = from.next()) {
    for (const QTextLayout::FormatRange &r : from.layout()->formats()) {
      QTextCursor c(&doc);
      c.setPosition(to.position() + r.start);
      c.setPosition(to.position() + r.start + r.length, QTextCursor::KeepAnchor);
      c.mergeCharFormat(r.format);
    }
  }
}

}  // namespace

void ServicesPart::PrinterConfig(const char *file) {
  QPrinter *p = nullptr;
  platform_call([&] {
    p = new QPrinter(QPrinter::HighResolution);
    default_output(*p, "");
  });
  if (page_setup(*p)) platform_call([&] { platform_write_page_settings(file ? file : "", *p); });
  platform_call([&] { delete p; });
}

int ServicesPart::Printer(const char *title, const char *file, const char *view) {
  std::unique_ptr<QPrinter> printer;
  std::string settings, path = file ? file : "";
  // read here, not on the GUI thread: the file may be slow to open
  int status = platform_load_page_settings(path, settings) ? 0 : 1;
  platform_call([&] {
    printer.reset(new QPrinter(QPrinter::HighResolution));
    printer->setDocName(QString::fromStdString(title ? title : ""));
    default_output(*printer, title);
    if (status == 0) status = platform_apply_page_settings(path, settings, *printer);
  });
  if (status == 1 && !page_setup(*printer)) status = 1;
  else if (status == 1) status = 0;
  int result = status;
  platform_call([&] {
    if (status != 0) return;
    QWidget *w = app.FindWidget(view);
    if (!w) {
      result = 3;
      return;
    }
    if (PlatformScrollView *s = dynamic_cast<PlatformScrollView *>(w))
      if (s->target) w = s->target;
    ZubText *text = dynamic_cast<ZubText *>(w);
    // screen pixels to printer pixels: the printed size stays the one on
    // the screen
    double scale = printer->resolution() / (double)(w->logicalDpiY() > 0 ? w->logicalDpiY() : 96);
    QRectF paint = printer->pageLayout().paintRectPixels(printer->resolution());
    double pageW = std::floor(paint.width() / scale), pageH = std::floor(paint.height() / scale);
    if (pageW < 1) pageW = 1;
    if (pageH < 1) pageH = 1;
    QTextDocument doc;
    double contentH = std::ceil(w->height()), contentW = w->width();
    if (text) {
      // the whole text, wrapped within the page, pages of whole lines
      double width = std::min((double)text->viewport()->width(), pageW);
      copy_editor(text, doc, width);
      contentW = width;
      contentH = doc.documentLayout()->documentSize().height();
      QTextLayout *first = doc.begin().layout();
      double lineH = first && first->lineCount() > 0 ? first->lineAt(0).height() : 0;
      if (lineH > 0 && lineH <= pageH) pageH = std::floor(pageH / lineH) * lineH;
    }
    int pages = std::max(1, (int)std::ceil(contentH / pageH - 1e-9));
    int firstPage = printer->fromPage() > 0 ? printer->fromPage() : 1;
    int lastPage = printer->toPage() > 0 ? std::min(pages, printer->toPage()) : pages;
    if (lastPage < firstPage) {
      result = 4;
      return;
    }
    QPainter painter;
    if (!painter.begin(printer.get())) {
      result = 5;
      return;
    }
    for (int page = firstPage; page <= lastPage; page++) {
      if (page > firstPage && !printer->newPage()) {
        result = 5;
        break;
      }
      double top = (page - 1) * pageH;
      double band = std::min(pageH, contentH - top);
      painter.save();
      painter.scale(scale, scale);
      painter.translate(0, -top);
      QRectF clip(0, top, std::min(contentW, pageW), band);
      painter.setClipRect(clip);
      if (text)
        doc.drawContents(&painter, clip);
      else
        w->render(&painter, QPoint(0, (int)top), QRegion(clip.toAlignedRect()));
      painter.restore();
    }
    if (!painter.end() && result == 0) result = 5;
  });
  platform_call([&] { printer.reset(); });
  return result;
}

// ------------------------------------------------------------ launching and the pointer

void ServicesPart::Launch(const char *path) { platform_open(path ? path : ""); }

namespace {

// Shows the pointer again at the first mouse move after "Obscure".
class Unobscure;
// the filter of an "Obscure" not yet undone by a move
Unobscure *obscured;

class Unobscure : public QObject {
 public:
  bool eventFilter(QObject *, QEvent *e) override {
    if (e->type() == QEvent::MouseMove) {
      QGuiApplication::restoreOverrideCursor();
      qApp->removeEventFilter(this);
      obscured = nullptr;
      deleteLater();
    }
    return false;
  }
};

bool pointer_hidden;

}  // namespace

void ServicesPart::MouseSet(const char *option) {
  if (!has_word(option, "Hide") && !has_word(option, "Show") && !has_word(option, "Obscure"))
    throw GuiError("Unknown option");
  platform_call([&] {
    if (has_word(option, "Hide")) {
      if (!pointer_hidden) QGuiApplication::setOverrideCursor(Qt::BlankCursor);
      pointer_hidden = true;
    } else if (has_word(option, "Show")) {
      while (QGuiApplication::overrideCursor()) QGuiApplication::restoreOverrideCursor();
      pointer_hidden = false;
      // a later move must not undo a later "Hide"
      if (obscured) {
        qApp->removeEventFilter(obscured);
        obscured->deleteLater();
        obscured = nullptr;
      }
    } else if (!obscured) {
      QGuiApplication::setOverrideCursor(Qt::BlankCursor);
      obscured = new Unobscure;
      qApp->installEventFilter(obscured);
    }
  });
}

// ------------------------------------------------------------ desktop metrics

int ServicesPart::DeskbarParam(const char *key) {
  QRect g, a;
  platform_call([&] {
    if (QScreen *s = QGuiApplication::primaryScreen()) {
      g = s->geometry();
      a = s->availableGeometry();
    }
  });
  // The task bar is the widest strip the desktop keeps from the windows;
  // without one, a bar of no height along the top stands in.
  int top = a.top() - g.top(), bottom = g.bottom() - a.bottom(), left = a.left() - g.left(),
      right = g.right() - a.right();
  int position = 2;
  QRect bar(g.left(), g.top(), g.width(), 0);
  int widest = std::max(std::max(top, bottom), std::max(left, right));
  if (widest > 0) {
    if (widest == top) position = 2, bar = QRect(g.left(), g.top(), g.width(), top);
    else if (widest == bottom) position = 5, bar = QRect(g.left(), a.bottom() + 1, g.width(), bottom);
    else if (widest == left) position = 1, bar = QRect(g.left(), g.top(), left, g.height());
    else position = 3, bar = QRect(a.right() + 1, g.top(), right, g.height());
  }
  if (has_word(key, "position")) return position;
  if (has_word(key, "expanded")) return 1;
  if (has_word(key, "width")) return bar.width();
  if (has_word(key, "height")) return bar.height();
  if (has_word(key, "x")) return bar.left();
  if (has_word(key, "y")) return bar.top();
  return 0;
}

// ------------------------------------------------------------ threads and processes

int ServicesPart::ThreadKill(const char *option, int id) {
  bool thread = has_word(option, "threadid");
  if (!thread && !has_word(option, "teamid")) throw GuiError("Unknown Option");
  // A thread of the interpreter cannot end alone without ending it all:
  // only processes this program started are ended, and for a thread id
  // only such a process's main thread.
  if (thread && platform_own_thread(id)) return 0;
  if (!platform_started_here(id)) return 0;
  return kill(id, SIGTERM) == 0 ? 1 : 0;
}

int ServicesPart::ThreadGet(const char *option, const char *name) {
  bool thread = has_word(option, "threadid");
  if (!thread && !has_word(option, "teamid")) throw GuiError("Unknown Option");
  std::string n = name ? name : "";
  return (int)(thread ? platform_thread_named(n) : platform_process_with(n));
}
