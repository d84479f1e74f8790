// The shared import dialog: file choice and its warnings, required lists,
// the run (short lines, blank lines, log, commit and rollback) and the
// settings restored when it opens again.

#include "ImportFixture.h"

#include <QLabel>
#include <QTest>

namespace {

// A minimal import: item 1 a department code, item 2 its name (required),
// item 3 optional. A code "x" fails its test; a name "FAIL" makes the write
// raise after the earlier rows were inserted.
class TFrmImpTest : public TFrmImpBase {
public:
    // Builds a spec with three items, the first two required. section and fileKey name the ini
    // section and key under which later tests read back the saved path.
    static TImpSpec makeSpec(bool wardCheck)
    {
        TImpSpec s;
        s.objectName = QStringLiteral("FrmImpTest");
        s.title = QStringLiteral("試験取込");
        s.section = QStringLiteral("IMPTEST");
        s.fileKey = QStringLiteral("TESTFILE");
        s.filter = QStringLiteral("試験 (*.csv)");
        s.dialogTitle = QStringLiteral("試験ＣＳＶ指定");
        s.wardCheck = wardCheck;
        s.items = {{QStringLiteral("コード"), true, {QStringLiteral("数値以外取込不可")}},
                   {QStringLiteral("名称"), true, {}},
                   {QStringLiteral("備考"), false, {}}};
        s.updCaption = QStringLiteral("上書き");
        return s;
    }
    explicit TFrmImpTest(bool wardCheck = false) : TFrmImpBase(makeSpec(wardCheck)) {}
    // records holds the value rows that passed testLine, and tested holds the data-line numbers it
    // was called with.
    QList<QStringList> records;
    QList<int> tested;

protected:
    // Both lists are cleared so that a second run starts empty.
    void clearRecords() override { records.clear(); tested.clear(); }
    // A code of "x" is logged and the row dropped. Every other row is kept for writeRecords.
    void testLine(int N, const QStringList &values) override
    {
        tested << N;
        if (values[0] == QLatin1String("x")) {
            FstrlLog << csvimp::LogValue(N, QStringLiteral("件目のコードが数値ではありません。（"), values[0]);
            return;
        }
        records << values;
    }
    // The throw on "FAIL" comes after the earlier rows were inserted, so only a rollback can
    // remove them.
    void writeRecords(db::Connection &c) override
    {
        for (const QStringList &r : records) {
            if (r[1] == QLatin1String("FAIL"))
                throw db::DbError(QStringLiteral("XX000"), QStringLiteral("test"));
            db::Query q(c);
            q.add(QStringLiteral("INSERT INTO \"RIV2\".\"M_KA\" (\"KACD\", \"KANM\", \"DSPKBN\") VALUES (:KACD, :KANM, 0)"));
            q.setInt(QStringLiteral("KACD"), r[0].toInt());
            q.setStr(QStringLiteral("KANM"), r[1], 24);
            q.execSql();
        }
    }
};

class ImportDialogTest : public csvtest::ImportTest {
protected:
    // Counts codes 900 and above, the range these tests insert. The 801 and 802 rows of one test
    // are not counted.
    int depts() { return count(QStringLiteral("SELECT COUNT(*) FROM \"RIV2\".\"M_KA\" WHERE \"KACD\" >= 900")); }
};

// Entry 0 of each list means no column. cbUpd exists because updCaption is set, while cbClear does
// not.
TEST_F(ImportDialogTest, ItemsRequiredInNavyOptionalInGreen)
{
    TFrmImpTest d;
    ASSERT_EQ(d.cmbFld.size(), 3);
    EXPECT_EQ(d.cmbFld[0]->objectName(), QStringLiteral("cmbFld1"));
    EXPECT_TRUE(d.lblFld[0]->styleSheet().contains(QStringLiteral("navy")));
    EXPECT_TRUE(d.lblFld[2]->styleSheet().contains(QStringLiteral("darkgreen")));
    EXPECT_EQ(d.cmbFld[0]->itemText(0), QStringLiteral("対象項目無し"));
    EXPECT_NE(d.cbUpd, nullptr);
    EXPECT_EQ(d.cbClear, nullptr);
    EXPECT_EQ(d.bbtnUpdate->text(), QStringLiteral("　取　込"));
}

// The header line's fields fill each list after entry 0: three fields give 4 entries, and the
// quoted "名,称" stays one entry.
TEST_F(ImportDialogTest, FirstLineFillsTheLists)
{
    TFrmImpTest d;
    d.InitImportForm();
    const QString path = writeCsv(QStringLiteral("a.csv"), {QStringLiteral("番号,\"名,称\",備考"), QStringLiteral("901,内科,")});
    d.edtPath->setText(path);
    d.edtPathExit();
    ASSERT_EQ(d.cmbFld[1]->count(), 4);
    EXPECT_EQ(d.cmbFld[1]->itemText(2), QStringLiteral("名,称"));
    EXPECT_EQ(d.FstrPath, path);
    // Leaving the same path again keeps the choices.
    d.cmbFld[1]->setCurrentIndex(2);
    // Leaving the box with an unchanged path does not reread the file, so the chosen entry stays.
    d.edtPathExit();
    EXPECT_EQ(d.cmbFld[1]->currentIndex(), 2);
    EXPECT_TRUE(ui.messages.isEmpty());
}

TEST_F(ImportDialogTest, FileChosenInTheFileDialog)
{
    TFrmImpTest d;
    d.InitImportForm();
    const QString path = writeCsv(QStringLiteral("pick.csv"), {QStringLiteral("番号,名称")});
    // The queued name answers the file dialog. With the queue empty on the second click, the
    // dialog acts as cancelled.
    ui.fileNames.enqueue(path);
    d.SpeedButton1Click();
    EXPECT_EQ(d.edtPath->text(), path);
    EXPECT_EQ(d.FstrFileName, path);
    EXPECT_EQ(d.cmbFld[0]->count(), 3);
    // Cancelled: nothing changes.
    d.SpeedButton1Click();
    EXPECT_EQ(d.edtPath->text(), path);
    EXPECT_TRUE(ui.messages.isEmpty());
}

TEST_F(ImportDialogTest, WarningsBeforeARun)
{
    TFrmImpTest d;
    d.InitImportForm();
    // A blank first line.
    const QString blank = writeCsv(QStringLiteral("blank.csv"), {QStringLiteral("  "), QStringLiteral("901,内科")});
    d.edtPath->setText(blank);
    d.edtPathExit();
    ASSERT_FALSE(ui.messages.isEmpty());
    EXPECT_EQ(ui.messages.last().kind, Ui::Kind::Plain);
    EXPECT_EQ(ui.messages.last().text, QStringLiteral("空データです。"));
    EXPECT_TRUE(d.edtPath->text().isEmpty());
    EXPECT_TRUE(d.FstrFileName.isEmpty());
    // A path that names no file.
    d.edtPath->setText(dir.filePath(QStringLiteral("none.csv")));
    d.edtPathExit();
    EXPECT_EQ(ui.messages.last().text, QStringLiteral("不正なパスです。"));
    // A file that is not CP932.
    const QString utf8 = writeBytes(QStringLiteral("u8.csv"), QStringLiteral("番号,名称\r\n").toUtf8());
    d.edtPath->setText(utf8);
    d.edtPathExit();
    EXPECT_EQ(ui.messages.last().text, QStringLiteral("文字コードがCP932（Shift_JIS）ではないため読み込めません。"));
    // After a refused file, each list holds only entry 0.
    EXPECT_EQ(d.cmbFld[0]->count(), 1);
    // No file: the run is refused.
    d.edtPath->clear();
    d.edtPathExit();
    d.bbtnUpdateClick();
    EXPECT_EQ(ui.messages.last().text, QStringLiteral("CSVファイルが指定されていません。"));
    // A required list left at entry 0.
    const QString ok = writeCsv(QStringLiteral("ok.csv"), {QStringLiteral("901,内科")});
    // The required second item is left at entry 0, so nothing is inserted and no ini file is
    // written.
    choose(d, ok, {1, 0, 0});
    d.bbtnUpdateClick();
    EXPECT_EQ(ui.messages.last().text, QStringLiteral("必須項目未選択です。項目を選択してください。"));
    EXPECT_EQ(depts(), 0);
    EXPECT_FALSE(QFile::exists(IniFileName()));
}

TEST_F(ImportDialogTest, WardCheckWarnsWhenNoWard)
{
    // With no ward rows and the ward check on, InitImportForm fails and shows its message.
    exec(QStringLiteral("DELETE FROM \"RIV2\".\"M_BYOTO\""));
    TFrmImpTest d(true);
    EXPECT_FALSE(d.InitImportForm());
    EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("病棟が登録されていません。\r\nまず病棟の登録をお願い致します。")});
}

TEST_F(ImportDialogTest, RunLogsFailingShortAndBlankLinesAndWritesTheRest)
{
    TFrmImpTest d;
    d.InitImportForm();
    // The blank line is short because column 2 is missing, and "902" is short for the same reason.
    // "903,小児科," has an empty third field after its comma, so it is whole. Short lines are logged
    // without calling testLine.
    const QString path = writeCsv(QStringLiteral("run.csv"), {QStringLiteral("コード,名称,備考"), QStringLiteral("901,内科,a"),
                                                            QStringLiteral("x,外科,b"), QString(),
                                                            QStringLiteral("902"), QStringLiteral("903,小児科,")});
    choose(d, path, {1, 2, 3}, true);
    EXPECT_FALSE(run(d));
    // Data lines: 1 901, 2 x, 3 blank (short), 4 902 (short), 5 903.
    EXPECT_EQ(d.FstrlLog, (QStringList{QStringLiteral("2件目のコードが数値ではありません。（x）"),
                                       QStringLiteral("3件目の項目数が不足しています。"),
                                       QStringLiteral("4件目の項目数が不足しています。")}));
    EXPECT_EQ(d.tested, (QList<int>{1, 2, 5}));
    EXPECT_EQ(ui.texts().mid(ui.texts().size() - 1),
              QStringList{QStringLiteral("取込時にエラーがありました。エラーログを表示します。")});
    // Only 901 and 903 pass testLine, and both are written.
    EXPECT_EQ(depts(), 2);
    EXPECT_FALSE(conn().inTransaction());
}

TEST_F(ImportDialogTest, AllLinesFailingStillCommitsAndShowsTheLog)
{
    TFrmImpTest d;
    d.InitImportForm();
    const QString path = writeCsv(QStringLiteral("bad.csv"), {QStringLiteral("x,a"), QStringLiteral("x,b")});
    choose(d, path, {1, 2});
    QStringList shown;
    ui.answers.enqueue(true);
    // The hook copies the lines of the error log dialog when it appears. Every other dialog just
    // closes.
    ui.onModal = [&shown](QDialog *dlg) {
        if (auto *l = dynamic_cast<TFrmDspErrLog *>(dlg))
            shown = *l->FslErrLog;
        return 0;
    };
    d.bbtnUpdateClick();
    EXPECT_EQ(shown.size(), 2);
    QString saved;
    // Even with every line failing, the path is saved, which shows the run completed.
    EXPECT_TRUE(ReadIniStr(QStringLiteral("IMPTEST"), QStringLiteral("TESTFILE"), saved));
    EXPECT_EQ(saved, path);
}

TEST_F(ImportDialogTest, HeaderOnlyFileEndsCleanlyAndSavesTheSettings)
{
    TFrmImpTest d;
    d.InitImportForm();
    const QString path = writeCsv(QStringLiteral("head.csv"), {QStringLiteral("コード,名称")});
    // A header-only file has no data lines, yet the run succeeds and the header setting is saved
    // as 1.
    choose(d, path, {1, 2}, true);
    EXPECT_TRUE(run(d));
    int head = 0;
    EXPECT_TRUE(ReadIniInt(QStringLiteral("IMPTEST"), QStringLiteral("CBHEAD"), head));
    EXPECT_EQ(head, 1);
}

TEST_F(ImportDialogTest, SettingsRestoredAfterACommitAndAColumnBeyondFallsBack)
{
    const QString path = writeCsv(QStringLiteral("s.csv"), {QStringLiteral("備考,コード,名称"), QStringLiteral("a,901,内科")});
    {
        TFrmImpTest d;
        d.InitImportForm();
        // Columns {2,3,1} are saved with the header and update boxes checked, and the next dialog
        // must restore all of them.
        choose(d, path, {2, 3, 1}, true);
        d.cbUpd->setChecked(true);
        EXPECT_TRUE(run(d));
    }
    {
        TFrmImpTest d;
        d.InitImportForm();
        EXPECT_EQ(d.edtPath->text(), path);
        EXPECT_EQ(d.FstrPath, path);
        EXPECT_EQ(d.column(0), 2);
        EXPECT_EQ(d.column(1), 3);
        EXPECT_EQ(d.column(2), 1);
        EXPECT_TRUE(d.cbHead->isChecked());
        EXPECT_TRUE(d.cbUpd->isChecked());
    }
    // The file now has two fields: list 2's column 3 falls back to entry 0.
    writeCsv(QStringLiteral("s.csv"), {QStringLiteral("備考,コード")});
    TFrmImpTest d;
    d.InitImportForm();
    EXPECT_EQ(d.column(0), 2);
    EXPECT_EQ(d.column(1), 0);
    EXPECT_EQ(d.column(2), 1);
}

TEST_F(ImportDialogTest, FailedRunRollsBackAndLeavesTheSettings)
{
    const QString first = writeCsv(QStringLiteral("f1.csv"), {QStringLiteral("801,一"), QStringLiteral("802,二")});
    {
        TFrmImpTest d;
        d.InitImportForm();
        choose(d, first, {1, 2});
        // This committed run saves f1, no header and FLD1 as 1.
        EXPECT_TRUE(run(d));
    }
    const QString second = writeCsv(QStringLiteral("f2.csv"), {QStringLiteral("名称,コード"), QStringLiteral("内科,901"),
                                                             QStringLiteral("FAIL,902")});
    TFrmImpTest d;
    d.InitImportForm();
    choose(d, second, {2, 1}, true);
    // The write throws at FAIL, so the 内科 row inserted before it is rolled back. The ini still
    // holds the first run's path, header and columns, and both buttons are enabled again.
    EXPECT_FALSE(run(d));
    EXPECT_EQ(ui.messages.last().text, QStringLiteral("更新に失敗しました。"));
    EXPECT_EQ(depts(), 0);
    EXPECT_FALSE(conn().inTransaction());
    QString saved;
    ReadIniStr(QStringLiteral("IMPTEST"), QStringLiteral("TESTFILE"), saved);
    EXPECT_EQ(saved, first);
    int head = -1, fld1 = -1;
    ReadIniInt(QStringLiteral("IMPTEST"), QStringLiteral("CBHEAD"), head);
    ReadIniInt(QStringLiteral("IMPTEST"), QStringLiteral("FLD1"), fld1);
    EXPECT_EQ(head, 0);
    EXPECT_EQ(fld1, 1);
    EXPECT_TRUE(d.bbtnUpdate->isEnabled());
    EXPECT_TRUE(d.bbtnClose->isEnabled());
}

// A file refused when it was read (on opening or chosen) is read again when
// its path is typed and the box left once the file is mended, and imports.
TEST_F(ImportDialogTest, MendedFileIsReadAgainWhenItsPathIsTypedAgain)
{
    const QStringList good{QStringLiteral("コード,名称"), QStringLiteral("901,内科")};
    const QByteArray refused = QStringLiteral("コード,名称\r\n901,内科\r\n").toUtf8();  // UTF-8 without a mark
    const QString kNotCp932 = QStringLiteral("文字コードがCP932（Shift_JIS）ではないため読み込めません。");
    struct Case {
        const char *name;
        bool reopened;  // broken while the dialog was closed, else chosen in it
    };
    // Two ways for the file to be refused: on show, when the reopened dialog reads the saved path,
    // or when it is chosen again in the file dialog.
    for (const Case k : {Case{"reopened", true}, Case{"chosen again", false}}) {
        SCOPED_TRACE(k.name);
        // Rows and messages are reset so that each pass starts clean.
        exec(QStringLiteral("DELETE FROM \"RIV2\".\"M_KA\" WHERE \"KACD\" >= 900"));
        ui.clear();
        const QString path = writeCsv(QStringLiteral("mended.csv"), good);
        {
            TFrmImpTest first;
            first.InitImportForm();
            choose(first, path, {1, 2}, true);
            // The first dialog commits so that the path is saved for the reopened case.
            ASSERT_TRUE(run(first));
        }
        exec(QStringLiteral("DELETE FROM \"RIV2\".\"M_KA\" WHERE \"KACD\" >= 900"));
        ui.clear();
        TFrmImpTest d;
        if (k.reopened) {
            writeBytes(QStringLiteral("mended.csv"), refused);
            d.show();
        } else {
            d.show();
            EXPECT_EQ(d.cmbFld[0]->count(), 3);
            writeBytes(QStringLiteral("mended.csv"), refused);
            ui.fileNames.enqueue(path);
            d.SpeedButton1Click();
        }
        EXPECT_EQ(ui.texts(), QStringList{kNotCp932});
        EXPECT_TRUE(d.edtPath->text().isEmpty());
        writeCsv(QStringLiteral("mended.csv"), good);
        // The path typed and the box left, as the user does.
        QApplication::setActiveWindow(&d);
        d.edtPath->setFocus();
        QTest::keyClicks(d.edtPath, path);
        d.cmbFld[0]->setFocus();
        QApplication::processEvents();
        // The lists fill again, so the refused path was not kept as already read.
        EXPECT_EQ(d.cmbFld[0]->count(), 3);
        EXPECT_EQ(d.cmbFld[1]->itemText(2), QStringLiteral("名称"));
        EXPECT_EQ(d.FstrPath, path);
        choose(d, path, {1, 2}, true);
        EXPECT_TRUE(run(d)) << ui.texts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(depts(), 1);
    }
}

TEST_F(ImportDialogTest, LongFileShowsProgressAndCannotBeClosedWhileRunning)
{
    QStringList lines;
    // Each of the 450 lines has the code "x", so every line fails and is logged.
    for (int i = 0; i < 450; ++i)
        lines << QStringLiteral("x,%1").arg(i);
    const QString path = writeCsv(QStringLiteral("long.csv"), lines);
    TFrmImpTest d;
    d.show();
    choose(d, path, {1, 2});
    bool closedWhileRunning = true;
    int maxSeen = 0;
    ui.answers.enqueue(true);
    // Returns 0 to close the error log dialog shown at the end.
    ui.onModal = [&](QDialog *) {
        return 0;
    };
    // Try to close the dialog from inside the run, at each progress step.
    QObject::connect(d.pbRun, &QProgressBar::valueChanged, &d, [&](int v) {
        maxSeen = qMax(maxSeen, v);
        d.close();
        d.reject();
        closedWhileRunning = closedWhileRunning && d.running() && !d.bbtnClose->isEnabled();
    });
    d.bbtnUpdateClick();
    EXPECT_TRUE(closedWhileRunning);
    // A value of 400 or more shows that progress reaches near the end, and the dialog stays
    // visible with one log entry per line.
    EXPECT_GE(maxSeen, 400);
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(d.FstrlLog.size(), 450);
}

}  // namespace
