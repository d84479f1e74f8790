#pragma once
// A seeded month for the report tests: two wards, a transfer, a discharge, a
// same-day stay, an excluded stay, overnight leaves, two evaluations on one
// day, an evaluation in a stretch of another kind, A06 sub-items.

#include "CoreDbTest.h"
#include "Seed.h"

#include <QDate>
#include <QString>

namespace reports {

class ReportTest : public testsupport::CoreDbTest {
protected:
    // 'yyyy-MM-dd HH:mm:ss' of day d (1..30) of the seeded month; day 0 and
    // below fall in the month before.
    QString at(int d, const QString &time) const;
    QDate day(int d) const { return month.addDays(d - 1); }
    // Seeds the month starting at `first` (a month of 30 days).
    void seedMonth(const QDate &first);
    int evaluation(int NTKNO, int BKSYU, int d, const QString &time, int ACTKBN,
                   std::initializer_list<std::pair<const char *, int>> items, int RNO = 1);
    int placeholder(int NTKNO, int BKSYU, int d);
    QDate month;
    int nextInpkno = 1;
};

}  // namespace reports
