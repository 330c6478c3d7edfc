#pragma once
// The window's pictures, drawn in the 16 colours of the classic VGA palette.

#include <QImage>

namespace kelvor {

// 150 x 150: a dimensioned cross-section of the drive. The two coils of the differential solenoid above and
// below the mid-plane as crossed rectangles on both sides of the axis, the shaft on the axis, the ring magnet
// around it (upper half blue, lower half dark red), the marks H, Δz, D1, D2, s, R1, R2 and a note on h.
QImage DriveSketch();

// The program's icon is laid out on a grid of IconGrid x IconGrid cells.
inline constexpr int IconGrid = 32;

// size x size, size a positive multiple of IconGrid (32 when not given): the program's icon, the same drive
// in miniature: grey coil blocks at left and right, the magnet blue over dark red in the middle, the shaft
// black. At 32 each cell is one pixel; a larger icon draws each cell as a square of pixels and adds what only
// shows at that size, the coils' outlines and crossed cross-sections as in the sketch.
QImage ProgramIcon(int size = IconGrid);

}  // namespace kelvor
