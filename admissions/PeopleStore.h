#pragma once
// Data side shared by the versioned people masters (patients M_KANJA, staff
// M_SHOKU): current-version look-up, the change test, the version insert and
// retirement, the history and the list output's query. Widget-free; raises
// db::DbError; writers run inside the caller's transaction.

#include "db/Db.h"

#include <QDate>
#include <QList>
#include <QString>

namespace people {

// Trailing characters below U+0021 (blanks, control characters) cut; leading
// blanks stay.
QString TrimRight(const QString &s);
// Nothing left after TrimRight.
bool IsBlank(const QString &s);
// An optional text as stored: trimmed, NULL when nothing remains.
QVariant OptText(const QString &s);

// The columns in which two versioned people tables differ.
struct TPeopleTable {
    const char *table;  // "M_KANJA"
    const char *code;   // "ID"
    const char *kana;   // "KANA"
    const char *name;   // "NAME"
};
extern const TPeopleTable kPatients;
extern const TPeopleTable kStaff;

// One person as entered on a master screen.
struct TPersonInput {
    int code = 0;
    QString kana, name;
    int sex = 0;
    QDate birth;  // null: not entered
    QString POSTCD, ADR1, ADR2, TEL, KEITAI, FAX, MAIL, BIKO;
};

// The current undeleted version of `code` into `row`; false when none.
bool FindCurrentPerson(db::Connection &c, const TPeopleTable &t, int code, db::Dataset *row = nullptr);
// True when `in` differs from the version in `current` (NULL read as empty
// text, texts compared trimmed, case and width sensitive).
bool PersonDiffers(const db::Dataset &current, const TPeopleTable &t, const TPersonInput &in);
// Sets ACTKBN 0 with UPDDTM/UPDUSERID on version (code, rno).
void RetireVersion(db::Connection &c, const TPeopleTable &t, int code, int rno, const QString &byUser);
// Inserts the next version of in.code (highest RNO + 1, read in the insert)
// as the current one; empty optional texts and an empty birth date as NULL.
void InsertVersion(db::Connection &c, const TPeopleTable &t, const TPersonInput &in, const QString &byUser);

// Every version of every person ordered by code and RNO, with DELNM "○" on
// deleted versions.
db::Dataset LoadHistory(db::Connection &c, const TPeopleTable &t);

// Conditions and order of a people list.
struct TPeopleOutFilter {
    int codeFrom = 0, codeTo = 0;
    QString kana, adr, post, tel;
    int order = 0;  // ＩＤ, 氏名, 住所, 郵便番号, 電話番号
};
// One listed person; NULL columns read as empty text.
struct TPeopleOutRow {
    QString code, name, kana, sex;
    int sexKbn = 0;
    QString birth;     // yyyy(ge).mm.dd生; empty without a date
    QDate birthDate;   // null without a date
    QString post, adr1, adr2, tel, keitai, fax, mail, biko;
};
// Current people matching the filter in the chosen order. Texts are cut of
// blanks and control characters at both ends; each travels as a parameter.
QList<TPeopleOutRow> CollectRows(db::Connection &c, const TPeopleTable &t, const TPeopleOutFilter &f);
// "男性" / "女性" / "".
QString SexLabel(const QVariant &sex);

}  // namespace people
