// Build step: writes the program's icon (drawn by the same code as the window's) to the PNG file the desktop
// entry names. Usage: kelvor_write_icon <file.png>

#include <QGuiApplication>
#include <cstdio>

#include "ui/drive_sketch.h"

int main(int argc, char* argv[]) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: kelvor_write_icon <file.png>\n");
    return 2;
  }
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication application(argc, argv);
  return kelvor::ProgramIcon().save(QString::fromLocal8Bit(argv[1]), "PNG") ? 0 : 1;
}
