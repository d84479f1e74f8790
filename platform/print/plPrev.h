#pragma once
// The page canvas every report and sheet draws on (stand-in for the plPrev
// component): drawing calls in 0.1 mm from the paper's top left corner are
// recorded page by page into a print::Document, which ShowModal hands to the
// preview window (through Ui::showPreview, so tests capture it).
//
// Order of use: plSetPrinter and Title; BeginDoc; drawing calls, NewPage
// between pages; EndDoc; ShowModal.

#include "print/Document.h"
#include "print/plSetPrinter.h"

#include <QColor>
#include <QString>
#include <QStringList>
#include <memory>

enum TplLineStyle { lsSolid, lsDot };
enum TplBrushStyle { bsSolid, bsClear };
// Font styles for TplPrev::FontStyle; combine with |.
constexpr int fsNone = print::fsNone;
constexpr int fsBold = print::fsBold;
constexpr int fsItalic = print::fsItalic;
constexpr int fsUnderline = print::fsUnderline;

class TplPrev;

namespace print {
// Room a printed cell leaves between its text and the rules around it, 0.1 mm.
constexpr int kCellPad = 4;
}  // namespace print

// Measuring only: sizes of a text at the preview's current font, 0.1 mm.
class TplCanvas {
public:
    int TextWidth(const QString &text) const;
    int TextHeight(const QString &text) const;

private:
    friend class TplPrev;
    explicit TplCanvas(const TplPrev *prev) : m_prev(prev) {}
    const TplPrev *m_prev;
};

class TplPrev {
public:
    TplPrev();
    TplPrev(const TplPrev &) = delete;
    TplPrev &operator=(const TplPrev &) = delete;

    // Printer, paper and orientation; read at BeginDoc (A4 portrait without one).
    TplSetPrinter *plSetPrinter = nullptr;
    // Caption of the preview window.
    QString Title;

    // Starts a new document with one empty page.
    void BeginDoc();
    void NewPage();
    void EndDoc();
    // Shows the preview of the document (maximised, whole page, page one) and
    // returns when it is closed.
    void ShowModal();

    int PageCount() const;
    // Page being drawn, 1-based (0 before BeginDoc).
    int PageNumber() const { return PageCount(); }
    // Paper as oriented, 0.1 mm.
    int PageWidth() const;
    int PageHeight() const;
    // The document drawn so far (nullptr before BeginDoc).
    std::shared_ptr<const print::Document> Document() const { return m_doc; }

    // Drawing state; each setter has a getter of the same name.
    void FontName(const QString &name) { m_font.name = name; }
    QString FontName() const { return m_font.name; }
    void FontSize(double points) { m_font.size = points; }
    double FontSize() const { return m_font.size; }
    void FontStyle(int style) { m_font.style = style; }
    int FontStyle() const { return m_font.style; }
    // Line width in 0.1 mm; 0 is the thinnest line.
    void LineWidth(int width) { m_lineWidth = width; }
    int LineWidth() const { return m_lineWidth; }
    void LineStyle(TplLineStyle style) { m_lineStyle = style; }
    TplLineStyle LineStyle() const { return m_lineStyle; }
    void BrushColor(const QColor &color) { m_brushColor = color; }
    QColor BrushColor() const { return m_brushColor; }
    void BrushStyle(TplBrushStyle style) { m_brushStyle = style; }
    TplBrushStyle BrushStyle() const { return m_brushStyle; }

    // A line from (X1, Y1) to (X2, Y2).
    void Line(int x1, int x2, int y1, int y2);
    // A frame; FillRect: a box filled with the brush colour (no frame).
    void RectLine(int x1, int x2, int y1, int y2);
    void FillRect(int x1, int x2, int y1, int y2);
    // The outline of the ellipse inside the box, in the current pen.
    void Ellipse(int x1, int x2, int y1, int y2);

    // Text anchored at (X, Y) by one corner or middle of its box
    // (L/C/R horizontally, T/C/B vertically). TextOut is TextOutLT.
    void TextOut(int x, int y, const QString &text) { TextOutLT(x, y, text); }
    void TextOutLT(int x, int y, const QString &text);
    void TextOutCT(int x, int y, const QString &text);
    void TextOutRT(int x, int y, const QString &text);
    void TextOutLC(int x, int y, const QString &text);
    void TextOutCC(int x, int y, const QString &text);
    void TextOutRC(int x, int y, const QString &text);
    void TextOutLB(int x, int y, const QString &text);
    void TextOutCB(int x, int y, const QString &text);
    void TextOutRB(int x, int y, const QString &text);

    // Text inside the box X1..X2 × Y1..Y2: left/centre/right, top/centre/bottom.
    // The font is never shrunk and the text never clipped: fitting is the caller's.
    void TextRectLT(int x1, int x2, int y1, int y2, const QString &text);
    void TextRectCT(int x1, int x2, int y1, int y2, const QString &text);
    void TextRectRT(int x1, int x2, int y1, int y2, const QString &text);
    void TextRectLC(int x1, int x2, int y1, int y2, const QString &text);
    void TextRectCC(int x1, int x2, int y1, int y2, const QString &text);
    void TextRectRC(int x1, int x2, int y1, int y2, const QString &text);
    void TextRectLB(int x1, int x2, int y1, int y2, const QString &text);
    void TextRectCB(int x1, int x2, int y1, int y2, const QString &text);
    void TextRectRB(int x1, int x2, int y1, int y2, const QString &text);

    // The same, clipped by the box: what overhangs it is cut off (a value
    // that still does not fit its cell at the smallest size).
    void TextRectClipLT(int x1, int x2, int y1, int y2, const QString &text);
    void TextRectClipLC(int x1, int x2, int y1, int y2, const QString &text);
    void TextRectClipLB(int x1, int x2, int y1, int y2, const QString &text);
    void TextRectClipCC(int x1, int x2, int y1, int y2, const QString &text);
    void TextRectClipRC(int x1, int x2, int y1, int y2, const QString &text);

    // The same, fitted to the box: a text wider than X2 - X1 is drawn at a
    // narrower pitch of the same face and height (a horizontal scale kept in
    // its operation) so that it lies inside the box; a text that fits is drawn
    // as TextRect* draws it. The box is where the text may lie: callers leave
    // the room between it and the cell's rules.
    void TextRectFitLT(int x1, int x2, int y1, int y2, const QString &text);
    void TextRectFitCT(int x1, int x2, int y1, int y2, const QString &text);
    void TextRectFitRT(int x1, int x2, int y1, int y2, const QString &text);
    void TextRectFitLC(int x1, int x2, int y1, int y2, const QString &text);
    void TextRectFitCC(int x1, int x2, int y1, int y2, const QString &text);
    void TextRectFitRC(int x1, int x2, int y1, int y2, const QString &text);
    void TextRectFitLB(int x1, int x2, int y1, int y2, const QString &text);
    void TextRectFitCB(int x1, int x2, int y1, int y2, const QString &text);
    void TextRectFitRB(int x1, int x2, int y1, int y2, const QString &text);

    // Writes the lines of `list` as rows of `rowHeight` from (xLeft, yTop)
    // downwards (each row's text vertically centred in its row), breaking
    // lines wider than xRight - xLeft. `kinsoku` > 0 applies the Japanese
    // line-break rules, moving a break back by up to that many characters so
    // that no row starts with a closing mark or ends with an opening one.
    // Stops before a row when rowHeight × rows written exceeds |yBottom - yTop|.
    // Lines written whole are removed from `list`; the unwritten rest of a
    // line stays as its first line. Returns yTop + rowHeight × rows written.
    // `options` is accepted for the callers' sake (they give 0).
    int StringListOut(QStringList &list, int options, int kinsoku, int rowHeight, int xLeft, int xRight,
                      int yTop, int yBottom);

    // Size of `text` at the current font, 0.1 mm (rounded).
    int TextWidth(const QString &text) const;
    int TextHeight(const QString &text) const;
    // Unrounded width.
    double TextWidthF(const QString &text) const;
    TplCanvas &Canvas() { return m_canvas; }

    // Japanese line-break classes used by StringListOut.
    static bool IsNoLineStart(QChar c);
    static bool IsNoLineEnd(QChar c);

private:
    print::Page &page();
    print::Op baseOp(print::Op::Kind kind, const char *call, int x1, int x2, int y1, int y2) const;
    void shape(print::Op::Kind kind, const char *call, int x1, int x2, int y1, int y2);
    void textAt(const char *call, int x, int y, const QString &text, print::HAlign h, print::VAlign v);
    void textIn(const char *call, int x1, int x2, int y1, int y2, const QString &text, print::HAlign h,
                print::VAlign v, bool clip = false, bool fit = false);
    int breakRow(const QString &line, int start, double width, int kinsoku) const;

    std::shared_ptr<print::Document> m_doc;
    print::FontSpec m_font;
    int m_lineWidth = 0;
    TplLineStyle m_lineStyle = lsSolid;
    QColor m_brushColor = Qt::white;
    TplBrushStyle m_brushStyle = bsSolid;
    TplCanvas m_canvas;
};
