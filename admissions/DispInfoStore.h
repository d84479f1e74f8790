#pragma once
// Data side of the stay-history viewer: its settings section, the history
// query of a chain or of a patient, and what the detail panel and the row
// colours show for one row. Reads only.

#include "db/Db.h"

#include <QColor>
#include <QString>

// Section DISPINFO of the settings file.
struct TDispInfoSettings {
    bool rireki = false;  // RIREKI: superseded and deleted versions too
    bool ntonly = false;  // NTONLY: admission and discharge rows only
};
TDispInfoSettings ReadDispInfoSettings();
void WriteDispInfoSettings(const TDispInfoSettings &s);

// Rows of the chain FintNNTKNO, or (when that is 0) of every stay of the
// patient FintID, with the names of their masters, ordered by NNTKNO, NTKNO,
// NYUDTM. Both 0: no row.
db::Dataset &OpenStayHistory(db::Query &q, int FintNNTKNO, int FintID, const TDispInfoSettings &s);

// A status label: text in white (blue for lblUpd) on a coloured ground.
struct TBadge {
    bool visible = false;
    QString text;
    QColor ground;
};

// What the detail panel shows for one row.
struct TStayDetail {
    QString NTKNO;
    TBadge upd;      // lblUpd
    TBadge nsts;     // lblNSts
    TBadge kaikbn;   // lblKaikbn
    TBadge tsts;     // lblTSts
    TBadge zaikbn;   // lblZaikbn
    QString BKSYU;   // lblBKSYU
    bool dkbn = false;
    bool jogai = false;
    QString ID, SEX, BIRTH, AGE, ANKNM, KANNM, KA;
    QString NDTM, TDTM, BYO, ROOM, BIKO;
    QString INSUSERID, INSUSERNM, INSDTM;
    QString UPDUSERID, UPDUSERNM, UPDDTM;
};
TStayDetail StayDetail(const db::Dataset &d, int row);

// Destination badge text: "(99)" for 990 (death), else the first three
// characters of the destination's name.
QString DestinationText(int ZAIKBN, const QString &TSNM);
// Home-return class of a destination as the row's kind reads it: kind 3
// CZKBN, kind 4 KZKBN, other kinds ZKBN.
QVariant HomeReturnClass(int BKSYU, const QVariant &ZKBN, const QVariant &CZKBN, const QVariant &KZKBN);

// Background of a history row: grey when not current, light blue when
// discharged, light yellow when transferred out, white otherwise.
QColor StayHistoryRowColour(const db::Dataset &d, int row);

namespace dispinfo {
// Label colours of the detail panel.
inline const QColor kBlue{0, 0, 255};
inline const QColor kGreen{0, 128, 0};
inline const QColor kGrey{128, 128, 128};
inline const QColor kMaroon{128, 0, 0};
inline const QColor kRed{255, 0, 0};
inline const QColor kNavy{0, 0, 128};
inline const QColor kYellow{255, 255, 0};
}  // namespace dispinfo
