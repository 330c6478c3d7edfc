#include "ui/drive_sketch.h"

#include <QPainter>
#include <QPainterPath>
#include <QVector>

#include "ui/window_look.h"

namespace kelvor {
namespace {

// The classic 16-colour palette.
const QRgb Black = qRgb(0, 0, 0);
const QRgb Maroon = qRgb(128, 0, 0);
const QRgb Navy = qRgb(0, 0, 128);
const QRgb Grey = qRgb(128, 128, 128);
const QRgb Silver = qRgb(192, 192, 192);
const QRgb Blue = qRgb(0, 0, 255);
const QRgb White = qRgb(255, 255, 255);
const QVector<QRgb> Palette16 = {
    Black,
    Maroon,
    qRgb(0, 128, 0),
    qRgb(128, 128, 0),
    Navy,
    qRgb(128, 0, 128),
    qRgb(0, 128, 128),
    Silver,
    Grey,
    qRgb(255, 0, 0),
    qRgb(0, 255, 0),
    qRgb(255, 255, 0),
    Blue,
    qRgb(255, 0, 255),
    qRgb(0, 255, 255),
    White,
};

// Drawn without antialiasing, so every pixel is one of the 16 colours, then stored with that colour table.
QImage ToSixteenColours(const QImage& drawn) {
  return drawn.convertToFormat(QImage::Format_Indexed8, Palette16, Qt::ThresholdDither | Qt::AvoidDither);
}

QImage Canvas(int size) {
  QImage image(size, size, QImage::Format_RGB32);
  image.fill(Silver);
  return image;
}

void CrossedRectangle(QPainter& painter, const QRect& r) {
  painter.setPen(Black);
  painter.setBrush(QColor(White));
  painter.drawRect(r);
  painter.drawLine(r.topLeft(), r.bottomRight());
  painter.drawLine(r.topRight(), r.bottomLeft());
}

void Arrowhead(QPainter& painter, QPoint tip, int dx, int dy) {
  // A small solid triangle pointing along (dx, dy), one of the four axis directions.
  QPolygon head;
  head << tip << QPoint(tip.x() - 3 * dx - 2 * dy, tip.y() - 3 * dy - 2 * dx)
       << QPoint(tip.x() - 3 * dx + 2 * dy, tip.y() - 3 * dy + 2 * dx);
  painter.setBrush(QColor(Navy));
  painter.drawPolygon(head);
}

// A dimension line between two points on one horizontal or vertical, arrows at both ends.
void Dimension(QPainter& painter, QPoint from, QPoint to) {
  painter.setPen(Navy);
  painter.drawLine(from, to);
  const int dx = (to.x() > from.x()) - (to.x() < from.x());
  const int dy = (to.y() > from.y()) - (to.y() < from.y());
  Arrowhead(painter, to, dx, dy);
  Arrowhead(painter, from, -dx, -dy);
}

void Label(QPainter& painter, QPoint baselineLeft, const QString& text) {
  painter.setPen(Black);
  painter.drawText(baselineLeft, text);
}

}  // namespace

QImage DriveSketch() {
  QImage image = Canvas(150);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setRenderHint(QPainter::TextAntialiasing, false);
  QFont font = WindowFont();
  font.setStyleStrategy(QFont::NoAntialias);
  painter.setFont(font);

  constexpr int axis = 75;         // the common axis, drawn vertically
  constexpr int midPlane = 62;     // the solenoid's centre, the middle of the gap
  constexpr int gap = 8;           // s
  constexpr int coilHeight = 34;   // H
  constexpr int r1 = 26, r2 = 48;  // the coils' radii
  constexpr int magnetOuter = 16, magnetBore = 6, magnetHalfHeight = 6;
  constexpr int shift = 6;  // the magnet's mid-plane lies dz towards the upper coil

  // Axis (dash-dot) and shaft.
  painter.setPen(QPen(QColor(Grey), 1, Qt::DashDotLine));
  painter.drawLine(axis, 4, axis, 112);
  painter.setPen(Black);
  painter.setBrush(QColor(Black));
  painter.drawRect(axis - 2, 10, 4, 96);

  // The coils: upper above the gap, lower below, each on both sides of the axis.
  const int upperTop = midPlane - gap / 2 - coilHeight;
  const int lowerTop = midPlane + gap / 2;
  for (int top : {upperTop, lowerTop}) {
    CrossedRectangle(painter, QRect(axis - r2, top, r2 - r1, coilHeight));
    CrossedRectangle(painter, QRect(axis + r1, top, r2 - r1, coilHeight));
  }

  // The solenoid's centre line and the magnet's mid-plane, carried out to the right for the dz mark.
  const int magnetMid = midPlane - shift;
  painter.setPen(QPen(QColor(Grey), 1, Qt::DotLine));
  painter.drawLine(axis - r1 + 2, midPlane, 146, midPlane);
  painter.drawLine(axis + magnetOuter + 2, magnetMid, 146, magnetMid);

  // The ring magnet around the shaft: blue over dark red, its bore showing the shaft.
  painter.setPen(Qt::NoPen);
  for (int side : {-1, 1}) {
    const int left = side < 0 ? axis - magnetOuter : axis + magnetBore;
    const int width = magnetOuter - magnetBore;
    painter.setBrush(QColor(Blue));
    painter.drawRect(left, magnetMid - magnetHalfHeight, width, magnetHalfHeight);
    painter.setBrush(QColor(Maroon));
    painter.drawRect(left, magnetMid, width, magnetHalfHeight);
  }

  // Marks. H beside the upper right coil, s across the gap on the left, dz between the two mid-planes.
  Dimension(painter, {axis + r2 + 6, upperTop}, {axis + r2 + 6, upperTop + coilHeight - 1});
  Label(painter, {axis + r2 + 10, upperTop + coilHeight / 2 + 5}, QStringLiteral("H"));
  Dimension(painter, {axis - r2 - 6, midPlane - gap / 2}, {axis - r2 - 6, midPlane + gap / 2});
  Label(painter, {axis - r2 - 14, midPlane + 4}, QStringLiteral("s"));
  Dimension(painter, {axis + r2 + 6, magnetMid}, {axis + r2 + 6, midPlane});
  Label(painter, {axis + r2 + 10, midPlane + 11}, QStringLiteral("Δz"));

  // Diameters of the magnet above, radii of the coils below.
  Dimension(painter, {axis - magnetBore, 4}, {axis + magnetBore, 4});
  Label(painter, {axis + magnetBore + 3, 9}, QStringLiteral("D1"));
  Dimension(painter, {axis - magnetOuter, 14}, {axis + magnetOuter, 14});
  Label(painter, {axis + magnetOuter + 3, 19}, QStringLiteral("D2"));
  Dimension(painter, {axis, 116}, {axis + r1, 116});
  Label(painter, {axis + r1 + 3, 121}, QStringLiteral("R1"));
  Dimension(painter, {axis, 126}, {axis + r2, 126});
  Label(painter, {axis + r2 + 3, 131}, QStringLiteral("R2"));

  Label(painter, {4, 146}, QStringLiteral("h - высота магнита"));
  painter.end();
  return ToSixteenColours(image);
}

QImage ProgramIcon(int size) {
  const int scale = size / IconGrid;
  auto cells = [scale](int left, int top, int width, int height) {
    return QRect(left * scale, top * scale, width * scale, height * scale);
  };
  QImage image = Canvas(size);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(Grey));
  QVector<QRect> coils;
  for (int top : {3, 17}) {  // the two coils, cut on both sides of the axis
    coils << cells(3, top, 7, 12) << cells(22, top, 7, 12);
  }
  for (const QRect& coil : coils) painter.drawRect(coil);
  painter.setBrush(QColor(Blue));
  painter.drawRect(cells(11, 12, 10, 3));
  painter.setBrush(QColor(Maroon));
  painter.drawRect(cells(11, 15, 10, 3));
  painter.setBrush(QColor(Black));
  painter.drawRect(cells(15, 1, 2, 30));

  if (scale > 1) {
    // Each coil's cross-section outlined and crossed, kept inside its block.
    const int line = scale / 2;
    for (const QRect& coil : coils) {
      painter.setClipRect(coil);
      painter.setPen(Qt::NoPen);
      painter.setBrush(QColor(Black));
      painter.drawRect(coil.left(), coil.top(), coil.width(), line);
      painter.drawRect(coil.left(), coil.bottom() + 1 - line, coil.width(), line);
      painter.drawRect(coil.left(), coil.top(), line, coil.height());
      painter.drawRect(coil.right() + 1 - line, coil.top(), line, coil.height());
      painter.setPen(QPen(QColor(Black), line));
      painter.drawLine(coil.topLeft(), coil.bottomRight());
      painter.drawLine(coil.topRight(), coil.bottomLeft());
    }
  }
  painter.end();
  return ToSixteenColours(image);
}

}  // namespace kelvor
