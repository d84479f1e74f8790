// The discharged-patient list and the discharge-destination summary: which
// discharges count, the home-return figures against hand computation (an
// unknown destination is no return home), the orders, files, pages and one
// portrait PDF; both screens driven headless.

#include "FrmMainMenuU.h"
#include "FrmOutTaiKanU.h"
#include "FrmOutTaiSyukeiU.h"
#include "Reports3Fixture.h"
#include "TaiKanStore.h"
#include "print/Render.h"
#include "ui/Ui.h"
#include "PdfText.h"

#include <QCheckBox>
#include <cstdio>
#include <QComboBox>
#include <QFile>
#include <QPushButton>

#include <gtest/gtest.h>

namespace reports3 {
namespace {

// Fixture that seeds November 2024 discharges and wraps the list load and the summary load, each
// on its own query.
class DischargeTest : public ListTest {
protected:
    // Discharges of November 2024 (general wards unless said):
    //  1 (kana は) 11/01-11/05 home (0)               ward 1, dept 1
    //  2 (な) 10/20 ward 1, moved 11/01 to ward 2, discharged 11/10 14:00 to
    //    another hospital (70)                          ward 2, dept 2
    //  3 (た) 11/03-11/10 08:00 death (DKBN 1, 990)     ward 1, dept 1
    //  4 (さ) 11/05-11/15 990 without death             ward 2, dept 1
    //  5 (か) 11/01-11/20 code 55, in no version         ward 1, dept 2
    //  6 (あ) 11/10-11/25 介護老人保健施設 (10, class 0)  ward 1, dept 1
    //  7 HCU 11/01-11/12 home; 8 excluded 11/01-11/18 home.
    void seedNovember(bool withUnknownCode = true)
    {
        seedMasters();
        // Kana are chosen so that sorting by reading reverses the ID order of 1..6.
        const char16_t *kana[] = {u"は", u"な", u"た", u"さ", u"か", u"あ", u"ま", u"や"};
        // Odd IDs get SEX 0 and even ones 1. The 1950-06-15 birth date gives age 74 at every
        // November 2024 discharge.
        for (int i = 1; i <= 8; ++i)
            patient(i, QStringLiteral("患者%1").arg(i), QString::fromUtf16(kana[i - 1]), i % 2 ? 0 : 1,
                    QStringLiteral("1950-06-15"));
        stretch(Stay(1, 1, QStringLiteral("2024-11-01 10:00")).ends(QStringLiteral("2024-11-05 10:00"), 1), 0);
        // Patient 2 is split into two stretches that meet at 11/01 14:00. Only the second one
        // carries destination 70.
        stretch(Stay(2, 2, QStringLiteral("2024-10-20 10:00")).ends(QStringLiteral("2024-11-01 13:59:59"), 2));
        stretch(Stay(3, 2, QStringLiteral("2024-11-01 14:00")).chain(2).at(2, 201, 2).ends(QStringLiteral("2024-11-10 14:00"), 1),
                70);
        stretch(Stay(4, 3, QStringLiteral("2024-11-03 10:00")).ends(QStringLiteral("2024-11-10 08:00"), 1), 990, 1);
        stretch(Stay(5, 4, QStringLiteral("2024-11-05 10:00")).at(2, 201).ends(QStringLiteral("2024-11-15 10:00"), 1), 990);
        // Without the unknown code, the summary loads succeed, since every remaining code has a
        // destination row.
        if (withUnknownCode)
            stretch(Stay(6, 5, QStringLiteral("2024-11-01 10:00")).at(1, 102, 2).ends(QStringLiteral("2024-11-20 10:00"), 1), 55);
        stretch(Stay(7, 6, QStringLiteral("2024-11-10 10:00")).ends(QStringLiteral("2024-11-25 10:00"), 1), 10);
        stretch(Stay(8, 7, QStringLiteral("2024-11-01 10:00")).kind(1).ends(QStringLiteral("2024-11-12 10:00"), 1), 0);
        stretch(Stay(9, 8, QStringLiteral("2024-11-01 10:00")).excluded().ends(QStringLiteral("2024-11-18 10:00"), 1), 0);
    }
    // The whole of November with sort 0. kindItem 1 is the default used by the figure tests.
    static TTaiCond november(int kindItem = 1, int sort = 0)
    {
        TTaiCond c;
        c.from = QDate(2024, 11, 1);
        c.to = QDate(2024, 11, 30);
        c.kindItem = kindItem;
        c.sort = sort;
        return c;
    }
    TTaiKanResult discharges(const TTaiCond &c)
    {
        db::Query q(conn());
        return LoadDischarges(q, c);
    }
    // Fills out for the version starting at version and returns the load status, which the tests
    // check before reading rows.
    TTaiSyukeiLoad counts(const TTaiCond &c, const QString &version, TTaiSyukeiResult &out)
    {
        db::Query q(conn());
        return LoadDestinationCounts(q, c, version, out);
    }
};

TEST_F(DischargeTest, SelectionAndOrders)
{
    seedNovember();
    struct Case {
        const char *name;
        int kindItem, sort;
        bool jogai;
        QList<int> expected;
    };
    // Order by discharge day: 1 (11/05), 3 (11/10 08:00), 2 (11/10 14:00), 4 (11/15), 5 (11/20), 6
    // (11/25). By kana, あ..は gives 6 down to 1. Kind 0 adds 7 (11/12), and clearing jogai adds 8
    // (11/18).
    const Case cases[] = {
        {"退院日", 1, 0, true, {1, 3, 2, 4, 5, 6}},
        {"かな", 1, 1, true, {6, 5, 4, 3, 2, 1}},
        {"診療科", 1, 2, true, {1, 3, 4, 6, 2, 5}},
        {"病棟", 1, 3, true, {1, 3, 5, 6, 2, 4}},
        {"every kind", 0, 0, true, {1, 3, 2, 7, 4, 5, 6}},
        {"HCU", 2, 0, true, {7}},
        {"excluded stays too", 1, 0, false, {1, 3, 2, 4, 8, 5, 6}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TTaiCond k = november(c.kindItem, c.sort);
        k.jogai = c.jogai;
        EXPECT_EQ(fieldOf(discharges(k).rows, &TTaiRow::ID), c.expected);
    }
    TTaiCond w = november();
    w.BYOCD = 2;
    // BYOCD 2 keeps only 2 and 4.
    EXPECT_EQ(fieldOf(discharges(w).rows, &TTaiRow::ID), (QList<int>{2, 4}));
    w.BYOCD = 0;
    w.KACD = 2;
    // With the ward filter cleared, KACD 2 keeps only 2 and 5.
    EXPECT_EQ(fieldOf(discharges(w).rows, &TTaiRow::ID), (QList<int>{2, 5}));
}

TEST_F(DischargeTest, RowsAndHomeReturnFigures)
{
    seedNovember();
    const TTaiKanResult r = discharges(november());
    ASSERT_EQ(r.rows.size(), 6);
    struct Expect {
        int ID, NSU, AGE;
        QString label;
        bool home;
    };
    // NSU counts both the first and last day: 11/01-11/05 gives 5. For 2, 10/20-11/10 gives 12 +
    // 10 = 22.
    const Expect expected[] = {
        {1, 5, 74, QStringLiteral("(1)"), true},
        {3, 8, 74, QStringLiteral("死亡"), false},
        // Both ends of the stay counted from its admission row, not the stretch.
        {2, 22, 74, QStringLiteral("(8)"), false},
        {4, 11, 74, QStringLiteral("死亡"), false},
        // A code without a destination row: no label and no return home.
        {5, 20, 74, QString(), false},
        {6, 16, 74, QStringLiteral("(2)"), true},
    };
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(r.rows[i].ID, expected[i].ID);
        EXPECT_EQ(r.rows[i].NSU, expected[i].NSU);
        EXPECT_EQ(r.rows[i].AGE, expected[i].AGE);
        EXPECT_EQ(r.rows[i].kbn.KBNNM, expected[i].label);
        EXPECT_EQ(rpt::IsHomeReturn(r.rows[i].kbn), expected[i].home);
    }
    EXPECT_EQ(r.rows[2].BYONM, QStringLiteral("西病棟"));
    // total 6, deathLike 2 (3 and 4), home 2 (1 and 6).
    EXPECT_EQ(r.total, 6);
    EXPECT_EQ(r.deathLike, 2);
    EXPECT_EQ(r.home, 2);
    // 2 / (6 - 2): counting the unknown code as home would give 75.00.
    EXPECT_EQ(HomeReturnRateCsv(r), QStringLiteral("50.00"));
    EXPECT_EQ(HomeReturnRatePrint(r), QStringLiteral("50.00%"));
    // The legend lists the 9 rows of the version in force, with the home label first.
    EXPECT_EQ(r.legend.size(), 9);
    EXPECT_EQ(r.legend.first(), QStringLiteral("(1)在宅（自宅及び居住系介護施設等）"));
}

TEST_F(DischargeTest, EveryDischargeDeathLike)
{
    seedMasters();
    patient(1, QStringLiteral("患者1"), QStringLiteral("か"), 0, QStringLiteral("1950-01-01"));
    stretch(Stay(1, 1, QStringLiteral("2024-11-01 10:00")).ends(QStringLiteral("2024-11-05 10:00"), 1), 990, 1);
    stretch(Stay(2, 1, QStringLiteral("2024-11-06 10:00")).ends(QStringLiteral("2024-11-08 10:00"), 1), 995);
    const TTaiCond c = november();
    const TTaiKanResult r = discharges(c);
    // 990 with the flag and 995 are both death-like, leaving no countable discharge.
    EXPECT_EQ(r.total, 2);
    EXPECT_EQ(r.deathLike, 2);
    EXPECT_EQ(r.home, 0);
    // The printed rate shows 0.00%, while the CSV rate line shows "-".
    EXPECT_EQ(HomeReturnRatePrint(r), QStringLiteral("0.00%"));
    const QStringList lines = DischargeCsvLines(r, c);
    EXPECT_EQ(lines.last(), QStringLiteral("\"自宅等復帰率：\",\"-\",\"%\""));
    // The death-like count sits third from the end of the CSV, above the closing lines.
    EXPECT_EQ(lines[lines.size() - 3], QStringLiteral("\"死亡等患者数：\",2"));
}

TEST_F(DischargeTest, TwoDigitLineNumberOfTheOldVersion)
{
    seedMasters();
    patient(1, QStringLiteral("患者1"), QStringLiteral("か"), 0, QStringLiteral("1950-01-01"));
    stretch(Stay(1, 1, QStringLiteral("2018-09-01 10:00")).ends(QStringLiteral("2018-09-15 10:00"), 1), 70);
    TTaiCond c;
    c.from = QDate(2018, 9, 1);
    c.to = QDate(2018, 9, 30);
    const TTaiKanResult r = discharges(c);
    ASSERT_EQ(r.rows.size(), 1);
    EXPECT_EQ(r.rows[0].kbn.KBNNM, QStringLiteral("(10"));
    EXPECT_TRUE(DischargeCsvLines(r, c)[6].contains(QStringLiteral(",\"10\",")));
    const print::Document doc = pages(poPortrait, [&](TplPrev &p) { DrawDischargeList(p, r, c, QString()); });
    EXPECT_TRUE(doc.pages[0].hasText(QStringLiteral("(10")));
    // The legend follows the old version, which has 11 rows.
    EXPECT_EQ(r.legend.size(), 11);
}

TEST_F(DischargeTest, FileAndPages)
{
    seedNovember();
    const TTaiCond c = november();
    const TTaiKanResult r = discharges(c);
    // The CSV and a text dump of the pages are both held byte-for-byte against golden files.
    EXPECT_TRUE(matchesGolden(QStringLiteral("discharges.csv"), csvBytes(DischargeCsvLines(r, c))));
    const print::Document doc =
        pages(poPortrait, [&](TplPrev &p) { DrawDischargeList(p, r, c, QStringLiteral("2024/12/01 09:00:00")); });
    EXPECT_TRUE(matchesGolden(QStringLiteral("discharges_pages.txt"), dumpDocument(doc)));
    const print::Page &page = doc.pages[0];
    ASSERT_TRUE(page.hasText(QStringLiteral("退院患者数")));
    EXPECT_TRUE(page.hasText(QStringLiteral("50.00%")));
    // The legend below the band for general wards.
    ASSERT_TRUE(page.hasText(QStringLiteral("(1)在宅（自宅及び居住系介護施設等）")));
    // For kind 1 the legend starts at y 400 below the figures band. The second entry sits in a
    // second column at x 1000.
    EXPECT_EQ(page.findText(QStringLiteral("(1)在宅（自宅及び居住系介護施設等）"))->y1, 400);
    EXPECT_EQ(page.findText(QStringLiteral("(2)介護老人保健施設"))->x1, 1000);
    // Exactly one text op matches 死 on the page.
    EXPECT_EQ(page.findAll(QStringLiteral("死")).size(), 1);

    // Other kinds: no band, the legend at 330, no figures in the file.
    const TTaiCond all = november(0);
    const TTaiKanResult ra = discharges(all);
    const print::Document other = pages(poPortrait, [&](TplPrev &p) { DrawDischargeList(p, ra, all, QString()); });
    EXPECT_FALSE(other.pages[0].hasText(QStringLiteral("退院患者数")));
    // Without the band, the legend moves up to y 330.
    EXPECT_EQ(other.pages[0].findText(QStringLiteral("(1)在宅（自宅及び居住系介護施設等）"))->y1, 330);
    const QStringList lines = DischargeCsvLines(ra, all);
    // 6 header lines plus one line per discharge (7), with no figure lines after them.
    EXPECT_EQ(lines.size(), 6 + 7);
    EXPECT_EQ(lines[2], QStringLiteral("\"種別：\",\"全て\""));
}

TEST_F(DischargeTest, ManyDischargesRunOntoASecondPage)
{
    seedMasters();
    // 45 discharges on the same days are enough to overflow one portrait page.
    for (int i = 1; i <= 45; ++i) {
        patient(i, QStringLiteral("患者%1").arg(i), QStringLiteral("かな"), 0, QStringLiteral("1950-01-01"));
        stretch(Stay(i, i, QStringLiteral("2024-11-01 10:00")).ends(QStringLiteral("2024-11-20 10:00"), 1), 0);
    }
    const TTaiCond c = november();
    const TTaiKanResult r = discharges(c);
    const print::Document doc = pages(poPortrait, [&](TplPrev &p) { DrawDischargeList(p, r, c, QStringLiteral("t")); });
    ASSERT_EQ(doc.pageCount(), 2);
    const print::Op *heading = doc.pages[1].findText(QStringLiteral("退院日"));
    ASSERT_TRUE(heading);
    // The heading on page 2 is redrawn at y 144.
    EXPECT_EQ(heading->y1, 144);
    EXPECT_TRUE(doc.pages[1].hasText(QStringLiteral("2頁")));
    // No row starts below Y 2800 + one row.
    for (const print::Page &p : doc.pages)
        for (const print::Op *t : p.findAll(QStringLiteral("患者1")))
            EXPECT_LT(t->y1, 2800 + 64);
}

TEST_F(DischargeTest, PortraitPdfReadsBack)
{
    seedNovember();
    const TTaiCond c = november();
    const TTaiKanResult r = discharges(c);
    const print::Document doc =
        pages(poPortrait, [&](TplPrev &p) { DrawDischargeList(p, r, c, QStringLiteral("2024/12/01 09:00:00")); });
    EXPECT_EQ(doc.orientation, print::Orientation::Portrait);
    // The PDF is written into the fixture's dir, then read back as text to prove the drawn strings
    // survive rendering.
    const QString pdf = dir.filePath(QStringLiteral("d.pdf"));
    QString err;
    ASSERT_TRUE(print::writePdf(doc, pdf, &err)) << err.toStdString();
    const QString text = testsupport::pdfText(pdf);
    ASSERT_FALSE(text.isEmpty());
    EXPECT_TRUE(text.contains(QStringLiteral("抽出期間"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("2024/11/30"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("50.00%"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("1頁"))) << text.toStdString();
}

TEST_F(DischargeTest, DischargeScreen)
{
    EXPECT_TRUE(IsMainMenuScreenRegistered(QStringLiteral("bbtn15")));
    seedNovember();
    UiScript ui;
    TFrmOutTaiKan f;
    f.FormShow();
    // The default period is the previous calendar month of the server date. For example,
    // 2025-01-15 gives 2024-12-01..2024-12-31.
    const QDate today = GetServerNow().date();
    const QDate end = QDate(today.year(), today.month(), 1).addDays(-1);
    EXPECT_EQ(f.dtpFDte->date(), QDate(end.year(), end.month(), 1));
    EXPECT_EQ(f.dtpTDte->date(), end);
    EXPECT_EQ(f.cmbBKSYU->currentText(), QStringLiteral("一般"));
    // The kind combo opens on 一般 with 8 entries, jogai checked and sort 0.
    EXPECT_EQ(f.cmbBKSYU->count(), 8);
    EXPECT_TRUE(f.cbJogai->isChecked());
    EXPECT_EQ(f.rgSort->itemIndex(), 0);

    f.dtpFDte->setDate(QDate(2018, 9, 30));
    f.dtpTDte->setDate(QDate(2018, 10, 1));
    // A period crossing the version change stops the CSV with the crossing warning.
    f.bbtnCSV->click();
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_TRUE(ui.messages[0].text.startsWith(QStringLiteral("指定された抽出期間内で評価項目の変更があります。")));
    EXPECT_EQ(ui.messages[0].caption, QStringLiteral("退院患者一覧"));

    ui.clear();
    f.dtpFDte->setDate(QDate(2024, 12, 1));
    f.dtpTDte->setDate(QDate(2024, 12, 31));
    // December has no discharges, so printing shows 該当患者は存在しませんでした。 and opens no preview.
    f.bbtnPrint->click();
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("該当患者は存在しませんでした。"));
    EXPECT_TRUE(ui.previews.isEmpty());

    f.dtpFDte->setDate(QDate(2024, 11, 1));
    f.dtpTDte->setDate(QDate(2024, 11, 30));
    // November then produces the golden CSV and a portrait preview under the screen's title.
    expectOutputs(ui, f.bbtnCSV, f.bbtnPrint, QStringLiteral("退院患者一覧"), QStringLiteral("discharges.csv"),
                  QStringLiteral("退院患者一覧"), print::Orientation::Portrait);
}

// A year of a 500-bed hospital: about 10,000 discharges, one query for the
// rows and one for the master (the time is in the timing table).
TEST_F(DischargeTest, YearOfDischarges)
{
    seedMasters();
    // 10,000 patients, with KANA and NAME built from the series number and birthdays spread one
    // day apart.
    exec(QStringLiteral(
        "INSERT INTO \"RIV2\".\"M_KANJA\" (\"ID\",\"RNO\",\"ACTKBN\",\"KANA\",\"NAME\",\"SEX\",\"BIRTH\",\"DELKBN\")"
        " SELECT G, 1, 1, 'かな' || G, '患者' || G, G % 2, TIMESTAMPTZ '1950-01-01' + G * INTERVAL '1 day', 0"
        "   FROM generate_series(1, 10000) G"));
    // Stay G ends on 2024-01-01 plus G % 366 days, which is at most 2024-12-31 in the leap year.
    // Every 50th stay has DKBN 1 and code 990 (200 of 10,000); other multiples of 3 get code 70.
    exec(QStringLiteral(
        "INSERT INTO \"RIV2\".\"D_NTDATA\" (\"NTKNO\",\"RNO\",\"NKBN\",\"ID\",\"NYUDTM\",\"TAIDTM\",\"KACD\",\"JOGAI\","
        "\"NYUKBN\",\"TAIKBN\",\"DKBN\",\"BYOCD\",\"ROOMNO\",\"BKSYU\",\"NNTKNO\",\"ZAIKBN\")"
        " SELECT G, 1, 1, G, TIMESTAMPTZ '2024-01-01 10:00' + (G % 366) * INTERVAL '1 day' - INTERVAL '14 days',"
        "        TIMESTAMPTZ '2024-01-01 10:00' + (G % 366) * INTERVAL '1 day', 1 + G % 2, 0, 1, 1,"
        "        CASE WHEN G % 50 = 0 THEN 1 ELSE 0 END, 1 + G % 2, CASE WHEN G % 2 = 0 THEN 201 ELSE 101 END, 0, G,"
        "        CASE WHEN G % 50 = 0 THEN 990 WHEN G % 3 = 0 THEN 70 ELSE 0 END"
        "   FROM generate_series(1, 10000) G"));
    TTaiCond c;
    c.from = QDate(2024, 1, 1);
    c.to = QDate(2024, 12, 31);
    db::Query q(conn());
    const quint64 statements = conn().statementCount();
    const TTaiKanResult r = LoadDischarges(q, c);
    EXPECT_EQ(r.total, 10000);
    EXPECT_EQ(r.deathLike, 200);
    // The whole load issues exactly two statements, however many rows come back.
    EXPECT_EQ(conn().statementCount() - statements, 2u);
    const quint64 before = conn().statementCount();
    // The CSV is built from the loaded result alone: 6 header lines, one per row and 4 closing
    // lines, with no further statements.
    EXPECT_EQ(DischargeCsvLines(r, c).size(), 6 + 10000 + 4);
    EXPECT_EQ(conn().statementCount(), before);
}

// ------------------------------------------------------------ summary

TEST_F(DischargeTest, DefaultPeriodOfTheSummary)
{
    struct Case {
        QDate today, from, to;
    };
    // The default is the six full months before the month of today. For example, 2024-03-31 gives
    // 2023-09-01..2024-02-29, including the leap day.
    const Case cases[] = {
        {QDate(2025, 1, 15), QDate(2024, 7, 1), QDate(2024, 12, 31)},
        {QDate(2024, 7, 1), QDate(2024, 1, 1), QDate(2024, 6, 30)},
        {QDate(2024, 3, 31), QDate(2023, 9, 1), QDate(2024, 2, 29)},
    };
    for (const Case &c : cases) {
        QDate from, to;
        DestinationDefaultPeriod(c.today, from, to);
        EXPECT_EQ(from, c.from) << c.today.toString().toStdString();
        EXPECT_EQ(to, c.to) << c.today.toString().toStdString();
    }
}

TEST_F(DischargeTest, CountsPerDestination)
{
    seedNovember(false);
    TTaiSyukeiResult r;
    // Loading against the 2018-10-01 version gives its rows plus a death-discharge row, 10 in all.
    ASSERT_EQ(counts(november(), QStringLiteral("2018-10-01"), r), TTaiSyukeiLoad::Loaded);
    ASSERT_EQ(r.rows.size(), 10);
    struct Expect {
        int ZAIKBN, NINZU;
    };
    // 1 under 0 (patient 1); 7 and 8 are left out as other kinds. 6 under 10, 2 under 70, 4 under
    // 990 and the death of 3 under 999.
    const Expect expected[] = {{0, 1}, {10, 1}, {24, 0}, {26, 0}, {30, 0}, {50, 0}, {60, 0}, {70, 1}, {990, 1}, {999, 1}};
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(r.rows[i].ZAIKBN, expected[i].ZAIKBN) << i;
        EXPECT_EQ(r.rows[i].NINZU, expected[i].NINZU) << i;
    }
    EXPECT_EQ(r.rows[8].FLDNM, QStringLiteral("死亡時同様上記集計に含めたくない場合(※1)"));
    EXPECT_EQ(r.rows[9].FLDNM, QStringLiteral("死亡退院数(※2)"));
    // The death (stored as 990) and the 990 discharge are out of both.
    EXPECT_EQ(r.total(), 3);
    // 2 home of 3 counted gives 66.67 in both the CSV and the print.
    EXPECT_EQ(r.home(), 2);
    EXPECT_EQ(DestinationRatioCsv(r), QStringLiteral("66.67"));
    EXPECT_EQ(DestinationRatioPrint(r), QStringLiteral("66.67"));

    const TTaiCond c = november();
    EXPECT_TRUE(matchesGolden(QStringLiteral("destinations.csv"), csvBytes(DestinationCsvLines(r, c))));
    const print::Document doc = pages(poPortrait, [&](TplPrev &p) {
        DrawDestinationSummary(p, r, c, QStringLiteral("2024/12/01 09:00:00"));
    });
    EXPECT_TRUE(matchesGolden(QStringLiteral("destinations_pages.txt"), dumpDocument(doc)));
    // The summary fits one page and shows the print time, but no page number.
    EXPECT_EQ(doc.pageCount(), 1);
    EXPECT_TRUE(doc.pages[0].hasText(QStringLiteral("2024/12/01 09:00:00")));
    EXPECT_FALSE(doc.pages[0].hasText(QStringLiteral("1頁")));
}

TEST_F(DischargeTest, SummaryWithoutCountableDischarges)
{
    seedNovember(false);
    TTaiCond c = november();
    // Only patient 4's 990 discharge falls on 11/15.
    c.from = c.to = QDate(2024, 11, 15);  // only the 990 discharge
    TTaiSyukeiResult r;
    ASSERT_EQ(counts(c, QStringLiteral("2018-10-01"), r), TTaiSyukeiLoad::Loaded);
    EXPECT_EQ(r.total(), 0);
    // With nothing counted, the ratio is "-" rather than a division by zero.
    EXPECT_EQ(DestinationRatioCsv(r), QStringLiteral("-"));
    EXPECT_EQ(DestinationCsvLines(r, c).last(), QStringLiteral("\"自宅等に退院するものの割合\",-,\"%\""));
    const print::Document doc = pages(poPortrait, [&](TplPrev &p) { DrawDestinationSummary(p, r, c, QString()); });
    const print::Op *label = doc.pages[0].findText(QStringLiteral("自宅等に退院するものの割合"));
    ASSERT_TRUE(label);
    // The value cell of the ratio row stays empty.
    for (const print::Op *t : doc.pages[0].textOps()) {
        // 1650 is the x of the value cell on the ratio row's line.
        if (t->y1 == label->y1 && t->x1 == 1650) {
            EXPECT_TRUE(t->text.isEmpty());
        }
    }
    // Other kinds have no ratio row.
    c.kindItem = 0;
    // For kind 0 the CSV ends at the death-discharge row, with no ratio line.
    EXPECT_EQ(DestinationCsvLines(r, c).last(), QStringLiteral("\"死亡退院数(※2)\",0,\"名\""));
}

TEST_F(DischargeTest, SummaryOfTheOldVersion)
{
    seedMasters();
    patient(1, QStringLiteral("患者1"), QStringLiteral("か"), 0, QStringLiteral("1950-01-01"));
    stretch(Stay(1, 1, QStringLiteral("2018-09-01 10:00")).ends(QStringLiteral("2018-09-15 10:00"), 1), 20);
    TTaiCond c;
    c.from = QDate(2018, 4, 1);
    c.to = QDate(2018, 9, 30);
    TTaiSyukeiResult r;
    // The 1899-12-31 version gives 12 rows. Code 20 is counted in its third row, and (10) is the
    // tenth.
    ASSERT_EQ(counts(c, QStringLiteral("1899-12-31"), r), TTaiSyukeiLoad::Loaded);
    ASSERT_EQ(r.rows.size(), 12);
    EXPECT_EQ(r.rows[2].FLDNM,
              QStringLiteral("(3)介護老人保健施設(在宅強化型施設・在宅復帰・在宅療養支援機能加算の届出なし)"));
    EXPECT_EQ(r.rows[2].NINZU, 1);
    EXPECT_EQ(r.rows[9].FLDNM, QStringLiteral("(10)上記を除く病院、診療所"));
    // A 介護老人保健施設 destination of the old version does not count as a return home here.
    EXPECT_EQ(r.home(), 0);
}

TEST_F(DischargeTest, SummaryScreen)
{
    EXPECT_TRUE(IsMainMenuScreenRegistered(QStringLiteral("bbtn16")));
    seedNovember(false);
    // A discharge with a code of the other version.
    stretch(Stay(20, 1, QStringLiteral("2024-11-20 10:00")).ends(QStringLiteral("2024-11-21 10:00"), 1), 20);
    UiScript ui;
    TFrmOutTaiSyukei f;
    f.FormShow();
    QDate from, to;
    // The screen opens on DestinationDefaultPeriod of the server date.
    DestinationDefaultPeriod(GetServerNow().date(), from, to);
    EXPECT_EQ(f.dtpFDte->date(), from);
    EXPECT_EQ(f.dtpTDte->date(), to);

    f.dtpFDte->setDate(QDate(2024, 11, 2));
    f.dtpTDte->setDate(QDate(2024, 11, 1));
    f.bbtnCSV->click();
    ASSERT_EQ(ui.messages.size(), 1);
    // An inverted period is refused before any load, with the start-after-end warning.
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("指定開始日が終了日より大きくなっています。"));
    EXPECT_EQ(ui.messages[0].caption, QStringLiteral("退院先集計表"));

    ui.clear();
    f.dtpFDte->setDate(QDate(2024, 11, 1));
    f.dtpTDte->setDate(QDate(2024, 11, 30));
    ui.fileNames.enqueue(dir.filePath(QStringLiteral("s.csv")));
    f.bbtnCSV->click();
    f.bbtnPrint->click();
    ASSERT_EQ(ui.messages.size(), 2);
    // Both buttons hit the unregistered-code error from the load.
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("退院先未登録コードエラー。"));
    EXPECT_EQ(ui.messages[0].caption, QStringLiteral("退院先集計表"));
    // Nothing output: no save dialog, no preview.
    EXPECT_EQ(ui.fileNames.size(), 1);
    EXPECT_TRUE(ui.previews.isEmpty());
    ui.fileNames.clear();

    // Once the code-20 stay is removed, the same November period produces the golden CSV and a
    // portrait preview.
    exec(QStringLiteral("DELETE FROM \"RIV2\".\"D_NTDATA\" WHERE \"NTKNO\" = 20"));
    expectOutputs(ui, f.bbtnCSV, f.bbtnPrint, QStringLiteral("RIV2"), QStringLiteral("destinations.csv"),
                  QStringLiteral("退院先集計"), print::Orientation::Portrait);
}

}  // namespace
}  // namespace reports3
