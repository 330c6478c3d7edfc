/*
 * Picks the window font, then sets style, font and icon on the application; the font choice rests
 * on one cached load result.
 */
#include "ui/window_look.h"

#include <QApplication>
#include <QFontDatabase>
#include <QIcon>
#include <QPixmap>
#include <QStringList>
#include <QStyleFactory>

#include "ui/drive_sketch.h"

namespace kelvor {
namespace {

constexpr int WindowFontPixelSize = 11;

QString LoadedFamily() {
  // Initialised once, so a failed load stays an empty name and is not retried.
  static const QString family = [] {
    const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(WindowFontFile));
    // value(0) gives an empty string when the list is empty, which also leads to the fallback
    // font.
    return id < 0 ? QString() : QFontDatabase::applicationFontFamilies(id).value(0);
  }();
  return family;
}

}  // namespace

bool HasWindowFontFile() {
  return !LoadedFamily().isEmpty();
}

QFont WindowFont() {
  QFont font(HasWindowFontFile() ? LoadedFamily() : QStringLiteral("Liberation Sans"));
  font.setPixelSize(WindowFontPixelSize);
  font.setWeight(QFont::Normal);
  font.setStyle(QFont::StyleNormal);
  return font;
}

}  // namespace kelvor

namespace kelvor {

void ApplyWindowLook() {
  // A null result leaves the current style in place.
  if (QStyle* classic = QStyleFactory::create(QStringLiteral("Windows"))) QApplication::setStyle(classic);
  QApplication::setFont(WindowFont());
  QApplication::setWindowIcon(QIcon(QPixmap::fromImage(ProgramIcon())));
}

}  // namespace kelvor
