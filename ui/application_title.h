#pragma once

#include <QString>

namespace kelvor {

// The application's title, the caption of the error report, formed from the program file's name: the folder
// is removed, the name is cut at its first full stop, and every character after the first is lower-cased
// ("/opt/x/CALC.EXE" gives "Calc", "kelvor" gives "kelvor").
QString ApplicationTitle(const QString& programFile);

}  // namespace kelvor
