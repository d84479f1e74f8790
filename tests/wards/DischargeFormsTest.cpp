// Forms 49-2/3 and 50 (discharges) and the rehabilitation check list against
// hand counts; one form rendered to PDF and read back.

#include "ChkKaiStore.h"
#include "EvalRulesU.h"
#include "Form49_23Store.h"
#include "Form50TStore.h"
#include "FrmOut49_23U.h"
#include "FrmOut50TU.h"
#include "FrmOutChkKaiU.h"
#include "TimeEditU.h"
#include "WardsFixture.h"
#include "print/Document.h"
#include "print/Render.h"
#include "widgets/plDateEdit.h"
#include "PdfText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTemporaryDir>

namespace wardstest {
namespace {

// Checks the discharge-side forms (49-2/3, form 50 discharges) and the rehabilitation evaluation
// check list against counts worked out by hand on small fixtures, then renders one form to PDF and
// reads its text back. The fixture adds a two-version destination master and a helper that builds
// a single rehabilitation stay with an optional first and last evaluation. Each test seeds
// patients and stays, calls the store functions directly on a db::Query, then drives the matching
// screen through printed() or its print button. It finally inspects the previews and messages that
// the ui recorder collected.
class DischargeFormsTest : public WardsTest {
protected:
    // A destination master of two versions split at the 2018 revision start.
    void destinations()
    {
        // Emptying the master first leaves the rows below as the only versions; codes 0, 10, 20
        // and 990 appear in both versions and are told apart only by their date ranges.
        exec("DELETE FROM \"RIV2\".\"M_TAISAKI\"");
        // kz and grp end up in KZKBN and GRPKBN; ZKBN and CZKBN are always written as 0.
        const struct {
            int code;
            const char *from, *to, *name;
            int kz, grp;
        } rows[] = {
            {0, "2000-01-01", "2018-09-30", "自宅", 0, 1},        {10, "2000-01-01", "2018-09-30", "老健", 1, 2},
            {20, "2000-01-01", "2018-09-30", "他の回復期", 1, 3}, {30, "2000-01-01", "2018-09-30", "病院", 1, 4},
            {40, "2000-01-01", "2018-09-30", "その他", 1, 5},      {990, "2000-01-01", "2018-09-30", "死亡", 1, 99},
            {0, "2018-10-01", "2999-12-31", "自宅", 0, 1},        {10, "2018-10-01", "2999-12-31", "介護老人保健施設", 1, 2},
            {20, "2018-10-01", "2999-12-31", "有料老人ホーム", 0, 1}, {990, "2018-10-01", "2999-12-31", "死亡", 1, 99},
        };
        // TSRNM gets the same text as TSNM, so printed destination names match whichever column a
        // form reads.
        for (const auto &r : rows)
            testsupport::insertRow(conn(), "M_TAISAKI",
                                   {{"TSCD", r.code}, {"YDTESTR", QString::fromLatin1(r.from)},
                                    {"YDTEEND", QString::fromLatin1(r.to)}, {"TSNM", QString::fromUtf8(r.name)},
                                    {"TSRNM", QString::fromUtf8(r.name)}, {"ZKBN", 0}, {"CZKBN", 0},
                                    {"KZKBN", r.kz}, {"GRPKBN", r.grp}});
    }
    // A one-row rehabilitation stay (entry and exit row) with its first and last evaluation.
    void rehabStay(int n, const char *from, const char *to, int taikbn, int zaikbn, int a1, int b1, int b2,
                   int dkbn = 0)
    {
        // n serves as patient id, stay id and chain id, so every stay made here stands alone in
        // its own chain.
        patient(n, QStringLiteral("か%1").arg(n), QStringLiteral("患%1").arg(n));
        Stay s(n, n, from);
        // Entry and exit rows sit on the same stay, so the stay is at once the period's admission
        // and its discharge, with taikbn as the way out (1 or 2 in these tests) and zaikbn as the
        // destination code.
        s.kind(4).entry(1).ends(to, taikbn).exit().destination(zaikbn, dkbn);
        stay(s);
        // A negative b1 leaves the stay without evaluations, as stay 6 of the older-layout test
        // needs.
        if (b1 >= 0) {
            // The first evaluation, at noon on the entry day, carries both scores. The last, at
            // 08:00 on the leaving day, carries only B01, so improvement reads as entry B01 minus
            // exit B01: 12 then 9 gives the +3 noted for stay 1.
            evaluation(n, 4, QString::fromLatin1(from).left(10) + QStringLiteral(" 12:00"), 1,
                       QStringLiteral("A01=%1,B01=%2").arg(a1).arg(b1));
            evaluation(n, 4, QString::fromLatin1(to).left(10) + QStringLiteral(" 08:00"), 1,
                       QStringLiteral("B01=%1").arg(b2));
        }
    }
};

// ------------------------------------------------------------ forms 49-2/3

TEST_F(DischargeFormsTest, OlderLayoutCountsGroupsImprovementAndAdmissions)
{
    // The choice between the two layouts rests on this date, which matches the split in the
    // destination master.
    ASSERT_EQ(GetRevisionStartDate(2018).date(), d("2018-10-01"));
    destinations();
    rehabStay(1, "2017-10-02 10:00", "2017-12-01 10:00", 1, 0, 1, 12, 9);    // group 1, +3
    rehabStay(2, "2017-10-03 10:00", "2017-12-02 10:00", 1, 10, 0, 14, 10);  // group 2, +4
    rehabStay(3, "2017-10-04 10:00", "2017-12-03 10:00", 1, 40, 0, 10, 10);  // group 5: no row, still tested
    rehabStay(4, "2017-10-05 10:00", "2017-12-04 10:00", 1, 990, 0, 15, 5, 1);  // death
    rehabStay(5, "2017-10-06 10:00", "2017-12-05 10:00", 2, 0, 0, 11, 5);    // transfer: not in this layout
    rehabStay(6, "2017-10-07 10:00", "2017-12-06 10:00", 1, 20, 0, -1, -1);  // group 3, no evaluation
    // Stay 7 ends on 2017-09-30, the day before the period opens, so it appears in none of the
    // counts below.
    rehabStay(7, "2017-09-07 10:00", "2017-09-30 10:00", 1, 0, 0, 20, 1);    // before the period
    db::Query q(conn());
    int A = 0, B = 0;
    // The thresholds are loaded for the period start; 1 and 10 are the A and B bounds the printed
    // captions name.
    wards::LoadRehabKijun(q, d("2017-10-01"), A, B);
    EXPECT_EQ(A, 1);
    EXPECT_EQ(B, 10);
    // The expected values follow from the entry B01 scores 12, 14, 10, 15, 11 of stays 1 to 5, all
    // at least 10 (FintNOV10 = 5). Leaving out the death and the transfer leaves stays 1 to 3
    // (FintOV10 = 3), of which stays 1 and 2 improve by 3 or more and only stay 2 by 4 or more.
    // Only stay 1 has A01 ≥ 1, and stays 1 to 6 are admissions in the period.
    const wards::TForm49_23Counts n = wards::CountForm49_23(q, {d("2017-10-01"), d("2018-03-31"), 0, false, {}}, A, B);
    EXPECT_EQ(n.FaryTSaki, (std::array<int, 5>{0, 1, 1, 1, 0}));
    EXPECT_EQ(n.FintOV10, 3);
    EXPECT_EQ(n.FintKAI3, 2);
    EXPECT_EQ(n.FintKAI4, 1);
    EXPECT_EQ(n.FintNYUSU, 6);
    EXPECT_EQ(n.FintNOV10, 5);  // stays 1 to 5
    EXPECT_EQ(n.FintNOVA1, 1);

    TFrmOut49_23 f;
    f.show();
    EXPECT_EQ(f.cmbByo->itemText(0), QStringLiteral("回復期全て"));
    auto doc = printed(f, "2017-10-01", "2018-03-31");
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->title, QStringLiteral("回復期リハビリ病棟期間集計"));
    const print::Page &p = doc->pages[0];
    // 66.67 and 33.33 agree with 2 and then 1 of the 3 stays counted in FintOV10.
    for (const char *t : {"在宅", "他の回復期リハビリテーション病棟", "計", "退院患者の内、入院時の生活機能評価が10点以上の患者",
                          "入院時の看護必要度Ａ項目の得点が１点以上の患者", "33.33", "66.67", "100.00"})
        EXPECT_TRUE(p.hasText(QString::fromUtf8(t))) << t;
    // The A-score row is pinned to its vertical position because only the older layout prints it.
    EXPECT_EQ(p.findText(QStringLiteral("入院時の看護必要度Ａ項目の得点が１点以上の患者"))->y1, 1490);
}

TEST_F(DischargeFormsTest, NewerLayoutListsTheVersionsDestinationsAndTransfers)
{
    destinations();
    rehabStay(1, "2018-10-02 10:00", "2018-12-01 10:00", 1, 0, 0, 5, 5);
    rehabStay(2, "2018-10-03 10:00", "2018-12-02 10:00", 1, 20, 0, 12, 8);   // +4
    rehabStay(3, "2018-10-04 10:00", "2018-12-03 10:00", 2, 0, 0, 13, 10);   // transfer, +3
    rehabStay(4, "2018-10-05 10:00", "2018-12-04 10:00", 1, 990, 0, 15, 5);  // death-like
    rehabStay(5, "2018-10-06 10:00", "2018-12-05 10:00", 1, 55, 0, 10, 10);  // code outside the list
    db::Query q(conn());
    // The newer layout takes the rows of the destination version that starts on the given revision
    // date, plus a fixed row for transfers to other wards. Code 990 gets no row, and code 55,
    // found in no version, adds to none.
    const wards::TForm49_23Counts n =
        wards::CountForm49_23H30(q, {d("2018-10-01"), d("2019-03-31"), 0, false, {}}, d("2018-10-01"), d("2018-10-01"), 1, 10);
    QStringList rows;
    for (const wards::TTsakiH30 &t : n.FaryTSakiH30)
        rows << QStringLiteral("%1 %2 %3 %4").arg(t.TSCD).arg(t.TSNM).arg(t.ZKBN).arg(t.NIN);
    EXPECT_EQ(rows, (QStringList{"0 自宅 0 1", "10 介護老人保健施設 1 0", "20 有料老人ホーム 0 1",
                                 "0 一般病棟以外への転棟患者 1 1"}));
    // Here the transfer counts: entry B01 ≥ 10 holds for stays 2, 3, 4 and 5 (FintNOV10 = 4).
    // Without the death this leaves 2, 3 and 5, and of these stays 2 (+4) and 3 (+3) improve by at
    // least 3.
    EXPECT_EQ(n.FintOV10, 3);
    EXPECT_EQ(n.FintKAI3, 2);
    EXPECT_EQ(n.FintKAI4, 1);
    EXPECT_EQ(n.FintNYUSU, 5);
    // No version beginning on the revision start: the accepted version's rows.
    const wards::TForm49_23Counts m =
        wards::CountForm49_23H30(q, {d("2018-10-01"), d("2019-03-31"), 0, false, {}}, d("2018-09-15"), d("2018-10-01"), 1, 10);
    EXPECT_EQ(m.FaryTSakiH30.size(), 4);
    EXPECT_EQ(m.FaryTSakiH30[2].NIN, 1);
    EXPECT_EQ(n.FintNOV10, 4);

    TFrmOut49_23 f;
    auto doc = printed(f, "2018-10-01", "2019-03-31");
    ASSERT_TRUE(doc);
    const print::Page &p = doc->pages[0];
    EXPECT_TRUE(p.hasText(QStringLiteral("計（死亡または死亡同様集計に含めない患者は除く）")));
    EXPECT_TRUE(p.hasText(QStringLiteral("在宅復帰")));
    EXPECT_TRUE(p.hasText(QStringLiteral("66.67")));  // 2 of 3 went home
    // The A-score line belongs to the older layout only.
    EXPECT_FALSE(p.hasText(QStringLiteral("入院時の看護必要度Ａ項目の得点が１点以上の患者")));

    // A period across the versions is refused before anything is counted.
    printed(f, "2018-09-01", "2018-10-31");
    // 2018-09-01 to 2018-10-31 straddles the 2018-10-01 revision, so the screen only shows the
    // message and builds no preview.
    EXPECT_TRUE(ui.previews.isEmpty());
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_TRUE(ui.messages[0].text.startsWith(QStringLiteral("指定された抽出期間内で評価項目の変更があります。")));
    EXPECT_EQ(ui.messages[0].caption, QStringLiteral("回復期リハビリ病棟期間集計"));
}

// ------------------------------------------------------------ form 50 discharges

TEST_F(DischargeFormsTest, DischargeCodesMapToTheLinesOfEachLayout)
{
    // Each case gives the line a discharge code lands on in the older and in the newer layout; 0
    // means no line.
    struct Case {
        int code;
        int older;
        int newer;
    } cases[] = {{0, 1, 1},  {10, 3, 2}, {20, 2, 5}, {24, 9, 4}, {26, 8, 3}, {30, 5, 5},
                 {40, 4, 5}, {50, 6, 5}, {60, 6, 5}, {70, 7, 5}, {77, 0, 5}};
    for (const Case &c : cases) {
        EXPECT_EQ(wards::DestinationCounter(c.code, false), c.older) << c.code;
        EXPECT_EQ(wards::DestinationCounter(c.code, true), c.newer) << c.code;
    }
}

TEST_F(DischargeFormsTest, OlderLayoutSortsTransfersByTheNextStretchAndRefusesAMissingOne)
{
    int n = 0;
    // Each call makes a new patient whose community-care stay ends one second before 10:00 on day.
    // With nextKind ≥ 0 it also makes a chained stretch of that kind starting at 10:00 the same
    // day, on at(3, 301); a negative nextKind leaves no next stretch.
    auto leave = [&](const char *day, int taikbn, int zaikbn, int dkbn, int nextKind) {
        ++n;
        patient(n, QStringLiteral("か%1").arg(n), QStringLiteral("患%1").arg(n));
        const QString from = QStringLiteral("2017-05-01 10:00");
        const QString to = QString::fromLatin1(day) + QStringLiteral(" 09:59:59");
        stay(Stay(n, n, from).kind(3).at(2, 201).entry().ends(to, taikbn).exit().destination(zaikbn, dkbn));
        if (nextKind >= 0)
            stay(Stay(100 + n, n, QString::fromLatin1(day) + QStringLiteral(" 10:00")).chain(n).kind(nextKind).at(3, 301));
    };
    // Nine discharges on one day, one per code, give the nine of ①. The death on 06-11 and code 99
    // on 06-12 stay outside it.
    for (int code : {0, 10, 20, 24, 26, 30, 40, 50, 70})
        leave("2017-06-10", 1, code, 0, -1);
    leave("2017-06-11", 1, 990, 1, -1);  // death
    leave("2017-06-12", 1, 99, 0, -1);   // a code of no line
    // Patients 12, 13 and 14 are transfers into stretches of kind 6, 5 and 0; together they make
    // ②'s three.
    leave("2017-06-13", 2, 0, 0, 6);
    leave("2017-06-14", 2, 0, 0, 5);
    leave("2017-06-15", 2, 0, 0, 0);
    db::Query q(conn());
    wards::TForm50TCounts c;
    ASSERT_TRUE(wards::CountDischargesByDestination(q, {d("2017-06-01"), d("2017-06-30"), 0, false, {}}, c));
    QStringList lines;
    for (const wards::TForm50TLine &l : wards::DischargeLines(c) + wards::TransferLines(c))
        lines << QStringLiteral("%1=%2").arg(l.label).arg(l.count);
    EXPECT_EQ(lines, (QStringList{"① 退院患者数=9", "(1) 在宅(自宅及び居住系介護施設等)=1", "(2) 介護老人保健施設=2",
                                  "(3) 内、在宅強化型施設又は在宅復帰・療養支援機能加算届出施設=1", "(4) 有床診療所=2",
                                  "(5) 内、在宅復帰機能強化又は療養病床在宅復帰機能強化加算届出施設=1", "(6) 他院の療養病棟=2",
                                  "(7) 内、在宅復帰機能強化加算届出病棟=1", "(8) (1)～(7)を除く病院=2",
                                  "    内、回復期・地域包括ケア病棟=1", "② 転棟患者数=3", "(9) 自院の療養病棟=2",
                                  "(10) 内、在宅復帰機能強化加算届出病棟=1", "    自院の療養病棟以外の病棟=1"}));
    EXPECT_EQ(wards::HomeRatio(c), QStringLiteral("41.67"));  // 5 / 12
    // Patient 12 left on 06-13 into a kind 6 stretch and the lookup at that moment gives 2. On
    // 06-14 no stretch starts for that patient, and the lookup gives 0.
    EXPECT_EQ(wards::GetNextStayKind(q, 12, QDateTime(d("2017-06-13"), QTime(9, 59, 59))), 2);
    EXPECT_EQ(wards::GetNextStayKind(q, 12, QDateTime(d("2017-06-14"), QTime(9, 59, 59))), 0);

    // A transfer whose next stretch is missing stops the count, naming the patient.
    leave("2017-06-16", 2, 0, 0, -1);
    TFrmOut50T f;
    f.show();
    EXPECT_EQ(f.cmbByo->itemText(0), QStringLiteral("地域包括ケア全て"));
    printed(f, "2017-06-01", "2017-06-30");
    EXPECT_TRUE(ui.previews.isEmpty());
    EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("転出先が存在しない不正データがあるため集計できません。ID=%1").arg(n)});
    EXPECT_EQ(ui.last()->caption, QStringLiteral("退院患者構成期間集計"));
}

TEST_F(DischargeFormsTest, NewerLayoutCountsEveryTransferAndLeavesAnEmptyRatioCell)
{
    for (int n = 1; n <= 4; ++n)
        patient(n, QStringLiteral("か%1").arg(n), QStringLiteral("患%1").arg(n));
    stay(Stay(1, 1, "2019-05-01 10:00").kind(3).at(2, 201).entry().ends("2019-06-10 10:00", 1).exit().destination(0));
    stay(Stay(2, 2, "2019-05-01 10:00").kind(3).at(2, 201).entry().ends("2019-06-10 10:00", 1).exit().destination(24));
    stay(Stay(3, 3, "2019-05-01 10:00").kind(3).at(2, 201).entry().ends("2019-06-10 10:00", 1).exit().destination(77));
    // Stay 4 leaves by taikbn 2 with no destination and no chained stretch, and becomes the single
    // transfer counted below.
    stay(Stay(4, 4, "2019-05-01 10:00").kind(3).at(2, 201).entry().ends("2019-06-10 09:59:59", 2).exit());
    db::Query q(conn());
    wards::TForm50TCounts c;
    wards::CountDischargesByDestinationH30(q, {d("2019-06-01"), d("2019-06-30"), 0, false, {}}, c);
    const QList<wards::TForm50TLine> dl = wards::DischargeLines(c);
    EXPECT_EQ(dl[0].count, 3);
    EXPECT_EQ(dl[4].count, 1);  // (4) うち、介護サービス提供あり
    EXPECT_EQ(dl[5].count, 1);  // (5): any other code
    EXPECT_EQ(wards::TransferLines(c)[0].count, 1);
    EXPECT_EQ(wards::HomeRatio(c), QStringLiteral("50.00"));  // (1 + 1) / (3 + 1)

    TFrmOut50T f;
    // July holds no discharge or transfer, so the ratio has no denominator and no percentage is
    // written.
    auto doc = printed(f, "2019-07-01", "2019-07-31");
    ASSERT_TRUE(doc);
    const print::Page &p = doc->pages[0];
    EXPECT_TRUE(p.hasText(QStringLiteral("在宅等へ退出した患者の割合((1)+(4))/(①+②)")));
    EXPECT_FALSE(p.hasText(QStringLiteral("%")));  // the ratio cell stays empty
    // The transfer line's position is pinned for the newer layout.
    EXPECT_EQ(p.findText(QStringLiteral("② 転棟患者数"))->y1, 1190);
}

// ------------------------------------------------------------ check list

TEST_F(DischargeFormsTest, CheckListTakesThePeriodsOwnEntryRowAndFirstAndLastEvaluation)
{
    for (int n = 1; n <= 6; ++n)
        patient(n, QStringLiteral("か%1").arg(n), QStringLiteral("患%1").arg(n));
    // Stay 1 has two evaluations a week apart, which become its first and last.
    stay(Stay(1, 1, "2017-06-01 10:00").kind(4).entry(1));
    evaluation(1, 4, "2017-06-01 10:00", 1, "A01=7,B01=8");
    evaluation(1, 4, "2017-06-08 10:00", 1, "A01=1,B01=5");
    stay(Stay(2, 2, "2017-06-02 10:00").kind(4).entry(1));
    evaluation(2, 4, "2017-06-03 10:00", 1, "B01=4");
    evaluation(2, 4, "2017-06-03 10:00", 1, "B01=6");  // the same time: one evaluation
    // The moment is 2017-06-10 12:00: leaving exactly at it keeps stay 3 on the list, leaving a
    // minute earlier drops stay 4.
    stay(Stay(3, 3, "2017-06-03 10:00").kind(4).entry(1).ends("2017-06-10 12:00", 1).exit());  // leaves at the minute
    stay(Stay(4, 4, "2017-06-03 10:00").kind(4).entry(1).ends("2017-06-10 11:59", 1).exit());  // gone before it
    // Patient 5 enters community care on 05-01 and moves to rehabilitation on 05-20. The list
    // shows the later rehabilitation entry, stay 6's 05/20, against patient 5.
    stay(Stay(5, 5, "2017-05-01 10:00").kind(3).at(2, 201).entry().ends("2017-05-20 09:59:59", 2).exit());
    stay(Stay(6, 5, "2017-05-20 10:00").chain(5).kind(4).entry(2));
    // Stay 7 is flagged excluded and patient 6 never appears in the results.
    stay(Stay(7, 6, "2017-06-01 10:00").kind(4).entry(1).excluded());

    db::Query q(conn());
    wards::TChkKaiCond c;
    c.moment = QDateTime(d("2017-06-10"), QTime(12, 0));
    QList<wards::TrecPrn> recs = wards::LoadPatientEvaluations(q, c);
    QStringList got;
    // An invalid time prints as "-", so absent evaluations and exits stay visible in the compared
    // strings.
    auto ymd = [](const QDateTime &t) { return t.isValid() ? t.toString(QStringLiteral("MM/dd")) : QStringLiteral("-"); };
    for (const wards::TrecPrn &r : recs)
        got << QStringLiteral("%1 %2 %3 %4/%5 %6 %7 %8/%9%10")
                   .arg(r.ID).arg(ymd(r.NYUDTM), ymd(r.NHDTM)).arg(r.NATEN).arg(r.NBTEN)
                   .arg(ymd(r.TAIDTM), ymd(r.THDTM)).arg(r.TATEN).arg(r.TBTEN)
                   .arg(r.NOFLG ? QStringLiteral(" no") : QString());
    // Rows come out in entry order (05/20, 06/01, 06/02, 06/03). Patient 2's two evaluations at
    // the same time yield only a first one with B01 = 4 and no last.
    EXPECT_EQ(got, (QStringList{"5 05/20 - 0/0 - - 0/0", "1 06/01 06/01 7/8 - 06/08 1/5", "2 06/02 06/03 0/4 - - 0/0",
                                "3 06/03 - 0/0 06/10 - 0/0"}));

    // Only those without two evaluations.
    c.mihyo = true;
    recs = wards::LoadPatientEvaluations(q, c);
    EXPECT_FALSE(wards::NothingToPrint(recs));
    EXPECT_TRUE(recs[1].NOFLG);

    TFrmOutChkKai f;
    f.show();
    // The screen is given the same moment as the store call above.
    f.dtpDte->setDate(d("2017-06-10"));
    f.dtpTime->setTime(QTime(12, 0));
    f.bbtnPrint->click();
    ASSERT_EQ(ui.previews.size(), 1);
    const print::Document &doc = *ui.previews[0];
    EXPECT_EQ(doc.orientation, print::Orientation::Landscape);
    const print::Page &p = doc.pages[0];
    EXPECT_TRUE(p.hasText(ToFullWidth(QStringLiteral("2017年6月10日 12時0分時点入院中患者　回復期リハ評価入力確認リスト"))));
    EXPECT_TRUE(p.hasText(QStringLiteral("1頁")));
    // The printed entry is 2017/05/20 and not the chain's 05-01 start.
    EXPECT_TRUE(p.hasText(QStringLiteral("2017/05/20")));  // the rehabilitation period's own entry
    EXPECT_TRUE(p.hasText(QStringLiteral("7")));  // stay 1's A score at entry
    // 3 is stay 1's B01 going from 8 to 5.
    EXPECT_TRUE(p.hasText(QStringLiteral("3")));  // its daily-life improvement

    // From the 2018 revision the A cells are crossed instead of written.
    ui.clear();
    // Moving entry, exit and evaluation times forward by seven years puts the same fixture after
    // the 2018 revision, with the moment on the screen shifted to match.
    exec("UPDATE \"RIV2\".\"D_NTDATA\" SET \"NYUDTM\" = \"NYUDTM\" + INTERVAL '7 years', \"TAIDTM\" = \"TAIDTM\" + INTERVAL '7 years'");
    exec("UPDATE \"RIV2\".\"D_INPDT\" SET \"NDTM\" = \"NDTM\" + INTERVAL '7 years'");
    f.dtpDte->setDate(d("2024-06-10"));
    f.cbMihyo->setChecked(false);
    f.bbtnPrint->click();
    ASSERT_EQ(ui.previews.size(), 1);
    const print::Page &q2 = ui.previews[0]->pages[0];
    EXPECT_FALSE(q2.hasText(QStringLiteral("7")));  // stay 1's A score at entry
    EXPECT_TRUE(q2.hasText(QStringLiteral("8")));   // its daily-life score

    // Nobody at the moment, or no moment at all.
    for (const char *day : {"2010-01-01", ""}) {
        ui.clear();
        if (*day)
            f.dtpDte->setDate(d(day));
        else
            f.dtpDte->clearDate();
        f.bbtnPrint->click();
        EXPECT_TRUE(ui.previews.isEmpty());
        EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("該当データはありません。")});
    }
}

// ------------------------------------------------------------ PDF

TEST_F(DischargeFormsTest, Form50DischargesRendersToPdfWithItsLines)
{
    patient(1, QStringLiteral("か"), QStringLiteral("患"));
    // The one discharge goes home (code 0), so the home ratio prints as 100.00%.
    stay(Stay(1, 1, "2019-05-01 10:00").kind(3).at(2, 201).entry().ends("2019-06-10 10:00", 1).exit().destination(0));
    TFrmOut50T f;
    auto doc = printed(f, "2019-06-01", "2019-06-30");
    ASSERT_TRUE(doc);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("form50.pdf"));
    // The document is written to a temporary directory that is removed when dir goes out of scope,
    // and the text is read back from the file.
    ASSERT_TRUE(print::writePdf(*doc, pdf));
    const QString text = testsupport::pdfText(pdf);
    ASSERT_FALSE(text.isEmpty());
    for (const char *t : {"地域包括ケア退院患者構成期間集計", "抽出期間：", "2019/06/01", "2019/06/30", "退院患者",
                          "転棟患者", "① 退院患者数（死亡または死亡同様集計に含めない患者は除く）", "100.00%"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(t))) << t << "\n" << text.toStdString();
}

}  // namespace
}  // namespace wardstest
