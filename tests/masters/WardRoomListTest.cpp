// The ward and room list: which rows each choice gives, the CSV file byte
// for byte, and the recorded pages.

#include "MastersFixture.h"

#include "FrmMntByotoU.h"
#include "FrmMntRoomU.h"
#include "FrmOutByotoRoomU.h"
#include "print/Document.h"
#include "print/Render.h"
#include "PdfText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <memory>

namespace masterstest {
namespace {

// Checks the ward and room output dialog against a seeded database. SetUp stores a shown room, a
// hidden room, a hidden ward and a ward without rooms. Each test opens the dialog through open(),
// sets the ward choice and the displayed-only box, then calls CollectWardRoomRows, WriteCsv or
// PrintList. The fixture's ui object records messages and print previews and hands out queued file
// names and answers, so tests read that record instead of real dialogs. TearDown destroys the
// dialog before the base fixture is torn down.
class WardRoomListTest : public MastersTest {
protected:
    void SetUp() override
    {
        MastersTest::SetUp();
        ward(1, QStringLiteral("東病棟"));
        // The double quotes inside this room name give the CSV output embedded quotes to carry
        // into the golden file.
        room(1, 101, QStringLiteral("101号室 \"個室\""), 0);
        // The kind argument maps as FilterMatrix shows: 0 gives 一般, 1 gives ＨＣＵ and 2 gives ＩＣＵ.
        // This room also carries a line break in its name and is left out of displayed-only lists.
        room(1, 102, QStringLiteral("無菌\r\n室"), 2, 1, 1);  // hidden room
        // The trailing 1 hides this ward. It is missing from the ward choice, and room 201 appears
        // only when every row is listed.
        ward(2, QStringLiteral("隠し病棟"), 1);
        room(2, 201, QStringLiteral("201号室"), 1);
        // When every row is listed, a ward with no rooms still yields one row with blank room
        // fields, as in "3|空病棟||||○".
        ward(3, QStringLiteral("空病棟"));                  // no rooms
    }
    void TearDown() override
    {
        dlg.reset();
        MastersTest::TearDown();
    }
    // Builds a fresh dialog each call, replacing any earlier one. It shows the dialog and settles
    // events so that whatever is filled on show is in place before a test reads it.
    TFrmOutByotoRoom *open()
    {
        dlg = std::make_unique<TFrmOutByotoRoom>();
        dlg->show();
        settle();
        return dlg.get();
    }
    // Rows as "ward|room|kind|sterile|mark".
    QStringList collected(TFrmOutByotoRoom *f)
    {
        // Collection is rerun on each call from the current choice and checkbox, so a test may
        // change both between calls. Each row joins the six recPrn fields in order, with empty
        // fields left blank between the bars.
        f->CollectWardRoomRows();
        QStringList r;
        for (const recPrn &p : f->aryPrn)
            r << QStringList{p.BYOCD, p.BYONM, p.ROOMNO, p.BKSYU, p.CLRKBN, p.HYOJI}.join(QLatin1Char('|'));
        return r;
    }
    // Held here so TearDown can destroy it in a fixed order and open() can replace it.
    std::unique_ptr<TFrmOutByotoRoom> dlg;
};

// Entry 0 is 全て and the rest are the shown wards only. aryBYOCD maps entry n to the ward code at
// n−1, so entry 2 selects ward 3 because hidden ward 2 is skipped.
TEST_F(WardRoomListTest, WardChoiceHoldsDisplayedWards)
{
    TFrmOutByotoRoom *f = open();
    ASSERT_EQ(f->cmbBYO->count(), 3);
    EXPECT_EQ(f->cmbBYO->itemText(0), QStringLiteral("全て"));
    EXPECT_EQ(f->cmbBYO->itemText(1), QStringLiteral("東病棟"));
    EXPECT_EQ(f->cmbBYO->itemText(2), QStringLiteral("空病棟"));
    EXPECT_EQ(f->aryBYOCD, (QList<int>{1, 3}));
    EXPECT_TRUE(f->cbHyoji->isChecked());
    EXPECT_EQ(f->cmbBYO->currentIndex(), 0);
}

// With displayed-only set, the mark column is blank. Listing everything fills it with ○ for shown
// rooms and wards and × for hidden ones.
TEST_F(WardRoomListTest, FilterMatrix)
{
    struct Case {
        const char *name;
        int choice;  // entry of the ward choice
        bool displayedOnly;
        QStringList rows;
    };
    const Case cases[] = {
        {"all, displayed only", 0, true, {QStringLiteral("1|東病棟|101|一般||")}},
        {"all, everything", 0, false,
         {QStringLiteral("1|東病棟|101|一般||○"), QStringLiteral("1|東病棟|102|ＩＣＵ|○|×"),
          QStringLiteral("2|隠し病棟|201|ＨＣＵ||×"), QStringLiteral("3|空病棟||||○")}},
        {"one ward, displayed only", 1, true, {QStringLiteral("1|東病棟|101|一般||")}},
        {"one ward, everything", 1, false,
         {QStringLiteral("1|東病棟|101|一般||○"), QStringLiteral("1|東病棟|102|ＩＣＵ|○|×")}},
        {"ward without rooms, displayed only", 2, true, {}},
        {"ward without rooms, everything", 2, false, {QStringLiteral("3|空病棟||||○")}},
    };
    TFrmOutByotoRoom *f = open();
    // One dialog serves every case, so an exact match also shows that no rows carry over from the
    // previous case.
    for (const Case &c : cases) {
        f->cmbBYO->setCurrentIndex(c.choice);
        f->cbHyoji->setChecked(c.displayedOnly);
        EXPECT_EQ(collected(f), c.rows) << c.name;
    }
}

// Everything is listed, and the whole file is compared with the golden file, including encoding,
// quoting and line ends.
TEST_F(WardRoomListTest, CsvBytesMatchGoldenFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.csv"));
    TFrmOutByotoRoom *f = open();
    f->cbHyoji->setChecked(false);
    // WriteCsv takes its save path from this queue, so the name must be queued before the call.
    ui.fileNames.enqueue(path);
    f->WriteCsv();
    EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("正常に出力しました。")});
    EXPECT_EQ(ui.messages[0].kind, Ui::Kind::Plain);
    QFile got(path), want(QStringLiteral(TEST_DATA_DIR "/ward_room_all.csv"));
    ASSERT_TRUE(got.open(QIODevice::ReadOnly));
    ASSERT_TRUE(want.open(QIODevice::ReadOnly));
    EXPECT_EQ(got.readAll(), want.readAll());
}

// In the default displayed-only mode there is one data row. That gives two CRLF-ended lines, and
// the first line has five commas, so six columns. The file ends with an empty quoted field.
TEST_F(WardRoomListTest, CsvOfDisplayedRowsHasSixColumns)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.csv"));
    TFrmOutByotoRoom *f = open();
    ui.fileNames.enqueue(path);
    f->WriteCsv();
    QFile got(path);
    ASSERT_TRUE(got.open(QIODevice::ReadOnly));
    // "東" is 0x93 0x8C in CP932.
    const QByteArray bytes = got.readAll();
    // Fields are quoted: the row starts with the quoted ward code followed by the quoted,
    // CP932-encoded ward name.
    EXPECT_TRUE(bytes.contains(QByteArray("\"1\",\"\x93\x8C", 6)));
    EXPECT_TRUE(bytes.endsWith("\"\"\r\n"));
    EXPECT_EQ(bytes.count("\r\n"), 2);
    EXPECT_EQ(bytes.left(bytes.indexOf("\r\n")).count(','), 5);
}

// The emoji has no CP932 form. WriteCsv then warns with a message naming that character and writes
// no file at all.
TEST_F(WardRoomListTest, CsvRefusesTextOutsideCodePage)
{
    exec(QStringLiteral("UPDATE \"RIV2\".\"M_BYOTO\" SET \"BYONM\" = '東病棟\U0001F600' WHERE \"BYOCD\" = 1"));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.csv"));
    TFrmOutByotoRoom *f = open();
    ui.fileNames.enqueue(path);
    f->WriteCsv();
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].kind, Ui::Kind::Warning);
    EXPECT_TRUE(ui.messages[0].text.contains(QStringLiteral("\U0001F600")));
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(WardRoomListTest, NothingToOutput)
{
    TFrmOutByotoRoom *f = open();
    // Entry 2 is ward 3, which has no rooms.
    f->cmbBYO->setCurrentIndex(2);  // 空病棟, displayed only: no row
    f->WriteCsv();
    f->PrintList();
    ASSERT_EQ(ui.messages.size(), 2);
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("CSV出力対象データがありません。"));
    EXPECT_EQ(ui.messages[0].caption, QStringLiteral("病棟病室情報出力"));
    // Both outputs report an empty result, but the CSV message is of Information kind while the
    // print message is Plain. No preview is produced.
    EXPECT_EQ(ui.messages[0].kind, Ui::Kind::Information);
    EXPECT_EQ(ui.messages[1].text, QStringLiteral("印刷対象データがありません。"));
    EXPECT_EQ(ui.messages[1].kind, Ui::Kind::Plain);
    EXPECT_TRUE(ui.previews.isEmpty());
}

// Ward 1 gets 41 rooms. The first PrintList is refused through the queued false answer, so nothing
// is previewed. The second call has no queued answer and still produces a preview on paper number
// 9 in portrait. Row n of a page sits at y = 365 + (n−1) × 60, so row 40 is at 2705 and row 41
// moves to y 365 on page 2.
TEST_F(WardRoomListTest, FortyRowsAPageWardRepeatedOnTheNext)
{
    exec(QStringLiteral("DELETE FROM \"RIV2\".\"M_ROOM\""));
    for (int i = 1; i <= 41; ++i)
        room(1, 100 + i, QStringLiteral("室%1").arg(i));
    TFrmOutByotoRoom *f = open();
    f->cmbBYO->setCurrentIndex(1);
    ui.answers.enqueue(false);
    f->PrintList();
    EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("印刷します。\r\nよろしいですか？")});
    EXPECT_EQ(ui.messages[0].kind, Ui::Kind::PlainConfirmation);
    EXPECT_TRUE(ui.previews.isEmpty());
    f->PrintList();
    ASSERT_EQ(ui.previews.size(), 1);
    const print::Document &doc = *ui.previews.first();
    EXPECT_EQ(doc.title, QStringLiteral("印刷プレビュー"));
    EXPECT_EQ(doc.paperNumber, 9);
    EXPECT_EQ(doc.orientation, print::Orientation::Portrait);
    ASSERT_EQ(doc.pageCount(), 2);
    const print::Page &p1 = doc.pages[0];
    const print::Page &p2 = doc.pages[1];
    EXPECT_TRUE(p1.hasText(QStringLiteral("1頁")));
    EXPECT_TRUE(p2.hasText(QStringLiteral("2頁")));
    // The page heading names the chosen ward.
    EXPECT_TRUE(p1.hasText(QStringLiteral("　病棟 ： 東病棟")));
    // Row 40 is the last of page 1 (top 365 + 39 × 60), row 41 the first of page 2.
    const print::Op *r40 = p1.findText(QStringLiteral("140"));
    ASSERT_NE(r40, nullptr);
    EXPECT_EQ(r40->y1, 365 + 39 * 60);
    EXPECT_FALSE(p1.hasText(QStringLiteral("141")));
    const print::Op *r41 = p2.findText(QStringLiteral("141"));
    ASSERT_NE(r41, nullptr);
    EXPECT_EQ(r41->y1, 365);
    // The ward once per page, in the page's first row.
    ASSERT_EQ(p1.findAll(QStringLiteral("東病棟")).size(), 1);
    EXPECT_EQ(p1.findText(QStringLiteral("東病棟"))->y1, 365);
    ASSERT_EQ(p2.findAll(QStringLiteral("東病棟")).size(), 1);
    EXPECT_EQ(p2.findText(QStringLiteral("東病棟"))->y1, 365);
    // Page 2 repeats the ward code "1" in its first row, at y 365.
    EXPECT_EQ(p2.findText(QStringLiteral("1"))->y1, 365);
    // The display column only when every row is listed.
    EXPECT_FALSE(p1.hasText(QStringLiteral("表示・非表示")));
}

// Uses the default 全て choice and no queued answer. It renders the preview to PDF and reads back
// the second page, which must carry the ward, room 41 and its page number but not room 40.
TEST_F(WardRoomListTest, PdfOfSecondPageShowsItsWard)
{
    exec(QStringLiteral("DELETE FROM \"RIV2\".\"M_ROOM\""));
    for (int i = 1; i <= 41; ++i)
        room(1, 100 + i, QStringLiteral("室%1").arg(i));
    TFrmOutByotoRoom *f = open();
    f->PrintList();
    ASSERT_EQ(ui.previews.size(), 1);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("list.pdf"));
    QString error;
    ASSERT_TRUE(print::writePdf(*ui.previews.first(), pdf, &error)) << error.toStdString();
    const QString text = testsupport::pdfText(pdf, 2, 2);
    ASSERT_FALSE(text.isEmpty());
    EXPECT_TRUE(text.contains(QStringLiteral("東病棟"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("室41"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("2頁"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("室40"))) << text.toStdString();
}

// Exactly 40 rows still fit on one page. Listing everything adds the display column with one ○ per
// room.
TEST_F(WardRoomListTest, FortyRowsFillOnePage)
{
    exec(QStringLiteral("DELETE FROM \"RIV2\".\"M_ROOM\""));
    for (int i = 1; i <= 40; ++i)
        room(1, 100 + i, QStringLiteral("室%1").arg(i));
    TFrmOutByotoRoom *f = open();
    f->cmbBYO->setCurrentIndex(1);
    f->cbHyoji->setChecked(false);
    f->PrintList();
    ASSERT_EQ(ui.previews.size(), 1);
    const print::Document &doc = *ui.previews.first();
    ASSERT_EQ(doc.pageCount(), 1);
    const print::Page &p = doc.pages[0];
    EXPECT_TRUE(p.hasText(QStringLiteral("表示・非表示")));
    EXPECT_EQ(p.findAll(QStringLiteral("○")).size(), 40);
    // The last row closes with a solid line.
    const QList<const print::Op *> lines = p.ofKind(print::Op::Line);
    ASSERT_FALSE(lines.isEmpty());
    const print::Op *last = lines.last();
    // The final line closes row 40 at 365 + 40 × 60 = 2765 and is drawn solid.
    EXPECT_EQ(last->y1, 365 + 40 * 60);
    EXPECT_EQ(last->lineStyle, print::PenStyle::Solid);
}

TEST_F(WardRoomListTest, OpenedFromWardAndRoomScreens)
{
    int opened = 0;
    // The hook counts each output dialog opened modally and rejects it, so nothing waits for
    // input.
    ui.onModal = [&](QDialog *d) {
        if (dynamic_cast<TFrmOutByotoRoom *>(d))
            ++opened;
        return int(QDialog::Rejected);
    };
    TFrmMntByoto w;
    w.show();
    settle();
    EXPECT_EQ(w.bbtnOut->text(), QStringLiteral("出力処理"));
    w.bbtnOut->click();
    TFrmMntRoom r;
    r.show();
    settle();
    // The room screen's output button opens the same dialog as the ward screen's, which makes two
    // openings in all.
    r.bbtnOut->click();
    EXPECT_EQ(opened, 2);
}

}  // namespace
}  // namespace masterstest
