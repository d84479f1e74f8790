#pragma once
// Transfer input without widgets: the source and corrected rows, the ward
// period marks, the checks with their locks, the change test and the save.

#include "StayStore.h"

struct TTenInput {
    QDateTime TDTM;  // invalid: empty
    bool hasKA = false;
    int KACD = 0;
    QString KANM;
    bool hasBYO = false;
    int BYOCD = 0;
    bool hasROOM = false;
    int ROOMNO = 0;
    int BKSYU = 0;
    bool JOGAI = false;
    int JRIYU = 0;
    QString BIKO;
    bool kaiEnabled = false;  // the category list is enabled
    int KAIKBN = 0;
};

struct TTenState {
    int FintMNTKNO = 0;
    int FintSNTKNO = 0;  // 0: a new transfer
    int FintSRNO = 0;
    bool FHY2 = false;
    // source row
    int Fmbksyu = 0;
    bool Fmjogai = false;
    int Fmjriyu = 0;
    int FmByoCD = 0, FmRoomNo = 0, FmKACD = 0;
    QDateTime Fgndtm;
    int FintNNTKNO = 0;
    int FID = 0;
    int FSEX = -1;
    TrecNTDATA FNTDATA_Moto;
    stay::TStretchHeader source;
    // corrected row
    bool sakiLoaded = false;
    QDateTime Fndtm, Ftdtm;
    int Ftaikbn = 0, Fdkbn = 0, Fbksyu = 0, Fka = 0, Fbyo = 0, Froom = 0;
    QString Fbiko;
    bool Fjogai = false;
    int Fjriyu = 0;
    int Fkaikbn = 0;
    TrecNTDATA FNTDATA_Saki;
};

namespace ten {

extern const QString kCaption;  // 転入入力
// A new transfer from a row that is no longer open.
extern const QString kMsgSourceClosed;

// The source row (and in a correction the corrected row) into s; false when
// the source row is missing.
bool LoadTransferRows(TTenState &s);
// Latest current row of the stay of `kind` with TKKBN 1 that began before
// `before`; 0 when none.
int FindClosedWardPeriodRow(int NNTKNO, int kind, const QDateTime &before);
// No current row of kind 4 with NKKBN 1 began before `before`.
bool NoEarlierRehabEntry(int NNTKNO, const QDateTime &before);
// The category list applies: kind 4 entered from another kind, first time.
bool CategoryApplies(const TTenState &s, int kind);
// Checks 1-13; on success the transaction is open and holds the locks.
stay::TCheck ValidateAndLockTransfer(TTenState &s, const TTenInput &in);
bool TransferChanged(const TTenState &s, const TTenInput &in);
// Writes inside the open transaction and commits; on failure rolls back,
// shows "登録に失敗しました。" and returns false.
bool SaveTransfer(TTenState &s, const TTenInput &in);
bool CheckRoomForTransfer(const TTenState &s, const TTenInput &in);

}  // namespace ten
