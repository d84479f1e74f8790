// The run as a whole: refusals and bad lines change nothing, a failure after
// the rebuild rolls everything back, one run at a time, table locks wait.

#include "ConnectionCut.h"
#include "EfFixture.h"

#include <QFile>
#include <atomic>
#include <thread>

namespace eftest {
namespace {

const QString kCaption = QStringLiteral("EFファイル取込");

class RunTest : public EfTest {
protected:
    void SetUp() override
    {
        EfTest::SetUp();
        // What an earlier run and the users left behind.
        exec(QStringLiteral("INSERT INTO \"RIV2\".\"D_EFDTE\" VALUES (1, '', '20241001', 30, 1, '2024-10-03')"));
        exec(QStringLiteral("INSERT INTO \"RIV2\".\"D_EFDATA\" VALUES (1, '', '20241001', 30, 1, 150100010, '2024-10-03', 0)"));
        exec(QStringLiteral("INSERT INTO \"RIV2\".\"D_USEDRUG\" VALUES (1002, '20241105', 640000003, '成分Ｂ', 0, 0),"
                            " (1002, '20190505', 640000003, '成分Ｂ', 0, 0), (1002, '20211105', 640000003, '成分Ｂ', 0, 0)"));
        exec(QStringLiteral("INSERT INTO \"RIV2\".\"D_OPEDT\" (\"OCKNO\",\"RNO\",\"NKBN\",\"ID\",\"DTE\",\"BKSYU\",\"C1\",\"C2\",\"C3\","
                            "\"C4\",\"C5\",\"C6\",\"C7\") VALUES (1, 1, 1, 2001, '2024-11-10', 0, 1, 0, 0, 0, 0, 0, 0)"));
        testsupport::Stay s(1, 3001, QStringLiteral("2024-11-10 10:00"));
        testsupport::insertStay(conn(), s);
    }

    // A month of 2024 with an emergency code for stay 1 and a C act.
    void goodFiles()
    {
        files({efELine(act(3001, 30, 1, 111000070, QDate(2024, 11, 10))), efELine(act(2001, 50, 1, 150100010, QDate(2024, 11, 12)))},
              {efFLine(act(3001, 30, 1, 150700020))});
    }
    QString flag() { return scalar(QStringLiteral("SELECT \"NUM1\" FROM \"RIV2\".\"M_SYSTEM\" WHERE \"CODE\" = 330")); }
};

TEST_F(RunTest, ACompleteRunCommitsEveryStep)
{
    goodFiles();
    QString flagSeen;
    int stagedSeen = -1;
    SetEFSweep([&](db::Connection &c, TEfState &s, TEfProgress &) {
        // The flag is visible to other workstations; the staging is this run's.
        auto other = secondConnection(QStringLiteral("PEEK"));
        db::Query q(*other);
        q.add(QStringLiteral("SELECT \"NUM1\" FROM \"RIV2\".\"M_SYSTEM\" WHERE \"CODE\" = 330"));
        flagSeen = q.open().asStr(QStringLiteral("NUM1"));
        db::Query mine(c);
        mine.add(QStringLiteral("SELECT COUNT(*) AS \"N\" FROM \"RIV2\".\"D_EFDATA\""));
        stagedSeen = mine.open().asInt(QStringLiteral("N"));
        EXPECT_EQ(s.STRDTE, QDate(2024, 11, 10));
        EXPECT_EQ(s.ENDDTE, QDate(2024, 11, 12));
        return true;
    });
    EXPECT_EQ(run(), TEfRunResult::Done);
    EXPECT_EQ(flagSeen, QStringLiteral("1"));
    EXPECT_EQ(stagedSeen, 3);
    EXPECT_EQ(ui->texts(), (QStringList{QStringLiteral("正常に終了しました。")}));
    EXPECT_EQ(ui->last()->caption, kCaption);
    EXPECT_EQ(flag(), QStringLiteral("0"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT \"KHKBN\" FROM \"RIV2\".\"D_NTDATA\" WHERE \"NTKNO\" = 1")), QStringLiteral("1"));
    EXPECT_EQ(rows(QStringLiteral("SELECT \"ID\",TO_CHAR(\"DTE\",'YYYY-MM-DD') FROM \"RIV2\".\"D_OPEDT\" ORDER BY 1")),
              (QStringList{QStringLiteral("2001|2024-11-12"), QStringLiteral("3001|2024-11-10")}));
    // The month's used drugs were cleared; older months kept.
    EXPECT_EQ(rows(QStringLiteral("SELECT \"DTE\" FROM \"RIV2\".\"D_USEDRUG\" ORDER BY 1")),
              (QStringList{QStringLiteral("20190505"), QStringLiteral("20211105")}));
    EXPECT_FALSE(conn().inTransaction());
    EXPECT_TRUE(progress.texts.contains(QStringLiteral("手術情報構成中")));
}

TEST_F(RunTest, TheEvaluationSweepEndsTheRun)
{
    SetEFSweep(DefaultEFSweep());
    files({efELine(act(3001, 30, 1, 111000070, QDate(2024, 11, 10))), efELine(act(3001, 30, 2, 999999999, QDate(2024, 11, 11))),
           efELine(act(3001, 30, 3, 999999999, QDate(2024, 11, 12)))},
          {});
    EXPECT_EQ(run(), TEfRunResult::Done);
    EXPECT_EQ(ui->texts(), (QStringList{QStringLiteral("正常に終了しました。")}));
    // Emergency admission on the 10th: the item on the admission day and the
    // next (2024), evaluations made from the claim data.
    EXPECT_EQ(rows(QStringLiteral("SELECT TO_CHAR(\"NDTM\",'YYYY-MM-DD HH24:MI'),\"A07\",\"EFKFLG\" FROM \"RIV2\".\"D_INPDT\""
                                  " WHERE \"NTKNO\" = 1 AND \"NKBN\" = 1 ORDER BY 1")),
              (QStringList{QStringLiteral("2024-11-10 23:59|2|1"), QStringLiteral("2024-11-11 23:59|2|1"),
                           QStringLiteral("2024-11-12 23:59|0|1")}));
    EXPECT_EQ(flag(), QStringLiteral("0"));
}

TEST_F(RunTest, RefusalsChangeNothing)
{
    struct Case {
        const char *name;
        int method;
        int cust;
        QDate day;
        QString text;
        QString caption;
    };
    const Case cases[] = {
        {"method I before 2020", 1, 0, QDate(2019, 5, 5), QStringLiteral("評価Ⅰ選択かつH30改定以前は実行できません。"), QStringLiteral("RIV2")},
        {"no conversion version", 2, 0, QDate(2017, 5, 1), QStringLiteral("EF変換マスタに実施日（2017/05/01）の版がありません。"), kCaption},
        {"before the 2016 revision", 2, 0, QDate(2015, 5, 1), QStringLiteral("2016年改定前のEFファイルは取り込めません。"), kCaption},
        {"no number mapping", 2, 2, QDate(2024, 11, 5), QStringLiteral("患者番号変換マスタ（M_IDTOSNO）が登録されていません。"), kCaption},
        {"nothing staged", 2, 0, QDate(), QStringLiteral("EFファイルから有効なデータが一件も取り込まれなかったため処理を終了します。"), kCaption},
        {"across a revision", 2, 0, QDate(2024, 9, 30), QStringLiteral("読み込んだEFファイル内の実施日の範囲が改定をまたいでいるため実行できません。"), kCaption},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        setMethod(c.method);
        st.intCust = c.cust;
        if (!c.day.isValid())
            files({efELine(act(3001, 93, 1, 140000610))}, {});
        else if (c.day == QDate(2024, 9, 30))
            files({efELine(act(3001, 30, 1, 140000610, c.day)), efELine(act(3001, 30, 2, 140000610, c.day.addDays(1)))}, {});
        else
            files({efELine(act(3001, 30, 1, 140000610, c.day))}, {efFLine(act(3001, 30, 1, 640000001))});
        const QString before = fingerprint();
        ui->clear();
        EXPECT_NE(run(), TEfRunResult::Done);
        EXPECT_EQ(ui->texts(), QStringList{c.text});
        if (ui->last()) {
            EXPECT_EQ(ui->last()->caption, c.caption);
        }
        EXPECT_EQ(fingerprint(), before);
        EXPECT_EQ(flag(), QStringLiteral("0"));
        EXPECT_FALSE(conn().inTransaction());
    }
}

// An F file whose details name acts the E file does not hold (another
// month's, or none of them) is asked about before anything is written,
// naming both files and their days; No writes nothing, Yes runs as before.
TEST_F(RunTest, AnFFileOfAnotherPeriodIsAskedAbout)
{
    const QString november = QStringLiteral("En_202411.txt"), december = QStringLiteral("Fn_202412.txt");
    const QStringList e{efELine(act(3001, 30, 1, 111000070, QDate(2024, 11, 10))),
                        efELine(act(2001, 50, 1, 150100010, QDate(2024, 11, 12))),
                        efELine(act(2001, 12, 2, 999999999, QDate(2024, 11, 12)))};  // a category not kept
    EfAct admittedInDecember = act(4001, 30, 1, 150700030);
    admittedInDecember.nyu = QStringLiteral("20241203");
    const QString sharesAKey = efFLine(act(3001, 30, 1, 150700020));
    const QString ofTheDroppedAct = efFLine(act(2001, 12, 2, 150700030));
    const QString head = QStringLiteral("FファイルにEファイルの期間にない明細があります。期間の異なるファイルの可能性があります。\r\n"
                                        "Eファイル：En_202411.txt（実施日 2024/11/10～2024/11/12）\r\n");
    const QString tail = QStringLiteral("\r\n取込を続けてよろしいですか？");
    struct Case {
        const char *name;
        QStringList f;
        bool answer;
        QString question;  // empty: none asked
    };
    const Case cases[] = {
        {"December details, No", {sharesAKey, efFLine(act(3001, 30, 7, 150700030)), efFLine(admittedInDecember)}, false,
         head + QStringLiteral("Fファイル：Fn_202412.txt（Eファイルの行為に当たる明細の実施日 2024/11/10～2024/11/10、"
                               "Eファイルにない行為の明細 2件）") + tail},
        {"no key shared, No", {efFLine(act(3001, 30, 7, 150700030)), efFLine(admittedInDecember)}, false,
         head + QStringLiteral("Fファイル：Fn_202412.txt（Eファイルの行為に当たる明細なし、Eファイルにない行為の明細 2件）") + tail},
        {"December details, Yes", {sharesAKey, efFLine(admittedInDecember)}, true,
         head + QStringLiteral("Fファイル：Fn_202412.txt（Eファイルの行為に当たる明細の実施日 2024/11/10～2024/11/10、"
                               "Eファイルにない行為の明細 1件）") + tail},
        {"every detail has its act", {sharesAKey, ofTheDroppedAct}, true, QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        st.pathE = dir.filePath(november);
        st.pathF = dir.filePath(december);
        ASSERT_TRUE(testsupport::writeEfFile(st.pathE, e));
        ASSERT_TRUE(testsupport::writeEfFile(st.pathF, c.f));
        const QString before = fingerprint();
        ui->clear();
        ui->answers.enqueue(c.answer);
        const TEfRunResult r = run();
        ui->answers.clear();
        QStringList told;
        if (!c.question.isEmpty())
            told << c.question;
        if (c.answer)
            told << QStringLiteral("正常に終了しました。");
        EXPECT_EQ(ui->texts(), told);
        if (!c.question.isEmpty()) {
            EXPECT_EQ(ui->messages.first().kind, Ui::Kind::Confirmation);
            EXPECT_EQ(ui->messages.first().caption, kCaption);
        }
        EXPECT_EQ(r, c.answer ? TEfRunResult::Done : TEfRunResult::Refused);
        if (c.answer) {
            // As before: a detail sharing a key takes the November act's day.
            EXPECT_EQ(rows(QStringLiteral("SELECT \"ID\",TO_CHAR(\"DTE\",'YYYY-MM-DD') FROM \"RIV2\".\"D_OPEDT\""
                                          " WHERE \"NKBN\" = 1 ORDER BY 1")),
                      (QStringList{QStringLiteral("2001|2024-11-12"), QStringLiteral("3001|2024-11-10")}));
        } else {
            EXPECT_EQ(fingerprint(), before);
        }
        EXPECT_EQ(flag(), QStringLiteral("0"));
        EXPECT_FALSE(conn().inTransaction());
    }
}

TEST_F(RunTest, BadLinesNameFileLineAndFieldAndChangeNothing)
{
    const QString good = efELine(act(3001, 30, 1, 140000610));
    const QString goodF = efFLine(act(3001, 30, 1, 150700020));
    const QString six = QStringLiteral("1\t3001\t00000000\t20241101\t30\t2");
    const QString nul(QChar(0));
    auto with = [](QString line, int col, const QString &v) {
        QStringList f = line.split(QLatin1Char('\t'));
        f[col] = v;
        return f.join(QLatin1Char('\t'));
    };
    struct Case {
        const char *name;
        QStringList e, f;
        QString text;
    };
    const Case cases[] = {
        {"first E line too short for its date", {six, good}, {goodF}, QStringLiteral("Eファイル 1行目: 実施年月日の項目がありません。（項目数 6）")},
        {"E data category", {good, with(efELine(act(3001, 30, 2, 1)), 4, QStringLiteral("ab"))}, {goodF},
         QStringLiteral("Eファイル 2行目: データ区分が数値ではありません。（ab）")},
        {"E identification number", {good, with(efELine(act(3001, 30, 2, 1)), 1, QStringLiteral("A3001"))}, {goodF},
         QStringLiteral("Eファイル 2行目: データ識別番号が数値ではありません。（A3001）")},
        {"E sequence number", {good, with(efELine(act(3001, 30, 2, 1)), 5, QString())}, {goodF},
         QStringLiteral("Eファイル 2行目: 順序番号が数値ではありません。（）")},
        {"E execution date", {good, efELine(act(3001, 30, 2, 1)), with(efELine(act(3001, 30, 3, 1)), 17, QStringLiteral("20241131"))},
         {goodF}, QStringLiteral("Eファイル 3行目: 実施年月日が日付ではありません。（20241131）")},
        {"E patient number beyond 32 bits", {good, efELine(act(3000000000LL, 30, 2, 1))}, {goodF},
         QStringLiteral("Eファイル 2行目: 患者番号が範囲外です。（3000000000）")},
        {"E key twice", {good, efELine(act(3001, 31, 2, 1)), efELine(act(3001, 30, 1, 150100010))}, {goodF},
         QStringLiteral("Eファイル 3行目: データ識別番号・退院年月日・入院年月日・データ区分・順序番号が1行目と同じです。")},
        {"last E line cut short", {good, six}, {goodF}, QStringLiteral("Eファイル 2行目: レセプト電算コードの項目がありません。（項目数 6）")},
        {"first F line cut short", {good}, {QStringLiteral("1\t3001\t00000000\t20241101\t30"), goodF},
         QStringLiteral("Fファイル 1行目: 順序番号の項目がありません。（項目数 5）")},
        {"last F line without its code", {good}, {goodF, QStringLiteral("1\t3001\t00000000\t20241101\t30\t1\t1\t0")},
         QStringLiteral("Fファイル 2行目: レセプト電算コードの項目がありません。（項目数 8）")},
        {"F data category", {good}, {goodF, with(goodF, 4, QStringLiteral("ab"))},
         QStringLiteral("Fファイル 2行目: データ区分が数値ではありません。（ab）")},
        {"E execution date 2024-02-30", {good, with(efELine(act(3001, 30, 2, 1)), 17, QStringLiteral("20240230"))}, {goodF},
         QStringLiteral("Eファイル 2行目: 実施年月日が日付ではありません。（20240230）")},
        {"E execution date with dashes", {good, with(efELine(act(3001, 30, 2, 1)), 17, QStringLiteral("2024-11-05"))}, {goodF},
         QStringLiteral("Eファイル 2行目: 実施年月日が日付ではありません。（2024-11-05）")},
        {"E data category of 1 MB", {good, with(efELine(act(3001, 30, 2, 1)), 4, QString(1024 * 1024, QLatin1Char('9')))}, {goodF},
         QStringLiteral("Eファイル 2行目: データ区分が数値ではありません。（") + QString(40, QLatin1Char('9')) + QStringLiteral("…）")},
        {"control character in an F number", {good}, {goodF, with(goodF, 5, QStringLiteral("1\x01") + QStringLiteral("2"))},
         QStringLiteral("Fファイル 2行目: 順序番号が数値ではありません。（1?2）")},
        {"F sequence number that looks like SQL", {good}, {goodF, with(goodF, 5, QStringLiteral("1); DELETE FROM \"RIV2\".\"D_INPDT\"; --"))},
         QStringLiteral("Fファイル 2行目: 順序番号が数値ではありません。（1); DELETE FROM \"RIV2\".\"D_INPDT\"; --）")},
        // Qt reads a number only up to a NUL: each must be refused, not cut.
        {"NUL inside an E sequence number", {good, with(efELine(act(3001, 30, 2, 1)), 5, QStringLiteral("1") + nul + QStringLiteral("2"))},
         {goodF}, QStringLiteral("Eファイル 2行目: 順序番号にNUL文字（文字コード0）が含まれています。（1?2）")},
        {"NUL after an F data category", {good}, {goodF, with(goodF, 4, QStringLiteral("30") + nul)},
         QStringLiteral("Fファイル 2行目: データ区分にNUL文字（文字コード0）が含まれています。（30?）")},
        {"NUL ending an F identification number", {good}, {goodF, with(goodF, 1, QStringLiteral("3001") + nul)},
         QStringLiteral("Fファイル 2行目: データ識別番号にNUL文字（文字コード0）が含まれています。（3001?）")},
        {"NUL inside an E receipt code", {good, with(efELine(act(3001, 30, 2, 140000610)), 7, QStringLiteral("1400") + nul + QStringLiteral("00610"))},
         {goodF}, QStringLiteral("Eファイル 2行目: レセプト電算コードにNUL文字（文字コード0）が含まれています。（1400?00610）")},
        {"NUL inside an E discharge date", {good, with(efELine(act(3001, 30, 2, 1)), 2, QStringLiteral("0000") + nul + QStringLiteral("000"))},
         {goodF}, QStringLiteral("Eファイル 2行目: 退院年月日にNUL文字（文字コード0）が含まれています。（0000?000）")},
        {"NUL after the E execution date of the first line", {with(good, 17, QStringLiteral("20241105") + nul)}, {goodF},
         QStringLiteral("Eファイル 1行目: 実施年月日にNUL文字（文字コード0）が含まれています。（20241105?）")},
        {"NUL in an F receipt code", {good}, {goodF, with(goodF, 8, nul + QStringLiteral("150700020"))},
         QStringLiteral("Fファイル 2行目: レセプト電算コードにNUL文字（文字コード0）が含まれています。（?150700020）")},
        {"E identification number out of range", {good, with(efELine(act(3001, 30, 2, 1)), 1, QStringLiteral("99999999999999999999"))}, {goodF},
         QStringLiteral("Eファイル 2行目: データ識別番号が数値ではありません。（99999999999999999999）")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        files(c.e, c.f);
        const QString before = fingerprint();
        ui->clear();
        EXPECT_EQ(run(), TEfRunResult::Refused);
        EXPECT_EQ(ui->texts(), QStringList{QStringLiteral("EEfLineError\r\n") + c.text});
        EXPECT_EQ(fingerprint(), before);
        EXPECT_EQ(flag(), QStringLiteral("0"));
    }

    // Bytes that are no CP932 in the last F line.
    files({good}, {goodF});
    QFile f(st.pathF);
    ASSERT_TRUE(f.open(QIODevice::Append));
    f.write("1\t3001\t\x82\xFF\r\n");
    f.close();
    const QString before = fingerprint();
    ui->clear();
    EXPECT_EQ(run(), TEfRunResult::Refused);
    EXPECT_EQ(ui->texts(), QStringList{QStringLiteral("EEfLineError\r\nFファイル 2行目: 文字コードがShift-JIS（CP932）として正しくありません。")});
    EXPECT_EQ(fingerprint(), before);
}

TEST_F(RunTest, AFailureAfterTheRebuildRollsEverythingBack)
{
    goodFiles();
    exec(QStringLiteral("CREATE FUNCTION \"RIV2\".fail_now() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION 'test failure'; END $$ LANGUAGE plpgsql"));
    exec(QStringLiteral("CREATE TRIGGER fail_flags BEFORE UPDATE ON \"RIV2\".\"D_NTDATA\" FOR EACH ROW EXECUTE FUNCTION \"RIV2\".fail_now()"));
    const QString before = fingerprint();
    EXPECT_EQ(run(), TEfRunResult::Failed);
    ASSERT_EQ(ui->messages.size(), 1);
    EXPECT_TRUE(ui->messages[0].text.startsWith(QStringLiteral("db::DbError\r\n")));
    EXPECT_TRUE(ui->messages[0].text.contains(QStringLiteral("test failure")));
    EXPECT_EQ(ui->messages[0].caption, kCaption);
    EXPECT_EQ(fingerprint(), before);
    EXPECT_EQ(flag(), QStringLiteral("0"));

    // The sweep refusing after its own message: the same.
    exec(QStringLiteral("DROP TRIGGER fail_flags ON \"RIV2\".\"D_NTDATA\""));
    SetEFSweep([](db::Connection &, TEfState &, TEfProgress &) { return false; });
    ui->clear();
    EXPECT_EQ(run(), TEfRunResult::Failed);
    EXPECT_TRUE(ui->messages.isEmpty());
    EXPECT_EQ(fingerprint(), before);
}

TEST_F(RunTest, ASessionCutMidRunWritesNothingAndTheNextRunCompletes)
{
    goodFiles();
    const QString before = fingerprint();
    // The C records' rebuild waits inside the run's transaction; the
    // session is cut there.
    testsupport::InstallTrap(conn(), QStringLiteral("D_OPEDT"), QStringLiteral("INSERT"));
    testsupport::TConnectionCutter cut(service, testsupport::BackendPid(conn()));
    cut.start();
    EXPECT_EQ(run(), TEfRunResult::Failed);
    ASSERT_TRUE(cut.join());
    ASSERT_EQ(ui->messages.size(), 1);
    EXPECT_EQ(ui->messages[0].text, QStringLiteral("db::DbError\r\n") + db::connectionLostText());
    EXPECT_EQ(ui->messages[0].caption, kCaption);
    // The running mark was taken back on a new session.
    EXPECT_EQ(fingerprint(), before);
    EXPECT_EQ(flag(), QStringLiteral("0"));
    EXPECT_FALSE(conn().inTransaction());

    ui->clear();
    EXPECT_EQ(run(), TEfRunResult::Done);
    EXPECT_EQ(ui->texts(), (QStringList{QStringLiteral("正常に終了しました。")}));
    EXPECT_EQ(rows(QStringLiteral("SELECT \"ID\",TO_CHAR(\"DTE\",'YYYY-MM-DD') FROM \"RIV2\".\"D_OPEDT\" ORDER BY 1")),
              (QStringList{QStringLiteral("2001|2024-11-12"), QStringLiteral("3001|2024-11-10")}));
}

TEST_F(RunTest, OneRunAtATime)
{
    goodFiles();
    auto other = secondConnection();
    db::Query q(*other);
    q.add(QStringLiteral("SELECT pg_advisory_lock(CAST(:KEY AS bigint))"));
    q.setStr(QStringLiteral("KEY"), QString::number(kEFRunLockKey));
    q.open();
    exec(QStringLiteral("UPDATE \"RIV2\".\"M_SYSTEM\" SET \"NUM1\" = 1 WHERE \"CODE\" = 330"));  // the other run's flag
    const QString before = fingerprint();
    EXPECT_EQ(run(), TEfRunResult::Refused);
    EXPECT_EQ(ui->texts(), QStringList{QStringLiteral("他の端末でEFファイル取込を実行中です。現在実行できません。")});
    EXPECT_EQ(fingerprint(), before);
    EXPECT_EQ(flag(), QStringLiteral("1"));

    // Once it has ended (or its client died), the next run goes.
    const int otherPid = testsupport::BackendPid(*other);
    other->close();
    // The server lets the lock go as the other session ends, a moment later.
    ASSERT_TRUE(testsupport::WaitUntilGone(conn(), otherPid, 60));
    ui->clear();
    EXPECT_EQ(run(), TEfRunResult::Done);
}

TEST_F(RunTest, ARowLockHeldElsewhereMakesTheRunWait)
{
    goodFiles();
    std::atomic<bool> locked{false}, ran{false}, waited{false};
    const QString svc = service;
    const int pid = testsupport::BackendPid(conn());
    // The other session lets its locks go once the run waits for them, as
    // the server tells it.
    std::thread holder([&, svc, pid] {
        db::Connection c(QStringLiteral("HOLDER"));
        c.open(svc, QStringLiteral("postgres"), QString());
        c.beginTrans();
        db::Query q(c);
        q.add(QStringLiteral("SELECT * FROM \"RIV2\".\"D_INPDT\" FOR UPDATE"));
        q.open();
        q.clear();
        q.add(QStringLiteral("SELECT * FROM \"RIV2\".\"D_NTDATA\" WHERE \"NTKNO\" = 1 FOR UPDATE"));
        q.open();
        locked = true;
        waited = testsupport::WaitUntilWaiting(c, pid, ran);
        c.commitTrans();
        c.close();
    });
    while (!locked)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const TEfRunResult r = run();
    ran = true;
    holder.join();
    EXPECT_EQ(r, TEfRunResult::Done);
    EXPECT_TRUE(waited);
    EXPECT_EQ(scalar(QStringLiteral("SELECT \"KHKBN\" FROM \"RIV2\".\"D_NTDATA\" WHERE \"NTKNO\" = 1")), QStringLiteral("1"));
}

}  // namespace
}  // namespace eftest
