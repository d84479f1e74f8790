/*
 * Builds and runs the SQL that moves evaluation versions between the D_ and B_ table sets of RIV2,
 * and reads the records around those moves. A move first copies the basis (INPDTK), sub-item
 * (INPDTU) and evaluation (INPDT) rows of the selected versions into the target tables. It then
 * deletes them from the source in the same order. Everything runs on the caller's connection, so
 * the caller's transaction covers it. A move out also records its run day and cut-off in M_SYSTEM,
 * which ReadLastMove reads back.
 */
#include "PastDataStore.h"

#include <QStringList>

namespace pastdata {

namespace {

// Joins quoted column names with a two-digit suffix. numbered("U", 2) gives "U01", "U02", each in
// double quotes, and an n of 0 gives an empty string.
QString numbered(const QString &prefix, int n)
{
    QStringList out;
    for (int i = 1; i <= n; ++i)
        out << QStringLiteral("\"%1%2\"").arg(prefix).arg(i, 2, 10, QLatin1Char('0'));
    return out.join(QStringLiteral(", "));
}

const QString kStamps = QStringLiteral("\"INSDTM\", \"INSUSERID\", \"UPDDTM\", \"UPDUSERID\"");

// Columns copied, in the order the tables were always moved by.
QString evaluationColumns()
{
    // Each column list serves both the INSERT and the SELECT, so the source and target tables must
    // hold these columns under the same names.
    return QStringLiteral("\"INPKNO\", \"RNO\", \"NTKNO\", \"NKBN\", \"BKSYU\", \"ACTKBN\", \"NDTM\", \"SHOCD\", \"GAI\", ")
           + numbered(QStringLiteral("A"), 15) + QStringLiteral(", ") + numbered(QStringLiteral("B"), 13)
           + QStringLiteral(", \"EFKFLG\", ") + kStamps + QStringLiteral(", ") + numbered(QStringLiteral("C"), 9);
}

QString subItemColumns()
{
    return QStringLiteral("\"INPKNO\", \"BKSYU\", \"AB\", \"HYNO\", \"POS\", \"RNO\", \"NKBN\", ")
           + numbered(QStringLiteral("U"), 13) + QStringLiteral(", ") + kStamps;
}

QString basisColumns()
{
    return QStringLiteral("\"INPKNO\", \"RNO\", \"NTKNO\", \"NKBN\", ") + numbered(QStringLiteral("B"), 13)
           + QStringLiteral(", ") + kStamps;
}

// One direction of the move: from the tables with prefix `src` to `dst`,
// the evaluation versions that `dayTest` (on "NDTM") selects.
struct TDirection {
    QString src;
    QString dst;
    QString dayTest;
    // Binds the parameters that `dayTest` uses; it is called on every statement, inserts and
    // deletes alike.
    std::function<void(db::Query &)> bind;
    QStringList stepTexts;
};

int runMove(db::Connection &c, const TDirection &d, const TStepReport &report, int steps)
{
    // The versions that move, answered by the evaluation table itself until
    // its own rows go last.
    const QString selected = QStringLiteral("(\"INPKNO\", \"RNO\") IN (SELECT \"INPKNO\", \"RNO\" FROM \"RIV2\".\"%1INPDT\" WHERE %2)")
                                 .arg(d.src, d.dayTest);
    struct TTable {
        QString name;
        QString columns;
    };
    // The order fixes the step numbers. The inserts report steps 1 to 3 and the deletes 4 to 6 in
    // this order, matching the first six texts of stepTexts.
    const TTable tables[] = {{QStringLiteral("INPDTK"), basisColumns()},
                             {QStringLiteral("INPDTU"), subItemColumns()},
                             {QStringLiteral("INPDT"), evaluationColumns()}};
    db::Query q(c);
    int step = 0;
    int moved = 0;
    // Counts a step before each statement and reports it with the matching text. value() yields an
    // empty text past the end of the list.
    auto tell = [&] {
        ++step;
        if (report)
            report(step, steps, d.stepTexts.value(step - 1));
    };
    for (const TTable &t : tables) {
        tell();
        q.clear();
        q.add(QStringLiteral("INSERT INTO \"RIV2\".\"%1%2\" (%3)").arg(d.dst, t.name, t.columns));
        q.add(QStringLiteral("SELECT %1 FROM \"RIV2\".\"%2%3\"").arg(t.columns, d.src, t.name));
        // The evaluation table is filtered by the day test directly, the other tables through the
        // (INPKNO, RNO) pairs of the matching evaluation rows.
        if (t.name == QLatin1String("INPDT"))
            q.add(QStringLiteral("WHERE ") + d.dayTest);
        else
            q.add(QStringLiteral("WHERE ") + selected);
        d.bind(q);
        const int n = q.execSql();
        if (t.name == QLatin1String("INPDT"))
            moved = n;
    }
    for (const TTable &t : tables) {
        tell();
        q.clear();
        q.add(QStringLiteral("DELETE FROM \"RIV2\".\"%1%2\"").arg(d.src, t.name));
        if (t.name == QLatin1String("INPDT"))
            q.add(QStringLiteral("WHERE ") + d.dayTest);
        else
            q.add(QStringLiteral("WHERE ") + selected);
        d.bind(q);
        q.execSql();
    }
    return moved;
}

QStringList stepTexts(const QString &verb)
{
    return {QStringLiteral("評価根拠を%1しています。").arg(verb), QStringLiteral("評価内訳を%1しています。").arg(verb),
            QStringLiteral("評価入力を%1しています。").arg(verb), QStringLiteral("移動元の評価根拠を削除しています。"),
            QStringLiteral("移動元の評価内訳を削除しています。"), QStringLiteral("移動元の評価入力を削除しています。"),
            QStringLiteral("実行記録を更新しています。")};
}

QString ymd(const QDate &d) { return d.toString(QStringLiteral("yyyyMMdd")); }
QString isoDay(const QDate &d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }

}  // namespace

TLastMove ReadLastMove(db::Connection &c)
{
    db::Query q(c);
    // The last move out keeps its run day in DTM1 and its cut-off in DTM2 of row CODE 11. A
    // missing row leaves found false, and a null field leaves its date invalid.
    q.add(QStringLiteral("SELECT \"DTM1\", \"DTM2\" FROM \"RIV2\".\"M_SYSTEM\" WHERE \"CODE\" = 11"));
    const db::Dataset &d = q.open();
    TLastMove r;
    if (d.isEmpty())
        return r;
    r.found = true;
    if (!d.isNull(QStringLiteral("DTM1")))
        r.runDay = d.asDateTime(QStringLiteral("DTM1")).date();
    if (!d.isNull(QStringLiteral("DTM2")))
        r.cutOff = d.asDateTime(QStringLiteral("DTM2")).date();
    return r;
}

bool HasCurrentEvaluationAfter(db::Connection &c, const QDate &cutOff)
{
    db::Query q(c);
    q.add(QStringLiteral("SELECT \"INPKNO\" FROM \"RIV2\".\"D_INPDT\""));
    // The comparison is with 00:00 of the cut-off day, so an NKBN 1 row timed later that same day
    // also counts.
    q.add(QStringLiteral(" WHERE \"NKBN\" = 1 AND \"NDTM\" > TO_TIMESTAMP(:DTE,'YYYY-MM-DD')"));
    q.add(QStringLiteral(" LIMIT 1"));
    q.setStr(QStringLiteral("DTE"), isoDay(cutOff), 10);
    return !q.open().isEmpty();
}

int MoveEvaluationsOut(db::Connection &c, const QDate &cutOff, const QDate &runDay, const TStepReport &report)
{
    // The limit is the day after the cut-off, as yyyyMMdd text, so "< :LDTE" also moves every row
    // dated on the cut-off day itself. For a cut-off day D the limit is D+1, and a row at 23:59 on
    // D formats as D, which compares less.
    const QString limit = ymd(cutOff.addDays(1));
    TDirection d;
    d.src = QStringLiteral("D_");
    d.dst = QStringLiteral("B_");
    d.dayTest = QStringLiteral("TO_CHAR(\"NDTM\",'YYYYMMDD') < :LDTE");
    d.bind = [limit](db::Query &q) { q.setStr(QStringLiteral("LDTE"), limit, 8); };
    d.stepTexts = stepTexts(QStringLiteral("退避領域へ複写"));
    // Seven steps in all: six come from the move, and the seventh is the M_SYSTEM record below.
    const int moved = runMove(c, d, report, 7);

    if (report)
        report(7, 7, d.stepTexts.value(6));
    db::Query q(c);
    q.add(QStringLiteral("UPDATE \"RIV2\".\"M_SYSTEM\" SET \"DTM1\" = TO_TIMESTAMP(:DTM1,'YYYY-MM-DD'),"));
    q.add(QStringLiteral("  \"DTM2\" = TO_TIMESTAMP(:DTM2,'YYYY-MM-DD') WHERE \"CODE\" = 11"));
    q.setStr(QStringLiteral("DTM1"), isoDay(runDay), 10);
    q.setStr(QStringLiteral("DTM2"), isoDay(cutOff), 10);
    // No row updated means row 11 does not exist yet, so it is inserted with the same two days.
    if (q.execSql() == 0) {
        q.clear();
        q.add(QStringLiteral("INSERT INTO \"RIV2\".\"M_SYSTEM\" (\"CODE\", \"DTM1\", \"DTM2\")"));
        q.add(QStringLiteral(" VALUES (11, TO_TIMESTAMP(:DTM1,'YYYY-MM-DD'), TO_TIMESTAMP(:DTM2,'YYYY-MM-DD'))"));
        q.setStr(QStringLiteral("DTM1"), isoDay(runDay), 10);
        q.setStr(QStringLiteral("DTM2"), isoDay(cutOff), 10);
        q.execSql();
    }
    return moved;
}

TMovedRange ReadMovedRange(db::Connection &c)
{
    db::Query q(c);
    q.add(QStringLiteral("SELECT TO_CHAR(MIN(\"NDTM\"),'YYYY-MM-DD') AS FDTE, TO_CHAR(MAX(\"NDTM\"),'YYYY-MM-DD') AS TDTE"));
    q.add(QStringLiteral("  FROM \"RIV2\".\"B_INPDT\""));
    const db::Dataset &d = q.open();
    TMovedRange r;
    // MIN and MAX return one row even when B_INPDT is empty, with nulls in it; that case leaves
    // `any` false.
    if (d.isEmpty() || d.isNull(QStringLiteral("FDTE")))
        return r;
    r.any = true;
    r.first = QDate::fromString(d.asStr(QStringLiteral("FDTE")), Qt::ISODate);
    r.last = QDate::fromString(d.asStr(QStringLiteral("TDTE")), Qt::ISODate);
    return r;
}

bool HasMovedEvaluationsBetween(db::Connection &c, const QDate &from, const QDate &to)
{
    db::Query q(c);
    q.add(QStringLiteral("SELECT \"INPKNO\" FROM \"RIV2\".\"B_INPDT\""));
    // BETWEEN on yyyyMMdd text includes both end days in full.
    q.add(QStringLiteral(" WHERE TO_CHAR(\"NDTM\",'YYYYMMDD') BETWEEN :FDTE AND :TDTE LIMIT 1"));
    q.setStr(QStringLiteral("FDTE"), ymd(from), 8);
    q.setStr(QStringLiteral("TDTE"), ymd(to), 8);
    return !q.open().isEmpty();
}

int MoveEvaluationsBack(db::Connection &c, const QDate &from, const QDate &to, const TStepReport &report)
{
    const QString f = ymd(from);
    const QString t = ymd(to);
    TDirection d;
    d.src = QStringLiteral("B_");
    d.dst = QStringLiteral("D_");
    d.dayTest = QStringLiteral("TO_CHAR(\"NDTM\",'YYYYMMDD') BETWEEN :FDTE AND :TDTE");
    d.bind = [f, t](db::Query &q) {
        q.setStr(QStringLiteral("FDTE"), f, 8);
        q.setStr(QStringLiteral("TDTE"), t, 8);
    };
    d.stepTexts = stepTexts(QStringLiteral("作業領域へ複写"));
    // Six steps: moving back records nothing in M_SYSTEM, so the seventh step text goes unused.
    return runMove(c, d, report, 6);
}

}  // namespace pastdata
