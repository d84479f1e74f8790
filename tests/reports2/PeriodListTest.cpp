// The patient evaluation list: its line order, its kinds, marks and
// placeholder lines, its CSV and its screen.

#include "FrmMainMenuU.h"
#include "FrmOutKikanKanU.h"
#include "Golden.h"
#include "KikanKanStore.h"
#include "ReportFixture.h"
#include "ui/Ui.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace reports {
namespace {

class PeriodListTest : public ReportTest {
protected:
    TKikanKanCond cond(int from, int to, int ward = 0) const
    {
        TKikanKanCond c;
        c.from = day(from);
        c.to = day(to);
        c.BYOCD = ward;
        return c;
    }
    TKikanKanResult load(const TKikanKanCond &c)
    {
        db::Query q(conn());
        TKikanKanResult r;
        LoadPeriodEvaluations(q, c, r);
        return r;
    }
    static QStringList keys(const TKikanKanResult &r)
    {
        QStringList got;
        for (const TKikanKanLine &k : r.lines)
            got << QStringLiteral("%1:%2:%3:%4:%5")
                       .arg(k.HDTE.day())
                       .arg(k.l.s.NTKNO)
                       .arg(k.l.INPKBN)
                       .arg(k.l.ACTKBN)
                       .arg(k.l.INPKBN == 9 ? QString() : k.l.NDTM.toString(QStringLiteral("HH:mm")));
        return got;
    }
    QByteArray csvBytes(const TKikanKanResult &r, const TKikanKanCond &c)
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("k.csv"));
        QString err;
        EXPECT_TRUE(rpt::SaveCsvLines(file, PeriodListCsvLines(r, c), &err));
        QFile f(file);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }
};

// Day, then stay (ward, room, department, patient), then evaluation time;
// a stretch of another kind only with evaluations of the kind.
TEST_F(PeriodListTest, LinesByDayStayAndTime)
{
    seedMonth(QDate(2024, 11, 1));
    TKikanKanCond c = cond(4, 5, 1);
    EXPECT_EQ(keys(load(c)), (QStringList{"4:1:0:0:09:00", "4:1:0:1:15:00", "4:2:9:0:", "4:7:9:0:", "5:1:9:0:",
                                          "5:2:0:1:15:00", "5:7:9:0:", "5:10:0:1:15:00"}));
    c.yuko = true;
    EXPECT_EQ(keys(load(c)),
              (QStringList{"4:1:0:0:09:00", "4:1:0:1:15:00", "4:2:9:0:", "4:7:9:0:", "5:1:9:0:", "5:2:0:1:15:00",
                           "5:7:9:0:"}));
}

// Leaving day marked, placeholder lines, excluded stretches left out on request.
TEST_F(PeriodListTest, LeavingDaysPlaceholdersAndExclusion)
{
    seedMonth(QDate(2024, 11, 1));
    TKikanKanCond c = cond(12, 12, 2);
    TKikanKanResult r = load(c);
    // Ward 2, room 201, by department then patient: 5, 6, 8 of department 1,
    // then 3 of department 2; the community-care stretch 11 has no general
    // evaluation.
    EXPECT_EQ(keys(r), (QStringList{"12:5:9:0:", "12:6:1:0:00:00", "12:8:9:0:", "12:3:9:0:"}));
    c.jogai = true;
    EXPECT_EQ(keys(load(c)), (QStringList{"12:6:1:0:00:00", "12:8:9:0:", "12:3:9:0:"}));
    // Stretch 2 leaves ward 1 on day 10: marked there, with its evaluation.
    r = load(cond(10, 10, 1));
    ASSERT_FALSE(r.lines.isEmpty());
    for (const TKikanKanLine &k : r.lines)
        EXPECT_EQ(k.l.TAI, k.l.s.NTKNO == 2 ? 1 : 0) << k.l.s.NTKNO;
}

// 2024 general marks: criterion 1 as "〇" (U+3007), the others "○" (U+25CB),
// both as their CP932 bytes; a placeholder writes no items.
TEST_F(PeriodListTest, MarksAsCp932Bytes)
{
    seedMonth(QDate(2024, 11, 1));
    const TKikanKanCond c = cond(3, 3, 1);
    const QByteArray bytes = csvBytes(load(c), c);
    // Stretch 1 on day 3: A 3 meets criteria 1, 2 and the criterion.
    EXPECT_TRUE(bytes.contains(QByteArray("\"\x81\x5A\",\"\x81\x9B\",\"\x81\x9B\",\"\x81\x9B\",\"15:00\"")))
        << bytes.toStdString();

    const TKikanKanCond g = cond(12, 12, 2);
    const QStringList lines = PeriodListCsvLines(load(g), g);
    bool seen = false;
    for (const QString &l : lines)
        if (l.contains(QStringLiteral("\"外泊\""))) {
            seen = true;
            EXPECT_TRUE(l.endsWith(QStringLiteral("\"外泊\",\"\",\"\""))) << l.toStdString();
        }
    EXPECT_TRUE(seen);
}

TEST_F(PeriodListTest, CsvGolden)
{
    seedMonth(QDate(2024, 11, 1));
    exec(QStringLiteral("UPDATE \"RIV2\".\"M_KANJA\" SET \"NAME\" = '西\"二,郎' WHERE \"ID\" = 2"));
    TKikanKanCond c = cond(9, 13, 2);
    c.wardText = QStringLiteral("西病棟");
    EXPECT_TRUE(matchesGolden(QStringLiteral("period_list_kind0.csv"), csvBytes(load(c), c)));
}

TEST_F(PeriodListTest, Screen)
{
    EXPECT_TRUE(IsMainMenuScreenRegistered(QStringLiteral("bbtn17")));
    seedMonth(QDate(2024, 11, 1));
    UiScript ui;
    TFrmOutKikanKan f;
    f.FormShow();
    const QDate today = GetServerNow().date();
    const QDate last = QDate(today.year(), today.month(), 1).addDays(-1);
    EXPECT_EQ(f.dtpFDte->date(), QDate(last.year(), last.month(), 1));
    EXPECT_EQ(f.dtpTDte->date(), last);
    EXPECT_FALSE(f.bbtnPrint->isVisibleTo(&f));

    f.dtpFDte->setDate(day(5));
    f.dtpTDte->setDate(day(4));
    f.bbtnCSV->click();
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("抽出開始日が抽出終了日より大きくなっています。"));
    EXPECT_EQ(ui.messages[0].caption, QStringLiteral("患者評価一覧出力"));

    // A ward without stays: nothing to write.
    ui.clear();
    testsupport::insertWard(conn(), 3, QStringLiteral("空病棟"));
    f.FillWardCombo();
    f.cmbByo->setCurrentIndex(3);
    f.dtpFDte->setDate(day(3));
    f.dtpTDte->setDate(day(3));
    f.bbtnCSV->click();
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("抽出対象データはありません。"));

    // Two runs: the second file carries only its own judgements.
    QTemporaryDir dir;
    f.cmbByo->setCurrentIndex(1);
    ui.clear();
    ui.fileNames.enqueue(dir.filePath(QStringLiteral("a.csv")));
    f.bbtnCSV->click();
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("正常に出力しました。"));
    EXPECT_EQ(ui.messages[0].caption, QStringLiteral("患者評価一覧出力"));
    f.dtpFDte->setDate(day(4));
    f.dtpTDte->setDate(day(4));
    ui.fileNames.enqueue(dir.filePath(QStringLiteral("b.csv")));
    f.bbtnCSV->click();
    QFile b(dir.filePath(QStringLiteral("b.csv")));
    ASSERT_TRUE(b.open(QIODevice::ReadOnly));
    const QByteArray bytes = b.readAll();
    // 09:00 (C1) meets all three; 15:00 (A1) none.
    EXPECT_TRUE(bytes.contains(QByteArray("\"\x81\x5A\",\"\x81\x9B\",\"\x81\x9B\",\"\",\"09:00\"")));
    EXPECT_TRUE(bytes.contains(QByteArray("\"\",\"\",\"\",\"\x81\x9B\",\"15:00\""))) << bytes.toStdString();
}

}  // namespace
}  // namespace reports
