// The per-ward summary's outputs: CSV bytes (CP932, CR LF) and printed pages
// against golden files, one PDF read back, and the screen driven headless.

#include "ByoSyukeiStore.h"
#include "FrmMainMenuU.h"
#include "FrmOutByoSyukeiU.h"
#include "Golden.h"
#include "ReportFixture.h"
#include "print/PageFooter.h"
#include "print/Render.h"
#include "ui/Ui.h"
#include "PdfText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace reports {
namespace {

// The temporary directory lives as long as the fixture, so files written during a test stay
// readable until the test ends.
class SummaryOutputTest : public ReportTest {
protected:
    // Loads the summary, writes it through SaveCsvLines and returns the file's bytes. It uses
    // EXPECT rather than ASSERT because a gtest fatal assertion cannot return from a function that
    // yields a value. So a failed load still goes on to write and read.
    QByteArray csvOf(const TByoSyukeiCond &c)
    {
        db::Query q(conn());
        TByoSyukeiResult r;
        EXPECT_TRUE(LoadWardSummary(q, c, r));
        // Every call writes the same out.csv, replacing the previous file.
        const QString file = dir.filePath(QStringLiteral("out.csv"));
        QString err;
        EXPECT_TRUE(rpt::SaveCsvLines(file, WardSummaryCsvLines(r, c), &err)) << err.toStdString();
        QFile f(file);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }
    // Days 1 to 30 of the test's month, for the given kind. All other options keep the defaults of
    // TByoSyukeiCond.
    TByoSyukeiCond month30(int kind) const
    {
        TByoSyukeiCond c;
        c.from = day(1);
        c.to = day(30);
        c.BKSYU = kind;
        return c;
    }
    QTemporaryDir dir;
};

TEST_F(SummaryOutputTest, CsvGeneralRevision6)
{
    seedMonth(QDate(2024, 11, 1));
    EXPECT_TRUE(matchesGolden(QStringLiteral("summary_kind0_r6.csv"), csvOf(month30(0))));
}

TEST_F(SummaryOutputTest, CsvGeneralRevision5)
{
    seedMonth(QDate(2024, 6, 1));
    // The June 2024 month must fall under revision index 5 before the revision-5 golden file is
    // compared.
    ASSERT_EQ(GetRevisionIndex(day(1).startOfDay()), 5);
    EXPECT_TRUE(matchesGolden(QStringLiteral("summary_kind0_r5.csv"), csvOf(month30(0))));
}

TEST_F(SummaryOutputTest, CsvCommunityCareWithoutBItems)
{
    seedMonth(QDate(2024, 11, 1));
    TByoSyukeiCond c = month30(3);
    // With FCKBDSP 0 for kind 3, no B item may appear anywhere in the bytes. This is checked
    // before the golden comparison, so the cause of a failure is clear.
    c.FCKBDSP = 0;
    const QByteArray bytes = csvOf(c);
    EXPECT_FALSE(bytes.contains("B1"));
    EXPECT_TRUE(matchesGolden(QStringLiteral("summary_kind3_r6.csv"), bytes));
}

TEST_F(SummaryOutputTest, PrintedPagesAndSumOnly)
{
    seedMonth(QDate(2024, 11, 1));
    db::Query q(conn());
    const TByoSyukeiCond c = month30(0);
    // The whole load, totals, draw cycle runs twice, once per sumOnly value, each time with a
    // fresh result, printer and preview.
    for (bool sumOnly : {false, true}) {
        TByoSyukeiResult r;
        ASSERT_TRUE(LoadWardSummary(q, c, r));
        // The ward and grand totals are appended before drawing, and the checks below expect them
        // in the printed text.
        AppendWardTotals(r);
        TplSetPrinter sp;
        sp.SetOrientation(poLandscape);
        sp.CallSetting();
        TplPrev prev;
        prev.plSetPrinter = &sp;
        prev.Title = QStringLiteral("病棟別評価集計一覧");
        prev.BeginDoc();
        DrawWardSummary(prev, r, c, QStringLiteral("2024/12/01 09:00:00"), sumOnly);
        prev.EndDoc();
        const print::Document &doc = *prev.Document();
        EXPECT_TRUE(matchesGolden(sumOnly ? QStringLiteral("summary_sumonly.txt") : QStringLiteral("summary_pages.txt"),
                                  dumpDocument(doc)));
        const QStringList texts = doc.allTexts();
        EXPECT_TRUE(texts.contains(QStringLiteral("総合計")));
        EXPECT_TRUE(texts.contains(QStringLiteral("東病棟計")));
        EXPECT_TRUE(texts.contains(QStringLiteral("※R06以降基準以上比率は小数点2桁以降切り捨て")));
        // The day label 11/02 appears only on the full pages, so sumOnly leaves out the daily
        // rows.
        EXPECT_EQ(texts.contains(QStringLiteral("11/02")), !sumOnly);
    }
}

TEST_F(SummaryOutputTest, OnePdfReadsBack)
{
    seedMonth(QDate(2024, 11, 1));
    db::Query q(conn());
    const TByoSyukeiCond c = month30(0);
    TByoSyukeiResult r;
    ASSERT_TRUE(LoadWardSummary(q, c, r));
    AppendWardTotals(r);
    TplSetPrinter sp;
    sp.SetOrientation(poLandscape);
    sp.CallSetting();
    TplPrev prev;
    prev.plSetPrinter = &sp;
    prev.BeginDoc();
    DrawWardSummary(prev, r, c, QStringLiteral("2024/12/01 09:00:00"), true);
    prev.EndDoc();
    const QString pdf = dir.filePath(QStringLiteral("s.pdf"));
    QString err;
    // The document is written to a real PDF and its text read back. The period line is expected
    // with full-width digits.
    ASSERT_TRUE(print::writePdf(*prev.Document(), pdf, &err)) << err.toStdString();
    const QString text = testsupport::pdfText(pdf);
    ASSERT_FALSE(text.isEmpty());
    EXPECT_TRUE(text.contains(QStringLiteral("【抽出期間】：２０２４年１１月１日"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("東病棟計"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("総合計"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("1頁"))) << text.toStdString();
}

// The screen: defaults, the option boxes, messages and outputs through UiScript.
TEST_F(SummaryOutputTest, ScreenRunsFromTheMainMenuButton)
{
    EXPECT_TRUE(IsMainMenuScreenRegistered(QStringLiteral("bbtn11")));
    seedMonth(QDate(2024, 11, 1));
    UiScript ui;
    TFrmOutByoSyukei f;
    f.FormShow();
    const QDate today = GetServerNow().date();
    // The default period is the whole previous month. If the server date is 2024-12-05, the end is
    // 2024-12-01 minus one day (2024-11-30) and the start is 2024-11-01.
    const QDate end = QDate(today.year(), today.month(), 1).addDays(-1);
    EXPECT_EQ(f.dtpTDte->date(), end);
    EXPECT_EQ(f.dtpFDte->date(), QDate(end.year(), end.month(), 1));
    // The ward list holds three entries, the first being 全て.
    EXPECT_EQ(f.cmbByo->count(), 3);
    EXPECT_EQ(f.cmbByo->itemText(0), QStringLiteral("全て"));
    EXPECT_TRUE(f.cbNTai->isChecked());

    // Option boxes.
    f.cbTaiin->click();
    EXPECT_FALSE(f.cbTai->isVisibleTo(&f));
    EXPECT_FALSE(f.cbNTai->isChecked());
    f.cbTaiin->click();
    EXPECT_TRUE(f.cbNTai->isChecked());
    EXPECT_TRUE(f.cbTai->isVisibleTo(&f));
    f.cbTai->click();
    EXPECT_FALSE(f.cbNTai->isVisibleTo(&f));
    EXPECT_TRUE(f.cbNTai->isChecked());
    f.cbTai->click();

    // Start after end.
    f.dtpFDte->setDate(day(30));
    f.dtpTDte->setDate(day(1));
    f.bbtnPrint->click();
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("抽出開始日が抽出終了日より大きくなっています。"));
    EXPECT_EQ(ui.messages[0].caption, QStringLiteral("病棟別評価集計一覧出力"));
    EXPECT_TRUE(ui.previews.isEmpty());

    // Nothing in the period.
    ui.clear();
    // October has no seeded data, so the CSV button reports the empty period instead of asking for
    // a file.
    f.dtpFDte->setDate(QDate(2024, 10, 1));
    f.dtpTDte->setDate(QDate(2024, 10, 2));
    f.bbtnCSV->click();
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("指定された期間で対象となる情報はありませんでした。"));

    // Print and CSV.
    ui.clear();
    f.dtpFDte->setDate(day(1));
    f.dtpTDte->setDate(day(30));
    f.bbtnPrint->click();
    ASSERT_EQ(ui.previews.size(), 1);
    EXPECT_EQ(ui.previews[0]->title, QStringLiteral("病棟別評価集計一覧"));
    EXPECT_EQ(ui.previews[0]->orientation, print::Orientation::Landscape);
    EXPECT_TRUE(ui.messages.isEmpty());

    // The queued file name answers the save dialog. A successful CSV is reported under the caption
    // RIV2.
    const QString file = dir.filePath(QStringLiteral("screen.csv"));
    ui.fileNames.enqueue(file);
    f.bbtnCSV->click();
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("正常に出力しました。"));
    EXPECT_EQ(ui.messages[0].caption, QStringLiteral("RIV2"));
    EXPECT_TRUE(QFile::exists(file));

    // A cancelled save says nothing and writes nothing.
    ui.clear();
    QFile::remove(file);
    // The queue of file names is now empty, so the save dialog has no answer. This counts as a
    // cancel: no message and no file.
    f.bbtnCSV->click();
    EXPECT_TRUE(ui.messages.isEmpty());
    EXPECT_FALSE(QFile::exists(file));
}

TEST_F(SummaryOutputTest, ItemPeriodCheck)
{
    UiScript ui;
    TFrmOutByoSyukei f;
    f.FormShow();
    // The item masters of the general ward change at the 2024 revision.
    f.dtpFDte->setDate(QDate(2024, 9, 1));
    f.dtpTDte->setDate(QDate(2024, 11, 30));
    f.bbtnCSV->click();
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_TRUE(ui.messages[0].text.startsWith(QStringLiteral("指定された抽出期間内で評価項目の変更があります。\r\n")))
        << ui.messages[0].text.toStdString();
    EXPECT_TRUE(ui.messages[0].text.endsWith(QStringLiteral("の期間内で指定をお願いします。")));
}

TEST_F(SummaryOutputTest, CharacterOutsideCp932IsNamedAndNothingWritten)
{
    const QString file = dir.filePath(QStringLiteral("bad.csv"));
    QString err;
    // A character CP932 cannot encode makes the save fail. The error text names that character and
    // no file is created.
    EXPECT_FALSE(rpt::SaveCsvLines(file, {QStringLiteral("病棟"), QStringLiteral("\"髙\",\"😀\"")}, &err));
    EXPECT_TRUE(err.contains(QStringLiteral("😀"))) << err.toStdString();
    EXPECT_FALSE(QFile::exists(file));
    // Lines that encode cleanly are written with CR LF after each one, the last line included.
    ASSERT_TRUE(rpt::SaveCsvLines(file, {QStringLiteral("a"), QStringLiteral("b")}, &err));
    QFile f(file);
    f.open(QIODevice::ReadOnly);
    EXPECT_EQ(f.readAll(), QByteArray("a\r\nb\r\n"));
}

}  // namespace
}  // namespace reports
