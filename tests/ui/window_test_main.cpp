// The window tests need one QApplication for the whole run, set up as start-up sets it; offscreen unless the
// caller chose a platform.

#include <gtest/gtest.h>

#include <QApplication>

#include "ui/window_look.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("kelvor"));
  kelvor::ApplyWindowLook();  // as start-up does
  return RUN_ALL_TESTS();
}
