#pragma once
// The admission list's three cancellations, as routines taking the values of
// the list row: each locks what it changes, checks the locked rows again,
// asks, writes and commits; true when it committed a change. Messages are
// captioned "入退院管理".

#include <QDateTime>

namespace cancel {

// Latest current row of the stay of `kind` that began before `before` and
// carries no exit mark (TKKBN 0); 0 when none.
int FindWardPeriodRow(int kind, int NNTKNO, const QDateTime &before);

// "入院取消": the open admission row NTKNO, alone in its stay; listNYUDTM is
// the list row's admission time.
bool CancelAdmission(int NTKNO, const QDateTime &listNYUDTM);
// "退院取消": reopens the discharged row NTKNO.
bool CancelDischarge(int NTKNO);
// "転入取消": deletes the open transfer row NTKNO of the stay NNTKNO and
// reopens its source; listTAIKBN is the list row's TAIKBN.
bool CancelTransferIn(int NNTKNO, int NTKNO, int listTAIKBN);

}  // namespace cancel
