// Build step: writes the program's icon at one size (drawn by the same code as the window's) to the PNG file
// that the desktop's icon theme holds. Usage: kelvor_write_icon <size> <file.png>, size a multiple of 32.

#include <QGuiApplication>
#include <charconv>
#include <cstdio>
#include <string_view>

#include "ui/drive_sketch.h"

int main(int argc, char* argv[]) {
  int size = 0;
  const std::string_view sizeText = argc == 3 ? argv[1] : "";
  const auto [end, error] = std::from_chars(sizeText.data(), sizeText.data() + sizeText.size(), size);
  if (argc != 3 || error != std::errc() || end != sizeText.data() + sizeText.size() || size <= 0 ||
      size % kelvor::IconGrid != 0) {
    std::fprintf(stderr, "usage: kelvor_write_icon <size, a multiple of %d> <file.png>\n", kelvor::IconGrid);
    return 2;
  }
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication application(argc, argv);
  return kelvor::ProgramIcon(size).save(QString::fromLocal8Bit(argv[2]), "PNG") ? 0 : 1;
}
