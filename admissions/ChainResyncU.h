#pragma once
// Re-attaching a repaired chain's evaluations: after the chain repair
// re-timed or marked deleted stretches of a chain, every current evaluation
// of the chain (and of the stretches removed) goes to the stretch that
// covers its time, one lying just outside the chain on its first or last day
// moves to that edge, one further out is marked deleted, and the valid
// evaluation of each stretch and day is chosen again by this repair's own
// rule. Changes rows in place inside the caller's transaction (it begins,
// commits and rolls back nothing); item values and stamps are left as they
// were. Uses gadoqCust2.

#include <QString>

// `removed`: the numbers of the chain's stretches the caller marked deleted
// in the same transaction, joined by ","; empty when none. False after the
// plain message "同期時 評価割付時管理番号喪失エラー INPKNO:…" (an evaluation in a
// gap between stretches; nothing written) or when a statement failed.
bool ResyncChainEvaluations(int NNTKNO, const QString &removed);
