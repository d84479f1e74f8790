#pragma once
// The EF import's evaluation step: under exclusive locks of the stay,
// evaluation and C-record tables, every current stay day of the EF period in
// general, community-care, ICU and HCU wards gets the A and C items the claim
// data give, existing evaluations rewritten in place, missing ones created,
// leave mismatches logged, and the injections item limited to the first
// seven days of each stay chain. One transaction; set-based reads and writes.

#include "EfItems.h"
#include "db/Db.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace ef {

// The run's state the sweep reads (set by the import screen before it).
struct TEfRunState {
    int FHY2 = 1;          // 1 evaluation method II (M_SYSTEM 310), else 0
    int FKptn = 6;         // revision index of the E file's date
    int MaxIdx = 2;        // EfMaxIdx(FKptn)
    int FSKACD = 0;        // department whose name holds "歯"; 0 none
    bool AutoAdd = false;  // cbAutoAdd: create evaluations on days without one
    QDate FYDTESTR;        // M_EFCONV version of the run; invalid: none
    QDate STRDTE;          // EF period (earliest and latest execution day)
    QDate ENDDTE;
    QStringList ErrLog;    // leave mismatches are appended
    TEfRules rules() const { return TEfRules{FHY2, FKptn, MaxIdx}; }
};

// Feedback of the screen; each may be empty. `status` is the status line,
// `progress` the bar (0 hides it, max > 0 shows it with that range), `step`
// advances it by one. The screen lets pending window messages run.
struct TEfProgress {
    std::function<void(const QString &)> status;
    std::function<void(int max)> progress;
    std::function<void()> step;
};

// The step as the screen calls it: begins its own transaction (none may be
// open), runs the sweep, commits. On failure rolls back, shows the warning
// (caption "EFファイル取込") under `parent` and returns false.
bool ApplyEFToEvaluations(db::Connection &conn, TEfRunState &state, const TEfProgress &progress = {},
                          QWidget *parent = nullptr);

// The sweep inside the caller's open transaction; raises TEfError or
// db::DbError. Takes the table locks and the evaluation numbering lock.
void RunEFSweep(db::Connection &conn, TEfRunState &state, const TEfProgress &progress = {});

// The locks of an EF run, taken once its staging is written: the stay,
// evaluation and C-record tables in SHARE ROW EXCLUSIVE mode (every other
// writer waits until the run ends; a second run waits for the first), then
// row locks on every current stretch overlapping [from, to] and on all its
// current evaluations, so that another workstation's FOR UPDATE NOWAIT on
// them is refused at once (PostgreSQL's NOWAIT covers row locks only: under
// an EXCLUSIVE table lock it would hang until the run ends). Invalid dates:
// the period of the staged E lines (D_EFDTE). Inside the caller's transaction.
void LockEFTables(db::Connection &conn, QDate from = QDate(), QDate to = QDate());

// Keeps the injections item (A03 of general, A04 of HCU evaluations) only on
// the first seven days of each chain's current evaluations that carry it,
// for every chain in `chains` at once, in place.
void LimitInjectionItemToSevenDays(db::Query &q, const QVector<int> &chains);

}  // namespace ef
