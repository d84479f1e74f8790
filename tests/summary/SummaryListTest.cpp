// Nursing-summary lists without a screen: the state of each stay, the
// discharge text, the filters of the conditional list, and the statements
// the conditional list takes over a hundred thousand stays.

#include "SummaryListFixture.h"

#include "FrmSelSumm2U.h"
#include "IniFile.h"
#include "LargeData.h"
#include "SummListStore.h"
#include "widgets/DBGridEx.h"

#include <QFile>
#include <memory>

namespace summarytest {
namespace {

using testsupport::Stay;
using SummaryListStore = SummaryListTest;

// Both store queries give the same KKBN and JOTAI per stay: 9 and 未作成 without a current version,
// otherwise the KFLG of the current version. Rows with NKBN 3 or 2 are passed over, as the case
// names state.
TEST_F(SummaryListStore, StateOfEachStayInBothLists)
{
    struct Version {
        int rno, nkbn, kflg;
    };
    struct Case {
        const char *name;
        int ntkno;
        QList<Version> versions;
        int KKBN;
        QString JOTAI;
        QString colour;
    };
    const QList<Case> cases{
        {"no summary row", 1, {}, 9, QStringLiteral("未作成"), QStringLiteral("#ffffff")},
        {"in progress", 2, {{1, 1, 0}}, 0, QStringLiteral("作成中"), QStringLiteral("#ffffb3")},
        {"completed", 3, {{1, 1, 1}}, 1, QStringLiteral("作成済"), QStringLiteral("#bfdfff")},
        {"another KFLG", 4, {{1, 1, 5}}, 5, QString(), QStringLiteral("#ffffff")},
        {"only deleted versions", 5, {{1, 3, 1}, {2, 3, 0}}, 9, QStringLiteral("未作成"), QStringLiteral("#ffffff")},
        {"superseded then current", 6, {{1, 2, 1}, {2, 1, 0}}, 0, QStringLiteral("作成中"), QStringLiteral("#ffffb3")},
    };
    for (const Case &c : cases) {
        // The admission day comes from ntkno, zero-padded: stay 3 is admitted 2024-04-03 10:00, so
        // a higher ntkno means a later admission.
        admit(c.ntkno, 100, QStringLiteral("2024-04-%1 10:00").arg(c.ntkno, 2, 10, QLatin1Char('0')));
        for (const Version &v : c.versions)
            summary(c.ntkno, v.rno, v.nkbn, v.kflg);
    }
    db::Query q1(conn());
    const db::Dataset &one = summlist::OpenPatientAdmissions(q1, 100);
    db::Query q2(conn());
    summlist::TSummListFilter f;
    f.from = QDate(2024, 1, 1);
    f.to = QDate(2024, 12, 31);
    const db::Dataset &all = summlist::OpenSummaryList(q2, f);
    // Newest stay first, each once.
    EXPECT_EQ(stays(one), (QList<int>{6, 5, 4, 3, 2, 1}));
    EXPECT_EQ(stays(all), (QList<int>{6, 5, 4, 3, 2, 1}));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Lines run newest first (6 down to 1), so stay n is row 6 - n: stay 6 in row 0, stay 1 in
        // row 5.
        const int r = 6 - c.ntkno;
        for (const db::Dataset *d : {&one, &all}) {
            EXPECT_EQ(d->value(r, QStringLiteral("KKBN")).toInt(), c.KKBN);
            EXPECT_EQ(d->value(r, QStringLiteral("JOTAI")).toString(), c.JOTAI);
        }
        EXPECT_EQ(summlist::SummaryStateColour(c.KKBN).name(), c.colour);
        // A summary can be printed exactly when KKBN is not 9, including KFLG 5 with an empty
        // JOTAI; with false as the first argument it never can.
        EXPECT_EQ(summlist::CanPrintSummary(true, c.JOTAI), c.KKBN != 9);
    }
    EXPECT_FALSE(summlist::CanPrintSummary(false, QStringLiteral("作成中")));
}

// A chain's TDTE comes from its discharge row. Stay 10 is moved out and stay 11 continues it, so
// stay 10 is listed with admission 03-01 and discharge 03-20, and stay 11 is no line of its own.
// Stay 13's discharge is on a superseded version and is ignored.
TEST_F(SummaryListStore, DischargeComesFromTheChainsDischargeRow)
{
    // Stay 10 admitted in ward 1, moved to ward 2, discharged from there.
    testsupport::insertStay(conn(), Stay(10, 100, QStringLiteral("2024-03-01 09:00")).at(1, 101).ends(QStringLiteral("2024-03-04 23:59:59"), 2));
    testsupport::insertStay(conn(), Stay(11, 100, QStringLiteral("2024-03-05 00:00")).chain(10).at(2, 201).ends(QStringLiteral("2024-03-20 11:00"), 1));
    // Stay 12 still in hospital, admitted after it.
    admit(12, 100, QStringLiteral("2024-05-01 10:00"));
    // A superseded discharge of stay 13 does not count.
    admit(13, 100, QStringLiteral("2024-06-01 10:00"));
    testsupport::insertStay(conn(), Stay(13, 100, QStringLiteral("2024-06-01 10:00")).version(2, 2).ends(QStringLiteral("2024-06-09 10:00"), 1));
    // The summary carries SDTE and SHOCD 7; SHONM is taken from the M_SHOKU row with that SHOCD.
    summary(10, 1, 1, 1, QStringLiteral("2024-03-21"), 7);
    testsupport::insertRow(conn(), QStringLiteral("M_SHOKU"),
                           {{QStringLiteral("SHOCD"), 7}, {QStringLiteral("RNO"), 1}, {QStringLiteral("ACTKBN"), 1},
                            {QStringLiteral("DELKBN"), 0}, {QStringLiteral("SHONM"), QStringLiteral("看護太郎")}});

    db::Query q(conn());
    const db::Dataset &one = summlist::OpenPatientAdmissions(q, 100);
    ASSERT_EQ(stays(one), (QList<int>{13, 12, 10}));
    EXPECT_EQ(one.value(0, QStringLiteral("TDTE")).toString(), QStringLiteral("入院中"));
    EXPECT_EQ(one.value(1, QStringLiteral("TDTE")).toString(), QStringLiteral("入院中"));
    EXPECT_EQ(one.value(2, QStringLiteral("NDTE")).toString(), QStringLiteral("2024/03/01"));
    EXPECT_EQ(one.value(2, QStringLiteral("TDTE")).toString(), QStringLiteral("2024/03/20"));

    summlist::TSummListFilter f;
    f.from = QDate(2024, 1, 1);
    f.to = QDate(2024, 12, 31);
    // Ward 1 filters on the ward at admission, and all three listed stays were admitted in ward 1.
    f.BYOCD = 1;
    db::Query q2(conn());
    const db::Dataset &all = summlist::OpenSummaryList(q2, f);
    ASSERT_EQ(stays(all), (QList<int>{13, 12, 10}));
    EXPECT_EQ(all.value(2, QStringLiteral("BYONM")).toString(), QStringLiteral("東病棟"));
    EXPECT_EQ(all.value(2, QStringLiteral("NAME")).toString(), QStringLiteral("山田"));
    EXPECT_EQ(all.value(2, QStringLiteral("KANA")).toString(), QStringLiteral("やまだ"));
    EXPECT_EQ(all.value(2, QStringLiteral("TDTE")).toString(), QStringLiteral("2024/03/20"));
    EXPECT_EQ(all.value(2, QStringLiteral("SDTE")).toString(), QStringLiteral("2024/03/21"));
    EXPECT_EQ(all.value(2, QStringLiteral("SHONM")).toString(), QStringLiteral("看護太郎"));
    // Stay 12 has no summary: its SDTE is an empty string and its SHONM is null.
    EXPECT_EQ(all.value(1, QStringLiteral("SDTE")).toString(), QString());
    EXPECT_TRUE(all.value(1, QStringLiteral("SHONM")).isNull());
}

// The ward is the one at admission, so stay 4 counts for ward 1 though it moved to ward 2. The
// transfer row 5 is never a line. Both ends of the date range count whole days: stay 3, admitted
// at 00:30, is in the one-day range of the 3rd.
TEST_F(SummaryListStore, FiltersOfTheConditionalList)
{
    // 1: ward 1, patient 100, no summary; 2: ward 2, patient 200, in progress;
    // 3: ward 1, patient 200, completed, admitted just after midnight;
    // 4: moved from ward 1 to ward 2, in progress; 5: a transfer row only.
    admit(1, 100, QStringLiteral("2024-04-01 10:00"));
    admit(2, 200, QStringLiteral("2024-04-02 10:00"), 2);
    admit(3, 200, QStringLiteral("2024-04-03 00:30"), 1);
    testsupport::insertStay(conn(), Stay(4, 100, QStringLiteral("2024-04-04 10:00")).at(1, 101).ends(QStringLiteral("2024-04-05 09:59:59"), 2));
    testsupport::insertStay(conn(), Stay(5, 100, QStringLiteral("2024-04-05 10:00")).chain(4).at(2, 201));
    summary(2, 1, 1, 0);
    summary(3, 1, 1, 1);
    summary(4, 1, 1, 0);

    struct Case {
        const char *name;
        QDate from, to;
        int BYOCD, state, ID;
        QList<int> expected;
    };
    const QDate a1(2024, 4, 1), a3(2024, 4, 3), a4(2024, 4, 4), end(2024, 4, 30);
    const QList<Case> cases{
        {"everything", a1, end, 0, 0, 0, {4, 3, 2, 1}},
        {"ward at admission 1", a1, end, 1, 0, 0, {4, 3, 1}},
        {"ward at admission 2", a1, end, 2, 0, 0, {2}},
        {"未作成", a1, end, 0, 1, 0, {1}},
        {"作成中", a1, end, 0, 2, 0, {4, 2}},
        {"作成済", a1, end, 0, 3, 0, {3}},
        {"patient 200", a1, end, 0, 0, 200, {3, 2}},
        {"ward, state and patient", a1, end, 1, 2, 100, {4}},
        {"one day, both ends included", a3, a3, 0, 0, 0, {3}},
        {"from the 3rd to the 4th", a3, a4, 0, 0, 0, {4, 3}},
        {"from after to", a4, a3, 0, 0, 0, {}},
        {"before every stay", QDate(1980, 1, 1), QDate(2024, 3, 31), 0, 0, 0, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        summlist::TSummListFilter f;
        f.from = c.from;
        f.to = c.to;
        f.BYOCD = c.BYOCD;
        f.state = c.state;
        f.ID = c.ID;
        // Each case opens a fresh query on the same connection.
        db::Query q(conn());
        EXPECT_EQ(stays(summlist::OpenSummaryList(q, f)), c.expected);
    }
}

// The time it takes is in the timing table (scripts/bench).
TEST_F(SummaryListStore, ConditionalListOverAHundredThousandStaysIsOneStatement)
{
    // A short period, a patient's stays and a stay's discharge row are found
    // through the indexes the installer creates.
    for (const char *column : {"NYUDTM", "ID", "NNTKNO"})
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM pg_indexes WHERE schemaname = 'RIV2'"
                                       " AND tablename = 'D_NTDATA' AND indexdef LIKE '%(\"%1\")%'")
                            .arg(QLatin1String(column))),
                  1)
            << column;
    // Fills D_NTDATA with 100000 stays through the test data helper.
    testsupport::InsertSummaryYears(conn(), 100000);

    QFile::remove(IniFileName());
    // statementCount counts the statements sent on the connection, so the differences measure what
    // the form itself issues.
    const quint64 opening = conn().statementCount();
    auto f = std::make_unique<TFrmSelSumm2>();
    f->show();
    settle();
    ASSERT_EQ(f->dbgMei->dataset().recordCount(), 100000);
    // The opening reads the day and the wards besides the list, nothing per
    // stay; one statement reads the whole list.
    EXPECT_LE(conn().statementCount() - opening, 3u);
    // Reading again issues exactly one statement, however many lines there are.
    const quint64 before = conn().statementCount();
    f->bbtnRequeryClick();
    EXPECT_EQ(conn().statementCount() - before, 1u);
    ASSERT_EQ(f->dbgMei->dataset().recordCount(), 100000);
    EXPECT_TRUE(ui.messages.isEmpty());
    // Newest first: stay 100000 admitted on the last day.
    EXPECT_EQ(f->dbgMei->dataset().value(0, QStringLiteral("NTKNO")).toInt(), 100000);
    // Discharge and admission days of the newest stay as the data helper writes them.
    EXPECT_EQ(f->dbgMei->dataset().value(0, QStringLiteral("TDTE")).toString(), QStringLiteral("2022/11/06"));
    EXPECT_EQ(f->dbgMei->dataset().value(0, QStringLiteral("NDTE")).toString(), QStringLiteral("2022/10/25"));
}

}  // namespace
}  // namespace summarytest
