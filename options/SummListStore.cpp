#include "SummListStore.h"

#include "KnjHyoukaStore.h"

namespace summlist {

namespace {

// The columns both lists compute the same way: discharge date and state.
void addStateColumns(db::Query &q)
{
    q.add(QStringLiteral(" , CASE WHEN S.\"KFLG\" IS NULL THEN 9 ELSE S.\"KFLG\" END AS KKBN"));
    q.add(QStringLiteral(" , CAST(CASE WHEN S.\"KFLG\" IS NULL THEN '未作成' WHEN S.\"KFLG\" = 0 THEN '作成中'"
                         " WHEN S.\"KFLG\" = 1 THEN '作成済' ELSE '' END AS character varying(3)) AS JOTAI"));
}

// The stay's current summary.
void addSummaryJoin(db::Query &q)
{
    q.add(QStringLiteral(" LEFT JOIN \"RIV2\".\"D_SUMM\"   S ON N.\"NTKNO\" = S.\"NTKNO\"  AND S.\"NKBN\" = 1"));
}

// The stay's discharge row and its current summary.
void addStayJoins(db::Query &q)
{
    q.add(QStringLiteral(" LEFT JOIN \"RIV2\".\"D_NTDATA\" T ON N.\"NTKNO\" = T.\"NNTKNO\" AND T.\"NKBN\" = 1 AND T.\"TAIKBN\" = 1"));
    addSummaryJoin(q);
}

}  // namespace

db::Dataset &OpenPatientAdmissions(db::Query &q, int ID)
{
    return ::OpenPatientAdmissions(q, ID, [](db::Query &qq, bool joins) {
        if (joins)
            addSummaryJoin(qq);
        else
            addStateColumns(qq);
    });
}

db::Dataset &OpenSummaryList(db::Query &q, const TSummListFilter &f)
{
    q.clear();
    // The dates travel as the texts shown: over a hundred thousand stays
    // the raw times would cost a third of the reading.
    q.add(QStringLiteral("SELECT N.\"NTKNO\", N.\"ID\", B.\"BYONM\", Z.\"NAME\", Z.\"KANA\""));
    q.add(QStringLiteral(" , CAST(TO_CHAR(N.\"NYUDTM\", 'YYYY/MM/DD') AS character varying(10)) AS NDTE"));
    q.add(QStringLiteral(" , CAST(CASE WHEN T.\"TAIDTM\" IS NULL THEN '入院中' ELSE TO_CHAR(T.\"TAIDTM\",'YYYY/MM/DD') END"
                         " AS character varying(10)) AS TDTE"));
    q.add(QStringLiteral(" , CAST(CASE WHEN S.\"SDTE\" IS NULL THEN '' ELSE TO_CHAR(S.\"SDTE\", 'YYYY/MM/DD') END"
                         " AS character varying(10)) SDTE"));
    q.add(QStringLiteral(" , K.\"SHONM\""));
    addStateColumns(q);
    q.add(QStringLiteral("  FROM \"RIV2\".\"D_NTDATA\" N"));
    addStayJoins(q);
    q.add(QStringLiteral(" LEFT JOIN \"RIV2\".\"M_SHOKU\"  K ON S.\"SHOCD\" = K.\"SHOCD\"  AND K.\"ACTKBN\" = 1"));
    q.add(QStringLiteral(" LEFT JOIN \"RIV2\".\"M_KANJA\"  Z ON N.\"ID\" = Z.\"ID\" AND Z.\"ACTKBN\" = 1 AND Z.\"DELKBN\" = 0"));
    q.add(QStringLiteral(" LEFT JOIN \"RIV2\".\"M_BYOTO\"  B ON N.\"BYOCD\" = B.\"BYOCD\""));
    q.add(QStringLiteral(" WHERE N.\"NKBN\"   = 1"));
    q.add(QStringLiteral("   AND N.\"NYUKBN\" = 1"));
    // The admission dates from..to, both included, as days of the session's
    // zone; written as a range of the column so that the planner sees how
    // many stays it holds and an index serves a short period.
    q.add(QStringLiteral("   AND N.\"NYUDTM\" >= CAST(:FDTE AS date) AND N.\"NYUDTM\" < CAST(:TDTE AS date) + 1"));
    q.setStr(QStringLiteral("FDTE"), f.from.toString(QStringLiteral("yyyyMMdd")), 8);
    q.setStr(QStringLiteral("TDTE"), f.to.toString(QStringLiteral("yyyyMMdd")), 8);
    if (f.BYOCD != 0) {
        q.add(QStringLiteral(" AND N.\"BYOCD\" = :BYOCD"));
        q.setInt(QStringLiteral("BYOCD"), f.BYOCD);
    }
    static const char *const kStates[] = {nullptr, "9", "0", "1"};
    if (f.state >= 1 && f.state <= 3)
        q.add(QStringLiteral(" AND (CASE WHEN S.\"KFLG\" IS NULL THEN 9 ELSE S.\"KFLG\" END) = %1")
                  .arg(QLatin1String(kStates[f.state])));
    if (f.ID > 0) {
        q.add(QStringLiteral("  AND N.\"ID\" = :ID"));
        q.setInt(QStringLiteral("ID"), f.ID);
    }
    q.add(QStringLiteral(" ORDER BY N.\"NYUDTM\" DESC, N.\"NTKNO\""));
    return q.open();
}

QColor SummaryStateColour(int KKBN)
{
    switch (KKBN) {
    case 0:
        return QColor(255, 255, 179);
    case 1:
        return QColor(191, 223, 255);
    default:
        return QColor(Qt::white);
    }
}

bool CanPrintSummary(bool hasLine, const QString &JOTAI)
{
    return hasLine && JOTAI != QStringLiteral("未作成");
}

}  // namespace summlist
