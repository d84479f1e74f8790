/*
 * Turns the ward and room masters into rows of text, then into CSV lines or printed pages.
 * CollectWardRoomRows runs one left-joined query and converts every value to a string, so CsvLines
 * and PrintRows only lay text out. Both outputs take the same displayedOnly flag as the collector;
 * HYOJI is filled only when the collector ran with false, and that flag also decides whether the
 * display column appears in the header and rows. PrintRows calls PrintPageHeader at the start of
 * each page and draws on a TplPrev whose document has already begun.
 */
#include "WardRoomListStore.h"

#include "CommonU.h"
#include "print/plPrev.h"

namespace wardroom {

namespace {
// Maps a stored kind code to its label by position, so 0 gives 一般 and 3 gives 包括ケア. A null value
// counts as 0, and a code outside 0 to 6 yields an empty label instead of failing.
QString kindLabel(const QVariant &v)
{
    static const QStringList labels{QStringLiteral("一般"), QStringLiteral("ＨＣＵ"), QStringLiteral("ＩＣＵ"),
                                    QStringLiteral("包括ケア"), QStringLiteral("回復期"), QStringLiteral("療養"),
                                    QStringLiteral("療養(届有)")};
    const int k = v.isNull() ? 0 : v.toInt();
    return k >= 0 && k < labels.size() ? labels[k] : QString();
}
}  // namespace

QList<recPrn> CollectWardRoomRows(db::Connection &c, std::optional<int> byocd, bool displayedOnly)
{
    db::Query q(c);
    // The two DSPKBN columns are aliased BDSP and RDSP because both tables use that name.
    q.add(QStringLiteral("SELECT B.\"BYOCD\", B.\"BYONM\", B.\"DSPKBN\" AS \"BDSP\", R.\"ROOMNO\", R.\"ROOMNM\", R.\"BKSYU\","));
    q.add(QStringLiteral(" R.\"DSPKBN\" AS \"RDSP\", R.\"CLRKBN\""));
    // The left join keeps a ward that has no rooms as one row whose room columns are all null.
    q.add(QStringLiteral(" FROM \"RIV2\".\"M_BYOTO\" B LEFT JOIN \"RIV2\".\"M_ROOM\" R ON R.\"BYOCD\" = B.\"BYOCD\""));
    QStringList where;
    if (byocd) {
        where << QStringLiteral("B.\"BYOCD\" = :BYOCD");
        q.setInt(QStringLiteral("BYOCD"), *byocd);
    }
    // The room flag is tested in WHERE, so a roomless ward (null room flag) fails the test and
    // drops out in this mode.
    if (displayedOnly)
        where << QStringLiteral("B.\"DSPKBN\" = 0 AND R.\"DSPKBN\" = 0");
    if (!where.isEmpty())
        q.add(QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND ")));
    // Ordering by ward code keeps each ward's rooms together, which PrintRows relies on to print
    // the ward code once per run.
    q.add(QStringLiteral(" ORDER BY B.\"BYOCD\", R.\"ROOMNO\""));
    const db::Dataset &d = q.open();
    QList<recPrn> rows;
    rows.reserve(d.recordCount());
    for (int r = 0; r < d.recordCount(); ++r) {
        recPrn p;
        // A null ROOMNO marks the row of a roomless ward, whose room texts stay empty.
        const bool hasRoom = !d.value(r, QStringLiteral("ROOMNO")).isNull();
        p.BYOCD = QString::number(d.value(r, QStringLiteral("BYOCD")).toInt());
        p.BYONM = d.value(r, QStringLiteral("BYONM")).toString();
        if (hasRoom) {
            p.ROOMNO = QString::number(d.value(r, QStringLiteral("ROOMNO")).toInt());
            p.ROOMNM = d.value(r, QStringLiteral("ROOMNM")).toString();
            p.BKSYU = kindLabel(d.value(r, QStringLiteral("BKSYU")));
            // Any nonzero CLRKBN gives the mark ○; zero gives an empty cell.
            p.CLRKBN = d.value(r, QStringLiteral("CLRKBN")).toInt() != 0 ? QStringLiteral("○") : QString();
        }
        // A ward without rooms has no kind and no sterile mark.
        if (!displayedOnly) {
            // A row is hidden (×) when its ward or its room holds 1; for a roomless ward RDSP is
            // null and reads as 0, so only the ward decides. Any other value counts as shown (○).
            if (d.value(r, QStringLiteral("BDSP")).toInt() == 1 || d.value(r, QStringLiteral("RDSP")).toInt() == 1)
                p.HYOJI = QStringLiteral("×");
            else
                p.HYOJI = QStringLiteral("○");
        }
        rows << p;
    }
    return rows;
}

QString QuoteCsvText(const QString &text) { return EscapeCsvField(text); }

QStringList CsvLines(const QList<recPrn> &rows, bool displayedOnly)
{
    // Wraps each value in double quotes and joins them with commas; no line end is added here.
    auto line = [](const QStringList &values) {
        QStringList quoted;
        for (const QString &v : values)
            quoted << QLatin1Char('"') + v + QLatin1Char('"');
        return quoted.join(QLatin1Char(','));
    };
    QStringList head{QStringLiteral("病棟コード"), QStringLiteral("病棟名"), QStringLiteral("病室番号"),
                     QStringLiteral("病室名"), QStringLiteral("評価種別"), QStringLiteral("無菌治療室")};
    if (!displayedOnly)
        head << QStringLiteral("表示・非表示");
    QStringList out{line(head)};
    for (const recPrn &p : rows) {
        // Only the two names pass through QuoteCsvText; codes, room numbers, labels and marks come
        // from the collector in fixed forms.
        QStringList v{p.BYOCD, QuoteCsvText(p.BYONM), p.ROOMNO, QuoteCsvText(p.ROOMNM), p.BKSYU, p.CLRKBN};
        if (!displayedOnly)
            v << p.HYOJI;
        out << line(v);
    }
    return out;
}

// Room between a column's text and the next column (the list has no rules).
constexpr int kGap = 10;

// Draws on the page's coordinate grid: the title at 1050,200, the ward line at 210, column
// headings in the band 300 to 360 above a double rule at 360 and 365, and the print moment and
// page number along the foot at 2850.
void PrintPageHeader(TplPrev &P, int page, const QString &wardText, bool displayedOnly, const QDateTime &sdate)
{
    P.FontName(QStringLiteral("ＭＳ Ｐ明朝"));
    P.FontStyle(fsNone);
    P.FontSize(14);
    P.TextOutCB(1050, 200, QStringLiteral(" 病 棟 病 室 情 報 一 覧"));
    P.FontSize(12);
    P.TextRectFitLT(250, 1900, 210, 210, QStringLiteral("　病棟 ： ") + wardText);
    P.LineStyle(lsSolid);
    P.LineWidth(1);
    P.Line(200, 1900, 360, 360);
    P.Line(200, 1900, 365, 365);
    P.FontSize(9);
    P.TextRectRC(200, 340, 300, 360, QStringLiteral("病棟コード"));
    P.TextRectLC(350, 700, 300, 360, QStringLiteral("病棟名"));
    P.TextRectRC(700, 890, 300, 360, QStringLiteral("病室番号"));
    P.TextRectLC(900, 1250, 300, 360, QStringLiteral("病室名"));
    P.TextRectLC(1250, 1450, 300, 360, QStringLiteral("評価種別"));
    P.TextRectLC(1450, 1650, 300, 360, QStringLiteral("無菌室"));
    // The display heading appears only when every row is listed, matching the HYOJI column of the
    // rows.
    if (!displayedOnly)
        P.TextRectLC(1650, 1900, 300, 360, QStringLiteral("表示・非表示"));
    P.TextOutLB(250, 2850, sdate.toString(QStringLiteral("yyyy/MM/dd hh:mm:ss")));
    P.TextOutRB(1900, 2850, QString::number(page) + QStringLiteral("頁"));
}

void PrintRows(TplPrev &P, const QList<recPrn> &rows, const QString &wardText, bool displayedOnly,
               const QDateTime &sdate)
{
    // Rows start at the lower header rule (365) and take 60 units each, so a full page of 40 rows
    // ends at 365 + 40 × 60 = 2765, above the footer at 2850.
    constexpr int kTop = 365;
    constexpr int kRow = 60;
    int page = 0;
    int onPage = 0;
    QString lastWard;
    bool haveLast = false;
    for (int i = 0; i < rows.size(); ++i) {
        // A page begins before the first row and whenever 40 rows fill the current one; with no
        // rows the loop never runs and nothing is drawn, not even a header.
        if (i == 0 || onPage == kRowsPerPage) {
            if (page > 0) {
                P.LineStyle(lsSolid);
                // Closes the finished page with a solid rule under its last row before starting
                // the next.
                P.Line(200, 1900, kTop + onPage * kRow, kTop + onPage * kRow);
                P.NewPage();
            }
            ++page;
            PrintPageHeader(P, page, wardText, displayedOnly, sdate);
            onPage = 0;
            // Clearing haveLast makes the ward code and name print again on the first row of every
            // page.
            haveLast = false;
        }
        const recPrn &p = rows[i];
        const int top = kTop + onPage * kRow;
        const int bottom = top + kRow;
        P.FontSize(10);
        bool newWard = false;
        // The ward code and name print only on the first row of a ward's run; its later rooms
        // leave those columns blank.
        if (!haveLast || p.BYOCD != lastWard) {
            P.TextRectFitRC(200, 340, top, bottom, p.BYOCD);
            P.TextRectFitLC(350, 700 - kGap, top, bottom, p.BYONM);
            lastWard = p.BYOCD;
            haveLast = true;
            newWard = true;
        }
        // The right-aligned room number starts kGap after the name column ends, so a long ward
        // name and the number cannot touch.
        P.TextRectFitRC(700 + kGap, 890, top, bottom, p.ROOMNO);
        P.TextRectFitLC(900, 1250 - kGap, top, bottom, p.ROOMNM);
        P.TextRectFitLC(1250, 1450 - kGap, top, bottom, p.BKSYU);
        P.TextRectFitLC(1450, 1650 - kGap, top, bottom, p.CLRKBN);
        if (!displayedOnly)
            P.TextRectFitCC(1650, 1800, top, bottom, p.HYOJI);
        if (newWard) {
            P.LineStyle(lsSolid);
            // A solid full-width rule separates wards, while each row gets only the dotted rule
            // under the room columns from 700 on.
            P.Line(200, 1900, top, top);
        }
        P.LineStyle(lsDot);
        P.Line(700, 1900, bottom, bottom);
        ++onPage;
    }
    // Final rule under the last row of the last page; onPage is at least 1 here.
    if (!rows.isEmpty()) {
        P.LineStyle(lsSolid);
        P.Line(200, 1900, kTop + onPage * kRow, kTop + onPage * kRow);
    }
}

}  // namespace wardroom
