/*
 * Records drawing calls as operations on the pages of a shared print::Document, in 0.1 mm from the
 * page's top left corner. BeginDoc sizes the document from the printer set-up and gives it one
 * empty page, and NewPage appends more. Every drawing call reaches its page through page(), which
 * starts a document when none exists. Each operation copies the current pen, brush and font
 * through baseOp. Text operations also keep their measured size, their top-left corner worked out
 * from the alignment, and their baseline. StringListOut wraps lines into rows with breakRow, which
 * bisects on measured widths and then applies the line-break rules.
 */
#include "print/plPrev.h"

#include "print/PrintFonts.h"
#include "ui/Ui.h"

#include <QtMath>
#include <cstdlib>

using print::HAlign;
using print::Op;
using print::VAlign;

// Delegates to the owning TplPrev, so every measurement uses whatever font is current at the time
// of the call.
int TplCanvas::TextWidth(const QString &text) const { return m_prev->TextWidth(text); }
int TplCanvas::TextHeight(const QString &text) const { return m_prev->TextHeight(text); }

// The canvas keeps a pointer back to this object; copying is deleted, so that pointer cannot end
// up aimed at another object's copy.
TplPrev::TplPrev() : m_canvas(this)
{
    // The font in effect until FontName, FontSize or FontStyle change it.
    m_font.name = QStringLiteral("ＭＳ 明朝");
    m_font.size = 10;
    print::ensureFontSubstitutions();
}

// Replaces any earlier document: a document already handed out through Document() or ShowModal
// stays with its holder, and drawing continues on the new one.
void TplPrev::BeginDoc()
{
    auto doc = std::make_shared<print::Document>();
    doc->title = Title;
    // Without a printer set-up, the Document's own default paper number and orientation are kept.
    if (plSetPrinter) {
        doc->printerName = plSetPrinter->PrinterName;
        doc->paperNumber = plSetPrinter->PaperNumber();
        doc->orientation = plSetPrinter->Orientation() == poLandscape ? print::Orientation::Landscape
                                                                      : print::Orientation::Portrait;
    }
    // The paper size is read unrotated and swapped for landscape; for example, 2100 × 2970 becomes
    // a page 2970 wide and 2100 high.
    int w = 0, h = 0;
    print::paperSize(doc->paperNumber, &w, &h);
    if (doc->orientation == print::Orientation::Landscape)
        std::swap(w, h);
    doc->width = w;
    doc->height = h;
    doc->pages.append(print::Page());
    m_doc = doc;
}

void TplPrev::NewPage()
{
    // Before any BeginDoc, NewPage only starts the document, which gives one page, not two.
    if (!m_doc) {
        BeginDoc();
        return;
    }
    m_doc->pages.append(print::Page());
}

void TplPrev::EndDoc()
{
    // Starting an empty document here lets a later ShowModal or Document() show a blank page
    // rather than nothing.
    if (!m_doc)
        BeginDoc();
    m_doc->title = Title;
}

void TplPrev::ShowModal()
{
    if (!m_doc)
        BeginDoc();
    // Title is copied again, so a caption set after EndDoc still reaches the preview.
    m_doc->title = Title;
    Ui::showPreview(m_doc);
}

int TplPrev::PageCount() const { return m_doc ? m_doc->pages.size() : 0; }

// Before a document exists, the size comes from the printer set-up as oriented, or A4 portrait
// (2100 × 2970) when there is none. After BeginDoc the document's frozen size is returned, even if
// the set-up changes later.
int TplPrev::PageWidth() const
{
    if (m_doc)
        return m_doc->width;
    return plSetPrinter ? plSetPrinter->PageWidth() : 2100;
}

int TplPrev::PageHeight() const
{
    if (m_doc)
        return m_doc->height;
    return plSetPrinter ? plSetPrinter->PageHeight() : 2970;
}

print::Page &TplPrev::page()
{
    // Drawing before BeginDoc starts the document rather than losing the call.
    if (!m_doc)
        BeginDoc();
    return m_doc->pages.last();
}

// Copies the drawing state at the time of the call, so later setter calls leave operations already
// recorded unchanged. Only lsDot and bsClear map to Dot and Clear; every other value records
// Solid.
Op TplPrev::baseOp(Op::Kind kind, const char *call, int x1, int x2, int y1, int y2) const
{
    Op op;
    op.kind = kind;
    op.call = QString::fromLatin1(call);
    op.x1 = x1;
    op.x2 = x2;
    op.y1 = y1;
    op.y2 = y2;
    op.lineWidth = m_lineWidth;
    op.lineStyle = m_lineStyle == lsDot ? print::PenStyle::Dot : print::PenStyle::Solid;
    op.brushColor = m_brushColor;
    op.brushStyle = m_brushStyle == bsClear ? print::FillStyle::Clear : print::FillStyle::Solid;
    op.font = m_font;
    return op;
}

void TplPrev::shape(Op::Kind kind, const char *call, int x1, int x2, int y1, int y2)
{
    page().ops.append(baseOp(kind, call, x1, x2, y1, y2));
}

void TplPrev::Line(int x1, int x2, int y1, int y2) { shape(Op::Line, "Line", x1, x2, y1, y2); }
void TplPrev::RectLine(int x1, int x2, int y1, int y2) { shape(Op::Rect, "RectLine", x1, x2, y1, y2); }
void TplPrev::FillRect(int x1, int x2, int y1, int y2) { shape(Op::Fill, "FillRect", x1, x2, y1, y2); }
void TplPrev::Ellipse(int x1, int x2, int y1, int y2) { shape(Op::Ellipse, "Ellipse", x1, x2, y1, y2); }

// The anchor point is moved by the measured box. For example, TextOutCC at x = 1000 for a text 300
// wide gives left = 850, and top is y minus half the height. The baseline is top plus the ascent.
void TplPrev::textAt(const char *call, int x, int y, const QString &text, HAlign h, VAlign v)
{
    Op op = baseOp(Op::Text, call, x, x, y, y);
    const print::TextExtent e = print::measureText(m_font, text);
    op.text = text;
    op.hAlign = h;
    op.vAlign = v;
    op.width = e.width;
    op.height = e.height;
    op.left = h == HAlign::Left ? x : h == HAlign::Center ? x - e.width / 2 : x - e.width;
    op.top = v == VAlign::Top ? y : v == VAlign::Center ? y - e.height / 2 : y - e.height;
    op.baseline = op.top + e.ascent;
    page().ops.append(op);
}

void TplPrev::textIn(const char *call, int x1, int x2, int y1, int y2, const QString &text, HAlign h, VAlign v,
                     bool clip, bool fit)
{
    Op op = baseOp(Op::Text, call, x1, x2, y1, y2);
    op.clip = clip;
    const print::TextExtent e = print::measureText(m_font, text);
    // The box corners may come in either order; min and max normalise them before alignment.
    const double l = qMin(x1, x2), r = qMax(x1, x2), t = qMin(y1, y2), b = qMax(y1, y2);
    op.text = text;
    op.hAlign = h;
    op.vAlign = v;
    op.width = e.width;
    // Fit only ever narrows a text. A text 800 wide in a box 500 wide gets hScale 0.625 and width
    // 500, and the alignment below uses that fitted width, so the text starts at the box's left
    // edge. The height is never scaled.
    if (fit && e.width > r - l) {
        op.hScale = e.width > 0 ? (r - l) / e.width : 1;
        op.width = r - l;
    }
    op.height = e.height;
    op.left = h == HAlign::Left ? l : h == HAlign::Center ? (l + r - op.width) / 2 : r - op.width;
    op.top = v == VAlign::Top ? t : v == VAlign::Center ? (t + b - e.height) / 2 : b - e.height;
    op.baseline = op.top + e.ascent;
    page().ops.append(op);
}

void TplPrev::TextOutLT(int x, int y, const QString &s) { textAt("TextOutLT", x, y, s, HAlign::Left, VAlign::Top); }
void TplPrev::TextOutCT(int x, int y, const QString &s) { textAt("TextOutCT", x, y, s, HAlign::Center, VAlign::Top); }
void TplPrev::TextOutRT(int x, int y, const QString &s) { textAt("TextOutRT", x, y, s, HAlign::Right, VAlign::Top); }
void TplPrev::TextOutLC(int x, int y, const QString &s) { textAt("TextOutLC", x, y, s, HAlign::Left, VAlign::Center); }
void TplPrev::TextOutCC(int x, int y, const QString &s) { textAt("TextOutCC", x, y, s, HAlign::Center, VAlign::Center); }
void TplPrev::TextOutRC(int x, int y, const QString &s) { textAt("TextOutRC", x, y, s, HAlign::Right, VAlign::Center); }
void TplPrev::TextOutLB(int x, int y, const QString &s) { textAt("TextOutLB", x, y, s, HAlign::Left, VAlign::Bottom); }
void TplPrev::TextOutCB(int x, int y, const QString &s) { textAt("TextOutCB", x, y, s, HAlign::Center, VAlign::Bottom); }
void TplPrev::TextOutRB(int x, int y, const QString &s) { textAt("TextOutRB", x, y, s, HAlign::Right, VAlign::Bottom); }

// #NAME stores each method's own name as the operation's call; CLIP and FIT choose the clipped and
// fitted variants.
#define RIV2_TEXTRECT(NAME, H, V, CLIP, FIT)                                        \
    void TplPrev::NAME(int x1, int x2, int y1, int y2, const QString &s)           \
    {                                                                               \
        textIn(#NAME, x1, x2, y1, y2, s, HAlign::H, VAlign::V, CLIP, FIT);          \
    }
RIV2_TEXTRECT(TextRectLT, Left, Top, false, false)
RIV2_TEXTRECT(TextRectCT, Center, Top, false, false)
RIV2_TEXTRECT(TextRectRT, Right, Top, false, false)
RIV2_TEXTRECT(TextRectLC, Left, Center, false, false)
RIV2_TEXTRECT(TextRectCC, Center, Center, false, false)
RIV2_TEXTRECT(TextRectRC, Right, Center, false, false)
RIV2_TEXTRECT(TextRectLB, Left, Bottom, false, false)
RIV2_TEXTRECT(TextRectCB, Center, Bottom, false, false)
RIV2_TEXTRECT(TextRectRB, Right, Bottom, false, false)
RIV2_TEXTRECT(TextRectClipLT, Left, Top, true, false)
RIV2_TEXTRECT(TextRectClipLC, Left, Center, true, false)
RIV2_TEXTRECT(TextRectClipLB, Left, Bottom, true, false)
RIV2_TEXTRECT(TextRectClipCC, Center, Center, true, false)
RIV2_TEXTRECT(TextRectClipRC, Right, Center, true, false)
RIV2_TEXTRECT(TextRectFitLT, Left, Top, false, true)
RIV2_TEXTRECT(TextRectFitCT, Center, Top, false, true)
RIV2_TEXTRECT(TextRectFitRT, Right, Top, false, true)
RIV2_TEXTRECT(TextRectFitLC, Left, Center, false, true)
RIV2_TEXTRECT(TextRectFitCC, Center, Center, false, true)
RIV2_TEXTRECT(TextRectFitRC, Right, Center, false, true)
RIV2_TEXTRECT(TextRectFitLB, Left, Bottom, false, true)
RIV2_TEXTRECT(TextRectFitCB, Center, Bottom, false, true)
RIV2_TEXTRECT(TextRectFitRB, Right, Bottom, false, true)
#undef RIV2_TEXTRECT

double TplPrev::TextWidthF(const QString &text) const { return print::measureText(m_font, text).width; }
// Rounded for callers. breakRow uses the unrounded TextWidthF, so rounding errors do not build up
// across a row.
int TplPrev::TextWidth(const QString &text) const { return qRound(TextWidthF(text)); }
int TplPrev::TextHeight(const QString &text) const { return qRound(print::measureText(m_font, text).height); }

bool TplPrev::IsNoLineStart(QChar c)
{
    // Built once, on the first call. A character outside the 16-bit range never matches, because
    // the test is on a single QChar.
    static const QString chars = QStringLiteral(
        "、。，．・：；？！゛゜ヽヾゝゞ々〻ー―‐〜～…‥’”）〕］｝〉》」』】〙〗〟°′″℃％‰"
        "ぁぃぅぇぉっゃゅょゎゕゖァィゥェォッャュョヮヵヶ"
        ",.:;?!)]}%"
        "｡｣､･ｰｧｨｩｪｫｯｬｭｮﾞﾟ");
    return chars.contains(c);
}

bool TplPrev::IsNoLineEnd(QChar c)
{
    static const QString chars = QStringLiteral("‘“（〔［｛〈《「『【〘〖〝([{｢￥＄");
    return chars.contains(c);
}

// End (exclusive) of the row that starts at `start`: as many characters as fit
// in `width`, at least one, then moved back for the line-break rules.
int TplPrev::breakRow(const QString &line, int start, double width, int kinsoku) const
{
    // Each probe measures the substring from start, not a sum of character widths, so kerning and
    // pairs count as they are drawn. The 1e-6 lets a row exactly as wide as the box count as
    // fitting.
    const int n = line.size();
    auto fits = [&](int end) { return TextWidthF(line.mid(start, end - start)) <= width + 1e-6; };
    // True when index i falls between the two halves of a surrogate pair; a break is never placed
    // there.
    auto mid = [&](int i) { return i > 0 && i < n && line.at(i).isLowSurrogate(); };
    if (fits(n))
        return n;
    // Largest end that fits, by bisection over the prefix widths.
    int lo = start, hi = n;  // fits(lo) (empty), !fits(hi)
    // Takes about log2(n) measurements; lo always fits and hi never does.
    while (hi - lo > 1) {
        const int m = (lo + hi) / 2;
        if (fits(m))
            lo = m;
        else
            hi = m;
    }
    int end = lo;
    if (mid(end))
        --end;
    // A box narrower than one character still takes one character per row (two code units for a
    // pair), so StringListOut always moves forward.
    if (end <= start) {  // not even one character fits: take one anyway
        end = start + 1;
        if (mid(end))
            ++end;
        return end;
    }
    // Example: with kinsoku = 1 and room for "あいう" of "あいう。", the break would leave "。" to start
    // the next row. It moves back one, so "う。" goes down together. Moves are counted in code
    // units, so a surrogate pair uses up two.
    if (kinsoku > 0) {
        auto bad = [&](int e) { return IsNoLineStart(line.at(e)) || IsNoLineEnd(line.at(e - 1)); };
        int e = end;
        int moved = 0;
        while (e - start > 1 && moved < kinsoku && bad(e)) {
            --e;
            ++moved;
            if (mid(e)) {
                --e;
                ++moved;
            }
        }
        // When the limit or the row start is reached while the break is still bad, the measured
        // break is kept unchanged.
        if (e > start && !bad(e))
            end = e;
    }
    return end;
}

int TplPrev::StringListOut(QStringList &list, int /*options*/, int kinsoku, int rowHeight, int xLeft, int xRight,
                           int yTop, int yBottom)
{
    // The comparison is done in long long, so rowHeight × rows cannot overflow int.
    const long long limit = std::abs(yBottom - yTop);
    const double width = xRight - xLeft;
    int rows = 0;
    while (!list.isEmpty()) {
        const QString line = list.first();
        int pos = 0;
        bool full = false;
        do {
            // The test comes before each row, so a row that starts exactly at the limit is still
            // written. With a limit of 100 and rowHeight 50, rows at offsets 0, 50 and 100 are
            // written, and the third reaches past yBottom.
            if (static_cast<long long>(rowHeight) * rows > limit) {
                full = true;
                break;
            }
            // An empty line still uses up one row with nothing drawn. The do-while runs once for
            // it because pos < 0 is false.
            const int end = line.isEmpty() ? 0 : breakRow(line, pos, width, kinsoku);
            const int y = yTop + rowHeight * rows;
            if (end > pos)
                textIn("StringListOut", xLeft, xRight, y, y + rowHeight, line.mid(pos, end - pos), HAlign::Left,
                       VAlign::Center);
            ++rows;
            pos = end;
        } while (pos < line.size());
        if (full) {
            // When the space runs out before a line's first row, pos is 0 and the line stays
            // whole.
            list[0] = line.mid(pos);
            break;
        }
        list.removeFirst();
    }
    return yTop + rowHeight * rows;
}
