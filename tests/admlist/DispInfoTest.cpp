// Stay-history viewer: which rows it lists, the detail panel's badges,
// destination and age, the row colours and its settings.

#include "../admissions/StayFixture.h"
#include "FrmDispInfoU.h"
#include "FrmMainSelectU.h"
#include "IniFile.h"
#include "widgets/DBGridEx.h"

#include <QCheckBox>
#include <QLabel>

using namespace staytest;

namespace {

// Fixture of the viewer tests: the stay fixture with the viewer's two settings reset before each
// test, plus helpers that list a chain's or a patient's rows and build one row's detail.
class DispInfoTest : public StayDbTest {
protected:
    void SetUp() override
    {
        StayDbTest::SetUp();
        // Asserted before any setting is written, because setSettings below writes to the settings
        // file straight away.
        ASSERT_TRUE(EnsureAppFolder());
        // Each test starts with both keys at 0, so a value left by an earlier test cannot tick the
        // history box or hide rows.
        setSettings(0, 0);
    }

    // Writes both keys of the DISPINFO section; the screen test reads RIREKI back to decide
    // whether the history box starts ticked.
    static void setSettings(int rireki, int ntonly)
    {
        WriteIniInt(QStringLiteral("DISPINFO"), QStringLiteral("RIREKI"), rireki);
        WriteIniInt(QStringLiteral("DISPINFO"), QStringLiteral("NTONLY"), ntonly);
    }

    // "NTKNO/RNO" of each listed row, in order.
    QStringList listed(int nntkno, int id, bool rireki, bool ntonly)
    {
        db::Query q(conn());
        TDispInfoSettings s;
        s.rireki = rireki;
        s.ntonly = ntonly;
        QStringList r;
        // Walks the dataset from its first row until eof, so the result keeps the order the query
        // gives, which the expected lists rely on.
        for (db::Dataset &d = OpenStayHistory(q, nntkno, id, s); !d.eof(); d.next())
            r << QStringLiteral("%1/%2").arg(d.asInt(QStringLiteral("NTKNO"))).arg(d.asInt(QStringLiteral("RNO")));
        return r;
    }

    // Opens chain nntkno with patient 0 and default settings, then searches every record by index
    // for NTKNO ntkno and builds the detail of that row.
    TStayDetail detailOf(int nntkno, int ntkno)
    {
        db::Query q(conn());
        TDispInfoSettings s;
        db::Dataset &d = OpenStayHistory(q, nntkno, 0, s);
        for (int i = 0; i < d.recordCount(); ++i)
            if (d.value(i, QStringLiteral("NTKNO")).toInt() == ntkno)
                return StayDetail(d, i);
        // A non-fatal failure: the test goes on with the default-constructed detail returned
        // below, so its later checks fail too instead of crashing.
        ADD_FAILURE() << "row " << ntkno << " not listed";
        return {};
    }

    void addDestination(int tscd, const QString &name, int zkbn, int czkbn, int kzkbn)
    {
        // The validity range 2000-01-01 to 2999-12-31 covers every stay date used here. The three
        // flags choose, per stay kind, whether the destination counts as a home return (see
        // HomeReturnClassByKind).
        testsupport::insertRow(conn(), "M_TAISAKI",
                               {{"TSCD", tscd}, {"YDTESTR", "2000-01-01"}, {"YDTEEND", "2999-12-31"}, {"TSNM", name},
                                {"ZKBN", zkbn}, {"CZKBN", czkbn}, {"KZKBN", kzkbn}, {"GRPKBN", 0}});
    }

    // A discharged one-row stay of `kind` to destination `zaikbn`.
    void addDischarge(int ntkno, int kind, int zaikbn)
    {
        addStay(ntkno, 1, at(2024, 5, 1, 10), kind, 0, at(2024, 5, 20, 11), 1);
        // The destination is written by a separate UPDATE on every row of the stay, after addStay
        // has created it.
        exec(QStringLiteral("UPDATE \"RIV2\".\"D_NTDATA\" SET \"ZAIKBN\" = %1 WHERE \"NTKNO\" = %2").arg(zaikbn).arg(ntkno));
    }
};

}  // namespace

// A patient number of 0 with no chain matches nothing, even when every row's ID is 0, in both the
// current-only and the history mode.
TEST_F(DispInfoTest, NothingWithoutStayOrPatient)
{
    addStay(1, 1, at(2024, 4, 1, 10));
    // No WHERE clause, so every row's patient number becomes 0.
    exec(QStringLiteral("UPDATE \"RIV2\".\"D_NTDATA\" SET \"ID\" = 0"));
    EXPECT_EQ(listed(0, 0, false, false), QStringList());
    EXPECT_EQ(listed(0, 0, true, false), QStringList());
}

TEST_F(DispInfoTest, RowsOfChainOrPatient)
{
    // Stay 1 of patient 1: admission, transfer, discharge; a superseded and
    // a deleted version; stay 10 of patient 1; stay 20 of patient 2.
    addStay(1, 1, at(2024, 4, 1, 10), 0, 0, at(2024, 4, 5, 9, 59, 59), 2);
    addStay(2, 1, at(2024, 4, 5, 10), 0, 1, at(2024, 4, 9, 10), 1);
    // A second version of stretch 2 in chain 1; it is listed as 2/0 only when history is on.
    testsupport::insertStay(conn(), testsupport::Stay(2, 1, "2024-04-05 09:00").chain(1).version(0, 2));
    testsupport::insertStay(conn(), testsupport::Stay(3, 1, "2024-04-06 10:00").chain(1).version(1, 3));
    // Stay 10 is closed by a transfer at 10:00:00, and stay 11 begins one second later with 10 as
    // its source.
    addStay(10, 1, at(2024, 6, 1, 10), 0, 0, at(2024, 6, 3, 10, 0), 2);
    addStay(11, 1, at(2024, 6, 3, 10, 0, 1), 0, 10);  // open transfer row
    addStay(20, 2, at(2024, 4, 1, 10));

    struct Case {
        const char *name;
        int nntkno;
        int id;
        bool rireki;
        bool ntonly;
        QStringList expected;
    };
    // The chain cases list only chain 1, even when patient 2 is given, and history adds 2/0 and
    // 3/1. The patient case lists every current row of patient 1 across both stays.
    const Case cases[] = {
        {"chain, current only", 1, 0, false, false, {"1/1", "2/1"}},
        {"chain with versions", 1, 0, true, false, {"1/1", "2/0", "2/1", "3/1"}},
        {"chain wins over patient", 1, 2, false, false, {"1/1", "2/1"}},
        {"patient, every stay", 0, 1, false, false, {"1/1", "2/1", "10/1", "11/1"}},
        // The transfer ending in a discharge is listed, the open one not.
        {"admission and discharge rows", 0, 1, false, true, {"1/1", "2/1", "10/1"}},
        {"other patient", 0, 2, false, false, {"20/1"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(listed(c.nntkno, c.id, c.rireki, c.ntonly), c.expected) << c.name;
}

// A known destination shows the first three characters of its master name, so "(10)自宅" gives
// "(10". Destination 990 has no master row and shows "(99)".
TEST_F(DispInfoTest, DestinationBadge)
{
    addDestination(9010, QStringLiteral("(10)自宅"), 0, 0, 0);
    addDestination(9020, QStringLiteral("(20)他院へ転院"), 1, 1, 1);
    addDischarge(1, 0, 9010);
    addDischarge(2, 0, 990);
    addDischarge(3, 0, 9020);
    EXPECT_EQ(detailOf(1, 1).zaikbn.text, QStringLiteral("(10"));
    EXPECT_EQ(detailOf(2, 2).zaikbn.text, QStringLiteral("(99)"));
    EXPECT_EQ(detailOf(3, 3).zaikbn.text, QStringLiteral("(20"));
    // Open and transferred rows show no destination.
    addStay(4, 1, at(2024, 7, 1, 10));
    // Stay 4 has no discharge time, so its badge is hidden.
    EXPECT_FALSE(detailOf(4, 4).zaikbn.visible);
}

// The flag that decides depends on the stay kind. Kinds 0, 1 and 5 read ZKBN, kind 3 reads CZKBN
// and kind 4 reads KZKBN, and a flag of 0 gives green. For example, kind 3 with 9040 (CZKBN 0) is
// green, while kind 3 with 9030 (CZKBN 1) is grey.
TEST_F(DispInfoTest, HomeReturnClassByKind)
{
    // Destination 9030 counts as a home return except for community care
    // and rehabilitation, 9040 for community care only, 9050 for
    // rehabilitation only.
    addDestination(9030, QStringLiteral("自宅"), 0, 1, 1);
    addDestination(9040, QStringLiteral("施設"), 1, 0, 1);
    addDestination(9050, QStringLiteral("居住系"), 1, 1, 0);
    struct Case {
        int kind;
        int zaikbn;
        QColor ground;
    };
    const Case cases[] = {
        {0, 9030, dispinfo::kGreen}, {0, 9040, dispinfo::kGrey},  {1, 9030, dispinfo::kGreen},
        {3, 9030, dispinfo::kGrey},  {3, 9040, dispinfo::kGreen}, {4, 9040, dispinfo::kGrey},
        {4, 9050, dispinfo::kGreen}, {5, 9030, dispinfo::kGreen}, {0, 9999, dispinfo::kGrey},  // no master row
    };
    // Each case gets its own stay number n, so its row is found alone in chain n.
    int n = 0;
    for (const Case &c : cases) {
        ++n;
        addDischarge(n, c.kind, c.zaikbn);
        const TStayDetail d = detailOf(n, n);
        // The badge is shown for every discharge, even for 9999, which has no master row and is
        // grey.
        EXPECT_TRUE(d.zaikbn.visible) << n;
        EXPECT_EQ(d.zaikbn.ground, c.ground) << "kind " << c.kind << " destination " << c.zaikbn;
    }
}

// Row 1 starts 2024-03-31 and row 2 starts 2024-04-01, so the age is taken at each row's own
// start: 73, then 74. Row 1 is closed by a transfer, so it shows a green transfer-out badge and no
// destination.
TEST_F(DispInfoTest, DetailOfRow)
{
    // Patient 1 was born 1950-04-01: 73 before the birthday, 74 from it.
    addStay(1, 1, at(2024, 3, 31, 10), 4, 0, at(2024, 4, 1, 9, 59, 59), 2);
    addStay(2, 1, at(2024, 4, 1, 10), 0, 1);
    exec(QStringLiteral("UPDATE \"RIV2\".\"D_NTDATA\" SET \"KAIKBN\" = 3, \"DKBN\" = 1, \"JOGAI\" = 1,"
                        " \"BIKO\" = 'メモ', \"UPDUSERID\" = 'admin', \"UPDDTM\" = '2024-04-02 08:09:10' WHERE \"NTKNO\" = 1"));
    const TStayDetail a = detailOf(1, 1);
    EXPECT_EQ(a.AGE, QStringLiteral("73"));
    EXPECT_EQ(a.BIRTH, QStringLiteral("昭和25年4月1日"));
    EXPECT_EQ(a.SEX, QStringLiteral("男性"));
    EXPECT_EQ(a.KANNM, QStringLiteral("山田　太郎"));
    EXPECT_EQ(a.KA, QStringLiteral("内科"));
    EXPECT_EQ(a.BYO, QStringLiteral("回復期病棟"));
    EXPECT_EQ(a.ROOM, QStringLiteral("301号室"));
    EXPECT_EQ(a.BKSYU, QStringLiteral("回復"));
    EXPECT_EQ(a.nsts.text, QStringLiteral("入　　院"));
    EXPECT_EQ(a.nsts.ground, dispinfo::kBlue);
    EXPECT_EQ(a.kaikbn.text, QStringLiteral("④"));
    EXPECT_EQ(a.tsts.text, QStringLiteral("転　　出"));
    EXPECT_EQ(a.tsts.ground, dispinfo::kGreen);
    EXPECT_FALSE(a.zaikbn.visible);
    EXPECT_TRUE(a.dkbn);
    EXPECT_TRUE(a.jogai);
    // The update label stays hidden on a current row, even though the UPDATE above sets UPDUSERID
    // and UPDDTM.
    EXPECT_FALSE(a.upd.visible);
    // Admission and discharge times are shown to the minute, while the update time below also
    // shows seconds.
    EXPECT_EQ(a.NDTM, QStringLiteral("2024/03/31 10:00"));
    EXPECT_EQ(a.TDTM, QStringLiteral("2024/04/01 09:59"));
    EXPECT_EQ(a.BIKO, QStringLiteral("メモ"));
    EXPECT_EQ(a.INSUSERID, QStringLiteral("admin"));
    EXPECT_EQ(a.UPDDTM, QStringLiteral("2024/04/02 08:09:10"));
    EXPECT_EQ(a.UPDUSERNM, scalar(QStringLiteral("SELECT \"USERNM\" FROM \"RIV2\".\"M_USER\" WHERE \"USERID\" = 'admin' AND \"ACTKBN\" = 1")));

    // Row 2 is an open transfer-in, so it has no outgoing badge, no KAIKBN badge and no discharge
    // time. It was never updated, so its update time is empty.
    const TStayDetail b = detailOf(1, 2);
    EXPECT_EQ(b.AGE, QStringLiteral("74"));
    EXPECT_EQ(b.nsts.text, QStringLiteral("転　　入"));
    EXPECT_EQ(b.nsts.ground, dispinfo::kGreen);
    EXPECT_FALSE(b.kaikbn.visible);
    EXPECT_FALSE(b.tsts.visible);
    EXPECT_EQ(b.TDTM, QString());
    EXPECT_EQ(b.UPDDTM, QString());
}

TEST_F(DispInfoTest, ScreenKeepsRirekiAndColoursVersions)
{
    addStay(1, 1, at(2024, 4, 1, 10), 0, 0, at(2024, 4, 5, 9, 59, 59), 2);
    addStay(2, 1, at(2024, 4, 5, 10), 0, 1, at(2024, 4, 9, 10), 1);
    testsupport::insertStay(conn(), testsupport::Stay(3, 1, "2024-04-06 10:00").chain(1).version(1, 3));
    // History is saved as on, so the viewer must open with the box ticked and also list the
    // deleted version 3/1.
    setSettings(1, 0);

    struct Seen {
        bool rireki = false;
        int rows = 0;
        QStringList colours;
        QString upd;
    };
    // Replaces the modal run with a hook that inspects the form, optionally unticks history,
    // closes the form and reports Rejected. The cast assumes the only modal opened is the viewer.
    auto open = [this](bool untick) {
        Seen s;
        ui->onModal = [&s, untick](QDialog *dlg) {
            auto *f = static_cast<TFrmDispInfo *>(dlg);
            f->show();
            s.rireki = f->cbRireki->isChecked();
            s.rows = f->list().recordCount();
            for (int r = 0; r < f->list().recordCount(); ++r)
                s.colours << StayHistoryRowColour(f->list(), r).name();
            // Selects the third row, the deleted version, whose detail shows the update label as
            // "削除情報".
            f->dbgMei->setCurrentRecNo(2);
            // isVisibleTo checks visibility relative to the form, so the result holds in the same
            // way whether or not the hook's window is on screen.
            s.upd = f->lblUpd->isVisibleTo(f) ? f->lblUpd->text() : QString();
            if (untick)
                f->cbRireki->click();
            f->close();
            return int(QDialog::Rejected);
        };
        OpenDispInfo(nullptr, 1);
        return s;
    };
    const Seen first = open(false);
    EXPECT_TRUE(first.rireki);
    EXPECT_EQ(first.rows, 3);
    EXPECT_EQ(first.colours, QStringList({"#ffffb3", "#bfdfff", "#d4d4d4"}));
    EXPECT_EQ(first.upd, QStringLiteral("削除情報"));

    // The box was ticked on opening and unticked before closing. Closing saves RIREKI 0, so the
    // third open starts unticked and lists only the two current rows.
    const Seen second = open(true);  // still ticked; unticked before closing
    EXPECT_TRUE(second.rireki);
    int v = -1;
    // v starts at -1, so a key that was never written fails the check against 0.
    ReadIniInt(QStringLiteral("DISPINFO"), QStringLiteral("RIREKI"), v);
    EXPECT_EQ(v, 0);
    const Seen third = open(false);
    EXPECT_FALSE(third.rireki);
    EXPECT_EQ(third.rows, 2);
}

TEST_F(DispInfoTest, DailyScreenLinkOpensViewer)
{
    // The link must be set, or the call below would have nothing to invoke.
    ASSERT_TRUE(bool(MainSelectLinks().DispInfo));
    addStay(1, 1, at(2024, 4, 1, 10));
    int nn = -1;
    ui->onModal = [&nn](QDialog *dlg) {
        // qobject_cast leaves nn at -1 if any other dialog is shown.
        auto *f = qobject_cast<TFrmDispInfo *>(dlg);
        if (f)
            nn = f->FintNNTKNO;
        return int(QDialog::Rejected);
    };
    MainSelectLinks().DispInfo(nullptr, 1);
    EXPECT_EQ(nn, 1);
}
