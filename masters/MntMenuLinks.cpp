/*
 * Keeps a map from button name to opener: screens fill it from static initialisers and the menu
 * reads it. The name list is fixed and independent of what is registered.
 */
#include "MntMenuLinks.h"

#include <QMap>

namespace {
QMap<QString, TMntMenuOpener> &registry()
{
    // A function-local static is built on first use, so registrations from other files' static
    // initialisers find it ready whatever their order.
    static QMap<QString, TMntMenuOpener> r;
    return r;
}
}  // namespace

bool RegisterMntMenuScreen(const QString &name, TMntMenuOpener opener)
{
    registry().insert(name, std::move(opener));
    return true;
}

void UnregisterMntMenuScreen(const QString &name) { registry().remove(name); }

bool IsMntMenuScreenRegistered(const QString &name) { return registry().contains(name); }

TMntMenuOpener MntMenuScreen(const QString &name) { return registry().value(name); }

QStringList MntMenuScreenNames()
{
    QStringList r;
    for (int i = 1; i <= 8; ++i)
        r << QStringLiteral("bbtn%1").arg(i, 2, 10, QLatin1Char('0'));
    r << QStringLiteral("bbtn99");
    return r;
}
