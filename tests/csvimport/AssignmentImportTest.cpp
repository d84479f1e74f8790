// The staff ward-assignment import: periods formed from the file, line
// tests, overlaps tested against the table as the run leaves it, cbUpd and
// cbClear, and a failed run rolling the clearing back.

#include "FrmImpShokinU.h"
#include "ImportFixture.h"
#include "Seed.h"

namespace {

// Reads each assignment as staff, ward, start and end, with the dates as YYYY-MM-DD, sorted so
// that the expected lists have a fixed order.
const QString kRows = QStringLiteral(
    "SELECT \"SHOCD\", \"BYOCD\", TO_CHAR(\"HDTESTR\",'YYYY-MM-DD'), TO_CHAR(\"HDTEEND\",'YYYY-MM-DD')"
    " FROM \"RIV2\".\"M_SHOKIN\" ORDER BY \"SHOCD\", \"BYOCD\", \"HDTESTR\"");

class AssignmentImportTest : public csvtest::ImportTest {
protected:
    // Wards 1 and 2; staff 10 and 20 are live, and staff 30 has DELKBN 1 so that it counts as not
    // existing.
    void SetUp() override
    {
        ImportTest::SetUp();
        exec(QStringLiteral("DELETE FROM \"RIV2\".\"M_BYOTO\""));
        exec(QStringLiteral("DELETE FROM \"RIV2\".\"M_SHOKU\""));
        testsupport::insertWard(conn(), 1, QStringLiteral("東病棟"));
        testsupport::insertWard(conn(), 2, QStringLiteral("西病棟"));
        staff(10, 0);
        staff(20, 0);
        staff(30, 1);
    }
    void staff(int code, int delkbn)
    {
        testsupport::insertRow(conn(), QStringLiteral("M_SHOKU"),
                               {{QStringLiteral("SHOCD"), code}, {QStringLiteral("RNO"), 1}, {QStringLiteral("ACTKBN"), 1},
                                {QStringLiteral("SHONM"), QStringLiteral("職員")}, {QStringLiteral("SEX"), 0},
                                {QStringLiteral("DELKBN"), delkbn}});
    }
    // Writes a period straight into M_SHOKIN, bypassing the import's checks.
    void period(int shocd, int byocd, const QString &start, const QString &end)
    {
        testsupport::insertRow(conn(), QStringLiteral("M_SHOKIN"),
                               {{QStringLiteral("SHOCD"), shocd}, {QStringLiteral("BYOCD"), byocd},
                                {QStringLiteral("HDTESTR"), start}, {QStringLiteral("HDTEEND"), end}});
    }
    // Every file has a four-item header that is skipped, with items mapped to columns 1 to 4; upd
    // and clear set cbUpd and cbClear before the run.
    QStringList import(const QStringList &lines, bool upd = false, bool clear = false)
    {
        const QString path = writeCsv(QStringLiteral("shokin.csv"), QStringList{QStringLiteral("職員,病棟,開始,終了")} + lines);
        TFrmImpShokin d;
        d.InitImportForm();
        choose(d, path, {1, 2, 3, 4}, true);
        d.cbUpd->setChecked(upd);
        d.cbClear->setChecked(clear);
        run(d);
        return d.FstrlLog;
    }
    QStringList rows() { return testsupport::rowsOf(conn(), kRows, QStringLiteral("-")); }
};

struct Case {
    const char *name;
    QStringList lines;
    QStringList log;
    QStringList rows;
};

TEST_F(AssignmentImportTest, PeriodsAndLineTests)
{
    // An empty start is stored as 1899-12-31 and an empty end as 9999-12-31, while 1899/12/30 is
    // taken as a real date. A start equal to the end is allowed, but a start one day after it is
    // refused.
    const Case cases[] = {
        {"empty start and end", {QStringLiteral("10,1,,")}, {}, {QStringLiteral("10|1|1899-12-31|9999-12-31")}},
        {"open values written out", {QStringLiteral("10,1,1899/12/31,9999/12/31")}, {},
         {QStringLiteral("10|1|1899-12-31|9999-12-31")}},
        {"1899/12/30 is a date", {QStringLiteral("10,1,1899/12/30,2024/3/31")}, {},
         {QStringLiteral("10|1|1899-12-30|2024-03-31")}},
        {"start no date", {QStringLiteral("10,1,2024/2/30,")}, {QStringLiteral("1件目の配属開始日が不正です。（2024/2/30）")}, {}},
        {"end no date", {QStringLiteral("10,1,,2024/13/1")}, {QStringLiteral("1件目の配属終了日が不正です。（2024/13/1）")}, {}},
        {"start after end", {QStringLiteral("10,1,2024/4/2,2024/4/1")},
         {QStringLiteral("1件目の配属開始が配属終了より大きくなっています。")}, {}},
        {"one-day period", {QStringLiteral("10,1,2024/4/1,2024/4/1")}, {}, {QStringLiteral("10|1|2024-04-01|2024-04-01")}},
        {"staff not a number", {QStringLiteral("x,1,,")}, {QStringLiteral("1件目の職員番号が数値ではありません。（x）")}, {}},
        {"staff zero", {QStringLiteral("0,1,,")}, {QStringLiteral("1件目の職員番号が不正です。（0）")}, {}},
        {"staff deleted", {QStringLiteral("30,1,,")}, {QStringLiteral("1件目の職員番号が存在しない職員番号です。（30）")}, {}},
        {"ward not a number", {QStringLiteral("10,a,,")}, {QStringLiteral("1件目の病棟コードが数値ではありません。（a）")}, {}},
        {"ward unknown", {QStringLiteral("10,9,,")}, {QStringLiteral("1件目の病棟コードが登録されていない病棟コードです。（9）")}, {}},
    };
    for (const Case &c : cases) {
        // Each case starts from an empty assignment table.
        exec(QStringLiteral("DELETE FROM \"RIV2\".\"M_SHOKIN\""));
        EXPECT_EQ(import(c.lines), c.log) << c.name;
        EXPECT_EQ(rows(), c.rows) << c.name;
    }
}

TEST_F(AssignmentImportTest, OverlapsTestedTwoSidedAgainstTheTableAsTheRunLeavesIt)
{
    const QString existing = QStringLiteral("10|1|2024-04-01|2024-04-30");
    // The existing period runs from 2024-04-01 to 2024-04-30 and bounds are inclusive. A new
    // period starting on 04-30 or ending on 04-01 overlaps it, while one starting on 05-01 does
    // not. Periods of another ward are never compared. A second line is tested against the row the
    // first line already wrote. Without cbUpd, a line with an existing start is dropped and
    // nothing is logged.
    const Case cases[] = {
        {"starts on the existing end", {QStringLiteral("10,1,2024/4/30,2024/5/31")},
         {QStringLiteral("1件目の配属期間で期間重複したデータが存在します。（開始[2024-04-30] 終了[2024-05-31]）")}, {existing}},
        {"encloses the existing period", {QStringLiteral("10,1,2024/3/1,2024/5/31")},
         {QStringLiteral("1件目の配属期間で期間重複したデータが存在します。（開始[2024-03-01] 終了[2024-05-31]）")}, {existing}},
        {"inside the existing period", {QStringLiteral("10,1,2024/4/10,2024/4/20")},
         {QStringLiteral("1件目の配属期間で期間重複したデータが存在します。（開始[2024-04-10] 終了[2024-04-20]）")}, {existing}},
        {"ends on the existing start", {QStringLiteral("10,1,2024/3/1,2024/4/1")},
         {QStringLiteral("1件目の配属期間で期間重複したデータが存在します。（開始[2024-03-01] 終了[2024-04-01]）")}, {existing}},
        {"the day after", {QStringLiteral("10,1,2024/5/1,")}, {}, {existing, QStringLiteral("10|1|2024-05-01|9999-12-31")}},
        {"another ward", {QStringLiteral("10,2,2024/4/10,2024/4/20")}, {}, {existing, QStringLiteral("10|2|2024-04-10|2024-04-20")}},
        {"lines of one file against each other",
         {QStringLiteral("20,1,2024/1/1,2024/6/30"), QStringLiteral("20,1,2024/3/1,2024/3/31")},
         {QStringLiteral("2件目の配属期間で期間重複したデータが存在します。（開始[2024-03-01] 終了[2024-03-31]）")},
         {existing, QStringLiteral("20|1|2024-01-01|2024-06-30")}},
        {"same start without cbUpd: skipped silently", {QStringLiteral("10,1,2024/4/1,2024/5/15")}, {}, {existing}},
    };
    for (const Case &c : cases) {
        exec(QStringLiteral("DELETE FROM \"RIV2\".\"M_SHOKIN\""));
        // Re-seeds the existing period of staff 10 in ward 1 after clearing.
        period(10, 1, QStringLiteral("2024-04-01"), QStringLiteral("2024-04-30"));
        EXPECT_EQ(import(c.lines), c.log) << c.name;
        EXPECT_EQ(rows(), c.rows) << c.name;
    }
}

TEST_F(AssignmentImportTest, UpdateMovesTheEndOfTheSameStart)
{
    period(10, 1, QStringLiteral("2024-04-01"), QStringLiteral("2024-04-30"));
    period(10, 1, QStringLiteral("2024-06-01"), QStringLiteral("2024-06-30"));
    // With cbUpd, the row of the same start has its end moved from 04-30 to 05-15 and UPDUSERID
    // set, and the June period is left as it was.
    EXPECT_TRUE(import({QStringLiteral("10,1,2024/4/1,2024/5/15")}, true).isEmpty());
    EXPECT_EQ(rows(), (QStringList{QStringLiteral("10|1|2024-04-01|2024-05-15"), QStringLiteral("10|1|2024-06-01|2024-06-30")}));
    EXPECT_EQ(scalar(QStringLiteral("SELECT \"UPDUSERID\" FROM \"RIV2\".\"M_SHOKIN\" WHERE \"HDTESTR\" = '2024-04-01'")),
              QStringLiteral("admin"));
    // Moving the end into the next period is an overlap.
    EXPECT_EQ(import({QStringLiteral("10,1,2024/4/1,2024/6/10")}, true),
              QStringList{QStringLiteral("1件目の配属期間で期間重複したデータが存在します。（開始[2024-04-01] 終了[2024-06-10]）")});
    // The refused move leaves the end at the 05-15 written by the previous run.
    EXPECT_EQ(rows().first(), QStringLiteral("10|1|2024-04-01|2024-05-15"));
}

TEST_F(AssignmentImportTest, ClearTestsOnlyAgainstWhatTheFileBrings)
{
    period(10, 1, QStringLiteral("2024-04-01"), QStringLiteral("2024-04-30"));
    period(20, 2, QStringLiteral("2024-01-01"), QStringLiteral("9999-12-31"));
    // cbClear removes the existing rows first, including staff 20's row in ward 2 that the file
    // never names. The new 04-10 start is therefore not logged, though it lies inside the old
    // 04-01 to 04-30 period.
    EXPECT_TRUE(import({QStringLiteral("10,1,2024/4/10,")}, false, true).isEmpty());
    EXPECT_EQ(rows(), QStringList{QStringLiteral("10|1|2024-04-10|9999-12-31")});
}

TEST_F(AssignmentImportTest, FailureRollsTheClearingBack)
{
    period(10, 1, QStringLiteral("2024-04-01"), QStringLiteral("2024-04-30"));
    // The trigger refuses any insert for staff 20, so the second line fails after the clearing and
    // the first insert have run.
    exec(QStringLiteral("CREATE FUNCTION \"RIV2\".refuse20() RETURNS trigger LANGUAGE plpgsql AS $$"
                        " BEGIN IF NEW.\"SHOCD\" = 20 THEN RAISE EXCEPTION 'refused'; END IF; RETURN NEW; END $$"));
    exec(QStringLiteral("CREATE TRIGGER refuse20 BEFORE INSERT ON \"RIV2\".\"M_SHOKIN\""
                        " FOR EACH ROW EXECUTE FUNCTION \"RIV2\".refuse20()"));
    import({QStringLiteral("10,2,,"), QStringLiteral("20,1,,")}, false, true);
    EXPECT_EQ(ui.messages.last().text, QStringLiteral("更新に失敗しました。"));
    // Both the clearing and the first line's insert are rolled back, and the original period is
    // back.
    EXPECT_EQ(rows(), QStringList{QStringLiteral("10|1|2024-04-01|2024-04-30")});
    int clear = -1;
    // The failed run does not store the cbClear setting under IMPSHOKIN/CBCLEAR.
    EXPECT_FALSE(ReadIniInt(QStringLiteral("IMPSHOKIN"), QStringLiteral("CBCLEAR"), clear));
}

}  // namespace
