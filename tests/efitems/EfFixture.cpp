/*
 * Builds the rows the EF tests read, over the base database fixture. SetUp adds one ward, room and
 * department and a fresh UiScript; conv, act, drug and cRecord insert conversion rows, staged
 * acts, used drugs and C-item records with their sub-item flags, and state and apply build a run
 * state and pass it to ApplyEFToEvaluations. act takes each SEQNO from the counter m_seq, so acts
 * within a test never share one.
 */
#include "EfFixture.h"

namespace eftest {

using testsupport::insertRow;

void EfTest::SetUp()
{
    CoreDbTest::SetUp();
    ui = std::make_unique<UiScript>();
    testsupport::insertWard(conn(), 1, QStringLiteral("東病棟"));
    testsupport::insertRoom(conn(), 1, 101, QStringLiteral("101号室"));
    testsupport::insertDept(conn(), 1, QStringLiteral("内科"), QStringLiteral("内"));
}

void EfTest::TearDown()
{
    // The UiScript is released before the base teardown, in the reverse of SetUp's order.
    ui.reset();
    CoreDbTest::TearDown();
}

void EfTest::conv(int RDCD, int AB, int HYNO, int POS, int UNO, int BKSYU, int H1ONLY, const QDate &from)
{
    // Each conversion row is valid from the given day through 2999-12-31.
    insertRow(conn(), "M_EFCONV",
              {{"RDCD", RDCD}, {"AB", AB}, {"HYNO", HYNO}, {"POS", POS}, {"UNO", UNO}, {"BKSYU", BKSYU},
               {"H1ONLY", H1ONLY}, {"YDTESTR", from.toString(QStringLiteral("yyyy-MM-dd"))},
               {"YDTEEND", QStringLiteral("2999-12-31")}});
}

void EfTest::act(int ID, const QDate &day, int RDCD)
{
    // Every act is a category 30 row with the same admission and discharge fields; GAI is 1 only
    // for kLeave, as staging marks leave codes.
    insertRow(conn(), "D_EFDATA",
              {{"ID", ID}, {"TAIDTE", QStringLiteral("00000000")}, {"NYUDTE", QStringLiteral("20240101")},
               {"DTKBN", 30}, {"SEQNO", ++m_seq}, {"RDCD", RDCD},
               {"JDTE", day.toString(QStringLiteral("yyyy-MM-dd"))}, {"GAI", RDCD == kLeave ? 1 : 0}});
}

void EfTest::drug(int ID, const QDate &day, int RDCD, int FLG0, int FLG1)
{
    // SBNM is built from the code, so each drug is its own ingredient and three calls for a day
    // give three ingredients.
    insertRow(conn(), "D_USEDRUG",
              {{"ID", ID}, {"DTE", day.toString(QStringLiteral("yyyyMMdd"))}, {"RDCD", RDCD},
               {"SBNM", QStringLiteral("成分%1").arg(RDCD)}, {"FLG0", FLG0}, {"FLG1", FLG1}});
}

void EfTest::cRecord(int OCKNO, int ID, const QDate &day, std::initializer_list<int> items, std::array<int, 13> u7,
                     int NKBN)
{
    testsupport::Row r{{"OCKNO", OCKNO}, {"RNO", 1}, {"NKBN", NKBN}, {"ID", ID},
                       {"DTE", day.toString(QStringLiteral("yyyy-MM-dd"))}, {"BKSYU", 0}};
    // C1 to C9 are 1 for the listed items, so {1, 5} sets C1 and C5.
    for (int i = 1; i <= 9; ++i)
        r.push_back({QStringLiteral("C%1").arg(i), std::find(items.begin(), items.end(), i) != items.end() ? 1 : 0});
    insertRow(conn(), "D_OPEDT", r);
    // The sub-item flags go to the HYNO 70 POS 1 entry, the C7 entry of the list.
    testsupport::Row u{{"OCKNO", OCKNO}, {"RNO", 1}, {"HYNO", 70}, {"POS", 1}, {"NKBN", NKBN}};
    for (int i = 0; i < 13; ++i)
        u.push_back({QStringLiteral("U%1").arg(i + 1, 2, 10, QLatin1Char('0')), u7[i]});
    insertRow(conn(), "D_OPEDTU", u);
}

void EfTest::system(int CODE, int NUM1)
{
    // Deleting first makes system replace the row of that CODE rather than add a second one.
    exec(QStringLiteral("DELETE FROM \"RIV2\".\"M_SYSTEM\" WHERE \"CODE\" = %1").arg(CODE));
    insertRow(conn(), "M_SYSTEM", {{"CODE", CODE}, {"NUM1", NUM1}, {"NUM2", 0}});
}

TEfRunState EfTest::state(int Kptn, int FHY2, const QDate &from, const QDate &to, bool autoAdd,
                          const QDate &FYDTESTR) const
{
    TEfRunState st;
    st.FHY2 = FHY2;
    st.FKptn = Kptn;
    // MaxIdx is derived from the revision, as the run does.
    st.MaxIdx = EfMaxIdx(Kptn);
    st.AutoAdd = autoAdd;
    st.FYDTESTR = FYDTESTR;
    st.STRDTE = from;
    st.ENDDTE = to;
    return st;
}

bool EfTest::apply(TEfRunState &st)
{
    return ApplyEFToEvaluations(conn(), st);
}

int EfTest::value(const QString &sql)
{
    const QString v = scalar(sql);
    // No value gives -1, which is then not told apart from a stored -1.
    return v.isNull() ? -1 : v.toInt();
}

int EfTest::item(int INPKNO, const char *column)
{
    // Only the NKBN 1 row of the record is read.
    return value(QStringLiteral("SELECT \"%1\" FROM \"RIV2\".\"D_INPDT\" WHERE \"INPKNO\" = %2 AND \"NKBN\" = 1")
                     .arg(QLatin1String(column))
                     .arg(INPKNO));
}

}  // namespace eftest
