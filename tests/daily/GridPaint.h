#pragma once
// What a grid really paints: its viewport is rendered onto a device that
// records every text drawn with its place, so tests can see elided or
// clipped cells as the user would.

#include <QColor>
#include <QFont>
#include <QList>
#include <QRectF>
#include <QString>

class QTableView;

namespace daily {

struct PaintedText {
    QString text;
    QRectF box;  // advance box in viewport coordinates
    QColor color;
};

// Texts painted by the view's viewport (cells only, not the header).
QList<PaintedText> paintCells(QTableView *view);
// Texts painted by the view's horizontal header.
QList<PaintedText> paintHeader(QTableView *view);

}  // namespace daily
