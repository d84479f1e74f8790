#pragma once
// Oral-intake recovery cases (D_KSK) without widgets: the derived category
// flags, the checks before a save, the locked load, the writers, the list
// query and what the case list and the rate sheet count.
//
// Dates travel as 'YYYY-MM-DD' text and are stored as that day's midnight; a
// date not given is stored as 1899-12-30 and read back as a null QDate.

#include "db/Db.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>

namespace ksk {

inline const QString kCaption = QStringLiteral("経口摂取回復率管理");

// One case as the entry screen holds it.
struct TIntakeCase {
    int KNO = 0;  // 0 until a new case is saved
    int ID = 0;
    QDate IDTE;   // introduction or gastrostomy day, always given
    QDate SDTE;   // referral day; null for an own case
    QDate KDTE;   // removal or closing day; null when not back to oral intake
    QDate DDTE;   // death day; null when none
    int JKBN = 0;
    bool B6 = false, B7 = false, B8 = false;
    QString BYOMEI, BIKO;
};

// Flags derived at every save; the months after IDTE end at the month's last
// day when it has no such day, and days are compared whole.
struct TIntakeFlags {
    int B3 = 0, B4 = 0, B5 = 0, B9 = 0;
};
TIntakeFlags DeriveIntakeFlags(const TIntakeCase &c);

// Highest KNO + 1 (1 for the first case).
int NextIntakeCaseNo(db::Query &q);

// Locks the case with NOWAIT and reads it; false when it no longer exists.
// A lock held elsewhere raises DbError (isLockFailure()).
bool LockIntakeCase(db::Query &q, int KNO, TIntakeCase &out);
// Writes a new case with the next number (set into c.KNO).
void InsertIntakeCase(db::Query &q, TIntakeCase &c, const QString &userId);
// Overwrites the case; the number of rows changed (0: it has vanished).
int UpdateIntakeCase(db::Query &q, const TIntakeCase &c, const QString &userId);
// Locks the case with NOWAIT and removes it; a lock held elsewhere raises
// DbError (isLockFailure()) before anything is deleted.
void DeleteIntakeCase(db::Query &q, int KNO);

// The checks before a save, in order; the first failure is returned.
enum class TIntakeField { None, ID, SDTE, KDTE, DDTE };
struct TIntakeCheck {
    bool ok = true;
    TIntakeField focus = TIntakeField::None;
    QString message;
};
TIntakeCheck CheckIntakeCase(db::Query &q, const TIntakeCase &c);
// The diagnosis is empty once blanks are trimmed: the save asks first.
bool DiagnosisMissing(const TIntakeCase &c);

// The list of the screen: every case column, the display columns and the
// current patient's NAME and KANA; ID 0 lists every patient.
db::Dataset &OpenIntakeCaseList(db::Query &q, int ID, const QDate &from, const QDate &to);

// ------------------------------------------------------------ outputs

// The three whole months before the server's month.
void IntakeDefaultPeriod(const QDate &serverDay, QDate &from, QDate &to);

// One line of the case list.
struct TIntakeRow {
    int KNO = 0, ID = 0;
    QString KANA, NAME;
    int SEX = 0;
    QDate DTE, IDTE, SDTE, DDTE, KDTE;
    int AGE = 0;
    int SKBN = 0, JKBN = 0, KUMU = 0;
    int category = 0;  // lowest of 3..8 whose flag is set, else 0
    QString BYOMEI, BIKO;
};
// Cases whose DTE day lies in from..to, by IDTE, then KNO.
QVector<TIntakeRow> CollectIntakeCases(db::Query &q, const QDate &from, const QDate &to);
// The CSV lines: title, condition line, header, one line per case.
QStringList IntakeCaseCsvLines(const QVector<TIntakeRow> &rows, const QDate &from, const QDate &to);

// The rows of the rate sheet.
struct TIntakeCounts {
    int referred = 0;  // ① SKBN 1, whatever JKBN
    int own = 0;       // ② SKBN 0
    int b[7] = {};     // ③..⑨: sums of B3..B9
    int A() const { return referred + own; }
    int B() const { return b[0] + b[1] + b[2] + b[3] + b[4] + b[5]; }
    int n9() const { return b[6]; }
};
TIntakeCounts CountIntakeCategories(db::Query &q, const QDate &from, const QDate &to);

// (⑨ − B) / (A − B) in whole percent, rounded half away from zero on the
// integers (0 when A = B); negative marks a rate below zero.
struct TIntakeRate {
    bool negative = false;
    qint64 percent = 0;  // n: 割 = n / 10, 分 = n % 10
};
TIntakeRate IntakeRecoveryRate(const TIntakeCounts &c);
// "（ ⑨ － Ｂ ） ／ （ Ａ － Ｂ ） ＝　　５ 割　　８ 分".
QString IntakeRateLine(const TIntakeRate &r);

}  // namespace ksk
