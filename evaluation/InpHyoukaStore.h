#pragma once
// Reads of the evaluation input form and its sub-item dialog: settings, the
// stay header, the evaluators of the ward, the item masters of a kind and day,
// a stored evaluation with its basis texts and sub-items, and the evaluations
// the copy buttons offer. Nothing here writes.

#include "db/Db.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVector>
#include <array>

namespace inphyouka {

// M_SYSTEM codes 20, 310 and 320 as the form reads them.
struct TInpSettings {
    QTime kijunTime;        // time of day of code 20 DTM1; 00:00 without the row
    int HY2 = 0;            // code 310 NUM1: A and C items from EF data
    int ACLOCK = 1;         // code 310 NUM2: hand entry allowed; 1 without the row
    int CKBDSP = 0;         // code 320 NUM1: community care shows B items
};
TInpSettings LoadInpSettings(db::Query &q);

// The stay stretch with its patient, department, ward and room.
struct TStayHeader {
    bool found = false;
    int NTKNO = 0;
    int NNTKNO = 0;
    int ID = 0;
    int BKSYU = 0;
    int JOGAI = 0;
    int BYOCD = 0;
    int ROOMNO = 0;
    int TAIKBN = 0;
    int CLRKBN = 0;
    int SEX = -1;          // -1 when unknown
    QString KANA, NAME, KANM, BYONM, ROOMNM, BIKO;
    QDateTime BIRTH, NYUDTM, TAIDTM;  // invalid when empty
};
TStayHeader LoadStayHeader(db::Query &q, int NTKNO);

// One evaluator of the pick list: name and staff code.
struct TStaffEntry {
    QString SHONM;
    int SHOCD = 0;
};
// Staff assigned to the ward on the day, by SORT then SHOCD (one entry per
// covering assignment).
QVector<TStaffEntry> LoadWardStaff(db::Query &q, int BYOCD, const QDate &day);

// One option of an item (M_HYOFLD row).
struct TItemOption {
    int POS = 0;
    int DSPKBN = 0;
    QString FLDNM;
    QDateTime YDTESTR, YDTEEND;
};

// One item (M_HYONM row) with its options and, for B items, its phrases.
struct TItemDef {
    int AB = 0;
    int HYNO = 0;
    QString HYNM, HYTEIGI, HYKIJUN, HYRYUI;
    QVector<TItemOption> options;  // by POS
    QStringList phrases;           // M_HYOKON, by RNO
};

// Option that owns sub-items (distinct AB, HYNO, POS of M_UCHIFLD).
struct TSubItemOwner {
    int AB = 0;
    int HYNO = 0;
    int POS = 0;
};

// Items of a kind valid on a day, ordered by AB, HYNO; and the sub-item owners.
struct TItemMasters {
    QVector<TItemDef> items;
    QVector<TSubItemOwner> owners;
};
TItemMasters LoadItemMasters(db::Query &q, int BKSYU, const QDate &day);

// A current evaluation (D_INPDT NKBN 1) with the evaluator's name.
struct TStoredEvaluation {
    bool found = false;
    int INPKNO = 0;
    int RNO = 0;
    int NTKNO = 0;
    int BKSYU = 0;
    int SHOCD = 0;
    QString SHONM;
    QDateTime NDTM;
    std::array<int, 15> A{};
    std::array<int, 13> B{};
    std::array<int, 9> C{};
    bool hasBasis = false;
    std::array<QString, 13> BKON;  // basis texts B01..B13
};
TStoredEvaluation LoadStoredEvaluation(db::Query &q, int INPKNO);

// Flags U01..U13 of the current D_INPDTU row of one option of version RNO
// (else the latest current one); false when none.
bool LoadSubItemFlags(db::Query &q, int INPKNO, int RNO, int BKSYU, int AB, int HYNO, int POS,
                      std::array<int, 13> &flags);

// Evaluation the copy buttons take over: the latest current, non-placeholder
// evaluation of the stretch and kind timed inside [from, to] (days), leaving
// out `exceptINPKNO` when not 0. 0 when there is none.
int FindCopySource(db::Query &q, int NTKNO, int BKSYU, const QDate &from, const QDate &to,
                   int exceptINPKNO);

// Sub-item dialog: the item name valid on the day (empty when none) and the
// sub-item names of one option, by UNO.
QString LoadItemName(db::Query &q, int BKSYU, int AB, int HYNO, const QDate &day);
QStringList LoadSubItemNames(db::Query &q, int BKSYU, int AB, int HYNO, int POS, const QDate &day);

}  // namespace inphyouka
