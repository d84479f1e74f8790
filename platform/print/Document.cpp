/*
 * Lookups over recorded pages filter each page's op list by kind or by exact, case-sensitive text.
 * The returned pointers point into that page's ops list, so they hold only while the Page exists
 * and its list is unchanged. paperSize maps a Windows paper number to portrait dimensions.
 */
#include "print/Document.h"

namespace print {

QList<const Op *> Page::textOps() const
{
    return ofKind(Op::Text);
}

QList<const Op *> Page::ofKind(Op::Kind kind) const
{
    QList<const Op *> r;
    for (const Op &op : ops)
        if (op.kind == kind)
            r << &op;
    return r;
}

QStringList Page::texts() const
{
    QStringList r;
    for (const Op &op : ops)
        if (op.kind == Op::Text)
            r << op.text;
    return r;
}

const Op *Page::findText(const QString &text) const
{
    // Only the first text op in drawing order is returned, even when the same text was drawn more
    // than once.
    for (const Op &op : ops)
        if (op.kind == Op::Text && op.text == text)
            return &op;
    return nullptr;
}

QList<const Op *> Page::findAll(const QString &text) const
{
    QList<const Op *> r;
    for (const Op &op : ops)
        if (op.kind == Op::Text && op.text == text)
            r << &op;
    return r;
}

QStringList Document::allTexts() const
{
    QStringList r;
    // Pages are appended in order, so the texts of page 1 come before those of page 2.
    for (const Page &p : pages)
        r << p.texts();
    return r;
}

// width and height are written without a null check, so both must point to valid ints.
void paperSize(int paperNumber, int *width, int *height)
{
    switch (paperNumber) {
    case 8:  // A3
        *width = 2970, *height = 4200;
        break;
    case 11:  // A5
        *width = 1480, *height = 2100;
        break;
    case 12:  // B4 (JIS)
        *width = 2570, *height = 3640;
        break;
    case 13:  // B5 (JIS)
        *width = 1820, *height = 2570;
        break;
    // Number 9 and any unknown number, including 0 or negative ones, land here as A4.
    default:  // 9: A4
        *width = 2100, *height = 2970;
        break;
    }
}

}  // namespace print
