#pragma once
// What the admission, transfer and discharge dialogs share without widgets:
// their pick lists, the patient they show, the exclusion rules, the bed
// check, and the field a refused check points at.

#include "StayRowsU.h"

#include <QDateTime>
#include <QString>
#include <QVector>
#include <optional>

namespace stay {

// The field a refusal focuses.
enum class TField { None, ID, Date, KA, BYO, ROOM, BKSYU, JRIYU, JOGAI, KAIKBN, ZAIKBN };

// Outcome of a dialog's checks.
struct TCheck {
    bool ok = false;
    TField focus = TField::None;
    bool disableRegister = false;
    static TCheck pass() { TCheck c; c.ok = true; return c; }
    static TCheck stop(TField f, bool disable = false) { TCheck c; c.focus = f; c.disableRegister = disable; return c; }
};
// A refused check of a stay dialog: rolls the shared connection back (unless
// `rollback` is false), warns with `msg` under `caption` and stops on `f`.
TCheck Refuse(const QString &caption, const QString &msg, TField f, bool disable = false, bool rollback = true);
// A lock step that failed with `e`: Refuse(caption, lockMsg, None, disable)
// for a lock held elsewhere; for a lost session the save's own failure
// ("登録に失敗しました。" and why) with the dialog left as it was, so the same
// entry can be saved again once the server is back.
TCheck RefuseLocked(const db::DbError &e, const QString &caption, const QString &lockMsg, bool disable = false);

// Locks the stretch row (`NTKNO`, `rno`) and its evaluations, refusing with
// `deletedMsg` or kMsgChanged (register disabled) when another workstation
// deleted or changed the row since `loaded` was read. A lock that fails
// raises db::DbError.
std::optional<TCheck> LockUnchanged(db::Query &q, const QString &caption, int NTKNO, int rno,
                                    const TrecNTDATA &loaded, const QString &deletedMsg = kMsgDeleted);

struct TDeptItem {
    int KACD = 0;
    QString KANM;
    int JOGAI = 0;
};
struct TWardItem {
    int BYOCD = 0;
    QString BYONM;
    TRoom rooms;
};
struct TCodeItem {
    int code = 0;
    QString text;
};

// Visible departments (DSPKBN 0) in KACD order.
QVector<TDeptItem> LoadDepartments();
// A department by code alone (hidden ones too); false when missing.
bool LookupDepartment(int KACD, TDeptItem &out);
// Visible wards with their visible rooms, in code order.
QVector<TWardItem> LoadWards();
// A ward by code alone, with its visible rooms; false when missing.
bool LookupWard(int BYOCD, TWardItem &out);
// A room by key alone; false when missing.
bool LookupRoom(int BYOCD, int ROOMNO, QString &ROOMNM, int &BKSYU);
// Rehabilitation admission categories (M_KBN group 100): KBNNUM1, KBNNM1.
QVector<TCodeItem> LoadRehabCategories();

// Evaluation method II (M_SYSTEM code 310 NUM1 = 1).
bool ReadMethodTwo();

// The current patient version (ACTKBN 1, DELKBN 0).
struct TPatient {
    int ID = 0;
    QString NAME, KANA;
    int SEX = -1;
    QDateTime BIRTH;
    QString POSTCD, ADR1, ADR2, TEL, FAX, KEITAI, MAIL, BIKO;
};
bool LoadPatient(int ID, TPatient &out);

// Short kind labels 一般 … 療届 and the pick-list kind names.
QString KindLabel(int kind);
QStringList KindNames();
// "女性" for a sex other than 0 is the admission input's rule; the others
// show "男性" for 0, "女性" for 1 and nothing else.
QString SexLabel(int sex);
// 昭和50年(1975) 4月1日
QString BirthLabel(const QDateTime &birth);
// The weekday letter of a date; empty for an invalid one.
QString WeekdayLetter(const QDate &d);

// Reason preset when the exclusion box is ticked: 2 for an age of 14 or
// less, 3 for a department whose name holds "産", else 1; 0 from revision
// index 6 under method II for a dental department. Unknown age: 99.
int DefaultExclusionReason(int age, const QString &kaName, int revisionIndex, bool methodTwo);

// The exclusion questions of the stay dialogs. False when the user answered
// No; `focus` then names the reason or the box.
bool AskExclusionQuestions(const QString &caption, int revisionIndex, bool methodTwo, const QString &kaName, int kind,
                           bool ticked, int reason, TField &focus);

// Bed check of simple bed management for a patient entering a room at `at`.
// `sex` -1: read from the patient master (no current version: passes).
// `fullText` is the question asked when the room is full.
bool CheckRoom(const QString &caption, int BYOCD, int ROOMNO, const QDateTime &at, int ID, int sex,
               const QString &fullText);

}  // namespace stay

namespace stay {

// A stretch with what the transfer and discharge dialogs show of it.
struct TStretchHeader {
    TrecNTDATA row;
    QDateTime stayNYUDTM;  // the stay's admission time
    QString NAME, KANA, KANM, BYONM, ROOMNM;
    int SEX = -1;
    QDateTime BIRTH;
};
// The current row of NTKNO with its names; false when there is none.
bool LoadStretchHeader(int NTKNO, TStretchHeader &h);

}  // namespace stay
