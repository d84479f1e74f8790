#pragma once
// Staged EF rows seeded straight into the installer's tables (acts, drug
// registrations, C records, conversion codes of the test's own receipt
// numbers), stays and evaluations, and a run of the evaluation step.

#include "CoreDbTest.h"
#include "EfSweep.h"
#include "Seed.h"
#include "ui/Ui.h"

#include <QDate>
#include <initializer_list>
#include <memory>

namespace eftest {

using namespace ef;

// Overnight-leave receipt code.
constexpr int kLeave = 190107290;

class EfTest : public testsupport::CoreDbTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Conversion row valid from `from` (the run's version).
    void conv(int RDCD, int AB, int HYNO, int POS, int UNO, int BKSYU = 0, int H1ONLY = 0,
              const QDate &from = QDate(2024, 6, 1));
    // One staged act of the patient on the day (GAI 1 for the leave code).
    void act(int ID, const QDate &day, int RDCD);
    void drug(int ID, const QDate &day, int RDCD, int FLG0 = 0, int FLG1 = 0);
    // C record with its C7 sub-item row (flags `u7`) and C-group rows for the other items.
    void cRecord(int OCKNO, int ID, const QDate &day, std::initializer_list<int> items,
                 std::array<int, 13> u7 = {}, int NKBN = 1);
    void system(int CODE, int NUM1);

    // The run's state over [from, to] for the revision index.
    TEfRunState state(int Kptn, int FHY2, const QDate &from, const QDate &to, bool autoAdd,
                      const QDate &FYDTESTR = QDate(2024, 6, 1)) const;
    // The evaluation step as the screen calls it.
    bool apply(TEfRunState &st);

    // One column of a row as an integer (-1 when there is no row).
    int value(const QString &sql);
    // "A01".."A15" or "C01".."C09" of the current evaluation INPKNO.
    int item(int INPKNO, const char *column);

    std::unique_ptr<UiScript> ui;
    int m_seq = 0;
};

inline QDate d(int y, int m, int day) { return QDate(y, m, day); }

}  // namespace eftest
