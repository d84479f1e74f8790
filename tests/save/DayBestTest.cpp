// Choice of the day's valid evaluation.

#include "SaveFixture.h"

#include "DayBestU.h"

using namespace savetest;

namespace {

// Builds a judge result from the three group scores and the three flags. The flags default to
// false, so most cases compare scores alone.
TJudgeResult J(int a, int b, int c, bool meets = false, bool crit1 = false, bool crit2 = false)
{
    TJudgeResult r;
    r.A = a;
    r.B = b;
    r.C = c;
    r.Meets = meets;
    r.Crit1 = crit1;
    r.Crit2 = crit2;
    return r;
}

}  // namespace

// The expected rules encoded by the cases are as follows. With equal flags, the candidate wins
// only if none of its three scores is lower, and ties go to the candidate. Meets beats not-meets
// whatever the scores. Crit2 beats a best without crit2 that has the same meets value. Crit1 alone
// changes nothing, and scores compare as signed values.
TEST(OutranksBest, TruthTable)
{
    struct Case {
        const char *name;
        TJudgeResult cand, best;
        bool want;
    } cases[] = {
        {"all scores higher", J(3, 4, 1), J(2, 3, 0), true},
        {"all scores equal", J(2, 3, 0), J(2, 3, 0), true},
        {"one score lower", J(3, 4, 0), J(2, 3, 1), false},
        {"meets against not meets", J(1, 0, 0, true), J(5, 5, 0), true},
        {"meets against meets, lower", J(1, 0, 0, true), J(5, 5, 0, true), false},
        {"crit2 against neither", J(1, 0, 0, false, false, true), J(2, 0, 0), true},
        {"crit2 against crit2", J(1, 0, 0, false, false, true), J(2, 0, 0, false, false, true), false},
        {"meets+crit2 against meets only", J(1, 0, 0, true, false, true), J(5, 5, 0, true), true},
        {"crit2 only against meets only", J(1, 0, 0, false, false, true), J(5, 5, 0, true), false},
        {"meets+crit2 against meets+crit2", J(1, 0, 0, true, false, true), J(5, 5, 0, true, false, true), false},
        {"crit1 alone does not displace", J(1, 0, 0, false, true, false), J(2, 0, 0), false},
        {"negative scores compare signed", J(-1, 0, 0), J(-2, 0, 0), true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(OutranksBest(c.cand, c.best), c.want) << c.name;
}

namespace {

// Five stays, numbered 10 to 14, one for each kind from 0 to 4. All are admitted in 2014, before
// every test day.
class DayBestTest : public SaveTest {
protected:
    void SetUp() override
    {
        SaveTest::SetUp();
        for (int kind = 0; kind < 5; ++kind)
            addStay(10 + kind, 1, kind, at(2014, 1, 1, 10, 0));
    }

    // One evaluation to insert: its number, its hour and minute, the A, B and C item values, GAI
    // and ACTKBN, all zero unless given. In these tests, GAI 1 marks a placeholder and ACTKBN 1
    // marks the valid evaluation.
    struct Row {
        int INPKNO;
        int hh, mm;
        std::array<int, 15> A{};
        std::array<int, 13> B{};
        std::array<int, 9> C{};
        int GAI = 0;
        int ACTKBN = 0;
    };

    // Kind k goes to stay 10+k with BKSYU k. Rows are inserted in list order, which
    // SameResultWhateverTheInsertOrder varies on purpose.
    void addRows(int kind, const QDate &day, const QList<Row> &rows)
    {
        for (const Row &r : rows) {
            Eval e;
            e.INPKNO = r.INPKNO;
            e.NTKNO = 10 + kind;
            e.BKSYU = kind;
            e.NDTM = QDateTime(day, QTime(r.hh, r.mm));
            e.A = r.A;
            e.B = r.B;
            e.C = r.C;
            e.GAI = r.GAI;
            e.ACTKBN = r.ACTKBN;
            addEval(e);
        }
    }

    // Builds the day's choice the same way for every test. The revision index and Kijun are both
    // taken at midnight of the day, then FindDayBestEvaluation runs on the fixture connection.
    TDayBest best(int kind, const QDate &day)
    {
        TDayChoice c;
        c.NTKNO = 10 + kind;
        c.BKSYU = kind;
        c.Day = day;
        c.Kptn = GetRevisionIndex(QDateTime(day, QTime()));
        c.Kijun = GetKijun(kind, QDateTime(day, QTime()));
        db::Query q(conn());
        return FindDayBestEvaluation(q, c);
    }

    // Comma-joined numbers of the rows with ACTKBN 1 and NKBN 1, in ascending order; an empty
    // result means there is no valid evaluation.
    QString valid() { return scalar(QStringLiteral("SELECT string_agg(\"INPKNO\"::text, ',' ORDER BY \"INPKNO\") FROM \"RIV2\".\"D_INPDT\" WHERE \"ACTKBN\" = 1 AND \"NKBN\" = 1")); }
};

// A, B and C fill the leading items from the list and leave the rest zero; for example, A({1, 1})
// sets only the first two A items.
std::array<int, 15> A(std::initializer_list<int> v)
{
    std::array<int, 15> a{};
    std::copy(v.begin(), v.end(), a.begin());
    return a;
}
std::array<int, 13> B(std::initializer_list<int> v)
{
    std::array<int, 13> b{};
    std::copy(v.begin(), v.end(), b.begin());
    return b;
}
std::array<int, 9> C(std::initializer_list<int> v)
{
    std::array<int, 9> c{};
    std::copy(v.begin(), v.end(), c.begin());
    return c;
}

// The case names treat kIdx5 as a day under revision index 5 and kIdx6 as a day under index 6.
const QDate kIdx5(2023, 6, 10);
const QDate kIdx6(2025, 6, 10);

}  // namespace

// Worked example for "index 5, meets ends": rows are walked by time. Row 2 at 10:00 meets and ends
// the walk, so row 3 at 11:00 is never judged despite its higher A.
TEST_F(DayBestTest, WalkCases)
{
    struct Case {
        const char *name;
        int kind;
        QDate day;
        QList<Row> rows;  // inserted in this order; walked by time
        int want;
    } cases[] = {
        // Up to revision index 5 a row that meets ends the walk.
        {"index 5, meets ends", 0, kIdx5,
         {{1, 9, 0, A({1})}, {2, 10, 0, A({1, 1, 1})}, {3, 11, 0, A({1, 1, 1, 1})}}, 2},
        // Index 6, kind 0: meets without criterion (1) goes on; criterion (1) ends.
        {"index 6 kind 0, crit1 ends", 0, kIdx6,
         {{1, 9, 0, A({1, 1}), B({0, 1, 0, 0, 0, 1, 1, 1})}, {2, 10, 0, A({1, 1, 1})}, {3, 11, 0, A({1, 1, 1, 1})}}, 2},
        {"index 6 kind 0, a C item is criterion (1)", 0, kIdx6,
         {{1, 9, 0, {}, {}, C({0, 1})}, {2, 10, 0, A({1, 1, 1, 1})}}, 1},
        {"index 6 kind 0, meets does not end", 0, kIdx6,
         {{1, 9, 0, A({1, 1}), B({0, 1, 0, 0, 0, 1, 1, 1})}, {2, 10, 0, A({1, 1}), B({0, 1, 0, 0, 0, 1, 1, 1})}}, 2},
        // Kind 4 on index 6 is not ended by meets either.
        {"index 6 kind 4, meets does not end", 4, kIdx6,
         {{1, 9, 0, {}, B({2, 2, 2, 2, 2})}, {2, 10, 0, {}, B({2, 2, 2, 2, 2, 2})}}, 2},
        // HCU, ICU and community care are.
        {"index 6 kind 1, meets ends", 1, kIdx6, {{1, 9, 0, A({1, 0, 1})}, {2, 10, 0, A({1, 0, 1, 1, 1})}}, 1},
        {"index 6 kind 2, meets ends", 2, kIdx6, {{1, 9, 0, A({1, 1})}, {2, 10, 0, A({1, 1, 1, 1})}}, 1},
        {"index 6 kind 3, meets ends", 3, kIdx6, {{1, 9, 0, A({1})}, {2, 10, 0, A({1, 1, 1})}}, 1},
        // Without anyone meeting, the scores decide; equal scores: the later.
        {"scores decide", 0, kIdx5, {{1, 9, 0, A({1}), B({1})}, {2, 10, 0, A({1}), B({0})}}, 1},
        {"equal scores, the later", 0, kIdx5, {{2, 9, 0, A({1})}, {1, 10, 0, A({0, 1})}}, 1},
        {"equal time and scores, the higher number", 0, kIdx5, {{3, 9, 0, A({1})}, {2, 9, 0, A({1})}}, 3},
        {"placeholders are no candidates", 0, kIdx5, {{1, 9, 0, A({1}), {}, {}, 1}}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case empties D_INPDT first, so rows from earlier cases never compete.
        exec(QStringLiteral("DELETE FROM \"RIV2\".\"D_INPDT\""));
        addRows(c.kind, c.day, c.rows);
        // want 0 means no row qualified as a candidate.
        EXPECT_EQ(best(c.kind, c.day).INPKNO, c.want);
    }
}

// Rows 3 and 5 tie at 9:00 with equal scores, and row 4 ties them at 8:00. Row 6 has a lower A, so
// it cannot outrank them. The later time then the higher number leaves 5.
TEST_F(DayBestTest, SameResultWhateverTheInsertOrder)
{
    const QList<Row> rows = {{5, 9, 0, A({1}), B({1})}, {3, 9, 0, A({1}), B({1})}, {4, 8, 0, A({1}), B({1})},
                             {6, 12, 0, A({0}), B({2})}};
    QList<int> winners;
    // Three insert orders, each followed by moving the first-inserted row to the physical end of
    // the table, so neither insert order nor scan order can decide the winner.
    for (const QList<int> &order : {QList<int>{0, 1, 2, 3}, QList<int>{3, 2, 1, 0}, QList<int>{1, 3, 0, 2}}) {
        exec(QStringLiteral("DELETE FROM \"RIV2\".\"D_INPDT\""));
        QList<Row> shuffled;
        for (int i : order)
            shuffled << rows[i];
        addRows(0, kIdx5, shuffled);
        // Rewriting a row moves it physically to the end of the table.
        exec(QStringLiteral("UPDATE \"RIV2\".\"D_INPDT\" SET \"SHOCD\" = \"SHOCD\" WHERE \"INPKNO\" = %1").arg(rows[order[0]].INPKNO));
        winners << best(0, kIdx5).INPKNO;
    }
    EXPECT_EQ(winners, (QList<int>{5, 5, 5}));
}

TEST_F(DayBestTest, ChoiceAtSave)
{
    setSystem(310, QStringLiteral("\"NUM1\" = 0, \"NUM2\" = 1"));
    struct Case {
        const char *name;
        int formKind;
        QList<Row> rows;
        QList<std::array<int, 3>> clicks;  // group, item, position
        QString wantValid;                 // numbers with ACTKBN 1 afterwards; the new one is 9
    } cases[] = {
        {"first of the day", 0, {}, {}, QStringLiteral("9")},
        {"other kind than the stay's", 1, {{1, 9, 0, A({1}), {}, {}, 0, 1}}, {{0, 1, 1}}, QStringLiteral("1")},
        {"equal scores displace", 0, {{1, 9, 0, A({1}), {}, {}, 0, 1}}, {{0, 1, 1}}, QStringLiteral("9")},
        {"lower than a best that meets", 0, {{1, 9, 0, A({1, 1, 1}), {}, {}, 0, 1}}, {{0, 1, 1}, {0, 2, 1}},
         QStringLiteral("1")},
        {"meets against a best that does not", 0, {{1, 9, 0, A({1, 1}), B({2}), {}, 0, 1}}, {{2, 0, 1}},
         QStringLiteral("9")},
        // Up to index 5 a best that meets ended the walk, yet scores at
        // least as high in all three groups displace it.
        {"scores displace a best that ended the walk", 0, {{1, 9, 0, A({1, 1, 1}), {}, {}, 0, 1}},
         {{0, 1, 1}, {0, 2, 1}, {0, 3, 1}}, QStringLiteral("9")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("DELETE FROM \"RIV2\".\"D_INPDT\""));
        exec(QStringLiteral("DELETE FROM \"RIV2\".\"D_INPDTK\""));
        exec(QStringLiteral("DELETE FROM \"RIV2\".\"D_INPDTU\""));
        // The existing rows are for stay 10, kind 0, on kIdx5.
        addRows(0, kIdx5, c.rows);
        // Row 8 has NKBN 3 and no other data. It is never counted as valid, yet the new evaluation
        // is still numbered 9, after it.
        exec(QStringLiteral("INSERT INTO \"RIV2\".\"D_INPDT\" (\"INPKNO\", \"RNO\", \"NKBN\") VALUES (8, 1, 3)"));
        ui->clear();
        // The stay is kind 0, so a form of kind 1 saves an evaluation of another kind. In that
        // case, evaluation 1 stays valid.
        auto f = entry(10, kIdx5, c.formKind, QStringLiteral("12:00"));
        // Each click triple is group, item and option position, passed to choose.
        for (const auto &k : c.clicks)
            choose(*f, k[0], k[1], k[2]);
        f->bbtnUpdateClick();
        ASSERT_EQ(f->result(), QDialog::Accepted) << allTexts().toStdString();
        EXPECT_EQ(f->FintINPKNO, 9);
        EXPECT_EQ(valid(), c.wantValid);
        if (c.wantValid == QLatin1String("1") && c.formKind == 0) {
            EXPECT_EQ(scalar(QStringLiteral("SELECT \"UPDUSERID\" FROM \"RIV2\".\"D_INPDT\" WHERE \"INPKNO\" = 1")),
                      QStringLiteral("admin"));
        }
    }
}

TEST_F(DayBestTest, CorrectionAndDeleteChooseAgain)
{
    setSystem(310, QStringLiteral("\"NUM1\" = 0, \"NUM2\" = 1"));
    // Evaluation 1 (A two items) is valid, evaluation 2 (A one item) is not, and evaluation 3 is a
    // placeholder with the highest A.
    addRows(0, kIdx5, {{1, 9, 0, A({1, 1}), {}, {}, 0, 1}, {2, 10, 0, A({1}), {}, {}, 0, 0},
                       {3, 11, 0, A({1, 1, 1, 1}), {}, {}, 1, 0}});
    // Correcting the valid one below the other: the other becomes valid.
    auto f = entry(10, kIdx5, 0, QString(), 1);
    choose(*f, 0, 1, 0);
    choose(*f, 0, 0, 0);
    f->bbtnUpdateClick();
    ASSERT_EQ(f->result(), QDialog::Accepted) << allTexts().toStdString();
    EXPECT_EQ(valid(), QStringLiteral("2"));
    // The placeholder is never touched.
    EXPECT_EQ(scalar(QStringLiteral("SELECT \"ACTKBN\" FROM \"RIV2\".\"D_INPDT\" WHERE \"INPKNO\" = 3")), QStringLiteral("0"));

    // Deleting the valid one: the best of what is left.
    ui->clear();
    // Deleting evaluation 2, now the valid one, leaves evaluation 1 as the best. Placeholder 3 is
    // passed over despite its higher A.
    auto d = entry(10, kIdx5, 0, QString(), 2);
    ui->answers.enqueue(true);
    d->bbtnDeleteClick();
    ASSERT_EQ(d->result(), QDialog::Accepted) << allTexts().toStdString();
    EXPECT_EQ(valid(), QStringLiteral("1"));

    // Deleting the only one leaves the day without a valid evaluation.
    ui->clear();
    // Evaluation 1 is the only non-placeholder left, so deleting it leaves valid() empty.
    auto last = entry(10, kIdx5, 0, QString(), 1);
    ui->answers.enqueue(true);
    last->bbtnDeleteClick();
    ASSERT_EQ(last->result(), QDialog::Accepted) << allTexts().toStdString();
    EXPECT_TRUE(valid().isEmpty());
}

TEST_F(DayBestTest, AStaleSubItemRowDoesNotCountTwice)
{
    // Evaluation 1 was corrected to version 2; its version-1 sub-item row with
    // a bonus flag is still current next to the version-2 row without it.
    addRows(0, kIdx6, {{1, 9, 0, A({0, 0, 0, 0, 0, 2})}, {2, 10, 0, A({0, 0, 0, 0, 0, 2})}});
    // Evaluation 1 now carries version 2, while its A values match evaluation 2.
    exec(QStringLiteral("UPDATE \"RIV2\".\"D_INPDT\" SET \"RNO\" = 2 WHERE \"INPKNO\" = 1"));
    // Both sub-item rows have NKBN 1 and differ only in RNO and in which of U01 or U02 is set.
    // Only the row whose RNO matches evaluation 1's RNO 2 should count.
    exec(QStringLiteral("INSERT INTO \"RIV2\".\"D_INPDTU\" (\"INPKNO\", \"BKSYU\", \"AB\", \"HYNO\", \"POS\", \"RNO\", \"NKBN\", "
                        "\"U01\", \"U02\", \"U03\", \"U04\", \"U05\", \"U06\", \"U07\", \"U08\", \"U09\", \"U10\", \"U11\", \"U12\", \"U13\") VALUES "
                        "(1, 0, 0, 60, 2, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0), "
                        "(1, 0, 0, 60, 2, 2, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0)"));
    // Judged on its own version's flags, evaluation 1 equals evaluation 2: the later wins.
    EXPECT_EQ(best(0, kIdx6).INPKNO, 2);
}
