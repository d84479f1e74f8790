// The evaluation writers used without any form: a plain record saved as a
// new evaluation and corrected, as the input form saves its entry.

#include "CoreDbTest.h"
#include "Seed.h"

#include "SaveEvalU.h"

using testsupport::CoreDbTest;

namespace {

// Every test starts from stay 10, admitted 2025-06-01, with two evaluations: number 5, which the
// second test still finds at ACTKBN 1 after an entry of another kind, and number 41, which is set
// to NKBN 3.
class WriterTest : public CoreDbTest {
protected:
    void SetUp() override
    {
        CoreDbTest::SetUp();
        testsupport::Stay s(10, 1, QStringLiteral("2025-06-01 10:00"));
        testsupport::insertStay(conn(), s);
        // The day's valid evaluation so far, and a higher number of another
        // state that the numbering still counts.
        testsupport::insertEvaluation(conn(), testsupport::Evaluation(5, 10, 0, 1, QStringLiteral("2025-06-02 08:00")));
        // The first test expects the new number 42, one above this NKBN 3 row, so numbering takes
        // the highest INPKNO whatever its state.
        testsupport::Evaluation gone(41, 10, 0, 0, QStringLiteral("2025-06-01 12:00"));
        gone.NKBN = 3;
        testsupport::insertEvaluation(conn(), gone);
    }

    // Array indexes are zero-based against the column names: A[5] lands in D_INPDT.A06, B[1] in
    // B02 and BKON[1] in D_INPDTK.B02, as the expected "…/2/1/admin" and "1/1/t/一部介助" below show.
    static TEvalRecord record(int kind, const QString &ndtm)
    {
        TEvalRecord r;
        r.NTKNO = 10;
        r.BKSYU = kind;
        r.SHOCD = 101;
        r.NDTM = ndtm;
        r.A[5] = 2;
        r.B[1] = 1;
        r.BKON[1] = QStringLiteral("一部介助");
        // The one breakdown row has owner AB 0, item HYNO 60 and position 2, and U[2] is written
        // to column U03.
        TEvalRecord::TSub sub;
        sub.AB = 0;
        sub.HYNO = 60;
        sub.POS = 2;
        sub.U[2] = 1;
        r.subs << sub;
        return r;
    }

    // Names the day 2025-06-02 of the given kind for stay 10; with choose true, the first test
    // sees the new entry made valid and evaluation 5 set to ACTKBN 0.
    static TSaveChoice dayOf(int kind, bool choose)
    {
        TSaveChoice c;
        c.choose = choose;
        c.day.NTKNO = 10;
        c.day.BKSYU = kind;
        c.day.Day = QDate(2025, 6, 2);
        return c;
    }

    // concat_ws drops NULL columns, so callers turn nullable columns into "IS NULL" flags; rows
    // are ordered by RNO, so "1/2/0/1 2/1/1/2" reads as version 1, then version 2.
    QString rowsOf(const QString &table, const QString &cols)
    {
        return scalar(QStringLiteral("SELECT string_agg(concat_ws('/', %1), ' ' ORDER BY \"INPKNO\", \"RNO\")"
                                     " FROM \"RIV2\".\"%2\" WHERE \"INPKNO\" = 42")
                          .arg(cols, table));
    }
};

}  // namespace

TEST_F(WriterTest, NewEvaluationAndItsCorrectionFromAPlainRecord)
{
    db::Query q(conn());
    // The writers run inside the caller's transaction; the test opens and closes it around each
    // call.
    conn().beginTrans();
    const int no = SaveNewEvaluation(q, record(0, QStringLiteral("2025-06-02 09:30:00")), dayOf(0, true));
    conn().commitTrans();
    EXPECT_EQ(no, 42);
    // The entry outranks the day's evaluation of no points: it becomes valid.
    EXPECT_EQ(rowsOf(QStringLiteral("D_INPDT"),
                     QStringLiteral("\"RNO\", \"NKBN\", \"ACTKBN\", TO_CHAR(\"NDTM\",'YYYY-MM-DD HH24:MI'), \"SHOCD\", \"A06\", \"B02\""
                                    ", \"INSUSERID\"")),
              QStringLiteral("1/1/1/2025-06-02 09:30/101/2/1/admin"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT \"ACTKBN\" FROM \"RIV2\".\"D_INPDT\" WHERE \"INPKNO\" = 5")), QStringLiteral("0"));
    EXPECT_EQ(rowsOf(QStringLiteral("D_INPDTK"), QStringLiteral("\"RNO\", \"NKBN\", \"B01\" IS NULL, \"B02\"")),
              QStringLiteral("1/1/t/一部介助"));
    EXPECT_EQ(rowsOf(QStringLiteral("D_INPDTU"), QStringLiteral("\"RNO\", \"NKBN\", \"HYNO\", \"POS\", \"U03\", \"INSDTM\" IS NULL")),
              QStringLiteral("1/1/60/2/1/t"));

    // The correction supersedes version 1 in the three tables.
    TEvalRecord r2 = record(0, QStringLiteral("2025-06-02 09:45:00"));
    r2.B[1] = 2;
    conn().beginTrans();
    // Correcting version 1 returns the new RNO 2; version 1 then carries NKBN 2 and ACTKBN 0 in
    // D_INPDT, and NKBN 2 in the other two tables.
    EXPECT_EQ(SaveEvaluationCorrection(q, 42, 1, r2, dayOf(0, true)), 2);
    conn().commitTrans();
    EXPECT_EQ(rowsOf(QStringLiteral("D_INPDT"), QStringLiteral("\"RNO\", \"NKBN\", \"ACTKBN\", \"B02\"")),
              QStringLiteral("1/2/0/1 2/1/1/2"));
    EXPECT_EQ(rowsOf(QStringLiteral("D_INPDTK"), QStringLiteral("\"RNO\", \"NKBN\"")), QStringLiteral("1/2 2/1"));
    EXPECT_EQ(rowsOf(QStringLiteral("D_INPDTU"), QStringLiteral("\"RNO\", \"NKBN\", \"INSUSERID\"")),
              QStringLiteral("1/2 2/1/admin"));

    // A version that is no longer current writes nothing.
    conn().beginTrans();
    // The same call with version 1, now superseded, returns 0; after the rollback, INPKNO 42 still
    // has only its two rows.
    EXPECT_EQ(SaveEvaluationCorrection(q, 42, 1, r2, dayOf(0, true)), 0);
    conn().rollbackTrans();
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM \"RIV2\".\"D_INPDT\" WHERE \"INPKNO\" = 42")), 2);
}

TEST_F(WriterTest, AnEntryOfAnotherKindLeavesTheDaysChoice)
{
    db::Query q(conn());
    TEvalRecord r = record(2, QStringLiteral("2025-06-02 09:30:00"));
    conn().beginTrans();
    // Kind 2 with choose false stores BKSYU 2 and ACTKBN 0, and evaluation 5 of kind 0 keeps
    // ACTKBN 1.
    const int no = SaveNewEvaluation(q, r, dayOf(2, false));
    conn().commitTrans();
    EXPECT_EQ(scalar(QStringLiteral("SELECT concat_ws('/', \"BKSYU\", \"ACTKBN\") FROM \"RIV2\".\"D_INPDT\" WHERE \"INPKNO\" = %1").arg(no)),
              QStringLiteral("2/0"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT \"ACTKBN\" FROM \"RIV2\".\"D_INPDT\" WHERE \"INPKNO\" = 5")), QStringLiteral("1"));
}
