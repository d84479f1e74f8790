/*
 * Produces two stretch lists from the same select and row reader: the inpatients of one day (or
 * those admitted that day) and the excluded stretches that overlap a period. LoadInpatients and
 * LoadExcludedPatients add their own WHERE lines after addSelect, share the ward and department
 * filters and the ward-room-start order, and hand the query to readRows, which computes ages and
 * the stay's discharge destination. commonCells and headerOf keep the eighteen shared CSV cells
 * under their captions, each list appending its own tail. One printer class draws both lists,
 * switched by its excluded flag.
 */
#include "NyuKanStore.h"

#include "CommonU.h"
#include "print/PageFooter.h"
#include "print/plPrev.h"
#include "widgets/plDateEdit.h"

namespace {

const QString kMincho = QStringLiteral("ＭＳ Ｐ明朝");

// The select list and joins both lists share: the stretch D with its ward,
// room, department, patient, the stay's admission row N and its discharge
// row T (whose destination every stretch of the stay shows).
void addSelect(db::Query &q)
{
    q.add(QStringLiteral("SELECT D.\"NTKNO\", D.\"BYOCD\", D.\"ROOMNO\", D.\"BKSYU\", D.\"KACD\", D.\"ID\""));
    q.add(QStringLiteral("     , D.\"JOGAI\", D.\"BIKO\", D.\"TAIKBN\", D.\"DKBN\", D.\"JRIYU\""));
    q.add(QStringLiteral("     , D.\"NYUDTM\" AS NRDTM, D.\"TAIDTM\" AS TRDTM, TO_CHAR(D.\"NYUDTM\",'YYYY-MM-DD') AS NRDTE"));
    q.SQL << rpt::StayJoinColumns();
    q.add(QStringLiteral("     , N.\"NYUDTM\" AS NYDTM"));
    q.add(QStringLiteral("     , T.\"TAIDTM\" AS TYDTM, T.\"ZAIKBN\" AS TZAIKBN, TO_CHAR(T.\"TAIDTM\",'YYYY-MM-DD') AS TYDTE"));
    q.add(QStringLiteral("  FROM \"RIV2\".\"D_NTDATA\" D"));
    q.SQL << rpt::StayJoinLines(true);
}

// Department then ward code filters, the same for both lists.
void addWardDept(db::Query &q, const TNyuKanCond &c)
{
    rpt::AddCodeCondition(q, QStringLiteral("KACD"), c.KACD);
    rpt::AddCodeCondition(q, QStringLiteral("BYOCD"), c.BYOCD);
}

// Reads the rows; the age on `ageDay` or, when it is null, at each stretch's start.
QList<TNyuKanRow> readRows(db::Query &q, const QDate &ageDay)
{
    // The destination master is read only when rows came back, through a second query on the same
    // connection rather than through q.
    rpt::TDestinationMaster dest;
    db::Dataset d = q.open();
    if (!d.isEmpty()) {
        db::Query m(q.connection());
        dest.load(m);
    }
    QList<TNyuKanRow> out;
    for (d.first(); !d.eof(); d.next()) {
        TNyuKanRow r;
        r.NTKNO = d.asInt(QStringLiteral("NTKNO"));
        rpt::ReadListPerson(d, r);
        r.NYDTM = d.asDateTime(QStringLiteral("NYDTM"));
        r.NRDTM = d.asDateTime(QStringLiteral("NRDTM"));
        r.TRDTM = d.asDateTime(QStringLiteral("TRDTM"));
        r.TADTM = d.asDateTime(QStringLiteral("TYDTM"));
        // The inpatient list passes its chosen day, so every row's age is taken on that day; the
        // excluded list passes a null date, so each age is taken on its stretch's start day.
        r.AGE = rpt::AgeOn(r.BIRTH, ageDay.isValid() ? ageDay : rpt::DateOfText(d.asStr(QStringLiteral("NRDTE"))));
        r.JOGAI = d.asInt(QStringLiteral("JOGAI"));
        r.BIKO = d.asStr(QStringLiteral("BIKO"));
        // The death flag counts only when this stretch itself ended in discharge (TAIKBN 1); a
        // stretch ended by transfer gets 0 whatever DKBN holds.
        r.DKBN = d.asInt(QStringLiteral("TAIKBN")) == 1 ? d.asInt(QStringLiteral("DKBN")) : 0;
        r.JRIYU = d.asInt(QStringLiteral("JRIYU"));
        // While the stay is open, ZAIKBN stays 0 and DEST stays empty.
        if (r.TADTM.isValid()) {
            r.ZAIKBN = d.asInt(QStringLiteral("TZAIKBN"));
            r.DEST = InpatientDestinationName(dest, r.ZAIKBN, d.asStr(QStringLiteral("TYDTE")));
        }
        out << r;
    }
    return out;
}

QString minuteText(const QDateTime &t)
{
    return t.isValid() ? t.toString(QStringLiteral("yyyy/MM/dd HH:mm")) : QString();
}

QString slashDate(const QDate &d) { return d.isValid() ? d.toString(QStringLiteral("yyyy/MM/dd")) : QString(); }

// The cells both files share, from the ward to the remark.
rpt::TCsvLine commonCells(const TNyuKanRow &r)
{
    rpt::TCsvLine l;
    l.num(r.BYOCD).escaped(r.BYONM).num(r.ROOMNO).escaped(r.ROOMNM).text(rpt::KindShortAll(r.BKSYU));
    l.bare(minuteText(r.NYDTM)).bare(minuteText(r.NRDTM)).bare(minuteText(r.TRDTM)).bare(minuteText(r.TADTM));
    // DKBN is already 0 for stretches not ended by discharge, so only a discharge with death
    // writes 死亡退院.
    l.text(r.DKBN == 1 ? QStringLiteral("死亡退院") : QString());
    l.escaped(r.KANM).num(r.ID).escaped(r.KNJNM).escaped(r.KNJANM).text(r.SEX);
    l.bare(slashDate(r.BIRTH)).num(r.AGE);
    // The remark is free text: escaped so that a quote or a line break keeps the row one line.
    l.escaped(r.BIKO);
    return l;
}

// The eighteen shared captions followed by a list's own; the tail must match the cells that list
// appends after commonCells.
QStringList headerOf(const QStringList &tail)
{
    QStringList h{QStringLiteral("病棟コード"), QStringLiteral("病棟名"), QStringLiteral("病室番号"),
                  QStringLiteral("病室名"),     QStringLiteral("評価種別"), QStringLiteral("入院日時"),
                  QStringLiteral("入室日時"),   QStringLiteral("退室日時"), QStringLiteral("退院日時"),
                  QStringLiteral("死亡退院"),   QStringLiteral("診療科"),   QStringLiteral("患者番号"),
                  QStringLiteral("氏名"),       QStringLiteral("かな"),     QStringLiteral("性別"),
                  QStringLiteral("生年月日"),   QStringLiteral("年齢"),     QStringLiteral("備考")};
    return h + tail;
}

QString headerLine(const QStringList &captions)
{
    rpt::TCsvLine l;
    for (const QString &s : captions)
        l.text(s);
    return l.str();
}

// The title goes out as a bare line, the period text comes already formatted from the caller, then
// the ward and department lines follow.
QStringList conditionLines(const QString &title, const QString &dates, const TNyuKanCond &c)
{
    return {title, rpt::TCsvLine().text(QStringLiteral("対象日付:") + dates).str(),
            rpt::TCsvLine().text(QStringLiteral("病　棟：")).text(c.wardText).str(),
            rpt::TCsvLine().text(QStringLiteral("診療科：")).text(c.deptText).str()};
}

}  // namespace

// Code kDeathLikeCode always shows as (99); any other code shows the destination name valid on
// that day, cut to its first three characters.
QString InpatientDestinationName(const rpt::TDestinationMaster &m, int ZAIKBN, const QString &day)
{
    if (ZAIKBN == rpt::kDeathLikeCode)
        return QStringLiteral("(99)");
    return rpt::FullDestination(m, ZAIKBN, day).KBNNM.left(3);
}

// Two modes: with nyu, the stretches that began on the day as admissions (NYUKBN 1); without it,
// every stretch present on the day, transfers in included.
QList<TNyuKanRow> LoadInpatients(db::Query &q, const TNyuKanCond &c)
{
    q.clear();
    addSelect(q);
    q.add(QStringLiteral(" WHERE D.\"NKBN\" = 1"));
    if (c.nyu) {
        q.add(QStringLiteral("   AND :DTE = TO_CHAR(D.\"NYUDTM\", 'YYYY-MM-DD')"));
        q.add(QStringLiteral("   AND D.\"NYUKBN\" = 1"));
    } else {
        // Start and end are compared as 'YYYY-MM-DD' texts, which order as the dates do; an open
        // stretch counts as ending on 9999-12-31, so it is present every day from its start.
        q.add(QStringLiteral("   AND :DTE BETWEEN TO_CHAR(D.\"NYUDTM\", 'YYYY-MM-DD')"));
        q.add(QStringLiteral("   AND TO_CHAR(COALESCE(D.\"TAIDTM\",TO_DATE('9999-12-31','YYYY-MM-DD')),'YYYY-MM-DD')"));
    }
    q.setStr(QStringLiteral("DTE"), rpt::DayText(c.day), 19);
    addWardDept(q, c);
    // Both flags test the stretch's own JOGAI: jogai drops excluded stretches, jogaiOnly keeps
    // only them.
    if (c.jogai)
        q.add(QStringLiteral("   AND D.\"JOGAI\" != 1"));
    if (c.jogaiOnly)
        q.add(QStringLiteral("   AND D.\"JOGAI\" = 1"));
    // Ward, then room, then start: the printer relies on this order to print each ward and room
    // name once per run of rows.
    q.add(QStringLiteral(" ORDER BY D.\"BYOCD\", D.\"ROOMNO\", D.\"NYUDTM\", D.\"NTKNO\""));
    return readRows(q, c.day);
}

QList<TNyuKanRow> LoadExcludedPatients(db::Query &q, const TNyuKanCond &c)
{
    q.clear();
    addSelect(q);
    q.add(QStringLiteral(" WHERE D.\"NKBN\" = 1"));
    q.add(QStringLiteral("   AND D.\"JOGAI\" = 1"));
    // Overlap test: the stretch started by the period's last day and ends, or stays open, on or
    // after its first day. For a period from the 1st to the 10th, a stretch starting on the 10th
    // matches, and so does one ended on the 1st.
    q.add(QStringLiteral("   AND ((TO_CHAR(D.\"NYUDTM\", 'YYYY-MM-DD') <= :TDTE)"));
    q.add(QStringLiteral("   AND (TO_CHAR(COALESCE(D.\"TAIDTM\",TO_DATE('9999-12-31','YYYY-MM-DD')),'YYYY-MM-DD')) >= :FDTE)"));
    q.setStr(QStringLiteral("FDTE"), rpt::DayText(c.from), 19);
    q.setStr(QStringLiteral("TDTE"), rpt::DayText(c.to), 19);
    addWardDept(q, c);
    q.add(QStringLiteral(" ORDER BY D.\"BYOCD\", D.\"ROOMNO\", D.\"NYUDTM\", D.\"NTKNO\""));
    return readRows(q, QDate());
}

// ------------------------------------------------------------ CSV

QStringList InpatientCsvLines(const QList<TNyuKanRow> &rows, const TNyuKanCond &c)
{
    // Condition lines, a note line when excluded stretches were left out, the caption line, then
    // per row the shared cells plus exclusion mark, reason and return-home label.
    QStringList lines = conditionLines(QStringLiteral("入院患者一覧"), slashDate(c.day), c);
    if (c.jogai)
        lines << rpt::TCsvLine().text(QStringLiteral("評価集計除外患者チェック対象期間は出力しない")).str();
    lines << headerLine(headerOf({QStringLiteral("除外"), QStringLiteral("除外理由"), QStringLiteral("在宅復帰")}));
    for (const TNyuKanRow &r : rows) {
        rpt::TCsvLine l = commonCells(r);
        // Reasons 1 to 3 get their label and any other value an empty cell; a stretch not excluded
        // writes two empty cells so the return-home label stays in its column.
        if (r.JOGAI == 1) {
            static const char16_t *why[] = {u"", u"短期滞在", u"小児科", u"産科"};
            l.text(QStringLiteral("除外")).text(r.JRIYU >= 1 && r.JRIYU <= 3 ? QString::fromUtf16(why[r.JRIYU]) : QString());
        } else {
            l.text(QString()).text(QString());
        }
        // The return-home label only for a stay with a discharge time; DEST is empty otherwise.
        l.text(r.TADTM.isValid() ? rpt::DestinationFileLabel(r.DEST) : QString());
        lines << l.str();
    }
    return lines;
}

QStringList ExcludedCsvLines(const QList<TNyuKanRow> &rows, const TNyuKanCond &c)
{
    QStringList lines = conditionLines(QStringLiteral("評価集計除外患者一覧"),
                                       slashDate(c.from) + QStringLiteral("～") + slashDate(c.to), c);
    lines << headerLine(headerOf({QStringLiteral("除外理由")}));
    // Reason 2 reads 15歳未満 here, where the inpatient file writes 小児科 for the same code.
    static const char16_t *why[] = {u"", u"短期滞在", u"15歳未満", u"産科"};
    for (const TNyuKanRow &r : rows)
        lines << commonCells(r).text(r.JRIYU >= 1 && r.JRIYU <= 3 ? QString::fromUtf16(why[r.JRIYU]) : QString()).str();
    return lines;
}

// ------------------------------------------------------------ pages

namespace {

// The page layout both lists share; `excluded` selects the excluded list's
// caption, columns and reason letters.
class TNyuKanPrinter {
public:
    TNyuKanPrinter(TplPrev &p, const QList<TNyuKanRow> &r, const TNyuKanCond &c, const QString &t, bool excluded)
        : prev(p), rows(r), cond(c), printTime(t), excluded(excluded)
    {
    }

    // Rows go 22 to a page, 70 high from y 360, so the last slot ends at 1900 above the closing
    // rule at 1960; a 23rd row opens a second page at slot 0. An empty list draws nothing, not
    // even a heading.
    void draw()
    {
        prev.FontName(kMincho);
        for (int i = 0; i < rows.size(); ++i) {
            const int slot = i % kRowsPerPage;
            if (slot == 0) {
                if (i > 0)
                    prev.NewPage();
                heading();
            }
            // At slot 0 the short-circuit skips rows[i - 1], and the first row of every page
            // repeats its ward and room names.
            const bool newWard = slot == 0 || rows[i - 1].BYOCD != rows[i].BYOCD;
            const bool newRoom = newWard || rows[i - 1].ROOMNO != rows[i].ROOMNO;
            row(rows[i], 360 + slot * kRowHeight, newWard, newRoom);
        }
    }

private:
    static constexpr int kRowsPerPage = 22;
    static constexpr int kRowHeight = 70;
    // Room between a column's text and the next column (the list has no rules).
    static constexpr int kGap = 10;
    // Centred texts keep a little off their column's edges.
    static constexpr int kInset = 2;

    // Column edges, left to right.
    enum : int {
        xWard = 120, xRoom = 320, xKind = 520, xNyu = 590, xNr = 815, xTr = 1040, xTa = 1265, xDest = 1500,
        xKa = 1590, xId = 1650, xName = 1820, xSex = 2130, xBirth = 2190, xAge = 2330, xMark = 2400,
        xBiko = 2450, xEnd = 2850
    };

    void heading()
    {
        prev.FontName(kMincho);
        prev.FontStyle(fsNone);
        prev.FontSize(14);
        prev.TextRectCT(120, 2850, 100, 180,
                        excluded ? QStringLiteral("評価集計除外患者出力") : QStringLiteral("入　院　患　者 一 覧"));
        prev.FontSize(12);
        QString when;
        // The excluded list shows its period in era dates; the inpatient list shows its day
        // followed by 入院 or 時点 according to the nyu mode.
        if (excluded)
            when = rpt::JapaneseDate(cond.from) + QStringLiteral("～") + rpt::JapaneseDate(cond.to);
        else
            when = rpt::JapaneseDate(cond.day) + (cond.nyu ? QStringLiteral("入院") : QStringLiteral("時点"));
        prev.TextOutLT(120, 200, ToFullWidth(when));
        QString where = QStringLiteral("病棟：") + cond.wardText + QStringLiteral("　診療科：") + cond.deptText;
        if (!excluded && cond.jogai)
            where += QStringLiteral("　（評価集計除外患者チェック対象期間は出力しない）");
        prev.TextRectFitLT(120, 2850, 250, 250, where);

        prev.FontSize(10);
        const int y = 345;
        // Captions fitted to their columns (no rules between them).
        prev.TextRectFitLB(xWard, xRoom - kGap, 280, y, QStringLiteral("病棟"));
        prev.TextRectFitLB(xRoom, xKind - kGap, 280, y, QStringLiteral("病室"));
        prev.TextRectFitLB(xKind, xNyu - kGap, 280, y, QStringLiteral("評価"));
        prev.TextRectFitLB(xNyu, xNr - kGap, 280, y, QStringLiteral("入院日時"));
        prev.TextRectFitLB(xNr, xTr - kGap, 280, y, QStringLiteral("入室日時"));
        prev.TextRectFitLB(xTr, xTa - kGap, 280, y, QStringLiteral("退室日時"));
        prev.TextRectFitLB(xTa, xDest - kGap, 280, y, QStringLiteral("退院日時"));
        // Only the excluded list has the reason column, over the right part of the 1500 to 1580
        // cell.
        if (excluded)
            prev.TextRectFitCB(1520, 1580, 280, y, QStringLiteral("理"));
        prev.TextRectFitCB(xKa + kInset, xId - kInset, 280, y, QStringLiteral("科"));
        prev.TextRectFitCB(xId + kInset, xName - kInset, 280, y, QStringLiteral("患者番号"));
        prev.TextRectFitLB(xName + 5, xSex - kGap, 280, y, QStringLiteral("氏名"));
        prev.TextRectFitCB(xSex + kInset, xBirth - kInset, 280, y, QStringLiteral("性別"));
        prev.TextRectFitCB(xBirth + kInset, xAge - kInset, 280, y, QStringLiteral("誕生日"));
        prev.TextRectFitCB(xAge + kInset, xMark - kInset, 280, y, QStringLiteral("年齢"));
        // The excluded list has no 除外 mark column, so its remark caption starts at 2430.
        if (excluded) {
            prev.TextRectFitLB(2430, xEnd, 280, y, QStringLiteral("備考"));
        } else {
            prev.TextRectFitCB(xMark + kInset, xBiko - kInset, 280, y, QStringLiteral("除外"));
            prev.TextRectFitLB(xBiko + 5, xEnd, 280, y, QStringLiteral("備考"));
        }
        // A double rule under the captions and a closing rule at 1960; the footer sits just below
        // it.
        prev.LineWidth(0);
        prev.Line(120, 2850, 350, 350);
        prev.Line(120, 2850, 355, 355);
        prev.Line(120, 2850, 1960, 1960);
        PrintPageFooter(prev, printTime, prev.PageNumber(), TPageFooterLayout{120, 2850, 1965, true, 10});
    }

    void row(const TNyuKanRow &r, int y, bool newWard, bool newRoom)
    {
        const int bot = y + kRowHeight;
        prev.FontSize(10);
        // Ward and room names print only at the start of a run, at a size fitted to their column.
        if (newWard) {
            rpt::FitFontSize(prev, r.BYONM, xRoom - xWard - kGap);
            prev.TextRectFitLC(xWard, xRoom - kGap, y, bot, r.BYONM);
        }
        if (newRoom) {
            rpt::FitFontSize(prev, r.ROOMNM, xKind - xRoom - kGap);
            prev.TextRectFitLC(xRoom, xKind - kGap, y, bot, r.ROOMNM);
        }
        prev.FontSize(10);
        prev.TextRectFitLC(xKind, xNyu - kGap, y, bot, rpt::KindShortAll(r.BKSYU));
        // Times at 9 points with a two-digit year; the admission and entry times are printed even
        // when null, which gives an empty text.
        prev.FontSize(9);
        const QString fmt = QStringLiteral("yy/MM/dd HH:mm");
        prev.TextRectFitLC(xNyu, xNr - kGap, y, bot, r.NYDTM.toString(fmt));
        prev.TextRectFitLC(xNr, xTr - kGap, y, bot, r.NRDTM.toString(fmt));
        if (r.TRDTM.isValid())
            prev.TextRectFitLC(xTr, xTa - kGap, y, bot, r.TRDTM.toString(fmt));
        if (r.TADTM.isValid())
            prev.TextRectFitLC(xTa, xDest - kGap, y, bot, r.TADTM.toString(fmt));
        const bool reason = excluded && r.JRIYU >= 1 && r.JRIYU <= 3;
        // An excluded stay that ended in death shows both in the one cell,
        // side by side instead of one over the other.
        const int deathEnd = reason ? 1540 - kGap : 1580;
        // The 1500 to 1580 cell shows death first; only the inpatient list shows the destination
        // there, and only for a discharged stay. With a reason letter, death is narrowed to end at
        // 1530 so the letter fits beside it from 1540.
        if (r.DKBN == 1)
            prev.TextRectFitRC(1500, deathEnd, y, bot, QStringLiteral("死亡"));
        else if (!excluded && r.TADTM.isValid())
            prev.TextRectFitRC(1500, 1580, y, bot, r.DEST);
        prev.FontSize(10);
        // The reason letter sits in 1540 to 1580 beside a death mark, otherwise centred across
        // 1520 to 1580 without fitting.
        if (reason) {
            static const char16_t *letter[] = {u"", u"短", u"小", u"産"};
            if (r.DKBN == 1)
                prev.TextRectFitCC(1540, 1580, y, bot, QString::fromUtf16(letter[r.JRIYU]));
            else
                prev.TextRectCC(1520, 1580, y, bot, QString::fromUtf16(letter[r.JRIYU]));
        }
        prev.TextRectFitCC(xKa + kInset, xId - kInset, y, bot, r.KANM);
        prev.TextRectFitRC(xId + kGap, xName - kGap, y, bot, QString::number(r.ID));
        // Kana at 8 points along the top of the cell, the name along its bottom at a fitted size.
        prev.FontSize(8);
        prev.TextRectFitLT(xName + 5, xSex - kGap, y + 2, bot, r.KNJANM);
        rpt::FitFontSize(prev, r.KNJNM, xSex - kGap - xName - 5, 10, 8);
        prev.TextRectFitLB(xName + 5, xSex - kGap, y, bot - 5, r.KNJNM);
        prev.FontSize(10);
        prev.TextRectFitCC(xSex + kInset, xBirth - kInset, y, bot, r.SEX);
        if (r.BIRTH.isValid())
            prev.TextRectFitCC(xBirth + kInset, xAge - kInset, y, bot, jpera::format(r.BIRTH, QStringLiteral("ge.m.d")));
        prev.TextRectFitRC(xAge + kGap, xMark - 10, y, bot, QString::number(r.AGE));
        // The remark on one line, as in the file.
        const QString biko = QString(r.BIKO).replace(QStringLiteral("\r\n"), QStringLiteral(" "));
        // The remark starts at 2435 in the excluded list and after the 除外 mark in the inpatient
        // list.
        if (excluded) {
            rpt::FitFontSize(prev, biko, xEnd - 2435, 10, 8);
            prev.TextRectFitLC(2435, xEnd, y, bot, biko);
        } else {
            if (r.JOGAI == 1)
                prev.TextRectFitCC(xMark + kInset, xBiko - kInset, y, bot, QStringLiteral("除"));
            rpt::FitFontSize(prev, biko, xEnd - xBiko - 5, 10, 8);
            prev.TextRectFitLC(xBiko + 5, xEnd, y, bot, biko);
        }
        // A dotted rule under each row from the kind column on, leaving the ward and room columns,
        // which print only at a run's start, unruled.
        prev.LineStyle(lsDot);
        prev.Line(520, 2850, bot, bot);
        prev.LineStyle(lsSolid);
    }

    TplPrev &prev;
    const QList<TNyuKanRow> &rows;
    const TNyuKanCond &cond;
    QString printTime;
    bool excluded;
};

}  // namespace

// Inpatient layout: the day heading, the destination and the 除外 column.
void DrawInpatientList(TplPrev &prev, const QList<TNyuKanRow> &rows, const TNyuKanCond &c, const QString &printTime)
{
    TNyuKanPrinter(prev, rows, c, printTime, false).draw();
}

// Excluded layout: the period heading and the reason column.
void DrawExcludedList(TplPrev &prev, const QList<TNyuKanRow> &rows, const TNyuKanCond &c, const QString &printTime)
{
    TNyuKanPrinter(prev, rows, c, printTime, true).draw();
}
