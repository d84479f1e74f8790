#pragma once
// Discharge input without widgets: the row, the destinations of a date, the
// checks with their locks and the evaluation questions, the change test and
// the save.

#include "StayStore.h"

struct TTaiInput {
    QDateTime TDTM;  // invalid: empty
    bool DKBN = false;
    bool hasZAI = false;
    int ZAIKBN = 0;
    QString BIKO;
    bool JOGAI = false;
    int JRIYU = 0;
};

struct TTaiState {
    int FintNTKNO = 0;
    int FintNNTKNO = 0;
    bool FblnUPD = false;
    QDateTime Fndtm;
    QDateTime Ftdtm;
    int Fdkbn = 0;
    QString Fbiko;
    int Fzaikbn = 0;
    int Fbksyu = 0;
    bool Fjogai = false;
    int Fjriyu = 0;
    bool FHY2 = false;
    TrecNTDATA FNTDATA_Moto;
    stay::TStretchHeader header;
    QDate FYDTESTR, FYDTEEND;
};

namespace tai {

extern const QString kCaption;  // 退院入力
// The row was closed by a transfer.
extern const QString kMsgTransferredOut;

// The row into s; false when it is missing.
bool LoadDischargeRow(TTaiState &s);
// Destinations valid on the day (TSCD order); FYDTESTR/FYDTEEND take the
// first row's validity, kept when there is none.
QVector<stay::TCodeItem> LoadDischargeDestinations(TTaiState &s, const QDate &day);
// Checks; on success the transaction is open and holds the locks (and the
// evaluation times moved to the discharge when the user chose so).
stay::TCheck ValidateAndLockDischarge(TTaiState &s, const TTaiInput &in);
bool DischargeChanged(const TTaiState &s, const TTaiInput &in);
// Writes inside the open transaction and commits; on failure rolls back,
// shows "登録に失敗しました。" and returns false.
bool SaveDischarge(TTaiState &s, const TTaiInput &in);

}  // namespace tai
