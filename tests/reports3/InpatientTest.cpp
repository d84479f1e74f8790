// The in-patient list and the excluded-patient list: which stretches each
// lists, the stay's discharge and destination on every stretch, ages, the
// files against golden bytes and the pages; both screens driven headless.

#include "FrmMainMenuU.h"
#include "FrmMntJogaiU.h"
#include "FrmOutJogaiListU.h"
#include "FrmOutNyuKanU.h"
#include "NyuKanStore.h"
#include "Reports3Fixture.h"
#include "ui/Ui.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QPushButton>

#include <gtest/gtest.h>

namespace reports3 {
namespace {

// Seeds the five November patients and their six stretches, and reads lists back through
// LoadInpatients and LoadExcludedPatients, each helper opening a new query on the fixture's
// connection.
class InpatientTest : public ListTest {
protected:
    // November 2024:
    //  1 東 一郎: ward 1 from 11/01, moved to ward 2 on 11/10 14:00, discharged
    //    11/20 to another hospital (70, "(8)"); the first stretch ends 13:59:59.
    //  2 西 花子 (born 2010-11-15): HCU admission 11/10, open, excluded as a child,
    //    a remark with a quote and a line break.
    //  3 南 三郎: ward 2 from 11/05, died 11/10 08:00 (DKBN 1, 990).
    //  4 北 四子: ward 2 from 11/08, discharged 11/12 with 990 (not a death).
    //  5 中 五郎: ward 1 from 10/01, excluded (short stay), ended by transfer 11/09.
    void seedNovember()
    {
        seedMasters();
        patient(1, QStringLiteral("東　一郎"), QStringLiteral("ひがし　いちろう"), 0, QStringLiteral("1950-03-10"));
        patient(2, QStringLiteral("西　花子"), QStringLiteral("にし　はなこ"), 1, QStringLiteral("2010-11-15"));
        patient(3, QStringLiteral("南　三郎"), QStringLiteral("みなみ　さぶろう"), 0, QStringLiteral("1940-01-01"));
        patient(4, QStringLiteral("北　四子"), QStringLiteral("きた　よんこ"), 1, QStringLiteral("1960-12-31"));
        patient(5, QStringLiteral("中　五郎"), QStringLiteral("なか　ごろう"), 0, QStringLiteral("1970-05-05"));
        // Stretch 1 closes at 13:59:59 with end kind 2, one second before stretch 2 opens at
        // 14:00, the way a transfer is written; its own row gets no destination, and the tests
        // expect it to show stretch 2's.
        stretch(Stay(1, 1, QStringLiteral("2024-11-01 10:00:00")).at(1, 101).ends(QStringLiteral("2024-11-10 13:59:59"), 2));
        // chain(1) ties stretch 2 to stretch 1's stay; its ZAIKBN 70 is stay 1's only destination
        // and shows as (8) on both stretches.
        stretch(Stay(2, 1, QStringLiteral("2024-11-10 14:00:00")).chain(1).at(2, 201, 2).ends(QStringLiteral("2024-11-20 11:00:00"), 1),
                70);
        // Stretch 3 is never closed and is excluded with JRIYU 2, which the lists print as 小 on
        // the pages and 15歳未満 in the file; the remark holds a double quote and CR LF to exercise
        // CSV escaping.
        stretch(Stay(3, 2, QStringLiteral("2024-11-10 09:00:00")).at(1, 102).kind(1).excluded(), 0, 0, 2,
                QStringLiteral("母\"同伴\"\r\n要観察"));
        // A death is DKBN 1 together with ZAIKBN 990; the page prints 死亡 for this row.
        stretch(Stay(4, 3, QStringLiteral("2024-11-05 10:00:00")).at(2, 201).ends(QStringLiteral("2024-11-10 08:00:00"), 1),
                990, 1);
        // The same ZAIKBN 990 but DKBN left at 0, so the row shows (99) without being a death.
        stretch(Stay(5, 4, QStringLiteral("2024-11-08 10:00:00")).at(2, 201).ends(QStringLiteral("2024-11-12 15:30:00"), 1),
                990);
        // Stretch 6 is excluded with JRIYU 1 (短 on the pages) and ends with kind 2 at 09:59:59 on
        // 11/09, so it is listed on 11/09 and gone on 11/10.
        stretch(Stay(6, 5, QStringLiteral("2024-10-01 10:00:00")).at(1, 101).excluded().ends(QStringLiteral("2024-11-09 09:59:59"), 2),
                0, 0, 1);
    }
    QList<TNyuKanRow> inpatients(const TNyuKanCond &c)
    {
        db::Query q(conn());
        return LoadInpatients(q, c);
    }
    QList<TNyuKanRow> excluded(const QDate &from, const QDate &to)
    {
        TNyuKanCond c;
        c.from = from;
        c.to = to;
        db::Query q(conn());
        return LoadExcludedPatients(q, c);
    }
    // Only the day is set; jogai, jogaiOnly, nyu and BYOCD keep TNyuKanCond's defaults unless a
    // test overwrites them.
    static TNyuKanCond dayCond(const QDate &d)
    {
        TNyuKanCond c;
        c.day = d;
        return c;
    }
};

TEST_F(InpatientTest, WhoIsListedOnADay)
{
    seedNovember();
    struct Case {
        const char *name;
        QDate day;
        bool jogai, jogaiOnly, nyu;
        int BYOCD;
        QList<int> expected;  // stretches in list order (ward, room, start)
    };
    // On 11/10, ward 1 gives stretch 1 (room 101) and then 3 (room 102). Ward 2 room 201 gives 4
    // (11/05), 5 (11/08) and 2 (11/10 14:00). Stretch 4 ended at 08:00 and stretch 2 began at
    // 14:00, yet both are listed that day. Stretch 2 also starts on 11/10, but it comes by
    // transfer, so the admissions case lists only 3. On 11/09, stretch 6 (room 101, from 10/01)
    // sorts before stretch 1. On 11/21 only the open stretch 3 remains.
    const Case cases[] = {
        {"transfer day lists both stretches", QDate(2024, 11, 10), false, false, false, 0, {1, 3, 4, 5, 2}},
        {"excluded left out", QDate(2024, 11, 10), true, false, false, 0, {1, 4, 5, 2}},
        {"only excluded", QDate(2024, 11, 10), false, true, false, 0, {3}},
        {"admissions only, any kind", QDate(2024, 11, 10), false, false, true, 0, {3}},
        {"ward 2", QDate(2024, 11, 10), false, false, false, 2, {4, 5, 2}},
        {"leaving day of a transfer", QDate(2024, 11, 9), false, false, false, 0, {6, 1, 4, 5}},
        {"after the discharges", QDate(2024, 11, 21), false, false, false, 0, {3}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Every condition field is set from the case, so nothing carries over from the previous
        // case.
        TNyuKanCond k = dayCond(c.day);
        k.jogai = c.jogai;
        k.jogaiOnly = c.jogaiOnly;
        k.nyu = c.nyu;
        k.BYOCD = c.BYOCD;
        EXPECT_EQ(fieldOf(inpatients(k), &TNyuKanRow::NTKNO), c.expected);
    }
}

TEST_F(InpatientTest, DischargeAndDestinationOfEveryStretch)
{
    seedNovember();
    const QList<TNyuKanRow> rows = inpatients(dayCond(QDate(2024, 11, 10)));
    ASSERT_EQ(rows.size(), 5);
    struct Expect {
        int NTKNO;
        QString TRDTM, TADTM, DEST;
        int DKBN, AGE;
    };
    // Ages are taken at the stretch's start: patient 1 (1950-03-10) is 74, patient 2 (2010-11-15)
    // is still 13 on 11/10, patient 3 (1940-01-01) is 84 and patient 4 (1960-12-31) is 63. Only
    // stretch 4 has DKBN 1, and both 990 stretches map to (99) whatever their DKBN.
    const Expect expected[] = {
        // The earlier stretch shows the stay's later discharge and destination.
        {1, QStringLiteral("2024/11/10 13:59"), QStringLiteral("2024/11/20 11:00"), QStringLiteral("(8)"), 0, 74},
        {3, QString(), QString(), QString(), 0, 13},
        {4, QStringLiteral("2024/11/10 08:00"), QStringLiteral("2024/11/10 08:00"), QStringLiteral("(99)"), 1, 84},
        {5, QStringLiteral("2024/11/12 15:30"), QStringLiteral("2024/11/12 15:30"), QStringLiteral("(99)"), 0, 63},
        {2, QStringLiteral("2024/11/20 11:00"), QStringLiteral("2024/11/20 11:00"), QStringLiteral("(8)"), 0, 74},
    };
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const TNyuKanRow &r = rows[i];
        EXPECT_EQ(r.NTKNO, expected[i].NTKNO);
        EXPECT_EQ(r.TRDTM.isValid() ? r.TRDTM.toString(QStringLiteral("yyyy/MM/dd HH:mm")) : QString(), expected[i].TRDTM);
        EXPECT_EQ(r.TADTM.isValid() ? r.TADTM.toString(QStringLiteral("yyyy/MM/dd HH:mm")) : QString(), expected[i].TADTM);
        EXPECT_EQ(r.DEST, expected[i].DEST);
        EXPECT_EQ(r.DKBN, expected[i].DKBN);
        EXPECT_EQ(r.AGE, expected[i].AGE);
    }
    // Both stretches of stay 1 report the stay's admission time, not their own starts.
    EXPECT_EQ(rows[0].NYDTM, rows[4].NYDTM);
}

// The destination is looked up on the discharge day, not on the chosen day,
// which may lie in the other version of the master.
TEST_F(InpatientTest, DestinationOfTheDischargeDaysVersion)
{
    seedMasters();
    patient(1, QStringLiteral("東　一郎"), QStringLiteral("ひがし"), 0, QStringLiteral("1950-03-10"));
    // The stay runs from 2018-09-20 to 2018-10-02 with ZAIKBN 70; choosing 09/25 makes the chosen
    // day and the discharge day differ.
    stretch(Stay(1, 1, QStringLiteral("2018-09-20 10:00:00")).at(1, 101).ends(QStringLiteral("2018-10-02 10:00:00"), 1), 70);
    const QList<TNyuKanRow> rows = inpatients(dayCond(QDate(2018, 9, 25)));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].DEST, QStringLiteral("(8)"));
    // Direct lookups on 2018-09-30: code 70 resolves to a name other than the row's (8), which
    // shows the row used the discharge date. Code 990 keeps (99), and code 55 has no entry, so it
    // yields an empty string.
    rpt::TDestinationMaster m;
    db::Query q(conn());
    m.load(q);
    EXPECT_EQ(InpatientDestinationName(m, 70, QStringLiteral("2018-09-30")), QStringLiteral("(10"));
    EXPECT_EQ(InpatientDestinationName(m, 990, QStringLiteral("2018-09-30")), QStringLiteral("(99)"));
    EXPECT_EQ(InpatientDestinationName(m, 55, QStringLiteral("2018-09-30")), QString());
}

TEST_F(InpatientTest, FileOfADay)
{
    seedNovember();
    TNyuKanCond c = dayCond(QDate(2024, 11, 10));
    // Off, so the excluded stretch 3 stays among the five rows; the screen test writes the same
    // golden file with the same settings.
    c.jogai = false;
    const QStringList lines = InpatientCsvLines(inpatients(c), c);
    EXPECT_TRUE(matchesGolden(QStringLiteral("inpatients.csv"), csvBytes(lines)));
    // The remark with a quote and a line break stays one row.
    EXPECT_EQ(lines.size(), 4 + 1 + 5);
    // With cbJogai its condition line comes before the header.
    c.jogai = true;
    // Reloaded with cbJogai on, so stretch 3 drops out; the jogai line takes index 4 and pushes
    // the header to index 5.
    const QStringList withJogai = InpatientCsvLines(inpatients(c), c);
    EXPECT_EQ(withJogai[4], QStringLiteral("\"評価集計除外患者チェック対象期間は出力しない\""));
    EXPECT_TRUE(withJogai[5].startsWith(QStringLiteral("\"病棟コード\"")));
}

TEST_F(InpatientTest, PagesOfADay)
{
    seedNovember();
    const TNyuKanCond c = dayCond(QDate(2024, 11, 10));
    const QList<TNyuKanRow> rows = inpatients(c);
    // A fixed print time keeps the page dump comparable byte for byte with the golden text.
    const print::Document doc = pages(poLandscape, [&](TplPrev &p) {
        DrawInpatientList(p, rows, c, QStringLiteral("2024/12/01 09:00:00"));
    });
    EXPECT_TRUE(matchesGolden(QStringLiteral("inpatients_pages.txt"), dumpDocument(doc)));
    const print::Page &page = doc.pages[0];
    EXPECT_TRUE(page.hasText(QStringLiteral("２０２４年１１月１０日時点")));
    EXPECT_TRUE(page.hasText(QStringLiteral("死亡")));
    EXPECT_TRUE(page.hasText(QStringLiteral("(99)")));
    // (8) appears twice because stretch 1 shows stay 1's destination as well as stretch 2.
    EXPECT_EQ(page.findAll(QStringLiteral("(8)")).size(), 2);
    EXPECT_TRUE(page.hasText(QStringLiteral("除")));
    // Patient 2's birth date, 2010-11-15, printed in the Japanese era form.
    EXPECT_TRUE(page.hasText(QStringLiteral("H22.11.15")));
}

TEST_F(InpatientTest, TwentyThreeRowsMakeTwoPages)
{
    seedMasters();
    // Each patient is admitted on 2024-12-01 at hour i (01:00 through 23:00) into ward 1 room 101,
    // so all 23 pass the admissions filter.
    for (int i = 1; i <= 23; ++i) {
        patient(i, QStringLiteral("患者%1").arg(i), QStringLiteral("かんじゃ"), 0, QStringLiteral("1950-01-01"));
        stretch(Stay(i, i, QStringLiteral("2024-12-01 %1:00:00").arg(i, 2, 10, QLatin1Char('0'))).at(1, 101));
    }
    TNyuKanCond c = dayCond(QDate(2024, 12, 1));
    c.nyu = true;
    const QList<TNyuKanRow> rows = inpatients(c);
    ASSERT_EQ(rows.size(), 23);
    const print::Document doc = pages(poLandscape, [&](TplPrev &p) {
        DrawInpatientList(p, rows, c, QStringLiteral("2024/12/01 09:00:00"));
    });
    // Patient 23 spills onto page 2, and the title, condition and column header are repeated
    // there.
    ASSERT_EQ(doc.pageCount(), 2);
    for (const print::Page &p : doc.pages) {
        EXPECT_TRUE(p.hasText(QStringLiteral("入　院　患　者 一 覧")));
        EXPECT_TRUE(p.hasText(QStringLiteral("２０２４年１２月１日入院")));
        EXPECT_TRUE(p.hasText(QStringLiteral("入院日時")));
    }
    EXPECT_TRUE(doc.pages[1].hasText(QStringLiteral("2頁")));
    EXPECT_TRUE(doc.pages[1].hasText(QStringLiteral("患者23")));
    // A new page names the ward again.
    EXPECT_TRUE(doc.pages[1].hasText(QStringLiteral("東病棟")));
    // Every row is in ward 1, so page 1 names the ward only once.
    EXPECT_EQ(doc.pages[0].findAll(QStringLiteral("東病棟")).size(), 1);
}

TEST_F(InpatientTest, InpatientScreen)
{
    EXPECT_TRUE(IsMainMenuScreenRegistered(QStringLiteral("bbtn09")));
    seedNovember();
    UiScript ui;
    TFrmOutNyuKan f;
    f.FormShow();
    // The date defaults to the server's today; each combo holds the two seeded wards or
    // departments plus one more entry.
    EXPECT_EQ(f.dtpDte->date(), GetServerNow().date());
    EXPECT_EQ(f.cmbByo->count(), 3);
    EXPECT_EQ(f.cmbKa->count(), 3);

    // The boxes' click rules.
    f.cbJogai->click();
    f.cbJogaiOnly->click();
    // Checking cbJogaiOnly clears cbJogai, and checking cbJogai in turn clears cbJogaiOnly.
    EXPECT_FALSE(f.cbJogai->isChecked());
    f.cbJogai->click();
    EXPECT_FALSE(f.cbJogaiOnly->isChecked());
    f.cbNyu->click();
    // Checking cbNyu leaves cbJogai checked.
    EXPECT_TRUE(f.cbJogai->isChecked());
    // These clicks uncheck cbJogai and click cbNyu back, leaving the settings FileOfADay used for
    // inpatients.csv, which the final expectOutputs compares against.
    f.cbJogai->click();
    f.cbNyu->click();

    // No stretch begins before 2024-10-01, so 9/30 lists nobody and the CSV button only shows the
    // no-patient message.
    f.dtpDte->setDate(QDate(2024, 9, 30));
    f.bbtnCSV->click();
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("該当患者は存在しませんでした。"));
    EXPECT_EQ(ui.messages[0].caption, QStringLiteral("入院患者一覧"));

    // 11/10 is the day FileOfADay wrote, so the screen's file must match the same golden bytes.
    f.dtpDte->setDate(QDate(2024, 11, 10));
    expectOutputs(ui, f.bbtnCSV, f.bbtnPrint, QStringLiteral("入院患者一覧"), QStringLiteral("inpatients.csv"),
                  QStringLiteral("入院患者一覧"), print::Orientation::Landscape);
}

// ------------------------------------------------------------ excluded list

TEST_F(InpatientTest, ExcludedOverlapBoundaries)
{
    seedMasters();
    patient(1, QStringLiteral("東　一郎"), QStringLiteral("ひがし"), 0, QStringLiteral("1950-03-10"));
    // Ended on the first day, began on the last day, ended the day before,
    // open since before, began the day after, not excluded.
    stretch(Stay(1, 1, QStringLiteral("2024-10-01 10:00:00")).excluded().ends(QStringLiteral("2024-11-10 23:00:00"), 1));
    stretch(Stay(2, 1, QStringLiteral("2024-11-20 23:59:00")).excluded().at(1, 102));
    stretch(Stay(3, 1, QStringLiteral("2024-10-01 10:00:00")).excluded().ends(QStringLiteral("2024-11-09 23:59:59"), 1));
    stretch(Stay(4, 1, QStringLiteral("2024-09-01 10:00:00")).excluded().at(2, 201));
    stretch(Stay(5, 1, QStringLiteral("2024-11-21 00:00:00")).excluded());
    stretch(Stay(6, 1, QStringLiteral("2024-11-12 10:00:00")));
    // Period 11/10–11/20: stretch 1 (ends 11/10 23:00) and stretch 2 (begins 11/20 23:59) touch
    // the edges and count. Stretch 3 (ends 11/09 23:59:59) and stretch 5 (starts 11/21 00:00) fall
    // outside. Stretch 4 has been open since 09/01, and stretch 6 is not excluded.
    EXPECT_EQ(fieldOf(excluded(QDate(2024, 11, 10), QDate(2024, 11, 20)), &TNyuKanRow::NTKNO), (QList<int>{1, 2, 4}));
    // The open stretch begun on 11/20 is still there on 11/21.
    EXPECT_EQ(fieldOf(excluded(QDate(2024, 11, 21), QDate(2024, 11, 21)), &TNyuKanRow::NTKNO), (QList<int>{5, 2, 4}));
}

TEST_F(InpatientTest, ExcludedFileAndPages)
{
    seedNovember();
    // 11/09 to 11/20 catches stretch 6, which ended on 11/09, and stretch 3, opened on 11/10.
    const QList<TNyuKanRow> rows = excluded(QDate(2024, 11, 9), QDate(2024, 11, 20));
    ASSERT_EQ(fieldOf(rows, &TNyuKanRow::NTKNO), (QList<int>{6, 3}));
    // Age at the stretch's start: 13 on 11/10 although she is 14 from 11/15.
    EXPECT_EQ(rows[1].AGE, 13);
    TNyuKanCond c;
    c.from = QDate(2024, 11, 9);
    c.to = QDate(2024, 11, 20);
    const QStringList lines = ExcludedCsvLines(rows, c);
    EXPECT_TRUE(matchesGolden(QStringLiteral("excluded.csv"), csvBytes(lines)));
    // The last row is stretch 3, whose JRIYU 2 is written as 15歳未満.
    EXPECT_TRUE(lines.last().endsWith(QStringLiteral(",\"15歳未満\"")));
    // Worked example: a"b, CR LF, c becomes "a""b c". The quote is doubled, CR LF turns into one
    // space and the field is wrapped in quotes.
    EXPECT_EQ(rpt::TCsvLine().escaped(QStringLiteral("a\"b\r\nc")).str(), QStringLiteral("\"a\"\"b c\""));

    const print::Document doc = pages(poLandscape, [&](TplPrev &p) {
        DrawExcludedList(p, rows, c, QStringLiteral("2024/12/01 09:00:00"));
    });
    EXPECT_TRUE(matchesGolden(QStringLiteral("excluded_pages.txt"), dumpDocument(doc)));
    const print::Page &page = doc.pages[0];
    EXPECT_TRUE(page.hasText(QStringLiteral("評価集計除外患者出力")));
    EXPECT_TRUE(page.hasText(QStringLiteral("２０２４年１１月９日～２０２４年１１月２０日")));
    EXPECT_TRUE(page.hasText(QStringLiteral("小")));
    // 小 and 短 are the marks for JRIYU 2 and JRIYU 1, on stretches 3 and 6.
    EXPECT_TRUE(page.hasText(QStringLiteral("短")));
    EXPECT_TRUE(page.hasText(QStringLiteral("理")));
    // The title itself contains 除外, so both checks can hold only if hasText matches whole texts;
    // this one asserts that no item reads just 除外.
    EXPECT_FALSE(page.hasText(QStringLiteral("除外")));
}

TEST_F(InpatientTest, ExcludedScreenFromTheExclusionScreen)
{
    ASSERT_TRUE(bool(MntJogaiLinks().OutJogaiList));
    seedNovember();
    UiScript ui;
    QString shownTitle;
    // The exclusion screen opens the list modally; the hook picks out that dialog, runs the whole
    // script on it and returns 0 to close it.
    ui.onModal = [&](QDialog *d) {
        auto *f = qobject_cast<TFrmOutJogaiList *>(d);
        if (!f)
            return 0;
        shownTitle = f->windowTitle();
        f->FormShow();
        EXPECT_EQ(f->dtpFDte->date(), GetServerNow().date());
        EXPECT_EQ(f->dtpTDte->date(), GetServerNow().date());
        // Start after end.
        f->dtpFDte->setDate(QDate(2024, 11, 21));
        f->dtpTDte->setDate(QDate(2024, 11, 20));
        // Refused by the date check, so this print adds a message but no preview; the single
        // preview comes from the later print.
        f->bbtnPrint->click();
        // Nothing excluded in the period.
        f->dtpFDte->setDate(QDate(2024, 9, 1));
        f->dtpTDte->setDate(QDate(2024, 9, 30));
        f->bbtnCSV->click();
        f->dtpFDte->setDate(QDate(2024, 11, 1));
        f->dtpTDte->setDate(QDate(2024, 11, 30));
        // Only one file name is queued, because the September CSV stops at the no-patient message
        // and only this CSV reaches the save dialog.
        ui.fileNames.enqueue(dir.filePath(QStringLiteral("x.csv")));
        f->bbtnCSV->click();
        f->bbtnPrint->click();
        return 0;
    };
    TFrmMntJogai screen;
    screen.bbtnOutJogaiClick();
    EXPECT_EQ(shownTitle, QStringLiteral("評価集計除外患者出力"));
    // Three messages: the date refusal, the empty September and the saved file. The last is
    // captioned 一覧 rather than 出力.
    ASSERT_EQ(ui.messages.size(), 3);
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("抽出開始日が抽出終了日より大きくなっています。"));
    EXPECT_EQ(ui.messages[0].caption, QStringLiteral("評価集計除外患者出力"));
    EXPECT_EQ(ui.messages[1].text, QStringLiteral("該当患者は存在しませんでした。"));
    EXPECT_EQ(ui.messages[1].caption, QStringLiteral("評価集計除外患者出力"));
    EXPECT_EQ(ui.messages[2].text, QStringLiteral("正常に出力しました。"));
    EXPECT_EQ(ui.messages[2].caption, QStringLiteral("評価集計除外患者一覧"));
    ASSERT_EQ(ui.previews.size(), 1);
    EXPECT_EQ(ui.previews[0]->title, QStringLiteral("評価集計除外患者出力"));
    EXPECT_EQ(ui.previews[0]->orientation, print::Orientation::Landscape);
}

}  // namespace
}  // namespace reports3
