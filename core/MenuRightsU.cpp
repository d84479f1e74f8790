/*
 * Decides whether the user may open a main-menu button's screen by matching the button name
 * against two patterns and then reading either the group-10 rank table of M_BCTRL or one M_SYSTEM
 * option row on the main connection. The widget-facing helpers run that read inside
 * RunScreenOpener. FollowMenuRight and MenuLinkAllowed then apply the answer to buttons.
 */
#include "MenuRightsU.h"

#include "CommonU.h"
#include "DmMainU.h"
#include "ScreenOpenU.h"
#include "db/Db.h"
#include "ui/Ui.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QRegularExpression>

QMap<int, int> ReadMenuRights(db::Query &q)
{
    q.clear();
    q.add(QStringLiteral("SELECT \"NO\", \"RANK\" FROM \"RIV2\".\"M_BCTRL\" WHERE \"GRP\" = 10 ORDER BY \"NO\""));
    q.open();
    QMap<int, int> rights;
    for (q.first(); !q.eof(); q.next())
        rights.insert(q.asInt(QStringLiteral("NO")), q.isNull(QStringLiteral("RANK")) ? 0 : q.asInt(QStringLiteral("RANK")));
    q.close();
    return rights;
}

// Example: with rights {7→3}, no 7 admits rank 3 or higher and refuses rank 2, while a no that has
// no row never admits.
bool MenuRightAdmits(const QMap<int, int> &rights, int no, int rank)
{
    const auto it = rights.constFind(no);
    return it != rights.constEnd() && rank >= it.value();
}

std::optional<bool> ReadOptionSwitch(db::Query &q, int n)
{
    q.clear();
    q.add(QStringLiteral("SELECT * FROM \"RIV2\".\"M_SYSTEM\" WHERE \"CODE\" = :CODE"));
    // The option pattern yields n from 1 to 3, so the codes read are 1000, 2000 and 3000.
    q.setInt(QStringLiteral("CODE"), n * 1000);
    q.open();
    std::optional<bool> on;
    if (!q.isEmpty())
        on = !q.isNull(QStringLiteral("NUM1")) && q.asInt(QStringLiteral("NUM1")) == 1;
    q.close();
    return on;
}

bool MayOpenMenuScreen(const QString &name)
{
    static const QRegularExpression right(QStringLiteral("^bbtn(\\d\\d)$"));
    static const QRegularExpression option(QStringLiteral("^bbtnOpt([1-3])$"));
    db::Query q(dmMAIN->ADOCPOST);
    // This pattern needs exactly two digits, so "bbtnOpt1" falls through to the option pattern. A
    // name that matches neither pattern admits nobody.
    if (const auto m = right.match(name); m.hasMatch())
        return MenuRightAdmits(ReadMenuRights(q), m.captured(1).toInt(), gintUserRank);
    if (const auto m = option.match(name); m.hasMatch())
        return ReadOptionSwitch(q, m.captured(1).toInt()).value_or(false);
    return false;
}

namespace {
// Reads the right of `name`; false in `read` when the read failed (reported).
bool readRight(QWidget *owner, const QString &name, bool &read)
{
    // Both flags change only when the lambda runs to its end. If it stops early, the answer stays
    // false and read stays false.
    bool allowed = false;
    read = false;
    RunScreenOpener(owner, [&] {
        allowed = MayOpenMenuScreen(name);
        read = true;
    });
    return allowed;
}
}  // namespace

bool MenuScreenAllowed(QWidget *owner, const QString &name)
{
    bool read;
    return readRight(owner, name, read);
}

void FollowMenuRight(QWidget *owner, const QString &name, const QList<QPushButton *> &links)
{
    const bool allowed = MenuScreenAllowed(owner, name);
    for (QPushButton *b : links)
        b->setEnabled(allowed);
}

bool MenuLinkAllowed(QWidget *owner, QAbstractButton *link, const QString &name)
{
    if (link && !link->isEnabled())
        return false;
    bool read;
    const bool allowed = readRight(owner, name, read);
    if (read && !allowed) {
        // The rights changed since the screen began (another login, another
        // workstation): the link closes as the main menu's button would.
        if (link)
            link->setEnabled(false);
        Ui::warn(QStringLiteral("この機能を使用する権限がありません。"), QStringLiteral("RIV2"), owner);
    }
    return allowed;
}
