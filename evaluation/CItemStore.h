#pragma once
// Data side of the C-item events (D_OPEDT / D_OPEDTU): versions of one event,
// the list, the delete, and the check of evaluations' C items against the
// events with its correction. Widget-free; every writer runs inside the
// caller's transaction and raises DbError unless said otherwise.

#include "db/Db.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>
#include <array>

// ------------------------------------------------------------- events

struct TCItemEvent {
    int OCKNO = 0;  // 0: a new event
    int ID = 0;
    QDate DTE;
    std::array<int, 9> C{};
    QString BIKO;
    struct TSub {
        int HYNO = 0;
        int POS = 0;
        std::array<int, 13> U{};
    };
    QVector<TSub> subs;  // one D_OPEDTU row each
};

// Longest remark D_OPEDT.BIKO holds.
constexpr int kCItemBikoMax = 250;

// Serialises the numbering of new events between workstations (and the EF
// import); held until the transaction ends.
void LockCItemNumbering(db::Query &q);

// Another current event of the patient on that day (exceptOCKNO 0: none).
bool HasSameDayCItemEvent(db::Query &q, int ID, const QDate &day, int exceptOCKNO);

// The current version of OCKNO with its D_OPEDTU flags; false when none.
bool LoadCItemEvent(db::Query &q, int OCKNO, TCItemEvent &ev);

// Locks the current rows of OCKNO in D_OPEDT, then D_OPEDTU (FOR UPDATE
// NOWAIT); a refused lock raises DbError with isLockFailure().
void LockCItemEventRows(db::Query &q, int OCKNO);

// Writes a new current version: a correction (ev.OCKNO != 0) supersedes the
// current one, a new event takes the numbering lock and the highest OCKNO + 1
// (set into ev.OCKNO). The remark is stored right-trimmed. Returns the RNO.
int WriteCItemEvent(db::Query &q, TCItemEvent &ev, const QString &user);

// Writes new events without remark (RNO 1, NKBN 1, BKSYU 0), numbered from
// the highest OCKNO + 1 under the numbering lock (ev.OCKNO set), each with its
// D_OPEDTU rows: a few statements whatever their number (the EF import).
void InsertNewCItemEvents(db::Query &q, QVector<TCItemEvent> &events, const QString &user);

// Marks the current version deleted (NKBN 3) in both tables after locking
// its rows NOWAIT. False when it has no current row.
bool DeleteCItemEvent(db::Query &q, int OCKNO, const QString &user);

// The list: current events dated in [from, to], one patient when ID > 0,
// newest number first (fields OCKNO, ID, DTE, NAME, KANA, SEXNM, SEX, KAGE,
// C1N..C9N, BIKO).
db::Dataset &OpenCItemEventList(db::Query &q, int ID, const QDate &from, const QDate &to);

// Remark without trailing blanks and control characters.
QString TrimCItemRemark(const QString &s);

// ------------------------------------------------------------- check

// Days an event with item Cj covers: CItemDayCount (EvalRulesU.h).
// Days back the events of an evaluation are searched (maxIdx 0 or 1).
int CItemSearchWindow(int maxIdx);

struct TrecOut {
    int INPKNO = 0;
    int RNO = 0;
    int BKSYU = 0;
    int CKBN = 0;  // 1 listed
    QDateTime NDTM;
    QString CDTE;  // event dates (65 CP932 bytes) or "入力無C評価有"
    int ID = 0;
    QString NAME;  // 50 bytes
    int BYOCD = 0;
    QString BYONM;  // 50 bytes
    int ROOMNO = 0;
    QString ROOMNM;  // 50 bytes
    std::array<int, 9> C{};   // states: 1 ○, 9 超過, -1 不足, 0
    std::array<int, 9> MC{};  // the evaluation's own C01..C09
    std::array<int, 13> C7U{};
    QString BIKO;  // 250 bytes
    int KPTN = 0;
};

extern const QString kNoEventMark;  // "入力無C評価有"

// Period check of both screens: empty when [s, e] may be checked (maxIdx
// set), else the warning to show.
QString CheckCItemPeriod(db::Query &q, const QDate &s, const QDate &e, int &maxIdx);

// Every current evaluation (kinds 0 and 3, no placeholder) of [s, e] with its
// C-item states; one patient when ID > 0. Two queries for the whole period.
QVector<TrecOut> CollectCItemRows(db::Connection &conn, const QDate &s, const QDate &e, int ID, int maxIdx);
int CountListed(const QVector<TrecOut> &rows);

// Cell text of a state in the check list ("不足", "", "○", "超過").
QString CItemCheckCell(int state);
// Cell text in the correction list ("追加", "○", "削除").
QString CItemCorrectionCell(const TrecOut &r, int j);
// Header label of Cj: "C3(7日)".
QString CItemHeaderLabel(int kptn, int j);

// CSV lines of the check list (listed rows only).
QStringList CItemCsvLines(const QVector<TrecOut> &rows, const QDate &s, const QDate &e);

// C7 flags of the patient's covering events into r.C7U; true when any is set.
bool FillC7SubItems(db::Query &q, TrecOut &r);
// Writes r.C7U into the evaluation's C7 breakdown row (update or insert).
void SaveC7SubItems(db::Query &q, const TrecOut &r, const QString &user);

// Corrects every listed row in one transaction of its own: all or nothing.
// Refuses (false, nothing written) while another transaction is open.
bool ApplyCItemCorrections(db::Connection &conn, QVector<TrecOut> &rows, const QString &user);

// ------------------------------------------------------------- print

class TplPrev;

struct TCItemListHead {
    bool correction = false;  // the correction's list instead of the check's
    QDate s, e;
    QString printTime;  // 'yyyy/mm/dd hh:nn:ss'
};
// Draws the list on A4 landscape (between BeginDoc and EndDoc): every row is
// walked for the page rule, listed rows are drawn.
void DrawCItemList(TplPrev &prev, const QVector<TrecOut> &rows, const TCItemListHead &head);
