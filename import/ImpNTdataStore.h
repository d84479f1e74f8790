#pragma once
// Admission-event import without widgets: the items of the file, the line
// tests, the event decision in file order and the three writes (admission,
// transfer, discharge) through the stay writer. Every write routine runs in
// the caller's transaction and raises db::DbError; a refused row lock
// raises csvimp::ImportFailure with the stay screens' lock message.

#include "CsvImportU.h"
#include "FrmImpBaseU.h"
#include "ImpLookupU.h"
#include "db/Db.h"

#include <QDateTime>

namespace impnt {

// One tested line.
struct Trec {
    int N = 0;  // data-line number, for the write phase's log
    int ID = 0;
    QDateTime NTDTM;  // to the minute
    int KACD = 0;
    int JOGAI = 0;
    QString BIKO;
    bool bikoMapped = false;
    int NYUKBN = 0;  // file: 0 in, 1 discharge; decided: 0 admission, 1 transfer, 2 discharge
    int DKBN = 0;
    int BYOCD = 0;
    int ROOMNO = 0;
    int BKSYU = 0;
    int NTKNO = 0;
    int NNTKNO = 0;
    int ZAIKBN = 0;
};

// Item indexes (list k is item k - 1).
enum TItem { iID, iNYUKBN, iBYOCD, iROOMNO, iKACD, iNTDTM, iBKSYU, iJOGAI, iBIKO, iDKBN, iZAIKBN, iCount };

QVector<TImpItem> Items();
// Destination code list shown under the lists.
QStringList DestinationNotes();

// Tests the values of one line in the items' order; false after logging the
// first failure. An invalid destination is logged and the line kept.
bool TestLine(const csvimp::TLookup &lk, int N, const QStringList &values, const QVector<bool> &mapped, Trec &rec,
              QStringList &log);

// Answer of FindOpenStay.
struct TOpenStay {
    enum Kind { None, SameMinute, Found } kind = None;
    int NTKNO = 0;
    int NNTKNO = 0;
};
// The patient's latest open stretch begun at or before t (to the minute).
TOpenStay FindOpenStay(db::Connection &c, int ID, const QDateTime &t);
// A closed current stretch of the patient covers t, bounds included.
bool CheckClosedStayConflict(db::Connection &c, int ID, const QDateTime &t);
// An open stretch of the patient begins after t.
bool OpenStayAfter(db::Connection &c, int ID, const QDateTime &t);
// The open stretch differs from the record in department, exclusion, ward,
// room, kind, or (when mapped) the note; true when there is none.
bool OpenStayDiffers(db::Connection &c, const Trec &rec);

// Decides and writes one record in file order; refused events are logged.
void WriteRecord(db::Connection &c, Trec &rec, QStringList &log);

}  // namespace impnt
