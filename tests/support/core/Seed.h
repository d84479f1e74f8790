#pragma once
// Rows written straight into a test database. insertRow() writes any row from
// column/value pairs; Stay and Evaluation hold the columns of the two rows
// most tests need, filled with values no test has to care about.
//
// A time is text 'yyyy-MM-dd[ HH:mm[:ss]]' read in the session's zone, or a
// QDateTime; a null value or an invalid QDateTime writes NULL, and so does an
// empty text in the time fields of Stay and Evaluation.

#include "db/Db.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <array>
#include <optional>
#include <utility>

namespace testsupport {

// Column name and value; a null QVariant writes NULL.
using Row = QList<std::pair<QString, QVariant>>;

// Inserts one row into "RIV2".<table>; values travel as parameters.
void insertRow(db::Connection &c, const QString &table, const Row &row);

// One stay stretch (D_NTDATA) of ward 1, room 101, department 1, kind 0.
struct Stay {
    Stay(int ntkno, int id, const QVariant &nyu) : NTKNO(ntkno), ID(id), NYUDTM(nyu) {}
    // Part of the chain begun by stretch `n`; a transfer when that is another.
    Stay &chain(int n) { NNTKNO = n; NYUKBN = n == NTKNO ? 1 : 2; return *this; }
    Stay &at(int byo, int room, int ka = 1) { BYOCD = byo; ROOMNO = room; KACD = ka; return *this; }
    Stay &kind(int k) { BKSYU = k; return *this; }
    Stay &ends(const QVariant &end, int how) { TAIDTM = end; TAIKBN = how; return *this; }
    Stay &excluded() { JOGAI = 1; return *this; }
    Stay &version(int rno, int nkbn) { RNO = rno; NKBN = nkbn; return *this; }
    // Ward-period flags of community-care and rehabilitation stays: the entry
    // row of a period with its rehabilitation category, the exit row.
    Stay &entry(int kaikbn = 0) { NKKBN = 1; KAIKBN = kaikbn; return *this; }
    Stay &exit() { TKKBN = 1; return *this; }
    // A discharge's destination code and death flag.
    Stay &destination(int zaikbn, int dkbn = 0) { ZAIKBN = zaikbn; DKBN = dkbn; return *this; }

    int NTKNO = 0;
    int RNO = 1;
    int NKBN = 1;
    int ID = 0;
    QVariant NYUDTM;
    QVariant TAIDTM;  // null: an open stretch
    int KACD = 1;
    int JOGAI = 0;
    int NYUKBN = 1;
    int TAIKBN = 0;
    int DKBN = 0;
    int BYOCD = 1;
    int ROOMNO = 101;
    int BKSYU = 0;
    int NNTKNO = 0;  // 0: its own chain
    int KHKBN = 0;
    int ZAIKBN = 0;
    int KAIKBN = 0;
    int NKKBN = 0;
    int TKKBN = 0;
    QString INSUSERID = QStringLiteral("admin");  // INSDTM is the time of the insert
};
void insertStay(db::Connection &c, const Stay &s);

// One evaluation version (D_INPDT), every item at 0.
struct Evaluation {
    Evaluation() = default;
    Evaluation(int inpkno, int ntkno, int bksyu, int actkbn, const QVariant &ndtm)
        : INPKNO(inpkno), NTKNO(ntkno), BKSYU(bksyu), ACTKBN(actkbn), NDTM(ndtm)
    {
    }
    // An overnight-leave placeholder as the outing routine writes it: no
    // evaluator and no EF flag.
    Evaluation &placeholder() { GAI = 1; SHOCD.reset(); EFKFLG.reset(); return *this; }
    // Sets one item column "A01".."A15", "B01".."B13" or "C01".."C09".
    Evaluation &item(const char *column, int points);

    int INPKNO = 0;
    int RNO = 1;
    int NTKNO = 0;
    int NKBN = 1;
    int BKSYU = 0;
    int ACTKBN = 0;
    QVariant NDTM;
    std::optional<int> SHOCD;       // empty: NULL
    int GAI = 0;
    std::optional<int> EFKFLG = 0;  // empty: NULL
    std::array<int, 15> A{};
    std::array<int, 13> B{};
    std::array<int, 9> C{};
    QVariant INSDTM;                // null: the time of the insert
    QString INSUSERID = QStringLiteral("admin");
};
void insertEvaluation(db::Connection &c, const Evaluation &e);

// One version of the rehabilitation units (D_INPTANI) of a stay row and day.
struct UnitRow {
    UnitRow(int inpkno, int ntkno, int bksyu, const QVariant &ndtm, std::array<int, 5> tan)
        : INPKNO(inpkno), NTKNO(ntkno), BKSYU(bksyu), NDTM(ndtm), TAN(tan)
    {
    }
    UnitRow &version(int rno, int nkbn) { RNO = rno; NKBN = nkbn; return *this; }
    int INPKNO = 0;
    int RNO = 1;
    int NTKNO = 0;
    int NKBN = 1;
    int BKSYU = 4;
    QVariant NDTM;
    std::array<int, 5> TAN{};
    QString INSUSERID = QStringLiteral("admin");
};
void insertUnitRow(db::Connection &c, const UnitRow &u);

// Key columns of the item masters M_HYONM, M_HYOFLD and M_UCHIFLD.
struct ItemKey {
    int BKSYU = 0;
    int AB = 0;
    int HYNO = 0;
    QVariant YDTESTR;
    QVariant YDTEEND;
};
// Inserts one item-master row of `table`: the key followed by `columns`.
void insertItemMaster(db::Connection &c, const QString &table, const ItemKey &key, const Row &columns);

// Masters of the organisation: a ward, a room, a department (with its
// one-letter name), a patient's current version.
void insertWard(db::Connection &c, int BYOCD, const QString &BYONM);
void insertRoom(db::Connection &c, int BYOCD, int ROOMNO, const QString &ROOMNM);
void insertDept(db::Connection &c, int KACD, const QString &KANM, const QString &KARNM);
void insertPatient(db::Connection &c, int ID, const QString &KANA, const QString &NAME);
// The A06 sub-item row (position 2) of an evaluation version; `U` holds
// U01..U13.
void insertA06SubItems(db::Connection &c, int INPKNO, int RNO, int BKSYU, const std::array<int, 13> &U,
                       int NKBN = 1);

}  // namespace testsupport
