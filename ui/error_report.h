#pragma once
// The report of an error that leaves a command: a message box owned by the application, captioned with the
// application's title, showing the error's message and a full stop, with the stop icon and OK alone.

#include <QMessageBox>
#include <QString>
#include <functional>

namespace kelvor {

struct ErrorBox {
  QString caption;
  QString text;
  QMessageBox::Icon icon = QMessageBox::Critical;
  QMessageBox::StandardButtons buttons = QMessageBox::Ok;
};

// Shows (or, in tests, records) one report.
using ErrorPresenter = std::function<void(const ErrorBox&)>;

ErrorBox MakeErrorBox(const QString& applicationTitle, const QString& message);

// The presenter the program uses: an application-modal box with no parent window, run to its OK. The box
// shows the text as plain text with no line breaks of its own; a text too long for the screen shows its
// quoted part elided in the middle, while box.text itself stays whole.
void ShowErrorBox(const ErrorBox& box);

}  // namespace kelvor
