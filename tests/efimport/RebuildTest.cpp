// C-item records rebuilt from the staged acts, and the emergency flags of
// general-ward admissions.

#include "EfFixture.h"

namespace eftest {
namespace {

using testsupport::Stay;

const QString kRecords = QStringLiteral(
    "SELECT \"OCKNO\",\"ID\",TO_CHAR(\"DTE\",'YYYY-MM-DD HH24:MI'),CONCAT(\"C1\",\"C2\",\"C3\",\"C4\",\"C5\",\"C6\",\"C7\",\"C8\",\"C9\"),"
    "\"RNO\",\"NKBN\",\"BKSYU\",\"BIKO\",\"INSUSERID\",\"UPDDTM\" FROM \"RIV2\".\"D_OPEDT\" ORDER BY \"OCKNO\"");
const QString kSubs = QStringLiteral(
    "SELECT \"OCKNO\",\"HYNO\",\"POS\",\"RNO\",\"NKBN\",CONCAT(\"U01\",\"U02\",\"U03\",\"U04\",\"U05\",\"U06\",\"U07\",\"U08\",\"U09\",\"U10\",\"U11\",\"U12\",\"U13\")"
    " FROM \"RIV2\".\"D_OPEDTU\" ORDER BY \"OCKNO\",\"HYNO\"");

// Lines of patient 9999 that fix the period to the 1st..30th.
QStringList period(const QDate &from, const QDate &to)
{
    return {efELine(act(9999, 30, 1, 999999999, from)), efELine(act(9999, 30, 2, 999999999, to))};
}

void handEntered(db::Connection &c, int ockno, int id, const QString &day)
{
    testsupport::insertRow(c, QStringLiteral("D_OPEDT"),
                           {{QStringLiteral("OCKNO"), ockno}, {QStringLiteral("RNO"), 1}, {QStringLiteral("NKBN"), 1},
                            {QStringLiteral("ID"), id}, {QStringLiteral("DTE"), day}, {QStringLiteral("BKSYU"), 0},
                            {QStringLiteral("C1"), 1}, {QStringLiteral("C2"), 0}, {QStringLiteral("C3"), 0},
                            {QStringLiteral("C4"), 0}, {QStringLiteral("C5"), 1}, {QStringLiteral("C6"), 0},
                            {QStringLiteral("C7"), 0}, {QStringLiteral("BIKO"), QStringLiteral("手入力")}});
    testsupport::insertRow(c, QStringLiteral("D_OPEDTU"),
                           {{QStringLiteral("OCKNO"), ockno}, {QStringLiteral("RNO"), 1}, {QStringLiteral("HYNO"), 70},
                            {QStringLiteral("POS"), 1}, {QStringLiteral("NKBN"), 1}, {QStringLiteral("U01"), 1}});
}

class RebuildTest : public EfTest {};

TEST_F(RebuildTest, OneRecordPerPatientDayWithTheLongestItem)
{
    handEntered(conn(), 1, 2001, QStringLiteral("2024-11-10"));  // inside the period: replaced
    handEntered(conn(), 2, 2001, QStringLiteral("2024-10-31"));  // the day before: stays
    QStringList e = period(QDate(2024, 11, 1), QDate(2024, 11, 30));
    e << efELine(act(2001, 50, 1, 150100010)) << efELine(act(2001, 50, 2, 150500010))  // C1 (11 days) over C5 (4)
      << efELine(act(2002, 50, 1, 150700020)) << efELine(act(2002, 50, 2, 150700030))  // C7 with sub-items 2 and 3
      << efELine(act(2003, 50, 1, 150700020)) << efELine(act(2003, 50, 2, 150100010))  // C1 replaces C7
      << efELine(act(2004, 50, 1, 150500010))                                          // C5 without a group
      << efELine(act(0, 50, 1, 150100010));                                            // no patient: no record
    files(e, {efFLine(act(2005, 50, 9, 150100010))});                                 // no E line: no day
    stageAndRebuild();

    EXPECT_EQ(st.STRDTE, QDate(2024, 11, 1));
    EXPECT_EQ(st.ENDDTE, QDate(2024, 11, 30));
    EXPECT_EQ(rows(kRecords), (QStringList{
                                  QStringLiteral("2|2001|2024-10-31 00:00|100010000|1|1|0|手入力|NULL|NULL"),
                                  QStringLiteral("3|2001|2024-11-05 00:00|100000000|1|1|0|NULL|admin|NULL"),
                                  QStringLiteral("4|2002|2024-11-05 00:00|000000100|1|1|0|NULL|admin|NULL"),
                                  QStringLiteral("5|2003|2024-11-05 00:00|100000000|1|1|0|NULL|admin|NULL"),
                                  QStringLiteral("6|2004|2024-11-05 00:00|000010000|1|1|0|NULL|admin|NULL"),
                              }));
    EXPECT_EQ(rows(kSubs), (QStringList{
                               QStringLiteral("2|70|1|1|1|1"),  // hand-entered, U02..U13 NULL
                               QStringLiteral("3|10|1|1|1|1000000000000"),
                               QStringLiteral("3|70|1|1|1|0000000000000"),
                               QStringLiteral("4|10|1|1|1|0000000000000"),
                               QStringLiteral("4|70|1|1|1|0110000000000"),
                               QStringLiteral("5|10|1|1|1|1000000000000"),
                               QStringLiteral("5|70|1|1|1|0000000000000"),
                               QStringLiteral("6|10|1|1|1|0000000000000"),
                               QStringLiteral("6|70|1|1|1|0000000000000"),
                           }));
}

TEST_F(RebuildTest, EqualCountsKeepTheLowerItem)
{
    // 2022: C6 and C7 both count 5 days.
    QStringList e = period(QDate(2023, 5, 1), QDate(2023, 5, 31));
    e << efELine(act(2101, 50, 1, 150700020, QDate(2023, 5, 10))) << efELine(act(2101, 50, 2, 150600010, QDate(2023, 5, 10)));
    files(e, {});
    stageAndRebuild();
    EXPECT_EQ(st.FKptn, 5);
    EXPECT_EQ(rows(kRecords), (QStringList{QStringLiteral("1|2101|2023-05-10 00:00|000001000|1|1|0|NULL|admin|NULL")}));
    EXPECT_EQ(rows(kSubs), (QStringList{QStringLiteral("1|10|1|1|1|0000000000000"), QStringLiteral("1|70|1|1|1|0000000000000")}));
}

TEST_F(RebuildTest, RefusedForEmptyStagingAndAcrossARevision)
{
    struct Case {
        const char *name;
        QStringList e;
        QString text;
    };
    const Case cases[] = {
        {"only dropped lines", {efELine(act(2001, 93, 1, 150100010)), efELine(act(2001, 12, 2, 150100010))},
         QStringLiteral("EFファイルから有効なデータが一件も取り込まれなかったため処理を終了します。")},
        {"2022 and 2024 revisions", period(QDate(2024, 9, 30), QDate(2024, 10, 1)),
         QStringLiteral("読み込んだEFファイル内の実施日の範囲が改定をまたいでいるため実行できません。")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        handEntered(conn(), 7, 2001, QStringLiteral("2024-09-30"));
        files(c.e, {});
        stage();
        {
            db::TransactionGuard tx(conn());
            try {
                RebuildOperationRecords(conn(), st, progress);
                ADD_FAILURE() << "not refused";
            } catch (const EEfRefusal &r) {
                EXPECT_EQ(r.text, c.text);
                EXPECT_EQ(r.caption, QStringLiteral("EFファイル取込"));
            }
            EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM \"RIV2\".\"D_OPEDT\" WHERE \"OCKNO\" = 7")), 1);
        }
        exec(QStringLiteral("DELETE FROM \"RIV2\".\"D_OPEDT\"; DELETE FROM \"RIV2\".\"D_OPEDTU\""));
    }
}

class FlagsTest : public EfTest {
protected:
    void stays()
    {
        auto add = [this](Stay s, int khkbn) {
            s.KHKBN = khkbn;
            testsupport::insertStay(conn(), s);
        };
        add(Stay(1, 3001, QStringLiteral("2024-11-10 10:00")), 0);                   // code on the day → 1
        add(Stay(2, 3002, QStringLiteral("2024-11-12 09:00")), 1);                   // set by hand, no code → 0
        add(Stay(3, 3003, QStringLiteral("2024-11-05 10:00")).ends(QStringLiteral("2024-11-08 10:00"), 2), 0);
        add(Stay(4, 3003, QStringLiteral("2024-11-08 10:00")).chain(3), 0);          // transfer-in: untouched
        add(Stay(5, 3004, QStringLiteral("2024-11-10 10:00")).kind(3), 0);           // community care: untouched
        add(Stay(6, 3005, QStringLiteral("2024-10-20 10:00")), 1);                   // admitted before the period
        add(Stay(7, 3006, QStringLiteral("2024-12-01 10:00")), 1);                   // after the period
        add(Stay(8, 3007, QStringLiteral("2024-11-15 10:00")), 0);                   // item 80: not in 2024
        add(Stay(9, 3008, QStringLiteral("2024-11-20 10:00")).version(1, 2), 0);     // superseded: untouched
        add(Stay(9, 3008, QStringLiteral("2024-11-20 10:00")).version(2, 1), 0);     // its current version → 1
        QStringList e = period(QDate(2024, 11, 1), QDate(2024, 11, 30));
        e << efELine(act(3001, 30, 1, 111000070, QDate(2024, 11, 10))) << efELine(act(3003, 30, 1, 111000070, QDate(2024, 11, 8)))
          << efELine(act(3004, 30, 1, 111000070, QDate(2024, 11, 10))) << efELine(act(3005, 30, 1, 111000070, QDate(2024, 11, 2)))
          << efELine(act(3007, 30, 1, 111000080, QDate(2024, 11, 15))) << efELine(act(3008, 30, 1, 111000070, QDate(2024, 11, 20)));
        files(e, {});
    }
    const QString kFlags = QStringLiteral("SELECT \"NTKNO\",\"RNO\",\"KHKBN\" FROM \"RIV2\".\"D_NTDATA\" ORDER BY 1,2");
};

TEST_F(FlagsTest, MethodIISetsTheAdmissionsOfThePeriod)
{
    stays();
    const QString stamps = scalar(QStringLiteral("SELECT string_agg(COALESCE(\"UPDUSERID\",'-'), ',') FROM \"RIV2\".\"D_NTDATA\""));
    stageAndRebuild();
    EXPECT_EQ(rows(kFlags), (QStringList{QStringLiteral("1|1|1"), QStringLiteral("2|1|0"), QStringLiteral("3|1|0"),
                                         QStringLiteral("4|1|0"), QStringLiteral("5|1|0"), QStringLiteral("6|1|1"),
                                         QStringLiteral("7|1|1"), QStringLiteral("8|1|0"), QStringLiteral("9|1|0"),
                                         QStringLiteral("9|2|1")}));
    // In place: no new version, no update stamp.
    EXPECT_EQ(scalar(QStringLiteral("SELECT string_agg(COALESCE(\"UPDUSERID\",'-'), ',') FROM \"RIV2\".\"D_NTDATA\"")), stamps);
    EXPECT_TRUE(IsEmergencyAdmissionInEF(conn(), st, QDateTime(QDate(2024, 11, 10), QTime(10, 0)), 3001));
    EXPECT_FALSE(IsEmergencyAdmissionInEF(conn(), st, QDateTime(QDate(2024, 11, 15), QTime(10, 0)), 3007));
}

TEST_F(FlagsTest, MethodILeavesEveryFlag)
{
    setMethod(1);
    stays();
    stageAndRebuild();
    EXPECT_EQ(rows(kFlags), (QStringList{QStringLiteral("1|1|0"), QStringLiteral("2|1|1"), QStringLiteral("3|1|0"),
                                         QStringLiteral("4|1|0"), QStringLiteral("5|1|0"), QStringLiteral("6|1|1"),
                                         QStringLiteral("7|1|1"), QStringLiteral("8|1|0"), QStringLiteral("9|1|0"),
                                         QStringLiteral("9|2|0")}));
}

}  // namespace
}  // namespace eftest
