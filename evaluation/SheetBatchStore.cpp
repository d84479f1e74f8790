/*
 * Builds and prints the bulk blank evaluation sheets. CollectSheets expands each chosen stretch
 * over the range of days in one query, producing one TSheetRec per stretch and day. DrawSheets
 * prints one page per record: it picks each day's revision, then draws the body either from item
 * master rows or from the revision's own layout. The dialog's SELHYO settings go through the
 * settings file, with ranges enforced on reading.
 */
#include "SheetBatchStore.h"

#include "EvalRulesU.h"
#include "IniFile.h"
#include "SheetPrintU.h"
#include "db/DbArray.h"
#include "print/plPrev.h"

#include <QHash>
#include <QStringList>
#include <algorithm>

namespace {
const QString kSection = QStringLiteral("SELHYO");
}

QVector<TSheetRec> CollectSheets(db::Query &q, const QVector<int> &stays, const QDate &first, int days,
                                 bool leaveOutLeaving)
{
    QVector<TSheetRec> out;
    // With no stretches or no days, the result is empty and the database is not touched.
    if (stays.isEmpty() || days < 1)
        return out;
    q.clear();
    q.add(QStringLiteral("SELECT D.\"NTKNO\", D.\"ID\", D.\"BKSYU\", D.\"BYOCD\", D.\"ROOMNO\","
                         " TO_CHAR(G.\"DTE\", 'YYYY-MM-DD') AS \"DTE\","
                         " COALESCE(Z.\"KANA\", '') AS \"KANA\", COALESCE(Z.\"NAME\", '') AS \"NAME\","
                         " COALESCE(B.\"BYONM\", '') AS \"BYONM\", COALESCE(R.\"ROOMNM\", '') AS \"ROOMNM\""));
    // generate_series yields one row per day from FIRST to LAST inclusive, crossed with each
    // stretch; the WHERE clause then keeps only the days inside the stay.
    q.add(QStringLiteral(" FROM \"RIV2\".\"D_NTDATA\" D"
                         " CROSS JOIN generate_series(CAST(:FIRST AS date), CAST(:LAST AS date), interval '1 day') AS G(\"DTE\")"));
    // Names only when the room exists, as the title block shows them.
    q.add(QStringLiteral(" LEFT JOIN \"RIV2\".\"M_ROOM\" R ON R.\"BYOCD\" = D.\"BYOCD\" AND R.\"ROOMNO\" = D.\"ROOMNO\""
                         " LEFT JOIN \"RIV2\".\"M_BYOTO\" B ON B.\"BYOCD\" = R.\"BYOCD\""
                         " LEFT JOIN \"RIV2\".\"M_KANJA\" Z ON Z.\"ID\" = D.\"ID\" AND Z.\"ACTKBN\" = 1 AND Z.\"DELKBN\" = 0"));
    // Only current (NKBN 1), not excluded rows are kept. A stretch with TAIKBN 0 counts as open,
    // so its range ends at '99991231'. Days are compared as YYYYMMDD text, so the time of
    // admission or discharge does not matter.
    q.add(QStringLiteral(" WHERE D.\"NTKNO\" = ANY(CAST(:NOS AS integer[])) AND D.\"NKBN\" = 1 AND COALESCE(D.\"JOGAI\", 0) = 0"
                         " AND TO_CHAR(G.\"DTE\", 'YYYYMMDD') BETWEEN TO_CHAR(D.\"NYUDTM\", 'YYYYMMDD')"
                         " AND CASE WHEN COALESCE(D.\"TAIKBN\", 0) = 0 THEN '99991231' ELSE TO_CHAR(D.\"TAIDTM\", 'YYYYMMDD') END"));
    // For an open stretch the comparison is against '99991231', which drops no day. Only the
    // discharge day of a closed stretch is left out.
    if (leaveOutLeaving)
        q.add(QStringLiteral(" AND TO_CHAR(G.\"DTE\", 'YYYYMMDD') <>"
                             " CASE WHEN COALESCE(D.\"TAIKBN\", 0) = 0 THEN '99991231' ELSE TO_CHAR(D.\"TAIDTM\", 'YYYYMMDD') END"));
    // NTKNO is sorted as text in the C collation, so 10, 100 and 9 come in that order.
    q.add(QStringLiteral(" ORDER BY CAST(D.\"NTKNO\" AS text) COLLATE \"C\", G.\"DTE\""));
    // The whole list goes as one text parameter, which the query casts to integer[].
    q.setStr(QStringLiteral("NOS"), db::arrayLiteral(stays));
    q.setStr(QStringLiteral("FIRST"), first.toString(QStringLiteral("yyyy-MM-dd")));
    // The range includes both ends: days 7 gives LAST = first + 6.
    q.setStr(QStringLiteral("LAST"), first.addDays(days - 1).toString(QStringLiteral("yyyy-MM-dd")));
    db::Dataset &d = q.open();
    out.reserve(d.recordCount());
    for (int r = 0; r < d.recordCount(); ++r) {
        TSheetRec s;
        s.NTKNO = d.value(r, QStringLiteral("NTKNO")).toInt();
        s.ID = d.value(r, QStringLiteral("ID")).toInt();
        s.BKSYU = d.value(r, QStringLiteral("BKSYU")).toInt();
        s.BYOCD = d.value(r, QStringLiteral("BYOCD")).toInt();
        s.ROOMNO = d.value(r, QStringLiteral("ROOMNO")).toInt();
        s.DTE = QDate::fromString(d.value(r, QStringLiteral("DTE")).toString(), QStringLiteral("yyyy-MM-dd"));
        s.KANA = d.value(r, QStringLiteral("KANA")).toString();
        s.NAME = d.value(r, QStringLiteral("NAME")).toString();
        s.BYONM = d.value(r, QStringLiteral("BYONM")).toString();
        s.ROOMNM = d.value(r, QStringLiteral("ROOMNM")).toString();
        out.append(s);
    }
    q.close();
    return out;
}

void DrawSheets(TplPrev &Prev, const QVector<TSheetRec> &sheets)
{
    // Caches the revision per date, so GetRevisionIndex runs once per distinct day.
    QHash<QDate, int> revision;
    // Caches the master rows per kind and day, one list for each ab 0..2.
    QHash<QString, std::array<QList<TrecRow>, 3>> rows;  // "kind/day"
    bool firstPage = true;
    for (const TSheetRec &s : sheets) {
        // Every record after the first starts a new page; the first goes on the page the caller's
        // document already has.
        if (!firstPage)
            Prev.NewPage();
        firstPage = false;
        const QDateTime day = s.DTE.startOfDay();
        auto rit = revision.find(s.DTE);
        if (rit == revision.end())
            rit = revision.insert(s.DTE, GetRevisionIndex(day));
        const int R = *rit;
        // Each page is the sheet of its own day: its revision, its masters.
        const int shift = s.BKSYU == 1 && R <= 1 ? 50 : 0;
        PrintSheetHeader(Prev, s.BKSYU, shift, day, s.BYONM, s.ROOMNM, QString::number(s.ID), s.NAME, s.KANA);
        if (ChooseSheetBody(R, s.BKSYU) == TSheetBody::FromMasters) {
            // Kind and Julian day make the key, so sheets of the same kind on the same day share
            // one load of the masters.
            const QString key = QStringLiteral("%1/%2").arg(s.BKSYU).arg(s.DTE.toJulianDay());
            auto it = rows.find(key);
            if (it == rows.end()) {
                std::array<QList<TrecRow>, 3> g;
                for (int ab = 0; ab < 3; ++ab)
                    g[ab] = LoadSheetRows(s.BKSYU, ab, day);
                it = rows.insert(key, g);
            }
            PrintSheetFromRows(s.BKSYU, Prev, day, *it);
        } else {
            // Any other body is drawn by the revision's own layout, with no master rows read.
            PrintSheetBody(Prev, R, s.BKSYU, day);
        }
    }
}

TSelHyoSettings ReadSelHyoSettings()
{
    TSelHyoSettings s;
    int v = 0;
    ReadIniInt(kSection, QStringLiteral("SEL1"), v);
    // Any value but 1, a missing entry included, reads as 0.
    s.SEL1 = v == 1 ? 1 : 0;
    v = 0;
    ReadIniInt(kSection, QStringLiteral("DAY"), v);
    // A missing or zero entry becomes 1, and anything above 31 becomes 31.
    s.DAY = std::clamp(v, 1, 31);
    v = 0;
    ReadIniInt(kSection, QStringLiteral("TAI"), v);
    // Only 1 reads as true.
    s.TAI = v == 1;
    return s;
}

void WriteSelHyoSettings(const TSelHyoSettings &s)
{
    WriteIniInt(kSection, QStringLiteral("SEL1"), s.SEL1);
    WriteIniInt(kSection, QStringLiteral("DAY"), s.DAY);
    WriteIniInt(kSection, QStringLiteral("TAI"), s.TAI ? 1 : 0);
}
