/*
 * Seeds the shared C-item test data and writes events and evaluations into it for the test
 * classes. SetUp adds one ward, one room and patients 1 and 2. event() fills a TCItemEvent with
 * one sub-item row and commits it through WriteCItemEvent in its own transaction, returning the
 * number it was given. evaluation() inserts a fresh stay plus one noon evaluation, numbering both
 * from counters kept on the fixture across calls.
 */
#include "CItemFixture.h"

namespace citem {

using testsupport::insertRow;

void CItemTest::SetUp()
{
    CoreDbTest::SetUp();
    insertRow(conn(), "M_BYOTO", {{"BYOCD", 1}, {"BYONM", QStringLiteral("東病棟")}, {"DSPKBN", 0}});
    insertRow(conn(), "M_ROOM", {{"BYOCD", 1}, {"ROOMNO", 101}, {"ROOMNM", QStringLiteral("101号室")}, {"DSPKBN", 0}});
    patient(1, QStringLiteral("患者一"));
    patient(2, QStringLiteral("患者二"));
}

void CItemTest::patient(int ID, const QString &name)
{
    insertRow(conn(), "M_KANJA",
              {{"ID", ID}, {"RNO", 1}, {"ACTKBN", 1}, {"KANA", QStringLiteral("かな")}, {"NAME", name}, {"SEX", 1},
               {"BIRTH", QStringLiteral("1950-01-01")}, {"DELKBN", 0}});
}

int CItemTest::event(int ID, const QDate &day, std::initializer_list<int> items, const QString &biko,
                     std::array<int, 13> c7)
{
    TCItemEvent ev;
    ev.ID = ID;
    ev.DTE = day;
    ev.BIKO = biko;
    // Items are given 1-based, so item j sets index j - 1.
    for (int j : items)
        ev.C[j - 1] = 1;
    TCItemEvent::TSub s;
    s.HYNO = 70;
    s.POS = 1;
    // Index 6 is the seventh item. The c7 values are copied into the sub-item only when that item
    // is set; otherwise its values are left as constructed.
    if (ev.C[6] == 1)
        s.U = c7;
    ev.subs << s;
    db::TransactionGuard tx(conn());
    db::Query q(conn());
    WriteCItemEvent(q, ev, QStringLiteral("admin"));
    tx.commit();
    return ev.OCKNO;
}

int CItemTest::evaluation(int ID, const QDate &day, std::initializer_list<int> items)
{
    // Both counters rise on each call, so every evaluation gets a new stay and a new INPKNO within
    // one test.
    ++m_ntkno;
    ++m_inpkno;
    testsupport::insertStay(conn(), testsupport::Stay(m_ntkno, ID, day.toString(QStringLiteral("yyyy-MM-dd 09:00"))));
    testsupport::Evaluation e(m_inpkno, m_ntkno, 0, 1, day.toString(QStringLiteral("yyyy-MM-dd 12:00")));
    for (int j : items)
        e.C[j - 1] = 1;
    testsupport::insertEvaluation(conn(), e);
    return m_inpkno;
}

}  // namespace citem
