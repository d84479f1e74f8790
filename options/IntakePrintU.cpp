/*
 * Draws two printed reports through TplPrev in page units. The first is the case list table: a
 * heading band, then rows 60 units high, starting a new page with a new heading once the row
 * position passes kPageLimit, then a closing line and the notes. The second is the recovery-rate
 * sheet: a fixed grid of rows ① to ⑨ with two sum rows, a count in the right column of each row,
 * the rate line under the grid and the print time at the foot. Column positions are written out
 * both in the constants and in the drawing calls, so they must be changed together.
 */
#include "IntakePrintU.h"

#include "CommonU.h"
#include "ReportKitU.h"
#include "print/plPrev.h"

#include <QLocale>

namespace ksk {

namespace {

const QString kGothic = QStringLiteral("ＭＳ ゴシック");
const QString kMincho = QStringLiteral("ＭＳ Ｐ明朝");

// Table of the case list: outer borders, inner column borders.
constexpr int kLeft = 250, kRight = 1850;
// Seven inner borders divide the table into eight columns. headingCell and caseRow repeat these
// same x values as literals.
constexpr int kInner[] = {420, 680, 770, 860, 1070, 1220, 1450};
// A row is drawn while its top is at or above 2350, so the last row on a page can end as low as
// 2410.
constexpr int kHeadTop = 450, kHeadBottom = 700, kRowHeight = 60, kPageLimit = 2350;

// An invalid date prints as an empty cell.
QString slashed(const QDate &d) { return d.isValid() ? d.toString(QStringLiteral("yyyy/MM/dd")) : QString(); }

// Breaks `text` into rows no wider than `width` at the current font.
QStringList wrapped(TplPrev &prev, const QString &text, int width)
{
    QStringList rows;
    QString row;
    for (const QChar c : text) {
        // Text breaks greedily, one character at a time. A single character wider than the cell
        // still gets a row of its own, and empty text gives one empty row.
        if (!row.isEmpty() && prev.TextWidth(row + c) > width) {
            rows << row;
            row.clear();
        }
        row += c;
    }
    if (!row.isEmpty() || rows.isEmpty())
        rows << row;
    return rows;
}

struct THeadLine {
    QString text;
    double size;
};

// A heading cell: its lines wrapped to the column, centred, the block centred
// in the band; `mark` (※n) in small type at the block's lower right.
void headingCell(TplPrev &prev, int x1, int x2, const QList<THeadLine> &lines, const QString &mark = QString())
{
    struct TRow {
        QString text;
        double size;
        int height;
    };
    QList<TRow> rows;
    int total = 0;
    for (const THeadLine &l : lines) {
        prev.FontSize(l.size);
        // Each line's row height is the height of "あ" at that line's size, plus 4.
        const int h = prev.TextHeight(QStringLiteral("あ")) + 4;
        for (const QString &r : wrapped(prev, l.text, x2 - x1 - 12)) {
            rows << TRow{r, l.size, h};
            total += h;
        }
    }
    // The block is centred in the band from 450 to 700. For example, five rows of 40 make a total
    // of 200, so drawing starts at (450+700-200)/2 = 475 and ends at 675.
    int y = (kHeadTop + kHeadBottom - total) / 2;
    for (const TRow &r : rows) {
        prev.FontSize(r.size);
        prev.TextRectCC(x1, x2, y, y + r.height, r.text);
        y += r.height;
    }
    if (!mark.isEmpty()) {
        prev.FontSize(6);
        // The mark's lower right corner sits just inside the cell, at the bottom of the text
        // block.
        prev.TextOutRB(x2 - 4, y, mark);
    }
}

void columnBorders(TplPrev &prev, int y1, int y2)
{
    // Outer borders are 5 wide and inner borders 2.
    prev.LineWidth(5);
    prev.Line(kLeft, kLeft, y1, y2);
    prev.Line(kRight, kRight, y1, y2);
    prev.LineWidth(2);
    for (int x : kInner)
        prev.Line(x, x, y1, y2);
}

void caseListHeading(TplPrev &prev)
{
    prev.FontName(kGothic);
    prev.FontSize(11);
    prev.TextOutLT(250, 200, QStringLiteral("様式43の５"));
    prev.FontSize(14);
    prev.TextRectCC(kLeft, kRight, 300, 400, QStringLiteral("経口摂取回復率の算出に係る症例一覧"));
    prev.LineWidth(5);
    prev.Line(kLeft, kRight, kHeadTop, kHeadTop);
    prev.Line(kLeft, kRight, kHeadBottom, kHeadBottom);
    columnBorders(prev, kHeadTop, kHeadBottom);
    headingCell(prev, 250, 420,
                {{QStringLiteral("鼻腔栄養"), 10}, {QStringLiteral("又は"), 10}, {QStringLiteral("胃瘻造設"), 10},
                 {QStringLiteral("の実施"), 10}, {QStringLiteral("年月日"), 10}});
    headingCell(prev, 420, 680,
                {{QStringLiteral("自院実施患者"), 10}, {QStringLiteral("紹介患者の別"), 10},
                 {QStringLiteral("(○をつける)"), 10}});
    headingCell(prev, 680, 770, {{QStringLiteral("患者"), 10}, {QStringLiteral("性別"), 10}});
    headingCell(prev, 770, 860, {{QStringLiteral("患者"), 10}, {QStringLiteral("年齢"), 10}});
    // The marks ※1 and ※2 point to the notes printed under the table.
    headingCell(prev, 860, 1070, {{QStringLiteral("様式71の３③～⑧のいずれに該当するか"), 10}}, QStringLiteral("※1"));
    headingCell(prev, 1070, 1220, {{QStringLiteral("自院における摂食機能療法の有無"), 9}});
    headingCell(prev, 1220, 1450,
                {{QStringLiteral("経口摂取　回復の有無"), 10}, {QStringLiteral("（有の場合は年月日も記載　　）"), 10}},
                QStringLiteral("※2"));
    headingCell(prev, 1450, 1850,
                {{QStringLiteral("鼻腔栄養又は"), 10}, {QStringLiteral("胃瘻造設が"), 10},
                 {QStringLiteral("必要となる理由"), 10}, {QStringLiteral("（病名）"), 10}});
}

QString categoryText(const TIntakeRow &r)
{
    static const QString marks[] = {QStringLiteral("③"), QStringLiteral("④"), QStringLiteral("⑤"),
                                    QStringLiteral("⑥"), QStringLiteral("⑦"), QStringLiteral("⑧")};
    // Only categories 3 to 8 print a mark. Category 3 adds DDTE and category 5 adds SDTE; for
    // example, 5 gives "⑤" followed by the SDTE date.
    if (r.category < 3 || r.category > 8)
        return QString();
    QString t = marks[r.category - 3];
    if (r.category == 3)
        t += slashed(r.DDTE);
    else if (r.category == 5)
        t += slashed(r.SDTE);
    return t;
}

void caseRow(TplPrev &prev, const TIntakeRow &r, int y)
{
    const int y2 = y + kRowHeight;
    columnBorders(prev, y, y2);
    prev.FontSize(9);
    prev.TextRectCC(250, 420, y, y2, slashed(r.IDTE));
    // "自院・紹介" with the ellipse around the word that applies.
    prev.FontSize(10);
    const QString both = QStringLiteral("自院・紹介");
    prev.TextRectCC(420, 680, y, y2, both);
    const int w = prev.TextWidth(both);
    // This is the left edge of the centred text. For example, a width of 200 gives (420+680-200)/2
    // = 450. The ellipse then covers either 紹介 (from the end of "自院・" to the end of the text) or
    // 自院.
    const int left = (420 + 680 - w) / 2;
    const int cut = prev.TextWidth(QStringLiteral("自院・"));
    prev.LineWidth(2);
    if (r.SKBN != 0)
        prev.Ellipse(left + cut - 6, left + w + 6, y + 8, y2 - 8);
    else
        prev.Ellipse(left - 6, left + prev.TextWidth(QStringLiteral("自院")) + 6, y + 8, y2 - 8);
    prev.TextRectCC(680, 770, y, y2, r.SEX != 0 ? QStringLiteral("女") : QStringLiteral("男"));
    // Age is right-aligned to 850, short of the border at 860.
    prev.TextRectRC(770, 850, y, y2, QString::number(r.AGE));
    prev.FontSize(9);
    prev.TextRectLC(870, 1070, y, y2, categoryText(r));
    prev.TextRectCC(1070, 1220, y, y2, r.JKBN != 0 ? QStringLiteral("有") : QStringLiteral("無"));
    prev.TextRectLC(1230, 1450, y, y2, r.KUMU != 0 ? QStringLiteral("有 ") + slashed(r.KDTE) : QStringLiteral("無"));
    // The diagnosis shrinks to 5 pt, then wraps at 8 pt.
    const double size = rpt::FitFontSize(prev, r.BYOMEI, 390, 10, 5);
    // The width test measures at the 9 pt font set just above, not at the fitted size.
    if (prev.TextWidth(r.BYOMEI) <= 390) {
        prev.FontSize(size);
        prev.TextRectLC(1460, 1850, y, y2, r.BYOMEI);
    } else {
        prev.FontSize(8);
        QStringList rest{r.BYOMEI};
        // The last row must end inside the cell: it starts a row height above its foot.
        prev.StringListOut(rest, 0, 0, 28, 1455, 1845, y + 2, y2 - 2 - 28);
    }
}

void closeTable(TplPrev &prev, int y)
{
    prev.LineWidth(5);
    prev.Line(kLeft, kRight, y, y);
}

}  // namespace

void PrintIntakeCaseList(TplPrev &prev, const QVector<TIntakeRow> &rows)
{
    caseListHeading(prev);
    int y = kHeadBottom;
    for (const TIntakeRow &r : rows) {
        // The page break is checked before each row is drawn; the old page's table is closed at
        // the current y.
        if (y > kPageLimit) {
            closeTable(prev, y);
            prev.NewPage();
            caseListHeading(prev);
            y = kHeadBottom;
        }
        caseRow(prev, r, y);
        y += kRowHeight;
    }
    closeTable(prev, y);
    prev.FontSize(11);
    const QStringList notes{
        QStringLiteral(" ［記載上の注意］"),
        QStringLiteral("※１　③～⑧に該当する場合のみ該当する番号を記載する。さらに、③の場合は、死亡した"),
        QStringLiteral("　年月日を記載する。⑤の場合は、紹介された年月日を記載する。"),
        QStringLiteral("※２　経鼻経管を抜去した年月日又は胃瘻を抜去若しくは閉鎖した年月日を記載する。（抜"),
        QStringLiteral("　去又は閉鎖した日から少なくとも1ヶ月は栄養方法が経口摂取のみであることを確認する"),
        QStringLiteral("　こと。）")};
    // The notes start 20 below the closing line, 50 apart.
    int ny = y + 20;
    for (const QString &n : notes) {
        prev.TextOutLT(kLeft, ny, n);
        ny += 50;
    }
}

void PrintIntakeRecoveryRate(TplPrev &prev, const TIntakeCounts &c, const QString &printTime)
{
    prev.FontName(kMincho);
    prev.FontSize(18);
    prev.TextRectCC(150, 1950, 150, 250, QStringLiteral("経 口 摂 取 回 復 率"));
    prev.LineWidth(3);
    // The outer box runs from 300 to 2000. The mark column's vertical line skips the two sum bands
    // (600 to 700 and 1600 to 1700), so their text spans the width, and the line at 1750 separates
    // the counts.
    prev.RectLine(150, 1950, 300, 2000);
    for (int y : {450, 600, 700, 850, 1000, 1150, 1300, 1450, 1600, 1700, 1850})
        prev.Line(150, 1950, y, y);
    prev.Line(250, 250, 300, 600);
    prev.Line(250, 250, 700, 1600);
    prev.Line(250, 250, 1700, 1850);
    prev.Line(1750, 1750, 300, 1850);

    struct TRow {
        int y1, y2;
        QString mark;  // empty: a sum row
        QString text;
        int count;
    };
    // Each row's y1 and y2 match the horizontal lines drawn above.
    const TRow rows[] = {
        {300, 450, QStringLiteral("①"),
         QStringLiteral("　経口摂取以外の栄養方法を使用している患者のうち、他の保険医療機関等から紹介された患者で、鼻腔栄養又は胃瘻を使用している者であって、当該保健医療機関において、摂食機能療法を実施した患者（転院又は退院した患者を含む）"),
         c.referred},
        {450, 600, QStringLiteral("②"),
         QStringLiteral("　経口摂取以外の栄養方法を使用している患者であって、当該保健医療機関で新たに鼻腔栄養を導入又は胃瘻を造設した患者（転院又は退院した患者を含む）"),
         c.own},
        {600, 700, QString(), QStringLiteral("Ａ＝①＋②"), c.A()},
        {700, 850, QStringLiteral("③"),
         QStringLiteral("　鼻腔栄養を導入した日又は胃瘻を増設した日から起算して１年以内に死亡した患者（栄養方法が経口摂取のみの状態に回復した患者を除く）"),
         c.b[0]},
        {850, 1000, QStringLiteral("④"),
         QStringLiteral("　鼻腔栄養を導入した日又は胃瘻を増設した日から起算して１か月以内に栄養方法が経口摂取のみである状態へ回復した患者"),
         c.b[1]},
        {1000, 1150, QStringLiteral("⑤"),
         QStringLiteral("　①に該当する患者であって、当該保健医療機関に紹介された時点で、鼻腔栄養を導入した日又は胃瘻を増設した日から起算して１年以上が経過している患者"),
         c.b[2]},
        {1150, 1300, QStringLiteral("⑥"), QStringLiteral("　消化器病疾患等の患者であって、減圧ドレナージ目的で胃瘻造設を行った患者"),
         c.b[3]},
        {1300, 1450, QStringLiteral("⑦"),
         QStringLiteral("　炎症性腸疾患の患者であって、成分栄養剤の経路として胃瘻造設が必要だった患者"), c.b[4]},
        {1450, 1600, QStringLiteral("⑧"),
         QStringLiteral("　食道、胃噴門部の狭窄、食道穿孔等の食道や胃噴門部の疾患によって胃瘻造設が必要だった患者"),
         c.b[5]},
        {1600, 1700, QString(), QStringLiteral("Ｂ＝③＋④＋⑤＋⑥＋⑦＋⑧"), c.B()},
        {1700, 1850, QStringLiteral("⑨"),
         QStringLiteral("　鼻腔栄養を導入した日又は胃瘻を増設した日から起算して１年以内に栄養方法が経口摂取のみである状態へ回復した患者"),
         c.n9()},
    };
    // The English locale groups thousands in counts: 1234 prints as "1,234".
    const QLocale en(QLocale::English);
    for (const TRow &r : rows) {
        // Sum rows have no mark; their formula text is right-aligned against the count column.
        if (r.mark.isEmpty()) {
            prev.FontSize(11);
            prev.TextRectRC(250, 1740, r.y1, r.y2, r.text);
        } else {
            prev.FontSize(12);
            prev.TextRectCC(150, 250, r.y1, r.y2, r.mark);
            prev.FontSize(11);
            QStringList text{r.text};
            // Row spacing for the wrapped text is the height of "あ" plus 8.
            const int lh = prev.TextHeight(QStringLiteral("あ")) + 8;
            prev.StringListOut(text, 0, 0, lh, 260, 1740, r.y1 + 10, r.y2 - 5);
        }
        prev.FontSize(14);
        prev.TextRectFitRC(1750 + print::kCellPad, 1940, r.y1, r.y2, en.toString(r.count) + QStringLiteral(" 人"));
    }
    prev.FontSize(14);
    // The rate line fills the band under the grid, from 1850 to 2000.
    prev.TextRectLC(350, 1750, 1850, 2000, IntakeRateLine(IntakeRecoveryRate(c)));
    prev.FontSize(9);
    prev.TextOutLT(150, 2750, printTime);
}

}  // namespace ksk
