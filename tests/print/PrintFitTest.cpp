// Every printed report and form drawn with its longest values: each text lies
// inside its cell, the room between the rules left and right of it, measured
// with the font its operation records and at the pitch it is drawn with.

#include "ByoSyukeiStore.h"
#include "print/PrintFonts.h"
#include "print/plPrev.h"

#include <QDate>
#include <functional>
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

// What a text that leaves its cell looks like in a failure: the report, the
// page, the text, its width as drawn and the cell's width.
QStringList textsOutsideTheirCells(const QString &report, const print::Document &doc)
{
    QStringList faults;
    for (int p = 0; p < doc.pages.size(); ++p) {
        const print::Page &page = doc.pages[p];
        const QList<Rule> rules = verticalRules(page);
        for (const Op *op : page.textOps()) {
            if (op->text.trimmed().isEmpty())
                continue;
            // Width with the recorded font at the recorded pitch, measured anew.
            const double width = print::measureText(op->font, op->text).width * op->hScale;
            const double left = op->left, right = op->left + width;
            const double centre = (left + right) / 2;
            // Rules that cross the middle half of the text's height.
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
            if (left < cellL - 0.01 || right > cellR + 0.01)
                faults << QStringLiteral("%1 page %2: \"%3\" (%4, %5 pt) is %6 wide at x %7..%8, its cell %9 wide at %10..%11")
                              .arg(report)
                              .arg(p + 1)
                              .arg(op->text, op->font.name)
                              .arg(op->font.size)
                              .arg(width, 0, 'f', 1)
                              .arg(left, 0, 'f', 1)
                              .arg(right, 0, 'f', 1)
                              .arg(cellR - cellL, 0, 'f', 1)
                              .arg(cellL, 0, 'f', 1)
                              .arg(cellR, 0, 'f', 1);
        }
    }
    return faults;
}

// ------------------------------------------------------------ longest values

// A ward name as long as M_BYOTO.BYONM holds (50 characters).
const QString kLongWard = QStringLiteral("３階東病棟回復期リハビリテーション病棟地域包括ケア").repeated(2);
// A hospital of many wards over a whole year: six-figure patient-days.
constexpr int kNobeDay = 60;
constexpr int kDays = 366;

struct PrintCase {
    const char *report;
    bool landscape;
    std::function<void(TplPrev &)> draw;
};

TByoSyukeiRow fullWardDay(const QDate &day, int nobe, int ka, int kb, int kc)
{
    TByoSyukeiRow r;
    r.DTE = day;
    r.NOBE = nobe;
    // Every criterion met by every patient: 100 %.
    r.KIJO = r.KIJO1 = r.KIJO2 = nobe;
    r.ASU = ka;
    r.BSU = kb;
    r.CSU = kc;
    for (int i = 0; i < 15; ++i)
        r.A[i] = nobe * 3;
    for (int i = 0; i < 13; ++i)
        r.B[i] = nobe * 2;
    for (int i = 0; i < 9; ++i)
        r.C[i] = nobe;
    r.BSUM = nobe * 12;
    return r;
}

// Wards of a year: one day row each with 100 % and a year's total.
TByoSyukeiResult longestWardSummary(int FKptn, int ka, int kb, int kc)
{
    TByoSyukeiResult r;
    r.FKptn = FKptn;
    r.maxAcnt = ka;
    r.maxBcnt = kb;
    r.maxCcnt = kc;
    const QString names[] = {QStringLiteral("3階東病棟"), kLongWard, QStringLiteral("ＩＣＵ")};
    int code = 1;
    for (const QString &name : names) {
        TByoSyukeiWard w;
        w.BYOCD = code++;
        w.BYONM = name;
        w.rows.append(fullWardDay(QDate(2026, 12, 15), 2, ka, kb, kc));
        w.rows.append(fullWardDay(QDate(2026, 12, 16), kNobeDay, ka, kb, kc));
        // Stands for the rest of the year.
        w.rows.append(fullWardDay(QDate(2026, 12, 17), kNobeDay * (kDays - 2), ka, kb, kc));
        r.wards.append(w);
    }
    AppendWardTotals(r);
    return r;
}

const QString kPrintTime = QStringLiteral("2026/12/31 23:59:59");

TByoSyukeiCond yearCond(int kind)
{
    TByoSyukeiCond c;
    c.from = QDate(2026, 1, 1);
    c.to = QDate(2026, 12, 31);
    c.BKSYU = kind;
    c.wardText = kLongWard;
    c.deptText = QStringLiteral("呼吸器内科・循環器内科");
    return c;
}

QList<PrintCase> printCases()
{
    QList<PrintCase> cases;
    // 病棟別評価集計一覧: general wards (three criteria), few and many items.
    for (int kind : {0, 1, 3}) {
        for (const auto &items : {std::array<int, 3>{8, 0, 4}, std::array<int, 3>{15, 13, 9}}) {
            cases.append({"病棟別評価集計一覧", true, [=](TplPrev &prev) {
                              const TByoSyukeiResult r = longestWardSummary(7, items[0], items[1], items[2]);
                              DrawWardSummary(prev, r, yearCond(kind), kPrintTime, false);
                          }});
        }
    }
    return cases;
}

}  // namespace

TEST(PrintFit, EveryPrintedTextLiesInsideItsCell)
{
    QStringList faults;
    for (const PrintCase &c : printCases()) {
        TplSetPrinter sp;
        sp.SetPaperNumber(9);
        sp.SetOrientation(c.landscape ? poLandscape : poPortrait);
        sp.CallSetting();
        TplPrev prev;
        prev.plSetPrinter = &sp;
        prev.BeginDoc();
        c.draw(prev);
        prev.EndDoc();
        ASSERT_GT(prev.Document()->pages.size(), 0) << c.report;
        faults << textsOutsideTheirCells(QString::fromUtf8(c.report), *prev.Document());
    }
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}
