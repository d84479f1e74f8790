/*
 * Provides fonts and text measurement for printed pages. Every font is built at kLayoutEm pixels
 * and scaled by the em size in 0.1 mm. Metrics are cached per face and weight or slant, so
 * repeated measuring does not rebuild fonts. Font substitutions are installed once, before the
 * first font is made.
 */
#include "print/PrintFonts.h"

#include "Fonts.h"

#include <QFontMetricsF>
#include <QHash>
#include <memory>

namespace print {

void ensureFontSubstitutions()
{
    static bool done = false;
    if (done)
        return;
    // Set before installing so that later calls return at once; the substitutions happen once per
    // process.
    done = true;
    fonts::installSubstitutions();
}

QFont layoutFont(const FontSpec &spec)
{
    ensureFontSubstitutions();
    QFont f(spec.name);
    f.setPixelSize(kLayoutEm);
    f.setBold(spec.style & fsBold);
    f.setItalic(spec.style & fsItalic);
    f.setUnderline(spec.style & fsUnderline);
    // Kerning and hinting are off so advances follow the outlines rather than a device's pixel
    // grid.
    f.setKerning(false);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

TextExtent measureText(const FontSpec &spec, const QString &text)
{
    // Metrics at the layout size depend only on face and style.
    // Never freed: it must outlive the application object.
    static auto *cache = new QHash<QString, std::shared_ptr<QFontMetricsF>>;
    // Underline is left out of the key, so underlined and plain texts share one metrics object.
    const QString key = spec.name + QLatin1Char('\x1f') + QString::number(spec.style & (fsBold | fsItalic));
    auto it = cache->find(key);
    if (it == cache->end())
        it = cache->insert(key, std::make_shared<QFontMetricsF>(layoutFont(spec)));
    const QFontMetricsF &fm = **it;
    // For example, 10 pt gives 10 × 254 / 72 ≈ 35.28 units per em and k ≈ 0.0353, so an advance of
    // 1000 layout pixels is about 35.3 (3.5 mm).
    const double k = emUnits(spec) / kLayoutEm;
    TextExtent e;
    e.width = text.isEmpty() ? 0 : fm.horizontalAdvance(text) * k;
    e.ascent = fm.ascent() * k;
    e.height = (fm.ascent() + fm.descent()) * k;
    return e;
}

}  // namespace print
