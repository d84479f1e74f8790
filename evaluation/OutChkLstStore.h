#pragma once
// Data side of the monthly check list (評価入力月別確認表): the rows of
// T_HYOCHK with their names in print order, and the A4 landscape page drawn
// from them.

#include "db/Db.h"

#include <QDate>
#include <QString>
#include <QVector>
#include <array>

class TplPrev;

// One printed line: a stretch of the month.
struct TPrn {
    int NTKNO = 0;
    int NNTKNO = 0;
    std::array<int, 31> STS{};
    QString BYONM;   // each text cut to its CP932 width: 50 bytes,
    QString ROOMNM;  // the department abbreviation 2
    QString KANM;
    int BKSYU = 0;
    int ID = 0;
    QString KNAME;
    QString KANA;
};

enum class TCheckListOrder { Kana, WardRoom };  // かな順, 病棟・病室順

// Every T_HYOCHK row with its stretch, ward, room, department and patient.
QVector<TPrn> LoadCheckListRows(db::Connection &conn, TCheckListOrder order);

// Day-column width w = 1900 ÷ n (cut) and the table's right edge W = 960 + n·w.
struct TCheckListColumns {
    int w = 0;
    int W = 0;
};
TCheckListColumns CheckListColumns(int days);

// What the page shows for a day code: a text, or one (＼) or two (×)
// diagonals, or nothing.
struct TCheckListMark {
    QString text;
    int diagonals = 0;
};
TCheckListMark CheckListMark(int code);

// Texts of the first page's head.
struct TCheckListHead {
    QDate month;
    QStringList kinds;  // captions of the ticked kinds
    QString ward;
    QString dept;
    QString order;
    QString printTime;  // 'yyyy/mm/dd hh:nn:ss'
};

// Draws the whole list on `prev` (between BeginDoc and EndDoc): 34 rows on the
// first page, 36 on each later one; head, legend and foot on every page.
void DrawCheckList(TplPrev &prev, const QVector<TPrn> &rows, const TCheckListHead &head);
