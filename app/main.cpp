// Start-up: the floating-point mode, the decimal separator, the application's title, the main window and the
// event loop. The process ends with status 0 when the window closes.

#include <QApplication>
#include <cstdio>

#include "app/display_check.h"
#include "calc/fault_check.h"
#include "design/numeric_text.h"
#include "ui/EKelvor.h"
#include "ui/application_title.h"
#include "ui/window_look.h"

int main(int argc, char* argv[]) {
  if (const std::string reason = kelvor::MissingDisplayReason(); !reason.empty()) {
    std::fprintf(stderr, "kelvor: %s; the calculator needs a graphical session.\n", reason.c_str());
    return 1;
  }
  kelvor::SetCalculationFloatingPointMode();
  // Read once, before the window exists, and never again.
  const char decimalSeparator = kelvor::DecimalSeparatorFromEnvironment();

  QApplication application(argc, argv);
  // The title comes from the name the program was started by, argv[0], before any symbolic link is resolved;
  // applicationFilePath() resolves links, so it serves only where argv[0] is missing or empty.
  const QString startedAs = QApplication::arguments().value(0);
  QApplication::setApplicationName(
      kelvor::ApplicationTitle(startedAs.isEmpty() ? QApplication::applicationFilePath() : startedAs));
  kelvor::ApplyWindowLook();

  kelvor::TfmKelvor fmKelvor(decimalSeparator);
  fmKelvor.show();
  const int status = QApplication::exec();
  return status;
}
