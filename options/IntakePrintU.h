#pragma once
// The two oral-intake documents drawn on a preview canvas: the case list in
// the layout of 様式43の５ and the one-page recovery-rate sheet.

#include "IntakeStore.h"

class TplPrev;

namespace ksk {

// The case list; pages are added as the rows need.
void PrintIntakeCaseList(TplPrev &prev, const QVector<TIntakeRow> &rows);
// The rate sheet with its counts and the print time.
void PrintIntakeRecoveryRate(TplPrev &prev, const TIntakeCounts &counts, const QString &printTime);

}  // namespace ksk
