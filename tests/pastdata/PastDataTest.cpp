// Moving old evaluations out to the B_ tables and back: the two screens, the
// rows that travel, all-or-nothing failures and the numbering that stays
// above every moved-out number.

#include "CoreDbTest.h"
#include "FrmBackDataU.h"
#include "FrmMainMenuU.h"
#include "FrmMsgU.h"
#include "FrmRestoreDataU.h"
#include "PastDataStore.h"
#include "SaveEvalU.h"
#include "Seed.h"
#include "ui/Ui.h"
#include "widgets/WakuLabel.h"

#include <QDateEdit>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <cstdio>

using namespace testsupport;

namespace {

// Fixture over the core database: each test gets a fresh UiScript for the screens' messages and
// reads the server's date, from which expected presets and cut-offs are derived.
class PastDataTest : public CoreDbTest {
protected:
    void SetUp() override
    {
        CoreDbTest::SetUp();
        ui = std::make_unique<UiScript>();
        // The server's NOW() as formatted in the session's time zone, so expectations follow the
        // database clock rather than the workstation's.
        serverToday = QDate::fromString(scalar(QStringLiteral("SELECT TO_CHAR(NOW(),'YYYY-MM-DD')")), Qt::ISODate);
    }
    void TearDown() override
    {
        // The UiScript is released before the base teardown.
        ui.reset();
        CoreDbTest::TearDown();
    }

    // One evaluation version with a basis row and two sub-item rows of its
    // own version; the values tell the rows apart.
    void addEval(int inpkno, int rno, int nkbn, const QString &ndtm, bool withSubRows = true)
    {
        // Versions of one evaluation share its number and differ in RNO; the tests treat NKBN 1 as
        // the current version and 2 as superseded.
        Evaluation e(inpkno, 10 + inpkno, 0, nkbn == 1 ? 1 : 0, ndtm);
        e.RNO = rno;
        e.NKBN = nkbn;
        e.SHOCD = 7;
        // A01 carries the version and B03 the evaluation number modulo 3; for evaluation 4 version
        // 2 they are 2 and 1.
        e.item("A01", rno);
        e.item("B03", inpkno % 3);
        e.item("C02", 1);
        e.INSDTM = QStringLiteral("2019-04-01 08:00:00");
        insertEvaluation(conn(), e);
        // Without sub-rows only the D_INPDT row exists, as for evaluation 3 in the round trip and
        // the row written under a moved-out number in the restore collision test.
        if (!withSubRows)
            return;
        insertRow(conn(), QStringLiteral("D_INPDTK"),
                  Row{{QStringLiteral("INPKNO"), inpkno},
                      {QStringLiteral("RNO"), rno},
                      {QStringLiteral("NTKNO"), 10 + inpkno},
                      {QStringLiteral("NKBN"), nkbn},
                      {QStringLiteral("B01"), QStringLiteral("根拠%1-%2").arg(inpkno).arg(rno)},
                      {QStringLiteral("INSDTM"), QStringLiteral("2019-04-01 08:00:00")},
                      {QStringLiteral("INSUSERID"), QStringLiteral("admin")}});
        // Two sub-item rows per version, HYNO 10 and 20, so each full call adds one D_INPDT, one
        // D_INPDTK and two D_INPDTU rows; the later counts of 10 and 4 follow from this.
        for (int hyno : {10, 20})
            insertRow(conn(), QStringLiteral("D_INPDTU"),
                      Row{{QStringLiteral("INPKNO"), inpkno},
                          {QStringLiteral("BKSYU"), 0},
                          {QStringLiteral("AB"), 0},
                          {QStringLiteral("HYNO"), hyno},
                          {QStringLiteral("POS"), 1},
                          {QStringLiteral("RNO"), rno},
                          {QStringLiteral("NKBN"), nkbn},
                          {QStringLiteral("U01"), 1},
                          {QStringLiteral("U02"), hyno / 10},
                          {QStringLiteral("INSDTM"), QStringLiteral("2019-04-01 08:00:00")},
                          {QStringLiteral("INSUSERID"), QStringLiteral("admin")}});
    }

    // Every column of the rows of one family ("D_" or "B_"), by key.
    QStringList family(const QString &prefix)
    {
        // The three tables' rows in key order, parted by "--"; with all three empty the list is
        // just the two separators, as a fully restored B_ family reads.
        QStringList out;
        out << rowsOf(conn(), QStringLiteral("SELECT * FROM \"RIV2\".\"%1INPDT\" ORDER BY \"INPKNO\", \"RNO\"").arg(prefix),
                      QStringLiteral("NULL"));
        out << QStringLiteral("--");
        out << rowsOf(conn(),
                      QStringLiteral("SELECT * FROM \"RIV2\".\"%1INPDTU\" ORDER BY \"INPKNO\", \"RNO\", \"BKSYU\", \"AB\", \"HYNO\", \"POS\"")
                          .arg(prefix),
                      QStringLiteral("NULL"));
        out << QStringLiteral("--");
        out << rowsOf(conn(), QStringLiteral("SELECT * FROM \"RIV2\".\"%1INPDTK\" ORDER BY \"INPKNO\", \"RNO\"").arg(prefix),
                      QStringLiteral("NULL"));
        return out;
    }

    // Keys "INPKNO-RNO" of one table.
    QStringList keys(const QString &table)
    {
        // DISTINCT folds the two D_INPDTU rows of a version into one key; the outer query orders
        // by the numeric columns, so "10-1" sorts after "9-1" rather than as text.
        return rowsOf(conn(),
                      QStringLiteral("SELECT \"INPKNO\" || '-' || \"RNO\" FROM (SELECT DISTINCT \"INPKNO\", \"RNO\""
                                     " FROM \"RIV2\".\"%1\") K ORDER BY \"INPKNO\", \"RNO\"")
                          .arg(table),
                      QString());
    }

    QString lastMove()
    {
        // The CODE 11 row holds the last run's date and its cut-off; the expectations read one row
        // as run date, '|', cut-off, no row gives an empty string, and a second row would follow a
        // ';'.
        return rowsOf(conn(),
                      QStringLiteral("SELECT TO_CHAR(\"DTM1\",'YYYY-MM-DD'), TO_CHAR(\"DTM2\",'YYYY-MM-DD') FROM \"RIV2\".\"M_SYSTEM\" WHERE \"CODE\" = 11"),
                      QStringLiteral("NULL"))
            .join(QLatin1Char(';'));
    }

    // Runs the move screen with `cutOff`; true when it closed with OK.
    bool moveOut(const QDate &cutOff)
    {
        // The cut-off is set after show(), once the screen holds its preset; a refusal leaves the
        // dialog without the Accepted result.
        TFrmBackData f;
        f.show();
        f.dtpDte->setDate(cutOff);
        f.bbtnExec->click();
        return f.result() == QDialog::Accepted;
    }

    bool moveBack(const QDate &from, const QDate &to)
    {
        // Sets both range ends and runs; refusals such as an inverted range or an empty period
        // return false with a warning.
        TFrmRestoreData f;
        f.show();
        f.dtpDteF->setDate(from);
        f.dtpDteT->setDate(to);
        f.bbtnExec->click();
        return f.result() == QDialog::Accepted;
    }

    // Held through a pointer so TearDown can release it before the base teardown.
    std::unique_ptr<UiScript> ui;
    QDate serverToday;
};

}  // namespace

TEST_F(PastDataTest, ScreensAreOnTheMainMenu)
{
    // N10 and N11 are the main-menu keys for the move and restore screens.
    EXPECT_TRUE(IsMainMenuScreenRegistered(QStringLiteral("N10")));
    EXPECT_TRUE(IsMainMenuScreenRegistered(QStringLiteral("N11")));
}

TEST_F(PastDataTest, MoveScreenShowsTheLastMoveAndPresetsThreeYearsBack)
{
    {
        TFrmBackData f;
        f.show();
        // With no CODE 11 row in M_SYSTEM both last-run labels are blank.
        EXPECT_EQ(f.lblZJDte->text(), QString());
        EXPECT_EQ(f.lblZDte->text(), QString());
        // The preset is the last day three years back: for server year Y it reads 31 December of
        // Y−3; one step forward gives 1 January of Y−2, two back 30 December of Y−3.
        EXPECT_EQ(f.dtpDte->date(), QDate(serverToday.year() - 3, 12, 31));
        f.btnFAft->click();
        EXPECT_EQ(f.dtpDte->date(), QDate(serverToday.year() - 2, 1, 1));
        f.btnFBef->click();
        f.btnFBef->click();
        EXPECT_EQ(f.dtpDte->date(), QDate(serverToday.year() - 3, 12, 30));
        f.btnFToday->click();
        EXPECT_EQ(f.dtpDte->date(), serverToday);
    }
    // Once the row exists, DTM1 fills the last-run label and DTM2 the last cut-off label, each
    // written as year, month and day.
    exec(QStringLiteral("INSERT INTO \"RIV2\".\"M_SYSTEM\" (\"CODE\", \"DTM1\", \"DTM2\") VALUES (11, '2024-02-03', '2020-12-31')"));
    TFrmBackData f;
    f.show();
    EXPECT_EQ(f.lblZJDte->text(), QStringLiteral("2024年02月03日"));
    EXPECT_EQ(f.lblZDte->text(), QStringLiteral("2020年12月31日"));
}

TEST_F(PastDataTest, CutOffInTheCurrentYearIsRefusedLastDayOfLastYearAccepted)
{
    // Evaluation 2, dated today at 00:30, is a current version after the last-year cut-off, so the
    // accepted run below is not refused for leaving nothing.
    addEval(1, 1, 1, QStringLiteral("%1-12-31 10:00").arg(serverToday.year() - 1));
    addEval(2, 1, 1, serverToday.toString(Qt::ISODate) + QStringLiteral(" 00:30"));
    const QStringList before = family(QStringLiteral("D_"));

    struct Case {
        const char *name;
        QDate cutOff;
        bool accepted;
    };
    // Cut-offs within the current year, even its first day, are refused before anything moves or
    // is recorded.
    const Case cases[] = {
        {"today", serverToday, false},
        {"1 January", QDate(serverToday.year(), 1, 1), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ui->clear();
        EXPECT_FALSE(moveOut(c.cutOff));
        ASSERT_EQ(ui->messages.size(), 1);
        EXPECT_EQ(ui->messages[0].kind, Ui::Kind::Warning);
        EXPECT_EQ(ui->messages[0].caption, QStringLiteral("過去データ退避"));
        EXPECT_EQ(ui->messages[0].text, QStringLiteral("当年のデータは退避できません。"));
        EXPECT_EQ(family(QStringLiteral("D_")), before);
        EXPECT_EQ(lastMove(), QString());
    }

    ui->clear();
    // The last day of last year is the latest cut-off accepted: evaluation 1 moves, evaluation 2
    // stays, and the run records today and the cut-off.
    EXPECT_TRUE(moveOut(QDate(serverToday.year() - 1, 12, 31)));
    EXPECT_EQ(ui->texts(), QStringList{QStringLiteral("正常に退避しました。")});
    EXPECT_EQ(keys(QStringLiteral("B_INPDT")), QStringList{QStringLiteral("1-1")});
    EXPECT_EQ(keys(QStringLiteral("D_INPDT")), QStringList{QStringLiteral("2-1")});
    EXPECT_EQ(lastMove(), serverToday.toString(Qt::ISODate) + QStringLiteral("|%1-12-31").arg(serverToday.year() - 1));
}

TEST_F(PastDataTest, NothingCurrentAfterTheCutOffIsRefused)
{
    // Only a superseded version lies after the cut-off.
    addEval(1, 1, 1, QStringLiteral("2020-06-01 10:00"));
    addEval(2, 1, 2, QStringLiteral("2021-06-01 10:00"));
    // The refusal leaves B_INPDT empty even though evaluation 1 lies before the cut-off.
    EXPECT_FALSE(moveOut(QDate(2020, 12, 31)));
    EXPECT_EQ(ui->texts(), QStringList{QStringLiteral("退避後の評価データが０件です。退避の必要はありません。")});
    EXPECT_EQ(keys(QStringLiteral("B_INPDT")), QStringList());
}

TEST_F(PastDataTest, EveryVersionOfTheCutOffDayMovesWithItsOwnRows)
{
    // Evaluation 1: three versions on the cut-off day, midnight to 23:59.
    addEval(1, 1, 2, QStringLiteral("2020-12-31 00:00"));
    addEval(1, 2, 3, QStringLiteral("2020-12-31 12:00"));
    addEval(1, 3, 1, QStringLiteral("2020-12-31 23:59:59"));
    // Evaluation 2: an older day; evaluation 3: the next day stays.
    addEval(2, 1, 1, QStringLiteral("2019-02-01 09:00"));
    addEval(3, 1, 1, QStringLiteral("2021-01-01 00:00"));
    // Evaluation 4: its first version on the cut-off day, its correction
    // dated the day after; the correction keeps its own rows.
    addEval(4, 1, 2, QStringLiteral("2020-12-31 22:00"));
    addEval(4, 2, 1, QStringLiteral("2021-01-01 09:00"));

    // The cut-off counts as a whole day: 23:59:59 on it moves, 00:00 on the next day stays.
    EXPECT_TRUE(moveOut(QDate(2020, 12, 31)));
    const QStringList out{QStringLiteral("1-1"), QStringLiteral("1-2"), QStringLiteral("1-3"), QStringLiteral("2-1"),
                          QStringLiteral("4-1")};
    const QStringList stay{QStringLiteral("3-1"), QStringLiteral("4-2")};
    // Each table splits the same way, so sub-item and basis rows follow their own version's RNO
    // rather than the evaluation number; 4-1 moves while 4-2 stays.
    for (const QString &t : {QStringLiteral("INPDT"), QStringLiteral("INPDTU"), QStringLiteral("INPDTK")}) {
        SCOPED_TRACE(t.toStdString());
        EXPECT_EQ(keys(QStringLiteral("B_") + t), out);
        EXPECT_EQ(keys(QStringLiteral("D_") + t), stay);
    }
    // Two D_INPDTU rows per version: five moved versions give 10, the two that stay give 4.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM \"RIV2\".\"B_INPDTU\"")), 10);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM \"RIV2\".\"D_INPDTU\"")), 4);
}

TEST_F(PastDataTest, CurrentEvaluationsOnlyOnTheCutOffDayStillMove)
{
    addEval(1, 1, 1, QStringLiteral("2020-12-31 08:00"));
    addEval(2, 1, 1, QStringLiteral("2020-12-31 23:00"));
    // Both current versions lie on the cut-off day and none later; the move is still accepted,
    // takes both and leaves no current row in D_INPDT.
    EXPECT_TRUE(moveOut(QDate(2020, 12, 31)));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM \"RIV2\".\"D_INPDT\" WHERE \"NKBN\" = 1")), 0);
    EXPECT_EQ(keys(QStringLiteral("B_INPDT")), (QStringList{QStringLiteral("1-1"), QStringLiteral("2-1")}));
}

TEST_F(PastDataTest, MoveFindingNothingSucceedsAndRecordsTheRun)
{
    addEval(1, 1, 1, QStringLiteral("2021-03-01 10:00"));
    const QStringList before = family(QStringLiteral("D_"));
    // Nothing lies on or before the cut-off, yet the run succeeds, leaves D_ unchanged and inserts
    // the CODE 11 row.
    EXPECT_TRUE(moveOut(QDate(2020, 12, 31)));
    EXPECT_EQ(ui->texts(), QStringList{QStringLiteral("正常に退避しました。")});
    EXPECT_EQ(family(QStringLiteral("D_")), before);
    EXPECT_EQ(lastMove(), serverToday.toString(Qt::ISODate) + QStringLiteral("|2020-12-31"));

    // The row, now present, is updated.
    exec(QStringLiteral("UPDATE \"RIV2\".\"M_SYSTEM\" SET \"DTM1\" = '2000-01-01' WHERE \"CODE\" = 11"));
    // The second run rewrites the existing row: DTM1 returns to today, DTM2 takes the new cut-off,
    // and no second row appears.
    EXPECT_TRUE(moveOut(QDate(2019, 12, 31)));
    EXPECT_EQ(lastMove(), serverToday.toString(Qt::ISODate) + QStringLiteral("|2019-12-31"));
}

TEST_F(PastDataTest, MoveThenRestoreGivesBackTheSameRows)
{
    addEval(1, 1, 2, QStringLiteral("2020-03-01 10:00"));
    addEval(1, 2, 1, QStringLiteral("2020-03-01 11:00"));
    addEval(2, 1, 3, QStringLiteral("2020-07-15 23:59"));
    // Evaluation 3 has only its D_INPDT row and evaluation 4 is a placeholder; both make the round
    // trip as they are, while evaluation 5 lies after the cut-off.
    addEval(3, 1, 1, QStringLiteral("2020-12-31 06:00"), false);
    Evaluation leave(4, 20, 0, 0, QStringLiteral("2020-05-05 00:00"));
    insertEvaluation(conn(), leave.placeholder());
    addEval(5, 1, 1, QStringLiteral("2021-01-01 06:00"));
    const QStringList before = family(QStringLiteral("D_"));

    ASSERT_TRUE(moveOut(QDate(2020, 12, 31)));
    EXPECT_EQ(keys(QStringLiteral("D_INPDT")), QStringList{QStringLiteral("5-1")});

    {
        TFrmRestoreData f;
        f.show();
        // With moved data present the restore screen presets its range from the moved dates: the
        // earliest, 2020-03-01, through the latest, 2020-12-31.
        EXPECT_EQ(f.dtpDteF->date(), QDate(2020, 3, 1));
        EXPECT_EQ(f.dtpDteT->date(), QDate(2020, 12, 31));
    }
    ui->clear();
    ASSERT_TRUE(moveBack(QDate(2020, 3, 1), QDate(2020, 12, 31)));
    EXPECT_EQ(ui->messages.size(), 1);
    EXPECT_EQ(ui->messages[0].caption, QStringLiteral("過去データ復元"));
    EXPECT_EQ(ui->messages[0].text, QStringLiteral("正常に復元しました。"));
    // Every column of every restored row matches the snapshot, and the B_ tables are empty again.
    EXPECT_EQ(family(QStringLiteral("D_")), before);
    EXPECT_EQ(family(QStringLiteral("B_")), (QStringList{QStringLiteral("--"), QStringLiteral("--")}));
}

TEST_F(PastDataTest, RestoreTakesOnlyTheDaysOfTheRangeBoundsIncluded)
{
    addEval(1, 1, 1, QStringLiteral("2020-03-01 00:00"));
    addEval(2, 1, 1, QStringLiteral("2020-03-10 23:59"));
    addEval(3, 1, 1, QStringLiteral("2020-03-11 00:00"));
    addEval(4, 1, 1, QStringLiteral("2021-03-11 00:00"));
    // Evaluation 4, dated 2021, stays after the 2020 cut-off; the other three move out.
    ASSERT_TRUE(moveOut(QDate(2020, 12, 31)));
    // Both range ends are whole days: 00:00 on the first day and 23:59 on the last come back,
    // while 00:00 on the day after stays in B_.
    ASSERT_TRUE(moveBack(QDate(2020, 3, 1), QDate(2020, 3, 10)));
    for (const QString &t : {QStringLiteral("INPDT"), QStringLiteral("INPDTU"), QStringLiteral("INPDTK")}) {
        SCOPED_TRACE(t.toStdString());
        EXPECT_EQ(keys(QStringLiteral("D_") + t), (QStringList{QStringLiteral("1-1"), QStringLiteral("2-1"), QStringLiteral("4-1")}));
        EXPECT_EQ(keys(QStringLiteral("B_") + t), QStringList{QStringLiteral("3-1")});
    }
}

TEST_F(PastDataTest, RestoreScreenPresetsAndRefusals)
{
    {
        TFrmRestoreData f;
        f.show();
        // With nothing moved the range presets to 2000-01-01 through the server date, and running
        // it is refused.
        EXPECT_EQ(f.dtpDteF->date(), QDate(2000, 1, 1));
        EXPECT_EQ(f.dtpDteT->date(), serverToday);
        f.bbtnExec->click();
        EXPECT_EQ(f.result(), QDialog::Rejected);
        ASSERT_EQ(ui->messages.size(), 1);
        EXPECT_EQ(ui->messages[0].caption, QStringLiteral("過去データ復旧"));
        EXPECT_EQ(ui->messages[0].text, QStringLiteral("指定された期間の退避データはありません。"));

        // Each button steps one day: To goes back one and forward two, ending a day after today;
        // From moves to 2000-01-02; the Today buttons set both ends to the server date.
        f.btnTBef->click();
        f.btnTAft->click();
        f.btnTAft->click();
        EXPECT_EQ(f.dtpDteT->date(), serverToday.addDays(1));
        f.btnFAft->click();
        EXPECT_EQ(f.dtpDteF->date(), QDate(2000, 1, 2));
        f.btnFToday->click();
        f.btnTToday->click();
        EXPECT_EQ(f.dtpDteF->date(), serverToday);
        EXPECT_EQ(f.dtpDteT->date(), serverToday);
    }
    addEval(1, 1, 1, QStringLiteral("2020-03-01 10:00"));
    addEval(2, 1, 1, QStringLiteral("2021-03-01 10:00"));
    ASSERT_TRUE(moveOut(QDate(2020, 12, 31)));
    const QStringList moved = family(QStringLiteral("B_"));

    struct Case {
        const char *name;
        QDate from, to;
        QString caption, text;
    };
    // An inverted range is refused with its own caption; ranges ending a day before or starting a
    // day after 2020-03-01, the only moved day, find nothing.
    const Case cases[] = {
        {"inverted", QDate(2020, 3, 2), QDate(2020, 3, 1), QStringLiteral("退避データ復旧"),
         QStringLiteral("復旧期間指定開始日が終了日より大きくなっています。")},
        {"day before", QDate(2020, 2, 1), QDate(2020, 2, 29), QStringLiteral("過去データ復旧"),
         QStringLiteral("指定された期間の退避データはありません。")},
        {"day after", QDate(2020, 3, 2), QDate(2020, 12, 31), QStringLiteral("過去データ復旧"),
         QStringLiteral("指定された期間の退避データはありません。")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ui->clear();
        EXPECT_FALSE(moveBack(c.from, c.to));
        ASSERT_EQ(ui->messages.size(), 1);
        EXPECT_EQ(ui->messages[0].kind, Ui::Kind::Warning);
        EXPECT_EQ(ui->messages[0].caption, c.caption);
        EXPECT_EQ(ui->messages[0].text, c.text);
        // No refusal changes the B_ tables.
        EXPECT_EQ(family(QStringLiteral("B_")), moved);
    }
}

TEST_F(PastDataTest, KeyCollisionRollsTheMoveOutBackWhole)
{
    addEval(1, 1, 1, QStringLiteral("2020-03-01 10:00"));
    addEval(2, 1, 1, QStringLiteral("2020-04-01 10:00"));
    addEval(3, 1, 1, QStringLiteral("2021-04-01 10:00"));
    // A sub-item row of evaluation 2 is already in the backup table.
    exec(QStringLiteral("INSERT INTO \"RIV2\".\"B_INPDTU\" (\"INPKNO\", \"BKSYU\", \"AB\", \"HYNO\", \"POS\", \"RNO\", \"NKBN\")"
                        " VALUES (2, 0, 0, 20, 1, 1, 1)"));
    // Evaluation 1 alone would move without conflict, yet the collision on evaluation 2 undoes the
    // whole run: both families unchanged, no run recorded, no transaction left open.
    const QStringList d = family(QStringLiteral("D_"));
    const QStringList b = family(QStringLiteral("B_"));
    EXPECT_FALSE(moveOut(QDate(2020, 12, 31)));
    EXPECT_EQ(ui->texts(), QStringList{QStringLiteral("退避に失敗しました。再処理が必要です。")});
    EXPECT_EQ(family(QStringLiteral("D_")), d);
    EXPECT_EQ(family(QStringLiteral("B_")), b);
    EXPECT_EQ(lastMove(), QString());
    EXPECT_FALSE(conn().inTransaction());
}

TEST_F(PastDataTest, KeyCollisionRollsTheRestoreBackWhole)
{
    addEval(1, 1, 1, QStringLiteral("2020-03-01 10:00"));
    addEval(2, 1, 1, QStringLiteral("2020-04-01 10:00"));
    addEval(3, 1, 1, QStringLiteral("2021-04-01 10:00"));
    ASSERT_TRUE(moveOut(QDate(2020, 12, 31)));
    // Written meanwhile under a moved-out number (as before numbering
    // counted the backup table).
    addEval(2, 1, 1, QStringLiteral("2021-05-01 10:00"), false);
    const QStringList d = family(QStringLiteral("D_"));
    const QStringList b = family(QStringLiteral("B_"));
    ui->clear();
    EXPECT_FALSE(moveBack(QDate(2020, 1, 1), QDate(2020, 12, 31)));
    ASSERT_EQ(ui->messages.size(), 1);
    EXPECT_EQ(ui->messages[0].caption, QStringLiteral("過去データ復元"));
    EXPECT_EQ(ui->messages[0].text, QStringLiteral("復元に失敗しました。"));
    EXPECT_EQ(family(QStringLiteral("D_")), d);
    EXPECT_EQ(family(QStringLiteral("B_")), b);
    EXPECT_FALSE(conn().inTransaction());
}

TEST_F(PastDataTest, NewNumbersStayAboveMovedOutOnesSoTheRestoreSucceeds)
{
    addEval(1, 1, 1, QStringLiteral("2021-03-01 10:00"));
    addEval(8, 1, 2, QStringLiteral("2020-03-01 10:00"));
    addEval(8, 2, 1, QStringLiteral("2020-03-01 11:00"));
    // After the move D_INPDT holds only evaluation 1, while evaluation 8 sits in B_INPDT.
    ASSERT_TRUE(moveOut(QDate(2020, 12, 31)));
    ASSERT_EQ(keys(QStringLiteral("D_INPDT")), QStringList{QStringLiteral("1-1")});

    // The input form's number and an overnight-leave placeholder.
    {
        db::TransactionGuard tx(conn());
        db::Query q(conn());
        // The next number is 9, one above the moved-out 8, not the 2 that D_INPDT alone would
        // give; the placeholder takes 9, so the next becomes 10.
        EXPECT_EQ(NextEvaluationNumber(q), 9);
        InsertPlaceholderEvaluation(q, 30, 0, 0, QStringLiteral("2021-04-01 00:00:00"), false);
        EXPECT_EQ(NextEvaluationNumber(q), 10);
        tx.commit();
    }
    EXPECT_EQ(keys(QStringLiteral("D_INPDT")), (QStringList{QStringLiteral("1-1"), QStringLiteral("9-1")}));

    // With 9 taken rather than a moved-out number, the restore brings back 8-1 and 8-2 without a
    // collision.
    ASSERT_TRUE(moveBack(QDate(2020, 1, 1), QDate(2020, 12, 31)));
    EXPECT_EQ(keys(QStringLiteral("D_INPDT")),
              (QStringList{QStringLiteral("1-1"), QStringLiteral("8-1"), QStringLiteral("8-2"), QStringLiteral("9-1")}));
}

TEST_F(PastDataTest, HelpPopUpsCarryTheirTexts)
{
    QStringList seen;
    // Every modal dialog reaches this handler: a TFrmMsg has its title and its text's first line
    // recorded, and each dialog is accepted so the test never waits.
    ui->onModal = [&seen](QDialog *d) {
        auto *m = qobject_cast<TFrmMsg *>(d);
        if (m)
            seen << m->FTitle << m->FMsg.section(QStringLiteral("\r\n"), 0, 0);
        return int(QDialog::Accepted);
    };
    TFrmBackData out;
    // The move screen's help runs first, then the restore screen's, which fixes the order of the
    // four recorded entries.
    out.sbHelpClick();
    TFrmRestoreData back;
    back.sbHelpClick();
    EXPECT_EQ(seen, (QStringList{QStringLiteral("過去データ退避処理説明"),
                                 QStringLiteral("過去の評価入力等の情報を退避領域に移動することで日常業務のレスポンスを改善します。"),
                                 QStringLiteral("過去データ復元処理説明"),
                                 QStringLiteral("過去データ退避処理で退避したデータを通常使用可能なデータとして戻します。")}));
}

// Three years of a 300-bed hospital: about 330,000 evaluation versions with
// two sub-item rows and a basis row each move out and back, each direction
// in one transaction of a handful of statements. Run by hand (it takes a
// while): --gtest_also_run_disabled_tests --gtest_filter=*HospitalYears*
TEST_F(PastDataTest, DISABLED_HospitalYearsMoveOutAndBack)
{
    // 330,000 current versions numbered 1 to 330000, one per day in a 1095-day cycle from
    // 2020-01-01; with 2020 a leap year, the last offset, 1094, falls on 2022-12-30, so all lie
    // before the cut-off.
    exec(QStringLiteral("INSERT INTO \"RIV2\".\"D_INPDT\" (\"INPKNO\", \"RNO\", \"NTKNO\", \"NKBN\", \"BKSYU\", \"ACTKBN\", \"NDTM\", \"GAI\")"
                        " SELECT g, 1, g / 20, 1, 0, 1, TIMESTAMPTZ '2020-01-01 10:00' + (g % 1095) * INTERVAL '1 day', 0"
                        " FROM generate_series(1, 330000) g"));
    // The cross join with two HYNO values gives two sub-item rows per version, 660,000 in all.
    exec(QStringLiteral("INSERT INTO \"RIV2\".\"D_INPDTU\" (\"INPKNO\", \"BKSYU\", \"AB\", \"HYNO\", \"POS\", \"RNO\", \"NKBN\")"
                        " SELECT g, 0, 0, h, 1, 1, 1 FROM generate_series(1, 330000) g, (VALUES (10), (20)) v(h)"));
    exec(QStringLiteral("INSERT INTO \"RIV2\".\"D_INPDTK\" (\"INPKNO\", \"RNO\", \"NTKNO\", \"NKBN\")"
                        " SELECT g, 1, g / 20, 1 FROM generate_series(1, 330000) g"));
    // Evaluation 400000, dated 2024, stays current after the cut-off, so the run is not refused
    // for leaving nothing.
    exec(QStringLiteral("INSERT INTO \"RIV2\".\"D_INPDT\" (\"INPKNO\", \"RNO\", \"NTKNO\", \"NKBN\", \"BKSYU\", \"ACTKBN\", \"NDTM\", \"GAI\")"
                        " VALUES (400000, 1, 1, 1, 0, 1, '2024-01-01 10:00', 0)"));
    // Refreshes the planner statistics after the bulk inserts so the timed statements are planned
    // on the real row counts.
    exec(QStringLiteral("ANALYZE"));
    QElapsedTimer t;
    t.start();
    ASSERT_TRUE(moveOut(QDate(2022, 12, 31)));
    // restart() returns the move's time and starts timing afresh.
    const qint64 out = t.restart();
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM \"RIV2\".\"B_INPDT\"")), 330000);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM \"RIV2\".\"B_INPDTU\"")), 660000);
    // Restarted again so the counting query above is not timed with the restore.
    t.restart();
    ASSERT_TRUE(moveBack(QDate(2020, 1, 1), QDate(2022, 12, 31)));
    const qint64 back = t.elapsed();
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM \"RIV2\".\"D_INPDTK\"")), 330000);
    // Printed, not asserted: the timings are for a person to read.
    std::printf("move out %lld ms, back %lld ms\n", static_cast<long long>(out), static_cast<long long>(back));
}
