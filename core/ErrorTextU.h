#pragma once
// Texts of caught errors as failure messages show them.

#include <QString>
#include <exception>

namespace db {
class Connection;
}

// Class name of a caught exception ("db::DbError"), shown before the error's
// text in the failure messages of writers and imports.
QString ExceptionClassName(const std::exception &e);

// A failure as writers and imports show it: the class name, CR LF, the
// error's text (a database error's own text).
QString ExceptionFailureText(const std::exception &e);

// A screen's own failure message ("更新に失敗しました。"); when the database
// connection was lost, the plain explanation (nothing saved, try again once
// the server is back) follows on the next line.
QString FailureMessage(const QString &message, const std::exception &e);
// The same for a screen that learns of the failure from a writer's result
// after the error was caught: the explanation follows while `c` is lost.
QString FailureMessage(const QString &message, const db::Connection &c);
