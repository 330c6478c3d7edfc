/*
 * String work on the path alone; a name starting with a full stop gives an empty title.
 */
#include "ui/application_title.h"

namespace kelvor {

QString ApplicationTitle(const QString& programFile) {
  const QString name = programFile.section(QLatin1Char('/'), -1).section(QLatin1Char('.'), 0, 0);
  return name.left(1) + name.mid(1).toLower();
}

}  // namespace kelvor
