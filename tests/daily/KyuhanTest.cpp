// The emergency-transport day check: windows by revision, the column of the
// item by each evaluation's date, refusals, and the CSV file as bytes.

#include "DailyFixture.h"
#include "FrmChkKyuhanU.h"
#include "FrmMainSelectU.h"
#include "KyuhanStore.h"
#include "ui/Ui.h"
#include "widgets/plDateEdit.h"

#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>

namespace daily {
namespace {

// Revisions start on their built-in day, 1 October (the test database holds
// no threshold rows): 2020-10-01, 2022-10-01, 2024-10-01.
class KyuhanTest : public DailyTest {
protected:
    void SetUp() override
    {
        DailyTest::SetUp();
        organisation();
    }
    // A stay admitted at `nyu` into ward 1 (kind 0); `emergency` sets KHKBN.
    void admission(int NTKNO, int ID, const char *nyu, bool emergency, const QString &name = QString())
    {
        patient(ID, QStringLiteral("かな%1").arg(ID), name.isEmpty() ? QStringLiteral("患者%1").arg(ID) : name, 0,
                QStringLiteral("1950-01-01"));
        Stretch s(NTKNO, ID, nyu);
        s.KHKBN = emergency ? 1 : 0;
        stretch(s);
    }
    void eval(int NTKNO, int BKSYU, const char *ndtm, int a07, int a08, int ACTKBN = 1, int GAI = 0)
    {
        const int no = count(QStringLiteral("SELECT COALESCE(MAX(\"INPKNO\"), 0) + 1 FROM \"RIV2\".\"D_INPDT\""));
        testsupport::Evaluation e(no, NTKNO, BKSYU, ACTKBN, ndtm);
        e.item("A07", a07).item("A08", a08);
        if (GAI)
            e.placeholder();
        testsupport::insertEvaluation(conn(), e);
    }
    QStringList lines(const QDate &from, const QDate &to, int kptn)
    {
        const QVector<TrecData> a = LoadEmergencyAdmissions(conn(), from, to);
        QStringList l = CheckEmergencyLines(conn(), a, kptn, QDate(2022, 10, 1));
        l.removeFirst();
        return l;
    }
    std::unique_ptr<TFrmChkKyuhan> screen(const QDate &from, const QDate &to)
    {
        auto f = std::make_unique<TFrmChkKyuhan>();
        f->SetDefaultPeriod();
        f->dtpStr->setDate(from);
        f->dtpEnd->setDate(to);
        return f;
    }
    UiScript ui;
};

TEST_F(KyuhanTest, WindowsByRevisionAndWhatIsLookedAt)
{
    // 2020: five days from the admission; A08.
    admission(1, 1, "2020-11-01 10:00", true);
    eval(1, 0, "2020-11-01 23:59", 0, 1);
    eval(1, 0, "2020-11-02 23:59", 1, 0);  // A07 set but A08 counts in 2020
    eval(1, 0, "2020-11-05 23:59", 0, 1);
    eval(1, 0, "2020-11-06 23:59", 0, 1);  // sixth day: excess
    eval(1, 0, "2020-11-07 23:59", 0, 0);
    // Moved to ICU on day 2: only the admission day is in the window.
    admission(2, 2, "2020-11-10 10:00", true);
    exec(QStringLiteral("UPDATE \"RIV2\".\"D_NTDATA\" SET \"TAIDTM\" = '2020-11-11 10:00', \"TAIKBN\" = 2 WHERE \"NTKNO\" = 2"));
    stretch(Stretch(3, 2, "2020-11-11 10:00").chain(2).kind(2).ends("2020-11-13 10:00", 2));
    stretch(Stretch(4, 2, "2020-11-13 10:00").chain(2));
    eval(2, 0, "2020-11-10 23:59", 0, 0);  // shortfall
    eval(3, 2, "2020-11-11 23:59", 0, 0);  // ICU: never looked at
    eval(4, 0, "2020-11-13 23:59", 0, 1);  // general ward again, inside 5 days: excess
    // No emergency transport, item set: excess from the admission day.
    admission(5, 5, "2020-11-15 10:00", false);
    eval(5, 0, "2020-11-15 23:59", 0, 1);
    eval(5, 0, "2020-11-16 23:59", 0, 0);
    // Other kinds and placeholders are ignored; a day without evaluation too.
    admission(6, 6, "2020-11-20 10:00", true);
    eval(6, 0, "2020-11-20 23:59", 0, 1);
    eval(6, 1, "2020-11-21 12:00", 0, 0);        // HCU evaluation on the stretch
    eval(6, 0, "2020-11-22 00:00", 0, 0, 1, 1);  // placeholder
    eval(6, 0, "2020-11-23 23:59", 0, 0, 0);     // not the day's valid one
    eval(6, 0, "2020-11-26 23:59", 0, 0);        // after the window, item not set
    // Excluded from aggregation and long-term care: not listed at all.
    admission(7, 7, "2020-11-21 10:00", false);
    exec(QStringLiteral("UPDATE \"RIV2\".\"D_NTDATA\" SET \"JOGAI\" = 1 WHERE \"NTKNO\" = 7"));
    eval(7, 0, "2020-11-21 23:59", 0, 1);
    admission(8, 8, "2020-11-22 10:00", false);
    exec(QStringLiteral("UPDATE \"RIV2\".\"D_NTDATA\" SET \"BKSYU\" = 5 WHERE \"NTKNO\" = 8"));
    eval(8, 5, "2020-11-22 23:59", 0, 1);

    EXPECT_EQ(lines(QDate(2020, 11, 1), QDate(2020, 11, 30), 4),
              (QStringList{
                  "1,\"患者1\",\"かな1\",\"東病棟\",2020/11/01,\"不足\",2020/11/02",
                  "1,\"患者1\",\"かな1\",\"東病棟\",2020/11/01,\"超過\",2020/11/06",
                  "2,\"患者2\",\"かな2\",\"東病棟\",2020/11/10,\"不足\",2020/11/10",
                  "2,\"患者2\",\"かな2\",\"東病棟\",2020/11/10,\"超過\",2020/11/13",
                  "5,\"患者5\",\"かな5\",\"東病棟\",2020/11/15,\"超過\",2020/11/15",
              }));
}

TEST_F(KyuhanTest, Window2024IsTwoDaysAndA07)
{
    admission(1, 1, "2024-11-01 10:00", true);
    eval(1, 0, "2024-11-01 23:59", 1, 0);
    eval(1, 0, "2024-11-02 23:59", 0, 1);  // A08 no longer counts: shortfall
    eval(1, 0, "2024-11-03 23:59", 1, 0);  // third day: excess
    EXPECT_EQ(lines(QDate(2024, 11, 1), QDate(2024, 11, 30), 6),
              (QStringList{"1,\"患者1\",\"かな1\",\"東病棟\",2024/11/01,\"不足\",2024/11/02",
                           "1,\"患者1\",\"かな1\",\"東病棟\",2024/11/01,\"超過\",2024/11/03"}));
}

TEST_F(KyuhanTest, AWindowAcrossThe2022StartReadsA08ThenA07)
{
    admission(1, 1, "2022-09-29 10:00", true);
    eval(1, 0, "2022-09-29 23:59", 0, 1);
    eval(1, 0, "2022-09-30 23:59", 1, 0);  // 2020 rules: A08 = 0 is missing
    eval(1, 0, "2022-10-01 23:59", 0, 1);  // 2022 rules: A07 = 0 is missing
    eval(1, 0, "2022-10-03 23:59", 1, 0);
    eval(1, 0, "2022-10-04 23:59", 1, 0);  // sixth day: excess by A07
    EXPECT_EQ(lines(QDate(2022, 9, 1), QDate(2022, 9, 30), 4),
              (QStringList{"1,\"患者1\",\"かな1\",\"東病棟\",2022/09/29,\"不足\",2022/09/30,2022/10/01",
                           "1,\"患者1\",\"かな1\",\"東病棟\",2022/09/29,\"超過\",2022/10/04"}));
}

TEST_F(KyuhanTest, PeriodsRefused)
{
    struct Case {
        QDate from, to;
        const char *message;
    } cases[] = {
        {QDate(2020, 11, 10), QDate(2020, 11, 1), "指定開始日が終了日より大きくなっています。"},
        {QDate(2020, 9, 1), QDate(2020, 9, 30), "令和２年改定未満の期間は指定できません。"},
        {QDate(2019, 12, 1), QDate(2020, 10, 30), "令和２年改定未満の期間は指定できません。"},
        {QDate(2022, 9, 15), QDate(2022, 10, 15), "改定をまたいでの期間は指定できません。"},
    };
    for (const Case &c : cases) {
        ui.clear();
        auto f = screen(c.from, c.to);
        f->bbtnCsvClick();
        ASSERT_EQ(ui.messages.size(), 1) << c.message;
        EXPECT_EQ(ui.messages[0].kind, Ui::Kind::Warning);
        EXPECT_EQ(ui.messages[0].caption, QStringLiteral("救急搬送日数確認"));
        EXPECT_EQ(ui.messages[0].text, QString::fromUtf8(c.message));
    }
}

TEST_F(KyuhanTest, CsvIsCp932WithCrLfAndEscapedQuotes)
{
    admission(1, 1, "2020-11-01 10:00", true, QStringLiteral("山田\"太郎"));
    eval(1, 0, "2020-11-01 23:59", 0, 0);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("out.csv"));
    ui.fileNames.enqueue(file);
    auto f = screen(QDate(2020, 11, 1), QDate(2020, 11, 30));
    f->bbtnCsvClick();
    ASSERT_TRUE(ui.saw(QStringLiteral("CSV出力しました。")));
    QFile in(file);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray bytes = in.readAll();
    QByteArray expected;
    // "患者ID","患者氏名" ... in CP932, then the one line, each ending CR LF.
    expected += QByteArray::fromHex("22 8a b3 8e d2 49 44 22 2c 22 8a b3 8e d2 8e 81 96 bc 22 2c"
                                    " 22 8a b3 8e d2 82 a9 82 c8 22 2c 22 93 fc 89 40 8e 9e 95 61 93 8f 22 2c"
                                    " 22 93 fc 89 40 93 fa 22 2c 22 89 df 95 73 91 ab 91 ce 8f db 22 0d 0a");
    expected += QByteArray("1,\"") + QByteArray::fromHex("8e 52 93 63") + "\"\"" + QByteArray::fromHex("91 be 98 59")
                + "\",\"" + QByteArray::fromHex("82 a9 82 c8") + "1\",\"" + QByteArray::fromHex("93 8c 95 61 93 8f")
                + "\",2020/11/01,\"" + QByteArray::fromHex("95 73 91 ab") + "\",2020/11/01\r\n";
    EXPECT_EQ(bytes.toHex(' '), expected.toHex(' '));
}

TEST_F(KyuhanTest, CancelWritesNothingAndACharacterOutsideCp932FailsTheExport)
{
    admission(1, 1, "2020-11-01 10:00", true);
    eval(1, 0, "2020-11-01 23:59", 0, 0);
    auto f = screen(QDate(2020, 11, 1), QDate(2020, 11, 30));
    f->bbtnCsvClick();  // no file name: cancelled
    EXPECT_TRUE(ui.messages.isEmpty());

    exec(QStringLiteral("UPDATE \"RIV2\".\"M_KANJA\" SET \"NAME\" = '患者😀' WHERE \"ID\" = 1"));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("out.csv"));
    ui.fileNames.enqueue(file);
    f->bbtnCsvClick();
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("CSV出力処理に失敗しました。"));
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_EQ(ui.fileNames.size(), 1);  // nobody was asked for a file
}

TEST_F(KyuhanTest, NothingToReport)
{
    auto f = screen(QDate(2020, 11, 1), QDate(2020, 11, 30));
    f->bbtnCsvClick();
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("対象となるデータはありませんでした。"));

    admission(1, 1, "2020-11-01 10:00", true);
    eval(1, 0, "2020-11-01 23:59", 0, 1);
    ui.clear();
    f->bbtnCsvClick();
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].kind, Ui::Kind::Information);
    EXPECT_EQ(ui.messages[0].caption, QStringLiteral("救急搬送日数確認"));
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("過不足のある評価入力データはありませんでした。"));
}

TEST_F(KyuhanTest, ProposesThePreviousMonthAndOpensFromTheDailyScreen)
{
    TFrmChkKyuhan f;
    f.SetDefaultPeriod();
    const QDate today = QDate::currentDate();
    const QDate end = QDate(today.year(), today.month(), 1).addDays(-1);
    EXPECT_EQ(f.dtpEnd->date(), end);
    EXPECT_EQ(f.dtpStr->date(), QDate(end.year(), end.month(), 1));
    f.btnSBef->click();
    EXPECT_EQ(f.dtpStr->date(), QDate(end.year(), end.month(), 1).addDays(-1));
    f.btnEToday->click();
    EXPECT_EQ(f.dtpEnd->date(), today);

    ASSERT_TRUE(bool(MainSelectLinks().ChkKyuhan));
    TFrmMainSelect daily;
    EXPECT_TRUE(daily.bbtnKyuhan->isEnabled());
}

}  // namespace
}  // namespace daily
