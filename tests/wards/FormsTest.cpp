// Forms 49, 49-5/6 and 50-3 and 50 (admissions) against hand counts on small
// fixtures, through their stores and their screens.

#include "EvalRulesU.h"
#include "Form49Store.h"
#include "Form50NStore.h"
#include "FrmOut49U.h"
#include "FrmOut49_56U.h"
#include "FrmOut50NU.h"
#include "FrmOut50_3U.h"
#include "UnitsPerDayStore.h"
#include "WardsFixture.h"
#include "print/Document.h"
#include "widgets/plDateEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>

namespace wardstest {
namespace {

// Checks form 49, the units-per-day sheets of both ward kinds and form 50 admissions against
// counts worked out by hand on small fixtures. Each test seeds patients, stays, placeholder days,
// unit rows or evaluations, and calls the store with a condition value. It compares the counts and
// the formatted figures, then shows the screen and checks its default dates, its ward combo and
// the page printed from the same rows. Revision boundaries are covered where a form judges each
// day by its own revision.
class FormsTest : public WardsTest {};

// ------------------------------------------------------------ form 49

TEST_F(FormsTest, Form49CountsEachStayDayOnceInItsOwnPeriodsCategory)
{
    for (int id = 1; id <= 6; ++id)
        patient(id, QStringLiteral("か%1").arg(id), QStringLiteral("患%1").arg(id));
    // Stay 1 spans all ten days, but the uncancelled placeholder on 06-05 removes one, giving
    // category 1 its 9. The cancelled one on 06-06 removes nothing.
    stay(Stay(1, 1, "2024-06-01 10:00").kind(4).entry(1));
    placeholder(1, 4, "2024-06-05");
    placeholder(1, 4, "2024-06-06", 3);  // cancelled: still a patient-day
    // Stay 2 gives category 2 four days, 06-03 to 06-06, so its leaving day isn't counted; stay 3
    // enters and leaves on one day and adds nothing.
    stay(Stay(2, 2, "2024-06-03 10:00").kind(4).entry(2).ends("2024-06-07 10:00", 1).exit());
    stay(Stay(3, 3, "2024-06-04 09:00").kind(4).entry(1).ends("2024-06-04 15:00", 1).exit());
    // Stay 4's 10 days enter FintNSU but no category, which is why ward 1's 32 exceeds 9 + 4 + 9.
    stay(Stay(4, 4, "2024-06-01 10:00").kind(4));  // no entry row in the chain
    stay(Stay(5, 5, "2024-06-01 10:00").kind(4).entry(3).excluded());
    // Community care first, then rehabilitation: two entry rows in one chain.
    stay(Stay(6, 6, "2024-05-20 10:00").kind(3).at(2, 201).entry(5).ends("2024-06-02 09:59:59", 2).exit());
    stay(Stay(7, 6, "2024-06-02 10:00").chain(6).kind(4).entry(4));
    // Stay 8 is on another ward, so its ten category 6 days show only when every ward is chosen.
    stay(Stay(8, 6, "2024-06-01 10:00").kind(4).at(3, 301).entry(6));  // another ward

    struct Case {
        const char *name;
        int ward;
        bool excluded;
        qint64 nsu;
        std::array<qint64, 7> cat;
        std::array<const char *, 9> fig;
    } cases[] = {
        {"every ward", 0, false, 42, {0, 9, 4, 0, 9, 0, 10},
         {"4.20", "0.90", "0.40", "0.00", "0.90", "0.00", "1.00", "3.20", "76.19"}},
        {"ward 1", 1, false, 32, {0, 9, 4, 0, 9, 0, 0},
         {"3.20", "0.90", "0.40", "0.00", "0.90", "0.00", "0.00", "2.20", "68.75"}},
        {"ward 1 with excluded", 1, true, 42, {0, 9, 4, 10, 9, 0, 0},
         {"4.20", "0.90", "0.40", "1.00", "0.90", "0.00", "0.00", "3.20", "76.19"}},
    };
    for (const Case &c : cases) {
        db::Query q(conn());
        const wards::TForm49Counts n =
            wards::CountForm49Inpatients(q, {d("2024-06-01"), d("2024-06-10"), c.ward, c.excluded, QString()});
        EXPECT_EQ(n.FintDAY, 10) << c.name;
        EXPECT_EQ(n.FintNSU, c.nsu) << c.name;
        EXPECT_EQ(n.FaryNSU, c.cat) << c.name;
        // Figures 0 to 6 are counts per day of the period, for example 42 / 10 = 4.20. Figure 7
        // sums categories 1 to 6 per day (32 / 10 = 3.20), and figure 8 is that sum as a
        // percentage of FintNSU (32 / 42 = 76.19).
        const std::array<QString, 9> f = wards::Form49Figures(n);
        for (int i = 0; i < 9; ++i)
            EXPECT_EQ(f[i], QString::fromLatin1(c.fig[i])) << c.name << " figure " << i;
    }
}

TEST_F(FormsTest, Form49RoundsHalfUpAndPrintsZerosWithoutPatients)
{
    patient(1, QStringLiteral("か"), QStringLiteral("患"));
    stay(Stay(1, 1, "2024-06-08 10:00").kind(4).entry(6));
    db::Query q(conn());
    std::array<QString, 9> f =
        wards::Form49Figures(wards::CountForm49Inpatients(q, {d("2024-06-01"), d("2024-06-08"), 0, false, {}}));
    // 1 / 8 = 0.125, printed 0.13, so halves round up.
    EXPECT_EQ(f[0], QStringLiteral("0.13"));  // 1/8
    EXPECT_EQ(f[6], QStringLiteral("0.13"));
    EXPECT_EQ(f[8], QStringLiteral("100.00"));
    // A day with no patients prints every figure as 0.00 instead of dividing by zero.
    f = wards::Form49Figures(wards::CountForm49Inpatients(q, {d("2024-05-01"), d("2024-05-01"), 0, false, {}}));
    for (const QString &s : f)
        EXPECT_EQ(s, QStringLiteral("0.00"));
}

TEST_F(FormsTest, Form49ScreenPrintsOnePageAndRefusesAReversedPeriod)
{
    patient(1, QStringLiteral("か"), QStringLiteral("患"));
    stay(Stay(1, 1, "2024-06-01 10:00").kind(4).entry(2));
    TFrmOut49 f;
    f.show();
    EXPECT_EQ(f.cmbByo->itemText(0), QStringLiteral("回復期全て"));
    EXPECT_EQ(f.cmbByo->count(), 4);
    // The default period ends on the last day of the previous month and starts on a first of the
    // month.
    EXPECT_EQ(f.dtpTDte->date(), QDate(today.year(), today.month(), 1).addDays(-1));
    EXPECT_EQ(f.dtpFDte->date().day(), 1);
    f.cmbByo->setCurrentIndex(f.cmbByo->findData(1));
    auto doc = printed(f, "2024-06-01", "2024-06-04");
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->title, QStringLiteral("入院患者構成期間集計出力"));
    ASSERT_EQ(doc->pageCount(), 1);
    const print::Page &p = doc->pages[0];
    EXPECT_TRUE(p.hasText(QStringLiteral("抽出期間：2024/06/01 ～ 2024/06/04")));
    EXPECT_TRUE(p.hasText(QStringLiteral("病　　棟：回復病棟")));
    EXPECT_TRUE(p.hasText(QStringLiteral("⑧／①")));
    // Four patient-days over four days put 1.00 in three cells.
    EXPECT_EQ(p.findAll(QStringLiteral("1.00")).size(), 3);  // ①, ③ and ⑧
    EXPECT_TRUE(p.hasText(QStringLiteral("100.00")));
    EXPECT_EQ(p.findText(QStringLiteral("入院患者構成期間集計出力"))->font.size, 18);
    EXPECT_EQ(p.findText(QStringLiteral("入院患者構成期間集計出力"))->font.name, QStringLiteral("ＭＳ Ｐ明朝"));

    // A start after the end only raises a message, with the screen's own caption, and builds no
    // preview.
    printed(f, "2024-06-04", "2024-06-01");
    EXPECT_TRUE(ui.previews.isEmpty());
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("抽出開始日が抽出終了日より大きくなっています。"));
    EXPECT_EQ(ui.messages[0].caption, QStringLiteral("入院患者構成期間集計"));
}

// ------------------------------------------------------------ units per day

class UnitsPerDayTest : public FormsTest {
protected:
    // 2024-09-21 Saturday, 22 Sunday (a national holiday), 23 its substitute
    // Monday, 24 Tuesday.
    QStringList row(const QList<wards::TUnitsRow> &rows, int i)
    {
        // The row comes back as caption, then each column value, then the unit, so rows compare as
        // one list.
        QStringList r{rows[i].caption};
        for (const QString &v : rows[i].values)
            r << v;
        r << rows[i].unit;
        return r;
    }
};

TEST_F(UnitsPerDayTest, RehabilitationSheetSplitsHolidaysFromOtherDays)
{
    for (int id = 1; id <= 4; ++id)
        patient(id, QStringLiteral("か%1").arg(id), QStringLiteral("患%1").arg(id));
    stay(Stay(1, 1, "2024-09-20 10:00").kind(4).entry(1));
    placeholder(1, 4, "2024-09-24");
    // Across the four days stay 1 gives two holidays and one other day (the placeholder drops the
    // 24th) and stay 2 gives two holidays and one other day. Stay 3 gives one of each, for 5
    // holiday and 3 other patient-days.
    stay(Stay(2, 2, "2024-09-21 10:00").kind(4).entry(1).ends("2024-09-23 12:00", 1).exit());    // discharge day counts
    stay(Stay(3, 3, "2024-09-21 10:00").kind(4).entry(1).ends("2024-09-23 09:59:59", 2).exit()); // transfer day does not
    stay(Stay(4, 4, "2024-09-21 10:00").kind(4).entry(1).excluded());
    units(UnitRow(1, 1, 4, "2024-09-24 00:00", {1, 2, 3, 4, 5}));  // on the leave day: still summed
    units(UnitRow(2, 2, 4, "2024-09-22 00:00", {2, 0, 0, 0, 1}));
    // Stay 2's version(1, 2) row on the 21st is left out: the other-day units total 15, all from
    // stay 1's row on the 24th.
    units(UnitRow(3, 2, 4, "2024-09-21 00:00", {9, 9, 9, 9, 9}).version(1, 2));
    units(UnitRow(4, 4, 4, "2024-09-21 00:00", {5, 0, 0, 0, 0}));  // excluded stay
    units(UnitRow(5, 99, 4, "2024-09-21 00:00", {0, 7, 0, 0, 0}));  // stay row gone

    db::Query q(conn());
    wards::TUnitsCounts n = wards::SumRehabUnits(q, {d("2024-09-21"), d("2024-09-24"), false, 1});
    QList<wards::TUnitsRow> rows = wards::UnitsPerDayRows(n, 1);
    ASSERT_EQ(rows.size(), 9);
    EXPECT_EQ(row(rows, 0), (QStringList{"回復期リハビリテーションを要する状態の患者の延入院数", "5", "3", "8", "日"}));
    EXPECT_EQ(row(rows, 1), (QStringList{"提供された疾患別リハビリテーションの総単位数（i + ii + iii + iv）", "3", "15", "18", "単位"}));
    EXPECT_EQ(row(rows, 2), (QStringList{"心大血管疾患リハビリテーションの総単位数", "2", "1", "3", "単位"}));
    EXPECT_EQ(row(rows, 4), (QStringList{"廃用症候群リハビリテーションの総単位数", "1", "5", "6", "単位"}));
    EXPECT_EQ(row(rows, 5), (QStringList{"運動器リハビリテーションの総単位数", "0", "3", "3", "単位"}));
    // Per-day figures divide units by days: 3 / 5 = 0.60, 15 / 3 = 5.00 and 18 / 8 = 2.25.
    EXPECT_EQ(row(rows, 7), (QStringList{"１日当たりリハビリテーション提供単位数(②/①)", "0.60", "5.00", "2.25", "単位"}));
    EXPECT_EQ(row(rows, 8), (QStringList{"休日・休日以外の日数", "2", "2", "4", "日"}));

    // With excluded stays: stay 4 adds days 21 to 24, its units and the orphan's count.
    n = wards::SumRehabUnits(q, {d("2024-09-21"), d("2024-09-24"), true, 1});
    rows = wards::UnitsPerDayRows(n, 1);
    EXPECT_EQ(row(rows, 0), (QStringList{"回復期リハビリテーションを要する状態の患者の延入院数", "7", "5", "12", "日"}));
    EXPECT_EQ(row(rows, 1), (QStringList{"提供された疾患別リハビリテーションの総単位数（i + ii + iii + iv）", "3", "27", "30", "単位"}));

    // A one-day period on the holiday: nothing on other days, "0.00" per day.
    n = wards::SumRehabUnits(q, {d("2024-09-23"), d("2024-09-23"), false, 1});
    rows = wards::UnitsPerDayRows(n, 1);
    EXPECT_EQ(row(rows, 0), (QStringList{"回復期リハビリテーションを要する状態の患者の延入院数", "2", "0", "2", "日"}));
    EXPECT_EQ(row(rows, 7), (QStringList{"１日当たりリハビリテーション提供単位数(②/①)", "0.00", "0.00", "0.00", "単位"}));
}

TEST_F(UnitsPerDayTest, CommunityCareSheetCountsOnlyStaysWithUnits)
{
    for (int id = 11; id <= 13; ++id)
        patient(id, QStringLiteral("か%1").arg(id), QStringLiteral("患%1").arg(id));
    // Stay 11 gives days 21 and 24 to other days and 22 and 23 to holidays, while stay 12 adds the
    // 23rd and its leaving day the 24th. That makes 3 and 3.
    stay(Stay(11, 11, "2024-09-20 10:00").kind(3).at(2, 201).entry());
    stay(Stay(12, 12, "2024-09-23 10:00").kind(3).at(2, 201).entry().ends("2024-09-24 12:00", 1).exit());
    stay(Stay(13, 13, "2024-09-20 10:00").kind(3).at(2, 201).entry());  // no units: no days
    units(UnitRow(1, 11, 3, "2024-09-22 00:00", {0, 0, 2, 0, 1}));
    units(UnitRow(2, 12, 3, "2024-09-24 00:00", {1, 0, 0, 0, 0}));
    units(UnitRow(3, 13, 3, "2024-09-10 00:00", {1, 0, 0, 0, 0}));  // before the period

    db::Query q(conn());
    const wards::TUnitsCounts n = wards::SumRehabUnits(q, {d("2024-09-21"), d("2024-09-24"), false, 0});
    // Only stays 11 and 12 have units inside the period; stay 13's units fall on 09-10.
    EXPECT_EQ(n.FKANSU, 2);
    const QList<wards::TUnitsRow> rows = wards::UnitsPerDayRows(n, 0);
    ASSERT_EQ(rows.size(), 10);
    EXPECT_EQ(row(rows, 0), (QStringList{"疾患別リハビリテーション等を提供した患者数", "", "", "2", "名"}));
    EXPECT_EQ(row(rows, 1), (QStringList{"上記患者における入院延べ日数", "3", "3", "6", "日"}));
    EXPECT_EQ(row(rows, 2), (QStringList{"リハビリテーションの総単位数（i + ii + iii + iv + v）", "3", "1", "4", "単位"}));
    EXPECT_EQ(row(rows, 5), (QStringList{"運動器リハビリテーションの総単位数", "2", "0", "2", "単位"}));
    EXPECT_EQ(row(rows, 7), (QStringList{"がん患者リハビリテーションの総単位数", "1", "0", "1", "単位"}));
    // 3 / 3 = 1.00, 1 / 3 = 0.33 and 4 / 6 = 0.67.
    EXPECT_EQ(row(rows, 8), (QStringList{"１日当たりリハビリテーション提供単位数(③/②)", "1.00", "0.33", "0.67", "単位"}));

    TFrmOut50_3 f;
    f.show();
    // The three months ending with the previous one.
    const QDate end = QDate(today.year(), today.month(), 1).addDays(-1);
    EXPECT_EQ(f.dtpTDte->date(), end);
    EXPECT_EQ(f.dtpFDte->date(), QDate(end.year(), end.month(), 1).addMonths(-2));
    auto doc = printed(f, "2024-09-21", "2024-09-24");
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->title, QStringLiteral("１日当たりリハビリテーション提供単位数出力"));
    EXPECT_TRUE(doc->pages[0].hasText(QStringLiteral("地域包括ケア１日当たりリハビリテーション提供単位数出力")));
    EXPECT_TRUE(doc->pages[0].hasText(QStringLiteral("0.67")));
}

// ------------------------------------------------------------ form 50 admissions

TEST_F(FormsTest, Form50AdmissionsJudgesEachDayWithItsOwnRevision)
{
    // The 2016 revision index changes on 2016-10-01, so a C01 evaluation meets only from that day
    // on.
    ASSERT_EQ(GetRevisionIndex(d("2016-09-30").startOfDay()), 1);
    ASSERT_EQ(GetRevisionIndex(d("2016-10-01").startOfDay()), 2);
    for (int id = 1; id <= 3; ++id)
        patient(id, QStringLiteral("か%1").arg(id), QStringLiteral("患%1").arg(id));
    stay(Stay(1, 1, "2016-09-27 10:00").kind(3).at(2, 201).entry());
    evaluation(1, 3, "2016-09-29 10:00", 1, "A01=1");  // A meets
    evaluation(1, 3, "2016-09-30 10:00", 1, "C01=1");  // C before the 2016 revision: no
    evaluation(1, 3, "2016-10-01 10:00", 1, "C01=1");  // C from it: meets
    evaluation(1, 3, "2016-10-02 10:00", 1, "B06=1");  // B only
    evaluation(1, 3, "2016-10-02 09:00", 0, "A01=1");  // not adopted
    stay(Stay(2, 2, "2016-09-29 10:00").kind(3).at(2, 201).entry().ends("2016-10-01 12:00", 1).exit());
    evaluation(2, 3, "2016-09-30 10:00", 1, "A01=1,B07=1");
    placeholder(2, 3, "2016-10-01");  // even on its leaving day
    stay(Stay(3, 3, "2016-09-29 10:00").kind(3).at(2, 201).entry().excluded());
    evaluation(3, 3, "2016-09-29 10:00", 1, "A01=1");

    // Over the four days stay 1 gives 4 patient-days and stay 2 gives 3 less the placeholder on
    // its leaving day, for 6. Days that meet are stay 1 on 09-29 and 10-01 and stay 2 on 09-30,
    // for 3. The B count, shown only with FCKBDSP = 1, takes stay 1's B06 day and stay 2's B07
    // day, for 2; the excluded stay adds 4 days and 1 meeting day.
    struct Case {
        const char *name;
        bool excluded;
        int FCKBDSP;
        int ward;
        qint64 nyu, ov, b;
    } cases[] = {
        {"plain", false, 0, 0, 6, 3, 0},
        {"B06/B07 row", false, 1, 0, 6, 3, 2},
        {"excluded too", true, 1, 0, 10, 4, 2},
        {"its ward", false, 1, 2, 6, 3, 2},
        {"another ward", true, 1, 3, 0, 0, 0},
    };
    for (const Case &c : cases) {
        db::Query q(conn());
        wards::TForm50NCond cond;
        cond.from = d("2016-09-29");
        cond.to = d("2016-10-02");
        cond.withExcluded = c.excluded;
        cond.FCKBDSP = c.FCKBDSP;
        cond.BYOCD = c.ward;
        const wards::TForm50NCounts n = wards::CountCommunityCareDays(q, cond);
        EXPECT_EQ(n.FintNYUSU, c.nyu) << c.name;
        EXPECT_EQ(n.FintOVSU, c.ov) << c.name;
        EXPECT_EQ(n.FintBSU, c.b) << c.name;
    }

    // Code 320's NUM1 is the setting the screen reads for FCKBDSP; the row is inserted when the
    // update found none.
    exec("UPDATE \"RIV2\".\"M_SYSTEM\" SET \"NUM1\" = 1 WHERE \"CODE\" = 320");
    if (count("SELECT COUNT(*) FROM \"RIV2\".\"M_SYSTEM\" WHERE \"CODE\" = 320") == 0)
        testsupport::insertRow(conn(), "M_SYSTEM", {{"CODE", 320}, {"NUM1", 1}});
    for (int dsp : {1, 0}) {
        exec(QStringLiteral("UPDATE \"RIV2\".\"M_SYSTEM\" SET \"NUM1\" = %1 WHERE \"CODE\" = 320").arg(dsp));
        TFrmOut50N f;
        f.show();
        EXPECT_EQ(f.cmbByo->itemText(0), QStringLiteral("地域包括ケア全て"));
        auto doc = printed(f, "2016-09-29", "2016-10-02");
        ASSERT_TRUE(doc);
        const print::Page &p = doc->pages[0];
        // 50.00 is 3 of 6 in both settings; 33.33 is the B count's 2 of 6, printed only with NUM1
        // = 1.
        EXPECT_TRUE(p.hasText(QStringLiteral("50.00"))) << dsp;
        EXPECT_EQ(p.hasText(QStringLiteral("33.33")), dsp == 1) << dsp;
        // The long captions wrap over two lines.
        EXPECT_EQ(p.texts().join(QString()).contains(QStringLiteral("診療・療養上の指示が通じる又は危険行動に該当する患者の延べ数")),
                  dsp == 1)
            << dsp;
    }
}

// A day with patient-days and no evaluation, and a period before any stay.
TEST_F(FormsTest, Form50AdmissionsWithoutEvaluations)
{
    patient(1, QStringLiteral("か1"), QStringLiteral("患1"));
    stay(Stay(1, 1, "2024-06-03 10:00").kind(3).at(2, 201).entry().ends("2024-06-05 11:00", 1).exit());
    // Patient-days count even without evaluations, the leaving day 06-05 included, while the
    // meeting and B counts stay at 0.
    struct Case {
        const char *name;
        const char *from, *to;
        qint64 nyu;
    } cases[] = {
        {"whole stay, leaving day included", "2024-06-01", "2024-06-30", 3},
        {"one day", "2024-06-04", "2024-06-04", 1},
        {"before the stay", "2024-05-01", "2024-05-31", 0},
    };
    for (const Case &c : cases) {
        db::Query q(conn());
        wards::TForm50NCond cond;
        cond.from = d(c.from);
        cond.to = d(c.to);
        cond.FCKBDSP = 1;
        const wards::TForm50NCounts n = wards::CountCommunityCareDays(q, cond);
        EXPECT_EQ(n.FintNYUSU, c.nyu) << c.name;
        EXPECT_EQ(n.FintOVSU, 0) << c.name;
        EXPECT_EQ(n.FintBSU, 0) << c.name;
    }
}

TEST_F(FormsTest, Form50AdmissionsMonthButtonsRollOverTheYear)
{
    TFrmOut50N f;
    f.show();
    f.dtpFDte->setDate(d("2024-01-15"));
    f.dtpTDte->setDate(d("2024-12-10"));
    // The from-date buttons go to the first day of the previous or next month, crossing the year
    // from January back to December.
    f.bbtnFBef->click();
    EXPECT_EQ(f.dtpFDte->date(), d("2023-12-01"));
    f.bbtnFAft->click();
    EXPECT_EQ(f.dtpFDte->date(), d("2024-01-01"));
    // The to-date buttons go to the last day of the next or previous month: 2024-12-10 moves to
    // 2025-01-31 and then back twice to 2024-11-30.
    f.bbtnTAftM->click();
    EXPECT_EQ(f.dtpTDte->date(), d("2025-01-31"));
    f.bbtnTBefM->click();
    f.bbtnTBefM->click();
    EXPECT_EQ(f.dtpTDte->date(), d("2024-11-30"));
}

}  // namespace
}  // namespace wardstest
