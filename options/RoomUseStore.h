#pragma once
// Room use (病室使用情報詳細) without widgets: one line per bed of every room
// taking part at a moment, occupants first, then "空き" lines; its pages.

#include "db/Db.h"

#include <QDateTime>
#include <QList>
#include <QString>

class TplPrev;

namespace beds {

struct TRoomUseLine {
    int BYOCD = 0;
    QString BYONM;
    int ROOMNO = 0;
    QString ROOMNM;
    int BKSYU = 0;
    int NINZU = 0;  // beds
    int AKI = 0;    // beds less occupants, the same on every line of the room
    int PVFLG = 0;
    int SEXTYP = 0;
    int KACD = 0;
    QString KANM;
    int ID = 0;     // 0: a free line
    QString KNJNM;
    int SEX = 0;
    QString NDTM;   // 'yyyy/mm/dd hh:nn'
    QString TDTM;   // the same, only for a closed stretch
};

struct TRoomUseCond {
    QDateTime moment;  // to the minute
    int BYOCD = 0;     // 0: every shown ward
    QString wardText;
};

// Occupants of a room by admission time, then stay number.
QList<TRoomUseLine> CollectRoomUse(db::Connection &c, const TRoomUseCond &cond);
// Draws every page (36 lines a page).
void DrawRoomUse(TplPrev &prev, const QList<TRoomUseLine> &lines, const TRoomUseCond &cond, const QString &printTime);

}  // namespace beds
