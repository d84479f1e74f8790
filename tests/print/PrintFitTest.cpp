// Every printed report and form drawn with its longest values: each text lies
// inside its cell, the room between the rules left and right of it, measured
// with the font its operation records and at the pitch it is drawn with.

#include "CoreDbTest.h"
#include "PrintFit.h"
#include "print/PrintFonts.h"
#include "print/plPrev.h"

#include <gtest/gtest.h>

using print::Op;

namespace {

// Room kept between a text and the ink of a rule, 0.1 mm.
constexpr double kClear = 1;

struct Rule {
    double x, y1, y2, halfWidth;
};

QList<Rule> verticalRules(const print::Page &page)
{
    QList<Rule> rules;
    for (const Op &op : page.ops) {
        const double y1 = qMin(op.y1, op.y2), y2 = qMax(op.y1, op.y2);
        const double hw = qMax(op.lineWidth, 1) / 2.0;
        if (op.kind == Op::Line && op.x1 == op.x2)
            rules.append({double(op.x1), y1, y2, hw});
        else if (op.kind == Op::Rect)
            rules.append({double(op.x1), y1, y2, hw}), rules.append({double(op.x2), y1, y2, hw});
    }
    return rules;
}

// Where a text's ink may lie: its box as drawn (measured anew with the
// recorded font at the recorded pitch), cut at its box when clipped.
struct Span {
    double left, right, width;
};
Span drawnSpan(const Op &op)
{
    const double width = print::measureText(op.font, op.text).width * op.hScale;
    Span s{op.left, op.left + width, width};
    if (op.clip) {
        s.left = qMax(s.left, double(qMin(op.x1, op.x2)));
        s.right = qMin(s.right, double(qMax(op.x1, op.x2)));
    }
    return s;
}

// Texts that leave their cell (the room between the nearest rules left and
// right of them that cross the middle half of their height, or the paper) or
// run into another text of their line. Each fault names the report, the
// page, the text and both widths.
QStringList textsOutsideTheirCells(const QString &report, const print::Document &doc)
{
    QStringList faults;
    for (int p = 0; p < doc.pages.size(); ++p) {
        const print::Page &page = doc.pages[p];
        const QList<Rule> rules = verticalRules(page);
        QList<const Op *> texts;
        for (const Op *op : page.textOps())
            if (!op->text.trimmed().isEmpty())
                texts << op;
        for (int i = 0; i < texts.size(); ++i) {
            const Op *op = texts[i];
            const Span s = drawnSpan(*op);
            const double centre = (s.left + s.right) / 2;
            const double t = op->top + op->height / 4, b = op->bottom() - op->height / 4;
            double cellL = 0, cellR = doc.width;
            for (const Rule &r : rules) {
                if (r.y2 <= t || r.y1 >= b)
                    continue;
                if (r.x <= centre)
                    cellL = qMax(cellL, r.x + r.halfWidth + kClear);
                else
                    cellR = qMin(cellR, r.x - r.halfWidth - kClear);
            }
            if (s.left < cellL - 0.01 || s.right > cellR + 0.01)
                faults << QStringLiteral("%1 page %2: \"%3\" (%4, %5 pt) is %6 wide at x %7..%8, its cell %9 wide at %10..%11")
                              .arg(report)
                              .arg(p + 1)
                              .arg(op->text, op->font.name)
                              .arg(op->font.size)
                              .arg(s.right - s.left, 0, 'f', 1)
                              .arg(s.left, 0, 'f', 1)
                              .arg(s.right, 0, 'f', 1)
                              .arg(cellR - cellL, 0, 'f', 1)
                              .arg(cellL, 0, 'f', 1)
                              .arg(cellR, 0, 'f', 1);
            // Texts of one line (centres closer than a third of the lower one)
            // may abut, as a figure and its "%", but not overlap.
            for (int j = i + 1; j < texts.size(); ++j) {
                const Op *o = texts[j];
                const Span os = drawnSpan(*o);
                const bool sameLine =
                    qAbs((o->top + o->bottom()) - (op->top + op->bottom())) / 2 < qMin(o->height, op->height) / 3;
                if (sameLine && os.left < s.right - 0.01 && os.right > s.left + 0.01)
                    faults << QStringLiteral("%1 page %2: \"%3\" (%4 wide at x %5..%6) runs into \"%7\" (%8 wide at x %9..%10)")
                                  .arg(report)
                                  .arg(p + 1)
                                  .arg(op->text)
                                  .arg(s.right - s.left, 0, 'f', 1)
                                  .arg(s.left, 0, 'f', 1)
                                  .arg(s.right, 0, 'f', 1)
                                  .arg(o->text)
                                  .arg(os.right - os.left, 0, 'f', 1)
                                  .arg(os.left, 0, 'f', 1)
                                  .arg(os.right, 0, 'f', 1);
            }
        }
    }
    return faults;
}

}  // namespace

class PrintFit : public testsupport::CoreDbTest {};

TEST_F(PrintFit, EveryPrintedTextLiesInsideItsCell)
{
    std::vector<printfit::PrintCase> cases;
    for (auto folder : {printfit::reportsPrints, printfit::wardsPrints, printfit::optionsPrints,
                        printfit::evaluationPrints, printfit::mastersPrints})
        for (printfit::PrintCase &c : folder())
            cases.push_back(std::move(c));
    QStringList faults;
    for (const printfit::PrintCase &c : cases) {
        std::shared_ptr<const print::Document> doc;
        if (c.screen) {
            doc = c.screen();
        } else {
            TplSetPrinter sp;
            sp.SetPaperNumber(9);
            sp.SetOrientation(c.landscape ? poLandscape : poPortrait);
            sp.CallSetting();
            TplPrev prev;
            prev.plSetPrinter = &sp;
            prev.BeginDoc();
            c.draw(prev, conn());
            prev.EndDoc();
            doc = prev.Document();
        }
        ASSERT_TRUE(doc) << c.report.toStdString();
        ASSERT_GT(doc->pages.size(), 0) << c.report.toStdString();
        EXPECT_EQ(doc->orientation, c.landscape ? print::Orientation::Landscape : print::Orientation::Portrait)
            << c.report.toStdString();
        EXPECT_GT(doc->allTexts().size(), 10) << c.report.toStdString();
        faults << textsOutsideTheirCells(c.report, *doc);
    }
    EXPECT_TRUE(faults.isEmpty()) << faults.size() << " texts leave their cells:\n"
                                  << faults.join(QLatin1Char('\n')).toStdString();
}
