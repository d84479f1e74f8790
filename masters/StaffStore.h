#pragma once
// Data side of the staff master (M_SHOKU): look-up, change test, versioned
// save and logical delete, the search picker's query, the history and the
// staff list output. Widget-free; raises db::DbError; writers join a
// transaction the caller opened.

#include "PeopleStore.h"
#include "db/Db.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace staffstore {

// The staff master's fields as entered.
struct TStaffInput {
    int SHOCD = 0;
    QString SHOKNM, SHONM;
    int SEX = 0;
    QDate BIRTH;  // null: not entered
    QString POSTCD, ADR1, ADR2, TEL, KEITAI, FAX, MAIL, BIKO;
};

// The same fields in the form the people tables share.
people::TPersonInput AsPerson(const TStaffInput &in);

// The current undeleted row of `code` into `row`; false when there is none.
bool FindCurrentStaff(db::Connection &c, int code, db::Dataset *row = nullptr);
bool StaffChanged(db::Connection &c, const TStaffInput &in);
// Writes the next version of in.SHOCD. Saves of one code are serialised, so
// two workstations never leave two current versions.
void SaveStaff(db::Connection &c, const TStaffInput &in, const QString &byUser);

enum class TStaffDelete { Allowed, NotFound, Evaluator };
// Whether the code may be deleted: it must exist and be nobody's evaluator in
// any evaluation version.
TStaffDelete CheckStaffDelete(db::Connection &c, int code);
void DeleteStaff(db::Connection &c, int code, const QString &byUser);

// Filters of the staff search; texts are cut at both ends, empty = unused.
struct TStaffSearch {
    QString kana, tel, adr;
    bool useBirth = false;
    QDate birth;
    int sex = -1;  // -1 all, 0 男性, 1 女性
};
db::Dataset SearchStaff(db::Connection &c, const TStaffSearch &f);

// Every version of every staff member ordered by SHOCD, RNO, with DELNM.
db::Dataset LoadStaffHistory(db::Connection &c);

// Conditions, rows and CSV of the staff list.
using TStaffOutFilter = people::TPeopleOutFilter;
using TStaffOutRow = people::TPeopleOutRow;
QList<TStaffOutRow> CollectStaffRows(db::Connection &c, const TStaffOutFilter &f);
QStringList StaffCsvLines(const QList<TStaffOutRow> &rows);
using people::SexLabel;

}  // namespace staffstore
