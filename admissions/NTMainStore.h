#pragma once
// Data side of the admission list (入退院管理): its settings section, the
// list of current stretches, which actions a row offers, the row colours and
// the transfer-source lookup of a double click.

#include "db/Db.h"

#include <QColor>
#include <QDate>
#include <QString>

// Section NTMAIN of the settings file.
struct TNTMainSettings {
    int KA = 0;
    int BYO = 0;
    bool nonly = false;
    bool ttno = false;
    bool jogai = false;
    bool largeFont = false;  // MOJI
};
TNTMainSettings ReadNTMainSettings();
// The filters only when `filters` (a list opened without a patient); MOJI
// always.
void WriteNTMainSettings(const TNTMainSettings &s, bool filters);

// Filters of the list; codes 0 mean "全て" / any patient.
struct TAdmListFilter {
    bool nOnly = false;  // cbNOnly: stretches covering `date`
    QDate date;
    bool ttno = false;   // cbTTno: open stretches only
    bool jogai = false;  // cbJogai: hide excluded stretches
    int KACD = 0;
    int BYOCD = 0;
    int ID = 0;
};
// Current stretches with their names, ordered by NTKNO, RNO. Reads inside
// whatever transaction the connection holds and commits nothing.
db::Dataset &OpenAdmissionList(db::Query &q, const TAdmListFilter &f);

// Which row actions a selected row offers (入院入力 depends only on the
// masters and is not part of it).
struct TAdmActions {
    bool inpTai = false;   // 退院入力
    bool inpTen = false;   // 転入入力
    bool backNyu = false;  // 入院取消
    bool backTai = false;  // 退院取消
    bool backTen = false;  // 転入取消
    bool shosai = false;   // 入院情報
    bool operator==(const TAdmActions &o) const = default;
};
// `hasRow` false: the list is empty.
TAdmActions AdmissionActions(bool hasRow, int TAIKBN, int NYUKBN);

// Background of a row by its TAIKBN: light blue discharged, light yellow
// transferred out, white otherwise.
QColor AdmissionRowColour(int TAIKBN);

// Source of a transfer row: the current row of the stay that was left by a
// transfer (TAIKBN 2) at `TAIDTM` ("yyyy-MM-dd HH:mm:ss"); 0 when none.
int FindTransferSource(db::Query &q, int NNTKNO, const QString &TAIDTM);

// Whether M_ROOM holds a room offered for admission (DSPKBN 0).
bool HasVisibleRoom(db::Query &q);
