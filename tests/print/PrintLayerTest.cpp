// The print layer: what drawing calls record, measuring, the list writer,
// footer, preview window, PDF output, the missing-printer message and a refused job.

#include "FileSizeLimit.h"
#include "PagesOf.h"
#include "print/PageFooter.h"
#include "print/PreviewWindow.h"
#include "print/Render.h"
#include "print/plPrev.h"
#include "ui/Ui.h"

#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QLabel>
#include <QPaintEngine>
#include <QPrintEngine>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QDir>
#include <functional>
#include <gtest/gtest.h>

using print::Op;

namespace {

// The fixed-pitch face: each full-width character is one em wide, so the tests below can predict
// widths as multiples of kEm10.
const QString kMincho = QStringLiteral("ＭＳ 明朝");
// The proportional face, whose kana are narrower than an em, so no test predicts an exact width
// for it.
const QString kPMincho = QStringLiteral("ＭＳ Ｐ明朝");
// A full-width character of the fixed-pitch face is one em wide:
// 10 pt = 10 × 254 / 72 = 35.28 (0.1 mm).
constexpr double kEm10 = 10 * 254.0 / 72.0;

// The op of the latest draw call, on the last page; the document must hold at least one page with
// one op. Read it before drawing again, since a further append may move the list the reference
// points into.
const Op &lastOp(const TplPrev &prev)
{
    return prev.Document()->pages.last().ops.last();
}

// A text call and where it puts its text's top left corner.
struct TextCase {
    // The call name the op must record, which is not always the function called: the plain TextOut
    // case expects TextOutLT.
    const char *call;
    // Draws the shared text on the shared preview with the call under test.
    std::function<void(TplPrev &)> draw;
    double left;
    double top;
};

// Page one drawn at one pixel a tenth of a millimetre.
QImage renderFirstPage(const TplPrev &prev)
{
    // A grayscale page of 2100 by 2970 pixels, one per unit of a portrait page. It is filled white
    // before painting, so only drawn ink is dark.
    QImage img(2100, 2970, QImage::Format_Grayscale8);
    img.fill(Qt::white);
    QPainter painter(&img);
    print::renderPage(painter, prev.Document()->pages[0]);
    // Painting must be finished before the image is returned and read.
    painter.end();
    return img;
}

// Returns true on the first pixel darker than mid-grey (below 128) in columns x1..x2−1 and rows
// y1..y2−1; an empty range is never inked.
bool hasInk(const QImage &img, int x1, int x2, int y1, int y2)
{
    for (int y = y1; y < y2; ++y)
        for (int x = x1; x < x2; ++x)
            if (qGray(img.pixel(x, y)) < 128)
                return true;
    return false;
}

// Runs a command-line tool and returns only its standard output; exit code and errors are dropped.
// A tool that cannot start gives empty text, and one still running after 60 s gives what it wrote
// so far, so the caller's checks fail on that text.
QString run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

}  // namespace

// Every call draws the same three-em text on one page. Each recorded op must keep the measured
// width and height and put its top left corner where its anchor says. For TextOutCT at x 1000, the
// width 3 × 35.28 = 105.8 puts the left at 1000 − 52.9 = 947.1. For TextRectRB, the box's right
// 1200 and bottom 600 give a left of 1094.2 and a top of 600 − h.
TEST(PrintLayer, TextCallsAnchorTheirBoxWithoutShrinking)
{
    TplPrev prev;
    prev.BeginDoc();
    prev.FontName(kMincho);
    prev.FontSize(10);
    const QString s = QStringLiteral("あいう");  // 3 em wide
    const double w = 3 * kEm10;
    // The height is measured rather than computed, since it depends on the face's ascent and
    // descent; every case takes its vertical anchors from it.
    const double h = prev.TextHeight(s);
    ASSERT_GT(h, kEm10);  // ascent + descent

    // Points at (1000, 500); boxes 800..1200 × 400..600 (centre 1000, 500).
    const TextCase cases[] = {
        {"TextOutLT", [&](TplPrev &p) { p.TextOut(1000, 500, s); }, 1000, 500},
        {"TextOutLT", [&](TplPrev &p) { p.TextOutLT(1000, 500, s); }, 1000, 500},
        {"TextOutCT", [&](TplPrev &p) { p.TextOutCT(1000, 500, s); }, 1000 - w / 2, 500},
        {"TextOutRT", [&](TplPrev &p) { p.TextOutRT(1000, 500, s); }, 1000 - w, 500},
        {"TextOutLC", [&](TplPrev &p) { p.TextOutLC(1000, 500, s); }, 1000, 500 - h / 2},
        {"TextOutCC", [&](TplPrev &p) { p.TextOutCC(1000, 500, s); }, 1000 - w / 2, 500 - h / 2},
        {"TextOutRC", [&](TplPrev &p) { p.TextOutRC(1000, 500, s); }, 1000 - w, 500 - h / 2},
        {"TextOutLB", [&](TplPrev &p) { p.TextOutLB(1000, 500, s); }, 1000, 500 - h},
        {"TextOutCB", [&](TplPrev &p) { p.TextOutCB(1000, 500, s); }, 1000 - w / 2, 500 - h},
        {"TextOutRB", [&](TplPrev &p) { p.TextOutRB(1000, 500, s); }, 1000 - w, 500 - h},
        {"TextRectLT", [&](TplPrev &p) { p.TextRectLT(800, 1200, 400, 600, s); }, 800, 400},
        {"TextRectCT", [&](TplPrev &p) { p.TextRectCT(800, 1200, 400, 600, s); }, 1000 - w / 2, 400},
        {"TextRectRT", [&](TplPrev &p) { p.TextRectRT(800, 1200, 400, 600, s); }, 1200 - w, 400},
        {"TextRectLC", [&](TplPrev &p) { p.TextRectLC(800, 1200, 400, 600, s); }, 800, 500 - h / 2},
        {"TextRectCC", [&](TplPrev &p) { p.TextRectCC(800, 1200, 400, 600, s); }, 1000 - w / 2, 500 - h / 2},
        {"TextRectRC", [&](TplPrev &p) { p.TextRectRC(800, 1200, 400, 600, s); }, 1200 - w, 500 - h / 2},
        {"TextRectLB", [&](TplPrev &p) { p.TextRectLB(800, 1200, 400, 600, s); }, 800, 600 - h},
        {"TextRectCB", [&](TplPrev &p) { p.TextRectCB(800, 1200, 400, 600, s); }, 1000 - w / 2, 600 - h},
        {"TextRectRB", [&](TplPrev &p) { p.TextRectRB(800, 1200, 400, 600, s); }, 1200 - w, 600 - h},
        // Wider than its box: placed as it is, overhanging on both sides.
        {"TextRectCC", [&](TplPrev &p) { p.TextRectCC(980, 1020, 490, 510, s); }, 1000 - w / 2, 500 - h / 2},
        // Box given right to left, bottom to top.
        {"TextRectRB", [&](TplPrev &p) { p.TextRectRB(1200, 800, 600, 400, s); }, 1200 - w, 600 - h},
    };
    // The cases run in order on one preview, so each op checked is the one its own draw just
    // appended.
    for (const TextCase &c : cases) {
        c.draw(prev);
        const Op &op = lastOp(prev);
        SCOPED_TRACE(c.call);
        EXPECT_EQ(op.kind, Op::Text);
        EXPECT_EQ(op.call, QLatin1String(c.call));
        EXPECT_EQ(op.text, s);
        EXPECT_EQ(op.font.name, kMincho);
        EXPECT_DOUBLE_EQ(op.font.size, 10);
        // Checked within 0.01 of three em for every case, including the 980..1020 box narrower
        // than the text, so no call shrinks its text to a box.
        EXPECT_NEAR(op.width, w, 0.01);
        EXPECT_NEAR(op.height, h, 0.5);
        EXPECT_NEAR(op.left, c.left, 0.5);
        EXPECT_NEAR(op.top, c.top, 0.5);
    }
    // All twenty-one text calls land on one page; none starts a page of its own.
    EXPECT_EQ(prev.PageCount(), 1);
}

// Pen and brush settings stick to every later shape until changed. RectLine keeps width 2; the
// fill after lsSolid gets the solid style and still width 2; the clear brush reaches only the fill
// drawn after it.
TEST(PrintLayer, ShapesKeepTheirArgumentsAndThePenAndBrush)
{
    TplPrev prev;
    prev.BeginDoc();
    prev.LineWidth(3);
    prev.Line(200, 1900, 620, 620);
    prev.LineWidth(2);
    prev.LineStyle(lsDot);
    prev.RectLine(150, 2800, 300, 360);
    prev.LineStyle(lsSolid);
    prev.BrushColor(QColor(192, 192, 192));
    prev.FillRect(200, 1900, 250, 300);
    prev.BrushStyle(bsClear);
    prev.FillRect(10, 20, 30, 40);
    prev.NewPage();
    prev.FontName(kPMincho);
    prev.FontSize(9.5);
    prev.FontStyle(fsBold);
    prev.TextOut(90, 100, QStringLiteral("看護要約"));
    prev.EndDoc();

    auto doc = prev.Document();
    // NewPage before the text makes a second page.
    ASSERT_EQ(doc->pageCount(), 2);
    const auto &ops = doc->pages[0].ops;
    // Four ops for four shapes: the setter calls record none of their own, and the text went to
    // the page NewPage began.
    ASSERT_EQ(ops.size(), 4);
    struct Want {
        Op::Kind kind;
        const char *call;
        int x1, x2, y1, y2, width;
        print::PenStyle style;
    } want[] = {
        {Op::Line, "Line", 200, 1900, 620, 620, 3, print::PenStyle::Solid},
        {Op::Rect, "RectLine", 150, 2800, 300, 360, 2, print::PenStyle::Dot},
        {Op::Fill, "FillRect", 200, 1900, 250, 300, 2, print::PenStyle::Solid},
        {Op::Fill, "FillRect", 10, 20, 30, 40, 2, print::PenStyle::Solid},
    };
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(ops[i].kind, want[i].kind);
        EXPECT_EQ(ops[i].call, QLatin1String(want[i].call));
        EXPECT_EQ(QList<int>({ops[i].x1, ops[i].x2, ops[i].y1, ops[i].y2}),
                  QList<int>({want[i].x1, want[i].x2, want[i].y1, want[i].y2}));
        EXPECT_EQ(ops[i].lineWidth, want[i].width);
        EXPECT_EQ(ops[i].lineStyle, want[i].style);
    }
    // Setting a colour leaves the brush solid; bsClear shows on the later fill only.
    EXPECT_EQ(ops[2].brushColor, QColor(192, 192, 192));
    EXPECT_EQ(ops[2].brushStyle, print::FillStyle::Solid);
    EXPECT_EQ(ops[3].brushStyle, print::FillStyle::Clear);
    const Op *t = doc->pages[1].findText(QStringLiteral("看護要約"));
    ASSERT_NE(t, nullptr);
    // The font set after NewPage is kept whole on its text, face, size and style alike.
    EXPECT_EQ(t->font, (print::FontSpec{kPMincho, 9.5, fsBold}));
}

// An ellipse is recorded with its box and drawn as an outline inside it.
TEST(PrintLayer, EllipseIsAnOutlineInsideItsBox)
{
    TplPrev prev;
    prev.BeginDoc();
    prev.LineWidth(4);
    prev.Ellipse(400, 800, 1000, 1200);
    prev.EndDoc();
    const auto doc = prev.Document();
    // ofKind picks only the ellipse ops from the page's ops.
    const QList<const Op *> rings = doc->pages[0].ofKind(Op::Ellipse);
    ASSERT_EQ(rings.size(), 1);
    EXPECT_EQ(rings[0]->call, QStringLiteral("Ellipse"));
    // The box is kept as given, x1, x2, y1, y2, not turned into a centre and radii.
    EXPECT_EQ(QList<int>({rings[0]->x1, rings[0]->x2, rings[0]->y1, rings[0]->y2}), QList<int>({400, 800, 1000, 1200}));
    EXPECT_EQ(rings[0]->lineWidth, 4);

    // One pixel a tenth of a millimetre.
    QImage img(2100, 2970, QImage::Format_Grayscale8);
    img.fill(Qt::white);
    QPainter painter(&img);
    print::renderPage(painter, doc->pages[0]);
    painter.end();
    auto dark = [&](int x, int y) { return qGray(img.pixel(x, y)) < 128; };
    // The box 400..800 by 1000..1200 has its centre at 600, 1100. The 4-wide outline crosses the
    // box's left edge at mid-height and its top edge at mid-width. The centre and the point two
    // units inside the corner lie off the curve.
    EXPECT_TRUE(dark(400, 1100));   // left end
    EXPECT_TRUE(dark(600, 1000));   // top
    EXPECT_FALSE(dark(600, 1100));  // inside stays empty
    EXPECT_FALSE(dark(402, 1002));  // the box's corner is not drawn
}

// A clipped text is placed like its unclipped twin and cut at its box when
// drawn; the other calls are never clipped.
TEST(PrintLayer, ClippedTextIsCutAtItsBox)
{
    // Each clipped call must place its ten-em text (352.8 wide) as its unclipped form would, keep
    // the 200-wide box and flag the op as clipped. TextRectClipCC centres on 900, so 900 − 176.4 =
    // 723.6. TextRectClipRC ends at 1000, so 1000 − 352.8 = 647.2, and the text starts left of the
    // box.
    TplPrev prev;
    prev.BeginDoc();
    prev.FontName(kMincho);
    prev.FontSize(10);
    const QString s = QStringLiteral("あいうえおかきくけこ");  // 10 em = 353 wide
    const double h = prev.TextHeight(s);
    // Box 800..1000 × 400..600, narrower than the text.
    const TextCase cases[] = {
        {"TextRectClipLT", [&](TplPrev &p) { p.TextRectClipLT(800, 1000, 400, 600, s); }, 800, 400},
        {"TextRectClipLC", [&](TplPrev &p) { p.TextRectClipLC(800, 1000, 400, 600, s); }, 800, 500 - h / 2},
        {"TextRectClipLB", [&](TplPrev &p) { p.TextRectClipLB(800, 1000, 400, 600, s); }, 800, 600 - h},
        {"TextRectClipCC", [&](TplPrev &p) { p.TextRectClipCC(800, 1000, 400, 600, s); }, 900 - 5 * kEm10, 500 - h / 2},
        {"TextRectClipRC", [&](TplPrev &p) { p.TextRectClipRC(800, 1000, 400, 600, s); }, 1000 - 10 * kEm10, 500 - h / 2},
    };
    for (const TextCase &c : cases) {
        c.draw(prev);
        const Op &op = lastOp(prev);
        SCOPED_TRACE(c.call);
        // Each clipped call records its own name, so the rendering and the fit test can tell
        // clipped texts apart.
        EXPECT_EQ(op.call, QLatin1String(c.call));
        EXPECT_TRUE(op.clip);
        // The box is stored as given; it is what the drawing cuts at.
        EXPECT_EQ(QList<int>({op.x1, op.x2, op.y1, op.y2}), QList<int>({800, 1000, 400, 600}));
        // Clipping changes what is drawn, not what is measured: the width stays the full ten em.
        EXPECT_NEAR(op.width, 10 * kEm10, 0.01);
        EXPECT_NEAR(op.left, c.left, 0.5);
        EXPECT_NEAR(op.top, c.top, 0.5);
    }
    // The same box drawn with the unclipped call, and a plain TextOut, both record clip as false.
    prev.TextRectLC(800, 1000, 400, 600, s);
    EXPECT_FALSE(lastOp(prev).clip);
    prev.TextOut(800, 500, s);
    EXPECT_FALSE(lastOp(prev).clip);

    // Drawn at one pixel a tenth of a millimetre: the clipped text (left
    // aligned, row 400..600) stops at 1000, its unclipped twin (row
    // 1400..1600) goes on to 1153.
    TplPrev pair;
    pair.BeginDoc();
    pair.FontName(kMincho);
    pair.FontSize(10);
    pair.TextRectClipLC(800, 1000, 400, 600, s);
    pair.TextRectLC(800, 1000, 1400, 1600, s);
    pair.EndDoc();
    // Both rows are drawn on one page. 1153 is 800 + 352.8, the unclipped twin's right end.
    const QImage img = renderFirstPage(pair);
    auto inkIn = [&](int x1, int x2, int y1, int y2) { return hasInk(img, x1, x2, y1, y2); };
    EXPECT_TRUE(inkIn(800, 1000, 400, 600));
    // No ink right of the clipped box shows the cut; the twin row has ink in the same columns.
    EXPECT_FALSE(inkIn(1000, 1200, 400, 600));
    EXPECT_TRUE(inkIn(800, 1000, 1400, 1600));
    EXPECT_TRUE(inkIn(1000, 1200, 1400, 1600));
}

TEST(PrintLayer, FittedTextIsNarrowedIntoItsBoxAndDrawnSo)
{
    // Fitted calls narrow a text wider than their box through hScale, keeping face and size. A
    // narrower text is left unscaled and anchored as TextRect* anchors it. The wide text gets
    // hScale 200 / 352.8 = 0.567 and width 200, so it starts at 800 whatever the anchor. The
    // narrow one, 105.8 wide, starts at 900 − 52.9 = 847.1 when centred and at 1000 − 105.8 =
    // 894.2 when right-aligned.
    TplPrev prev;
    prev.BeginDoc();
    prev.FontName(kMincho);
    prev.FontSize(10);
    const QString wide = QStringLiteral("あいうえおかきくけこ");  // 10 em = 353 wide
    const QString narrow = QStringLiteral("あいう");               // 3 em = 106 wide
    const double h = prev.TextHeight(wide);
    // Box 800..1000 × 400..600: the wide text is narrowed to its 200, anchored
    // as its call says; the narrow one is drawn as TextRect* draws it.
    struct FitCase {
        const char *call;
        std::function<void(TplPrev &, const QString &)> draw;
        double wideLeft, narrowLeft, top;
    };
    const double n = 3 * kEm10;
    const FitCase cases[] = {
        {"TextRectFitLT", [](TplPrev &p, const QString &t) { p.TextRectFitLT(800, 1000, 400, 600, t); }, 800, 800, 400},
        {"TextRectFitCT", [](TplPrev &p, const QString &t) { p.TextRectFitCT(800, 1000, 400, 600, t); }, 800, 900 - n / 2, 400},
        {"TextRectFitRT", [](TplPrev &p, const QString &t) { p.TextRectFitRT(800, 1000, 400, 600, t); }, 800, 1000 - n, 400},
        {"TextRectFitLC", [](TplPrev &p, const QString &t) { p.TextRectFitLC(800, 1000, 400, 600, t); }, 800, 800, 500 - h / 2},
        {"TextRectFitCC", [](TplPrev &p, const QString &t) { p.TextRectFitCC(800, 1000, 400, 600, t); }, 800, 900 - n / 2, 500 - h / 2},
        {"TextRectFitRC", [](TplPrev &p, const QString &t) { p.TextRectFitRC(800, 1000, 400, 600, t); }, 800, 1000 - n, 500 - h / 2},
        {"TextRectFitLB", [](TplPrev &p, const QString &t) { p.TextRectFitLB(800, 1000, 400, 600, t); }, 800, 800, 600 - h},
        {"TextRectFitCB", [](TplPrev &p, const QString &t) { p.TextRectFitCB(800, 1000, 400, 600, t); }, 800, 900 - n / 2, 600 - h},
        {"TextRectFitRB", [](TplPrev &p, const QString &t) { p.TextRectFitRB(800, 1000, 400, 600, t); }, 800, 1000 - n, 600 - h},
    };
    // Each anchor is run with the wide text and then the narrow one, on the same page.
    for (const FitCase &c : cases) {
        SCOPED_TRACE(c.call);
        c.draw(prev, wide);
        const Op &w = lastOp(prev);
        EXPECT_EQ(w.call, QLatin1String(c.call));
        EXPECT_FALSE(w.clip);
        EXPECT_DOUBLE_EQ(w.font.size, 10);  // same face and size, narrower pitch
        EXPECT_NEAR(w.hScale, 200 / (10 * kEm10), 1e-6);
        EXPECT_NEAR(w.width, 200, 0.01);
        EXPECT_NEAR(w.left, c.wideLeft, 0.01);
        EXPECT_NEAR(w.top, c.top, 0.5);
        c.draw(prev, narrow);
        const Op &t = lastOp(prev);
        // A text that fits keeps scale 1 and its measured width; only its anchor follows the call.
        EXPECT_DOUBLE_EQ(t.hScale, 1);
        EXPECT_NEAR(t.width, n, 0.01);
        EXPECT_NEAR(t.left, c.narrowLeft, 0.5);
    }
    // Exactly as wide as the box: not touched.
    prev.TextRectFitLC(800, 800 + qRound(n), 400, 600, narrow);
    EXPECT_NEAR(lastOp(prev).hScale, 1, 0.01);
    // The plain rect call never narrows, even when its text overflows the box.
    prev.TextRectLC(800, 1000, 400, 600, wide);
    EXPECT_DOUBLE_EQ(lastOp(prev).hScale, 1);

    // The narrowed text drawn at one pixel a tenth of a millimetre fills its
    // box 800..1000 and nothing beside it; its unfitted twin runs on to 1153.
    TplPrev pair;
    pair.BeginDoc();
    // Both copies are drawn in the fixed face at 10 pt, so the unfitted one is exactly ten em
    // wide.
    pair.FontName(kMincho);
    pair.FontSize(10);
    pair.TextRectFitLC(800, 1000, 400, 600, wide);
    pair.TextRectLC(800, 1000, 1400, 1600, wide);
    pair.EndDoc();
    const QImage img = renderFirstPage(pair);
    auto inkIn = [&](int x1, int x2, int y1, int y2) { return hasInk(img, x1, x2, y1, y2); };
    // Ink near both ends of 800..1000 and none on either side shows the narrowed text spans the
    // box exactly. The unfitted twin has ink past 1000.
    EXPECT_TRUE(inkIn(800, 830, 400, 600));
    EXPECT_TRUE(inkIn(970, 1000, 400, 600));
    EXPECT_FALSE(inkIn(1000, 1200, 400, 600));
    EXPECT_FALSE(inkIn(600, 800, 400, 600));
    EXPECT_TRUE(inkIn(1000, 1150, 1400, 1600));

    // The PDF writer draws it so too: the word spans 800..1000 (80 mm..100 mm).
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("fit.pdf"));
    QString error;
    ASSERT_TRUE(print::writePdf(*pair.Document(), pdf, &error)) << error.toStdString();
    const QString html = run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    QRegularExpression word(QStringLiteral("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" "
                                           "yMax=\"([0-9.]+)\">([^<]*)</word>"));
    QList<std::pair<double, double>> spans;
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        // Only words equal to the whole ten-kana text count, so each drawn copy must come back as
        // a single word.
        if (m.captured(5) == wide)
            spans.append({m.captured(1).toDouble(), m.captured(3).toDouble()});
    }
    // spans[0] is taken as the fitted row at 400 and spans[1] as its twin at 1400.
    ASSERT_EQ(spans.size(), 2) << html.toStdString();
    // Points per unit are 72 / 254. So 800 is 226.8 pt, 1000 is 283.5 pt, and the twin's end at
    // 1152.8 is 326.8 pt, each allowed 0.6 pt.
    const double pt = 72 / 254.0;
    EXPECT_NEAR(spans[0].first, 800 * pt, 0.6);
    EXPECT_NEAR(spans[0].second, 1000 * pt, 0.6);
    EXPECT_NEAR(spans[1].second, (800 + 10 * kEm10) * pt, 0.6);
}

// No document is begun: measuring works from the font settings alone. Widths come back rounded to
// whole tenths of a millimetre. 5 × 35.28 = 176.4 gives 176, five half-width digits at 88.2 give
// 88, and at 20 pt 352.8 gives 353, which shows rounding rather than cutting off.
TEST(PrintLayer, TextWidthIsInTenthsOfAMillimetreAtTheCurrentFont)
{
    TplPrev prev;
    prev.FontName(kMincho);
    prev.FontSize(10);
    // Five full-width characters of 10 pt: 5 × 3.528 mm = 17.6 mm.
    EXPECT_EQ(prev.TextWidth(QStringLiteral("あいうえお")), 176);
    // Measuring through Canvas() must agree with the preview's own TextWidth.
    EXPECT_EQ(prev.Canvas().TextWidth(QStringLiteral("あいうえお")), 176);
    // Half-width characters are half as wide.
    EXPECT_EQ(prev.TextWidth(QStringLiteral("12345")), 88);
    EXPECT_EQ(prev.TextWidth(QString()), 0);
    prev.FontSize(20);
    EXPECT_EQ(prev.TextWidth(QStringLiteral("あいうえお")), 353);
    // The height grows with the size and exceeds one em (ascent + descent).
    const int h20 = prev.Canvas().TextHeight(QStringLiteral("あ"));
    prev.FontSize(10);
    const int h10 = prev.TextHeight(QStringLiteral("あ"));
    // h20 comes through Canvas() and h10 through the preview, so both paths must also agree on
    // height, within one unit of double.
    EXPECT_NEAR(h20, 2 * h10, 1);
    // One em at 10 pt is 35.28, so 36..45 leaves room for ascent and descent beyond it.
    EXPECT_GE(h10, 36);
    EXPECT_LE(h10, 45);
    // The proportional face sets kana narrower than the fixed one.
    prev.FontName(kPMincho);
    EXPECT_LT(prev.TextWidth(QStringLiteral("あいうえお")), 176);
    // Between 140 and 176: narrower than five em, but not by more than about a fifth.
    EXPECT_GT(prev.TextWidth(QStringLiteral("あいうえお")), 140);
}

// Each line is written into rows 43 high from Y 1000, between left 100 and right 453. That is 353
// wide, so ten full-width characters of 10 pt (352.8) fit on a row. The third argument is the most
// characters a break may move back to keep a full stop, comma, small kana or closing bracket off a
// row's start, or an opening bracket off its end; 0 turns these rules off.
TEST(PrintLayer, StringListOutBreaksLinesWithTheJapaneseRules)
{
    // 10 full-width characters of ＭＳ 明朝 10 pt fit into 353 (10 × 35.28).
    struct Case {
        const char *name;
        QString line;
        int kinsoku;
        QStringList rows;
    };
    // With count 2, the small kana and comma case must go back two, since 、 and っ may not begin a
    // row, so け leads the second row. The four closing brackets need three back so that く leads
    // the next row: with a count of 2 that is too far and the row breaks at the width, with 3 it
    // goes back.
    const Case cases[] = {
        {"plain", QStringLiteral("あいうえおかきくけこさしす"), 0,
         {QStringLiteral("あいうえおかきくけこ"), QStringLiteral("さしす")}},
        {"short line", QStringLiteral("あいう"), 2, {QStringLiteral("あいう")}},
        {"full stop without rules", QStringLiteral("あいうえおかきくけこ。さし"), 0,
         {QStringLiteral("あいうえおかきくけこ"), QStringLiteral("。さし")}},
        {"full stop pushes one character down", QStringLiteral("あいうえおかきくけこ。さし"), 2,
         {QStringLiteral("あいうえおかきくけ"), QStringLiteral("こ。さし")}},
        {"small kana and comma", QStringLiteral("あいうえおかきくけっ、さ"), 2,
         {QStringLiteral("あいうえおかきく"), QStringLiteral("けっ、さ")}},
        {"opening bracket at the end", QStringLiteral("あいうえおかきくけ「こさ」"), 1,
         {QStringLiteral("あいうえおかきくけ"), QStringLiteral("「こさ」")}},
        {"opening bracket without rules", QStringLiteral("あいうえおかきくけ「こさ」"), 0,
         {QStringLiteral("あいうえおかきくけ「"), QStringLiteral("こさ」")}},
        {"more than the count: broken at the width", QStringLiteral("あいうえおかきく」」」」さ"), 2,
         {QStringLiteral("あいうえおかきく」」"), QStringLiteral("」」さ")}},
        {"within the count", QStringLiteral("あいうえおかきく」」」」さ"), 3,
         {QStringLiteral("あいうえおかき"), QStringLiteral("く」」」」さ")}},
        {"three rows", QStringLiteral("あいうえおかきくけこさしすせそたちつてとなに"), 0,
         {QStringLiteral("あいうえおかきくけこ"), QStringLiteral("さしすせそたちつてと"), QStringLiteral("なに")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TplPrev prev;
        prev.BeginDoc();
        prev.FontName(kMincho);
        prev.FontSize(10);
        QStringList list{c.line};
        // The second argument stays 0 here, and the rows may run to 2000, far more room than any
        // case needs.
        const int y = prev.StringListOut(list, 0, c.kinsoku, 43, 100, 453, 1000, 2000);
        // Lines written whole are taken out of the list.
        EXPECT_TRUE(list.isEmpty());
        // Each written row adds 43 to the returned Y: three rows return 1129.
        EXPECT_EQ(y, 1000 + 43 * c.rows.size());
        const auto ops = prev.Document()->pages[0].textOps();
        ASSERT_EQ(ops.size(), c.rows.size());
        for (int i = 0; i < ops.size(); ++i) {
            EXPECT_EQ(ops[i]->text, c.rows[i]);
            EXPECT_EQ(ops[i]->call, QStringLiteral("StringListOut"));
            EXPECT_DOUBLE_EQ(ops[i]->left, 100);
            // Row i lies at 1000 + 43 i, its text centred in the row.
            EXPECT_NEAR(ops[i]->top + ops[i]->height / 2, 1000 + 43 * i + 21.5, 0.01);
            EXPECT_LE(ops[i]->right(), 453 + 0.01);
        }
    }
}

// Rows start while 40 × rows written ≤ the height. A height of 100 lets rows start at 0, 40 and 80
// below 1000: the first line takes two rows and the empty line the third. The returned 1120
// therefore lies past the bottom at 1100.
TEST(PrintLayer, StringListOutStopsAtTheRowLimitAndKeepsTheRest)
{
    TplPrev prev;
    prev.BeginDoc();
    prev.FontName(kMincho);
    prev.FontSize(10);
    const QString two = QStringLiteral("あいうえおかきくけこさしす");  // two rows
    QStringList list{two, QString(), two, QStringLiteral("最後")};
    // 100 high, rows 40: rows start while 40 × written ≤ 100, so three rows,
    // the last one reaching below the bottom.
    int y = prev.StringListOut(list, 0, 0, 40, 100, 453, 1000, 1100);
    EXPECT_EQ(y, 1120);
    EXPECT_EQ(prev.Document()->pages[0].texts(),
              QStringList({QStringLiteral("あいうえおかきくけこ"), QStringLiteral("さしす")}));
    // The empty line took the third row and is gone; the rest stays.
    EXPECT_EQ(list, QStringList({two, QStringLiteral("最後")}));

    // A limit that cuts a line in two keeps its unwritten rest as the first line.
    prev.NewPage();
    // Top and bottom both at 200: a height of 0 still lets one row start, since 40 × 0 ≤ 0. So the
    // line's first ten characters are written, and さしす stays as the list's first line.
    y = prev.StringListOut(list, 0, 0, 40, 100, 453, 200, 200);
    EXPECT_EQ(y, 240);
    EXPECT_EQ(list, QStringList({QStringLiteral("さしす"), QStringLiteral("最後")}));
    // The box may be given bottom to top.
    y = prev.StringListOut(list, 0, 0, 40, 100, 453, 300, 260);
    EXPECT_EQ(y, 380);
    EXPECT_TRUE(list.isEmpty());
    EXPECT_EQ(prev.Document()->pages[1].texts(),
              QStringList({QStringLiteral("あいうえおかきくけこ"), QStringLiteral("さしす"), QStringLiteral("最後")}));

    // Nothing to write: Y top.
    EXPECT_EQ(prev.StringListOut(list, 0, 2, 40, 100, 453, 700, 900), 700);
}

// The default footer sits 100 from the left and from the bottom of the landscape page, 2970 by
// 2100. The time is left at 100 and the page number right at 2870, both with bottoms at 2000, the
// time in 9 pt. A layout with yIsTop puts the number's top at its y (here 1960), right-aligned at
// its xRight, in its own size.
TEST(PrintLayer, FooterPutsTimeLeftAndPageNumberRight)
{
    TplPrev prev;
    TplSetPrinter printer;
    printer.GetPrinterInfo(false);
    printer.SetPaperNumber(9);
    printer.SetOrientation(poLandscape);
    printer.CallSetting();
    prev.plSetPrinter = &printer;
    prev.BeginDoc();
    prev.FontName(kPMincho);
    prev.FontSize(12);
    // The time is formatted with zero-padded month, day, hour, minute and second.
    const QString time = FormatPrintTime(QDateTime(QDate(2024, 6, 3), QTime(9, 5, 7)));
    EXPECT_EQ(time, QStringLiteral("2024/06/03 09:05:07"));
    PrintPageFooter(prev, time, 3);
    TPageFooterLayout top;
    top.xLeft = 120;
    top.xRight = 2860;
    top.y = 1960;
    top.yIsTop = true;
    top.fontSize = 10;
    PrintPageFooter(prev, time, 12, top);
    // Both footer calls leave the caller's 12 pt font in place afterwards.
    EXPECT_DOUBLE_EQ(prev.FontSize(), 12);

    const print::Page &page = prev.Document()->pages[0];
    const Op *t = page.findText(time);
    // The page number is printed followed by 頁.
    const Op *p = page.findText(QStringLiteral("3頁"));
    ASSERT_TRUE(t && p);
    EXPECT_EQ(t->call, QStringLiteral("TextOutLB"));
    EXPECT_DOUBLE_EQ(t->left, 100);
    EXPECT_NEAR(t->bottom(), 2000, 0.01);  // landscape: 2100 high
    EXPECT_NEAR(p->right(), 2870, 0.01);
    EXPECT_NEAR(p->bottom(), 2000, 0.01);
    EXPECT_DOUBLE_EQ(t->font.size, 9);
    const Op *p12 = page.findText(QStringLiteral("12頁"));
    ASSERT_TRUE(p12);
    EXPECT_NEAR(p12->right(), 2860, 0.01);
    EXPECT_NEAR(p12->top, 1960, 0.01);
    EXPECT_DOUBLE_EQ(p12->font.size, 10);
}

// UiScript keeps each document handed to a preview, so ShowModal returns without showing a window.
// The test then reads the document it got: title, printer name, paper number, orientation with its
// 2970 by 2100 size, and both pages' texts.
TEST(PrintLayer, ShowModalHandsTheDocumentToThePreview)
{
    UiScript script;
    TplSetPrinter printer;
    printer.PrinterName = QStringLiteral("どこかのプリンタ");
    printer.GetPrinterInfo(false);
    printer.SetPaperNumber(9);
    printer.SetOrientation(poLandscape);
    printer.CallSetting();
    TplPrev prev;
    prev.plSetPrinter = &printer;
    prev.Title = QStringLiteral("病棟別評価集計一覧");
    prev.BeginDoc();
    prev.TextOut(100, 100, QStringLiteral("一頁目"));
    prev.NewPage();
    prev.TextOut(100, 100, QStringLiteral("二頁目"));
    prev.EndDoc();
    prev.ShowModal();

    ASSERT_EQ(script.previews.size(), 1);
    const auto doc = script.previews[0];
    EXPECT_EQ(doc->title, QStringLiteral("病棟別評価集計一覧"));
    EXPECT_EQ(doc->printerName, QStringLiteral("どこかのプリンタ"));
    // The paper number set on the printer is carried into the document unchanged.
    EXPECT_EQ(doc->paperNumber, 9);
    EXPECT_EQ(doc->orientation, print::Orientation::Landscape);
    EXPECT_EQ(doc->width, 2970);
    EXPECT_EQ(doc->height, 2100);
    EXPECT_EQ(doc->allTexts(), QStringList({QStringLiteral("一頁目"), QStringLiteral("二頁目")}));

    // A new document leaves the shown one untouched.
    prev.BeginDoc();
    prev.TextOut(0, 0, QStringLiteral("次"));
    EXPECT_EQ(doc->pageCount(), 2);
    EXPECT_EQ(prev.PageCount(), 1);
}

// The window takes the document's title and opens maximised at whole-page zoom on page 0,
// labelling pages as n / total 頁. Paging clamps at the ends: three Next clicks from page 0 stop at
// page 2. Prior is disabled on the first page and Next on the last.
TEST(PrintLayer, PreviewWindowOpensOnPageOneAndPages)
{
    TplPrev prev;
    prev.Title = QStringLiteral("評価票印刷");
    prev.BeginDoc();
    for (int i = 1; i <= 3; ++i) {
        if (i > 1)
            prev.NewPage();
        prev.LineWidth(3);
        prev.RectLine(200, 1900, 250, 560);
        prev.TextOut(200, 200, QStringLiteral("頁%1").arg(i));
    }
    prev.EndDoc();

    TplPrevForm form(prev.Document());
    EXPECT_EQ(form.windowTitle(), QStringLiteral("評価票印刷"));
    EXPECT_TRUE(form.windowState() & Qt::WindowMaximized);
    EXPECT_EQ(form.Zoom(), TplPrevForm::zmWholePage);
    EXPECT_EQ(form.CurrentPage(), 0);
    EXPECT_EQ(form.lblPage->text(), QStringLiteral("1 / 3 頁"));
    EXPECT_FALSE(form.bbtnPrior->isEnabled());
    form.bbtnNextClick();
    form.bbtnNextClick();
    form.bbtnNextClick();
    EXPECT_EQ(form.CurrentPage(), 2);
    EXPECT_FALSE(form.bbtnNext->isEnabled());
    form.bbtnFirstClick();
    EXPECT_EQ(form.CurrentPage(), 0);
    form.bbtnLastClick();
    EXPECT_EQ(form.lblPage->text(), QStringLiteral("3 / 3 頁"));
    form.bbtnPriorClick();
    EXPECT_EQ(form.CurrentPage(), 1);

    // A fixed window size gives a definite whole-page scale; the 200 % zoom must scale larger than
    // it.
    form.resize(800, 900);
    const double whole = form.Scale();
    form.cmbZoom->setCurrentIndex(TplPrevForm::zm200);
    EXPECT_EQ(form.Zoom(), TplPrevForm::zm200);
    EXPECT_GT(form.Scale(), whole);
    // grab paints the window off screen; a non-null image shows the page could be painted at that
    // zoom.
    const QImage shot = form.grab().toImage();
    EXPECT_FALSE(shot.isNull());
}

// The PDF must have two A4 pages, text that pdftotext reads back where it was drawn, and a rule
// that pdftoppm renders exactly where it was drawn.
TEST(PrintLayer, PdfIsA4WithJapaneseTextAndTrueGeometry)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("sheet.pdf"));
    TplPrev prev;
    prev.Title = QStringLiteral("評価票印刷");
    prev.BeginDoc();
    prev.FontName(kPMincho);
    prev.FontSize(14);
    prev.TextOut(200, 300, QStringLiteral("重症度、医療・看護必要度"));
    prev.LineWidth(3);
    prev.Line(200, 200, 1000, 2000);
    prev.NewPage();
    prev.FontSize(11);
    prev.TextRectRC(1000, 1500, 500, 600, QStringLiteral("二頁目"));
    prev.EndDoc();
    QString error;
    ASSERT_TRUE(print::writePdf(*prev.Document(), pdf, &error)) << error.toStdString();

    const QString info = run(QStringLiteral("pdfinfo"), {pdf});
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+2")))) << info.toStdString();
    // 210 × 297 mm in whole points.
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Page size:\\s+595(\\.\\d+)? x 84[12](\\.\\d+)? pts \\(A4\\)"))))
        << info.toStdString();

    // The text comes back, its left edge at 20 mm (56.69 pt) and its top at 30 mm.
    const QString html = run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    QRegularExpression word(QStringLiteral("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" "
                                           "yMax=\"([0-9.]+)\">([^<]*)</word>"));
    QStringList words;
    double xMin = -1, xMax2 = -1;
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        words << m.captured(5);
        if (m.captured(5).startsWith(QStringLiteral("重症度")))
            xMin = m.captured(1).toDouble();
        if (m.captured(5) == QStringLiteral("二頁目"))
            xMax2 = m.captured(3).toDouble();
    }
    EXPECT_TRUE(words.contains(QStringLiteral("重症度、医療・看護必要度"))) << html.toStdString();
    EXPECT_NEAR(xMin, 200 * 72 / 254.0, 0.6);
    // 1500 units are 425.2 pt, the right edge the right-aligned text must reach.
    EXPECT_NEAR(xMax2, 1500 * 72 / 254.0, 0.6);  // right-aligned at 150 mm

    // Rendered at 254 dpi one pixel is 0.1 mm: the line at x = 200 is the dark
    // column 199..201 between y 1000 and 2000, and nothing is drawn beside it.
    const QString base = dir.filePath(QStringLiteral("page"));
    // Renders page one only, at 254 dpi, ten pixels per millimetre; -singlefile names the output
    // base.pgm with no page number.
    run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("254"), QStringLiteral("-gray"),
                                      QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                      QStringLiteral("1"), QStringLiteral("-singlefile"), pdf, base});
    QImage img(base + QStringLiteral(".pgm"));
    ASSERT_FALSE(img.isNull());
    EXPECT_NEAR(img.width(), 2100, 2);
    EXPECT_NEAR(img.height(), 2970, 2);
    auto dark = [&](int x, int y) { return qGray(img.pixel(x, y)) < 128; };
    // The 3-wide line centred on 200 inks columns 199..201. Columns 195 and 205, and rows 10
    // beyond either end of the line, stay light.
    EXPECT_TRUE(dark(200, 1500));
    EXPECT_FALSE(dark(195, 1500));
    EXPECT_FALSE(dark(205, 1500));
    EXPECT_FALSE(dark(200, 990));
    EXPECT_FALSE(dark(200, 2010));
}

TEST(PrintLayer, PreviewWritesAPdfThroughTheFileDialog)
{
    QTemporaryDir dir;
    UiScript script;
    script.fileNames.enqueue(dir.filePath(QStringLiteral("out")));
    TplPrev prev;
    prev.BeginDoc();
    prev.TextOut(100, 100, QStringLiteral("出力"));
    prev.EndDoc();
    TplPrevForm form(prev.Document());
    form.bbtnPdfClick();
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("out.pdf"))));
    // saw looks for the success message among all messages shown.
    EXPECT_TRUE(script.saw(QStringLiteral("正常に出力しました。")));

    // A folder that does not exist: a message, no crash.
    script.clear();
    script.fileNames.enqueue(dir.filePath(QStringLiteral("nowhere/out.pdf")));
    form.bbtnPdfClick();
    ASSERT_NE(script.last(), nullptr);
    EXPECT_EQ(script.last()->kind, Ui::Kind::Warning);
    EXPECT_TRUE(script.last()->text.startsWith(QStringLiteral("PDFファイル")));
    // Cancelled: nothing.
    script.clear();
    form.bbtnPdfClick();
    EXPECT_TRUE(script.messages.isEmpty());
}

// A name typed without its suffix names the file the suffix completes: an
// existing one is replaced only after a Yes; No offers the dialog again and
// leaves the old file.
TEST(PrintLayer, PdfSaveAsksBeforeReplacingTheFileTheSuffixNames)
{
    // One form is reused across the cases. Each case has a fresh folder holding an old report.pdf,
    // and a fresh script whose answer queue replies to the confirmation.
    TplPrev prev;
    prev.BeginDoc();
    prev.TextOut(100, 100, QStringLiteral("出力"));
    prev.EndDoc();
    TplPrevForm form(prev.Document());
    // Not a whole PDF, so a replacement is told apart by its %%EOF trailer, and an untouched file
    // by equal bytes.
    const QByteArray old = "%PDF-1.4 the report saved last month\n";
    auto writeOld = [&old](const QString &path) {
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write(old) == old.size();
    };
    const QString question = QStringLiteral("report.pdf は既に存在します。\r\n置き換えますか？");
    struct Case {
        const char *name;
        const char *typed;
        bool yes;
        QStringList texts;  // every message, in order
        bool replaced;
    };
    const QList<Case> cases{
        {"without the suffix, yes", "report", true, {question, QStringLiteral("正常に出力しました。")}, true},
        {"without the suffix, no", "report", false, {question}, false},
        {"with the suffix, no", "report.pdf", false, {question}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("report.pdf"));
        ASSERT_TRUE(writeOld(path));
        UiScript script;
        script.fileNames.enqueue(dir.filePath(QString::fromLatin1(c.typed)));
        script.answers.enqueue(c.yes);
        form.bbtnPdfClick();
        // texts() lists every message in order: the question, and after a Yes the success message
        // too.
        EXPECT_EQ(script.texts(), c.texts);
        ASSERT_FALSE(script.messages.isEmpty());
        // In every case the first message is the confirmation titled PDF保存.
        EXPECT_EQ(script.messages[0].kind, Ui::Kind::Confirmation);
        EXPECT_EQ(script.messages[0].caption, QStringLiteral("PDF保存"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray now = f.readAll();
        if (c.replaced)
            EXPECT_TRUE(now.startsWith("%PDF-") && now.trimmed().endsWith("%%EOF"));
        else
            EXPECT_EQ(now, old);
        // Only report.pdf is in the folder: neither a file under the bare typed name nor a
        // temporary file is left.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("report.pdf")});
    }

    // After a No the dialog comes again and another name is written.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("report.pdf"));
    ASSERT_TRUE(writeOld(path));
    UiScript script;
    // Two names are queued: the first is refused with No, the second is written.
    script.fileNames << dir.filePath(QStringLiteral("report")) << dir.filePath(QStringLiteral("report2"));
    script.answers.enqueue(false);
    form.bbtnPdfClick();
    EXPECT_EQ(script.texts(), (QStringList{question, QStringLiteral("正常に出力しました。")}));
    EXPECT_EQ(script.dialogStarts.size(), 2);
    // The second dialog starts at the file just refused.
    EXPECT_EQ(script.dialogStarts.value(1), path);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), old);
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("report2.pdf"))));
}

// A save that fails part way must warn with the path, keep the old file byte for byte and leave no
// temporary file beside it. Once writing is possible, the new report replaces the old one whole.
// Six pages of forty lines make a PDF larger than 4096 bytes, as the later size check confirms.
TEST(PrintLayer, APdfThatCannotBeWrittenWholeLeavesTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("集計.pdf"));
    const QByteArray old = "%PDF-1.4 the report saved last month\n";
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(old);
    }
    TplPrev prev;
    prev.BeginDoc();
    for (int page = 0; page < 6; ++page) {
        if (page)
            prev.NewPage();
        for (int i = 0; i < 40; ++i)
            prev.TextOut(100, 100 + i * 60, QStringLiteral("病棟 %1 頁 %2 行 看護必要度").arg(page).arg(i));
    }
    prev.EndDoc();
    TplPrevForm form(prev.Document());
    UiScript script;
    script.fileNames.enqueue(path);
    {
        // The limit object lives only in this block, so the second save below runs without it.
        const testsupport::FileSizeLimit full(4096);
        form.bbtnPdfClick();
    }
    ASSERT_NE(script.last(), nullptr);
    EXPECT_EQ(script.last()->kind, Ui::Kind::Warning);
    // The warning names the file on a second line, after CR LF.
    EXPECT_EQ(script.last()->text, QStringLiteral("PDFファイルの書き込みに失敗しました。\r\n") + path);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), old);
    // Nothing half-written beside it either.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("集計.pdf")});

    // With room to write, the new report replaces the old one whole.
    script.clear();
    script.fileNames.enqueue(path);
    form.bbtnPdfClick();
    EXPECT_TRUE(script.saw(QStringLiteral("正常に出力しました。")));
    // The file is reopened so the read sees what is on disk now.
    f.close();
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray now = f.readAll();
    EXPECT_TRUE(now.startsWith("%PDF-"));
    EXPECT_GT(now.size(), 4096);
    EXPECT_TRUE(now.trimmed().endsWith("%%EOF"));
}

namespace {

// The driver of a printer: takes the job and says at its start and at its
// end (where the job goes to the spooler) whether it was taken. Pages are
// counted, nothing is drawn.
class DriverEngine : public QPaintEngine, public QPrintEngine {
public:
    // begin returns this value; it also sets the state to Active or Error and counts the first
    // page, or none.
    bool beginOk = true;
    bool endOk = true;
    // The state reported after end, so a job can end with true yet be left in Error or Aborted.
    QPrinter::PrinterState stateAfterEnd = QPrinter::Idle;
    // One for the page begin opens plus one per newPage: a two-page job counts 2, a refused start
    // 0.
    int pages = 0;

    DriverEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}

    bool begin(QPaintDevice *) override
    {
        m_state = beginOk ? QPrinter::Active : QPrinter::Error;
        pages = beginOk ? 1 : 0;
        return beginOk;
    }
    bool end() override
    {
        m_state = stateAfterEnd;
        return endOk;
    }
    Type type() const override { return QPaintEngine::User; }
    void updateState(const QPaintEngineState &) override {}
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
    void drawImage(const QRectF &, const QImage &, const QRectF &, Qt::ImageConversionFlags) override {}
    void drawPath(const QPainterPath &) override {}
    void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
    void drawPolygon(const QPoint *, int, PolygonDrawMode) override {}
    void drawLines(const QLineF *, int) override {}
    void drawLines(const QLine *, int) override {}
    void drawRects(const QRectF *, int) override {}
    void drawRects(const QRect *, int) override {}
    void drawEllipse(const QRectF &) override {}
    void drawPoints(const QPointF *, int) override {}
    void drawTextItem(const QPointF &, const QTextItem &) override {}

    // Properties are kept as set, so the printer name stored by DriverPrinter can be read back.
    void setProperty(PrintEnginePropertyKey key, const QVariant &value) override { m_props[key] = value; }
    QVariant property(PrintEnginePropertyKey key) const override
    {
        // The resolution is always kDpi, whatever was set.
        if (key == PPK_Resolution)
            return kDpi;
        return m_props.value(key);
    }
    bool newPage() override
    {
        ++pages;
        return true;
    }
    // An abort request is refused.
    bool abort() override { return false; }
    // A4 at 1200 dpi: 210 / 25.4 × 1200 = 9921.3 gives 9921 wide, and 297 / 25.4 × 1200 =
    // 14031.496 gives 14031 high. Metrics not listed fall back to the resolution.
    int metric(QPaintDevice::PaintDeviceMetric m) const override
    {
        switch (m) {
        case QPaintDevice::PdmWidth:
            return qRound(210 / 25.4 * kDpi);
        case QPaintDevice::PdmHeight:
            return qRound(297 / 25.4 * kDpi);
        case QPaintDevice::PdmWidthMM:
            return 210;
        case QPaintDevice::PdmHeightMM:
            return 297;
        case QPaintDevice::PdmNumColors:
            return INT_MAX;
        case QPaintDevice::PdmDepth:
            return 32;
        case QPaintDevice::PdmDevicePixelRatio:
            return 1;
        case QPaintDevice::PdmDevicePixelRatioScaled:
            return int(QPaintDevice::devicePixelRatioFScale());
        default:
            return kDpi;
        }
    }
    QPrinter::PrinterState printerState() const override { return m_state; }

private:
    static constexpr int kDpi = 1200;
    QHash<int, QVariant> m_props;
    QPrinter::PrinterState m_state = QPrinter::Idle;
};

// A printer of the desktop with that driver.
class DriverPrinter : public QPrinter {
public:
    // The engine is a member, built before this body runs, so its address can be handed to
    // QPrinter as both paint and print engine. The name is stored as the engine's printer-name
    // property.
    explicit DriverPrinter(const QString &name)
    {
        setEngines(&engine, &engine);
        engine.setProperty(QPrintEngine::PPK_PrinterName, name);
    }
    DriverEngine engine;
};

}  // namespace

// A job refused at its start or at its end (the spooler refused it, the
// printer went away) is told naming the printer, and the caller sees false.
TEST(PrintLayer, AJobRefusedAtItsStartOrEndIsTold)
{
    // Each case sets how the driver answers, then checks printOn's result, the messages and the
    // pages reached. A refused start draws no page and gets the start message. A refused end, or
    // an Error or Aborted state after end, draws both pages and gets the end message. Only the job
    // taken whole returns true.
    const auto doc = testsupport::pagesOf({QStringLiteral("一頁目"), QStringLiteral("二頁目")});
    const QString started = QStringLiteral("プリンタ「病棟のプリンタ」で印刷を開始できませんでした。\r\nプリンタの設定を確認してください。");
    const QString ended = QStringLiteral("プリンタ「病棟のプリンタ」で印刷を完了できませんでした。\r\nプリンタの設定を確認してください。");
    struct Case {
        const char *name;
        bool beginOk, endOk;
        QPrinter::PrinterState after;
        bool printed;
        QStringList texts;
        int pages;
    };
    const QList<Case> cases{
        {"taken", true, true, QPrinter::Idle, true, {}, 2},
        {"refused at its start", false, true, QPrinter::Idle, false, {started}, 0},
        {"refused at its end", true, false, QPrinter::Idle, false, {ended}, 2},
        {"ended in an error", true, true, QPrinter::Error, false, {ended}, 2},
        {"aborted", true, true, QPrinter::Aborted, false, {ended}, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        UiScript script;
        DriverPrinter printer(QStringLiteral("病棟のプリンタ"));
        printer.engine.beginOk = c.beginOk;
        printer.engine.endOk = c.endOk;
        printer.engine.stateAfterEnd = c.after;
        EXPECT_EQ(print::printOn(printer, *doc), c.printed);
        EXPECT_EQ(script.texts(), c.texts);
        // Every message of every case is a warning.
        for (const UiScript::Message &m : script.messages)
            EXPECT_EQ(m.kind, Ui::Kind::Warning);
        // Pages reached show how far the job went before the refusal.
        EXPECT_EQ(printer.engine.pages, c.pages);
    }
}

TEST(PrintLayer, MissingPrinterIsToldNotCrashed)
{
    // Skipped wherever a printer is installed, since printDocument would then reach it.
    if (!QPrinterInfo::availablePrinters().isEmpty())
        GTEST_SKIP() << "a printer is installed here";
    UiScript script;
    TplPrev prev;
    prev.BeginDoc();
    prev.TextOut(100, 100, QStringLiteral("印刷"));
    prev.EndDoc();
    EXPECT_FALSE(print::printDocument(*prev.Document()));
    ASSERT_EQ(script.messages.size(), 1);
    EXPECT_EQ(script.messages[0].kind, Ui::Kind::Warning);
    EXPECT_EQ(script.messages[0].text,
              QStringLiteral("使用できるプリンタがありません。\r\nプリンタの設定を確認してください。"));
    TplPrevForm form(prev.Document());
    // The preview's print button meets the same lack of printers and adds a second message.
    form.bbtnPrintClick();
    EXPECT_EQ(script.messages.size(), 2);
}
