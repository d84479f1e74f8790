#pragma once
// The EF import run: the one entry point RunEFImport and its transaction.
//
//   run lock (session advisory lock: one run at a time over all workstations)
//   → version and revision from the E file's first execution date
//   → refusals (method I before 2020, no conversion version, before 2016,
//     an empty M_IDTOSNO when numbers are mapped)
//   → both files read and checked whole (a bad line names file, line, field)
//   → F details whose act the E file lacks (an F file of another period):
//     the user is asked, naming both files and their days; No ends the run
//   → M_SYSTEM code 330 NUM1 = 1, committed (other workstations see it)
//   → ONE transaction: the used-drug months cleared, the staging loaded,
//     the run's locks (ef::LockEFTables: the stay, evaluation and C-record
//     tables, then the period's stays and evaluations), C records rebuilt,
//     emergency flags (method II), the evaluation sweep → commit
//   → always: code 330 NUM1 = 0, run lock released.
// A failure anywhere rolls the whole transaction back: staging, C records,
// flags, evaluations and used drugs stay as they were; a killed client
// changes nothing and its run lock goes with its connection.
//
// The evaluation sweep (ef::RunEFSweep, EfSweep.h) runs last inside the
// transaction. SetEFSweep puts another step in its place (tests; an empty
// one runs none): it must neither commit nor roll back, and returns false
// after showing its own warning, or raises, to have the whole run rolled back.

#include "EfImportStore.h"

#include <functional>

class QWidget;

using TEfSweep = std::function<bool(db::Connection &, TEfState &, TEfProgress &)>;
TEfSweep DefaultEFSweep();
void SetEFSweep(TEfSweep sweep);
bool HasEFSweep();

enum class TEfRunResult {
    Refused,  // a check or refusal: nothing written
    Failed,   // a step failed: everything rolled back
    Done,     // committed; "正常に終了しました。" shown
};

// Runs the import for st.pathE/st.pathF with the settings in `st` (the input
// checks are the dialog's). Shows its own messages (parent for placement).
// Needs no open transaction on `c`.
TEfRunResult RunEFImport(db::Connection &c, TEfState &st, TEfProgress &p, QWidget *parent = nullptr);

// Key of the session advisory lock held for a run.
inline constexpr qint64 kEFRunLockKey = 0x52495632'4546;  // "RIV2" "EF"
