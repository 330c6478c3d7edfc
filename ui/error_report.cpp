#include "ui/error_report.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPointer>

namespace kelvor {
namespace {

// The widest line of text the box shows: about three lines of a message box, which wraps it. A longer line
// would make the box taller than the screen and put its OK button out of reach.
constexpr int MaxShownWidth = 1500;

// The text as the box shows it: every control character, line and paragraph separator shown as a blank, as an
// edit box shows its text. Where the text, as one line, is wider than MaxShownWidth, the quoted part
// (from the first apostrophe to the last) is elided in its middle, so that its beginning, its end and the
// rest of the message stay readable; a message without a quoted part is elided as a whole.
QString ShownText(QString text, const QFontMetrics& metrics) {
  for (QChar& c : text) {
    if (c.unicode() < 0x20 || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
      c = QLatin1Char(' ');
  }
  if (metrics.horizontalAdvance(text) <= MaxShownWidth) return text;
  const qsizetype open = text.indexOf(QLatin1Char('\''));
  const qsizetype close = text.lastIndexOf(QLatin1Char('\''));
  if (open < 0 || close <= open) return metrics.elidedText(text, Qt::ElideMiddle, MaxShownWidth);
  const QString head = text.left(open + 1);
  const QString tail = text.mid(close);
  const int room = MaxShownWidth - metrics.horizontalAdvance(head) - metrics.horizontalAdvance(tail);
  return head + metrics.elidedText(text.mid(open + 1, close - open - 1), Qt::ElideMiddle, qMax(room, 0)) +
         tail;
}

}  // namespace

ErrorBox MakeErrorBox(const QString& applicationTitle, const QString& message) {
  ErrorBox box;
  box.caption = applicationTitle;
  box.text = message + QLatin1Char('.');
  return box;
}

void ShowErrorBox(const ErrorBox& box) {
  // While the box is open every other window is disabled; afterwards the window that was active is again.
  const QPointer<QWidget> activeBefore = QApplication::activeWindow();
  QMessageBox messageBox(box.icon, box.caption, QString(), box.buttons);
  // The message is plain text: a field's text quoted in it is shown as typed, never read as markup.
  messageBox.setTextFormat(Qt::PlainText);
  messageBox.setText(ShownText(box.text, QFontMetrics(messageBox.font())));
  messageBox.setWindowModality(Qt::ApplicationModal);
  messageBox.exec();
  if (activeBefore && activeBefore->isVisible()) activeBefore->activateWindow();
}

}  // namespace kelvor
