// The admission-event import: the line tests, the event decision in file
// order and its writes, checked on the stay rows afterwards; the rollback
// when re-fitting fails and when another workstation holds the stay.

#include "FrmImpNTdataU.h"
#include "ImportFixture.h"
#include "Seed.h"

namespace {

using testsupport::Stay;

// Reads the stay rows of D_NTDATA (NKBN 1) in NTKNO order, with both times as text, so that one
// row compares as one pipe-joined string. The order of fields is NTKNO, NNTKNO, ID, NYUKBN,
// TAIKBN, NYUDTM, TAIDTM, BYOCD, ROOMNO, KACD, JOGAI, BKSYU, BIKO, DKBN, ZAIKBN. For example, the
// line "100,0,1,101,2,2024/3/20 9:00,3,1,入院,," reads back as "1|1|100|1|0|2024-03-20
// 09:00:00|-|1|101|2|1|3|入院|0|0": the file's kind goes to BKSYU, its exclusion to JOGAI and its
// note to BIKO, and an empty end or note shows as "-".
const QString kRows = QStringLiteral(
    "SELECT \"NTKNO\", \"NNTKNO\", \"ID\", \"NYUKBN\", \"TAIKBN\", TO_CHAR(\"NYUDTM\",'YYYY-MM-DD HH24:MI:SS'),"
    " TO_CHAR(\"TAIDTM\",'YYYY-MM-DD HH24:MI:SS'), \"BYOCD\", \"ROOMNO\", \"KACD\", \"JOGAI\", \"BKSYU\", \"BIKO\","
    " \"DKBN\", \"ZAIKBN\" FROM \"RIV2\".\"D_NTDATA\" WHERE \"NKBN\" = 1 ORDER BY \"NTKNO\"");

// The header names the file's 11 items in the order the dialog expects them.
const QString kHeader = QStringLiteral("患者番号,入退区分,病棟,病室,診療科,日時,種別,除外,備考,死亡,退院先");
// Maps each item to the file column of the same position.
const QVector<int> kAll{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
// Maps the note item to 0 and every other item to its own column, so the note is not taken from
// the file.
const QVector<int> kNoNote{1, 2, 3, 4, 5, 6, 7, 8, 0, 10, 11};

class AdmissionImportTest : public csvtest::ImportTest {
protected:
    // Seeds ward 1 with room 101 and ward 2 with room 201, departments 1 and 2, and patients 100
    // and 200. The line tests rely on room 201 not belonging to ward 1, and on ward 9 and
    // department 7 not existing.
    void SetUp() override
    {
        ImportTest::SetUp();
        exec(QStringLiteral("DELETE FROM \"RIV2\".\"M_BYOTO\""));
        exec(QStringLiteral("DELETE FROM \"RIV2\".\"M_ROOM\""));
        exec(QStringLiteral("DELETE FROM \"RIV2\".\"M_KA\""));
        testsupport::insertWard(conn(), 1, QStringLiteral("東病棟"));
        testsupport::insertWard(conn(), 2, QStringLiteral("西病棟"));
        testsupport::insertRoom(conn(), 1, 101, QStringLiteral("101"));
        testsupport::insertRoom(conn(), 2, 201, QStringLiteral("201"));
        testsupport::insertDept(conn(), 1, QStringLiteral("内科"), QStringLiteral("内"));
        testsupport::insertDept(conn(), 2, QStringLiteral("外科"), QStringLiteral("外"));
        testsupport::insertPatient(conn(), 100, QStringLiteral("やまだ"), QStringLiteral("山田"));
        testsupport::insertPatient(conn(), 200, QStringLiteral("すずき"), QStringLiteral("鈴木"));
    }
    // Runs the file; returns the log.
    // Runs the file after a header line naming its 11 columns.
    QStringList import(const QStringList &lines, const QVector<int> &cols = kAll)
    {
        const QString path = writeCsv(QStringLiteral("nt.csv"), QStringList{kHeader} + lines);
        TFrmImpNTdata d;
        d.InitImportForm();
        // The true ticks the header box, so kHeader is skipped and the first data line is numbered
        // 1 in the log.
        choose(d, path, cols, true);
        run(d);
        // FstrlLog is the per-line error log, and it is empty when every line passed.
        return d.FstrlLog;
    }
    QStringList rows() { return testsupport::rowsOf(conn(), kRows, QStringLiteral("-")); }
};

// One line that fails exactly one check; name labels a failing case in the test output.
struct LineCase {
    const char *name;
    QString line;
    QString log;
};

TEST_F(AdmissionImportTest, LineTestsOneRowPerLogText)
{
    // Patient 300 exists but has DELKBN 1, so it must be reported with the same text as the
    // unknown patient 999.
    testsupport::insertRow(conn(), QStringLiteral("M_KANJA"),
                           {{QStringLiteral("ID"), 300}, {QStringLiteral("RNO"), 1}, {QStringLiteral("ACTKBN"), 1},
                            {QStringLiteral("NAME"), QStringLiteral("削除")}, {QStringLiteral("DELKBN"), 1}});
    // 101 characters, long enough to be refused; the log echoes the whole value back.
    const QString note101 = QString(101, QChar(u'あ'));
    // An empty room field echoes empty brackets, and a line of only 8 fields logs the shortage
    // without echoing any value.
    const LineCase cases[] = {
        {"patient not a number", QStringLiteral("A1,0,1,101,1,2024/4/1,0,0,,,"), QStringLiteral("1件目の患者番号が数値ではありません。（A1）")},
        {"patient zero", QStringLiteral("0,0,1,101,1,2024/4/1,0,0,,,"), QStringLiteral("1件目の患者番号が不正です。（0）")},
        {"patient unknown", QStringLiteral("999,0,1,101,1,2024/4/1,0,0,,,"), QStringLiteral("1件目の患者番号が存在しない患者番号です。（999）")},
        {"patient deleted", QStringLiteral("300,0,1,101,1,2024/4/1,0,0,,,"), QStringLiteral("1件目の患者番号が存在しない患者番号です。（300）")},
        {"in/out", QStringLiteral("100,2,1,101,1,2024/4/1,0,0,,,"), QStringLiteral("1件目の入退区分が不正です。（2）")},
        {"ward not a number", QStringLiteral("100,0,東,101,1,2024/4/1,0,0,,,"), QStringLiteral("1件目の病棟コードが数値ではありません。（東）")},
        {"ward unknown", QStringLiteral("100,0,9,101,1,2024/4/1,0,0,,,"), QStringLiteral("1件目の病棟コードが登録されていない病棟コードです。（9）")},
        {"room not a number", QStringLiteral("100,0,1,,1,2024/4/1,0,0,,,"), QStringLiteral("1件目の病室コードが数値ではありません。（）")},
        {"room of another ward", QStringLiteral("100,0,1,201,1,2024/4/1,0,0,,,"), QStringLiteral("1件目の病室コードが登録されていない病室コードです。（201）")},
        {"department not a number", QStringLiteral("100,0,1,101,x,2024/4/1,0,0,,,"), QStringLiteral("1件目の診療科コードが数値ではありません。（x）")},
        {"department unknown", QStringLiteral("100,0,1,101,7,2024/4/1,0,0,,,"), QStringLiteral("1件目の診療科コードが登録されていない診療科コードです。（7）")},
        {"date invalid", QStringLiteral("100,0,1,101,1,2024/2/30 10:00,0,0,,,"), QStringLiteral("1件目の入退日時が不正です。（2024/2/30 10:00）")},
        {"kind", QStringLiteral("100,0,1,101,1,2024/4/1,4,0,,,"), QStringLiteral("1件目の評価種別が不正です。（4）")},
        {"exclusion", QStringLiteral("100,0,1,101,1,2024/4/1,0,2,,,"), QStringLiteral("1件目の除外区分が不正です。（2）")},
        {"note too long", QStringLiteral("100,0,1,101,1,2024/4/1,0,0,") + note101 + QStringLiteral(",,"),
         QStringLiteral("1件目の備考が長すぎます。（") + note101 + QStringLiteral("）")},
        {"short line", QStringLiteral("100,0,1,101,1,2024/4/1,0,0"), QStringLiteral("1件目の項目数が不足しています。")},
    };
    // Nothing is deleted between cases, so the empty table after each case also shows that no
    // earlier case wrote a row.
    for (const LineCase &c : cases) {
        EXPECT_EQ(import({c.line}), QStringList{c.log}) << c.name;
        EXPECT_TRUE(rows().isEmpty()) << c.name;
    }
}

// stays are inserted before the run, cols is the item mapping, log is the expected error log and
// rows the expected stay rows afterwards.
struct EventCase {
    const char *name;
    QList<Stay> stays;
    QStringList lines;
    QVector<int> cols;
    QStringList log;
    QStringList rows;
};

TEST_F(AdmissionImportTest, EventsDecidedInFileOrder)
{
    // In the expected rows the fifth field is 0 for an open stretch, 2 for one closed by a
    // transfer and 1 for one closed by a discharge; closed was ended with 1.
    const Stay open = Stay(1, 100, QStringLiteral("2024-03-20 09:00")).chain(1);
    Stay closed = Stay(1, 100, QStringLiteral("2024-03-01 09:00")).chain(1).ends(QStringLiteral("2024-03-10 15:30:00"), 1);
    // The row of the untouched open stretch, expected whenever a case must leave it as it was.
    const QString r1Open = QStringLiteral("1|1|100|1|0|2024-03-20 09:00:00|-|1|101|1|0|0|-|0|0");
    // A transfer at 10:00 closes the open stretch at 09:59:59 and adds NTKNO 2 under the same stay
    // (second field 1) with NYUKBN 2. An in line a minute after a closed stretch instead starts
    // stay 2 with NYUKBN 1. The stored destination is ten times the file's value: 99 becomes 990
    // and 3 becomes 30. The invalid 8 is logged, yet the discharge is still written with 0. The
    // closed stretch refuses in lines at both its start and its end minute.
    const EventCase cases[] = {
        {"admission", {}, {QStringLiteral("100,0,1,101,2,2024/3/20 9:00,3,1,入院,,")}, kAll, {},
         {QStringLiteral("1|1|100|1|0|2024-03-20 09:00:00|-|1|101|2|1|3|入院|0|0")}},
        {"seconds dropped", {}, {QStringLiteral("100,0,1,101,1,2024/3/20 9:00:45,0,0,,,")}, kAll, {},
         {r1Open}},
        {"transfer closes at 09:59:59", {open}, {QStringLiteral("100,0,2,201,1,2024/4/1 10:00,0,0,,,")}, kAll, {},
         {QStringLiteral("1|1|100|1|2|2024-03-20 09:00:00|2024-04-01 09:59:59|1|101|1|0|0|-|0|0"),
          QStringLiteral("2|1|100|2|0|2024-04-01 10:00:00|-|2|201|1|0|0|-|0|0")}},
        {"identical transfer skipped", {open}, {QStringLiteral("100,0,1,101,1,2024/4/1 10:00,0,0,,,")}, kNoNote, {},
         {r1Open}},
        {"same place, note differs", {open}, {QStringLiteral("100,0,1,101,1,2024/4/1 10:00,0,0,注記,,")}, kAll, {},
         {QStringLiteral("1|1|100|1|2|2024-03-20 09:00:00|2024-04-01 09:59:59|1|101|1|0|0|-|0|0"),
          QStringLiteral("2|1|100|2|0|2024-04-01 10:00:00|-|1|101|1|0|0|注記|0|0")}},
        {"rerun of a transfer", {open}, {QStringLiteral("100,0,2,201,1,2024/4/1 10:00,0,0,,,"),
                                          QStringLiteral("100,0,2,201,1,2024/4/1 10:00,0,0,,,")}, kAll,
         {QStringLiteral("2件目は既に同一患者、同一日時の入院情報が存在します。")},
         {QStringLiteral("1|1|100|1|2|2024-03-20 09:00:00|2024-04-01 09:59:59|1|101|1|0|0|-|0|0"),
          QStringLiteral("2|1|100|2|0|2024-04-01 10:00:00|-|2|201|1|0|0|-|0|0")}},
        {"discharge without stay", {}, {QStringLiteral("100,1,1,101,1,2024/4/1 10:00,0,0,,,")}, kAll,
         {QStringLiteral("1件目は入退区分が退院でありながら入院中患者ではありません。")}, {}},
        {"in line at the closed stretch's end minute", {closed}, {QStringLiteral("100,0,1,101,1,2024/3/10 15:30,0,0,,,")}, kAll,
         {QStringLiteral("1件目は既に入院期間の情報が存在する期間の入院日時が指定されています。")},
         {QStringLiteral("1|1|100|1|1|2024-03-01 09:00:00|2024-03-10 15:30:00|1|101|1|0|0|-|0|0")}},
        {"in line at the closed stretch's start minute", {closed}, {QStringLiteral("100,0,1,101,1,2024/3/1 9:00,0,0,,,")}, kAll,
         {QStringLiteral("1件目は既に入院期間の情報が存在する期間の入院日時が指定されています。")},
         {QStringLiteral("1|1|100|1|1|2024-03-01 09:00:00|2024-03-10 15:30:00|1|101|1|0|0|-|0|0")}},
        {"in line a minute after the closed stretch", {closed}, {QStringLiteral("100,0,1,101,1,2024/3/10 15:31,0,0,,,")}, kAll, {},
         {QStringLiteral("1|1|100|1|1|2024-03-01 09:00:00|2024-03-10 15:30:00|1|101|1|0|0|-|0|0"),
          QStringLiteral("2|2|100|1|0|2024-03-10 15:31:00|-|1|101|1|0|0|-|0|0")}},
        {"in line before the open stretch", {open}, {QStringLiteral("100,0,1,101,1,2024/3/15 10:00,0,0,,,")}, kAll,
         {QStringLiteral("1件目は入院中患者の入院日時より前の日時が指定されています。")}, {r1Open}},
        {"discharge at the open stretch's start minute", {open}, {QStringLiteral("100,1,1,101,1,2024/3/20 9:00,0,0,,,")}, kAll,
         {QStringLiteral("1件目は既に同一患者、同一日時の入院情報が存在します。")}, {r1Open}},
        {"discharge 99 and death", {open}, {QStringLiteral("100,1,1,101,1,2024/3/25 14:00,0,0,退院,1,99")}, kAll, {},
         {QStringLiteral("1|1|100|1|1|2024-03-20 09:00:00|2024-03-25 14:00:00|1|101|1|0|0|退院|1|990")}},
        {"discharge destination 8 logged and stored as 0", {open}, {QStringLiteral("100,1,1,101,1,2024/3/25 14:00,0,0,,0,8")}, kAll,
         {QStringLiteral("1件目の退院先区分が不正です。（8）")},
         {QStringLiteral("1|1|100|1|1|2024-03-20 09:00:00|2024-03-25 14:00:00|1|101|1|0|0|-|0|0")}},
        {"discharge with an empty destination", {open}, {QStringLiteral("100,1,1,101,1,2024/3/25 14:00,0,0,,,")}, kAll, {},
         {QStringLiteral("1|1|100|1|1|2024-03-20 09:00:00|2024-03-25 14:00:00|1|101|1|0|0|-|0|0")}},
        {"destination and death on an in line ignored", {}, {QStringLiteral("100,0,1,101,1,2024/3/20 9:00,0,0,,1,8")}, kAll, {},
         {r1Open}},
        {"whole stay in one file", {}, {QStringLiteral("100,0,1,101,1,2024/3/20 9:00,0,0,,,"),
                                         QStringLiteral("100,0,2,201,1,2024/3/22 13:00,0,0,,,"),
                                         QStringLiteral("100,1,2,201,1,2024/3/30 11:00,0,0,,,3")}, kAll, {},
         {QStringLiteral("1|1|100|1|2|2024-03-20 09:00:00|2024-03-22 12:59:59|1|101|1|0|0|-|0|0"),
          QStringLiteral("2|1|100|2|1|2024-03-22 13:00:00|2024-03-30 11:00:00|2|201|1|0|0|-|0|30")}},
    };
    // Each case starts from an empty stay table plus its own seeded stays, so the cases do not see
    // one another's writes.
    for (const EventCase &c : cases) {
        exec(QStringLiteral("DELETE FROM \"RIV2\".\"D_NTDATA\""));
        for (const Stay &s : c.stays)
            testsupport::insertStay(conn(), s);
        EXPECT_EQ(import(c.lines, c.cols), c.log) << c.name;
        EXPECT_EQ(rows(), c.rows) << c.name;
    }
}

TEST_F(AdmissionImportTest, DischargeWithoutNoteColumnKeepsTheRemark)
{
    Stay s = Stay(1, 100, QStringLiteral("2024-03-20 09:00")).chain(1);
    testsupport::insertStay(conn(), s);
    // Gives the open stretch a remark and nonzero TKKBN, JRIYU and JOGAI, so the discharge can be
    // seen to leave them alone.
    exec(QStringLiteral("UPDATE \"RIV2\".\"D_NTDATA\" SET \"BIKO\" = '紹介', \"TKKBN\" = 1, \"JRIYU\" = 2, \"JOGAI\" = 1"));
    // With kNoNote the empty note column is not read, so BIKO keeps its remark. JOGAI also stays 1
    // although the line's exclusion field is 0, while TAIKBN becomes 1 and UPDUSERID takes the
    // fixture's user.
    EXPECT_TRUE(import({QStringLiteral("100,1,1,101,1,2024/3/25 14:00,0,0,,,")}, kNoNote).isEmpty());
    EXPECT_EQ(testsupport::rowsOf(conn(),
                                  QStringLiteral("SELECT \"BIKO\", \"TAIKBN\", \"TKKBN\", \"JRIYU\", \"JOGAI\", \"UPDUSERID\""
                                                 " FROM \"RIV2\".\"D_NTDATA\""),
                                  QStringLiteral("-")),
              QStringList{QStringLiteral("紹介|1|1|2|1|admin")});
}

TEST_F(AdmissionImportTest, LatestOpenStretchIsTheOneClosed)
{
    // Two open stretches of patient 100 in different stays, the second starting later.
    testsupport::insertStay(conn(), Stay(1, 100, QStringLiteral("2024-03-01 09:00")).chain(1));
    testsupport::insertStay(conn(), Stay(2, 100, QStringLiteral("2024-03-10 09:00")).chain(2));
    // The discharge closes only NTKNO 2, the stretch with the latest start, and NTKNO 1 stays open
    // with TAIKBN 0.
    EXPECT_TRUE(import({QStringLiteral("100,1,1,101,1,2024/3/20 10:00,0,0,,,")}).isEmpty());
    EXPECT_EQ(testsupport::rowsOf(conn(),
                                  QStringLiteral("SELECT \"NTKNO\", \"TAIKBN\" FROM \"RIV2\".\"D_NTDATA\" ORDER BY \"NTKNO\""),
                                  QStringLiteral("-")),
              (QStringList{QStringLiteral("1|0"), QStringLiteral("2|1")}));
}

TEST_F(AdmissionImportTest, TransferMovesLaterEvaluationsToTheNewStretch)
{
    testsupport::insertStay(conn(), Stay(1, 100, QStringLiteral("2024-03-20 09:00")).chain(1));
    // The evaluation is dated 2024-04-02, after the transfer time of 2024-04-01 10:00, so it must
    // end up on the new stretch NTKNO 2.
    testsupport::Evaluation e(1, 1, 0, 1, QStringLiteral("2024-04-02 10:00"));
    e.SHOCD = 1;
    testsupport::insertEvaluation(conn(), e);
    EXPECT_TRUE(import({QStringLiteral("100,0,2,201,1,2024/4/1 10:00,0,0,,,")}).isEmpty());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM \"RIV2\".\"D_INPDT\" WHERE \"NKBN\" = 1 AND \"NTKNO\" = 2")), 1);
}

TEST_F(AdmissionImportTest, ReassignErrorRollsTheFileBack)
{
    // A broken chain: an evaluation lies in the gap between two stretches.
    testsupport::insertStay(conn(), Stay(1, 100, QStringLiteral("2024-03-01 09:00")).chain(1).ends(QStringLiteral("2024-03-10 10:00"), 2));
    // The evaluation of 2024-03-12 falls after stretch 1's end on 03-10 and before stretch 2's
    // start on 03-15, so no stretch can take it.
    testsupport::insertStay(conn(), Stay(2, 100, QStringLiteral("2024-03-15 09:00")).chain(1));
    testsupport::Evaluation e(1, 1, 0, 1, QStringLiteral("2024-03-12 10:00"));
    e.SHOCD = 1;
    testsupport::insertEvaluation(conn(), e);
    // Snapshot taken before the run, to show that the failed run leaves the stay rows exactly as
    // they were.
    const QStringList before = rows();
    // Patient 200 is admitted first; re-fitting 100's stay after the
    // discharge answers "ERROR".
    import({QStringLiteral("200,0,1,101,1,2024/3/21 9:00,0,0,,,"), QStringLiteral("100,1,1,101,1,2024/3/25 14:00,0,0,,,")});
    // Patient 200's admission, written before the failing line, is gone as well: the whole file is
    // undone, not just the line that failed.
    EXPECT_EQ(ui.messages.last().text, QStringLiteral("更新に失敗しました。"));
    EXPECT_EQ(rows(), before);
    // Guards the comparison above, so that it cannot pass on an empty table.
    EXPECT_EQ(before.size(), 2);
    EXPECT_FALSE(conn().inTransaction());
    QString saved;
    // A failed run does not store the file path under IMPNTDATA/NTDATAFILE.
    ReadIniStr(QStringLiteral("IMPNTDATA"), QStringLiteral("NTDATAFILE"), saved);
    EXPECT_TRUE(saved.isEmpty());
}

TEST_F(AdmissionImportTest, StayHeldByAnotherWorkstationRollsBackWithTheLockMessage)
{
    testsupport::insertStay(conn(), Stay(1, 100, QStringLiteral("2024-03-20 09:00")).chain(1));
    // The second connection's open transaction holds stay row 1 with FOR UPDATE while the import
    // runs on the main connection.
    auto other = secondConnection();
    other->beginTrans();
    db::Query q(*other);
    q.add(QStringLiteral("SELECT * FROM \"RIV2\".\"D_NTDATA\" WHERE \"NTKNO\" = 1 FOR UPDATE"));
    q.open();
    import({QStringLiteral("200,0,1,101,1,2024/3/21 9:00,0,0,,,"), QStringLiteral("100,0,2,201,1,2024/4/1 10:00,0,0,,,")});
    // The lock is released only after import returns, so the import has to give up on the held row
    // rather than wait for it.
    other->rollbackTrans();
    EXPECT_EQ(ui.messages.last().text,
              QStringLiteral("この入院情報又は必要度評価を他で使用中のためロックされています。現在更新できません。"));
    // Only the seeded row remains, so patient 200's admission, written earlier in the run, was
    // rolled back too.
    EXPECT_EQ(rows(), QStringList{QStringLiteral("1|1|100|1|0|2024-03-20 09:00:00|-|1|101|1|0|0|-|0|0")});
}

// The re-fitting after a transfer or discharge decides the valid marks of
// every stretch of the stay: an evaluation of an earlier stretch being
// deleted elsewhere holds the import back as well.
TEST_F(AdmissionImportTest, EvaluationOfAnEarlierStretchHeldRollsBackWithTheLockMessage)
{
    // Stretch 1 was closed by a transfer at 08:59:59 and stretch 2 opened at 09:00 in the same
    // stay; the evaluation of 03-05 lies in stretch 1.
    testsupport::insertStay(conn(), Stay(1, 100, QStringLiteral("2024-03-01 09:00")).chain(1).ends(QStringLiteral("2024-03-10 08:59:59"), 2));
    testsupport::insertStay(conn(), Stay(2, 100, QStringLiteral("2024-03-10 09:00")).chain(1));
    testsupport::Evaluation e(1, 1, 0, 1, QStringLiteral("2024-03-05 10:00"));
    e.SHOCD = 1;
    testsupport::insertEvaluation(conn(), e);
    const QStringList before = rows();
    // Joins the key fields of every evaluation into one string, so that any change of stretch,
    // kind or ACTKBN during the failed run shows up.
    const QString evaluations = QStringLiteral("SELECT string_agg(\"INPKNO\"||'/'||\"RNO\"||'/'||\"NTKNO\"||'/'||\"NKBN\"||'/'||\"ACTKBN\", ' ')"
                                               " FROM \"RIV2\".\"D_INPDT\"");
    const QString evaluationsBefore = scalar(evaluations);
    // Both a transfer and a discharge of patient 100 trigger the re-fitting; each is tried with
    // evaluation 1 held by another connection.
    for (const QString &line : {QStringLiteral("100,0,2,201,1,2024/4/1 10:00,0,0,,,"), QStringLiteral("100,1,1,101,1,2024/4/1 10:00,0,0,,,")}) {
        SCOPED_TRACE(line.toStdString());
        // A fresh connection and transaction for each line, rolled back once the import has
        // returned.
        auto other = secondConnection();
        other->beginTrans();
        db::Query q(*other);
        q.add(QStringLiteral("SELECT * FROM \"RIV2\".\"D_INPDT\" WHERE \"INPKNO\" = 1 FOR UPDATE"));
        q.open();
        import({line});
        other->rollbackTrans();
        EXPECT_EQ(ui.messages.last().text,
                  QStringLiteral("この入院情報又は必要度評価を他で使用中のためロックされています。現在更新できません。"));
        EXPECT_EQ(rows(), before);
        EXPECT_EQ(scalar(evaluations), evaluationsBefore);
        EXPECT_FALSE(conn().inTransaction());
    }
}

TEST_F(AdmissionImportTest, HeaderLineIsNotCounted)
{
    const QString path = writeCsv(QStringLiteral("h.csv"), {kHeader, QStringLiteral("100,0,1,101,1,2024/3/20 9:00,0,0,,,"),
                                                           QStringLiteral("200,0,1,101,1,2024/3/20 9:00,9,0,,,")});
    TFrmImpNTdata d;
    d.InitImportForm();
    choose(d, path, kAll, false);
    run(d);
    EXPECT_EQ(d.FstrlLog, (QStringList{QStringLiteral("1件目の患者番号が数値ではありません。（患者番号）"),
                                       QStringLiteral("3件目の評価種別が不正です。（9）")}));
    // Removes patient 100's admission, so that the second run is not refused as a repeat of the
    // same patient and time.
    exec(QStringLiteral("DELETE FROM \"RIV2\".\"D_NTDATA\""));
    d.cbHead->setChecked(true);
    run(d);
    EXPECT_EQ(d.FstrlLog, (QStringList{QStringLiteral("2件目の評価種別が不正です。（9）")}));
}

}  // namespace
