#pragma once
// Patient and staff imports without widgets: the twin item tables, the line
// tests and the versioned write (current version retired, highest RNO + 1
// inserted) under the master's number lock. Writers run in the caller's
// transaction and raise db::DbError.

#include "FrmImpBaseU.h"
#include "db/Db.h"

#include <QDate>

namespace imppeople {

enum class TKind { Patient, Staff };

// One tested line (staff: ID is SHOCD, KANA SHOKNM, NAME SHONM).
struct Trec {
    int N = 0;
    int ID = 0;
    QString KANA, NAME;
    int SEX = 0;
    QString BIRTH;    // as in the file
    QDate birthDate;  // null: none
    QString POSTCD, ADR1, ADR2, TEL, KEITAI, FAX, MAIL, BIKO;
};

enum TItem { iID, iKANA, iNAME, iSEX, iBIRTH, iPOSTCD, iADR1, iADR2, iTEL, iKEITAI, iFAX, iMAIL, iBIKO, iCount };

QVector<TImpItem> Items(TKind kind);

bool TestLine(TKind kind, int N, const QStringList &values, const QVector<bool> &mapped, Trec &rec,
              QStringList &log);

// A current version (ACTKBN 1, DELKBN 0) of the number exists.
bool PersonExists(db::Connection &c, TKind kind, int no);
// The record differs from the current version (true when there is none):
// texts exactly, NULL read as empty; sex; birth date.
bool PersonDiffers(db::Connection &c, TKind kind, const Trec &rec);

// Locks the number, then writes a new version unless the number exists and
// `upd` is off or nothing differs. True when a version was written.
bool WriteRecord(db::Connection &c, TKind kind, const Trec &rec, bool upd);

}  // namespace imppeople
