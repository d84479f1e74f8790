// The C-item check as one table of cases, its period refusals, the CSV bytes
// and the printed list, and the check screen in automatic-input mode 1.

#include "CItemFixture.h"
#include "Codec.h"
#include "FrmOutChkCU.h"
#include "print/Document.h"
#include "print/plPrev.h"
#include "widgets/plDateEdit.h"

#include <QLabel>
#include <QPushButton>

namespace citem {
namespace {

// Fixture whose collect() asserts that the period is accepted before collecting. If it is refused,
// the test fails there, not in the row checks.
class CheckTest : public CItemTest {
protected:
    QVector<TrecOut> collect(const QDate &s, const QDate &e, int ID = 0)
    {
        db::Query q(conn());
        // maxIdx is filled by CheckCItemPeriod and handed on to CollectCItemRows. PeriodRefusals
        // shows a refusal leaves it at -1, while April 2021 sets it to 1.
        int maxIdx = -1;
        EXPECT_EQ(CheckCItemPeriod(q, s, e, maxIdx), QString());
        return CollectCItemRows(conn(), s, e, ID, maxIdx);
    }
    UiScript ui;
};

// Joins the row's item states with commas in item order, so a whole row compares as one string
// such as "0,0,9,0,0,0,0,0,0".
QString cells(const TrecOut &r)
{
    QStringList l;
    for (int c : r.C)
        l << QString::number(c);
    return l.join(QLatin1Char(','));
}

// Revision 2020 (index 4 from 2020-10-01): C3 covers 7 days, C8 2, C1 13.
TEST_F(CheckTest, StatesAgainstTheEvents)
{
    struct Case {
        const char *name;
        QList<std::pair<QDate, QList<int>>> events;
        QDate day;
        QList<int> recorded;
        int CKBN;
        const char *C;
        const char *CDTE;
    } cases[] = {
        {"C3 on its 7th day", {{{2021, 4, 1}, {3}}}, {2021, 4, 7}, {3}, 0, "0,0,1,0,0,0,0,0,0", "2021/04/01"},
        {"C3 on the 8th day", {{{2021, 4, 1}, {3}}}, {2021, 4, 8}, {3}, 1, "0,0,9,0,0,0,0,0,0", "2021/04/01"},
        {"C3 missing", {{{2021, 4, 1}, {3}}}, {2021, 4, 5}, {}, 1, "0,0,-1,0,0,0,0,0,0", "2021/04/01"},
        {"no event in the window", {{{2021, 3, 1}, {3}}}, {2021, 4, 5}, {3, 5}, 1, "0,0,1,0,1,0,0,0,0", "入力無C評価有"},
        {"nothing recorded, no event", {}, {2021, 4, 5}, {}, 0, "0,0,0,0,0,0,0,0,0", ""},
        {"newer event covers", {{{2021, 4, 1}, {5}}, {{2021, 4, 6}, {5}}}, {2021, 4, 7}, {5}, 0, "0,0,0,0,1,0,0,0,0",
         "2021/04/01 2021/04/06"},
        {"event without the item", {{{2021, 4, 1}, {1}}}, {2021, 4, 2}, {1, 4}, 1, "1,0,0,9,0,0,0,0,0", "2021/04/01"},
    };
    // Patient numbers start at 11, which keeps them clear of fixture patients 1 and 2. Each case
    // then has a patient of its own.
    int patientNo = 10;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const int id = ++patientNo;
        patient(id, QStringLiteral("患者%1").arg(id));
        // The events are written the way event() writes them but without a sub-item row, each in
        // its own committed transaction.
        for (const auto &[day, items] : c.events) {
            TCItemEvent ev;
            ev.ID = id;
            ev.DTE = day;
            for (int j : items)
                ev.C[j - 1] = 1;
            db::TransactionGuard tx(conn());
            db::Query q(conn());
            WriteCItemEvent(q, ev, QStringLiteral("admin"));
            tx.commit();
        }
        // The stay and the evaluation are inserted the way evaluation() does it, with the case's
        // recorded items as the evaluation's flags.
        ++m_ntkno;
        ++m_inpkno;
        testsupport::insertStay(conn(), testsupport::Stay(m_ntkno, id, c.day.toString(QStringLiteral("yyyy-MM-dd 09:00"))));
        testsupport::Evaluation e(m_inpkno, m_ntkno, 0, 1, c.day.toString(QStringLiteral("yyyy-MM-dd 12:00")));
        for (int j : c.recorded)
            e.C[j - 1] = 1;
        testsupport::insertEvaluation(conn(), e);
        // A one-day period filtered to the case's patient must yield exactly one row. ASSERT stops
        // the case before rows[0] could be read out of range.
        const QVector<TrecOut> rows = collect(c.day, c.day, id);
        ASSERT_EQ(rows.size(), 1);
        EXPECT_EQ(rows[0].CKBN, c.CKBN);
        EXPECT_EQ(cells(rows[0]), QString::fromLatin1(c.C));
        EXPECT_EQ(rows[0].CDTE, QString::fromUtf8(c.CDTE));
    }
}

// Events and evaluations from 2019 carry C8 and C9 on the same day. The row still reports pattern
// 3 with both items at 9.
TEST_F(CheckTest, C8AndC9BeforeTwentyTwentyNeverCover)
{
    event(1, QDate(2019, 4, 1), {8, 9});
    evaluation(1, QDate(2019, 4, 1), {8, 9});
    const QVector<TrecOut> rows = collect(QDate(2019, 4, 1), QDate(2019, 4, 30));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].KPTN, 3);
    EXPECT_EQ(cells(rows[0]), QStringLiteral("0,0,0,0,0,0,0,9,9"));
    EXPECT_EQ(CItemSearchWindow(0), 7);
}

TEST_F(CheckTest, PeriodRefusals)
{
    db::Query q(conn());
    int maxIdx = -1;
    // The first refusal is a start date after the end date.
    EXPECT_EQ(CheckCItemPeriod(q, QDate(2021, 4, 2), QDate(2021, 4, 1), maxIdx),
              QStringLiteral("抽出開始日が抽出終了日より大きくなっています。"));
    // The second refusal is a period from September to October 2020, which crosses the 2020-10-01
    // version start. The message lists the two periods on either side of that date.
    EXPECT_EQ(CheckCItemPeriod(q, QDate(2020, 9, 1), QDate(2020, 10, 31), maxIdx),
              QStringLiteral("指定された抽出期間内で評価項目の変更があります。\r\n評価項目が変更された期間をまたいでの指定はできません。\r\n"
                             "2018/10/01～2020/09/30\r\nまたは\r\n2020/10/01～2022/09/30\r\nの期間内で指定をお願いします。"));
    // Neither refusal touches maxIdx, so it keeps its initial -1.
    EXPECT_EQ(maxIdx, -1);
    EXPECT_EQ(CheckCItemPeriod(q, QDate(2021, 4, 1), QDate(2021, 4, 30), maxIdx), QString());
    EXPECT_EQ(maxIdx, 1);
    // Deletes the item master rows whose validity ends after 2022-01-01, so that no version covers
    // April 2023 and the third refusal is produced.
    exec("DELETE FROM \"RIV2\".\"M_HYOFLD\" WHERE \"YDTEEND\" > '2022-01-01'");
    EXPECT_EQ(CheckCItemPeriod(q, QDate(2023, 4, 1), QDate(2023, 4, 2), maxIdx),
              QStringLiteral("評価有効期間エラーが発生しました。"));
}

TEST_F(CheckTest, CsvBytes)
{
    // The remark contains a double quote, which the CSV must escape by doubling it inside the
    // quoted field.
    event(1, QDate(2021, 4, 1), {3}, QStringLiteral("術\"後"));
    evaluation(1, QDate(2021, 4, 8), {3});
    // With nothing recorded on April 9 and the event outside C3's seven days, this evaluation is
    // not listed, so only the April 8 row appears.
    evaluation(1, QDate(2021, 4, 9), {});
    const QVector<TrecOut> rows = collect(QDate(2021, 4, 1), QDate(2021, 4, 30));
    ASSERT_EQ(CountListed(rows), 1);
    // ASSERT on ok stops the test before the bytes are compared if the lines could not be encoded.
    const codec::EncodeResult out = codec::linesToCp932(CItemCsvLines(rows, QDate(2021, 4, 1), QDate(2021, 4, 30)));
    ASSERT_TRUE(out.ok);
    const QString expected = QStringLiteral(
        "Ｃ項目評価入力チェック一覧\r\n"
        "\"【チェック期間】:2021/04/01～2021/04/30\"\r\n"
        "\"評価日付\",\"Ｃ項目該当日\",\"患者番号\",\"患者氏名\",\"病棟コード\",\"病棟名\",\"病室コード\",\"病室名\","
        "\"C1(13日)\",\"C2(12日)\",\"C3(7日)\",\"C4(11日)\",\"C5(5日)\",\"C6(5日)\",\"C7(5日)\",\"C8(2日)\",\"C9(6日)\",\"備考\"\r\n"
        "2021/04/08,\"2021/04/01\",1,\"患者一\",1,\"東病棟\",101,\"101号室\",\"\",\"\",\"超過\",\"\",\"\",\"\",\"\",\"\",\"\","
        "\"術\"\"後\"\r\n");
    // Both sides are compared as encoded bytes, so the CRLF line ends, the quoting and the
    // encoding must all match.
    EXPECT_EQ(out.bytes, codec::toCp932(expected).bytes);
}

TEST_F(CheckTest, PrintedRowsAndPageBreak)
{
    // 40 evaluations, every second one listed: rows from y 330 on, the
    // header again on page 2 once y reaches 1930.
    patient(3, QStringLiteral("患者三"));
    event(1, QDate(2021, 4, 1), {3});
    for (int i = 0; i < 40; ++i)
        evaluation(i % 2 == 0 ? 1 : 3, QDate(2021, 4, 8), {});
    for (int i = 0; i < 40; ++i)
        evaluation(i % 2 == 0 ? 1 : 3, QDate(2021, 4, 9), {});
    const QVector<TrecOut> rows = collect(QDate(2021, 4, 1), QDate(2021, 4, 30));
    EXPECT_EQ(CountListed(rows), 0);  // April 8 and 9 no longer in C3's 7 days, nothing recorded
    // Overwriting CKBN makes every second row listed regardless of the collected states. Of the 80
    // rows, 40 are listed, split 32 and 8 over the pages.
    QVector<TrecOut> listed = rows;
    for (int i = 0; i < listed.size(); ++i)
        listed[i].CKBN = i % 2 == 0 ? 1 : 0;
    TplPrev prev;
    prev.BeginDoc();
    // The first field is false here, and the check title is expected. CorrectionTest passes true
    // and expects the correction title instead.
    DrawCItemList(prev, listed, {false, QDate(2021, 4, 1), QDate(2021, 4, 30), QStringLiteral("2021/05/01 10:00:00")});
    prev.EndDoc();
    const print::Document &doc = *prev.Document();
    ASSERT_EQ(doc.pages.size(), 2);
    const print::Page &p1 = doc.pages[0];
    EXPECT_TRUE(p1.hasText(QStringLiteral("Ｃ項目評価入力チェック一覧")));
    EXPECT_TRUE(p1.hasText(QStringLiteral("【チェック期間】２０２１／０４／０１　～　２０２１／０４／３０")));
    EXPECT_TRUE(p1.hasText(QStringLiteral("C3(7日)")));
    EXPECT_TRUE(p1.hasText(QStringLiteral("1頁")));
    // 32 listed rows of 50 from 330 fill the first page up to 1930.
    EXPECT_EQ(p1.findAll(QStringLiteral("2021/04/08")).size() + p1.findAll(QStringLiteral("2021/04/09")).size(), 32);
    const print::Page &p2 = doc.pages[1];
    EXPECT_TRUE(p2.hasText(QStringLiteral("2頁")));
    EXPECT_FALSE(p2.hasText(QStringLiteral("Ｃ項目評価入力チェック一覧")));
    const print::Op *head = p2.findText(QStringLiteral("評価日"));
    ASSERT_NE(head, nullptr);
    // On page 2 the column header moves up to y 180, because the title block printed on page 1 is
    // left out.
    EXPECT_EQ(head->y1, 180);
    EXPECT_EQ(p2.findAll(QStringLiteral("2021/04/08")).size() + p2.findAll(QStringLiteral("2021/04/09")).size(), 8);
}

TEST_F(CheckTest, ModeOneShowsTheNoticeAndDisablesTheOutputs)
{
    TFrmOutChkC f;
    f.InitScreen();
    EXPECT_FALSE(f.lblErr->isHidden());
    EXPECT_FALSE(f.bbtnCSV->isEnabled());
    EXPECT_FALSE(f.bbtnPrint->isEnabled());
    // Calling the CSV handler directly while disabled must not raise any message.
    f.bbtnCSVClick();
    EXPECT_TRUE(ui.messages.isEmpty());
}

}  // namespace
}  // namespace citem
