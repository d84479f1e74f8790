// Nursing-summary versions as the store writes them: the way a save goes
// from the stored state, the rows each save and delete leaves, and the
// writes that fail as a whole.

#include "EntryFixture.h"

namespace summarytest {
namespace {

using summ::SaveWay;
using summ::WriteResult;

// Both helpers act on the summary keyed 10 and read its current KFLG just before writing, in the
// same order as the entry screen.
class SummaryStore : public SummaryEntryTest {
protected:
    // Saves like the entry: re-read, choose the way, write.
    WriteResult save(int kflg, bool heldCompleted = false, const QString &kioureki = QStringLiteral("高血圧"))
    {
        db::Query q(conn());
        // The way comes from the stored KFLG, not from what the caller held: a version completed
        // elsewhere in the meantime makes a plain save supersede it (see SaveWays).
        const SaveWay way = summ::ChooseSaveWay(summ::ReadCurrentKflg(q, 10), heldCompleted);
        return summ::WriteSummary(conn(), entered(kflg, kioureki), way, QStringLiteral("nurse1"));
    }
    WriteResult remove()
    {
        db::Query q(conn());
        const std::optional<int> k = summ::ReadCurrentKflg(q, 10);
        // The delete is told whether the current version is completed; no current version counts
        // as not completed.
        return summ::RemoveSummary(conn(), 10, k && *k == 1, QStringLiteral("admin"));
    }
};

TEST_F(SummaryStore, StatesFromSaveAndDelete)
{
    // rowsAfter is the whole table as versions() gives it: one RNO:NKBN:KFLG triple per row,
    // separated by spaces, in the same field order as rowsBefore.
    struct Step {
        const char *name;
        enum { Save, Delete } action;
        int kflg;  // of the save
        const char *rowsAfter;
    };
    struct Case {
        const char *name;
        QList<std::array<int, 3>> rowsBefore;  // RNO, NKBN, KFLG
        QList<Step> steps;
    };
    // In the first case, "corrected" saves over the completed row 1:1:1; the stored KFLG 1 makes
    // this a supersede, so row 1 gets NKBN 2 and a new row 2 is inserted as 2:1:1. Deleting a
    // completed row sets its NKBN to 3 instead of removing it, and that RNO stays taken.
    const Case cases[] = {
        {"first save, again in place, then completed, then an administrator's correction",
         {},
         {{"first save", Step::Save, 0, "1:1:0"},
          {"again", Step::Save, 0, "1:1:0"},
          {"completed", Step::Save, 1, "1:1:1"},
          {"corrected", Step::Save, 1, "1:2:1 2:1:1"},
          {"corrected back to in progress", Step::Save, 0, "1:2:1 2:2:1 3:1:0"}}},
        {"deleting one in progress removes only it", {{1, 2, 1}, {2, 1, 0}}, {{"delete", Step::Delete, 0, "1:2:1"}}},
        {"deleting a completed one marks it deleted", {{1, 1, 1}}, {{"delete", Step::Delete, 0, "1:3:1"}}},
        {"after a delete the next save takes the next number",
         {{1, 3, 1}},
         {{"save", Step::Save, 0, "1:3:1 2:1:0"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Emptying the table makes each case start from its own rowsBefore alone.
        exec(QStringLiteral("DELETE FROM \"RIV2\".\"D_SUMM\""));
        for (const auto &r : c.rowsBefore)
            version(10, r[0], r[1], r[2]);
        for (const Step &s : c.steps) {
            SCOPED_TRACE(s.name);
            // save is called without heldCompleted, so each way here comes only from the stored
            // KFLG.
            EXPECT_EQ(s.action == Step::Save ? save(s.kflg) : remove(), WriteResult::Done);
            EXPECT_EQ(versions(), QString::fromUtf8(s.rowsAfter));
            // A finished write, whether it succeeded or not, leaves no transaction open on the
            // connection.
            EXPECT_FALSE(conn().inTransaction());
        }
    }
}

TEST_F(SummaryStore, SaveWays)
{
    struct Case {
        const char *name;
        // The stored KFLG; nullopt when there is no current version.
        std::optional<int> kflg;
        bool held;
        SaveWay way;
    };
    const Case cases[] = {
        {"no current version", std::nullopt, false, SaveWay::Insert},
        {"no current version although held completed", std::nullopt, true, SaveWay::Insert},
        {"in progress", 0, false, SaveWay::Update},
        {"completed elsewhere meanwhile", 1, false, SaveWay::Supersede},
        {"held completed", 1, true, SaveWay::Supersede},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(summ::ChooseSaveWay(c.kflg, c.held), c.way);
    }
}

TEST_F(SummaryStore, OnlyAnAdministratorChangesACompletedSummary)
{
    struct Case {
        int kflg, rank;
        bool may;
    };
    // A completed summary (KFLG 1) can be changed only at rank 2; an in-progress one can be
    // changed at any of the three ranks.
    const Case cases[] = {{0, 0, true}, {0, 1, true}, {0, 2, true}, {1, 0, false}, {1, 1, false}, {1, 2, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "KFLG " << c.kflg << " rank " << c.rank);
        EXPECT_EQ(summ::MayChangeSummary(c.kflg, c.rank), c.may);
    }
}

TEST_F(SummaryStore, AFailedWriteLeavesTheRowsAsBefore)
{
    struct Case {
        const char *name;
        QList<std::array<int, 3>> rowsBefore;
        // refuseSummary is given this kind of statement, and allowSummary lifts the refusal after
        // the check.
        const char *refused;  // the statement kind that fails
        bool completedSave;
        WriteResult result;
        const char *rows;
    };
    const Case cases[] = {
        {"insert", {}, "INSERT", false, WriteResult::WriteFailed, ""},
        {"update", {{1, 1, 0}}, "UPDATE", false, WriteResult::WriteFailed, "1:1:0"},
        {"supersede: marking the old version", {{1, 1, 1}}, "UPDATE", true, WriteResult::RetireFailed, "1:1:1"},
        {"supersede: inserting the successor", {{1, 1, 1}}, "INSERT", true, WriteResult::WriteFailed, "1:1:1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("DELETE FROM \"RIV2\".\"D_SUMM\""));
        for (const auto &r : c.rowsBefore)
            version(10, r[0], r[1], r[2]);
        refuseSummary(QString::fromLatin1(c.refused));
        // completedSave sets both KFLG 1 and heldCompleted; over a completed row that gives
        // Supersede, and over an empty table it gives Insert.
        EXPECT_EQ(save(c.completedSave ? 1 : 0, c.completedSave), c.result);
        EXPECT_EQ(versions(), QString::fromUtf8(c.rows));
        EXPECT_FALSE(conn().inTransaction());
        allowSummary(QString::fromLatin1(c.refused));
        // Once the statement is allowed again, the same save succeeds, so the failure left nothing
        // behind that blocks a retry.
        EXPECT_EQ(save(c.completedSave ? 1 : 0, c.completedSave), WriteResult::Done);
    }
}

TEST_F(SummaryStore, AnInsertNeverMakesASecondCurrentVersion)
{
    version(10, 1, 1, 0);
    // Calling Insert directly skips ChooseSaveWay; while in-progress row 1 exists, the write fails
    // instead of adding a second current version.
    EXPECT_EQ(summ::WriteSummary(conn(), entered(0), SaveWay::Insert, QStringLiteral("nurse1")),
              WriteResult::WriteFailed);
    EXPECT_EQ(versions(), QStringLiteral("1:1:0"));
}

TEST_F(SummaryStore, AnUpdateOfAVersionDeletedMeanwhileFails)
{
    // On an empty table, Update finds no row to change and fails instead of inserting one.
    EXPECT_EQ(summ::WriteSummary(conn(), entered(0), SaveWay::Update, QStringLiteral("nurse1")), WriteResult::WriteFailed);
    EXPECT_EQ(versions(), QString());
}

TEST_F(SummaryStore, AuditColumns)
{
    ASSERT_EQ(save(0), WriteResult::Done);
    // The first insert sets INSUSERID and INSDTM and leaves UPDUSERID NULL, shown here as '-'.
    EXPECT_EQ(scalar(QStringLiteral("SELECT \"INSUSERID\" || '|' || COALESCE(\"UPDUSERID\", '-') || '|' || (\"INSDTM\" IS NOT NULL)"
                                    " || '|' || TO_CHAR(\"SDTE\", 'YYYY-MM-DD HH24:MI') FROM \"RIV2\".\"D_SUMM\"")),
              QStringLiteral("nurse1|-|true|2024-05-20 00:00"));
    ASSERT_EQ(save(1), WriteResult::Done);
    // Saving KFLG 1 updates row 1 in place and sets its UPDUSERID; the held-completed save then
    // marks row 1 again and inserts row 2 with no UPDUSERID.
    ASSERT_EQ(save(1, true), WriteResult::Done);
    EXPECT_EQ(scalar(QStringLiteral("SELECT string_agg(\"RNO\" || '|' || COALESCE(\"UPDUSERID\", '-') || '|' || \"INSUSERID\", ' '"
                                    " ORDER BY \"RNO\") FROM \"RIV2\".\"D_SUMM\"")),
              QStringLiteral("1|nurse1|nurse1 2|-|nurse1"));
}

TEST_F(SummaryStore, WardStaffOnTheCreatedDate)
{
    using testsupport::insertRow;
    // Two assignment rows of one nurse covering the day: listed twice.
    staff(2, QString(), 1, 1, QStringLiteral("2023-01-01"), QStringLiteral("2024-12-31"));
    // Ended before the day, and starting after it.
    staff(4, QStringLiteral("看護 四郎"), 0, 1, QStringLiteral("2023-01-01"), QStringLiteral("2024-05-19"));
    // Staff 5 is left out because the assignment starts the day after.
    staff(5, QStringLiteral("看護 五郎"), 0, 1, QStringLiteral("2024-05-21"));
    // A deleted staff member.
    insertRow(conn(), QStringLiteral("M_SHOKU"),
              {{QStringLiteral("SHOCD"), 6}, {QStringLiteral("RNO"), 1}, {QStringLiteral("ACTKBN"), 1},
               {QStringLiteral("SHONM"), QStringLiteral("削除 六郎")}, {QStringLiteral("SORT"), 0},
               {QStringLiteral("DELKBN"), 1}});
    // Staff 6 has an assignment covering the day but is marked deleted, and appears in no list.
    staff(6, QString(), 0, 1, QStringLiteral("2024-01-01"));
    struct Case {
        const char *name;
        int ward;
        QDate day;
        const char *list;
    };
    // The 19th lists staff 4 because an assignment's end date counts as covered; ward 0 has no
    // staff.
    const Case cases[] = {
        {"ward 1 on the 20th", 1, QDate(2024, 5, 20), "2 2 1"},
        {"ward 1 on the 19th, last day of an assignment", 1, QDate(2024, 5, 19), "4 2 2 1"},
        {"ward 2", 2, QDate(2024, 5, 20), "3"},
        {"no ward", 0, QDate(2024, 5, 20), ""},
    };
    db::Query q(conn());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QStringList codes;
        for (const summ::TStaffItem &s : summ::LoadWardStaff(q, c.ward, c.day))
            codes << QString::number(s.SHOCD);
        EXPECT_EQ(codes.join(QLatin1Char(' ')), QString::fromLatin1(c.list));
    }
}

}  // namespace
}  // namespace summarytest
