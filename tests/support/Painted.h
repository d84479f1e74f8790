#pragma once
// Colours as a control is painted on screen, read from a grab of its window,
// and their contrast as the accessibility guidelines define it.

#include <QColor>
#include <QHash>
#include <QImage>
#include <QWidget>
#include <cmath>

namespace testsupport {

inline double relativeLuminance(const QColor &c)
{
    auto lin = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * lin(c.redF()) + 0.7152 * lin(c.greenF()) + 0.0722 * lin(c.blueF());
}

// 1 (none) to 21 (black on white); 3 is the least for text to be read.
inline double contrastRatio(const QColor &a, const QColor &b)
{
    const double la = relativeLuminance(a), lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

inline double colourDistance(const QColor &a, const QColor &b)
{
    return std::hypot(a.red() - b.red(), a.green() - b.green(), a.blue() - b.blue());
}

struct Painted {
    QColor ground;  // the colour most of the control's text area is painted in
    QColor ink;     // within it, the colour that stands out most from that
    double contrast = 1;
};

// How `w` is painted in its window: its text area lies `margin` pixels in
// from its edges, its frame left out (a shaded face varies from row to row,
// its frame is one colour all round).
inline Painted paintedOf(QWidget *w, int margin = 4)
{
    QWidget *win = w->window();
    const QImage img = win->grab(QRect(w->mapTo(win, QPoint(0, 0)), w->size())).toImage();
    QRect inner = img.rect().adjusted(margin, margin, -margin, -margin);
    if (inner.isEmpty())
        inner = img.rect();
    QHash<QRgb, int> counts;
    for (int y = inner.top(); y <= inner.bottom(); ++y)
        for (int x = inner.left(); x <= inner.right(); ++x)
            ++counts[img.pixel(x, y)];
    Painted p;
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            p.ground = QColor(it.key());
        }
    p.ink = p.ground;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        const double r = contrastRatio(QColor(it.key()), p.ground);
        if (r > p.contrast) {
            p.contrast = r;
            p.ink = QColor(it.key());
        }
    }
    return p;
}

}  // namespace testsupport
