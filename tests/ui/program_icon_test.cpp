// The program's icon: the window's 32-pixel picture, kept pixel for pixel, and the larger renderings of the
// same drawing that the desktop's software centre shows.

#include <gtest/gtest.h>

#include <QImage>
#include <map>
#include <string>

#include "ui/drive_sketch.h"

namespace kelvor {
namespace {

// The 32-pixel icon, one letter a pixel: '.' silver ground, 'g' grey coils, 'b' blue and 'r' dark red magnet,
// '#' black shaft.
// clang-format off
const char* const Icon32[IconGrid] = {
    "................................",
    "...............##...............",
    "...............##...............",
    "...ggggggg.....##.....ggggggg...",
    "...ggggggg.....##.....ggggggg...",
    "...ggggggg.....##.....ggggggg...",
    "...ggggggg.....##.....ggggggg...",
    "...ggggggg.....##.....ggggggg...",
    "...ggggggg.....##.....ggggggg...",
    "...ggggggg.....##.....ggggggg...",
    "...ggggggg.....##.....ggggggg...",
    "...ggggggg.....##.....ggggggg...",
    "...ggggggg.bbbb##bbbb.ggggggg...",
    "...ggggggg.bbbb##bbbb.ggggggg...",
    "...ggggggg.bbbb##bbbb.ggggggg...",
    "...........rrrr##rrrr...........",
    "...........rrrr##rrrr...........",
    "...ggggggg.rrrr##rrrr.ggggggg...",
    "...ggggggg.....##.....ggggggg...",
    "...ggggggg.....##.....ggggggg...",
    "...ggggggg.....##.....ggggggg...",
    "...ggggggg.....##.....ggggggg...",
    "...ggggggg.....##.....ggggggg...",
    "...ggggggg.....##.....ggggggg...",
    "...ggggggg.....##.....ggggggg...",
    "...ggggggg.....##.....ggggggg...",
    "...ggggggg.....##.....ggggggg...",
    "...ggggggg.....##.....ggggggg...",
    "...ggggggg.....##.....ggggggg...",
    "...............##...............",
    "...............##...............",
    "................................",
};
// clang-format on

const std::map<char, QRgb> Colours = {
    {'.', qRgb(192, 192, 192)}, {'g', qRgb(128, 128, 128)}, {'b', qRgb(0, 0, 255)},
    {'r', qRgb(128, 0, 0)},     {'#', qRgb(0, 0, 0)},
};

char Letter(QRgb colour) {
  for (const auto& [letter, rgb] : Colours) {
    if (rgb == colour) return letter;
  }
  return '?';
}

std::string Row(const QImage& image, int y) {
  std::string row;
  for (int x = 0; x < image.width(); ++x) row += Letter(image.pixel(x, y));
  return row;
}

TEST(ProgramIcon, ThirtyTwoPixelsKeepsTheWindowsIconPixelForPixel) {
  const QImage icon = ProgramIcon();
  ASSERT_EQ(icon.size(), QSize(IconGrid, IconGrid));
  EXPECT_EQ(icon.format(), QImage::Format_Indexed8);
  for (int y = 0; y < IconGrid; ++y) EXPECT_EQ(Row(icon, y), Icon32[y]) << "row " << y;
  EXPECT_EQ(ProgramIcon(IconGrid), icon);
}

// Each pixel of the 32-pixel icon becomes a square block: the magnet, the shaft and the ground fill theirs in
// their own colour, and a coil's block holds its grey and the black of its outline and cross.
TEST(ProgramIcon, LargerRenderingsDrawTheSamePictureWithTheCoilsCrossed) {
  for (const int size : {64, 128}) {
    SCOPED_TRACE(size);
    const QImage icon = ProgramIcon(size);
    ASSERT_EQ(icon.size(), QSize(size, size));
    const int scale = size / IconGrid;
    int blackInCoils = 0;
    int greyInCoils = 0;
    for (int y = 0; y < size; ++y) {
      for (int x = 0; x < size; ++x) {
        const char cell = Icon32[y / scale][x / scale];
        const char pixel = Letter(icon.pixel(x, y));
        if (cell == 'g') {
          ASSERT_TRUE(pixel == 'g' || pixel == '#') << "coil pixel " << x << "," << y << " is " << pixel;
          (pixel == '#' ? blackInCoils : greyInCoils) += 1;
        } else {
          ASSERT_EQ(pixel, cell) << "pixel " << x << "," << y;
        }
      }
    }
    EXPECT_GT(blackInCoils, 0);
    EXPECT_GT(greyInCoils, blackInCoils);
  }
}

}  // namespace
}  // namespace kelvor
