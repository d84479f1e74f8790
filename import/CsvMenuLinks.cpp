/*
 * Keeps one process-wide table from button name to opener, filled by registration and read by
 * lookup; the list of button names is fixed and does not follow the registrations.
 */
#include "CsvMenuLinks.h"

#include <QHash>

namespace {
QHash<QString, TCsvMenuOpener> &openers()
{
    // Built on first use, so registrations from static initialisers in other files find it ready
    // whatever their order.
    static QHash<QString, TCsvMenuOpener> r;
    return r;
}
}  // namespace

bool RegisterCsvMenuScreen(const QString &name, TCsvMenuOpener opener)
{
    openers()[name] = std::move(opener);
    return true;
}

void UnregisterCsvMenuScreen(const QString &name) { openers().remove(name); }

TCsvMenuOpener CsvMenuScreen(const QString &name) { return openers().value(name); }

QStringList CsvMenuScreenNames()
{
    return {QStringLiteral("bbtn01"), QStringLiteral("bbtn02"), QStringLiteral("bbtn03"), QStringLiteral("bbtn04"),
            QStringLiteral("bbtn05")};
}
