#include "ui/error_report.h"

namespace kelvor {

ErrorBox MakeErrorBox(const QString& applicationTitle, const QString& message) {
  ErrorBox box;
  box.caption = applicationTitle;
  box.text = message + QLatin1Char('.');
  return box;
}

void ShowErrorBox(const ErrorBox& box) {
  QMessageBox messageBox(box.icon, box.caption, box.text, box.buttons);
  messageBox.setWindowModality(Qt::ApplicationModal);
  messageBox.exec();
}

}  // namespace kelvor
