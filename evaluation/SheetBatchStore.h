#pragma once
// Bulk blank sheets (評価票一括出力): the settings of the dialog, the sheets
// of a set of stretches over a run of days, and their drawing.

#include "db/Db.h"

#include <QDate>
#include <QString>
#include <QVector>

class TplPrev;

// One page: a stretch on one day, with the names of its title block.
struct TSheetRec {
    int NTKNO = 0;
    int ID = 0;
    int BKSYU = 0;
    int BYOCD = 0;
    int ROOMNO = 0;
    QDate DTE;
    QString KANA, NAME, BYONM, ROOMNM;  // empty when missing
};

// The current, not excluded rows of `stays` on each of `days` days from
// `first` (a stretch ending on a day left out when `leaveOutLeaving`),
// ordered by stay number as text, then day. One query.
QVector<TSheetRec> CollectSheets(db::Query &q, const QVector<int> &stays, const QDate &first, int days,
                                 bool leaveOutLeaving);

// Draws every sheet, each page as the sheet of its own day; the caller has
// begun the document. Item masters are read once per kind and day.
void DrawSheets(TplPrev &Prev, const QVector<TSheetRec> &sheets);

// Section SELHYO of the settings file.
struct TSelHyoSettings {
    int SEL1 = 0;
    int DAY = 1;  // 1..31
    bool TAI = false;
};
TSelHyoSettings ReadSelHyoSettings();
void WriteSelHyoSettings(const TSelHyoSettings &s);
