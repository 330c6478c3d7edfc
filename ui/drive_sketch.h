#pragma once
// The window's pictures, drawn in the 16 colours of the classic VGA palette.

#include <QImage>

namespace kelvor {

// 150 x 150: a dimensioned cross-section of the drive. The two coils of the differential solenoid above and
// below the mid-plane as crossed rectangles on both sides of the axis, the shaft on the axis, the ring magnet
// around it (upper half blue, lower half dark red), the marks H, Δz, D1, D2, s, R1, R2 and a note on h.
QImage DriveSketch();

// 32 x 32: the program's icon, the same drive in miniature.
QImage ProgramIcon();

}  // namespace kelvor
