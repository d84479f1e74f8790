#pragma once
// Data side of the user master (M_USER), its history and its list output.
// Widget-free: every routine runs on the connection it is given and raises
// db::DbError; writers join a transaction the caller opened.
//
// Passwords are kept as pwhash hashes. No query here hands PASSW to a screen.

#include "PeopleStore.h"
#include "db/Db.h"

#include <QString>
#include <QStringList>

namespace userstore {

// The panel of the user master as typed.
struct TUserInput {
    QString USERID;    // cut as the login cuts it
    QString PASSW;     // as typed; empty keeps the stored one of an existing user
    QString USERKANA;  // as typed
    QString USERNM;    // as typed
    int RANK = 0;
    int SHOCD = 0;
};

// Id and password as the login dialog cuts them, so a saved account can log in.
QString CutLogin(const QString &s);
// A required text is empty when nothing remains after cutting its trailing
// characters below U+0021.
using people::IsBlank;
using people::TrimRight;

// The current undeleted users with RANKNM and the linked staff name SHONM
// (no PASSW column).
db::Dataset LoadUserList(db::Connection &c);
// True when a current undeleted row of `id` exists; its columns (no PASSW)
// go to `row` when given.
bool FindCurrentUser(db::Connection &c, const QString &id, db::Dataset *row = nullptr);
// A current undeleted administrator other than `id`.
bool OtherAdministratorExists(db::Connection &c, const QString &id);
// A current undeleted staff row of `code`; its name in `name` when given.
bool StaffExists(db::Connection &c, int code, QString *name = nullptr);

// True when saving `in` would change something: a new id, or a difference in
// reading, name, rank, staff code or a typed password that the stored one
// does not verify.
bool UserChanged(db::Connection &c, const TUserInput &in);

enum class TUserWrite { Done, LastAdministrator, NoPassword, NotFound };

// Writes the next version of `in.USERID` (superseding the current one, a
// deleted newest version left as it is). User writes are serialised by one
// lock; under it the last-administrator rule is tested again, and a refusal
// writes nothing.
TUserWrite SaveUser(db::Connection &c, const TUserInput &in, const QString &byUser);
// Marks the version (`id`, `rno`) deleted, under the same lock and rule.
TUserWrite DeleteUser(db::Connection &c, const QString &id, int rno, const QString &byUser);

// Every version of every user for the history, ordered by USERID, RNO, with
// SHONM of the newest staff version, RANKNM and DELNM (no PASSW column).
db::Dataset LoadUserHistory(db::Connection &c);

// Rows of the user list: id, name, reading, rank label, ordered by id.
struct TUserOutRow {
    QString id, name, kana, rank;
};
QList<TUserOutRow> CollectUserRows(db::Connection &c);
// Header and lines of the user CSV (quoted, escaped), without line ends.
QStringList UserCsvLines(const QList<TUserOutRow> &rows);
// "一般ユーザ" / "更新ユーザ" / "管理者" / "".
QString RankLabel(int rank);

}  // namespace userstore
