#include "ReportFixture.h"

namespace reports {

using testsupport::Evaluation;
using testsupport::Stay;

QString ReportTest::at(int d, const QString &time) const
{
    return day(d).toString(QStringLiteral("yyyy-MM-dd ")) + time;
}

int ReportTest::evaluation(int NTKNO, int BKSYU, int d, const QString &time, int ACTKBN,
                           std::initializer_list<std::pair<const char *, int>> items, int RNO)
{
    Evaluation e(nextInpkno++, NTKNO, BKSYU, ACTKBN, at(d, time));
    e.RNO = RNO;
    e.SHOCD = 1;
    for (const auto &i : items)
        e.item(i.first, i.second);
    testsupport::insertEvaluation(conn(), e);
    return e.INPKNO;
}

int ReportTest::placeholder(int NTKNO, int BKSYU, int d)
{
    Evaluation e(nextInpkno++, NTKNO, BKSYU, 0, at(d, QStringLiteral("00:00:00")));
    e.placeholder();
    testsupport::insertEvaluation(conn(), e);
    return e.INPKNO;
}

void ReportTest::seedMonth(const QDate &first)
{
    month = first;
    db::Connection &c = conn();
    testsupport::insertWard(c, 1, QStringLiteral("東病棟"));
    testsupport::insertWard(c, 2, QStringLiteral("西病棟"));
    testsupport::insertRoom(c, 1, 101, QStringLiteral("101号室"));
    testsupport::insertRoom(c, 1, 102, QStringLiteral("102号室"));
    testsupport::insertRoom(c, 2, 201, QStringLiteral("201号室"));
    testsupport::insertDept(c, 1, QStringLiteral("内科"), QStringLiteral("内"));
    testsupport::insertDept(c, 2, QStringLiteral("外科"), QStringLiteral("外"));
    const char16_t *names[] = {u"東　一郎", u"西　二郎", u"南　三子", u"北　四郎", u"中　五郎",
                               u"上　六子", u"下　七郎", u"左　八子", u"右　九郎"};
    for (int i = 1; i <= 9; ++i)
        testsupport::insertPatient(c, i, QStringLiteral("カンジャ"), QString::fromUtf16(names[i - 1]));

    // 1: ward 1 the whole month, open.
    testsupport::insertStay(c, Stay(1, 1, at(-5, "10:00")).at(1, 101));
    // 2: admitted to ward 1 on day 3, transferred to ward 2 on day 10,
    //    discharged on day 20.
    testsupport::insertStay(c, Stay(2, 2, at(3, "09:00")).at(1, 101).ends(at(10, "13:59:59"), 2));
    testsupport::insertStay(c, Stay(3, 2, at(10, "14:00")).chain(2).at(2, 201, 2).ends(at(20, "11:00"), 1));
    // 4: admitted and discharged on day 15.
    testsupport::insertStay(c, Stay(4, 3, at(15, "08:00")).at(1, 102).ends(at(15, "18:00"), 1));
    // 5: excluded, ward 2 from day 5.
    testsupport::insertStay(c, Stay(5, 4, at(5, "10:00")).at(2, 201).excluded());
    // 6: ward 2 the whole month; overnight leave on days 12 and 13.
    testsupport::insertStay(c, Stay(6, 5, at(-2, "10:00")).at(2, 201));
    // 7, 8: ward 1 from day 1, moved to ward 2 on day 6; a leave on the old
    //    stretch that day while the new one began.
    testsupport::insertStay(c, Stay(7, 6, at(1, "10:00")).at(1, 102).ends(at(6, "09:59:59"), 2));
    testsupport::insertStay(c, Stay(8, 6, at(6, "10:00")).chain(7).at(2, 201));
    // 9: ward 1 days 20..25, discharged on day 25 with a leave that day.
    testsupport::insertStay(c, Stay(9, 7, at(20, "10:00")).at(1, 101).ends(at(25, "10:00"), 1));
    // 10: an HCU stretch in ward 1 with a general evaluation.
    testsupport::insertStay(c, Stay(10, 8, at(1, "10:00")).at(1, 102).kind(1));
    // 11: a community-care stretch in ward 2.
    testsupport::insertStay(c, Stay(11, 9, at(1, "10:00")).at(2, 201).kind(3));

    const QString t = QStringLiteral("15:00:00");
    evaluation(1, 0, 2, t, 1, {{"A01", 1}, {"A02", 1}, {"B01", 1}, {"B06", 1}, {"B07", 1}});  // A2 B3
    evaluation(1, 0, 3, t, 1, {{"A01", 1}, {"A03", 2}});                                     // A3
    evaluation(1, 0, 4, "09:00:00", 0, {{"C01", 1}});                                         // not valid
    evaluation(1, 0, 4, t, 1, {{"A01", 1}});                                                  // A1
    evaluation(2, 0, 5, t, 1, {{"C01", 1}, {"A02", 1}});                                      // C1
    // A06 with U07 on a corrected version whose older sub-item row stays current.
    const int e5 = evaluation(3, 0, 15, t, 1, {{"A06", 2}}, 2);
    testsupport::insertA06SubItems(c, e5, 1, 0, {0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0});
    testsupport::insertA06SubItems(c, e5, 2, 0, {0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0});
    // A06 with only U10.
    const int e6 = evaluation(3, 0, 16, t, 1, {{"A06", 2}});
    testsupport::insertA06SubItems(c, e6, 1, 0, {0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0});
    evaluation(4, 0, 15, "12:00:00", 1, {{"A01", 1}, {"A02", 1}, {"A03", 1}});  // same-day stay
    evaluation(10, 0, 5, t, 1, {{"C01", 1}});                                  // HCU stretch
    evaluation(3, 0, 20, "10:00:00", 1, {{"A01", 1}, {"A02", 1}, {"A03", 1}});  // discharge day
    evaluation(5, 0, 6, t, 1, {{"C01", 1}});                                   // excluded
    evaluation(2, 0, 10, "09:00:00", 1, {{"A01", 1}});                          // transfer day
    evaluation(11, 3, 2, t, 1, {{"C01", 1}, {"A01", 1}});                       // community care
    placeholder(6, 0, 12);
    placeholder(6, 0, 13);
    placeholder(7, 0, 6);
    placeholder(9, 0, 25);
}

}  // namespace reports
