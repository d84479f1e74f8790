#pragma once
// Fonts of printed pages. Texts are laid out with the font at a fixed pixel
// size of 1000 (one em) and scaled to their point size, so measuring, the
// preview, the printer and PDF agree exactly whatever the device resolution.

#include "print/Document.h"

#include <QFont>

namespace print {

// 0.1 mm per point.
constexpr double kUnitsPerPoint = 254.0 / 72.0;
// Pixel size of the layout font.
constexpr int kLayoutEm = 1000;

// Makes sure the face names the system uses resolve to the IPA fonts (kept
// when something else has mapped them already).
void ensureFontSubstitutions();

// The font at kLayoutEm pixels; scale by emUnits(spec) / kLayoutEm to draw.
QFont layoutFont(const FontSpec &spec);
// One em of the font in 0.1 mm.
inline double emUnits(const FontSpec &spec) { return spec.size * kUnitsPerPoint; }

struct TextExtent {
    double width = 0;   // advance width, 0.1 mm
    double height = 0;  // ascent + descent, 0.1 mm
    double ascent = 0;
};
TextExtent measureText(const FontSpec &spec, const QString &text);

}  // namespace print
