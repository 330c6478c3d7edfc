#pragma once

#include <QFont>

namespace kelvor {

// Where Debian's fonts-wine package puts its free "MS Sans Serif" (bitmap strikes of 13, 16 and 20 pixels,
// Cyrillic included). Fontconfig does not index that folder, so the program loads the file itself.
inline constexpr const char* WindowFontFile = "/usr/share/wine/fonts/ms_sans_serif.ttf";

// The window's font: "MS Sans Serif" at 11 pixels (a text height of 13), or Liberation Sans at 11 pixels when
// the font file is missing. Loads the file into the application's font database on first use; needs a
// QGuiApplication.
QFont WindowFont();

// True when WindowFont() is the real "MS Sans Serif" and not the fallback.
bool HasWindowFontFile();

// The look of the whole application, set once at start-up before any window exists: the classic "Windows"
// style (group box captions sit on the frame line, which the layout's positions assume), the window font for
// every widget and message box, and the program's icon.
void ApplyWindowLook();

}  // namespace kelvor
