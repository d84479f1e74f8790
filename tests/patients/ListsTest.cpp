// The patient version history and the patient list (CSV bytes and recorded
// pages).

#include "PatientsFixture.h"

#include "Codec.h"
#include "FrmOutKanjaU.h"
#include "FrmReKanjaU.h"
#include "KanjaStore.h"
#include "PeopleKit.h"
#include "print/Document.h"
#include "widgets/DBGridEx.h"
#include "widgets/NumberEdit.h"

#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>

namespace patients {
namespace {

// Each test gets its own fixture object, so dir is a fresh temporary directory that QTemporaryDir
// removes when the test ends. The two helpers read back what the history screen and the list
// screen hold.
class ListsTest : public PatientsTest {
protected:
    // Builds one "ID/RNO" string per row, in row order, so a comparison checks which patients and
    // versions are shown and in what order. For example, number 2 version 2 becomes "2/2".
    QStringList shownIds(const TFrmReKanja &h)
    {
        QStringList ids;
        for (int r = 0; r < h.list().recordCount(); ++r)
            ids << h.list().value(r, QStringLiteral("ID")).toString() + QLatin1Char('/') +
                       h.list().value(r, QStringLiteral("RNO")).toString();
        return ids;
    }
    QStringList listed(TFrmOutKanja &f)
    {
        // The query runs again first, so the filter widgets apply as they are set at this moment.
        // The codes then come out in the order aryPrn holds them.
        f.QueryPatientList();
        QStringList ids;
        for (const people::TPeopleOutRow &r : f.aryPrn)
            ids << r.code;
        return ids;
    }
    QTemporaryDir dir;
};

// The rows go in out of order: number 2, then 1, then 2 again. They must come back sorted by
// number and then by version, with both versions of number 2 listed. With FintID untouched every
// patient appears, and the details show the first row.
TEST_F(ListsTest, HistoryOfNumberZeroListsEveryVersionByNumber)
{
    patient(2, QStringLiteral("二"), QStringLiteral("ﾆ"), 1, 0, 0);
    patient(1, QStringLiteral("一"), QStringLiteral("ｲﾁ"));
    patient(2, QStringLiteral("二"), QStringLiteral("ﾆ"), 2, 1, 0);
    TFrmReKanja h;
    h.show();
    settle();
    EXPECT_EQ(shownIds(h), (QStringList{QStringLiteral("1/1"), QStringLiteral("2/1"), QStringLiteral("2/2")}));
    EXPECT_EQ(h.dbgMei->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("患者番号"));
    EXPECT_EQ(h.details[QStringLiteral("NAME")]->text(), QStringLiteral("一"));
}

// FintID is 4, so only number 4's two versions are listed and number 5 is left out. Each version
// has its own row colour, status text and mark in column 4.
TEST_F(ListsTest, HistoryOfADeletedPatientShowsItsStates)
{
    patient(4, QStringLiteral("四"), QStringLiteral("ﾖﾝ"), 1, 0, 0);
    patient(4, QStringLiteral("四"), QStringLiteral("ﾖﾝ"), 2, 0, 1,
            {{"BIRTH", QStringLiteral("1990-05-06")}, {"SEX", 1}});
    patient(5, QStringLiteral("五"), QStringLiteral("ｺﾞ"));
    TFrmReKanja h;
    h.FintID = 4;
    h.show();
    settle();
    ASSERT_EQ(h.list().recordCount(), 2);
    const struct {
        QColor colour;
        const char *status;
        const char *delnm;
    } rowsExpected[] = {{QColor(212, 212, 212), "修正済", ""}, {QColor(192, 192, 192), "削除済", "○"}};
    for (int r = 0; r < 2; ++r) {
        // The status label must follow the current record, so it is checked after each move rather
        // than once.
        h.dbgMei->setCurrentRecNo(r);
        EXPECT_EQ(h.dbgMei->model()->index(r, 0).data(Qt::BackgroundRole).value<QColor>(), rowsExpected[r].colour) << r;
        EXPECT_TRUE(h.lblSts->isVisibleTo(&h)) << r;
        EXPECT_EQ(h.lblSts->text(), QString::fromUtf8(rowsExpected[r].status)) << r;
        EXPECT_EQ(h.dbgMei->model()->index(r, 4).data().toString(), QString::fromUtf8(rowsExpected[r].delnm)) << r;
    }
    // The loop leaves row 1 current, so the details show the second version, which alone carries a
    // birth date and a sex. 1990-05-06 shows as Heisei year 2, and SEX 1 shows as female.
    EXPECT_EQ(h.details[QStringLiteral("BIRTH")]->text(), QStringLiteral("平成2年5月6日"));
    EXPECT_EQ(h.details[QStringLiteral("SEX")]->text(), QStringLiteral("女性"));
}

TEST_F(ListsTest, FilterButtonReadsVersionsSavedMeanwhileElsewhere)
{
    patient(3, QStringLiteral("三"), QStringLiteral("ｻﾝ"), 1, 1, 0, {{"BIRTH", QStringLiteral("1950-01-01")}});
    patient(6, QStringLiteral("六"), QStringLiteral("ﾛｸ"));
    TFrmReKanja h;
    h.FintID = 3;
    h.show();
    settle();
    EXPECT_EQ(shownIds(h), QStringList{QStringLiteral("3/1")});
    // The save goes through a second connection, as another workstation would. It changes the
    // name, so it adds version 2 of number 3.
    auto other = secondConnection();
    people::TPersonInput p;
    p.code = 3;
    p.name = QStringLiteral("三改");
    p.birth = QDate(1950, 1, 1);
    ASSERT_EQ(kanja::SavePatient(*other, p, QStringLiteral("other")), kanja::TWrite::Done);
    // Filtering again is not enough: the version saved elsewhere stays hidden until the filter
    // button is pressed.
    h.ApplyPatientFilter();
    EXPECT_EQ(shownIds(h), QStringList{QStringLiteral("3/1")});
    h.bbtnFilterClick();
    EXPECT_EQ(shownIds(h), (QStringList{QStringLiteral("3/1"), QStringLiteral("3/2")}));
    // From here on the number edit, not FintID, decides which number the filter shows.
    h.nedtID->setValue(6);
    h.ApplyPatientFilter();
    EXPECT_EQ(shownIds(h), QStringList{QStringLiteral("6/1")});
}

// Number 4 never appears and number 5 appears once, with its second version's address. The cases
// run one after another on a single form, so each case sets every filter widget to keep the
// previous case's values out.
TEST_F(ListsTest, ListFiltersAndOrders)
{
    patient(1, QStringLiteral("一"), QStringLiteral("ｲﾁ"), 1, 1, 0,
            {{"ADR1", QStringLiteral("東京都港区")}, {"TEL", QStringLiteral("03-1111")}, {"POSTCD", QStringLiteral("105-0001")}});
    patient(2, QStringLiteral("二"), QStringLiteral("ﾆ"), 1, 1, 0,
            {{"ADR1", QStringLiteral("大阪府")}, {"ADR2", QStringLiteral("北区")}, {"KEITAI", QStringLiteral("090-2222")}});
    patient(3, QStringLiteral("三"), QStringLiteral("ｻﾝ"), 1, 1, 0, {{"ADR1", QStringLiteral("東京都")}});
    patient(4, QStringLiteral("消"), QStringLiteral("ｹｼ"), 1, 0, 1, {{"ADR1", QStringLiteral("東京都")}});
    patient(5, QStringLiteral("旧"), QStringLiteral("ｷｭｳ"), 1, 0, 0, {{"ADR1", QStringLiteral("東京都")}});
    patient(5, QStringLiteral("新"), QStringLiteral("ｼﾝ"), 2, 1, 0, {{"ADR1", QStringLiteral("京都")}});
    struct Case {
        const char *name;
        int from, to;
        const char *kana, *adr, *post, *tel;
        int order;
        QStringList ids;
    };
    // A bound of 0 means no bound: 0 to 2 gives 1 and 2, and 3 to 0 gives 3 and 5. The address is
    // matched across ADR1 and ADR2 joined, so "府北" finds 大阪府 followed by 北区. A NULL ADR2 does not
    // stop 東京都 matching numbers 1 and 3. A typed % finds only 1 and 2, the patients with a
    // telephone or mobile.
    const Case cases[] = {
        {"everything", 0, 0, "", "", "", "", 0, {"1", "2", "3", "5"}},
        {"upper bound alone", 0, 2, "", "", "", "", 0, {"1", "2"}},
        {"lower bound alone", 3, 0, "", "", "", "", 0, {"3", "5"}},
        {"kana, blanks cut", 0, 0, " ｻﾝ\t", "", "", "", 0, {"3"}},
        {"address across both lines", 0, 0, "", "府北", "", "", 0, {"2"}},
        {"address with ADR2 NULL", 0, 0, "", "東京都", "", "", 0, {"1", "3"}},
        {"postcode", 0, 0, "", "", "105", "", 0, {"1"}},
        {"telephone matching the mobile", 0, 0, "", "", "", "2222", 0, {"2"}},
        {"telephone matching TEL", 0, 0, "", "", "", "03-", 0, {"1"}},
        {"a wildcard typed is still a wildcard", 0, 0, "", "", "", "%", 0, {"1", "2"}},
        {"order by reading", 0, 0, "", "", "", "", 1, {"1", "3", "5", "2"}},
        {"order by address", 0, 0, "", "", "", "", 2, {"5", "2", "3", "1"}},
    };
    // Order 1 sorts by reading (ｲﾁ, ｻﾝ, ｼﾝ, ﾆ), giving 1, 3, 5, 2. Order 2 sorts by address (京都,
    // 大阪府北区, 東京都, 東京都港区), giving 5, 2, 3, 1. Number 5 sorts by its current 京都, not by its earlier
    // 東京都.
    TFrmOutKanja f;
    f.show();
    settle();
    for (const Case &c : cases) {
        f.nedtFr->setValue(c.from);
        f.nedtTo->setValue(c.to);
        f.edtName->setText(QString::fromUtf8(c.kana));
        f.edtAdr->setText(QString::fromUtf8(c.adr));
        f.edtPost->setText(QString::fromUtf8(c.post));
        f.edtTEL->setText(QString::fromUtf8(c.tel));
        f.rdgNarabi->setItemIndex(c.order);
        EXPECT_EQ(listed(f), c.ids) << c.name;
    }
}

// The name holds CR LF and double quotes, and the telephone holds quotes. Number 3 has no reading,
// and number 2 sets only SEX. The output is compared byte for byte with the stored golden file,
// which fixes how all of these are written.
TEST_F(ListsTest, CsvIsCp932WithEscapedTextsAndBareNumbers)
{
    patient(1, QStringLiteral("山田\r\n\"太郎\""), QStringLiteral("ﾔﾏﾀﾞ"), 1, 1, 0,
            {{"BIRTH", QStringLiteral("1950-03-04")}, {"POSTCD", QStringLiteral("100-0001")},
             {"ADR1", QStringLiteral("東京都")}, {"TEL", QStringLiteral("03-\"1\"")}, {"KEITAI", QStringLiteral("090")},
             {"MAIL", QStringLiteral("a@b")}, {"BIKO", QStringLiteral("備考")}});
    patient(2, QStringLiteral("花子"), QStringLiteral("ﾊﾅｺ"), 1, 1, 0, {{"SEX", 1}});
    patient(3, QStringLiteral("三"), QString(), 1, 1, 0, {{"BIRTH", QStringLiteral("1899-12-30")}});
    TFrmOutKanja f;
    f.show();
    settle();
    const QString fn = dir.filePath(QStringLiteral("p.csv"));
    // The file name is queued before the export, so it is there when the export asks for one.
    ui.fileNames.enqueue(fn);
    f.ExportPatientCsv();
    EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("正常に出力しました。")});
    QFile golden(QStringLiteral(TEST_DATA_DIR "/patients.csv"));
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
    EXPECT_EQ(readFile(fn), golden.readAll());

    // A birth date that is not there prints as nothing.
    ui.clear();
    f.PrintPatientList();
    ASSERT_EQ(ui.previews.size(), 1);
    const QStringList texts = ui.previews[0]->allTexts();
    // 1950-03-04 prints with Showa year 25 in brackets and a trailing 生, while number 3's
    // 1899-12-30 must not print at all.
    EXPECT_TRUE(texts.contains(QStringLiteral("1950(S25).03.04生")));
    EXPECT_FALSE(texts.contains(QStringLiteral("1899(M32).12.30生")));
}

// The name's first character has no CP932 code. The export names that character after its message
// and creates no file at all.
TEST_F(ListsTest, CsvRefusesCharactersOutsideTheCodePage)
{
    patient(1, QStringLiteral("𠮷田"), QStringLiteral("ﾖｼﾀﾞ"));
    TFrmOutKanja f;
    f.show();
    settle();
    const QString fn = dir.filePath(QStringLiteral("bad.csv"));
    ui.fileNames.enqueue(fn);
    f.ExportPatientCsv();
    EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("出力できない文字が含まれています。\r\n𠮷")});
    EXPECT_FALSE(QFile::exists(fn));
}

// With no patients stored, the export and the print each stop with their own message, in call
// order. No preview and no file are made, even though a file name was queued.
TEST_F(ListsTest, AnEmptySelectionIsReportedAndNothingMade)
{
    TFrmOutKanja f;
    f.show();
    settle();
    ui.fileNames.enqueue(dir.filePath(QStringLiteral("none.csv")));
    f.ExportPatientCsv();
    f.PrintPatientList();
    EXPECT_EQ(ui.texts(), (QStringList{QStringLiteral("CSV出力対象データがありません。"),
                                       QStringLiteral("印刷対象データがありません。")}));
    EXPECT_TRUE(ui.previews.isEmpty());
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("none.csv"))));
}

// Twelve patients fill one page of eleven rows and a second page of one. The title, conditions
// line, ID header and page number must appear on both pages.
TEST_F(ListsTest, TwelvePatientsPrintElevenAndOneWithHeadersAndPageNumbers)
{
    for (int id = 1; id <= 12; ++id)
        patient(id, QStringLiteral("患者") + QString::number(id), QStringLiteral("ｶﾝｼﾞｬ"));
    // Names 5 and 6 are overwritten directly with 30 and 16 copies of one character, to check how
    // long names are fitted into the name cell.
    exec(QStringLiteral("UPDATE \"RIV2\".\"M_KANJA\" SET \"NAME\" = '%1' WHERE \"ID\" = 5").arg(QString(30, QChar(0x540D))));
    exec(QStringLiteral("UPDATE \"RIV2\".\"M_KANJA\" SET \"NAME\" = '%1' WHERE \"ID\" = 6").arg(QString(16, QChar(0x540D))));
    TFrmOutKanja f;
    f.show();
    settle();
    f.nedtTo->setValue(12);
    // The telephone is typed and then cleared, so a cleared edit must not filter. The reading has
    // a trailing blank, which the conditions line shows trimmed.
    f.edtTEL->setText(QStringLiteral(" %"));
    f.edtTEL->clear();
    f.edtName->setText(QStringLiteral("ｶﾝｼﾞｬ "));
    f.PrintPatientList();
    // When rows exist, only the confirmation question is shown.
    EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("印刷します。\r\nよろしいですか？")});
    ASSERT_EQ(ui.previews.size(), 1);
    const print::Document &d = *ui.previews[0];
    EXPECT_EQ(d.orientation, print::Orientation::Landscape);
    EXPECT_EQ(d.paperNumber, 9);
    EXPECT_EQ(d.title, QStringLiteral("患者情報出力"));
    ASSERT_EQ(d.pageCount(), 2);
    const int perPage[] = {11, 1};
    for (int p = 0; p < 2; ++p) {
        const print::Page &page = d.pages[p];
        int names = 0;
        // Each name is drawn with TextRectFitLB at x1 340, so counting those calls gives the rows
        // on a page.
        for (const print::Op *op : page.textOps())
            names += op->x1 == 340 && op->call == QLatin1String("TextRectFitLB") ? 1 : 0;
        EXPECT_EQ(names, perPage[p]) << p;
        const print::Op *title = page.findText(QStringLiteral(" 患 者 情 報 一 覧"));
        ASSERT_TRUE(title) << p;
        EXPECT_EQ(title->font.name, QStringLiteral("ＭＳ Ｐ明朝"));
        EXPECT_EQ(title->font.size, 14);
        EXPECT_TRUE(page.hasText(QStringLiteral("条件：　　ID：0 ～ 12　　氏名：ｶﾝｼﾞｬ"))) << p;
        EXPECT_TRUE(page.hasText(QString::number(p + 1) + QStringLiteral("頁"))) << p;
        EXPECT_TRUE(page.hasText(QStringLiteral("ID"))) << p;
    }
    EXPECT_TRUE(d.pages[1].hasText(QStringLiteral("患者12")));
    const print::Op *longName = d.pages[0].findText(QString(30, QChar(0x540D)));
    const print::Op *midName = d.pages[0].findText(QString(16, QChar(0x540D)));
    const print::Op *shortName = d.pages[0].findText(QStringLiteral("患者1"));
    ASSERT_TRUE(longName && midName && shortName);
    // The 30-character name shrinks to size 5. The 16-character name shrinks to a size between 5
    // and 10 that keeps it within width 355. A short name keeps size 10.
    EXPECT_EQ(longName->font.size, 5);
    EXPECT_GT(midName->font.size, 5);
    EXPECT_LT(midName->font.size, 10);
    EXPECT_LE(midName->width, 355);
    EXPECT_EQ(shortName->font.size, 10);
}

}  // namespace
}  // namespace patients
