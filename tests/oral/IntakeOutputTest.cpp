// The case list of 様式43の５, its CSV and the rate sheet, read back from the
// recorded pages and the written bytes.

#include "IntakeFixture.h"

#include "Codec.h"
#include "PdfText.h"
#include "print/Render.h"
#include "FrmOutOpt3U.h"
#include "IntakePrintU.h"
#include "print/plPrev.h"
#include "ui/Ui.h"
#include "widgets/plDateEdit.h"

#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace oraltest;
using print::Op;

namespace {

// Checks the oral-intake outputs: the case list pages, the CSV lines and file, and the rate sheet.
// seedThree stores three cases through the writer, and collect reads the cases of 2024-03-01 to
// 2024-05-31. printList draws rows into a TplPrev between BeginDoc and EndDoc and returns the
// recorded document, whose text, fonts and ellipses the tests inspect. Tests that drive the
// screens use the ui field, which records messages and previews and supplies queued CSV file
// names.
class IntakeOutputTest : public IntakeTest {
protected:
    // ③ death, ⑤ referral, an own case back to oral intake.
    void seedThree()
    {
        // Death falls within a year of the 2024-03-05 start, so the case shows as "③2024/05/09".
        // JKBN 1 prints 有 in the CSV therapy column.
        ksk::TIntakeCase died = own(1, QDate(2024, 3, 5));
        died.DDTE = QDate(2024, 5, 9);
        died.JKBN = 1;
        addCase(died);
        // This case is listed although its IDTE of 2022 lies before the period. Its quoted name
        // and the comma in its note check CSV escaping: quotes are doubled and the comma stays
        // inside the quotes.
        ksk::TIntakeCase ref = own(2, QDate(2022, 1, 1));
        ref.SDTE = QDate(2024, 4, 2);
        ref.BYOMEI = QStringLiteral("\"重度\"嚥下障害");
        ref.BIKO = QStringLiteral("転院,再入院");
        addCase(ref);
        // Removal 19 days after the start shows "有 2024/05/20". In the CSV the category is 4 and
        // recovery is 有.
        ksk::TIntakeCase back = own(2, QDate(2024, 5, 1));
        back.KDTE = QDate(2024, 5, 20);
        addCase(back);
    }
    QVector<ksk::TIntakeRow> collect()
    {
        db::Query q(conn());
        return ksk::CollectIntakeCases(q, QDate(2024, 3, 1), QDate(2024, 5, 31));
    }
    std::shared_ptr<const print::Document> printList(const QVector<ksk::TIntakeRow> &rows)
    {
        // Pages are recorded only between BeginDoc and EndDoc. Document() then hands back what was
        // drawn.
        TplPrev prev;
        prev.BeginDoc();
        ksk::PrintIntakeCaseList(prev, rows);
        prev.EndDoc();
        return prev.Document();
    }
    UiScript ui;
};

TEST_F(IntakeOutputTest, CaseListCellsAndTheRingedWord)
{
    seedThree();
    const auto doc = printList(collect());
    ASSERT_EQ(doc->pageCount(), 1);
    const print::Page &pg = doc->pages[0];
    EXPECT_TRUE(pg.hasText(QStringLiteral("様式43の５")));
    EXPECT_TRUE(pg.hasText(QStringLiteral("③2024/05/09")));
    EXPECT_TRUE(pg.hasText(QStringLiteral("⑤2024/04/02")));
    EXPECT_TRUE(pg.hasText(QStringLiteral("有 2024/05/20")));
    EXPECT_EQ(pg.findText(QStringLiteral("③2024/05/09"))->font.name, QStringLiteral("ＭＳ ゴシック"));
    EXPECT_EQ(pg.findText(QStringLiteral("③2024/05/09"))->font.size, 9);
    // Rows by IDTE: referred (2022), died (2024-03), back (2024-05).
    const QList<const Op *> words = pg.findAll(QStringLiteral("自院・紹介"));
    const QList<const Op *> rings = pg.ofKind(Op::Ellipse);
    ASSERT_EQ(words.size(), 3);
    ASSERT_EQ(rings.size(), 3);
    for (int i = 0; i < 3; ++i) {
        const Op &w = *words[i];
        const Op &r = *rings[i];
        // If the ellipse's centre lies right of the word's centre, the 紹介 half is ringed;
        // otherwise 自院 is. The referred case is row 0 because its IDTE is earliest.
        const double mid = (r.x1 + r.x2) / 2.0;
        const bool aroundRight = mid > w.left + w.width / 2;
        EXPECT_EQ(aroundRight, i == 0) << i;  // only the referred case rings 紹介
        EXPECT_GE(r.y1, w.top - 20);
        EXPECT_LE(r.y2, w.bottom() + 20);
    }
    EXPECT_TRUE(pg.hasText(QStringLiteral("　こと。）")));
    // A one-page list prints no page number.
    EXPECT_FALSE(pg.hasText(QStringLiteral("1頁")));
}

// Row 0 fits by shrinking its font to between 5 and 9 pt, within 390 wide. Row 1 is too wide even
// at 5 pt, so it is split into lines at 8 pt. A page takes rows until 2350, so 28 rows fit and row
// 29 opens page 2 under a repeated heading.
TEST_F(IntakeOutputTest, LongDiagnosisShrinksThenWrapsAndPagesBreakPast2350)
{
    QVector<ksk::TIntakeRow> rows;
    for (int i = 1; i <= 29; ++i) {
        ksk::TIntakeRow r;
        r.KNO = i;
        r.IDTE = QDate(2024, 4, 1);
        r.BYOMEI = QStringLiteral("誤嚥性肺炎");
        rows << r;
    }
    rows[0].BYOMEI = QString(20, QChar(0x75C5));  // 20 wide letters: shrink
    rows[1].BYOMEI = QString(70, QChar(0x75C5));  // too wide even at 5 pt: wrap at 8
    const auto doc = printList(rows);
    ASSERT_EQ(doc->pageCount(), 2);
    const Op *shrunk = doc->pages[0].findText(rows[0].BYOMEI);
    ASSERT_NE(shrunk, nullptr);
    EXPECT_LT(shrunk->font.size, 10);
    EXPECT_GE(shrunk->font.size, 5);
    EXPECT_LE(shrunk->width, 390);
    bool wrapped = false;
    // An 8 pt text op shorter than the full 70 characters can only be one piece of the split
    // diagnosis.
    for (const Op *t : doc->pages[0].textOps())
        if (t->text.startsWith(QChar(0x75C5)) && t->font.size == 8 && t->text.size() < 70)
            wrapped = true;
    EXPECT_TRUE(wrapped);
    // 28 rows fit below 2350; the 29th starts the second page with its heading.
    EXPECT_EQ(doc->pages[0].findAll(QStringLiteral("自院・紹介")).size(), 28);
    EXPECT_EQ(doc->pages[1].findAll(QStringLiteral("自院・紹介")).size(), 1);
    EXPECT_TRUE(doc->pages[1].hasText(QStringLiteral("経口摂取回復率の算出に係る症例一覧")));
}

TEST_F(IntakeOutputTest, CsvLinesEscapeTextsAndAnEmptyPeriodKeepsItsHeading)
{
    seedThree();
    const QStringList lines = ksk::IntakeCaseCsvLines(collect(), QDate(2024, 3, 1), QDate(2024, 5, 31));
    // The lines are: title, period, header, then one line per case ordered by IDTE. Text fields
    // are quoted, while numbers and dates are bare, and missing dates are left empty.
    ASSERT_EQ(lines.size(), 6);
    EXPECT_EQ(lines[0], QStringLiteral("経口摂取回復率の算出に係る症例一覧"));
    EXPECT_EQ(lines[1], QStringLiteral("\"対象日付：\",\"2024/03/01 ～ 2024/05/31\""));
    EXPECT_EQ(lines[2], QStringLiteral("\"№\",\"患者ID\",\"かな\",\"氏名\",\"胃瘻造設の実施日\",\"紹介区分\",\"性別\",\"年齢\","
                                       "\"様式71の3③～⑧\",\"死亡日\",\"自院摂食機能療法有無\",\"経口摂取回復の有無\",\"抜去日\",\"病名\",\"備考\""));
    EXPECT_EQ(lines[3], QStringLiteral("2,2,\"すずき\",\"鈴木\",2022/01/01,\"紹介\",\"男\",72,5,,\"無\",\"無\",,"
                                       "\"\"\"重度\"\"嚥下障害\",\"転院,再入院\""));
    EXPECT_EQ(lines[4], QStringLiteral("1,1,\"やまだ\",\"山田\",2024/03/05,\"自院\",\"男\",74,3,2024/05/09,\"有\",\"無\",,\"脳梗塞\",\"\""));
    EXPECT_EQ(lines[5], QStringLiteral("3,2,\"すずき\",\"鈴木\",2024/05/01,\"自院\",\"男\",74,4,,\"無\",\"有\",2024/05/20,\"脳梗塞\",\"\""));

    // The screen: no case prints nothing but the message; the CSV keeps three lines.
    TFrmOutOpt3SR f;
    f.FormShow();
    f.dtpFDte->setDate(QDate(2020, 1, 1));
    f.dtpTDte->setDate(QDate(2020, 1, 31));
    // A period with no cases prints nothing but the message.
    f.bbtnPrint->click();
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("対象データはありませんでした。"));
    EXPECT_TRUE(ui.previews.isEmpty());
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("k.csv"));
    ui.fileNames.enqueue(file);
    f.bbtnCSV->click();
    QFile in(file);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray bytes = in.readAll();
    // The CSV keeps three lines even with no cases: title, period and header, encoded in CP932.
    EXPECT_EQ(bytes.count("\r\n"), 3);
    EXPECT_TRUE(bytes.startsWith(codec::toCp932(QStringLiteral("経口摂取回復率の算出に係る症例一覧\r\n\"対象日付：\",\"2020/01/01 ～ 2020/01/31\"\r\n")).bytes));
}

TEST_F(IntakeOutputTest, RateSheetCountsAndRefusesAReversedPeriod)
{
    seedThree();
    TFrmOutOpt3KR f;
    f.FormShow();
    // The rate sheet has no CSV output.
    EXPECT_FALSE(f.bbtnCSV->isVisibleTo(&f));
    f.dtpFDte->setDate(QDate(2024, 6, 1));
    f.dtpTDte->setDate(QDate(2024, 5, 31));
    f.bbtnPrint->click();
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("開始日が終了日より大きくなっています。"));
    EXPECT_TRUE(ui.previews.isEmpty());

    // Clears the messages and previews recorded so far, so each step is checked alone.
    ui.clear();
    // Only the start moves; the end stays 2024-05-31.
    f.dtpFDte->setDate(QDate(2024, 3, 1));
    f.bbtnPrint->click();
    ASSERT_EQ(ui.previews.size(), 1);
    const print::Page &pg = ui.previews[0]->pages[0];
    EXPECT_EQ(ui.previews[0]->title, QStringLiteral("経口摂取回復率"));
    // ① 1 referred, ② 2 own, A 3, ③ 1, ④ 1, ⑤ 1, B 3, ⑨ 1: (1 − 3) / (3 − 3) → 0.
    const QStringList counts{QStringLiteral("1 人"), QStringLiteral("2 人"), QStringLiteral("3 人")};
    for (const QString &c : counts)
        EXPECT_TRUE(pg.hasText(c)) << c.toStdString();
    EXPECT_EQ(pg.findAll(QStringLiteral("3 人")).size(), 2);  // A and B
    // Here A − B is 0, and the sheet prints 0割0分 instead of failing.
    EXPECT_TRUE(pg.hasText(QStringLiteral("（ ⑨ － Ｂ ） ／ （ Ａ － Ｂ ） ＝　　０ 割　　０ 分")));
    EXPECT_EQ(pg.findText(QStringLiteral("経 口 摂 取 回 復 率"))->font.size, 18);

    // An empty period prints zeros everywhere.
    ui.clear();
    f.dtpFDte->setDate(QDate(2020, 1, 1));
    f.dtpTDte->setDate(QDate(2020, 1, 31));
    f.bbtnPrint->click();
    ASSERT_EQ(ui.previews.size(), 1);
    // With no cases, all eleven count lines read 0 人.
    EXPECT_EQ(ui.previews[0]->pages[0].findAll(QStringLiteral("0 人")).size(), 11);
}

TEST_F(IntakeOutputTest, OneCaseListAsPdf)
{
    seedThree();
    const auto doc = printList(collect());
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("list.pdf"));
    ASSERT_TRUE(print::writePdf(*doc, pdf));
    const QString text = testsupport::pdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("経口摂取回復率の算出に係る症例一覧"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("2024/05/09")));
}

}  // namespace
