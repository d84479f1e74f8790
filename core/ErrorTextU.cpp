/*
 * Builds failure texts: the exception's class name on the first line, then the DbError's own text
 * or what() read as local 8-bit. FailureMessage adds the lost-session note from the exception or
 * the connection on a further line when there is one.
 */
#include "ErrorTextU.h"

#include "db/Db.h"

#include <cstdlib>
#include <cxxabi.h>
#include <typeinfo>

QString ExceptionClassName(const std::exception &e)
{
    int status = 0;
    // The demangler allocates the name with malloc, hence the free; when it fails the raw typeid
    // name is used.
    if (char *n = abi::__cxa_demangle(typeid(e).name(), nullptr, nullptr, &status)) {
        const QString cls = QString::fromLatin1(n);
        std::free(n);
        return cls;
    }
    return QString::fromLatin1(typeid(e).name());
}

QString ExceptionFailureText(const std::exception &e)
{
    if (auto *d = dynamic_cast<const db::DbError *>(&e))
        return ExceptionClassName(e) + QStringLiteral("\r\n") + d->text();
    return ExceptionClassName(e) + QStringLiteral("\r\n") + QString::fromLocal8Bit(e.what());
}

namespace {
QString withNote(const QString &message, const QString &lost)
{
    // An empty note leaves the message without a trailing line break.
    return lost.isEmpty() ? message : message + QStringLiteral("\r\n") + lost;
}
}  // namespace

QString FailureMessage(const QString &message, const std::exception &e)
{
    return withNote(message, db::lostSessionText(e));
}

QString FailureMessage(const QString &message, const db::Connection &c)
{
    return withNote(message, c.lostText());
}
