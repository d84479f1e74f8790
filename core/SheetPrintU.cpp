/*
 * Draws blank evaluation sheets onto a TplPrev in 0.1 mm units: a title block for one patient and
 * day, then an item table chosen by revision index and kind. Below revision index 2 the table
 * comes from fixed item lists built in code. Each list becomes a FixedBlock and is drawn by
 * drawFixedBlock, with shared column geometry, notes and criterion text. From index 2 on,
 * LoadSheetRows reads the items, option names and sub-items of groups A, B and C from three
 * masters valid on the date, and PrintSheetFromRows lays them out with page breaks. PrintSheetBody
 * picks the body through ChooseSheetBody; PrintSheetHeader is drawn separately.
 */
#include "SheetPrintU.h"

#include "CommonU.h"
#include "EvalRulesU.h"

namespace {

// Table geometry shared by every body.
constexpr int kLeft = 200;
// A three-column table runs from kLeft to kRight; a two-column one ends at kCol2, which then
// serves as its right border.
constexpr int kRight = 1900;
constexpr int kCol0 = 1150;  // 0 points 1150..1400
constexpr int kCol1 = 1400;  // 1 point 1400..1650
constexpr int kCol2 = 1650;  // 2 points 1650..1900
constexpr int kHeavy = 3;    // outer borders and block separators
constexpr int kThin = 2;     // inner lines
// Taken off both sides of option cells and off the right of name cells, so text is inset from the
// rules.
constexpr int kPad = print::kCellPad;  // room between a cell's text and its rules

// Fill colour of the header's caption bands.
const QColor kSilver(192, 192, 192);

// An option cell that has no option is struck through (given as this text).
const QString kStrike = QStringLiteral("\x1f");

// Draws one thin diagonal across the cell in place of text, for both fixed and master-built
// options, and leaves the line width at kThin.
void strike(TplPrev &P, int x1, int x2, int y1, int y2)
{
    P.LineWidth(kThin);
    P.Line(x1, x2, y2, y1);  // bottom left to top right
}

// ------------------------------------------------------------ fixed bodies

struct FixedItem {
    // Drawn in the top rowH of the item's row, even when height makes the row taller.
    QString name;
    std::array<QString, 3> opt;  // "\n" separates the two lines of a two-line option
    QStringList lines;           // lines under the name (size 10)
    QString note;                // size 8 from x 580 beside the name
    int height = 0;              // 0: the block's row height
    double twoLineSize = 0;      // 0: the block's size for two-line options
};

// Builds a two-option A item: o0 in the 0-point cell, o1 in the 1-point cell, and the 2-point cell
// struck through in three-column blocks; two-column blocks do not draw opt[2] at all.
FixedItem aItem(const QString &name, const QString &o0 = QStringLiteral("なし"),
                const QString &o1 = QStringLiteral("あり"))
{
    FixedItem it;
    it.name = name;
    it.opt = {o0, o1, kStrike};
    return it;
}

// "専門的な治療・処置": なし at 0, あり at 2, the 1-point cell struck through.
FixedItem specialTreatment(const QStringList &lines, int height)
{
    FixedItem it;
    it.name = QStringLiteral("専門的な治療・処置");
    it.opt = {QStringLiteral("なし"), kStrike, QStringLiteral("あり")};
    it.lines = lines;
    // The height covers the name row plus the lines: drawFixedBlock shares height minus rowH
    // evenly among the lines.
    it.height = height;
    return it;
}

// Takes the item by value and returns the copy with the note set, so it can wrap an aItem call
// inline.
FixedItem withNote(FixedItem it)
{
    it.note = QStringLiteral("(CHDF,IABP,PCPS,補助人工心臓,ICP測定)");
    return it;
}

// Nine items in print order; PrintSheetGeneralEra0 numbers the B items from 10 to follow them.
QList<FixedItem> generalEra0AItems()
{
    return {
        aItem(QStringLiteral("創傷処置")),
        aItem(QStringLiteral("血圧測定"), QStringLiteral("０～４回"), QStringLiteral("５回以上")),
        aItem(QStringLiteral("時間尿測定")),
        aItem(QStringLiteral("呼吸ケア")),
        aItem(QStringLiteral("点滴ライン同時３本以上")),
        aItem(QStringLiteral("心電図モニター")),
        aItem(QStringLiteral("シリンジポンプの使用")),
        aItem(QStringLiteral("輸血や血液製剤の使用")),
        specialTreatment({QStringLiteral("(① 抗悪性腫瘍剤の使用、② 麻薬注射薬の使用、"),
                          QStringLiteral(" ③ 放射線治療、④ 免疫抑制剤の使用、"),
                          QStringLiteral(" ⑤ 昇圧剤の使用、⑥ 抗不整脈剤の使用、"), QStringLiteral(" ⑦ ドレナージの管理)")},
                         230),
    };
}

// Fifteen items, all built by aItem and drawn in a two-column block, so none of them shows a
// struck cell.
QList<FixedItem> hcuEra0AItems()
{
    return {
        aItem(QStringLiteral("創傷処置")),
        aItem(QStringLiteral("蘇生術の施行")),
        aItem(QStringLiteral("血圧測定"), QStringLiteral("０～４回"), QStringLiteral("５回以上")),
        aItem(QStringLiteral("時間尿測定")),
        aItem(QStringLiteral("呼吸ケア")),
        aItem(QStringLiteral("点滴ライン同時３本以上")),
        aItem(QStringLiteral("心電図モニター")),
        aItem(QStringLiteral("輸液ポンプの使用")),
        aItem(QStringLiteral("動脈圧測定（動脈ライン）")),
        aItem(QStringLiteral("シリンジポンプの使用")),
        aItem(QStringLiteral("中心静脈圧測定（中心静脈ライン）")),
        aItem(QStringLiteral("人工呼吸器の装着")),
        aItem(QStringLiteral(" 輸血や血液製剤の使用")),
        aItem(QStringLiteral("肺動脈圧測定（スワンガンツカテーテル）")),
        withNote(aItem(QStringLiteral("特殊な治療法等"))),
    };
}

// Drops two items from the era-0 list by exact name match, leaving 13 in their original order. An
// entry whose name no longer matches would stay in the list.
QList<FixedItem> hcuEra1AItems()
{
    QList<FixedItem> r;
    for (const FixedItem &it : hcuEra0AItems())
        if (it.name != QStringLiteral("血圧測定") && it.name != QStringLiteral("時間尿測定"))
            r << it;
    return r;
}

// Nine items, drawn in a two-column block by both ICU bodies, so the ICU B numbering starts at 10.
QList<FixedItem> icuAItems()
{
    return {
        aItem(QStringLiteral("心電図モニター")),
        aItem(QStringLiteral("輸液ポンプの使用")),
        aItem(QStringLiteral("動脈圧測定(動脈ライン)")),
        aItem(QStringLiteral("シリンジポンプの使用")),
        aItem(QStringLiteral("中心静脈圧測定(中心静脈ライン)")),
        aItem(QStringLiteral("人工呼吸器の装着")),
        aItem(QStringLiteral("輸血や血液製剤の使用")),
        aItem(QStringLiteral("肺動脈圧測定(スワンガンツカテーテル)")),
        withNote(aItem(QStringLiteral("特殊な治療法等"))),
    };
}

// Seven items shared by the general era-1, community-care and rehabilitation bodies; the last one
// is 370 tall.
QList<FixedItem> era1AItems()
{
    return {
        aItem(QStringLiteral("創傷処置")),
        aItem(QStringLiteral("呼吸ケア")),
        aItem(QStringLiteral("点滴ライン同時３本以上")),
        aItem(QStringLiteral("心電図モニター")),
        aItem(QStringLiteral("シリンジポンプの使用")),
        aItem(QStringLiteral("輸血や血液製剤の使用")),
        specialTreatment({QStringLiteral("(① 抗悪性腫瘍剤の使用(注射剤を使用した場合)"), QStringLiteral(" ② 抗悪性腫瘍剤の内服 "),
                          QStringLiteral(" ③ 麻薬注射薬の使用(注射剤を使用した場合)"), QStringLiteral(" ④ 麻薬の内服・貼付 ⑤ 放射線治療"),
                          QStringLiteral(" ⑥ 免疫抑制剤の使用 ⑦ 昇圧剤(注射)の使用"),
                          QStringLiteral(" ⑧ 抗不整脈剤の使用 ⑨ 抗血栓塞栓薬の持続点滴"), QStringLiteral(" ⑩ドレナージの管理)")},
                         370),
    };
}

// The 2-point cell defaults to struck through for items with only two outcomes.
FixedItem bItem(const QString &name, const QString &o0, const QString &o1, const QString &o2 = kStrike)
{
    FixedItem it;
    it.name = name;
    it.opt = {o0, o1, o2};
    return it;
}

// The full B list of thirteen items in print order; bItems picks from it by name. 移動方法 carries its
// own two-line size of 8, which drawFixedBlock prefers to the block's size.
QList<FixedItem> allBItems()
{
    const QString can = QStringLiteral("できる"), cannot = QStringLiteral("できない");
    FixedItem moving = bItem(QStringLiteral("移動方法"), QStringLiteral("介助を要しない\n移動"),
                             QStringLiteral("介助を要する移動\n(搬送を含む)"));
    moving.twoLineSize = 8;
    return {
        bItem(QStringLiteral("床上安静の指示"), QStringLiteral("なし"), QStringLiteral("あり")),
        bItem(QStringLiteral("どちらかの手を胸元まで持ち上げられる"), can, cannot),
        bItem(QStringLiteral("寝返り"), can, QStringLiteral("何かにつかまれば\nできる"), cannot),
        bItem(QStringLiteral("起き上がり"), can, cannot),
        bItem(QStringLiteral("座位保持"), can, QStringLiteral("支えがあれば\nできる"), cannot),
        bItem(QStringLiteral("移乗"), can, QStringLiteral("見守り・\n一部介助が必要"), cannot),
        moving,
        bItem(QStringLiteral("口腔清潔"), can, cannot),
        bItem(QStringLiteral("食事摂取"), QStringLiteral("介助なし"), QStringLiteral("一部介助"), QStringLiteral("全介助")),
        bItem(QStringLiteral("衣服の着脱"), QStringLiteral("介助なし"), QStringLiteral("一部介助"), QStringLiteral("全介助")),
        bItem(QStringLiteral("他者への意思の伝達"), can, QStringLiteral("できる時と\nできない時がある"), cannot),
        bItem(QStringLiteral("診療・療養上の指示が通じる"), QStringLiteral("はい"), QStringLiteral("いいえ")),
        bItem(QStringLiteral("危険行動"), QStringLiteral("ない"), QStringLiteral("ある")),
    };
}

// Returns items in the order of names, not the order of allBItems. A name with no match is
// dropped, and each name yields one item, since the names in allBItems are distinct.
QList<FixedItem> bItems(const QStringList &names)
{
    QList<FixedItem> r;
    const QList<FixedItem> all = allBItems();
    for (const QString &n : names)
        for (const FixedItem &it : all)
            if (it.name == n)
                r << it;
    return r;
}

// Seven items, drawn in rows of 70 from y 1660 by drawGeneralB.
QList<FixedItem> generalBItems()
{
    return bItems({QStringLiteral("寝返り"), QStringLiteral("起き上がり"), QStringLiteral("座位保持"), QStringLiteral("移乗"),
                   QStringLiteral("口腔清潔"), QStringLiteral("食事摂取"), QStringLiteral("衣服の着脱")});
}

// Five items for the ICU B block.
QList<FixedItem> icuBItems()
{
    return bItems({QStringLiteral("寝返り"), QStringLiteral("起き上がり"), QStringLiteral("座位保持"), QStringLiteral("移乗"),
                   QStringLiteral("口腔清潔")});
}

// Everything drawFixedBlock needs for one lettered table; aBlock and bBlock fill it for A and B.
struct FixedBlock {
    QList<FixedItem> items;
    // Top of the caption row; the items follow directly below it.
    int captionY = 0;
    int rowH = 70;
    // When false, the table ends at kCol2 and opt[2] is not drawn.
    bool threeCols = true;
    int firstNo = 1;          // printed number of the first item; 0: no numbers
    QString letter;           // "Ａ", "Ｂ" or empty
    QString title;
    QString scoreCaption;
    double twoLineSize = 9;   // two-line options
};

// Draws one option cell. kStrike becomes a diagonal, text without a newline is centred at size 11,
// and text with one is split at the first newline into a top half and a bottom half at
// twoLineSize. For example, a cell from y 1000 to 1060 puts line one in 1000..1030 and line two in
// 1030..1060.
void drawFixedOption(TplPrev &P, const QString &text, int x1, int x2, int y1, int y2, double twoLineSize)
{
    if (text == kStrike) {
        strike(P, x1, x2, y1, y2);
        return;
    }
    const int nl = text.indexOf(QLatin1Char('\n'));
    if (nl < 0) {
        P.FontSize(11);
        P.TextRectFitCC(x1 + kPad, x2 - kPad, y1, y2, text);
        return;
    }
    const int mid = (y1 + y2) / 2;
    P.FontSize(twoLineSize);
    P.TextRectFitCC(x1 + kPad, x2 - kPad, y1, mid, text.left(nl));
    P.TextRectFitCC(x1 + kPad, x2 - kPad, mid, y2, text.mid(nl + 1));
}

// Draws a caption row, one row per item and a score box, going down from captionY; y holds the top
// of the next row. Inner lines are thin and drawn row by row, and the outer frame is heavy. With
// firstNo 0 the number column at 280 disappears and names start at 230 instead of 300.
void drawFixedBlock(TplPrev &P, const FixedBlock &b)
{
    const int right = b.threeCols ? kRight : kCol2;
    const bool numbers = b.firstNo > 0;
    const int nameX = numbers ? 300 : 230;
    // Inner vertical rules: kCol0 and kCol1 always, kCol2 only with three columns (otherwise it is
    // the right border), and 280 only when numbers are printed.
    QList<int> inner{kCol0, kCol1};
    if (b.threeCols)
        inner << kCol2;
    if (numbers)
        inner.prepend(280);

    // Caption row.
    int y = b.captionY;
    const int capBottom = y + b.rowH;
    P.LineWidth(kThin);
    for (int x : inner)
        P.Line(x, x, y, capBottom);
    P.LineWidth(kHeavy);
    P.RectLine(kLeft, right, y, capBottom);
    P.FontSize(12);
    if (!b.letter.isEmpty())
        P.TextRectCC(kLeft, 280, y, capBottom, b.letter);
    // The title starts at 300 only when a letter fills kLeft..280; without a letter it starts
    // where the names do.
    P.TextRectLC(b.letter.isEmpty() ? nameX : 300, kCol0, y, capBottom, b.title);
    P.TextRectCC(kCol0, kCol1, y, capBottom, QStringLiteral("０点"));
    P.TextRectCC(kCol1, kCol2, y, capBottom, QStringLiteral("１点"));
    if (b.threeCols)
        P.TextRectCC(kCol2, kRight, y, capBottom, QStringLiteral("２点"));
    y = capBottom;

    for (int i = 0; i < b.items.size(); ++i) {
        const FixedItem &it = b.items[i];
        // An item's own height overrides rowH; a taller row keeps its name and number in the top
        // rowH and uses the rest for its lines.
        const int h = it.height > 0 ? it.height : b.rowH;
        const int bottom = y + h;
        const bool last = i == b.items.size() - 1;
        P.LineWidth(kThin);
        for (int x : inner)
            P.Line(x, x, y, bottom);
        // Only the last item's bottom rule is heavy, closing the table above the score box.
        P.LineWidth(last ? kHeavy : kThin);
        P.Line(kLeft, right, bottom, bottom);
        P.LineWidth(kHeavy);
        P.Line(kLeft, kLeft, y, bottom);
        P.Line(right, right, y, bottom);

        P.FontSize(11);
        if (numbers)
            P.TextRectRC(kLeft, 270, y, y + b.rowH, QString::number(b.firstNo + i));
        P.TextRectLC(nameX, kCol0, y, y + b.rowH, it.name);
        if (!it.note.isEmpty()) {
            P.FontSize(8);
            P.TextRectLC(580, kCol0, y, y + b.rowH, it.note);
        }
        if (!it.lines.isEmpty()) {
            P.FontSize(10);
            // The extra height is shared evenly and the division truncates. For era1's last item,
            // 370 − 70 = 300 over seven lines gives a step of 42, leaving 6 units below the last
            // line.
            const int step = (h - b.rowH) / it.lines.size();
            for (int k = 0; k < it.lines.size(); ++k) {
                const int ly = y + b.rowH + step * k;
                P.TextRectLC(nameX, kCol0, ly, ly + step, it.lines[k]);
            }
        }
        // An item's own two-line size takes priority over the block's, as with 移動方法 at 8.
        const double two = it.twoLineSize > 0 ? it.twoLineSize : b.twoLineSize;
        drawFixedOption(P, it.opt[0], kCol0, kCol1, y, bottom, two);
        drawFixedOption(P, it.opt[1], kCol1, kCol2, y, bottom, two);
        if (b.threeCols)
            drawFixedOption(P, it.opt[2], kCol2, kRight, y, bottom, two);
        y = bottom;
    }

    // Score box under the last option column.
    P.LineWidth(kHeavy);
    // The box is 250 wide. With three columns it sits under kCol2..kRight, with two under
    // kCol1..kCol2, and its caption is right-aligned just left of it.
    P.RectLine(right - 250, right, y, y + b.rowH);
    P.FontSize(12);
    P.TextRectRC(right - 500, right - 270, y, y + b.rowH, b.scoreCaption);
}

// Letter Ａ block, numbered from 1 by the FixedBlock default.
FixedBlock aBlock(const QList<FixedItem> &items, int captionY, int rowH, bool threeCols)
{
    FixedBlock b;
    b.items = items;
    b.captionY = captionY;
    b.rowH = rowH;
    b.threeCols = threeCols;
    b.letter = QStringLiteral("Ａ");
    b.title = QStringLiteral("モニタリング及び処置等");
    b.scoreCaption = QStringLiteral("Ａ得点");
    return b;
}

// firstNo continues the A numbering; 0 drops the numbers, as the rehabilitation body does.
FixedBlock bBlock(const QList<FixedItem> &items, int firstNo, int captionY, int rowH, double twoLineSize)
{
    FixedBlock b;
    b.items = items;
    b.captionY = captionY;
    b.rowH = rowH;
    b.firstNo = firstNo;
    b.letter = QStringLiteral("Ｂ");
    b.title = QStringLiteral("患者の状況等");
    b.scoreCaption = QStringLiteral("Ｂ得点");
    b.twoLineSize = twoLineSize;
    return b;
}

// Texts under the tables.
const QString N1a = QStringLiteral("Ａについては、評価日において実施されたモニタリング及び処置等の合計点数を記載する。");
const QString N1b = QStringLiteral("Ｂについては、評価日の状況に基づき判断した点数を合計して記載する。");
// G0a and G0b are the two halves of the general criterion sentence, printed as its second and
// third lines by criterionG.
const QString G0a = QStringLiteral("モニタリング及び処置等に係る得点（Ａ得点）が２点以上、かつ患者の状況等に係る得点");
const QString G0b = QStringLiteral("（Ｂ得点）が３点以上。");

// Prints 注) at x 200 on the first line's y, and each line at x, step apart. Four lines at step 46
// from 2340 put the last at 2478.
void drawNotes(TplPrev &P, int x, int y, int step, const QStringList &lines)
{
    P.FontSize(11);
    P.TextOut(200, y, QStringLiteral("注)"));
    for (int i = 0; i < lines.size(); ++i)
        P.TextOut(x, y + step * i, lines[i]);
}

// Prints a heading at x 250 and two text lines at x. lines needs at least three entries, and only
// the first three are printed.
void drawCriterion(TplPrev &P, int y, int x, int y1, int y2, const QStringList &lines)
{
    P.FontSize(11);
    P.TextOut(250, y, lines[0]);
    P.TextOut(x, y1, lines[1]);
    P.TextOut(x, y2, lines[2]);
}

// Notes for the general era-0 body; notesN2 and notesN3 serve the HCU and ICU era-0 bodies, and
// the era-1 bodies print no notes.
void notesN1(TplPrev &P)
{
    drawNotes(P, 300, 2340, 46,
              {QStringLiteral("一般病棟用の重症度・看護必要度に係る評価票の記入にあたっては、「一般病棟用の重症度・"),
               QStringLiteral("看護必要度に係る評価票　評価の手引き」に基づき行うこと。"), N1a, N1b});
}

void notesN2(TplPrev &P)
{
    drawNotes(P, 280, 2510, 42,
              {QStringLiteral("重症度・看護必要度に係る評価票の記入にあたっては、「重症度・看護必要度に係る評価票　評価の"),
               QStringLiteral("手引き」に基づき行うこと。"), N1a, N1b});
}

void notesN3(TplPrev &P)
{
    drawNotes(P, 300, 2100, 60,
              {QStringLiteral("重症度に係る評価票の記入にあたっては、「重症度に係る評価票　評価の手引き」に基づ"),
               QStringLiteral("き行うこと。"), N1a, N1b});
}

// Used by both general bodies; only the heading differs, while the A ≥ 2 and B ≥ 3 text is shared.
void criterionG(TplPrev &P, const QString &heading)
{
    drawCriterion(P, 2550, 300, 2596, 2642, {heading, G0a, G0b});
}

// Callers pass all three lines, because the HCU wording differs between the eras.
void criterionH(TplPrev &P, const QStringList &lines)
{
    drawCriterion(P, 2700, 280, 2742, 2784, lines);
}

// Before 2014 either score suffices; from 2014 both must reach it.
void criterionI(TplPrev &P, const QString &heading, const QString &joiner)
{
    // joiner goes between the A condition and the B condition, so one sentence serves both eras.
    drawCriterion(P, 2340, 300, 2400, 2460,
                  {heading, QStringLiteral("モニタリング及び処置等に係る得点（Ａ得点）が３点以上、%1患者の状況等に係る得点").arg(joiner),
                   QStringLiteral("（Ｂ得点）が３点以上。")});
}

// The HCU and rehabilitation bodies draw two-line options at 8.
constexpr double kSmallTwoLine = 8;

// Both general A lists end at y 1510 (era 0: 720 + 8 × 70 + 230; era 1: 720 + 6 × 70 + 370). Their
// score boxes therefore end at 1580, and the B caption can sit at 1660 for either era.
void drawGeneralB(TplPrev &P, int firstNo)
{
    drawFixedBlock(P, bBlock(generalBItems(), firstNo, 1660, 70, 9));
}

// All thirteen B items, in rows of 60 from y 1600.
void drawHcuB(TplPrev &P, int firstNo)
{
    drawFixedBlock(P, bBlock(allBItems(), firstNo, 1600, 60, kSmallTwoLine));
}

// Shared by both ICU bodies; the two eras differ only in notes and criterion.
void drawIcuBodyBlocks(TplPrev &P)
{
    drawFixedBlock(P, aBlock(icuAItems(), 650, 70, false));
    drawFixedBlock(P, bBlock(icuBItems(), 10, 1490, 70, 9));
}

// ------------------------------------------------------ master-built table

constexpr int kMRow = 60;        // item and caption rows
constexpr int kSubRow = 42;      // sub-item rows
constexpr int kPageLimit = 2730;  // a new page when y is beyond this
constexpr int kPageTop = 200;

// Compares y only with kPageLimit, so a row starting at 2730 is still drawn on the current page,
// reaching 2790 for an item row. After a break the table resumes under a heavy rule at kPageTop.
void masterPageBreak(TplPrev &P, int &y)
{
    if (y <= kPageLimit)
        return;
    P.NewPage();
    P.LineWidth(kHeavy);
    P.Line(kLeft, kRight, kPageTop, kPageTop);
    y = kPageTop;
}

// Master option names have no line breaks, so the split is by length. Blank or whitespace-only
// names are struck, names of up to six characters print on one line at 11, and longer ones split
// in the middle at 8, the first half taking the odd character: nine characters give five, then
// four.
void drawMasterOption(TplPrev &P, const QString &name, int x1, int x2, int y1, int y2)
{
    if (name.trimmed().isEmpty()) {
        strike(P, x1, x2, y1, y2);
        return;
    }
    if (name.size() <= 6) {
        P.FontSize(11);
        P.TextRectFitCC(x1 + kPad, x2 - kPad, y1, y2, name);
        return;
    }
    const int first = (name.size() + 1) / 2;
    const int mid = (y1 + y2) / 2;
    P.FontSize(8);
    P.TextRectFitCC(x1 + kPad, x2 - kPad, y1, mid, name.left(first));
    P.TextRectFitCC(x1 + kPad, x2 - kPad, mid, y2, name.mid(first));
}

// AB 0 and 1 map to A and B, with BKSYU 4 naming its B group differently; any other AB, negatives
// included, gives the C title.
QString groupTitle(int AB, int BKSYU)
{
    switch (AB) {
    case 0:
        return QStringLiteral("Ａ　モニタリング及び処置等");
    case 1:
        return BKSYU == 4 ? QStringLiteral("日常生活機能評価") : QStringLiteral("Ｂ　患者の状況等");
    default:
        return QStringLiteral("Ｃ　手術等の医学的状況");
    }
}

}  // namespace

// Steps down one point at a time, so Start 11 and Smallest 7 try at most five sizes. Text that is
// still too wide is left at Smallest.
void FitSheetFont(TplPrev &Prev, const QString &Text, int Width, int Start, int Smallest)
{
    int size = Start;
    Prev.FontSize(size);
    while (Prev.TextWidth(Text) > Width && size > Smallest) {
        --size;
        Prev.FontSize(size);
    }
}

// Draws the title, then the two filled caption bands and their grid, then the captions and the
// patient's values. The revision check only chooses between two titles for kinds 0 to 2; kinds 3
// and 4 have one title each, and other kinds get none, though the grid is still drawn.
void PrintSheetHeader(TplPrev &Prev, int BKSYU, int Offset, const QDateTime &Date, const QString &ByoNm,
                      const QString &RoomNm, const QString &ID, const QString &KanjaNm, const QString &KanaNm)
{
    // Moves every y up by Offset; for example, Offset 100 moves the title from 160..250 to
    // 60..150.
    auto y = [Offset](int v) { return v - Offset; };
    const bool era0 = GetRevisionIndex(Date) == 0;
    QString title;
    switch (BKSYU) {
    case 0:
        title = era0 ? QStringLiteral("一般病棟用の重症度・看護必要度に係る評価票")
                     : QStringLiteral("一般病棟用の重症度、医療・看護必要度に係る評価票");
        break;
    case 1:
        title = era0 ? QStringLiteral("重症度・看護必要度に係る評価票")
                     : QStringLiteral("ハイケアユニット用の重症度、医療・看護必要度に係る評価票");
        break;
    case 2:
        title = era0 ? QStringLiteral("重症度に係る評価票") : QStringLiteral("特定集中治療室用の重症度、医療・看護必要度に係る評価票");
        break;
    case 3:
        title = QStringLiteral("重症度・看護必要度に係る評価票");
        break;
    case 4:
        title = QStringLiteral("重症度・看護必要度に係る評価票（Ａ項目）");
        break;
    default:
        break;  // no printed form of its own
    }
    Prev.FontSize(14);
    if (!title.isEmpty())
        Prev.TextRectCC(kLeft, kRight, y(160), y(250), title);

    // Caption bands first, so that the lines stay on top.
    Prev.BrushStyle(bsSolid);
    Prev.BrushColor(kSilver);
    Prev.FillRect(kLeft, kRight, y(250), y(300));
    Prev.FillRect(kLeft, kRight, y(410), y(460));
    Prev.LineWidth(kThin);
    Prev.Line(kLeft, kRight, y(300), y(300));
    Prev.Line(kLeft, kRight, y(460), y(460));
    Prev.Line(590, 590, y(410), y(560));
    Prev.Line(940, 940, y(250), y(560));
    Prev.Line(1140, 1140, y(410), y(560));
    Prev.LineWidth(kHeavy);
    Prev.Line(kLeft, kRight, y(410), y(410));
    Prev.RectLine(kLeft, kRight, y(250), y(560));

    Prev.FontSize(11);
    Prev.TextRectCC(kLeft, 940, y(250), y(300), QStringLiteral("評価日時"));
    Prev.TextRectCC(940, kRight, y(250), y(300), QStringLiteral("評価者"));
    const QDate d = Date.date();
    // Year, month and day come from Date; no time is printed, only the colon at 790..840.
    Prev.TextRectLC(280, 690, y(300), y(410), QStringLiteral("%1年 %2月 %3日").arg(d.year()).arg(d.month()).arg(d.day()));
    Prev.TextRectCC(790, 840, y(300), y(410), QStringLiteral("："));
    Prev.TextRectCC(kLeft, 590, y(410), y(460), QStringLiteral("病棟"));
    Prev.TextRectCC(590, 940, y(410), y(460), QStringLiteral("病室"));
    Prev.TextRectCC(940, 1140, y(410), y(460), QStringLiteral("患者番号"));
    Prev.TextRectCC(1140, kRight, y(410), y(460), QStringLiteral("患者氏名"));

    // Each width equals the span of the rectangle drawn next, so the size chosen is the one that
    // fits there; the ID has no FitSheetFont call of its own.
    FitSheetFont(Prev, ByoNm, 590 - kPad - 210, 11, 7);
    Prev.TextRectFitLC(210, 590 - kPad, y(460), y(560), ByoNm);
    FitSheetFont(Prev, RoomNm, 940 - kPad - 600, 11, 7);
    Prev.TextRectFitLC(600, 940 - kPad, y(460), y(560), RoomNm);
    Prev.TextRectFitRC(940 + kPad, 1130, y(460), y(560), ID);  // at the size the room name left
    FitSheetFont(Prev, KanjaNm, kRight - kPad - 1150, 11, 7);
    // The name and its kana share one cell: the name fills 490..560, and the kana, at size 8, sits
    // bottom-aligned in 460..495.
    Prev.TextRectFitLC(1150, kRight - kPad, y(490), y(560), KanjaNm);
    Prev.FontSize(8);
    Prev.TextRectFitLB(1150, kRight - kPad, y(460), y(495), KanaNm);
}

void PrintSheetGeneralEra0(TplPrev &Prev)
{
    drawFixedBlock(Prev, aBlock(generalEra0AItems(), 650, 70, true));
    // Numbering from 10 follows the nine A items.
    drawGeneralB(Prev, 10);
    notesN1(Prev);
    criterionG(Prev, QStringLiteral("＜一般病棟用の重症度・看護必要度に係る基準＞"));
}

void PrintSheetHcuEra0(TplPrev &Prev)
{
    drawFixedBlock(Prev, aBlock(hcuEra0AItems(), 560, 60, false));
    // Numbering from 16 follows the fifteen HCU era-0 A items.
    drawHcuB(Prev, 16);
    notesN2(Prev);
    criterionH(Prev, {QStringLiteral("＜重症度・看護必要度に係る基準＞"),
                      QStringLiteral("モニタリング及び処置等に係る得点（Ａ得点）が３点以上、または患者の状況等に係る得点（Ｂ得点）"),
                      QStringLiteral("が７点以上。")});
}

void PrintSheetIcuEra0(TplPrev &Prev)
{
    drawIcuBodyBlocks(Prev);
    notesN3(Prev);
    criterionI(Prev, QStringLiteral("＜重症度に係る基準＞"), QStringLiteral("または"));
}

void PrintSheetGeneralEra1(TplPrev &Prev)
{
    drawFixedBlock(Prev, aBlock(era1AItems(), 650, 70, true));
    // Numbering from 8 follows the seven era-1 A items.
    drawGeneralB(Prev, 8);
    criterionG(Prev, QStringLiteral("＜一般病棟用の重症度、医療・看護必要度に係る基準＞"));
}

void PrintSheetHcuEra1(TplPrev &Prev)
{
    drawFixedBlock(Prev, aBlock(hcuEra1AItems(), 620, 60, false));
    // Numbering from 14 follows the 13 items left after hcuEra1AItems drops two.
    drawHcuB(Prev, 14);
    criterionH(Prev, {QStringLiteral("＜ハイケアユニット用の重症度、医療・看護必要度に係る基準＞"),
                      QStringLiteral("モニタリング及び処置等に係る得点（Ａ得点）が３点以上、かつ患者の状況等に係る得点（Ｂ得点）が"),
                      QStringLiteral("７点以上。")});
}

void PrintSheetIcuEra1(TplPrev &Prev)
{
    drawIcuBodyBlocks(Prev);
    criterionI(Prev, QStringLiteral("＜特定集中治療室用の重症度、医療・看護必要に係る基準＞"), QStringLiteral("かつ"));
}

void PrintSheetCommunityCare(TplPrev &Prev)
{
    // Only the A block is drawn; this body has no B block, notes or criterion.
    drawFixedBlock(Prev, aBlock(era1AItems(), 650, 70, true));
}

void PrintSheetRehab(TplPrev &Prev)
{
    QList<FixedItem> a = era1AItems();  // item 7 from y 1110 to 1480
    drawFixedBlock(Prev, aBlock(a, 620, 70, true));
    Prev.FontSize(14);
    Prev.TextRectCC(kLeft, kRight, 1620, 1700, QStringLiteral("日常生活機能評価表"));
    // firstNo 0 removes the number column. With the letter cleared as well, the title starts at
    // 230; the caption row at 1700 sits directly under the heading band 1620..1700.
    FixedBlock b = bBlock(allBItems(), 0, 1700, 70, kSmallTwoLine);
    b.letter.clear();
    b.scoreCaption = QStringLiteral("得点");
    drawFixedBlock(Prev, b);
}

// Reads one group with the shared query gadoqCommon: first the items of BKSYU and AB ordered by
// HYNO, then, for each item, its option names and its sub-items. All item rows are collected
// before the per-item queries, because those clear and reopen the same query object. The query is
// closed on success and on any exception, which is then rethrown.
QList<TrecRow> LoadSheetRows(int BKSYU, int AB, const QDateTime &Date)
{
    db::Query *q = gadoqCommon;
    // Both sides of the validity test are yyyyMMdd strings, so BETWEEN compares them as text,
    // which orders the same way as the dates; both bounds are inclusive.
    const QString dte = Date.date().toString(QStringLiteral("yyyyMMdd"));
    const QString valid =
        QStringLiteral("   AND :DTE BETWEEN TO_CHAR(\"YDTESTR\",'YYYYMMDD') AND TO_CHAR(\"YDTEEND\",'YYYYMMDD')");
    QList<TrecRow> rows;
    try {
        q->clear();
        q->add(QStringLiteral("SELECT \"HYNO\", \"HYNM\" FROM \"RIV2\".\"M_HYONM\""));
        q->add(QStringLiteral(" WHERE \"BKSYU\" = :BKSYU"));
        q->add(QStringLiteral("   AND \"AB\" = :AB"));
        q->add(valid);
        q->add(QStringLiteral(" ORDER BY \"HYNO\""));
        q->setInt(QStringLiteral("BKSYU"), BKSYU);
        q->setInt(QStringLiteral("AB"), AB);
        q->setStr(QStringLiteral("DTE"), dte, 8);
        for (q->open(); !q->eof(); q->next()) {
            TrecRow r;
            r.HYNO = q->asInt(QStringLiteral("HYNO"));
            r.FldNm = q->asStr(QStringLiteral("HYNM"));
            rows << r;
        }
        for (TrecRow &r : rows) {
            q->clear();
            q->add(QStringLiteral("SELECT \"POS\", \"FLDNM\" FROM \"RIV2\".\"M_HYOFLD\""));
            q->add(QStringLiteral(" WHERE \"BKSYU\" = :BKSYU"));
            q->add(QStringLiteral("   AND \"AB\" = :AB"));
            q->add(QStringLiteral("   AND \"HYNO\" = :HYNO"));
            q->add(valid);
            q->add(QStringLiteral(" ORDER BY \"POS\""));
            q->setInt(QStringLiteral("BKSYU"), BKSYU);
            q->setInt(QStringLiteral("AB"), AB);
            q->setInt(QStringLiteral("HYNO"), r.HYNO);
            q->setStr(QStringLiteral("DTE"), dte, 8);
            for (q->open(); !q->eof(); q->next()) {
                const int pos = q->asInt(QStringLiteral("POS"));
                // Positions outside 0..2 are skipped. A position with no row keeps an empty name,
                // which PrintSheetFromRows draws struck through.
                if (pos >= 0 && pos <= 2)
                    r.ColNm[pos] = q->asStr(QStringLiteral("FLDNM"));
            }
            q->clear();
            q->add(QStringLiteral("SELECT \"UNM\" FROM \"RIV2\".\"M_UCHIFLD\""));
            q->add(QStringLiteral(" WHERE \"BKSYU\" = :BKSYU"));
            q->add(QStringLiteral("   AND \"AB\" = :AB"));
            q->add(QStringLiteral("   AND \"HYNO\" = :HYNO"));
            q->add(valid);
            q->add(QStringLiteral(" ORDER BY \"POS\", \"UNO\""));
            q->setInt(QStringLiteral("BKSYU"), BKSYU);
            q->setInt(QStringLiteral("AB"), AB);
            q->setInt(QStringLiteral("HYNO"), r.HYNO);
            q->setStr(QStringLiteral("DTE"), dte, 8);
            for (q->open(); !q->eof(); q->next())
                r.UNM << q->asStr(QStringLiteral("UNM"));
            // Kept equal to the UNM count, so PrintSheetFromRows can loop on USU and index UNM.
            r.USU = r.UNM.size();
        }
    } catch (...) {
        q->close();
        throw;
    }
    q->close();
    return rows;
}

// Reads A, B and C in that order (one items query per group plus two per item), then hands them to
// PrintSheetFromRows.
void PrintSheetFromMasters(int BKSYU, TplPrev &Prev, const QDateTime &Date)
{
    std::array<QList<TrecRow>, 3> groups;
    for (int ab = 0; ab < 3; ++ab)
        groups[ab] = LoadSheetRows(BKSYU, ab, Date);
    PrintSheetFromRows(BKSYU, Prev, Date, groups);
}

// Lays out the groups from y 620 down. Each group gets a caption row, item rows with their
// sub-item rows, and a score box followed by a 60-unit gap. Empty groups print nothing, not even a
// caption or score box. Page breaks are checked before each item row and before each sub-item row
// after the first.
void PrintSheetFromRows(int BKSYU, TplPrev &Prev, const QDateTime &Date, const std::array<QList<TrecRow>, 3> &groups)
{
    const int kptn = GetRevisionIndex(Date);
    // From revision index 6, the third column of kinds 0 and 3 is headed as 2 or 3 points; every
    // other case keeps 2 points.
    const QString twoPoints =
        kptn >= 6 && (BKSYU == 0 || BKSYU == 3) ? QStringLiteral("２・３点") : QStringLiteral("２点");
    const QString letters[3] = {QStringLiteral("Ａ"), QStringLiteral("Ｂ"), QStringLiteral("Ｃ")};

    int y = 620;
    for (int ab = 0; ab < 3; ++ab) {
        const QList<TrecRow> &rows = groups[ab];
        if (rows.isEmpty())
            continue;
        for (int i = 0; i < rows.size(); ++i) {
            const TrecRow &r = rows[i];
            const bool lastItem = i == rows.size() - 1;
            masterPageBreak(Prev, y);
            // The caption is drawn after the break check, so it and the first item row always
            // share a page.
            if (i == 0) {
                Prev.LineWidth(kThin);
                Prev.Line(kCol0, kCol0, y, y + kMRow);
                Prev.Line(kCol1, kCol1, y, y + kMRow);
                Prev.Line(kCol2, kCol2, y, y + kMRow);
                Prev.LineWidth(kHeavy);
                Prev.RectLine(kLeft, kRight, y, y + kMRow);
                Prev.FontSize(12);
                Prev.TextRectLC(210, kCol0, y, y + kMRow, groupTitle(ab, BKSYU));
                Prev.TextRectCC(kCol0, kCol1, y, y + kMRow, QStringLiteral("０点"));
                Prev.TextRectCC(kCol1, kCol2, y, y + kMRow, QStringLiteral("１点"));
                Prev.TextRectCC(kCol2, kRight, y, y + kMRow, twoPoints);
                y += kMRow;
            }

            // Item row.
            const int bottom = y + kMRow;
            Prev.LineWidth(kHeavy);
            // Unlike in the fixed tables, the column rules of item rows are heavy.
            for (int x : {kLeft, kCol0, kCol1, kCol2, kRight})
                Prev.Line(x, x, y, bottom);
            // The rule under an item is heavy only when it closes the group, that is, for a last
            // item with no sub-items; otherwise the rule after the sub-items does that.
            Prev.LineWidth(r.USU > 0 || !lastItem ? kThin : kHeavy);
            Prev.Line(kLeft, kRight, bottom, bottom);
            const QString name = r.FldNm.trimmed();
            FitSheetFont(Prev, name, kCol0 - kPad - 230, 11, 7);
            Prev.TextRectFitLC(230, kCol0 - kPad, y, bottom, name);
            drawMasterOption(Prev, r.ColNm[0], kCol0, kCol1, y, bottom);
            drawMasterOption(Prev, r.ColNm[1], kCol1, kCol2, y, bottom);
            drawMasterOption(Prev, r.ColNm[2], kCol2, kRight, y, bottom);
            y = bottom;

            // Sub-items, three to a row.
            if (r.USU > 0) {
                for (int k = 0; k < r.USU; k += 3) {
                    // The first sub-item row is not separated from its item by a break; later rows
                    // may move to a new page.
                    if (k > 0)
                        masterPageBreak(Prev, y);
                    Prev.LineWidth(kHeavy);
                    Prev.Line(kLeft, kLeft, y, y + kSubRow);
                    Prev.Line(kRight, kRight, y, y + kSubRow);
                    for (int c = 0; c < 3 && k + c < r.USU; ++c) {
                        // Three columns of 566 start at 200, 766 and 1332, and the last ends at
                        // 1898, just inside kRight. A short last row leaves its remaining cells
                        // empty.
                        const int x = kLeft + 566 * c;
                        const QString &u = r.UNM[k + c];
                        FitSheetFont(Prev, u, 566 - kPad - 10, 9, 6);
                        Prev.TextRectFitLC(x + 10, x + 566 - kPad, y, y + kSubRow, u);
                    }
                    y += kSubRow;
                }
                Prev.LineWidth(lastItem ? kHeavy : kThin);
                Prev.Line(kLeft, kRight, y, y);
            }
        }
        // Score box under the table.
        Prev.LineWidth(kHeavy);
        // The score box sits under the 2-point column, with its caption right-aligned to 1630 in
        // the 1-point column.
        Prev.RectLine(kCol2, kRight, y, y + kMRow);
        Prev.FontSize(12);
        Prev.TextRectRC(kCol1, 1630, y, y + kMRow, letters[ab] + QStringLiteral("得点"));
        // Skips the 60-unit box and a 60-unit gap before the next group's caption.
        y += 120;
    }
}

// Index 2 and above use the masters whatever the kind. Index 0 and any negative index give the
// era-0 bodies, and 1 gives the era-1 ones. Kinds 3 and 4 have one fixed body for both eras, and
// kinds outside 0 to 4 get None. For example, Kptn 1 with BKSYU 2 gives IcuEra1, and Kptn 5 with
// BKSYU 6 gives FromMasters.
TSheetBody ChooseSheetBody(int Kptn, int BKSYU)
{
    if (Kptn >= 2)
        return TSheetBody::FromMasters;
    const bool era0 = Kptn <= 0;
    switch (BKSYU) {
    case 0:
        return era0 ? TSheetBody::GeneralEra0 : TSheetBody::GeneralEra1;
    case 1:
        return era0 ? TSheetBody::HcuEra0 : TSheetBody::HcuEra1;
    case 2:
        return era0 ? TSheetBody::IcuEra0 : TSheetBody::IcuEra1;
    case 3:
        return TSheetBody::CommunityCare;
    case 4:
        return TSheetBody::Rehab;
    default:
        return TSheetBody::None;
    }
}

// Date reaches only the master-built body; the fixed bodies draw at fixed positions, and None
// draws nothing.
void PrintSheetBody(TplPrev &Prev, int Kptn, int BKSYU, const QDateTime &Date)
{
    switch (ChooseSheetBody(Kptn, BKSYU)) {
    case TSheetBody::None:
        break;
    case TSheetBody::GeneralEra0:
        PrintSheetGeneralEra0(Prev);
        break;
    case TSheetBody::HcuEra0:
        PrintSheetHcuEra0(Prev);
        break;
    case TSheetBody::IcuEra0:
        PrintSheetIcuEra0(Prev);
        break;
    case TSheetBody::GeneralEra1:
        PrintSheetGeneralEra1(Prev);
        break;
    case TSheetBody::HcuEra1:
        PrintSheetHcuEra1(Prev);
        break;
    case TSheetBody::IcuEra1:
        PrintSheetIcuEra1(Prev);
        break;
    case TSheetBody::CommunityCare:
        PrintSheetCommunityCare(Prev);
        break;
    case TSheetBody::Rehab:
        PrintSheetRehab(Prev);
        break;
    case TSheetBody::FromMasters:
        PrintSheetFromMasters(BKSYU, Prev, Date);
        break;
    }
}
