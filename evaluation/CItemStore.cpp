/*
 * Stores C-item events (dated D_OPEDT rows with D_OPEDTU sub rows) per patient, checks each
 * evaluation's C01..C09 against them, and lists, prints and corrects the result. Events keep
 * revisions: current rows have NKBN 1, a rewrite marks the old rows 2 and inserts the next RNO,
 * and a delete marks them 3. New OCKNOs are numbered as MAX+1 under one transaction-scoped
 * advisory lock. For the check, CheckCItemPeriod must run first, since its maxIdx sets the search
 * window. CollectCItemRows then builds the TrecOut rows that CItemCsvLines, DrawCItemList and
 * ApplyCItemCorrections consume.
 */
#include "CItemStore.h"

#include "Codec.h"
#include "CommonU.h"
#include "db/DbArray.h"
#include "EvalRulesU.h"
#include "print/plPrev.h"

#include <QHash>

// A CDTE value for rows listed with no event in their window. Cells, CSV and corrections compare
// CDTE against it to recognise such rows.
const QString kNoEventMark = QStringLiteral("入力無C評価有");

namespace {

// Key of the advisory lock every writer of new event numbers takes.
constexpr qint64 kCItemNumberingKey = 0x52495632'4F43;  // "RIV2" "OC"

// Quoted, comma-separated column list: cols("C", 9, 1) gives "C1" through "C9", cols("U", 13, 2)
// gives "U01" through "U13". A prefix such as "I.C" is quoted whole, so callers rewrite it
// afterwards into I."C01".
QString cols(const char *prefix, int n, int width)
{
    QStringList l;
    for (int i = 1; i <= n; ++i)
        l << QStringLiteral("\"%1%2\"").arg(QLatin1String(prefix)).arg(i, width, 10, QLatin1Char('0'));
    return l.join(QStringLiteral(", "));
}

// One CSV field: EscapeCsvField's result between double quotes.
QString quoted(const QString &s)
{
    return QLatin1Char('"') + EscapeCsvField(s) + QLatin1Char('"');
}

// Parses the 'YYYYMMDD' text the queries select; text in any other form gives an invalid QDate.
QDate ymd(const QString &s)
{
    return QDate::fromString(s, QStringLiteral("yyyyMMdd"));
}

// Revision index of a day without one query per evaluation.
class RevisionIndex {
public:
    // Caches the start dates returned by GetRevisionStartDate(2014 + 2 * i) for i from 0 to 5
    // once, instead of one query per evaluation row.
    RevisionIndex()
    {
        for (int i = 0; i <= 5; ++i)
            m_start[i] = GetRevisionStartDate(2014 + 2 * i).date();
    }
    int operator()(const QDate &d) const
    {
        // The index is the first slot whose start lies after d, or 6 when none does. A day on or
        // after m_start[0] but before m_start[1] gives 1.
        for (int i = 0; i <= 5; ++i)
            if (m_start[i] > d)
                return i;
        return 6;
    }

private:
    std::array<QDate, 6> m_start;
};

}  // namespace

// ------------------------------------------------------------- events

void LockCItemNumbering(db::Query &q)
{
    // pg_advisory_xact_lock holds until the transaction ends. So it serialises numbering only when
    // the caller keeps the lock and the MAX read and inserts in one transaction. The key is bound
    // as text and cast to bigint.
    q.clear();
    q.add(QStringLiteral("SELECT pg_advisory_xact_lock(CAST(:KEY AS bigint))"));
    q.setParam(QStringLiteral("KEY"), db::ParamType::Text, QString::number(kCItemNumberingKey));
    q.open();
}

// Counts current events of the patient on that day, other than exceptOCKNO. Numbering here starts
// at 1, so passing 0 excludes none.
bool HasSameDayCItemEvent(db::Query &q, int ID, const QDate &day, int exceptOCKNO)
{
    q.clear();
    q.add(QStringLiteral("SELECT COUNT(*) AS \"CNT\" FROM \"RIV2\".\"D_OPEDT\""));
    q.add(QStringLiteral(" WHERE \"ID\" = :ID AND \"NKBN\" = 1 AND TO_CHAR(\"DTE\", 'YYYYMMDD') = :DTE"));
    q.add(QStringLiteral("   AND \"OCKNO\" <> :OCKNO"));
    q.setInt(QStringLiteral("ID"), ID);
    q.setStr(QStringLiteral("DTE"), day.toString(QStringLiteral("yyyyMMdd")));
    q.setInt(QStringLiteral("OCKNO"), exceptOCKNO);
    return q.open().asInt(QStringLiteral("CNT")) > 0;
}

// Returns false, with ev untouched, when the event has no current row; otherwise ev is refilled,
// sub rows ordered by HYNO.
bool LoadCItemEvent(db::Query &q, int OCKNO, TCItemEvent &ev)
{
    q.clear();
    q.add(QStringLiteral("SELECT \"ID\", TO_CHAR(\"DTE\", 'YYYYMMDD') AS \"DAY\", ") + cols("C", 9, 1)
          + QStringLiteral(", \"BIKO\" FROM \"RIV2\".\"D_OPEDT\" WHERE \"OCKNO\" = :OCKNO AND \"NKBN\" = 1"));
    q.setInt(QStringLiteral("OCKNO"), OCKNO);
    const db::Dataset &d = q.open();
    if (d.isEmpty())
        return false;
    ev.OCKNO = OCKNO;
    ev.ID = d.asInt(QStringLiteral("ID"));
    ev.DTE = ymd(d.asStr(QStringLiteral("DAY")));
    for (int j = 0; j < 9; ++j)
        ev.C[j] = d.asInt(QStringLiteral("C%1").arg(j + 1));
    ev.BIKO = d.asStr(QStringLiteral("BIKO"));
    ev.subs.clear();
    q.clear();
    q.add(QStringLiteral("SELECT \"HYNO\", \"POS\", ") + cols("U", 13, 2)
          + QStringLiteral(" FROM \"RIV2\".\"D_OPEDTU\" WHERE \"OCKNO\" = :OCKNO AND \"NKBN\" = 1 ORDER BY \"HYNO\""));
    q.setInt(QStringLiteral("OCKNO"), OCKNO);
    db::Dataset &u = q.open();
    for (u.first(); !u.eof(); u.next()) {
        TCItemEvent::TSub s;
        s.HYNO = u.asInt(QStringLiteral("HYNO"));
        s.POS = u.asInt(QStringLiteral("POS"));
        for (int k = 0; k < 13; ++k)
            s.U[k] = u.asInt(QStringLiteral("U%1").arg(k + 1, 2, 10, QLatin1Char('0')));
        ev.subs << s;
    }
    return true;
}

// NOWAIT makes a row already locked by another transaction fail at once instead of waiting.
// Current rows of both tables are locked.
void LockCItemEventRows(db::Query &q, int OCKNO)
{
    for (const char *table : {"D_OPEDT", "D_OPEDTU"}) {
        q.clear();
        q.add(QStringLiteral("SELECT \"OCKNO\" FROM \"RIV2\".\"%1\" WHERE \"OCKNO\" = :OCKNO AND \"NKBN\" = 1")
                  .arg(QLatin1String(table)));
        q.add(QStringLiteral(" FOR UPDATE NOWAIT"));
        q.setInt(QStringLiteral("OCKNO"), OCKNO);
        q.open();
    }
}

// Drops trailing whitespace and control characters below 0x20 only; leading ones stay. "ab \r\n"
// becomes "ab".
QString TrimCItemRemark(const QString &s)
{
    int n = s.size();
    while (n > 0 && (s.at(n - 1).isSpace() || s.at(n - 1).unicode() < 0x20))
        --n;
    return s.left(n);
}

// For an existing event, its current rows become NKBN 2 and the new revision takes the highest RNO
// over all revisions plus 1, so an event with RNO 1 and 2 gets 3. A new event (OCKNO 0) is
// numbered under the advisory lock, and the number is written back into ev. The header is always
// stored with BKSYU 0, and every sub row takes the same RNO. The RNO written is returned.
int WriteCItemEvent(db::Query &q, TCItemEvent &ev, const QString &user)
{
    int RNO = 1;
    if (ev.OCKNO != 0) {
        q.clear();
        q.add(QStringLiteral("UPDATE \"RIV2\".\"D_OPEDT\" SET \"NKBN\" = 2, \"UPDDTM\" = NOW(), \"UPDUSERID\" = :USERID"));
        q.add(QStringLiteral(" WHERE \"OCKNO\" = :OCKNO AND \"NKBN\" = 1"));
        q.setStr(QStringLiteral("USERID"), user, 24);
        q.setInt(QStringLiteral("OCKNO"), ev.OCKNO);
        q.execSql();
        q.clear();
        q.add(QStringLiteral("UPDATE \"RIV2\".\"D_OPEDTU\" SET \"NKBN\" = 2 WHERE \"OCKNO\" = :OCKNO AND \"NKBN\" = 1"));
        q.setInt(QStringLiteral("OCKNO"), ev.OCKNO);
        q.execSql();
        q.clear();
        q.add(QStringLiteral("SELECT COALESCE(MAX(\"RNO\"), 0) + 1 AS \"N\" FROM \"RIV2\".\"D_OPEDT\" WHERE \"OCKNO\" = :OCKNO"));
        q.setInt(QStringLiteral("OCKNO"), ev.OCKNO);
        RNO = q.open().asInt(QStringLiteral("N"));
    } else {
        LockCItemNumbering(q);
        q.clear();
        q.add(QStringLiteral("SELECT COALESCE(MAX(\"OCKNO\"), 0) + 1 AS \"N\" FROM \"RIV2\".\"D_OPEDT\""));
        ev.OCKNO = q.open().asInt(QStringLiteral("N"));
    }
    q.clear();
    q.add(QStringLiteral("INSERT INTO \"RIV2\".\"D_OPEDT\" (\"OCKNO\", \"RNO\", \"NKBN\", \"ID\", \"DTE\", \"BKSYU\", ")
          + cols("C", 9, 1) + QStringLiteral(", \"BIKO\", \"INSDTM\", \"INSUSERID\", \"UPDDTM\", \"UPDUSERID\")"));
    q.add(QStringLiteral(" VALUES (:OCKNO, :RNO, 1, :ID, TO_TIMESTAMP(:DTE, 'YYYY-MM-DD'), 0, :C1, :C2, :C3, :C4, :C5,"
                         " :C6, :C7, :C8, :C9, :BIKO, NOW(), :USERID, NULL, NULL)"));
    q.setInt(QStringLiteral("OCKNO"), ev.OCKNO);
    q.setInt(QStringLiteral("RNO"), RNO);
    q.setInt(QStringLiteral("ID"), ev.ID);
    q.setStr(QStringLiteral("DTE"), ev.DTE.toString(QStringLiteral("yyyy-MM-dd")));
    for (int j = 0; j < 9; ++j)
        q.setInt(QStringLiteral("C%1").arg(j + 1), ev.C[j]);
    q.setStr(QStringLiteral("BIKO"), TrimCItemRemark(ev.BIKO), kCItemBikoMax);
    q.setStr(QStringLiteral("USERID"), user, 24);
    q.execSql();
    for (const TCItemEvent::TSub &s : ev.subs) {
        q.clear();
        q.add(QStringLiteral("INSERT INTO \"RIV2\".\"D_OPEDTU\" (\"OCKNO\", \"RNO\", \"HYNO\", \"POS\", \"NKBN\", ")
              + cols("U", 13, 2) + QStringLiteral(")"));
        QStringList vals;
        for (int k = 1; k <= 13; ++k)
            vals << QStringLiteral(":U%1").arg(k, 2, 10, QLatin1Char('0'));
        q.add(QStringLiteral(" VALUES (:OCKNO, :RNO, :HYNO, :POS, 1, ") + vals.join(QStringLiteral(", ")) + QStringLiteral(")"));
        q.setInt(QStringLiteral("OCKNO"), ev.OCKNO);
        q.setInt(QStringLiteral("RNO"), RNO);
        q.setInt(QStringLiteral("HYNO"), s.HYNO);
        q.setInt(QStringLiteral("POS"), s.POS);
        for (int k = 1; k <= 13; ++k)
            q.setInt(QStringLiteral("U%1").arg(k, 2, 10, QLatin1Char('0')), s.U[k - 1]);
        q.execSql();
    }
    return RNO;
}

void InsertNewCItemEvents(db::Query &q, QVector<TCItemEvent> &events, const QString &user)
{
    // An empty list takes no lock and writes nothing.
    if (events.isEmpty())
        return;
    // One lock and one MAX read number the whole list consecutively: with MAX 120, three events
    // get 121, 122 and 123.
    LockCItemNumbering(q);
    q.clear();
    q.add(QStringLiteral("SELECT COALESCE(MAX(\"OCKNO\"), 0) AS \"N\" FROM \"RIV2\".\"D_OPEDT\""));
    int next = q.open().asInt(QStringLiteral("N"));
    for (TCItemEvent &ev : events)
        ev.OCKNO = ++next;

    // Rows go in batches of at most 5000. Each batch passes its columns as parallel arrays to
    // unnest, and each header row is inserted with RNO 1 and a NULL BIKO.
    constexpr int kBatch = 5000;
    for (qsizetype from = 0; from < events.size(); from += kBatch) {
        const qsizetype to = qMin(events.size(), from + kBatch);
        QVector<int> ockno, id;
        QStringList dte;
        std::array<QVector<int>, 9> c;
        QVector<int> uOckno, uHyno, uPos;
        std::array<QVector<int>, 13> u;
        for (qsizetype i = from; i < to; ++i) {
            const TCItemEvent &ev = events[i];
            ockno << ev.OCKNO;
            id << ev.ID;
            dte << ev.DTE.toString(QStringLiteral("yyyy-MM-dd"));
            for (int j = 0; j < 9; ++j)
                c[j] << ev.C[j];
            // Every sub row carries its event's OCKNO, so the sub arrays stay aligned with each
            // other, not with the header arrays.
            for (const TCItemEvent::TSub &sub : ev.subs) {
                uOckno << ev.OCKNO;
                uHyno << sub.HYNO;
                uPos << sub.POS;
                for (int k = 0; k < 13; ++k)
                    u[k] << sub.U[k];
            }
        }
        q.clear();
        q.add(QStringLiteral("INSERT INTO \"RIV2\".\"D_OPEDT\" (\"OCKNO\", \"RNO\", \"NKBN\", \"ID\", \"DTE\", \"BKSYU\", ")
              + cols("C", 9, 1) + QStringLiteral(", \"BIKO\", \"INSDTM\", \"INSUSERID\", \"UPDDTM\", \"UPDUSERID\")"));
        q.add(QStringLiteral("SELECT E.N, 1, 1, E.ID, TO_TIMESTAMP(E.DTE, 'YYYY-MM-DD'), 0,"
                             " E.C1, E.C2, E.C3, E.C4, E.C5, E.C6, E.C7, E.C8, E.C9, NULL, NOW(), :USERID, NULL, NULL"));
        QStringList arrays;
        arrays << QStringLiteral("CAST(:OCKNO AS integer[])") << QStringLiteral("CAST(:ID AS integer[])")
               << QStringLiteral("CAST(:DTE AS text[])");
        for (int j = 1; j <= 9; ++j)
            arrays << QStringLiteral("CAST(:C%1 AS integer[])").arg(j);
        q.add(QStringLiteral("  FROM unnest(") + arrays.join(QStringLiteral(", "))
              + QStringLiteral(") AS E(N, ID, DTE, C1, C2, C3, C4, C5, C6, C7, C8, C9)"));
        q.setStr(QStringLiteral("USERID"), user, 24);
        q.setStr(QStringLiteral("OCKNO"), db::arrayLiteral(ockno));
        q.setStr(QStringLiteral("ID"), db::arrayLiteral(id));
        q.setStr(QStringLiteral("DTE"), db::arrayLiteral(dte));
        for (int j = 0; j < 9; ++j)
            q.setStr(QStringLiteral("C%1").arg(j + 1), db::arrayLiteral(c[j]));
        q.execSql();
        // A batch whose events have no sub rows skips the D_OPEDTU insert.
        if (uOckno.isEmpty())
            continue;
        q.clear();
        q.add(QStringLiteral("INSERT INTO \"RIV2\".\"D_OPEDTU\" (\"OCKNO\", \"RNO\", \"HYNO\", \"POS\", \"NKBN\", ")
              + cols("U", 13, 2) + QStringLiteral(")"));
        QStringList names, uArrays;
        for (int k = 1; k <= 13; ++k) {
            names << QStringLiteral("U.U%1").arg(k, 2, 10, QLatin1Char('0'));
            uArrays << QStringLiteral("CAST(:U%1 AS integer[])").arg(k, 2, 10, QLatin1Char('0'));
        }
        q.add(QStringLiteral("SELECT U.N, 1, U.HYNO, U.POS, 1, ") + names.join(QStringLiteral(", ")));
        q.add(QStringLiteral("  FROM unnest(CAST(:OCKNO AS integer[]), CAST(:HYNO AS integer[]), CAST(:POS AS integer[]), ")
              + uArrays.join(QStringLiteral(", ")) + QStringLiteral(") AS U(N, HYNO, POS, ")
              + QString(names.join(QStringLiteral(", "))).remove(QStringLiteral("U.")) + QStringLiteral(")"));
        q.setStr(QStringLiteral("OCKNO"), db::arrayLiteral(uOckno));
        q.setStr(QStringLiteral("HYNO"), db::arrayLiteral(uHyno));
        q.setStr(QStringLiteral("POS"), db::arrayLiteral(uPos));
        for (int k = 0; k < 13; ++k)
            q.setStr(QStringLiteral("U%1").arg(k + 1, 2, 10, QLatin1Char('0')), db::arrayLiteral(u[k]));
        q.execSql();
    }
}

bool DeleteCItemEvent(db::Query &q, int OCKNO, const QString &user)
{
    // Locks first, so a row held elsewhere raises before anything changes.
    LockCItemEventRows(q, OCKNO);
    q.clear();
    q.add(QStringLiteral("UPDATE \"RIV2\".\"D_OPEDT\" SET \"NKBN\" = 3, \"UPDDTM\" = NOW(), \"UPDUSERID\" = :USERID"));
    q.add(QStringLiteral(" WHERE \"OCKNO\" = :OCKNO AND \"NKBN\" = 1"));
    q.setStr(QStringLiteral("USERID"), user, 24);
    q.setInt(QStringLiteral("OCKNO"), OCKNO);
    // False when no current header row exists; the sub rows are then left as they were.
    if (q.execSql() == 0)
        return false;
    q.clear();
    q.add(QStringLiteral("UPDATE \"RIV2\".\"D_OPEDTU\" SET \"NKBN\" = 3 WHERE \"OCKNO\" = :OCKNO AND \"NKBN\" = 1"));
    q.setInt(QStringLiteral("OCKNO"), OCKNO);
    q.execSql();
    return true;
}

// Returns q's own dataset, so it is valid only while q is not reused. The patient join is a LEFT
// join: an event with no active, undeleted patient is still listed, with NULL name and age.
db::Dataset &OpenCItemEventList(db::Query &q, int ID, const QDate &from, const QDate &to)
{
    q.clear();
    q.add(QStringLiteral("SELECT D.\"OCKNO\", D.\"ID\", D.\"DTE\", Z.\"NAME\", Z.\"KANA\","));
    q.add(QStringLiteral(" CASE WHEN Z.\"SEX\" = 0 THEN '男' ELSE '女' END AS \"SEXNM\", Z.\"SEX\","));
    q.add(QStringLiteral(" CAST(date_part('year', age(NOW(), Z.\"BIRTH\")) AS integer) AS \"KAGE\""));
    for (int j = 1; j <= 9; ++j)
        q.add(QStringLiteral(", CASE WHEN D.\"C%1\" = 0 THEN '' ELSE '○' END AS \"C%1N\"").arg(j));
    q.add(QStringLiteral(", D.\"BIKO\" FROM \"RIV2\".\"D_OPEDT\" D"));
    q.add(QStringLiteral(" LEFT JOIN \"RIV2\".\"M_KANJA\" Z ON Z.\"ID\" = D.\"ID\" AND Z.\"ACTKBN\" = 1 AND Z.\"DELKBN\" = 0"));
    // The dates compare as 'YYYYMMDD' text, with both ends included. An ID of 0 or less lists
    // every patient.
    q.add(QStringLiteral(" WHERE D.\"NKBN\" = 1 AND TO_CHAR(D.\"DTE\", 'YYYYMMDD') BETWEEN :F AND :T"));
    if (ID > 0)
        q.add(QStringLiteral("   AND D.\"ID\" = :ID"));
    q.add(QStringLiteral(" ORDER BY D.\"OCKNO\" DESC"));
    q.setStr(QStringLiteral("F"), from.toString(QStringLiteral("yyyyMMdd")));
    q.setStr(QStringLiteral("T"), to.toString(QStringLiteral("yyyyMMdd")));
    if (ID > 0)
        q.setInt(QStringLiteral("ID"), ID);
    return q.open();
}

// ------------------------------------------------------------- check

int CItemSearchWindow(int maxIdx)
{
    // The number of days, up to and including the evaluation day, in which events are searched: 7
    // when maxIdx is 0, 13 otherwise.
    return maxIdx == 0 ? 7 : 13;
}

// On any error, the message text is returned and maxIdx is left unchanged; an empty string means
// the period can be used.
QString CheckCItemPeriod(db::Query &q, const QDate &s, const QDate &e, int &maxIdx)
{
    if (e < s)
        return QStringLiteral("抽出開始日が抽出終了日より大きくなっています。");
    QString range[2];
    QString shown[2];
    const QDate days[2] = {s, e};
    // Each end of the period must lie in a BKSYU 0 item-version period, and both ends must find
    // the same one. range holds the ISO start+end pair used for comparing, and shown holds the
    // printable form.
    for (int i = 0; i < 2; ++i) {
        q.clear();
        q.add(QStringLiteral("SELECT \"YDTESTR\", \"YDTEEND\" FROM \"RIV2\".\"M_HYOFLD\""));
        q.add(QStringLiteral(" WHERE \"BKSYU\" = 0 AND :D BETWEEN TO_CHAR(\"YDTESTR\", 'YYYY-MM-DD') AND TO_CHAR(\"YDTEEND\", 'YYYY-MM-DD')"));
        q.add(QStringLiteral(" ORDER BY \"AB\", \"HYNO\", \"POS\" LIMIT 1"));
        q.setStr(QStringLiteral("D"), days[i].toString(QStringLiteral("yyyy-MM-dd")));
        const db::Dataset &d = q.open();
        if (d.isEmpty())
            return QStringLiteral("評価有効期間エラーが発生しました。");
        const QDate a = d.asDateTime(QStringLiteral("YDTESTR")).date();
        const QDate b = d.asDateTime(QStringLiteral("YDTEEND")).date();
        range[i] = a.toString(Qt::ISODate) + b.toString(Qt::ISODate);
        shown[i] = a.toString(QStringLiteral("yyyy/MM/dd")) + QStringLiteral("～") + b.toString(QStringLiteral("yyyy/MM/dd"));
    }
    if (range[0] != range[1])
        return QStringLiteral("指定された抽出期間内で評価項目の変更があります。\r\n評価項目が変更された期間をまたいでの指定はできません。\r\n")
               + shown[0] + QStringLiteral("\r\nまたは\r\n") + shown[1] + QStringLiteral("\r\nの期間内で指定をお願いします。");
    // maxIdx becomes 1 when the revision index at the start day is above 3, otherwise 0.
    maxIdx = GetRevisionIndex(s.startOfDay()) > 3 ? 1 : 0;
    return QString();
}

QVector<TrecOut> CollectCItemRows(db::Connection &conn, const QDate &s, const QDate &e, int ID, int maxIdx)
{
    const RevisionIndex revision;
    const int W = CItemSearchWindow(maxIdx);
    QVector<TrecOut> rows;
    db::Query q(conn);
    // Current evaluations of kinds 0 and 3 with GAI not 1, dated within s..e. C and MC both start
    // from C01..C09, so MC keeps the stored values after C turns into check states.
    q.add(QStringLiteral("SELECT I.\"INPKNO\", I.\"RNO\", I.\"BKSYU\", I.\"NDTM\", TO_CHAR(I.\"NDTM\", 'YYYYMMDD') AS \"DAY\","));
    q.add(QStringLiteral(" COALESCE(N.\"ID\", 0) AS \"ID\", Z.\"NAME\", N.\"BYOCD\", B.\"BYONM\", N.\"ROOMNO\", R.\"ROOMNM\", ")
          + cols("I.C", 9, 2).replace(QStringLiteral("\"I.C"), QStringLiteral("I.\"C")));
    q.add(QStringLiteral(" FROM \"RIV2\".\"D_INPDT\" I"));
    q.add(QStringLiteral(" LEFT JOIN \"RIV2\".\"D_NTDATA\" N ON N.\"NTKNO\" = I.\"NTKNO\" AND N.\"NKBN\" = 1"));
    q.add(QStringLiteral(" LEFT JOIN \"RIV2\".\"M_BYOTO\" B ON B.\"BYOCD\" = N.\"BYOCD\""));
    q.add(QStringLiteral(" LEFT JOIN \"RIV2\".\"M_ROOM\" R ON R.\"BYOCD\" = N.\"BYOCD\" AND R.\"ROOMNO\" = N.\"ROOMNO\""));
    q.add(QStringLiteral(" LEFT JOIN \"RIV2\".\"M_KANJA\" Z ON Z.\"ID\" = N.\"ID\" AND Z.\"ACTKBN\" = 1 AND Z.\"DELKBN\" = 0"));
    q.add(QStringLiteral(" WHERE I.\"NKBN\" = 1 AND COALESCE(I.\"GAI\", 0) <> 1 AND I.\"BKSYU\" IN (0, 3)"));
    q.add(QStringLiteral("   AND TO_CHAR(I.\"NDTM\", 'YYYYMMDD') BETWEEN :S AND :E"));
    if (ID > 0)
        q.add(QStringLiteral("   AND N.\"ID\" = :ID"));
    q.add(QStringLiteral(" ORDER BY I.\"NDTM\", N.\"BYOCD\", N.\"ROOMNO\", N.\"ID\", I.\"INPKNO\""));
    q.setStr(QStringLiteral("S"), s.toString(QStringLiteral("yyyyMMdd")));
    q.setStr(QStringLiteral("E"), e.toString(QStringLiteral("yyyyMMdd")));
    if (ID > 0)
        q.setInt(QStringLiteral("ID"), ID);
    db::Dataset &d = q.open();
    QVector<QDate> evalDays;
    for (d.first(); !d.eof(); d.next()) {
        TrecOut r;
        r.INPKNO = d.asInt(QStringLiteral("INPKNO"));
        r.RNO = d.asInt(QStringLiteral("RNO"));
        r.BKSYU = d.asInt(QStringLiteral("BKSYU"));
        r.NDTM = d.asDateTime(QStringLiteral("NDTM"));
        r.ID = d.asInt(QStringLiteral("ID"));
        r.NAME = codec::cutToCp932Bytes(d.asStr(QStringLiteral("NAME")), 50);
        r.BYOCD = d.asInt(QStringLiteral("BYOCD"));
        r.BYONM = codec::cutToCp932Bytes(d.asStr(QStringLiteral("BYONM")), 50);
        r.ROOMNO = d.asInt(QStringLiteral("ROOMNO"));
        r.ROOMNM = codec::cutToCp932Bytes(d.asStr(QStringLiteral("ROOMNM")), 50);
        for (int j = 0; j < 9; ++j)
            r.C[j] = r.MC[j] = d.asInt(QStringLiteral("C%1").arg(j + 1, 2, 10, QLatin1Char('0')));
        const QDate day = ymd(d.asStr(QStringLiteral("DAY")));
        r.KPTN = revision(day);
        rows << r;
        evalDays << day;
    }
    if (rows.isEmpty())
        return rows;

    // The period's events (window before the first day included), one query.
    struct TEv {
        QDate DTE;
        std::array<int, 9> C{};
        QString BIKO;
    };
    QHash<int, QVector<TEv>> events;
    q.clear();
    q.add(QStringLiteral("SELECT \"ID\", TO_CHAR(\"DTE\", 'YYYYMMDD') AS \"DAY\", ") + cols("C", 9, 1)
          + QStringLiteral(", \"BIKO\" FROM \"RIV2\".\"D_OPEDT\""));
    q.add(QStringLiteral(" WHERE \"NKBN\" = 1 AND TO_CHAR(\"DTE\", 'YYYYMMDD') BETWEEN :S AND :E"));
    if (ID > 0)
        q.add(QStringLiteral("   AND \"ID\" = :ID"));
    q.add(QStringLiteral(" ORDER BY \"DTE\", \"OCKNO\""));
    q.setStr(QStringLiteral("S"), s.addDays(-(W - 1)).toString(QStringLiteral("yyyyMMdd")));
    q.setStr(QStringLiteral("E"), e.toString(QStringLiteral("yyyyMMdd")));
    if (ID > 0)
        q.setInt(QStringLiteral("ID"), ID);
    db::Dataset &ev = q.open();
    for (ev.first(); !ev.eof(); ev.next()) {
        TEv x;
        x.DTE = ymd(ev.asStr(QStringLiteral("DAY")));
        for (int j = 0; j < 9; ++j)
            x.C[j] = ev.asInt(QStringLiteral("C%1").arg(j + 1));
        x.BIKO = ev.asStr(QStringLiteral("BIKO"));
        events[ev.asInt(QStringLiteral("ID"))] << x;
    }

    // Each evaluation sees its patient's events dated from W-1 days before its day up to the day
    // itself, in date order.
    for (int i = 0; i < rows.size(); ++i) {
        TrecOut &r = rows[i];
        const QDate d0 = evalDays[i];
        const QDate from = d0.addDays(-(W - 1));
        QString cdte, biko;
        bool found = false;
        for (const TEv &x : events.value(r.ID)) {
            if (x.DTE < from || x.DTE > d0)
                continue;
            found = true;
            cdte += (cdte.isEmpty() ? QString() : QStringLiteral(" ")) + x.DTE.toString(QStringLiteral("yyyy/MM/dd"));
            biko = biko.isEmpty() ? x.BIKO : biko + QStringLiteral(" ") + x.BIKO;
            const qint64 age = x.DTE.daysTo(d0);
            for (int j = 0; j < 9; ++j) {
                // An event covers item j when it is fewer days old than CItemDayCount(KPTN, j+1).
                const bool covers = age < CItemDayCount(r.KPTN, j + 1);
                int &c = r.C[j];
                // A set evaluation flag ends as 99 (later 1) once any event in the window flags
                // and covers the item; 99 is never undone. Otherwise it ends as 9. An unset flag
                // becomes -1 when a covering event flags the item. Example: C3 set, day count 5. A
                // flagged event 2 days old gives 1. If the only flagged event is 6 days old, the
                // result is 9. With C3 unset, the 2-day-old event gives -1.
                if (c >= 1) {
                    if (x.C[j] != 0)
                        c = covers ? 99 : 9;
                    else if (c != 99)
                        c = 9;
                } else if (x.C[j] == 1 && covers) {
                    c = -1;
                }
            }
        }
        bool listed = false;
        for (int &c : r.C) {
            if (c == 99)
                c = 1;
            // With events, a row is listed for any -1 or 9. Without events, it is listed for any
            // item set in the evaluation.
            if (found ? (c == -1 || c == 9) : c > 0)
                listed = true;
        }
        // Dates and remarks of all events in the window, joined by spaces and cut to 65 and 250
        // CP932 bytes.
        r.CDTE = codec::cutToCp932Bytes(cdte, 65);
        r.BIKO = codec::cutToCp932Bytes(biko, 250);
        // Replaces the empty date text on rows listed without any event.
        if (!found && listed)
            r.CDTE = kNoEventMark;
        r.CKBN = listed ? 1 : 0;
    }
    return rows;
}

int CountListed(const QVector<TrecOut> &rows)
{
    int n = 0;
    for (const TrecOut &r : rows)
        n += r.CKBN == 1 ? 1 : 0;
    return n;
}

// -1, 1 and 9 become the shortfall, match and excess texts; 0 and any other state give an empty
// cell.
QString CItemCheckCell(int state)
{
    switch (state) {
    case -1: return QStringLiteral("不足");
    case 1: return QStringLiteral("○");
    case 9: return QStringLiteral("超過");
    default: return QString();
    }
}

QString CItemCorrectionCell(const TrecOut &r, int j)
{
    // ApplyCItemCorrections clears every item of a no-event row, so there a set item (1) shows the
    // deletion text. Otherwise -1 is added, 9 is deleted, and 1 stays.
    const int c = r.C[j - 1];
    if (r.CDTE == kNoEventMark)
        return c == 1 ? QStringLiteral("削除") : QString();
    switch (c) {
    case -1: return QStringLiteral("追加");
    case 1: return QStringLiteral("○");
    case 9: return QStringLiteral("削除");
    default: return QString();
    }
}

QString CItemHeaderLabel(int kptn, int j)
{
    // With a day count of 5 for item 3, the label is "C3(5日)".
    return QStringLiteral("C%1(%2日)").arg(j).arg(CItemDayCount(kptn, j));
}

QStringList CItemCsvLines(const QVector<TrecOut> &rows, const QDate &s, const QDate &e)
{
    QStringList lines;
    lines << QStringLiteral("Ｃ項目評価入力チェック一覧");
    lines << quoted(QStringLiteral("【チェック期間】:") + s.toString(QStringLiteral("yyyy/MM/dd")) + QStringLiteral("～")
                    + e.toString(QStringLiteral("yyyy/MM/dd")));
    // The day counts in the header come from the first row's KPTN, or from 0 when there are no
    // rows.
    const int kptn = rows.isEmpty() ? 0 : rows.first().KPTN;
    QStringList head;
    for (const char *t : {"評価日付", "Ｃ項目該当日", "患者番号", "患者氏名", "病棟コード", "病棟名", "病室コード", "病室名"})
        head << quoted(QString::fromUtf8(t));
    for (int j = 1; j <= 9; ++j)
        head << quoted(CItemHeaderLabel(kptn, j));
    head << quoted(QStringLiteral("備考"));
    lines << head.join(QLatin1Char(','));
    // Only listed rows (CKBN 1) are written. The date and the numbers are left unquoted, and the
    // texts are quoted.
    for (const TrecOut &r : rows) {
        if (r.CKBN != 1)
            continue;
        QStringList l;
        l << r.NDTM.toString(QStringLiteral("yyyy/MM/dd")) << quoted(r.CDTE) << QString::number(r.ID) << quoted(r.NAME)
          << QString::number(r.BYOCD) << quoted(r.BYONM) << QString::number(r.ROOMNO) << quoted(r.ROOMNM);
        for (int j = 0; j < 9; ++j)
            l << quoted(CItemCheckCell(r.C[j]));
        l << quoted(r.BIKO);
        lines << l.join(QLatin1Char(','));
    }
    return lines;
}

bool FillC7SubItems(db::Query &q, TrecOut &r)
{
    // The window is CItemDayCount(KPTN, 7) days ending on the evaluation day. Only current events
    // flagging C7, and their current HYNO 70 sub rows of the same revision, count.
    const int n7 = CItemDayCount(r.KPTN, 7);
    const QDate d = r.NDTM.date();
    q.clear();
    q.add(QStringLiteral("SELECT ") + cols("U.U", 13, 2).replace(QStringLiteral("\"U.U"), QStringLiteral("U.\"U")));
    q.add(QStringLiteral(" FROM \"RIV2\".\"D_OPEDTU\" U JOIN \"RIV2\".\"D_OPEDT\" D ON D.\"OCKNO\" = U.\"OCKNO\" AND D.\"RNO\" = U.\"RNO\""));
    q.add(QStringLiteral(" WHERE D.\"ID\" = :ID AND D.\"NKBN\" = 1 AND D.\"C7\" = 1 AND U.\"NKBN\" = 1 AND U.\"HYNO\" = 70"));
    q.add(QStringLiteral("   AND TO_CHAR(D.\"DTE\", 'YYYYMMDD') BETWEEN :F AND :T ORDER BY D.\"DTE\", D.\"OCKNO\""));
    q.setInt(QStringLiteral("ID"), r.ID);
    q.setStr(QStringLiteral("F"), d.addDays(-(n7 - 1)).toString(QStringLiteral("yyyyMMdd")));
    q.setStr(QStringLiteral("T"), d.toString(QStringLiteral("yyyyMMdd")));
    db::Dataset &u = q.open();
    // For each flag, the first non-zero value in date order wins. r.C7U must be zeroed before the
    // call, or old flags would stay.
    for (u.first(); !u.eof(); u.next())
        for (int k = 0; k < 13; ++k)
            if (r.C7U[k] == 0)
                r.C7U[k] = u.asInt(QStringLiteral("U%1").arg(k + 1, 2, 10, QLatin1Char('0')));
    // True when any flag ended up non-zero.
    for (int f : r.C7U)
        if (f != 0)
            return true;
    return false;
}

void SaveC7SubItems(db::Query &q, const TrecOut &r, const QString &user)
{
    // Binds the same parameters for each of the two statements; it is called after each
    // statement's SQL is added.
    auto setFlags = [&] {
        for (int k = 1; k <= 13; ++k)
            q.setInt(QStringLiteral("U%1").arg(k, 2, 10, QLatin1Char('0')), r.C7U[k - 1]);
        q.setInt(QStringLiteral("INPKNO"), r.INPKNO);
        q.setInt(QStringLiteral("BKSYU"), r.BKSYU);
        q.setStr(QStringLiteral("USERID"), user, 24);
    };
    QStringList sets, vals;
    for (int k = 1; k <= 13; ++k) {
        const QString u = QStringLiteral("U%1").arg(k, 2, 10, QLatin1Char('0'));
        sets << QStringLiteral("\"%1\" = :%1").arg(u);
        vals << QStringLiteral(":") + u;
    }
    q.clear();
    q.add(QStringLiteral("UPDATE \"RIV2\".\"D_INPDTU\" SET ") + sets.join(QStringLiteral(", "))
          + QStringLiteral(", \"UPDDTM\" = NOW(), \"UPDUSERID\" = :USERID"));
    // The current AB 2, HYNO 70, POS 1 row of the evaluation is updated if one exists. Otherwise a
    // new row is inserted with the evaluation's RNO.
    q.add(QStringLiteral(" WHERE \"INPKNO\" = :INPKNO AND \"BKSYU\" = :BKSYU AND \"AB\" = 2 AND \"HYNO\" = 70 AND \"POS\" = 1"
                         " AND \"NKBN\" = 1"));
    setFlags();
    if (q.execSql() > 0)
        return;
    q.clear();
    q.add(QStringLiteral("INSERT INTO \"RIV2\".\"D_INPDTU\" (\"INPKNO\", \"BKSYU\", \"AB\", \"HYNO\", \"POS\", \"RNO\", \"NKBN\", ")
          + cols("U", 13, 2) + QStringLiteral(", \"INSDTM\", \"INSUSERID\")"));
    q.add(QStringLiteral(" VALUES (:INPKNO, :BKSYU, 2, 70, 1, :RNO, 1, ") + vals.join(QStringLiteral(", "))
          + QStringLiteral(", NOW(), :USERID)"));
    setFlags();
    q.setInt(QStringLiteral("RNO"), r.RNO);
    q.execSql();
}

bool ApplyCItemCorrections(db::Connection &conn, QVector<TrecOut> &rows, const QString &user)
{
    // All or nothing needs a transaction of its own; another's work is
    // neither joined nor committed.
    if (conn.inTransaction())
        return false;
    try {
        db::TransactionGuard tx(conn);
        db::Query q(conn);
        // Rows not listed are skipped and keep their stored flags.
        for (TrecOut &r : rows) {
            if (r.CKBN != 1)
                continue;
            const bool noEvent = r.CDTE == kNoEventMark;
            std::array<int, 9> v{};
            // A no-event row gets every C item cleared. Otherwise an added (-1) or confirmed (1)
            // item is written as 1, and an excess (9) or unset item as 0.
            for (int j = 0; j < 9; ++j)
                v[j] = noEvent ? 0 : (r.C[j] == -1 || r.C[j] == 1 ? 1 : 0);
            QStringList sets;
            for (int j = 1; j <= 9; ++j)
                sets << QStringLiteral("\"C%1\" = :C%1").arg(j, 2, 10, QLatin1Char('0'));
            q.clear();
            q.add(QStringLiteral("UPDATE \"RIV2\".\"D_INPDT\" SET ") + sets.join(QStringLiteral(", "))
                  + QStringLiteral(", \"UPDDTM\" = NOW(), \"UPDUSERID\" = :USERID WHERE \"INPKNO\" = :INPKNO AND \"NKBN\" = 1"));
            for (int j = 1; j <= 9; ++j)
                q.setInt(QStringLiteral("C%1").arg(j, 2, 10, QLatin1Char('0')), v[j - 1]);
            q.setStr(QStringLiteral("USERID"), user, 24);
            q.setInt(QStringLiteral("INPKNO"), r.INPKNO);
            q.execSql();
            const int c7 = r.C[6];
            r.C7U = {};
            // An added C7 needs a breakdown from the events in its window. If none is found, the
            // whole run returns false and nothing is kept.
            if (c7 == -1 && !FillC7SubItems(q, r))
                return false;  // the guard rolls everything back
            // C07 turned 0 (also for an evaluation without events) leaves a
            // breakdown of zeros, never a stale one.
            if ((c7 != r.MC[6] || (noEvent && r.MC[6] != 0)))
                SaveC7SubItems(q, r, user);
        }
        tx.commit();
        return true;
    } catch (const std::exception &) {
        // Only exceptions derived from std::exception turn into false; the guard is left
        // uncommitted.
        return false;
    }
}

// ------------------------------------------------------------- print

namespace {

// Shrinks the font from 10 points while `text` is wider than `width`.
constexpr int kPad = print::kCellPad;

// orEqual also shrinks text exactly as wide as the cell. The size never goes below `minimum`, even
// when the text still does not fit.
void fitFont(TplPrev &p, const QString &text, int width, int minimum, bool orEqual)
{
    p.FontSize(10);
    while (p.FontSize() > minimum && (orEqual ? p.TextWidth(text) >= width : p.TextWidth(text) > width))
        p.FontSize(p.FontSize() - 1);
}

}  // namespace

void DrawCItemList(TplPrev &p, const QVector<TrecOut> &rows, const TCItemListHead &head)
{
    // Separators between the first six columns of the header band; the nine C columns and the
    // remarks column are drawn separately.
    static const int kLines[] = {340, 570, 770, 1030, 1270, 1440};
    p.FontName(QStringLiteral("ＭＳ Ｐ明朝"));
    int y = 280;
    bool first = true;
    for (const TrecOut &r : rows) {
        // The title block is drawn once, at the first row. The header band is repeated at the top
        // of a new page once y reaches 1930. It uses the KPTN of the row that triggers it.
        if (first || y >= 1930) {
            if (first) {
                p.FontSize(12);
                p.TextOutLT(110, 120, head.correction ? QStringLiteral("Ｃ項目評価一括更新一覧")
                                                      : QStringLiteral("Ｃ項目評価入力チェック一覧"));
                p.FontSize(11);
                const QString period = (head.correction ? QStringLiteral("【指定期間】") : QStringLiteral("【チェック期間】"))
                                       + head.s.toString(QStringLiteral("yyyy/MM/dd")) + QStringLiteral(" ～ ")
                                       + head.e.toString(QStringLiteral("yyyy/MM/dd"));
                p.TextOutLT(110, 180, ToFullWidth(period));
                p.FontSize(10);
                p.TextOutLB(110, 275, head.correction
                                          ? QStringLiteral("以下の評価入力に対してＣ項目の一括更新を行いました。")
                                          : QStringLiteral("入力されたＣ項目該当日に対して日数が超過・不足しているか、Ｃ項目該当日入力がされていないにも関わらずＣ項目の評価「あり」がある一覧です。"));
            }
            // Only true after the first page, since the first band starts at 280. Later bands
            // start at 180 on a new page.
            if (y >= 1920) {
                p.NewPage();
                y = 180;
            }
            first = false;
            p.FontSize(9);
            // Every page carries the print time and page number at the bottom.
            p.TextOutLT(110, 1950, head.printTime);
            p.TextOutRT(2880, 1950, QString::number(p.PageNumber()) + QStringLiteral("頁"));
            p.LineWidth(1);
            p.BrushColor(QColor(0xC0, 0xC0, 0xC0));
            p.FillRect(110, 2880, y, y + 50);
            p.RectLine(110, 2880, y, y + 50);
            for (int x : kLines)
                p.Line(x, x, y, y + 50);
            p.FontSize(10);
            const int xs[] = {110, 340, 570, 770, 1030, 1270, 1440};
            const char *titles[] = {"評価日", "C項目該当日", "患者番号", "患者氏名", "病棟", "病室"};
            for (int i = 0; i < 6; ++i)
                p.TextRectFitCC(xs[i] + kPad, xs[i + 1] - kPad, y, y + 50, QString::fromUtf8(titles[i]));
            // C column n spans 1304+136n to 1440+136n. Column 1 is 1440..1576 and column 9 is
            // 2528..2664; the remarks fill 2664..2880.
            for (int n = 1; n <= 9; ++n) {
                p.TextRectFitCC(1304 + 136 * n + kPad, 1440 + 136 * n - kPad, y, y + 50, CItemHeaderLabel(r.KPTN, n));
                p.Line(1440 + 136 * n, 1440 + 136 * n, y, y + 50);
            }
            p.TextRectFitCC(2664 + kPad, 2880 - kPad, y, y + 50, QStringLiteral("備考"));
            y += 50;
        }
        // y advances only for listed rows, so unlisted rows take no space. They can still trigger
        // a header band if y already passed the limit.
        if (r.CKBN != 1)
            continue;
        for (int x : {110, 340, 570, 770, 1030, 1270, 1440, 2880})
            p.Line(x, x, y, y + 50);
        for (int n = 1; n <= 9; ++n)
            p.Line(1440 + 136 * n, 1440 + 136 * n, y, y + 50);
        p.FontSize(10);
        p.TextRectFitLC(115, 340 - kPad, y, y + 50, r.NDTM.toString(QStringLiteral("yyyy/MM/dd")));
        // The event dates may shrink to 4 points; the other texts stop at 6.
        fitFont(p, r.CDTE, 570 - kPad - 345, 4, false);
        p.TextRectFitLC(345, 570 - kPad, y, y + 50, r.CDTE);
        p.FontSize(10);
        p.TextRectFitRC(570 + kPad, 765, y, y + 50, QString::number(r.ID));
        fitFont(p, r.NAME, 1030 - kPad - 775, 6, true);
        p.TextRectFitLC(775, 1030 - kPad, y, y + 50, r.NAME);
        fitFont(p, r.BYONM, 1270 - kPad - 1035, 6, false);
        p.TextRectFitLC(1035, 1270 - kPad, y, y + 50, r.BYONM);
        fitFont(p, r.ROOMNM, 1440 - kPad - 1275, 6, false);
        p.TextRectFitLC(1275, 1440 - kPad, y, y + 50, r.ROOMNM);
        p.FontSize(10);
        for (int n = 1; n <= 9; ++n)
            p.TextRectFitCC(1304 + 136 * n + kPad, 1440 + 136 * n - kPad, y, y + 50,
                            head.correction ? CItemCorrectionCell(r, n) : CItemCheckCell(r.C[n - 1]));
        fitFont(p, r.BIKO, 2880 - kPad - 2669, 6, false);
        p.TextRectFitLC(2669, 2880 - kPad, y, y + 50, r.BIKO);
        p.Line(110, 2880, y + 50, y + 50);
        y += 50;
    }
}
