#pragma once
// Admission input without widgets: loading the admission row, the checks
// with their locks, the change test and the save.

#include "StayStore.h"

// What the dialog shows when the register button is pressed.
struct TNyuInput {
    int ID = 0;
    QDateTime NYUDTM;  // invalid: empty
    bool hasKA = false;
    int KACD = 0;
    QString KANM;
    bool hasBYO = false;
    int BYOCD = 0;
    bool hasROOM = false;
    int ROOMNO = 0;
    bool JOGAI = false;
    int JRIYU = 0;
    QString BIKO;
    int BKSYU = 0;
    int KAIKBN = 0;
    bool KHKBN = false;
};

// The loaded admission row and the dialog's settings.
struct TNyuState {
    int FintKNO = 0;  // 0: a new admission
    int FintRNO = 0;
    bool FHY2 = false;
    int FSKACD = 0;
    int FID = 0;
    int FNNTKNO = 0;
    QDateTime Fndtm, Ftdtm;
    int Ftaikbn = 0, Fdkbn = 0;
    int Fka = 0, Fbyo = 0, Froom = 0, Fbksyu = 0, Fkaikbn = 0;
    bool Fjogai = false;
    int Fjriyu = 0;
    bool FKHKBN = false;
    QString Fbiko;
    TrecNTDATA FNTDATA_Moto;
};

namespace nyu {

extern const QString kCaption;  // 入院入力

// FHY2 and FSKACD (M_SYSTEM codes 310 and 30).
void ReadSettings(TNyuState &s);
// The current admission row of s.FintKNO into s; false when there is none.
bool LoadAdmissionRow(TNyuState &s);
// A current open stretch of the patient.
bool PatientHasOpenStay(int ID);
// Checks 1-15; on success the transaction is open and holds the locks.
stay::TCheck ValidateAndLockAdmission(TNyuState &s, const TNyuInput &in);
bool AdmissionChanged(const TNyuState &s, const TNyuInput &in);
// Writes inside the open transaction and commits; on failure rolls back,
// shows "登録に失敗しました。:" with the step and returns false.
bool SaveAdmission(TNyuState &s, const TNyuInput &in);
// Bed check of simple bed management.
bool CheckRoomForAdmission(const TNyuInput &in);

}  // namespace nyu
