#include "ui/error_report.h"

#include <QApplication>
#include <QPointer>

namespace kelvor {

ErrorBox MakeErrorBox(const QString& applicationTitle, const QString& message) {
  ErrorBox box;
  box.caption = applicationTitle;
  box.text = message + QLatin1Char('.');
  return box;
}

void ShowErrorBox(const ErrorBox& box) {
  // While the box is open every other window is disabled; afterwards the window that was active is again.
  const QPointer<QWidget> activeBefore = QApplication::activeWindow();
  QMessageBox messageBox(box.icon, box.caption, box.text, box.buttons);
  messageBox.setWindowModality(Qt::ApplicationModal);
  messageBox.exec();
  if (activeBefore && activeBefore->isVisible()) activeBefore->activateWindow();
}

}  // namespace kelvor
