// One patient's evaluation history: its lists by kind, "未評価" rows and day
// marks, its checks, CSV and pages.

#include "FrmMainMenuU.h"
#include "FrmOutKnjHyoukaU.h"
#include "Golden.h"
#include "KnjHyoukaStore.h"
#include "ReportFixture.h"
#include "ui/Ui.h"
#include "widgets/NumberEdit.h"

#include <QCheckBox>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace reports {
namespace {

class PatientHistoryTest : public ReportTest {
protected:
    TKnjCond cond(int ID, int from, int to) const
    {
        TKnjCond c;
        c.ID = ID;
        c.from = day(from);
        c.to = day(to);
        return c;
    }
    TKnjResult load(const TKnjCond &c)
    {
        db::Query q(conn());
        TKnjResult r;
        EXPECT_TRUE(LoadPatientEvaluations(q, c, r));
        return r;
    }
    // day:stretch kind:input class:day mark, per list.
    static QStringList keys(const QList<TKnjRow> &list)
    {
        QStringList out;
        for (const TKnjRow &r : list)
            out << QStringLiteral("%1:%2:%3:%4").arg(r.day.day()).arg(r.BKSYU).arg(r.INP).arg(r.NTKBN);
        return out;
    }
    void basis(int INPKNO, int NTKNO, const QString &b01, const QString &b02 = QString())
    {
        testsupport::insertRow(conn(), QStringLiteral("D_INPDTK"),
                               {{QStringLiteral("INPKNO"), INPKNO},
                                {QStringLiteral("RNO"), 1},
                                {QStringLiteral("NTKNO"), NTKNO},
                                {QStringLiteral("NKBN"), 1},
                                {QStringLiteral("B01"), b01},
                                {QStringLiteral("B02"), b02}});
    }
    TKnjPatient patient(int ID)
    {
        db::Query q(conn());
        return LoadKnjPatient(q, ID, QDateTime(QDate(2024, 12, 1), QTime(9, 0)));
    }
    static QString rowOf(const QStringList &lines, const QString &start)
    {
        for (const QString &l : lines)
            if (l.contains(start))
                return l;
        return QString();
    }
};

// A transfer day belongs to both stretches: "退室" in the first, "入室" in
// the second; days without an evaluation are "未評価".
TEST_F(PatientHistoryTest, TransferDayAndNotEvaluatedDays)
{
    seedMonth(QDate(2024, 11, 1));
    const TKnjResult r = load(cond(2, 9, 11));
    EXPECT_EQ(keys(r.lists[0]), (QStringList{"9:0:9:0", "10:0:1:8", "10:0:9:2", "11:0:9:0"}));
    for (int k = 1; k < 5; ++k)
        EXPECT_TRUE(r.lists[k].isEmpty()) << k;
    const QStringList lines = PatientHistoryCsvLines(r, cond(2, 9, 11), patient(2));
    EXPECT_TRUE(rowOf(lines, QStringLiteral("2024/11/10 09:00:00")).contains(QStringLiteral("\"有効\",\"\",\"\",\"\",\"退室\"")));
    EXPECT_TRUE(rowOf(lines, QStringLiteral("2024/11/10 00:00:00")).endsWith(QStringLiteral("\"未評価\",\"\",\"\",\"\",\"入室\"")));
}

// The HCU stretch 10 (open): a day with only a general evaluation lists it
// under kind 0 and a "未評価" HCU row, except on the stretch's last day.
TEST_F(PatientHistoryTest, OtherKindsAndTheLastDay)
{
    seedMonth(QDate(2024, 11, 1));
    TKnjResult r = load(cond(8, 4, 5));
    EXPECT_EQ(keys(r.lists[0]), (QStringList{"5:1:1:0"}));
    EXPECT_EQ(keys(r.lists[1]), (QStringList{"4:1:9:0"}));
    r = load(cond(8, 4, 6));
    EXPECT_EQ(keys(r.lists[1]), (QStringList{"4:1:9:0", "5:1:9:0", "6:1:9:0"}));
    // Without any evaluation the last day is listed too.
    r = load(cond(1, 1, 1));
    EXPECT_EQ(keys(r.lists[0]), (QStringList{"1:0:9:0"}));
    // The general evaluation keeps the general marks (all three), the kind
    // column the stretch's "HCU".
    const QStringList lines = PatientHistoryCsvLines(load(cond(8, 5, 5)), cond(8, 5, 5), patient(8));
    EXPECT_TRUE(rowOf(lines, QStringLiteral("2024/11/05 15:00:00"))
                    .contains(QStringLiteral("\"HCU\",\"有効\",\"○\",\"○\",\"○\",\"在院\"")));
}

TEST_F(PatientHistoryTest, ValidOnly)
{
    seedMonth(QDate(2024, 11, 1));
    evaluation(1, 0, 7, QStringLiteral("10:00:00"), 0, {{"A01", 1}});
    TKnjCond c = cond(1, 4, 7);
    EXPECT_EQ(keys(load(c).lists[0]), (QStringList{"4:0:0:0", "4:0:1:0", "5:0:9:0", "6:0:9:0", "7:0:0:0"}));
    c.yuko = true;
    EXPECT_EQ(keys(load(c).lists[0]), (QStringList{"4:0:1:0", "5:0:9:0", "6:0:9:0", "7:0:9:0"}));
    // Patient 4's only stretch is excluded.
    c = cond(4, 1, 30);
    EXPECT_FALSE(load(c).lists[0].isEmpty());
    c.jogai = true;
    db::Query q(conn());
    TKnjResult r;
    EXPECT_FALSE(LoadPatientEvaluations(q, c, r));
}

// Community care without B items from 2018: "―" in every B column and a
// heading of one line; the convalescent list after it still has B items.
TEST_F(PatientHistoryTest, CommunityCareWithoutBItems)
{
    seedMonth(QDate(2024, 11, 1));
    evaluation(11, 4, 3, QStringLiteral("15:00:00"), 1, {{"B01", 1}});
    const TKnjCond c = cond(9, 2, 3);
    const TKnjResult r = load(c);
    EXPECT_EQ(r.countsOf(3, day(2)).Bcnt, 0);
    EXPECT_GT(r.countsOf(4, day(3)).Bcnt, 0);
    const QStringList lines = PatientHistoryCsvLines(r, c, patient(9));
    const QString care = rowOf(lines, QStringLiteral("2024/11/02 15:00:00"));
    EXPECT_TRUE(care.contains(QStringLiteral(",\"―\",\"―\",\"―\",\"―\","))) << care.toStdString();
    const QString recovery = rowOf(lines, QStringLiteral("2024/11/03 15:00:00"));
    EXPECT_TRUE(recovery.contains(QStringLiteral(",1,\"\",0,\"\","))) << recovery.toStdString();

    TplPrev prev;
    prev.BeginDoc();
    DrawPatientHistory(prev, r, c, patient(9), QStringLiteral("2024/12/01 09:00:00"));
    prev.EndDoc();
    int basisCaptions = 0;
    bool careHeading = false;
    for (const print::Page &p : prev.Document()->pages)
        for (const print::Op &op : p.ops) {
            if (op.kind != print::Op::Text)
                continue;
            if (op.text == QStringLiteral("根拠1"))
                ++basisCaptions;
            if (op.text == QStringLiteral("地域包括ケア用の重症度・看護必要度に係る評価"))
                careHeading = true;
        }
    EXPECT_TRUE(careHeading);
    EXPECT_EQ(basisCaptions, 1);  // the convalescent heading only
}

// A basis text too wide for its column goes onto two or three lines; a
// surrogate pair is never cut.
TEST_F(PatientHistoryTest, BasisTextsSplitOnThePage)
{
    seedMonth(QDate(2024, 11, 1));
    // At 6 pt about nine of these fit a column of the 2024 general form.
    const QString two = QStringLiteral("食事摂取時一部介助及見守実施");
    const QString three = QStringLiteral("𠮷食事摂取時一部介助及見守実施移乗時全介助実施𠮷");
    const int e = evaluation(1, 0, 8, QStringLiteral("15:00:00"), 1, {{"B01", 1}, {"B02", 1}});
    basis(e, 1, two, three);
    const TKnjCond c = cond(1, 8, 8);
    TplPrev prev;
    prev.BeginDoc();
    DrawPatientHistory(prev, load(c), c, patient(1), QStringLiteral("2024/12/01 09:00:00"));
    prev.EndDoc();
    // Pieces of each text in drawing order, with their boxes' tops.
    QStringList pieces;
    QList<int> tops;
    for (const print::Op &op : prev.Document()->pages[0].ops)
        if (op.kind == print::Op::Text && op.x1 >= 700 && (two.contains(op.text) || three.contains(op.text)) &&
            op.text.size() > 1) {
            pieces << op.text;
            tops << op.y1;
        }
    ASSERT_EQ(pieces.size(), 5) << pieces.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(pieces[0] + pieces[1], two);
    EXPECT_EQ(pieces[2] + pieces[3] + pieces[4], three);
    EXPECT_EQ(tops[1] - tops[0], 32);  // split at y + 96
    EXPECT_EQ(tops[3] - tops[2], 21);  // split at y + 85 and y + 106
    EXPECT_EQ(tops[4] - tops[3], 21);
    for (const QString &p : pieces)
        EXPECT_FALSE(p.front().isLowSurrogate()) << p.toStdString();

    TplPrev m;
    m.FontName(QStringLiteral("ＭＳ Ｐ明朝"));
    m.FontSize(6);
    const QStringList parts = SplitToWidth(m, QStringLiteral("𠮷𠮷𠮷𠮷𠮷𠮷𠮷𠮷"), m.TextWidth(QStringLiteral("𠮷𠮷𠮷")) + 1, 3);
    EXPECT_EQ(parts, (QStringList{QStringLiteral("𠮷𠮷𠮷"), QStringLiteral("𠮷𠮷𠮷"), QStringLiteral("𠮷𠮷")}));
}

TEST_F(PatientHistoryTest, CsvGolden)
{
    seedMonth(QDate(2024, 11, 1));
    basis(5, 2, QStringLiteral("介助,\"一部\""));
    TKnjCond c = cond(2, 3, 20);
    c.jogai = true;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("p.csv"));
    QString err;
    ASSERT_TRUE(rpt::SaveCsvLines(file, PatientHistoryCsvLines(load(c), c, patient(2)), &err));
    QFile f(file);
    f.open(QIODevice::ReadOnly);
    EXPECT_TRUE(matchesGolden(QStringLiteral("patient_history_2.csv"), f.readAll()));
}

TEST_F(PatientHistoryTest, ScreenChecks)
{
    EXPECT_TRUE(IsMainMenuScreenRegistered(QStringLiteral("bbtn10")));
    seedMonth(QDate(2024, 11, 1));
    UiScript ui;
    TFrmOutKnjHyouka f;
    f.FormShow();
    const QDate today = GetServerNow().date();
    EXPECT_EQ(f.dtpFDte->date(), today);
    EXPECT_EQ(f.dtpTDte->date(), today);
    EXPECT_TRUE(f.sbSrc->isEnabled());
    // The search returns the chosen patient.
    ui.onModal = [](QDialog *) { return 0; };
    f.sbSrc->click();
    EXPECT_EQ(f.nedtID->value(), 0);

    // No admission.
    f.nedtID->setValue(99);
    f.nedtIDExit();
    EXPECT_TRUE(f.lblNAME->text().isEmpty());
    f.bbtnCSV->click();
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("指定患者の入院はありません。"));
    EXPECT_EQ(ui.messages[0].caption, QStringLiteral("指定患者看護必要度評価出力"));

    // The grid proposes the stay's period.
    f.nedtID->setValue(2);
    f.nedtIDExit();
    EXPECT_EQ(f.lblNAME->text(), QStringLiteral("西　二郎"));
    EXPECT_EQ(f.lblSEX->text(), QStringLiteral("男性"));
    EXPECT_EQ(f.lblBIRTH->text(), QStringLiteral("昭和 25年(1950) 1月1日"));
    EXPECT_EQ(f.dtpFDte->date(), day(3));
    EXPECT_EQ(f.dtpTDte->date(), day(20));

    // 90 days run without the question, 91 ask it; No ends quietly.
    f.nedtID->setValue(1);
    f.nedtIDExit();
    f.dtpFDte->setDate(day(1));
    f.dtpTDte->setDate(day(1).addDays(90));
    ui.clear();
    f.bbtnCSV->click();  // the save dialog is cancelled
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.texts().join(QLatin1Char('|')).toStdString();
    f.dtpTDte->setDate(day(1).addDays(91));
    ui.answers.enqueue(false);
    f.bbtnCSV->click();
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("指定された期間の範囲が大きいため実行に時間がかかりますがよろしいですか？"));

    // The order, then each end inside some item period.
    ui.clear();
    f.dtpFDte->setDate(day(5));
    f.dtpTDte->setDate(day(4));
    f.bbtnPrint->click();
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("抽出開始日が抽出終了日より大きくなっています。"));
    ui.clear();
    f.dtpFDte->setDate(QDate(1800, 1, 1));
    f.dtpTDte->setDate(QDate(1800, 1, 2));
    f.bbtnPrint->click();
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("評価有効期間エラーが発生しました。"));
    // Both ends valid though in different item periods; nothing of the
    // patient there.
    ui.clear();
    f.dtpFDte->setDate(QDate(2024, 5, 1));
    f.dtpTDte->setDate(QDate(2024, 7, 1));
    f.bbtnPrint->click();
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("指定された期間で対象となる情報はありませんでした。"));

    ui.clear();
    f.dtpFDte->setDate(day(1));
    f.dtpTDte->setDate(day(5));
    f.bbtnPrint->click();
    ASSERT_EQ(ui.previews.size(), 1);
    EXPECT_EQ(ui.previews[0]->title, QStringLiteral("指定患者看護必要度評価一覧"));
    EXPECT_TRUE(ui.previews[0]->pages[0].hasText(QStringLiteral("看　護　必　要　度　評　価　一　覧")));
}

}  // namespace
}  // namespace reports
