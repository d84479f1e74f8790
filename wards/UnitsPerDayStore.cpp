/*
 * Counts and draws the units-per-day sheet. SumRehabUnits fills a TUnitsCounts from the calendar
 * days and up to three grouped queries over the period, with every figure split by dayType into
 * holidays (index 0) and other days (index 1). UnitsPerDayRows turns those counts into the
 * captioned rows of the mode's form, adding the totals and the per-day quotient, and
 * DrawUnitsPerDay prints the title, the period, the column heads and those rows. The mode FCKKBN
 * chooses the stay kind through KindOfMode, the set of rows and the order of the unit slots.
 */
#include "UnitsPerDayStore.h"

#include "HolidayU.h"
#include "ReportKitU.h"
#include "UnitStore.h"
#include "WardSheetKit.h"
#include "print/plPrev.h"

#include <QHash>

namespace wards {

namespace {
// Index into every two-element count: 0 for a day IsHoliday reports, 1 otherwise.
int dayType(const QDate &d) { return IsHoliday(d) ? 0 : 1; }
}  // namespace

TUnitsCounts SumRehabUnits(db::Query &q, const TUnitsCond &c)
{
    TUnitsCounts n;
    const int kind = KindOfMode(c.FCKKBN);
    // Counts calendar days of the inclusive period; a 30-day period with 9 holidays gives {9, 21},
    // and from after to leaves both 0.
    for (QDate d = c.from; d <= c.to; d = d.addDays(1))
        ++n.Fary4[dayType(d)];

    // Without withExcluded only stay rows with JOGAI 0 count; the fragment is appended after N's
    // conditions in the two queries below.
    const QString jogai = c.withExcluded ? QString() : QStringLiteral(" AND N.\"JOGAI\" = 0");
    // Patient-days; form 50-3 counts only stays with units in the period.
    q.clear();
    TStayDayFilter f;
    f.from = c.from;
    f.to = c.to;
    f.BKSYU = kind;
    f.withExcluded = c.withExcluded;
    // Discharge: a stay row's leaving day counts only when its TAIKBN is 1, as AddStayDays builds
    // it.
    f.last = TLastDay::Discharge;
    // AddStayDays binds FROMD, TOD and SDKIND; the form 50-3 condition below reuses all three
    // without binding them again.
    AddStayDays(q, f);
    q.add(QStringLiteral("SELECT TO_CHAR(SD.\"DTE\", 'YYYY-MM-DD') AS \"DTE\", COUNT(*) AS \"N\" FROM SD"));
    // Form 50-3 keeps only patient-days of stay rows that have at least one current unit row of
    // the kind somewhere in the period, not necessarily on that day.
    if (c.FCKKBN == 0) {
        q.add(QStringLiteral("WHERE EXISTS (SELECT 1 FROM \"RIV2\".\"D_INPTANI\" U WHERE U.\"NTKNO\" = SD.\"NTKNO\""));
        q.add(QStringLiteral("  AND U.\"NKBN\" = 1 AND U.\"BKSYU\" = :SDKIND"));
        q.add(QStringLiteral("  AND CAST(U.\"NDTM\" AS date) BETWEEN CAST(:FROMD AS date) AND CAST(:TOD AS date))"));
    }
    q.add(QStringLiteral("GROUP BY SD.\"DTE\""));
    // Each grouped row is one day and its stay-row count, added to the holiday or other-day total
    // of that day.
    for (db::Dataset &d = q.open(); !d.eof(); d.next())
        n.Fary1[dayType(QDate::fromString(d.asStr(QStringLiteral("DTE")), Qt::ISODate))] +=
            d.value(QStringLiteral("N")).toLongLong();

    // Units by day: every current unit row of the kind, its stay row only
    // for the exclusion.
    q.clear();
    // Sums every current unit row of the kind per day, whether or not its stay row is counted
    // among the patient-days above.
    q.add(QStringLiteral("SELECT TO_CHAR(U.\"NDTM\", 'YYYY-MM-DD') AS \"DTE\","));
    q.add(QStringLiteral("  SUM(U.\"TAN1\") AS \"T1\", SUM(U.\"TAN2\") AS \"T2\", SUM(U.\"TAN3\") AS \"T3\","));
    q.add(QStringLiteral("  SUM(U.\"TAN4\") AS \"T4\", SUM(U.\"TAN5\") AS \"T5\""));
    q.add(QStringLiteral("FROM \"RIV2\".\"D_INPTANI\" U"));
    q.add(QStringLiteral("LEFT JOIN \"RIV2\".\"D_NTDATA\" N ON N.\"NTKNO\" = U.\"NTKNO\" AND N.\"NKBN\" = 1"));
    q.add(QStringLiteral("WHERE U.\"NKBN\" = 1 AND U.\"BKSYU\" = :KIND") + jogai);
    q.add(QStringLiteral("  AND TO_CHAR(U.\"NDTM\", 'YYYY-MM-DD') BETWEEN :FROMD AND :TOD"));
    q.add(QStringLiteral("GROUP BY TO_CHAR(U.\"NDTM\", 'YYYY-MM-DD')"));
    q.setInt(QStringLiteral("KIND"), kind);
    q.setStr(QStringLiteral("FROMD"), rpt::DayText(c.from));
    q.setStr(QStringLiteral("TOD"), rpt::DayText(c.to));
    // Slot order of the sheet: 49-5/6 prints 廃用 (TAN5) third.
    static const int slots49[5] = {1, 2, 5, 3, 4};
    static const int slots50[5] = {1, 2, 3, 4, 5};
    // Slot s takes column T(slots[s]): for form 49-5/6 slot 2 takes T5 and slots 3 and 4 take T3
    // and T4; for form 50-3 the columns keep their order.
    const int *slots = c.FCKKBN == 1 ? slots49 : slots50;
    for (db::Dataset &d = q.open(); !d.eof(); d.next()) {
        const int t = dayType(QDate::fromString(d.asStr(QStringLiteral("DTE")), Qt::ISODate));
        for (int s = 0; s < 5; ++s)
            n.Fary2[t][s] += d.value(QStringLiteral("T%1").arg(slots[s])).toLongLong();
    }

    // Only form 50-3 counts patients: distinct IDs with a current unit row of the kind in the
    // period whose stay row is also of that kind.
    if (c.FCKKBN == 0) {
        q.clear();
        q.add(QStringLiteral("SELECT COUNT(DISTINCT N.\"ID\") AS \"N\" FROM \"RIV2\".\"D_INPTANI\" U"));
        q.add(QStringLiteral("JOIN \"RIV2\".\"D_NTDATA\" N ON N.\"NTKNO\" = U.\"NTKNO\" AND N.\"NKBN\" = 1 AND N.\"BKSYU\" = :KIND") + jogai);
        q.add(QStringLiteral("WHERE U.\"NKBN\" = 1 AND U.\"BKSYU\" = :KIND"));
        q.add(QStringLiteral("  AND TO_CHAR(U.\"NDTM\", 'YYYY-MM-DD') BETWEEN :FROMD AND :TOD"));
        q.setInt(QStringLiteral("KIND"), kind);
        q.setStr(QStringLiteral("FROMD"), rpt::DayText(c.from));
        q.setStr(QStringLiteral("TOD"), rpt::DayText(c.to));
        // COUNT always yields one row, so it is read without an eof check.
        n.FKANSU = q.open().value(QStringLiteral("N")).toLongLong();
    }
    // Closes the last query opened on either path.
    q.close();
    return n;
}

QList<TUnitsRow> UnitsPerDayRows(const TUnitsCounts &n, int FCKKBN)
{
    const QString cnt = QStringLiteral("#,0");
    // Three cells with thousands separators: holidays, other days, and their sum.
    auto three = [&](const std::array<qint64, 2> &v) {
        return std::array<QString, 3>{rpt::FormatInt(v[0], cnt), rpt::FormatInt(v[1], cnt),
                                      rpt::FormatInt(v[0] + v[1], cnt)};
    };
    // total[t] adds the five slots of one day type.
    std::array<qint64, 2> total{};
    for (int t = 0; t < 2; ++t)
        for (int s = 0; s < 5; ++s)
            total[t] += n.Fary2[t][s];
    auto slot = [&](int s) { return three({n.Fary2[0][s], n.Fary2[1][s]}); };
    const QString per = QStringLiteral("#,0.00");
    // Units divided by patient-days per column; e.g. 330 units over 120 patient-days prints 2.75,
    // and a column without patient-days prints the zero value instead of dividing.
    const std::array<QString, 3> perDay{Figure(total[0], n.Fary1[0], per), Figure(total[1], n.Fary1[1], per),
                                        Figure(total[0] + total[1], n.Fary1[0] + n.Fary1[1], per)};
    const QString days = QStringLiteral("日"), units = QStringLiteral("単位");
    QList<TUnitsRow> rows;
    // Form 49-5/6 starts with patient-days; form 50-3 starts with the patient count, which fills
    // only the total cell, so the two empty cells print nothing.
    if (FCKKBN == 1) {
        rows << TUnitsRow{QStringLiteral("①"), {}, QStringLiteral("回復期リハビリテーションを要する状態の患者の延入院数"), three(n.Fary1), days}
             << TUnitsRow{QStringLiteral("②"), {}, QStringLiteral("提供された疾患別リハビリテーションの総単位数（i + ii + iii + iv）"), three(total), units}
             << TUnitsRow{{}, QStringLiteral("i"), QStringLiteral("心大血管疾患リハビリテーションの総単位数"), slot(0), units}
             << TUnitsRow{{}, QStringLiteral("ii"), QStringLiteral("脳血管疾患リハビリテーションの総単位数"), slot(1), units}
             << TUnitsRow{{}, QStringLiteral("iii"), QStringLiteral("廃用症候群リハビリテーションの総単位数"), slot(2), units}
             << TUnitsRow{{}, QStringLiteral("iv"), QStringLiteral("運動器リハビリテーションの総単位数"), slot(3), units}
             << TUnitsRow{{}, QStringLiteral("v"), QStringLiteral("呼吸器リハビリテーションの総単位数"), slot(4), units}
             << TUnitsRow{QStringLiteral("③"), {}, QStringLiteral("１日当たりリハビリテーション提供単位数(②/①)"), perDay, units};
    } else {
        rows << TUnitsRow{QStringLiteral("①"), {}, QStringLiteral("疾患別リハビリテーション等を提供した患者数"), {QString(), QString(), rpt::FormatInt(n.FKANSU, cnt)}, QStringLiteral("名")}
             << TUnitsRow{QStringLiteral("②"), {}, QStringLiteral("上記患者における入院延べ日数"), three(n.Fary1), days}
             << TUnitsRow{QStringLiteral("③"), {}, QStringLiteral("リハビリテーションの総単位数（i + ii + iii + iv + v）"), three(total), units}
             << TUnitsRow{{}, QStringLiteral("i"), QStringLiteral("心大血管疾患リハビリテーションの総単位数"), slot(0), units}
             << TUnitsRow{{}, QStringLiteral("ii"), QStringLiteral("脳血管疾患リハビリテーションの総単位数"), slot(1), units}
             << TUnitsRow{{}, QStringLiteral("iii"), QStringLiteral("運動器リハビリテーションの総単位数"), slot(2), units}
             << TUnitsRow{{}, QStringLiteral("iv"), QStringLiteral("呼吸器リハビリテーションの総単位数"), slot(3), units}
             << TUnitsRow{{}, QStringLiteral("v"), QStringLiteral("がん患者リハビリテーションの総単位数"), slot(4), units}
             << TUnitsRow{QStringLiteral("④"), {}, QStringLiteral("１日当たりリハビリテーション提供単位数(③/②)"), perDay, units};
    }
    // Both forms end with the day counts of the period.
    rows << TUnitsRow{{}, {}, QStringLiteral("休日・休日以外の日数"), three(n.Fary4), days};
    return rows;
}

void DrawUnitsPerDay(TplPrev &p, const TUnitsCounts &n, const TUnitsCond &c)
{
    p.FontName(QStringLiteral("ＭＳ Ｐ明朝"));
    p.FontSize(16);
    p.TextOutLB(150, 250,
                c.FCKKBN == 1 ? QStringLiteral("回復期１日当たりリハビリテーション提供単位数出力")
                              : QStringLiteral("地域包括ケア１日当たりリハビリテーション提供単位数出力"));
    p.FontSize(14);
    p.TextRectLC(150, 400, 300, 370, QStringLiteral("抽出期間"));
    p.TextRectLC(400, 450, 300, 370, QStringLiteral("："));
    p.TextRectLC(450, 1200, 300, 370,
                 c.from.toString(QStringLiteral("yyyy/MM/dd")) + QStringLiteral(" ～ ") +
                     c.to.toString(QStringLiteral("yyyy/MM/dd")));

    // Columns: marks from xL, sub-marks from xSub, captions from xCap, then three value cells of
    // width w from xV0 to xR (1150 + 3 × 270 = 1960).
    const int xL = 150, xSub = 230, xCap = 310, xV0 = 1150, w = 270, xR = xV0 + 3 * w;
    const int top = 450, head = 80, rowH = 110;
    p.LineWidth(2);
    p.FontSize(11);
    p.BrushColor(QColor(0xC0, 0xC0, 0xC0));
    // Only the band above the three value cells is shaded; the brush goes back to white
    // afterwards.
    p.FillRect(xV0, xR, top, top + head);
    p.BrushColor(Qt::white);
    const char *const heads[] = {"休日", "休日以外", "計"};
    for (int i = 0; i < 3; ++i)
        p.TextRectFitCC(xV0 + i * w + print::kCellPad, xV0 + (i + 1) * w - print::kCellPad, top, top + head,
                        QString::fromUtf8(heads[i]));
    p.RectLine(xV0, xR, top, top + head);
    int y = top + head;
    const QList<TUnitsRow> rows = UnitsPerDayRows(n, c.FCKKBN);
    for (const TUnitsRow &r : rows) {
        const int b = y + rowH;
        p.FontSize(11);
        if (!r.mark.isEmpty())
            p.TextRectFitCC(xL + print::kCellPad, xSub - print::kCellPad, y, b, r.mark);
        if (!r.subMark.isEmpty())
            p.TextRectFitCC(xSub + print::kCellPad, xCap - print::kCellPad, y, b, r.subMark);
        // Captions start 20 in for rows without marks, after the mark column for main rows and
        // after the sub-mark column for sub-rows.
        const int capLeft = r.subMark.isEmpty() && r.mark.isEmpty() ? xL + 20 : (r.subMark.isEmpty() ? xSub + 10 : xCap + 10);
        p.TextRectFitLC(capLeft, xV0 - 10, y, b, r.caption);
        for (int i = 0; i < 3; ++i) {
            if (r.values[i].isEmpty())
                continue;
            const int x1 = xV0 + i * w, x2 = x1 + w;
            // The unit at its own width; the figure ends where the unit begins.
            p.FontSize(10);
            // The unit gets at least 60 (x2 - 70 to x2 - 10), more when its measured text is
            // wider.
            const int unitLeft = qMin(x2 - 70, x2 - 10 - p.TextWidth(r.unit));
            p.TextRectFitRC(unitLeft, x2 - 10, y, b, r.unit);
            p.FontSize(11);
            p.TextRectFitRC(x1 + print::kCellPad, unitLeft, y, b, r.values[i]);
        }
        // Sub-rows i … v hang under their parent row's mark column.
        p.Line(r.subMark.isEmpty() ? xL : xSub, xR, b, b);
        if (!r.subMark.isEmpty())
            p.Line(xSub, xSub, y, b);
        y = b;
    }
    // Four vertical lines bound the three value columns from the head down to the last row.
    for (int i = 0; i <= 3; ++i)
        p.Line(xV0 + i * w, xV0 + i * w, top, y);
    // Frames the body from the mark column to the right edge.
    p.RectLine(xL, xR, top + head, y);
}

}  // namespace wards
