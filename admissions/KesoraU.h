#pragma once
// Admission-chain repair: puts stay chains of D_NTDATA right that contradict
// themselves (several open stretches, older stretches without a proper end,
// stretches with the same start, discharge flags without a time, identical
// duplicates, stretches that end before they start), then re-attaches the
// chain's evaluations (ResyncChainEvaluations). No row is ever removed: a
// stretch repaired away gets NKBN 3 with UPDUSERID 'p'.
//
// Runs only while gintCustKbn is 1 (gadoqCust1..4 exist only then), on the
// shared connection, before a list reads its stays. It begins its own short
// transaction per chain, flag or group and does nothing at all while the
// connection is inside a transaction, so it never ends another screen's
// work; a later call repairs. A chain locked elsewhere (FOR UPDATE NOWAIT
// refused) is skipped silently. It never raises and shows no message but the
// one of ResyncChainEvaluations.

#include <QDateTime>
#include <QString>
#include <QVector>

// One group of identical current rows.
struct TrecDT {
    int NNTKNO = 0;
    int ID = 0;
    QDateTime NYUDTM;
    QDateTime TAIDTM;  // invalid: NULL
    int KACD = 0;
    int ROOMNO = 0;
};

// One row of a group: INPKBN 1 when it carries a current evaluation.
struct TrecNTDT {
    int NTKNO = 0;
    int INPKBN = 0;
};

// The chains the last finding step selected, in chain-number order.
QVector<int> &KesoraChainList();

// The whole repair, steps 1 to 4.
void RepairAdmissionChains();
// Step 1 selection: chains with more than one open stretch and no discharge,
// or a discharge beside an open stretch.
void FindChainsWithOpenConflicts();
// Step 2 selection: chains with a stretch that carries an end but is open.
void FindOpenRowsWithEndTime();
// Rebuilds the times of every listed chain, each in its own transaction.
void RebuildChainTimes();
// Sets the end of the current stretch NTKNO (an invalid end: NULL) and its
// TAIKBN (gadoqCust3); false when the statement fails.
bool SetStayEnd(int NTKNO, int TAIKBN, const QDateTime &end);
// Marks the current stretch NTKNO deleted (gadoqCust4); false when the
// statement fails.
bool DeleteStayRow(int NTKNO);
// Step 3: discharge flags without a time, then identical duplicates.
void FixDischargeFlagsAndDuplicates();
// Step 4: stretches that end before they start are marked deleted and their
// evaluations re-attached (or, with no stretch left, marked deleted).
void DeleteInvertedStays();
