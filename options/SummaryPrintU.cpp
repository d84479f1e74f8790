/*
 * Loads one stay's nursing summary together with its print layout and draws the summary as a
 * column of framed groups on preview pages. LoadSummaryPrintRecord fills a TPrnRec from the layout
 * rows, the admission with its patient, and the summary row, turning pick-list numbers into texts.
 * LoadSummaryPrintGroups turns the layout into the ordered ids of the printed groups.
 * TSummaryPrinter draws the title and then each group in that order; each section takes the Y
 * where the previous one ended and returns its own bottom, breaking pages by two rules.
 * PrintSummaryOfStay joins these steps and registers itself as the lists' print action while this
 * unit is initialised.
 */
#include "SummaryPrintU.h"

#include "CommonU.h"
#include "DmMainU.h"
#include "ReportKitU.h"
#include "SummCtrlStore.h"
#include "SummaryLinksU.h"
#include "print/plPrev.h"
#include "print/plSetPrinter.h"
#include "ui/Ui.h"
#include "widgets/plDateEdit.h"

#include <QRegularExpression>

#include <algorithm>

namespace summprint {

// ------------------------------------------------------------ the record

namespace {

// Opens the lines of `sql` afresh with the stay's :NTKNO.
void openForStay(db::Query &q, int NTKNO, const QStringList &sql)
{
    // The previous statement and its parameters are discarded so that the three reads sharing one
    // query never mix.
    q.close();
    q.clear();
    q.clearParams();
    for (const QString &line : sql)
        q.add(line);
    q.setInt(QStringLiteral("NTKNO"), NTKNO);
    q.open();
}

// Item `v` of a pick list whose item 0 is the empty one; empty for any
// value the list does not hold.
QString itemText(int v, const QStringList &items)
{
    // The number is 1-based against the list: v 2 with three items gives items[1], while 0, a
    // negative value or 4 gives an empty text.
    return v >= 1 && v <= items.size() ? items.at(v - 1) : QString();
}

// An infection result always prints its name with brackets.
QString infectionText(const QString &name, int v)
{
    static const QStringList marks{QStringLiteral("(+)"), QStringLiteral("(-)"), QStringLiteral("(不明)")};
    const QString mark = itemText(v, marks);
    // For example, "MRSA" with v 1 gives "MRSA(+)", and with v 0 or an unknown value it gives
    // "MRSA( )".
    return name + (mark.isEmpty() ? QStringLiteral("( )") : mark);
}

QString insuranceText(int IHOKEN, const QString &IHOKENETC)
{
    // Code 99 means a free text, which is printed as stored.
    if (IHOKEN == 99)
        return IHOKENETC;
    return itemText(IHOKEN, {QStringLiteral("健康保険"), QStringLiteral("国民健康保険"), QStringLiteral("後期高齢者"),
                             QStringLiteral("自賠責"), QStringLiteral("生保"), QStringLiteral("労災"),
                             QStringLiteral("原爆"), QStringLiteral("不明")});
}

QString careInsuranceText(int KHOKEN, int KHOKENLBL)
{
    // When certified, the level is appended: KHOKENLBL 3 gives 認定済（要介護１）; any other KHOKEN uses
    // the second list, so 2 gives 申請中.
    if (KHOKEN == 3)
        return QStringLiteral("認定済") +
               itemText(KHOKENLBL, {QStringLiteral("（要支援１）"), QStringLiteral("（要支援２）"),
                                    QStringLiteral("（要介護１）"), QStringLiteral("（要介護２）"),
                                    QStringLiteral("（要介護３）"), QStringLiteral("（要介護４）"),
                                    QStringLiteral("（要介護５）"), QStringLiteral("（自立）")});
    return itemText(KHOKEN, {QStringLiteral("未申請"), QStringLiteral("申請中"), QString(), QStringLiteral("不明")});
}

QString certificateText(int SINTEKYU, const QString &SINTEMEI)
{
    // Grade 2 with name "X" gives 2級（X）; with only one of the two, that one alone is printed; with
    // neither, the result is empty.
    const QString grade = SINTEKYU > 0 ? QString::number(SINTEKYU) + QStringLiteral("級") : QString();
    const QString name = SINTEMEI.trimmed();
    if (!grade.isEmpty() && !name.isEmpty())
        return grade + QStringLiteral("（") + name + QStringLiteral("）");
    return grade.isEmpty() ? name : grade;
}

// Texts printed as the summary holds them (field, column).
const std::pair<QString TPrnRec::*, const char *> kPlainTexts[] = {
    {&TPrnRec::KANM, "KANM"}, {&TPrnRec::SIENJMEI, "SIENJMEI"}, {&TPrnRec::DR, "DR"}, {&TPrnRec::SHONM, "SHONM"},
    {&TPrnRec::BYOMEI, "BYOMEI"}, {&TPrnRec::KIOUREKI, "KIOUREKI"}, {&TPrnRec::OPENM, "OPENM"},
    {&TPrnRec::YUKETUETC, "YUKETUETC"}, {&TPrnRec::KANETC, "KANETC"}, {&TPrnRec::ALLERF, "ALLERF"},
    {&TPrnRec::ALLERD, "ALLERD"}, {&TPrnRec::KAZOKU, "KAZOKU"}, {&TPrnRec::KEYP1, "KEYP1"},
    {&TPrnRec::KEYP2, "KEYP2"}, {&TPrnRec::R1NAME, "R1NAME"}, {&TPrnRec::R1ZOKU, "R1ZOKU"},
    {&TPrnRec::R1ADR, "R1ADR"}, {&TPrnRec::R1TEL, "R1TEL"}, {&TPrnRec::R2NAME, "R2NAME"},
    {&TPrnRec::R2ZOKU, "R2ZOKU"}, {&TPrnRec::R2ADR, "R2ADR"}, {&TPrnRec::R2TEL, "R2TEL"}, {&TPrnRec::MAHI, "MAHI"},
    {&TPrnRec::IDOU, "IDOU"}, {&TPrnRec::HOKOU, "HOKOU"}, {&TPrnRec::SHOSI, "SHOSI"}, {&TPrnRec::SHOCHI, "SHOCHI"},
    {&TPrnRec::NINCHI, "NINCHI"}, {&TPrnRec::ISIDEN, "ISIDEN"}, {&TPrnRec::GLASS, "GLASS"},
    {&TPrnRec::HAISE1, "HAISE1"}, {&TPrnRec::HAISE2, "HAISE2"}, {&TPrnRec::SHOKU1, "SHOKU1"},
    {&TPrnRec::SHOKU2, "SHOKU2"}, {&TPrnRec::SEIKETU, "SEIKETU"}, {&TPrnRec::KOUI, "KOUI"},
    {&TPrnRec::IHCOMM, "IHCOMM"}, {&TPrnRec::IHNAIHU, "IHNAIHU"}, {&TPrnRec::KAIGOJOHO, "KAIGOJOHO"},
    {&TPrnRec::NKEIKA, "NKEIKA"}, {&TPrnRec::KMONDAI, "KMONDAI"}, {&TPrnRec::SETURIKA, "SETURIKA"},
    {&TPrnRec::TAISHO, "TAISHO"}, {&TPrnRec::TOKKI, "TOKKI"}
};

}  // namespace

// Three reads run in turn through the same query: the layout first (LoadSummaryPrintControl resets
// and closes q), then the admission with its patient, then the summary; each later open replaces
// the previous result.
TPrnRec LoadSummaryPrintRecord(db::Query &q, int NTKNO)
{
    TPrnRec r;
    const summctrl::TSummPrintControl c = summctrl::LoadSummaryPrintControl(q);
    r.TITLE = c.title;
    r.TFSIZE = c.fontSize;
    r.TFBOLD = c.bold;
    r.TLAYOUT = c.layout;
    r.COMM1 = c.comment1;
    r.COMM2 = c.comment2;

    // The admission row must be NKBN 1; its discharge comes from a second D_NTDATA row linked
    // through NNTKNO, and the patient is joined only while active and not deleted, so a missing
    // patient leaves those columns null.
    openForStay(q, NTKNO,
                {QStringLiteral("SELECT"),
                 QStringLiteral("   N.\"NTKNO\""),
                 QStringLiteral(" , N.\"NYUDTM\""),
                 QStringLiteral(" , T.\"TAIDTM\""),
                 QStringLiteral(" , Z.*"),
                 QStringLiteral("  FROM \"RIV2\".\"D_NTDATA\" N"),
                 QStringLiteral(" LEFT JOIN \"RIV2\".\"D_NTDATA\" T ON N.\"NTKNO\" = T.\"NNTKNO\" AND T.\"NKBN\" = 1 AND T.\"TAIKBN\" = 1"),
                 QStringLiteral(" LEFT JOIN \"RIV2\".\"D_SUMM\"   S ON N.\"NTKNO\" = S.\"NTKNO\"  AND S.\"NKBN\" = 1"),
                 QStringLiteral(" LEFT JOIN \"RIV2\".\"M_KANJA\"  Z ON N.\"ID\" = Z.\"ID\" AND Z.\"ACTKBN\" = 1 AND Z.\"DELKBN\" = 0"),
                 QStringLiteral(" WHERE N.\"NTKNO\"  = :NTKNO"),
                 QStringLiteral("   AND N.\"NKBN\"   = 1")});
    // Without an admission row the identity fields keep their TPrnRec defaults, and the summary is
    // still read.
    if (!q.isEmpty()) {
        r.ID = q.asInt(QStringLiteral("ID"));
        r.SEX = q.asInt(QStringLiteral("SEX"));
        r.NDTE = q.asDateTime(QStringLiteral("NYUDTM"));
        r.TDTE = q.asDateTime(QStringLiteral("TAIDTM"));
        r.KNJANK = q.asStr(QStringLiteral("KANA"));
        r.KNJKNJ = q.asStr(QStringLiteral("NAME"));
        r.BIRTH = q.asDateTime(QStringLiteral("BIRTH"));
        r.TEL = q.asStr(QStringLiteral("TEL"));
        // Both address halves are trimmed and joined with no separator.
        r.ADR = q.asStr(QStringLiteral("ADR1")).trimmed() + q.asStr(QStringLiteral("ADR2")).trimmed();
    }

    openForStay(q, NTKNO,
                {QStringLiteral("SELECT"),
                 QStringLiteral("   D.*"),
                 QStringLiteral(" , B.\"BYONM\""),
                 QStringLiteral(" , S.\"SHONM\""),
                 QStringLiteral(" , K.\"KANM\""),
                 QStringLiteral("  FROM \"RIV2\".\"D_SUMM\" D"),
                 QStringLiteral(" LEFT JOIN \"RIV2\".\"M_BYOTO\" B ON D.\"BYOCD\" = B.\"BYOCD\""),
                 QStringLiteral(" LEFT JOIN \"RIV2\".\"M_SHOKU\" S ON D.\"SHOCD\" = S.\"SHOCD\"  AND S.\"ACTKBN\" = 1"),
                 QStringLiteral(" LEFT JOIN \"RIV2\".\"M_KA\"    K ON D.\"KACD\"  = K.\"KACD\""),
                 QStringLiteral(" WHERE D.\"NTKNO\" = :NTKNO"),
                 QStringLiteral("   AND D.\"NKBN\"  = 1")});
    // Without a summary row, every summary field keeps its TPrnRec default, while the title and
    // patient parts filled above still print.
    if (!q.isEmpty()) {
        auto str = [&](const char *name) { return q.asStr(QLatin1String(name)); };
        auto num = [&](const char *name) { return q.asInt(QLatin1String(name)); };
        // Each member pointer in the table receives the text of its column, so adding a plain text
        // means adding one pair to kPlainTexts.
        for (const auto &[field, column] : kPlainTexts)
            r.*field = str(column);
        r.IHOKEN = insuranceText(num("IHOKEN"), str("IHOKENETC"));
        r.KHOKEN = careInsuranceText(num("KHOKEN"), num("KHOKENLBL"));
        r.SINTE = certificateText(num("SINTEKYU"), str("SINTEMEI"));
        r.TOKUKYU = itemText(num("TOKUKYU"), {QStringLiteral("なし"), QStringLiteral("あり"), QStringLiteral("不明")});
        // A blank or space-only NS falls back to the author SHONM, which the loop above has
        // already filled; this step must therefore come after the loop.
        r.NS = str("NS").trimmed().isEmpty() ? r.SHONM : str("NS");
        r.BLOOD = itemText(num("BLOOD"), {QStringLiteral("Ａ"), QStringLiteral("Ｂ"), QStringLiteral("Ｏ"),
                                          QStringLiteral("ＡＢ"), QStringLiteral("不明")});
        r.RH = itemText(num("RH"), {QStringLiteral("RH(+)"), QStringLiteral("RH(-)"), QStringLiteral("RH(不明)")});
        r.YUKETU = itemText(num("YUKETU"), {QStringLiteral("あり"), QStringLiteral("なし"), QStringLiteral("不明")});
        r.MRSA = infectionText(QStringLiteral("MRSA"), num("MRSA"));
        r.WASI = infectionText(QStringLiteral("ワ氏"), num("WASI"));
        r.HCV = infectionText(QStringLiteral("HCV"), num("HCV"));
        r.HBS1 = infectionText(QStringLiteral("HBs抗原"), num("HBS1"));
        r.HBS2 = infectionText(QStringLiteral("HBs抗体"), num("HBS2"));
        r.NELBL = itemText(num("NELBL"), {QStringLiteral("Ｊ"), QStringLiteral("Ａ１"), QStringLiteral("Ａ２"),
                                          QStringLiteral("Ｂ１"), QStringLiteral("Ｂ２"), QStringLiteral("Ｃ１"),
                                          QStringLiteral("Ｃ２")});
        r.MAHILBL = itemText(num("MAHILBL"), {QStringLiteral("重"), QStringLiteral("中"), QStringLiteral("軽")});
        r.HAIDTE = q.asDateTime(QStringLiteral("HAISEDTE"));
        r.SEIDTE = q.asDateTime(QStringLiteral("SEIKEDTE"));
        // The columns IH1 to IH20 go to IH[1] to IH[20] at the same number; only a stored 1 ticks
        // an item.
        for (int n = 1; n <= 20; ++n)
            r.IH[n] = q.asInt(QStringLiteral("IH%1").arg(n)) == 1;
        r.SDTE = q.asDateTime(QStringLiteral("SDTE"));
        r.BYOTONM = str("BYONM");
        r.KFLG = num("KFLG");
    }
    q.close();
    return r;
}

TSummPrintGroups LoadSummaryPrintGroups(db::Query &q)
{
    const summctrl::TSummPrintControl c = summctrl::LoadSummaryPrintControl(q);
    TSummPrintGroups g;
    // The flag is inverted: contacts by name only means relation, address and telephone are not
    // printed.
    g.FblnZokuOut = !c.contactsByNameOnly;
    for (const summctrl::TSummGroupLine &line : c.groups)
        if (!line.excluded)
            g.ids << line.code - 2100;
    return g;
}

// ------------------------------------------------------------ the pages

namespace {

const QString kFont = QStringLiteral("ＭＳ Ｐ明朝");
const QColor kSilver(192, 192, 192);
// Horizontal page coordinates: the frame runs from 90 to 2010 and every section draws inside it.
constexpr int kLeft = 90, kRight = 2010;
// The height of one printed row; each fixed block is a whole number of these.
constexpr int kRow = 43;
constexpr int kPageFoot = 2750;   // fixed blocks end above it
constexpr int kTextFoot = 2700;   // text rows are written down to it
constexpr int kPageTop = 150;     // every continued page starts here
constexpr int kTextLeft = 280, kTextRight = 2000;  // text beside a caption column
constexpr int kRowsLeft = 100;    // text rows across the frame

// A text split into lines as a multi-line edit holds it: a final line
// break adds no empty line, an empty text has none.
QStringList linesOf(const QString &text)
{
    // An empty text gives no lines; "a\n\nb" gives ["a", "", "b"].
    if (text.isEmpty())
        return {};
    static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = text.split(breaks);
    // Only one trailing break is removed: "a\n\n" splits to ["a", "", ""] and becomes ["a", ""].
    if (text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r')))
        lines.removeLast();
    return lines;
}

QString eraDate(const QDateTime &d)
{
    // An invalid date gives an empty text, so a stay without a discharge prints its period with
    // nothing after ～.
    return d.isValid() ? jpera::format(d.date(), QStringLiteral("gge年m月d日")) : QString();
}

// A care date counts only after the zero date 1899-12-30.
QString careDate(const QDateTime &d)
{
    // The zero date and anything before it print empty, as does an invalid value.
    return d.isValid() && d.date() > QDate(1899, 12, 30) ? d.date().toString(QStringLiteral("yyyy/MM/dd")) : QString();
}

constexpr int kPad = print::kCellPad;

// Draws the sections of one summary; every section method takes the top Y and returns the bottom Y
// it reached, possibly on a later page.
class TSummaryPrinter {
public:
    TSummaryPrinter(TplPrev &prev, const TPrnRec &rec, bool zokuOut, const QDateTime &now)
        : P(prev), R(rec), FblnZokuOut(zokuOut), m_now(now)
    {
    }

    // The title and the in-progress mark; the Y where the first group starts.
    int PrintTitle();
    // The section printer of group `id`; ids without one are skipped.
    int PrintSection(int id, int y, bool last);

private:
    int PrintSummaryPatient(int y, bool last);
    int PrintSummaryStaff(int y, bool last);
    int PrintSummaryDiagnosis(int y);
    int PrintSummaryBloodInfection(int y);
    int PrintSummaryOperation(int y);
    int PrintSummaryInsurance(int y, bool last);
    int PrintSummaryFamily(int y);
    int PrintSummaryBody(int y);
    int PrintSummaryDailyLife(int y);
    int PrintSummaryProcedures(int y);
    int PrintSummaryTextSection(int id, int y);
    int PrintSummaryAuthor(int y, bool last);
    int PrintSummaryComments(int y);

    // Name, size and style are all set on each call, so a style left by an earlier cell, such as
    // bold, never carries over.
    void font(double size, int style = fsNone)
    {
        P.FontName(kFont);
        P.FontSize(size);
        P.FontStyle(style);
    }
    void hline(int y, int x1 = kLeft, int x2 = kRight) { P.Line(x1, x2, y, y); }
    void vline(int x, int y1, int y2) { P.Line(x, x, y1, y2); }
    void fill(int x1, int x2, int y1, int y2)
    {
        // The brush is set on each fill because text calls between fills may change it.
        P.BrushStyle(bsSolid);
        P.BrushColor(kSilver);
        P.FillRect(x1, x2, y1, y2);
    }
    // A silver label cell with its caption centred.
    void label(int x1, int x2, int y1, int y2, const QString &caption, double size = 11)
    {
        fill(x1, x2, y1, y2);
        font(size);
        P.TextRectFitCC(x1 + kPad, x2 - kPad, y1, y2, caption);
    }
    // Values in 11 points, vertically centred, narrowed to their cell x1..x2.
    void centred(int x1, int x2, int y1, int y2, const QString &text)
    {
        font(11);
        P.TextRectFitCC(x1 + kPad, x2 - kPad, y1, y2, text);
    }
    void rightAligned(int x1, int x2, int y1, int y2, const QString &text)
    {
        font(11);
        P.TextRectFitRC(x1 + kPad, x2, y1, y2, text);
    }
    // A value left-aligned in from..to (to: its cell's rule), vertically centred.
    void value(int from, int to, int y1, int y2, const QString &text, double size = 11)
    {
        font(size);
        P.TextRectFitLC(from, to - kPad, y1, y2, text);
    }
    // The value fit into from..from + width (its cell's rule): shrunk point by
    // point while wider, never below `least`, then narrowed to the cell.
    void fitted(int from, int width, int y1, int y2, const QString &text, double start = 11, double least = 7,
                print::VAlign v = print::VAlign::Center)
    {
        font(start);
        // The text area ends one pad before the cell's right rule; fitted(275, 805, …) writes in
        // 275 to 1080 − kPad.
        const int to = from + width - kPad;
        rpt::FitFontSize(P, text, to - from, start, least);
        // Top and bottom alignment let two texts share one cell, as the kana over the kanji name
        // does.
        if (v == print::VAlign::Top)
            P.TextRectFitLT(from, to, y1, y2, text);
        else if (v == print::VAlign::Bottom)
            P.TextRectFitLB(from, to, y1, y2, text);
        else
            P.TextRectFitLC(from, to, y1, y2, text);
    }
    // A caption cell and its value fitted beside it.
    void field(int x1, int x2, int y1, int y2, const QString &caption, int from, int width, const QString &text)
    {
        label(x1, x2, y1, y2, caption);
        fitted(from, width, y1, y2, text);
    }
    void hlines(std::initializer_list<int> ys)
    {
        for (int y : ys)
            hline(y);
    }
    void vlines(std::initializer_list<int> xs, int y1, int y2)
    {
        for (int x : xs)
            vline(x, y1, y2);
    }
    void newPage() { P.NewPage(); }
    // Page rule A: a block that would end below the foot starts a new page.
    int ruleA(int y, int height)
    {
        // Example: y 2600 with three rows (129) ends at 2729 ≤ 2750 and stays; y 2650 would end at
        // 2779, so the frame is closed at 2650 and the block restarts at 150 on a new page.
        if (y + height <= kPageFoot)
            return y;
        hline(y);
        newPage();
        return kPageTop;
    }
    // Page rule B: a block that ended below the foot closes its page.
    int ruleB(int end, bool last)
    {
        // Example: a block ending at 2780 that is not last gets its bottom line there and the next
        // group starts at 150; the last group is left open because PrintSection closes it.
        if (last || end <= kPageFoot)
            return end;
        hline(end);
        newPage();
        return kPageTop;
    }
    // Writes rows of `lines` in x1..x2 from `top` as far as the text foot.
    int rows(QStringList &lines, int x1, int x2, int top)
    {
        font(11);
        // A top at or below the text foot writes nothing and returns top unchanged, so the caller
        // sees no progress and turns the page.
        if (top >= kTextFoot)
            return top;
        // The calling loops rely on the written lines being taken out of `lines` and on the
        // returned value being the bottom of the last written row.
        return P.StringListOut(lines, 0, 0, kRow, x1, x2, top, kTextFoot);
    }
    int labelledText(int y, const QString &caption, QStringList lines);
    int framedRows(int y, QStringList lines, bool dropBlankRest);

    TplPrev &P;
    // Only a reference is kept, so the record must outlive the printer, as it does inside
    // DrawNursingSummary.
    const TPrnRec &R;
    const bool FblnZokuOut;
    // Used for the age when the stay has no discharge date.
    const QDateTime m_now;
};

int TSummaryPrinter::PrintTitle()
{
    // Without a title, the first group starts at the top of the page.
    int y = kPageTop;
    if (!R.TITLE.isEmpty()) {
        font(R.TFSIZE, R.TFBOLD ? fsBold : fsNone);
        switch (R.TLAYOUT) {
        case 0:
            P.TextOutLT(kLeft, 100, R.TITLE);
            break;
        case 1:
            P.TextRectCT(kLeft, kRight, 100, 300, R.TITLE);
            break;
        case 2:
            P.TextOutRT(kRight, 100, R.TITLE);
            break;
        default:
            break;
        }
        // The start of the groups depends on the title height alone: a title 50 high places them
        // at 155, whatever the layout.
        y = P.TextHeight(R.TITLE) + 105;
    }
    font(11);
    // The mark stands opposite the title.
    if (R.KFLG == 0) {
        // A left title puts the mark at the right edge; a centred or right title puts it at the
        // left, with its bottom 5 above the first group.
        if (R.TLAYOUT == 0)
            P.TextOutRB(kRight, y - 5, QStringLiteral("[作成中]"));
        else
            P.TextOutLB(kLeft, y - 5, QStringLiteral("[作成中]"));
    }
    return y;
}

int TSummaryPrinter::PrintSection(int id, int y, bool last)
{
    // An id without a section, such as 18 or -1, returns y unchanged and draws no closing line.
    int end = y;
    switch (id) {
    case 0: end = PrintSummaryPatient(y, last); break;
    case 1: end = PrintSummaryStaff(y, last); break;
    case 2: end = PrintSummaryDiagnosis(y); break;
    case 3: end = PrintSummaryBloodInfection(y); break;
    case 4: end = PrintSummaryOperation(y); break;
    case 5: end = PrintSummaryInsurance(y, last); break;
    case 6: end = PrintSummaryFamily(y); break;
    case 7: end = PrintSummaryBody(y); break;
    case 8: end = PrintSummaryDailyLife(y); break;
    case 9: end = PrintSummaryProcedures(y); break;
    // The six text groups share one printer, which picks its heading and field by id − 10.
    case 10: case 11: case 12: case 13: case 14: case 15: end = PrintSummaryTextSection(id, y); break;
    case 16: end = PrintSummaryAuthor(y, last); break;
    case 17: end = PrintSummaryComments(y); break;
    default: return y;
    }
    // Only the last group closes the frame below it.
    if (last)
        hline(end);
    return end;
}

int TSummaryPrinter::PrintSummaryPatient(int y, bool last)
{
    // Four rows of 43: at y 150 the rules fall at 193, 236 and 279, and the block ends at 322.
    const int r1 = y + kRow, r2 = y + 2 * kRow, r3 = y + 3 * kRow, end = y + 4 * kRow;
    label(90, 270, y, r1, QStringLiteral("ＩＤ"));
    rightAligned(270, 495, y, r1, QString::number(R.ID));
    label(500, 610, y, r1, QStringLiteral("性別"));
    // SEX 0 prints 男性 and any other value prints 女性.
    centred(610, 730, y, r1, R.SEX == 0 ? QStringLiteral("男性") : QStringLiteral("女性"));
    label(730, 900, y, r1, QStringLiteral("診療科"));
    value(905, 1190, y, r1, R.KANM);
    field(1190, 1360, y, r1, QStringLiteral("入院期間"), 1365, 645, eraDate(R.NDTE) + QStringLiteral("～") + eraDate(R.TDTE));

    label(90, 270, r1, r3, QStringLiteral("氏名"));
    // The kana in small type at the top of the name cell and the kanji at its bottom share the
    // area 275 to 1190.
    fitted(275, 915, y + 48, y + 91, R.KNJANK, 9, 5, print::VAlign::Top);
    fitted(275, 915, r1, y + 124, R.KNJKNJ, 11, 7, print::VAlign::Bottom);
    label(1190, 1360, r1, r2, QStringLiteral("生年月日"));
    QString birth;
    if (R.BIRTH.isValid()) {
        // The age is taken at discharge when there is one, otherwise at the time passed in.
        const int age = CalcAge(R.BIRTH, R.TDTE.isValid() ? R.TDTE : m_now);
        birth = jpera::format(R.BIRTH.date(), QStringLiteral("gge(yyyy)年m月d日")) + QStringLiteral(" (") +
                QString::number(age) + QStringLiteral("歳)");
    }
    value(1365, 2010, r1, r2, birth);
    label(1190, 1360, r2, r3, QStringLiteral("電話番号"));
    value(1365, 2010, r2, r3, R.TEL);
    field(90, 270, r3, end, QStringLiteral("住所"), 275, 1735, R.ADR);

    vlines({90, 270, 2010}, y, end);
    vlines({500, 610, 730, 900}, y, r1);
    vlines({1190, 1360}, y, r3);
    // Inside the name cell there is no line at r1; r2 is drawn only across the right half, since
    // 氏名 spans two rows.
    hlines({y, r1, r3});
    hline(r2, 1190, 2010);
    return ruleB(end, last);
}

int TSummaryPrinter::PrintSummaryStaff(int y, bool last)
{
    const int end = y + kRow;
    field(90, 270, y, end, QStringLiteral("主治医"), 275, 805, R.DR);
    field(1080, 1310, y, end, QStringLiteral("担当看護師"), 1315, 695, R.NS);
    vlines({90, 270, 1080, 1310, 2010}, y, end);
    hline(y);
    return ruleB(end, last);
}

// A text beside its silver caption column, each page's part framed with the
// caption again; the rest continues at the top of the next page.
int TSummaryPrinter::labelledText(int y, const QString &caption, QStringList lines)
{
    int top = y;
    for (;;) {
        const int end = rows(lines, kTextLeft, kTextRight, top);
        // Rows were written on this page only when end exceeds top; otherwise just a top line is
        // drawn and the rest moves to the next page.
        if (end > top) {
            fill(90, 270, top, end);
            P.RectLine(kLeft, kRight, top, end);
            vline(270, top, end);
            font(11);
            // The caption repeats at the top of each page's part of the text.
            P.TextOutCT(180, top + 5, caption);
        } else {
            hline(top);
        }
        // The loop ends only when every line has been written, so a long text can take several
        // pages.
        if (lines.isEmpty())
            return end;
        newPage();
        top = kPageTop;
    }
}

int TSummaryPrinter::PrintSummaryDiagnosis(int y)
{
    const int end1 = labelledText(y, QStringLiteral("病名"), linesOf(R.BYOMEI));
    // The history hangs below the diagnosis, whose bottom line closes it above.
    QStringList lines = linesOf(R.KIOUREKI);
    // The history starts one unit below the diagnosis frame, whose bottom line serves as its top,
    // so only side lines are drawn here.
    int top = end1 + 1;
    for (;;) {
        const int end = rows(lines, kTextLeft, kTextRight, top);
        if (end > top) {
            fill(90, 270, top, end);
            for (int x : {90, 270, 2010})
                vline(x, top, end);
            font(11);
            P.TextOutCT(180, top + 5, QStringLiteral("既往歴"));
        }
        if (lines.isEmpty())
            return end;
        // When the history continues, its part is closed here and the new page opens with a line
        // at the top, starting one unit below it.
        hline(end);
        newPage();
        hline(kPageTop);
        top = kPageTop + 1;
    }
}

int TSummaryPrinter::PrintSummaryBloodInfection(int y0)
{
    // The three rows must fit on the page as a whole, otherwise the block moves to the next page.
    const int y = ruleA(y0, 3 * kRow);
    const int r1 = y + kRow, r2 = y + 2 * kRow, end = y + 3 * kRow;
    label(90, 270, y, r1, QStringLiteral("血液型"));
    value(275, 495, y, r1, R.BLOOD, 10);
    // The Rh text is right-aligned in the same cell as the blood type and uses the 10-point font
    // that value has just set.
    P.TextRectRC(275, 495, y, r1, R.RH);
    label(500, 670, y, r1, QStringLiteral("輸血歴"));
    value(680, 1080, y, r1, R.YUKETU, 10);
    fitted(1085, 925, y, r1, R.YUKETUETC);

    label(90, 270, r1, r2, QStringLiteral("感染症"));
    value(275, 500, r1, r2, R.MRSA, 10);
    value(505, 730, r1, r2, R.WASI, 10);
    value(735, 960, r1, r2, R.HCV, 10);
    value(965, 1190, r1, r2, R.HBS1, 10);
    value(1195, 1420, r1, r2, R.HBS2, 10);
    fitted(1425, 585, r1, r2, R.KANETC);

    label(90, 270, r2, end, QStringLiteral("アレルギー"));
    field(270, 380, r2, end, QStringLiteral("食物"), 385, 695, R.ALLERF);
    field(1080, 1190, r2, end, QStringLiteral("薬剤"), 1195, 815, R.ALLERD);

    vlines({90, 270, 2010}, y, end);
    vline(500, y, r2);
    vlines({670, 1080}, y, r1);
    vlines({730, 960, 1420}, r1, r2);
    vline(1190, r1, end);
    vlines({380, 1080}, r2, end);
    hlines({y, r1, r2});
    return end;
}

int TSummaryPrinter::PrintSummaryOperation(int y)
{
    QStringList lines = linesOf(R.OPENM);
    // An empty operation still gets one blank row, so the caption cell prints.
    if (lines.isEmpty())
        lines << QString();
    return labelledText(y, QStringLiteral("術式"), lines);
}

int TSummaryPrinter::PrintSummaryInsurance(int y, bool last)
{
    const int r1 = y + kRow, end = y + 2 * kRow;
    field(90, 270, y, r1, QStringLiteral("医療保険"), 275, 225, R.IHOKEN);
    field(500, 670, y, r1, QStringLiteral("介護保険"), 675, 405, R.KHOKEN);
    field(1080, 1430, y, r1, QStringLiteral("居住支援事業所名"), 1435, 575, R.SIENJMEI);
    field(90, 270, r1, end, QStringLiteral("身障手帳"), 275, 805, R.SINTE);
    label(1080, 1430, r1, end, QStringLiteral("特定疾患医療給付"));
    value(1435, 2010, r1, end, R.TOKUKYU);
    vlines({90, 270, 1080, 1430, 2010}, y, end);
    vlines({500, 670}, y, r1);
    hlines({y, r1});
    return ruleB(end, last);
}

int TSummaryPrinter::PrintSummaryFamily(int y)
{
    const int text = labelledText(y, QStringLiteral("家族構成"), linesOf(R.KAZOKU));
    // The contact block moves on only when it would itself end below the foot.
    const int start = text + 1;
    const int b = ruleA(start, 3 * kRow);
    const int r1 = b + kRow, r2 = b + 2 * kRow, end = b + 3 * kRow;
    fill(90, 270, b, end);
    font(9);
    P.TextRectCT(90, 270, b, r1, QStringLiteral("キーパーソン"));
    fitted(275, 805, b, r1, R.KEYP1);
    fitted(1085, 925, b, r1, R.KEYP2);
    vline(1080, b, r1);
    font(9.5);
    P.TextRectCC(90, 270, r1, end, QStringLiteral("緊急連絡先"));
    const struct {
        int y1, y2;
        // Reference members bind to the record's own strings, so no text is copied.
        const QString &name, &zoku, &adr, &tel;
    } contacts[] = {{r1, r2, R.R1NAME, R.R1ZOKU, R.R1ADR, R.R1TEL}, {r2, end, R.R2NAME, R.R2ZOKU, R.R2ADR, R.R2TEL}};
    for (const auto &c : contacts) {
        fitted(275, 465, c.y1, c.y2, c.name);
        // With names only, relation, address and telephone are skipped, and so are their dividing
        // lines.
        if (FblnZokuOut) {
            fitted(745, 165, c.y1, c.y2, c.zoku);
            fitted(915, 815, c.y1, c.y2, c.adr);
            fitted(1735, 275, c.y1, c.y2, c.tel);
        }
    }
    if (FblnZokuOut)
        vlines({740, 910, 1730}, r1, end);
    vlines({90, 270, 2010}, b, end);
    // The top line is drawn only after a page break, because otherwise the family frame's bottom
    // already serves.
    if (b != start)
        hline(b);
    hline(r1);
    // The line at r2 starts at 270, since the 緊急連絡先 caption spans both contact rows.
    hline(r2, 270, 2010);
    return end;
}

int TSummaryPrinter::PrintSummaryBody(int y0)
{
    const int y = ruleA(y0, 5 * kRow);
    const int r1 = y + kRow, r2 = y + 2 * kRow, r3 = y + 3 * kRow, r4 = y + 4 * kRow, end = y + 5 * kRow;
    // The heading row has no caption cell; its text starts at 100 across the full frame.
    value(100, 2010, y, r1, QStringLiteral("・身体状態"));
    label(90, 270, r1, r2, QStringLiteral("寝たきり度"), 10);
    value(275, 1080, r1, r2, R.NELBL, 10);
    field(1080, 1250, r1, r2, QStringLiteral("麻痺"), 1255, 475, R.MAHI);
    label(1730, 1850, r1, r2, QStringLiteral("程度"));
    centred(1850, 2010, r1, r2, R.MAHILBL);

    field(90, 270, r2, r3, QStringLiteral("移乗"), 275, 805, R.IDOU);
    field(1080, 1250, r2, r3, QStringLiteral("移動"), 1255, 755, R.HOKOU);

    field(90, 270, r3, r4, QStringLiteral("視力障害"), 275, 565, R.SHOSI);
    label(840, 970, r3, r4, QStringLiteral("眼鏡等"));
    value(975, 1080, r3, r4, R.GLASS);
    field(1080, 1250, r3, r4, QStringLiteral("聴力"), 1255, 755, R.SHOCHI);

    field(90, 270, r4, end, QStringLiteral("認知症"), 275, 805, R.NINCHI);
    label(1080, 1250, r4, end, QStringLiteral("意思の伝達"), 10);
    fitted(1255, 755, r4, end, R.ISIDEN);

    hlines({y, r1, r2, r3, r4});
    vlines({90, 2010}, y, end);
    vlines({270, 1080, 1250}, r1, end);
    vlines({1730, 1850}, r1, r2);
    vlines({840, 970}, r3, r4);
    return end;
}

int TSummaryPrinter::PrintSummaryDailyLife(int y0)
{
    const int y = ruleA(y0, 4 * kRow);
    const int r1 = y + kRow, r2 = y + 2 * kRow, r3 = y + 3 * kRow, end = y + 4 * kRow;
    value(100, 2010, y, r1, QStringLiteral("・生活支援の必要性"));
    field(90, 270, r1, r2, QStringLiteral("排泄"), 275, 560, R.HAISE1);
    fitted(840, 1450 - 840, r1, r2, R.HAISE2);
    label(1450, 1650, r1, r2, QStringLiteral("最終排便日"));
    centred(1650, 2010, r1, r2, careDate(R.HAIDTE));

    field(90, 270, r2, r3, QStringLiteral("清潔"), 275, 1450 - 275, R.SEIKETU);
    label(1450, 1650, r2, r3, QStringLiteral("最終清潔日"));
    centred(1650, 2010, r2, r3, careDate(R.SEIDTE));

    field(90, 270, r3, end, QStringLiteral("食事"), 275, 395, R.SHOKU1);
    fitted(675, 405, r3, end, R.SHOKU2);
    field(1080, 1250, r3, end, QStringLiteral("更衣"), 1255, 755, R.KOUI);

    hlines({y, r1, r2, r3});
    vlines({90, 2010}, y, end);
    vline(270, r1, end);
    vline(835, r1, r2);
    vlines({1450, 1650}, r1, r3);
    vlines({670, 1080, 1250}, r3, end);
    return end;
}

int TSummaryPrinter::PrintSummaryProcedures(int y0)
{
    static const QStringList names{
        QStringLiteral("褥瘡"), QStringLiteral("注射"), QStringLiteral("点滴"), QStringLiteral("経管栄養"),
        QStringLiteral("IVH"), QStringLiteral("吸引"), QStringLiteral("HOT"), QStringLiteral("気管ｶﾆｭｰﾚ"),
        QStringLiteral("人工呼吸器"), QStringLiteral("膀胱留置ｶﾃｰﾃﾙ"), QStringLiteral("腎瘻・尿管皮膚瘻"),
        QStringLiteral("ｽﾄｰﾏｹｱ"), QStringLiteral("自己導尿"), QStringLiteral("CAPD"), QStringLiteral("疼痛管理"),
        QStringLiteral("ﾀｰﾐﾅﾙ"), QStringLiteral("服薬"), QStringLiteral("CVポート"), QStringLiteral("PICC"),
        QStringLiteral("インスリン")};
    const int y = ruleA(y0, 5 * kRow);
    const int r1 = y + kRow, r3 = y + 3 * kRow, r4 = y + 4 * kRow, end = y + 5 * kRow;
    value(100, 2010, y, r1, QStringLiteral("・医療処置の必要性"));
    QStringList ticked;
    // Item n prints names[n − 1]; for example, IH[1] prints 褥瘡.
    for (int n = 1; n <= 20; ++n)
        if (R.IH[n])
            ticked << names.at(n - 1);
    if (!ticked.isEmpty()) {
        // The ticked items become one line joined by full-width commas, written into the two rows
        // between r1 and r3, shifted 5 down.
        QStringList list{ticked.join(QStringLiteral("，"))};
        font(11);
        P.StringListOut(list, 0, 2, 40, 100, 2000, y + 48, y + 134);
    }
    rightAligned(120, 340, r3, r4, QStringLiteral("主な内服薬："));
    fitted(350, 1660, r3, r4, R.IHNAIHU);
    rightAligned(120, 340, r4, end, QStringLiteral("　コメント："));
    fitted(350, 1660, r4, end, R.IHCOMM);
    // There are no rules at r2 or r4: the ticked list spans two rows, and the medicine and comment
    // rows share one box.
    hlines({y, r1, r3});
    vlines({90, 2010}, y, end);
    return end;
}

// Rows across the frame with its sides, continued on new pages with a line
// closing each page and one opening the next; with `dropBlankRest` a rest of
// blank lines is dropped rather than starting a page.
int TSummaryPrinter::framedRows(int y, QStringList lines, bool dropBlankRest)
{
    int top = y;
    for (;;) {
        const int end = rows(lines, kRowsLeft, kTextRight, top);
        if (end > top) {
            vline(kLeft, top, end);
            vline(kRight, top, end);
        }
        bool more = !lines.isEmpty();
        // With dropBlankRest, a remainder of blank lines ends the section, so the trailing blank
        // spacing row never opens a page on its own.
        if (more && dropBlankRest)
            more = std::any_of(lines.cbegin(), lines.cend(), [](const QString &l) { return !l.trimmed().isEmpty(); });
        if (!more)
            return end;
        // A continuing section closes the current page with a line and opens the next page with
        // one, drawing only sides in between.
        hline(end);
        newPage();
        hline(kPageTop);
        top = kPageTop;
    }
}

int TSummaryPrinter::PrintSummaryTextSection(int id, int y0)
{
    struct TText {
        QString heading;
        const QString &field;
    };
    const TText texts[] = {
        {QStringLiteral("社会的・介護力情報"), R.KAIGOJOHO}, {QStringLiteral("入院中の経過"), R.NKEIKA},
        {QStringLiteral("看護問題点"), R.KMONDAI},          {QStringLiteral("病名・症状に対する説明と理解"), R.SETURIKA},
        {QStringLiteral("退院時処方"), R.TAISHO},           {QStringLiteral("特記事項"), R.TOKKI},
    };
    // Only ids 10 to 15 reach here through PrintSection, which keeps the index within texts.
    const TText &t = texts[id - 10];
    // The band and one row must fit together.
    int y = y0;
    // The heading band and one row need 86: a y above 2664 moves both to a new page.
    if (y + 2 * kRow > kPageFoot) {
        hline(y);
        newPage();
        y = kPageTop;
    }
    fill(kLeft, kRight, y, y + kRow);
    P.RectLine(kLeft, kRight, y, y + kRow);
    centred(kLeft, kRight, y, y + kRow, t.heading);
    QStringList lines = linesOf(t.field);
    if (lines.isEmpty())
        lines << QString();
    // A blank row always follows the text as spacing; an empty field prints as one blank row plus
    // that spacing.
    lines << QString();
    return framedRows(y + kRow, lines, true);
}

int TSummaryPrinter::PrintSummaryAuthor(int y, bool last)
{
    const int end = y + kRow;
    label(90, 270, y, end, QStringLiteral("作成日付"));
    value(275, 620, y, end, eraDate(R.SDTE));
    field(620, 790, y, end, QStringLiteral("病棟"), 795, 395, R.BYOTONM);
    field(1190, 1360, y, end, QStringLiteral("作成者"), 1365, 645, R.SHONM);
    vlines({90, 270, 620, 790, 1190, 1360, 2010}, y, end);
    hline(y);
    return ruleB(end, last);
}

int TSummaryPrinter::PrintSummaryComments(int y)
{
    // The top line is drawn here, because framedRows draws only the sides.
    hline(y);
    QStringList lines;
    // Comments print in order and empty ones are skipped; with both empty, one blank row still
    // prints.
    for (const QString &c : {R.COMM1, R.COMM2})
        if (!c.isEmpty())
            lines << c;
    if (lines.isEmpty())
        lines << QString();
    return framedRows(y, lines, false);
}

}  // namespace

void DrawNursingSummary(TplPrev &prev, const TPrnRec &rec, const TSummPrintGroups &groups, const QDateTime &now)
{
    // The width and style are set once and apply to every line drawn on every page.
    prev.LineWidth(2);
    prev.LineStyle(lsSolid);
    TSummaryPrinter printer(prev, rec, groups.FblnZokuOut, now);
    int y = printer.PrintTitle();
    for (int i = 0; i < groups.ids.size(); ++i)
        y = printer.PrintSection(groups.ids.at(i), y, i == groups.ids.size() - 1);
}

bool PrintNursingSummary(QWidget *owner, TplPrev &prev, TplSetPrinter &setPrinter, const TPrnRec &rec,
                         const TSummPrintGroups &groups, const QDateTime &now)
{
    // Without printed groups the user gets a warning, no page is produced and the function returns
    // false.
    if (groups.ids.isEmpty()) {
        Ui::warn(QStringLiteral("出力対象グループがありません。看護要約印刷制御で設定が必要です。"), QStringLiteral("RIV2"),
                 owner);
        return false;
    }
    // The printer is taken from the default, set to paper number 9 and portrait, and its settings
    // are applied before the preview is linked to it.
    setPrinter.PrinterName = TplSetPrinter::DefaultPrinterName();
    setPrinter.GetPrinterInfo(false);
    setPrinter.SetPaperNumber(9);
    setPrinter.SetOrientation(poPortrait);
    setPrinter.CallSetting();
    // The preview keeps a pointer, so setPrinter must live at least as long as the printing; in
    // PrintSummaryOfStay both are locals of the same scope.
    prev.plSetPrinter = &setPrinter;
    prev.Title = QStringLiteral("看護要約");
    rpt::PrintDocument(prev, [&] { DrawNursingSummary(prev, rec, groups, now); });
    return true;
}

void PrintSummaryOfStay(QWidget *owner, int NTKNO)
{
    // The query runs on the main connection; all three reads use it one after another.
    db::Query q(dmMAIN->ADOCPOST);
    TPrnRec rec;
    TSummPrintGroups groups;
    QDateTime now;
    // Record, groups and server time are read in one hourglass run; when it returns false, nothing
    // is printed.
    const bool read = rpt::RunWithHourglass(owner, QStringLiteral("RIV2"), [&] {
        rec = LoadSummaryPrintRecord(q, NTKNO);
        groups = LoadSummaryPrintGroups(q);
        now = GetServerNow();
    });
    if (!read)
        return;
    TplSetPrinter setPrinter;
    TplPrev prev;
    // The result is not needed here, because the no-groups case has already shown its warning.
    PrintNursingSummary(owner, prev, setPrinter, rec, groups, now);
}

namespace {
// The lists' print button.
const bool registered = [] {
    // The assignment runs while this unit is initialised, so CanPrint in the lists offers printing
    // as soon as a line allows it.
    SummaryLinks().PrintSumm = &PrintSummaryOfStay;
    return true;
}();
}  // namespace

}  // namespace summprint
