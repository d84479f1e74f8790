#pragma once
// A printed document as recorded by TplPrev: pages of drawing operations in
// 0.1 mm from the paper's top left corner. The preview window, the printer
// and PDF output all render these lists; tests read them.

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

namespace print {

enum class Orientation { Portrait, Landscape };
enum class PenStyle { Solid, Dot };
enum class FillStyle { Solid, Clear };

// Where a text's bounding box is tied to its reference point or box.
enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Center, Bottom };

// Font styles; combine with |.
enum FontStyleFlag { fsNone = 0, fsBold = 1, fsItalic = 2, fsUnderline = 4 };

struct FontSpec {
    QString name;      // face name as the reports give it ("ＭＳ Ｐ明朝")
    double size = 10;  // points
    int style = fsNone;
    bool operator==(const FontSpec &o) const { return name == o.name && size == o.size && style == o.style; }
};

struct Op {
    enum Kind { Line, Rect, Fill, Text, Ellipse };
    Kind kind = Line;
    QString call;  // the drawing call that made it ("TextRectCC", "StringListOut" ...)
    // Arguments as given: Line/Rect/Fill/Ellipse/TextRect* use all four, TextOut* X1/Y1.
    int x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    // Pen and brush at the time of the call.
    int lineWidth = 0;
    PenStyle lineStyle = PenStyle::Solid;
    QColor brushColor = Qt::white;
    FillStyle brushStyle = FillStyle::Solid;
    // Text only.
    QString text;
    FontSpec font;
    HAlign hAlign = HAlign::Left;
    VAlign vAlign = VAlign::Top;
    // TextRectClip*: nothing of the text is drawn outside its box.
    bool clip = false;
    // Horizontal scale of the glyphs (1: as the font draws them). TextRectFit*
    // narrows a text wider than its box; height and face stay.
    double hScale = 1;
    // Where the text's box lands (top left, width as drawn, height), 0.1 mm.
    double left = 0, top = 0, width = 0, height = 0;
    double baseline = 0;  // y of the baseline
    double right() const { return left + width; }
    double bottom() const { return top + height; }
};

struct Page {
    QList<Op> ops;
    // Text operations in drawing order.
    QList<const Op *> textOps() const;
    QStringList texts() const;
    // First text operation with exactly this text (nullptr when none).
    const Op *findText(const QString &text) const;
    QList<const Op *> findAll(const QString &text) const;
    bool hasText(const QString &text) const { return findText(text) != nullptr; }
    // Lines (and frames / fills) in drawing order.
    QList<const Op *> ofKind(Op::Kind kind) const;
};

struct Document {
    QString title;        // the preview window's caption
    QString printerName;  // chosen by TplSetPrinter; empty: the default printer
    int paperNumber = 9;  // Windows paper numbers: 9 = A4
    Orientation orientation = Orientation::Portrait;
    int width = 2100;     // paper in 0.1 mm as oriented
    int height = 2970;
    QList<Page> pages;

    int pageCount() const { return pages.size(); }
    // Texts of every page, page after page.
    QStringList allTexts() const;
};

// Paper size in 0.1 mm (portrait) for a Windows paper number; A4 for unknown numbers.
void paperSize(int paperNumber, int *width, int *height);

}  // namespace print
