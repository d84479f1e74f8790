#pragma once
// Ward bed status (病棟別病床情報一覧) without widgets: per ward and in total,
// beds, occupants and vacant beds of one room category at a moment, split by
// the rooms' sex rule with private rooms apart, and the day's census and
// discharges for the two rates; its CSV lines and its pages.

#include "db/Db.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>

class TplPrev;

namespace beds {

// Blocks: 0 指定無, 1 男部屋, 2 女部屋, 3 計.
constexpr int kBlocks = 4;
// The block of a room's sex rule; a rule outside 0..2 counts as none.
int SexBlock(int SEXTYP);

struct TWardBedRow {
    int BYOCD = 0;     // 0 in the total row
    QString BYONM;     // "病棟合計" in the total row
    int TEISUM = 0;    // capacity at the date
    int KANSUM = 0;    // occupants at 23:59:59 of the date
    int TAISUM = 0;    // discharges during the date
    std::array<int, kBlocks> TEIIN{}, TEIKO{}, NINZU{}, NINKO{};
    // 病床利用率 and 病床稼働率, "##0.0"; "0.0" without capacity.
    QString useRate() const;
    QString workRate() const;
};

struct TWardBedCond {
    QDateTime moment;  // to the minute
    int BKSYU = 0;
    QString kindText;  // the combo's text
};

// The rows of the wards (ascending code) and the total row last; empty when
// no room of the category takes part at the date.
QList<TWardBedRow> AggregateWardBeds(db::Connection &c, const TWardBedCond &cond);
// 'gg e年m月d日 h時n分時点' of the moment (no leading zeros).
QString WardBedMomentText(const QDateTime &t);
QStringList WardBedCsvLines(const QList<TWardBedRow> &rows, const TWardBedCond &cond);
// Draws every page (23 rows a page); the caller begins and ends the document.
void DrawWardBedList(TplPrev &prev, const QList<TWardBedRow> &rows, const TWardBedCond &cond,
                     const QString &printTime);

}  // namespace beds
