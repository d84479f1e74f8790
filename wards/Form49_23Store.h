#pragma once
// Forms 49-2 and 49-3 (回復期リハビリ病棟期間集計): discharges of the
// rehabilitation wards by destination with the share that went home, the
// daily-life score at admission and its improvement, and the admissions.
// Before the 2018 revision the older layout (four destination groups),
// from it on the newer one (one row per destination of the version).

#include "WardSheetKit.h"
#include "db/Db.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <array>

class TplPrev;

namespace wards {

using TForm49_23Cond = TSheetCond;

struct TTsakiH30 {
    int TSCD = 0;
    QString TSNM;
    int ZKBN = 0;  // KZKBN: 0 returned home
    int NIN = 0;
};

struct TForm49_23Counts {
    bool newer = false;
    int ATEN = 1, BTEN = 10;      // recKijun
    int Kptn = 0;                 // revision index of the start date
    std::array<int, 5> FaryTSaki{};  // groups 1..4 (0 unused)
    QList<TTsakiH30> FaryTSakiH30;
    int FintOV10 = 0, FintKAI3 = 0, FintKAI4 = 0;
    int FintNYUSU = 0, FintNOV10 = 0, FintNOVA1 = 0;
};

// ATEN and BTEN of kind 4 at the start date (1 and 10 without a row).
void LoadRehabKijun(db::Query &q, const QDate &from, int &ATEN, int &BTEN);
TForm49_23Counts CountForm49_23(db::Query &q, const TForm49_23Cond &c, int ATEN, int BTEN);
// Destination rows of the version that begins on FdtmK30; without such rows
// those of the version beginning on `accepted` (the period check's).
TForm49_23Counts CountForm49_23H30(db::Query &q, const TForm49_23Cond &c, const QDate &FdtmK30,
                                   const QDate &accepted, int ATEN, int BTEN);

void PrintForm49_23(TplPrev &p, const TForm49_23Counts &n, const TForm49_23Cond &c);
void PrintForm49_23H30(TplPrev &p, const TForm49_23Counts &n, const TForm49_23Cond &c);

}  // namespace wards
