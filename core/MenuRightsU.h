#pragma once
// Who may open which screen. A screen with its own main-menu button is open
// to a user only as far as that button is, whether it is reached from the
// main menu or through a link on another screen:
//   bbtn01..bbtn24   function right: the row of M_BCTRL group 10 whose NO is
//                    the button's number gives the lowest rank admitted; a
//                    number without a row admits nobody.
//   bbtnOpt1..3      option switch: M_SYSTEM code 1000, 2000, 3000 with
//                    NUM1 = 1.

#include <QList>
#include <QMap>
#include <QString>
#include <optional>

class QAbstractButton;
class QPushButton;
class QWidget;

namespace db {
class Query;
}

// NO -> RANK of every row of group 10, read in one query on `q` (a NULL
// rank admits every rank).
QMap<int, int> ReadMenuRights(db::Query &q);
// Whether `rights` admit a user of `rank` to main-menu button number `no`.
bool MenuRightAdmits(const QMap<int, int> &rights, int no, int rank);
// The switch of option `n` (1..3) read on `q`; empty when its row is missing.
std::optional<bool> ReadOptionSwitch(db::Query &q, int n);

// Whether the logged-in user (gintUserRank) may open the screen of main-menu
// button `name` ("bbtn07", "bbtnOpt1"), read now; raises db::DbError.
bool MayOpenMenuScreen(const QString &name);

// The same for a screen that offers its links: a failed read is reported
// under `owner` and admits nothing.
bool MenuScreenAllowed(QWidget *owner, const QString &name);

// The links of a sub-menu `owner` whose screens follow main-menu button
// `name`: enabled as far as the right or switch admits the user, read now (a
// failed read is reported and leaves them closed).
void FollowMenuRight(QWidget *owner, const QString &name, const QList<QPushButton *> &links);

// A link on `owner` to the screen of main-menu button `name` was used: true
// when the screen may open. A disabled link does nothing; a refusal disables
// the link and says so; a failed read is reported.
bool MenuLinkAllowed(QWidget *owner, QAbstractButton *link, const QString &name);
