/*
 * Writes evaluations to D_INPDT, their basis texts to D_INPDTK and their sub-item rows to
 * D_INPDTU, and writes new versions of stay stretches in D_NTDATA. Versions of one evaluation
 * share INPKNO and differ by RNO; the code sets NKBN 1 on current rows, 2 when superseded and 3
 * when deleted. A single save numbers the evaluation and then inserts the row, the basis and the
 * sub-items in that order; a correction first retires the current version and then inserts the
 * next RNO. The batched writes send up to 2000 rows per statement as array parameters that the
 * server unnests. No function here begins, commits or rolls back a transaction.
 */
#include "SaveEvalU.h"

#include "CommonU.h"
#include "NumberingU.h"
#include "db/DbArray.h"

#include <algorithm>
#include <iterator>

namespace {

QString col(QChar group, int n)
{
    // Makes a column name from a group letter and a two-digit number: col('A', 3) gives "A03", and
    // col('U', 13) gives "U13".
    return QStringLiteral("%1%2").arg(group).arg(n, 2, 10, QLatin1Char('0'));
}

}  // namespace

// ============================================================ statements

db::Dataset &LockStayStretch(db::Query &q, int NTKNO)
{
    q.clear();
    // NOWAIT makes the database raise an error at once if another transaction holds the row,
    // instead of waiting. The returned dataset belongs to q, so the caller must read it before q
    // is cleared again.
    q.add(QStringLiteral("SELECT * FROM \"RIV2\".\"D_NTDATA\" WHERE \"NTKNO\" = :NTKNO AND \"NKBN\" = 1 FOR UPDATE NOWAIT"));
    q.setInt(QStringLiteral("NTKNO"), NTKNO);
    return q.open();
}

void LockStretchEvaluations(db::Query &q, int NTKNO)
{
    q.clear();
    q.add(QStringLiteral("SELECT * FROM \"RIV2\".\"D_INPDT\" WHERE \"NTKNO\" = :NTKNO AND \"NKBN\" = 1 FOR UPDATE NOWAIT"));
    q.setInt(QStringLiteral("NTKNO"), NTKNO);
    // The rows themselves are discarded; the query is run only for the row locks it takes on every
    // current evaluation of the stretch.
    q.open();
    q.close();
}

bool HasEvaluationAtTime(db::Query &q, int NTKNO, int BKSYU, const QString &NDTM, int exceptINPKNO)
{
    q.clear();
    q.add(QStringLiteral("SELECT \"INPKNO\" FROM \"RIV2\".\"D_INPDT\""));
    q.add(QStringLiteral(" WHERE \"NTKNO\" = :NTKNO AND \"NKBN\" = 1 AND \"BKSYU\" = :BKSYU"));
    // The time is compared as text to the second, so NDTM must be passed in exactly the
    // 'YYYY-MM-DD HH24:MI:SS' form.
    q.add(QStringLiteral("   AND TO_CHAR(\"NDTM\",'YYYY-MM-DD HH24:MI:SS')  = :NDTM"));
    // When exceptINPKNO is 0 nothing is excluded. Otherwise the evaluation being edited does not
    // count as a clash with itself.
    if (exceptINPKNO != 0) {
        q.add(QStringLiteral("   AND \"INPKNO\" != :INPKNO"));
        q.setInt(QStringLiteral("INPKNO"), exceptINPKNO);
    }
    q.setInt(QStringLiteral("NTKNO"), NTKNO);
    q.setInt(QStringLiteral("BKSYU"), BKSYU);
    q.setStr(QStringLiteral("NDTM"), NDTM, 19);
    const bool found = !q.open().isEmpty();
    q.close();
    return found;
}

int NextEvaluationNumber(db::Query &q)
{
    // The numbering lock is taken before the next-number expression is read, inside the caller's
    // transaction.
    LockEvaluationNumbering(q);
    q.clear();
    q.add(QStringLiteral("SELECT ") + NextEvaluationNumberExpr() + QStringLiteral(" AS MINPKNO"));
    const db::Dataset &d = q.open();
    const int no = d.asInt(QStringLiteral("MINPKNO"));
    q.close();
    return no;
}

void InsertEvaluationRow(db::Query &q, int INPKNO, bool newVersion, const TEvalRecord &r)
{
    q.clear();
    QString cols = QStringLiteral("INSERT INTO \"RIV2\".\"D_INPDT\" (\"INPKNO\", \"RNO\", \"NTKNO\", \"NKBN\", \"BKSYU\", "
                                  "\"ACTKBN\", \"NDTM\", \"SHOCD\", \"GAI\"");
    QString vals = QStringLiteral(" VALUES (:INPKNO, ");
    // A new evaluation starts at RNO 1. A correction uses one more than the highest RNO of this
    // INPKNO across all NKBN values: with versions 1 and 2 stored, the new row gets 3. The
    // subquery reads the same number through its own parameter name, INPKNOM.
    vals += newVersion ? QStringLiteral("1")
                       : QStringLiteral("(SELECT (COALESCE(MAX(\"RNO\"),0) + 1) FROM \"RIV2\".\"D_INPDT\" WHERE \"INPKNO\" = :INPKNOM)");
    vals += QStringLiteral(", :NTKNO, 1, :BKSYU, :ACTKBN, TO_TIMESTAMP(:NDTM,'YYYY-MM-DD HH24:MI:SS'), :SHOCD, 0");
    for (int i = 1; i <= 15; ++i) {
        cols += QStringLiteral(", \"%1\"").arg(col(QLatin1Char('A'), i));
        vals += QStringLiteral(", :%1").arg(col(QLatin1Char('A'), i));
    }
    for (int i = 1; i <= 13; ++i) {
        cols += QStringLiteral(", \"%1\"").arg(col(QLatin1Char('B'), i));
        vals += QStringLiteral(", :%1").arg(col(QLatin1Char('B'), i));
    }
    for (int i = 1; i <= 9; ++i) {
        cols += QStringLiteral(", \"%1\"").arg(col(QLatin1Char('C'), i));
        vals += QStringLiteral(", :%1").arg(col(QLatin1Char('C'), i));
    }
    cols += QStringLiteral(", \"EFKFLG\", \"INSDTM\", \"INSUSERID\", \"UPDDTM\", \"UPDUSERID\")");
    // New rows start with EFKFLG 0 (GAI is set to 0 above) and no update stamp.
    vals += QStringLiteral(", 0, NOW(), :INSUSERID, NULL, NULL)");
    q.add(cols);
    q.add(vals);
    q.setInt(QStringLiteral("INPKNO"), INPKNO);
    if (!newVersion)
        q.setInt(QStringLiteral("INPKNOM"), INPKNO);
    q.setInt(QStringLiteral("NTKNO"), r.NTKNO);
    q.setInt(QStringLiteral("BKSYU"), r.BKSYU);
    q.setInt(QStringLiteral("ACTKBN"), r.ACTKBN);
    q.setStr(QStringLiteral("NDTM"), r.NDTM, 19);
    q.setInt(QStringLiteral("SHOCD"), r.SHOCD);
    for (int i = 0; i < 15; ++i)
        q.setInt(col(QLatin1Char('A'), i + 1), r.A[i]);
    for (int i = 0; i < 13; ++i)
        q.setInt(col(QLatin1Char('B'), i + 1), r.B[i]);
    for (int i = 0; i < 9; ++i)
        q.setInt(col(QLatin1Char('C'), i + 1), r.C[i]);
    q.setStr(QStringLiteral("INSUSERID"), gstrUserID, 24);
    q.execSql();
}

int CurrentEvaluationRno(db::Query &q, int INPKNO)
{
    q.clear();
    q.add(QStringLiteral("SELECT \"RNO\" FROM \"RIV2\".\"D_INPDT\""));
    q.add(QStringLiteral(" WHERE \"INPKNO\" = :INPKNO"));
    q.add(QStringLiteral("   AND \"NKBN\"   = 1"));
    q.setInt(QStringLiteral("INPKNO"), INPKNO);
    const db::Dataset &d = q.open();
    // The RNO is returned only when exactly one current row exists; none, or more than one, gives
    // 0, which callers treat as failure.
    const int rno = d.recordCount() == 1 ? d.asInt(QStringLiteral("RNO")) : 0;
    q.close();
    return rno;
}

void InsertBasisRow(db::Query &q, int INPKNO, int RNO, const TEvalRecord &r)
{
    q.clear();
    QString cols = QStringLiteral("INSERT INTO \"RIV2\".\"D_INPDTK\" (\"INPKNO\", \"RNO\", \"NTKNO\", \"NKBN\"");
    QString vals = QStringLiteral(" VALUES (:INPKNO, :RNO, :NTKNO, 1");
    for (int i = 1; i <= 13; ++i) {
        cols += QStringLiteral(", \"%1\"").arg(col(QLatin1Char('B'), i));
        vals += QStringLiteral(", :%1").arg(col(QLatin1Char('B'), i));
    }
    cols += QStringLiteral(", \"INSDTM\", \"INSUSERID\", \"UPDDTM\", \"UPDUSERID\")");
    vals += QStringLiteral(", NOW(), :INSUSERID, NULL, NULL)");
    q.add(cols);
    q.add(vals);
    q.setInt(QStringLiteral("INPKNO"), INPKNO);
    q.setInt(QStringLiteral("RNO"), RNO);
    q.setInt(QStringLiteral("NTKNO"), r.NTKNO);
    for (int i = 0; i < 13; ++i) {
        // An empty basis text is stored as NULL, and any other text is cut to 48 characters.
        if (r.BKON[i].isEmpty())
            q.setNullStr(col(QLatin1Char('B'), i + 1));
        else
            q.setStr(col(QLatin1Char('B'), i + 1), r.BKON[i].left(48), 48);
    }
    q.setStr(QStringLiteral("INSUSERID"), gstrUserID, 24);
    q.execSql();
}

void InsertSubItemRows(db::Query &q, int INPKNO, int RNO, const TEvalRecord &r, bool stampInsert)
{
    for (const TEvalRecord::TSub &s : r.subs) {
        q.clear();
        QString cols = QStringLiteral("INSERT INTO \"RIV2\".\"D_INPDTU\" (\"INPKNO\", \"BKSYU\", \"AB\", \"HYNO\", \"POS\", \"RNO\", \"NKBN\"");
        QString vals = QStringLiteral(" VALUES (:INPKNO, :BKSYU, :AB, :HYNO, :POS, :RNO, 1");
        for (int i = 1; i <= 13; ++i) {
            cols += QStringLiteral(", \"%1\"").arg(col(QLatin1Char('U'), i));
            vals += QStringLiteral(", :%1").arg(col(QLatin1Char('U'), i));
        }
        // Only when stampInsert is set does each row get an insert time and user; new evaluations
        // pass false, corrections pass true.
        if (stampInsert) {
            cols += QStringLiteral(", \"INSDTM\", \"INSUSERID\"");
            vals += QStringLiteral(", NOW(), :INSUSERID");
            q.setStr(QStringLiteral("INSUSERID"), gstrUserID, 24);
        }
        q.add(cols + QStringLiteral(")"));
        q.add(vals + QStringLiteral(")"));
        q.setInt(QStringLiteral("INPKNO"), INPKNO);
        q.setInt(QStringLiteral("BKSYU"), r.BKSYU);
        q.setInt(QStringLiteral("AB"), s.AB);
        q.setInt(QStringLiteral("HYNO"), s.HYNO);
        q.setInt(QStringLiteral("POS"), s.POS);
        q.setInt(QStringLiteral("RNO"), RNO);
        for (int i = 0; i < 13; ++i)
            q.setInt(col(QLatin1Char('U'), i + 1), s.U[i]);
        q.execSql();
    }
}

// ============================================================ one evaluation

int SaveNewEvaluation(db::Query &q, TEvalRecord r, const TSaveChoice &c)
{
    // When the choice is asked for, ChooseDayValidAtSave decides ACTKBN for c.day before the row
    // is written.
    if (c.choose)
        r.ACTKBN = ChooseDayValidAtSave(q, c.day, c.judge);
    // A first version writes RNO 1 in all three tables under a freshly taken number.
    const int no = NextEvaluationNumber(q);
    InsertEvaluationRow(q, no, true, r);
    InsertBasisRow(q, no, 1, r);
    InsertSubItemRows(q, no, 1, r, false);
    return no;
}

int SaveEvaluationCorrection(db::Query &q, int INPKNO, int RNO, TEvalRecord r, const TSaveChoice &c)
{
    // The version must still be the current one: one that another
    // workstation corrected meanwhile would leave two current versions.
    if (!MarkEvaluationSuperseded(q, INPKNO, RNO))
        return 0;
    // Superseding comes before the insert so the new row is the only current one, which lets
    // CurrentEvaluationRno find exactly one row and return its RNO.
    if (c.choose)
        r.ACTKBN = ChooseDayValidAtSave(q, c.day, c.judge);
    InsertEvaluationRow(q, INPKNO, false, r);
    const int rno = CurrentEvaluationRno(q, INPKNO);
    // Returning 0 here leaves the superseding already done inside the caller's transaction.
    if (rno == 0)
        return 0;
    InsertBasisRow(q, INPKNO, rno, r);
    InsertSubItemRows(q, INPKNO, rno, r, true);
    return rno;
}

// ============================================================ batched writes

namespace {

// Rows per statement of the batched writes.
constexpr int kBatchRows = 2000;

// Text array literal; an empty text is NULL when nullIfEmpty.
QString textArray(const QStringList &v, bool nullIfEmpty)
{
    // Builds an array literal, with backslashes and double quotes escaped inside quoted elements.
    // For ["x", ""] with nullIfEmpty the result is {"x",NULL}: an unquoted NULL is read as null,
    // while without the flag "" stays an empty string.
    QString s = QStringLiteral("{");
    for (int i = 0; i < v.size(); ++i) {
        if (i)
            s += QLatin1Char(',');
        if (nullIfEmpty && v[i].isEmpty()) {
            s += QStringLiteral("NULL");
            continue;
        }
        QString e = v[i];
        e.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('"'), QStringLiteral("\\\""));
        s += QLatin1Char('"') + e + QLatin1Char('"');
    }
    return s + QLatin1Char('}');
}

// Columns of an UNNEST source: name, SQL type, values as an array literal.
struct TUnnest {
    // names, params and values are kept in the same order. Each column is bound as one text
    // parameter and cast to an array in SQL. For example, addInt("GAI", …) adds CAST(:GAI AS
    // integer[]) to the UNNEST.
    QStringList names;
    QStringList params;
    QVector<QPair<QString, QString>> values;
    void addInt(const QString &name, const QVector<int> &v)
    {
        names << name;
        params << QStringLiteral("CAST(:%1 AS integer[])").arg(name);
        values.push_back({name, db::arrayLiteral(v)});
    }
    void addText(const QString &name, const QStringList &v, bool nullIfEmpty)
    {
        names << name;
        params << QStringLiteral("CAST(:%1 AS text[])").arg(name);
        values.push_back({name, textArray(v, nullIfEmpty)});
    }
    QString from() const
    {
        // UNNEST with several arrays zips them element by element into the rows of V, so every
        // column must have one value per input row.
        return QStringLiteral("UNNEST(%1) AS V(%2)").arg(params.join(QStringLiteral(", ")), names.join(QStringLiteral(", ")));
    }
    void bind(db::Query &q) const
    {
        for (const auto &p : values)
            q.setStr(p.first, p.second);
    }
};

template <typename Row, typename Fn>
void inBatches(const QVector<Row> &rows, Fn fn)
{
    // For 4500 rows the batches are 0..1999, 2000..3999 and 4000..4499. An empty vector makes no
    // call.
    for (int from = 0; from < rows.size(); from += kBatchRows)
        fn(rows.mid(from, kBatchRows));
}

}  // namespace

void RewriteEvaluationItems(db::Query &q, const QVector<TEvalItemRewrite> &rows)
{
    // Each batch is one UPDATE joined to the unnested rows, and only current rows (NKBN = 1) are
    // touched.
    inBatches(rows, [&](const QVector<TEvalItemRewrite> &part) {
        TUnnest u;
        QVector<int> no, gai, am, cm;
        QStringList ndtm;
        std::array<QVector<int>, 15> a;
        std::array<QVector<int>, 9> c;
        for (const TEvalItemRewrite &r : part) {
            no << r.INPKNO;
            gai << r.GAI;
            am << int(r.AMask);
            // The masks pick which items are rewritten: bit i stands for item i+1. AM = 5 (bits 0
            // and 2) rewrites A01 and A03 and keeps every other A value as stored.
            cm << int(r.CMask);
            ndtm << r.NDTM;
            for (int i = 0; i < 15; ++i)
                a[i] << r.A[i];
            for (int i = 0; i < 9; ++i)
                c[i] << r.C[i];
        }
        u.addInt(QStringLiteral("INPKNO"), no);
        u.addInt(QStringLiteral("GAI"), gai);
        // An empty time becomes NULL here, and the COALESCE below then keeps the stored NDTM. GAI,
        // by contrast, is always overwritten.
        u.addText(QStringLiteral("NDTM"), ndtm, true);
        u.addInt(QStringLiteral("AM"), am);
        u.addInt(QStringLiteral("CM"), cm);
        for (int i = 0; i < 15; ++i)
            u.addInt(col(QLatin1Char('A'), i + 1), a[i]);
        for (int i = 0; i < 9; ++i)
            u.addInt(col(QLatin1Char('C'), i + 1), c[i]);
        q.clear();
        q.add(QStringLiteral("UPDATE \"RIV2\".\"D_INPDT\" T SET \"GAI\" = V.GAI,"));
        q.add(QStringLiteral("  \"NDTM\" = COALESCE(TO_TIMESTAMP(V.NDTM,'YYYY-MM-DD HH24:MI:SS'), T.\"NDTM\")"));
        for (int i = 0; i < 15; ++i)
            q.add(QStringLiteral(", \"%1\" = CASE WHEN (V.AM & %2) <> 0 THEN V.%1 ELSE T.\"%1\" END")
                      .arg(col(QLatin1Char('A'), i + 1))
                      .arg(1 << i));
        for (int i = 0; i < 9; ++i)
            q.add(QStringLiteral(", \"%1\" = CASE WHEN (V.CM & %2) <> 0 THEN V.%1 ELSE T.\"%1\" END")
                      .arg(col(QLatin1Char('C'), i + 1))
                      .arg(1 << i));
        q.add(QStringLiteral(", \"UPDDTM\" = NOW()"));
        q.add(QStringLiteral("  FROM ") + u.from());
        q.add(QStringLiteral(" WHERE T.\"INPKNO\" = V.INPKNO AND T.\"NKBN\" = 1"));
        u.bind(q);
        q.execSql();
    });
}

void RewriteSubItemRows(db::Query &q, const QVector<TSubItemRewrite> &rows)
{
    // U05, U10 and U11 are the hand-entered columns. When KEEP is set, an update keeps their
    // stored values and an insert writes 0 to them.
    static const int kHand[] = {5, 10, 11};
    auto isHand = [](int i) { return std::find(std::begin(kHand), std::end(kHand), i) != std::end(kHand); };
    inBatches(rows, [&](const QVector<TSubItemRewrite> &part) {
        TUnnest u;
        QVector<int> no, kind, ab, hyno, pos, keep;
        std::array<QVector<int>, 13> f;
        for (const TSubItemRewrite &r : part) {
            no << r.INPKNO;
            kind << r.BKSYU;
            ab << r.AB;
            hyno << r.HYNO;
            pos << r.POS;
            keep << (r.keepHand ? 1 : 0);
            for (int i = 0; i < 13; ++i)
                f[i] << r.U[i];
        }
        u.addInt(QStringLiteral("INPKNO"), no);
        u.addInt(QStringLiteral("BKSYU"), kind);
        u.addInt(QStringLiteral("AB"), ab);
        u.addInt(QStringLiteral("HYNO"), hyno);
        u.addInt(QStringLiteral("POS"), pos);
        u.addInt(QStringLiteral("KEEP"), keep);
        for (int i = 0; i < 13; ++i)
            u.addInt(col(QLatin1Char('U'), i + 1), f[i]);
        // The option key is the evaluation number, AB, HYNO and POS; BKSYU is not part of it.
        const QString sameOption = QStringLiteral("X.\"INPKNO\" = V.INPKNO AND X.\"AB\" = V.AB AND X.\"HYNO\" = V.HYNO AND X.\"POS\" = V.POS");

        // First statement: updates the current row of each key that already has one.
        q.clear();
        q.add(QStringLiteral("UPDATE \"RIV2\".\"D_INPDTU\" X SET"));
        for (int i = 1; i <= 13; ++i) {
            const QString c = col(QLatin1Char('U'), i);
            // The first assignment has no leading comma.
            q.add(QStringLiteral("%1 \"%2\" = %3").arg(i == 1 ? QString() : QStringLiteral(","), c,
                       isHand(i) ? QStringLiteral("CASE WHEN V.KEEP = 1 THEN X.\"%1\" ELSE V.%1 END").arg(c)
                                 : QStringLiteral("V.%1").arg(c)));
        }
        q.add(QStringLiteral("  FROM ") + u.from());
        q.add(QStringLiteral(" WHERE ") + sameOption + QStringLiteral(" AND X.\"NKBN\" = 1"));
        u.bind(q);
        q.execSql();

        QString cols, vals;
        for (int i = 1; i <= 13; ++i) {
            const QString c = col(QLatin1Char('U'), i);
            cols += QStringLiteral(", \"%1\"").arg(c);
            vals += isHand(i) ? QStringLiteral(", CASE WHEN V.KEEP = 1 THEN 0 ELSE V.%1 END").arg(c)
                              : QStringLiteral(", V.%1").arg(c);
        }
        // Second statement: inserts a current row for each key that has none. Its RNO is one past
        // the highest stored for that key in any NKBN, or 1 when the key is new.
        q.clear();
        q.add(QStringLiteral("INSERT INTO \"RIV2\".\"D_INPDTU\" (\"INPKNO\", \"BKSYU\", \"AB\", \"HYNO\", \"POS\", \"RNO\", \"NKBN\"") + cols + QStringLiteral(")"));
        q.add(QStringLiteral("SELECT V.INPKNO, V.BKSYU, V.AB, V.HYNO, V.POS,"));
        q.add(QStringLiteral("  COALESCE((SELECT MAX(X.\"RNO\") FROM \"RIV2\".\"D_INPDTU\" X WHERE ") + sameOption + QStringLiteral("), 0) + 1, 1") + vals);
        q.add(QStringLiteral("  FROM ") + u.from());
        q.add(QStringLiteral(" WHERE NOT EXISTS (SELECT 1 FROM \"RIV2\".\"D_INPDTU\" X WHERE ") + sameOption + QStringLiteral(" AND X.\"NKBN\" = 1)"));
        u.bind(q);
        q.execSql();
    });
}

void InsertNewEvaluations(db::Query &q, const QVector<TEvalNew> &rows)
{
    // Each batch writes up to three statements. Every new row gets RNO 1 and NKBN 1 under the
    // INPKNO the caller supplies.
    inBatches(rows, [&](const QVector<TEvalNew> &part) {
        // D_INPDT
        {
            TUnnest u;
            QVector<int> no, ntk, kind, act, sho, gai, ef;
            QStringList ndtm;
            std::array<QVector<int>, 15> a;
            std::array<QVector<int>, 13> b;
            std::array<QVector<int>, 9> c;
            for (const TEvalNew &n : part) {
                no << n.INPKNO;
                ntk << n.r.NTKNO;
                kind << n.r.BKSYU;
                act << n.r.ACTKBN;
                sho << n.r.SHOCD;
                gai << n.GAI;
                ef << n.EFKFLG;
                ndtm << n.r.NDTM;
                for (int i = 0; i < 15; ++i)
                    a[i] << n.r.A[i];
                for (int i = 0; i < 13; ++i)
                    b[i] << n.r.B[i];
                for (int i = 0; i < 9; ++i)
                    c[i] << n.r.C[i];
            }
            u.addInt(QStringLiteral("INPKNO"), no);
            u.addInt(QStringLiteral("NTKNO"), ntk);
            u.addInt(QStringLiteral("BKSYU"), kind);
            u.addInt(QStringLiteral("ACTKBN"), act);
            u.addText(QStringLiteral("NDTM"), ndtm, false);
            u.addInt(QStringLiteral("SHOCD"), sho);
            u.addInt(QStringLiteral("GAI"), gai);
            QString cols = QStringLiteral("\"INPKNO\", \"RNO\", \"NTKNO\", \"NKBN\", \"BKSYU\", \"ACTKBN\", \"NDTM\", \"SHOCD\", \"GAI\"");
            QString vals = QStringLiteral("V.INPKNO, 1, V.NTKNO, 1, V.BKSYU, V.ACTKBN, TO_TIMESTAMP(V.NDTM,'YYYY-MM-DD HH24:MI:SS'), V.SHOCD, V.GAI");
            // Adds one group of item arrays to both the UNNEST and the column lists; the array
            // size decides the count (15, 13 or 9).
            auto items = [&](QChar g, auto &arrays) {
                for (int i = 0; i < int(arrays.size()); ++i) {
                    const QString cn = col(g, i + 1);
                    u.addInt(cn, arrays[i]);
                    cols += QStringLiteral(", \"%1\"").arg(cn);
                    vals += QStringLiteral(", V.%1").arg(cn);
                }
            };
            items(QLatin1Char('A'), a);
            items(QLatin1Char('B'), b);
            items(QLatin1Char('C'), c);
            u.addInt(QStringLiteral("EFKFLG"), ef);
            q.clear();
            q.add(QStringLiteral("INSERT INTO \"RIV2\".\"D_INPDT\" (") + cols
                  + QStringLiteral(", \"EFKFLG\", \"INSDTM\", \"INSUSERID\", \"UPDDTM\", \"UPDUSERID\")"));
            // The user parameter is cast so it has a type in the SELECT list.
            q.add(QStringLiteral("SELECT ") + vals + QStringLiteral(", V.EFKFLG, NOW(), CAST(:INSUSERID AS varchar), NULL, NULL"));
            q.add(QStringLiteral("  FROM ") + u.from());
            u.bind(q);
            q.setStr(QStringLiteral("INSUSERID"), gstrUserID, 24);
            q.execSql();
        }
        // D_INPDTK
        {
            TUnnest u;
            QVector<int> no, ntk;
            std::array<QStringList, 13> kon;
            for (const TEvalNew &n : part) {
                // Only entries with basis set get a D_INPDTK row, and the statement is skipped
                // when no entry in the batch has one.
                if (!n.basis)
                    continue;
                no << n.INPKNO;
                ntk << n.r.NTKNO;
                for (int i = 0; i < 13; ++i)
                    kon[i] << n.r.BKON[i].left(48);
            }
            if (!no.isEmpty()) {
                u.addInt(QStringLiteral("INPKNO"), no);
                u.addInt(QStringLiteral("NTKNO"), ntk);
                QString cols, vals;
                for (int i = 0; i < 13; ++i) {
                    const QString cn = col(QLatin1Char('B'), i + 1);
                    u.addText(cn, kon[i], true);
                    cols += QStringLiteral(", \"%1\"").arg(cn);
                    vals += QStringLiteral(", V.%1").arg(cn);
                }
                q.clear();
                q.add(QStringLiteral("INSERT INTO \"RIV2\".\"D_INPDTK\" (\"INPKNO\", \"RNO\", \"NTKNO\", \"NKBN\"") + cols
                      + QStringLiteral(", \"INSDTM\", \"INSUSERID\", \"UPDDTM\", \"UPDUSERID\")"));
                q.add(QStringLiteral("SELECT V.INPKNO, 1, V.NTKNO, 1") + vals
                      + QStringLiteral(", NOW(), CAST(:INSUSERID AS varchar), NULL, NULL"));
                q.add(QStringLiteral("  FROM ") + u.from());
                u.bind(q);
                q.setStr(QStringLiteral("INSUSERID"), gstrUserID, 24);
                q.execSql();
            }
        }
        // D_INPDTU
        {
            TUnnest u;
            QVector<int> no, kind, ab, hyno, pos;
            std::array<QVector<int>, 13> f;
            // One D_INPDTU row is written per sub-item, so a batch of 2000 evaluations can give
            // many more unnested rows. The statement is skipped when there are none.
            for (const TEvalNew &n : part)
                for (const TEvalRecord::TSub &s : n.r.subs) {
                    no << n.INPKNO;
                    kind << n.r.BKSYU;
                    ab << s.AB;
                    hyno << s.HYNO;
                    pos << s.POS;
                    for (int i = 0; i < 13; ++i)
                        f[i] << s.U[i];
                }
            if (!no.isEmpty()) {
                u.addInt(QStringLiteral("INPKNO"), no);
                u.addInt(QStringLiteral("BKSYU"), kind);
                u.addInt(QStringLiteral("AB"), ab);
                u.addInt(QStringLiteral("HYNO"), hyno);
                u.addInt(QStringLiteral("POS"), pos);
                QString cols, vals;
                for (int i = 0; i < 13; ++i) {
                    const QString cn = col(QLatin1Char('U'), i + 1);
                    u.addInt(cn, f[i]);
                    cols += QStringLiteral(", \"%1\"").arg(cn);
                    vals += QStringLiteral(", V.%1").arg(cn);
                }
                q.clear();
                q.add(QStringLiteral("INSERT INTO \"RIV2\".\"D_INPDTU\" (\"INPKNO\", \"BKSYU\", \"AB\", \"HYNO\", \"POS\", \"RNO\", \"NKBN\"") + cols + QStringLiteral(")"));
                q.add(QStringLiteral("SELECT V.INPKNO, V.BKSYU, V.AB, V.HYNO, V.POS, 1, 1") + vals);
                q.add(QStringLiteral("  FROM ") + u.from());
                u.bind(q);
                q.execSql();
            }
        }
    });
}

namespace {

// RNO 0 marks every current row of the evaluation number: sub-item rows of
// an older version can still be current next to the loaded one.
int markVersion(db::Query &q, const QString &table, const QString &set, int INPKNO, int RNO, bool stamp)
{
    q.clear();
    q.add(QStringLiteral("UPDATE \"RIV2\".\"%1\" SET %2").arg(table, set));
    if (stamp) {
        q.add(QStringLiteral(", \"UPDDTM\" = NOW(), \"UPDUSERID\" = :UPDUSERID"));
        q.setStr(QStringLiteral("UPDUSERID"), gstrUserID, 24);
    }
    q.add(QStringLiteral(" WHERE \"INPKNO\" = :INPKNO AND \"NKBN\" = 1"));
    q.setInt(QStringLiteral("INPKNO"), INPKNO);
    // When RNO is 0 the version filter is left out, so every current row of the evaluation number
    // is marked.
    if (RNO != 0) {
        q.add(QStringLiteral("   AND \"RNO\" = :RNO"));
        q.setInt(QStringLiteral("RNO"), RNO);
    }
    // Returns the count of rows changed, which the callers compare to 0.
    return q.execSql();
}

}  // namespace

bool MarkEvaluationSuperseded(db::Query &q, int INPKNO, int RNO)
{
    // If no current D_INPDT row matches, nothing else is touched and false is returned. A
    // superseded row also loses its validity (ACTKBN 0).
    if (markVersion(q, QStringLiteral("D_INPDT"), QStringLiteral("\"NKBN\" = 2, \"ACTKBN\" = 0"), INPKNO, RNO, true) == 0)
        return false;
    markVersion(q, QStringLiteral("D_INPDTK"), QStringLiteral("\"NKBN\" = 2"), INPKNO, RNO, true);
    // Sub-item rows are marked across all their RNOs.
    markVersion(q, QStringLiteral("D_INPDTU"), QStringLiteral("\"NKBN\" = 2"), INPKNO, 0, true);
    return true;
}

bool MarkEvaluationDeleted(db::Query &q, int INPKNO, int RNO)
{
    if (markVersion(q, QStringLiteral("D_INPDT"), QStringLiteral("\"NKBN\" = 3, \"ACTKBN\" = 0"), INPKNO, RNO, true) == 0)
        return false;
    markVersion(q, QStringLiteral("D_INPDTK"), QStringLiteral("\"NKBN\" = 3"), INPKNO, RNO, true);
    // Sub-item rows are marked deleted without an update stamp.
    markVersion(q, QStringLiteral("D_INPDTU"), QStringLiteral("\"NKBN\" = 3"), INPKNO, 0, false);
    return true;
}

bool WriteEmergencyAdmissionVersion(db::Query &q, int NTKNO)
{
    // The admission's first stretch is not the one the form locked: taken
    // unlocked, the copy could carry a version another workstation is
    // rewriting in place, and retiring it would then wait on that one.
    const db::Dataset &cur = LockStayStretch(q, NTKNO);
    // False when the stretch has no current row. If another transaction holds that row, the lock
    // raises an error instead of waiting.
    if (cur.isEmpty())
        return false;
    const int rno = cur.asInt(QStringLiteral("RNO"));

    q.clear();
    q.add(QStringLiteral("SELECT MAX(\"RNO\") AS MRNO FROM \"RIV2\".\"D_NTDATA\" WHERE \"NTKNO\" = :NTKNO"));
    q.setInt(QStringLiteral("NTKNO"), NTKNO);
    const db::Dataset &mx = q.open();
    // Uses the highest RNO over every version, so stored versions 1, 2 and 3 with 3 current give a
    // new version 4.
    const int newRno = (mx.isEmpty() || mx.isNull(QStringLiteral("MRNO")) ? 0 : mx.asInt(QStringLiteral("MRNO"))) + 1;

    q.clear();
    q.add(QStringLiteral("INSERT INTO \"RIV2\".\"D_NTDATA\" (\"NTKNO\", \"RNO\", \"NKBN\", \"ID\", \"NYUDTM\", \"TAIDTM\", \"KACD\","));
    q.add(QStringLiteral("  \"JOGAI\", \"BIKO\", \"NYUKBN\", \"TAIKBN\", \"DKBN\", \"BYOCD\", \"ROOMNO\", \"BKSYU\", \"NNTKNO\","));
    q.add(QStringLiteral("  \"INSDTM\", \"INSUSERID\", \"UPDDTM\", \"UPDUSERID\", \"ZAIKBN\", \"KAIKBN\", \"NKKBN\", \"TKKBN\","));
    q.add(QStringLiteral("  \"KHKBN\", \"JRIYU\")"));
    q.add(QStringLiteral("SELECT \"NTKNO\", :NEWRNO, \"NKBN\", \"ID\", \"NYUDTM\", \"TAIDTM\", \"KACD\","));
    q.add(QStringLiteral("  \"JOGAI\", \"BIKO\", \"NYUKBN\", \"TAIKBN\", \"DKBN\", \"BYOCD\", \"ROOMNO\", \"BKSYU\", \"NNTKNO\","));
    q.add(QStringLiteral("  \"INSDTM\", \"INSUSERID\", NOW(), :UPDUSERID, \"ZAIKBN\", \"KAIKBN\", \"NKKBN\", \"TKKBN\","));
    // The copy keeps the original insert stamp, takes a fresh update stamp and sets KHKBN to 1;
    // every other column comes from the locked version.
    q.add(QStringLiteral("  1, \"JRIYU\""));
    q.add(QStringLiteral("  FROM \"RIV2\".\"D_NTDATA\""));
    q.add(QStringLiteral(" WHERE \"NTKNO\" = :NTKNO"));
    q.add(QStringLiteral("   AND \"RNO\" = :RNO"));
    q.setInt(QStringLiteral("NEWRNO"), newRno);
    q.setStr(QStringLiteral("UPDUSERID"), gstrUserID, 24);
    q.setInt(QStringLiteral("NTKNO"), NTKNO);
    q.setInt(QStringLiteral("RNO"), rno);
    q.execSql();

    // Only after the copy exists is the locked version marked superseded, which leaves the new RNO
    // as the stretch's only current row.
    q.clear();
    q.add(QStringLiteral("UPDATE \"RIV2\".\"D_NTDATA\" SET \"NKBN\" = 2, \"UPDDTM\" = NOW(), \"UPDUSERID\" = :UPDUSERID"));
    q.add(QStringLiteral(" WHERE \"NTKNO\" = :NTKNO AND \"RNO\" = :RNO"));
    q.setStr(QStringLiteral("UPDUSERID"), gstrUserID, 24);
    q.setInt(QStringLiteral("NTKNO"), NTKNO);
    q.setInt(QStringLiteral("RNO"), rno);
    q.execSql();
    return true;
}
