#pragma once
// The installer's window connected to a test database, without showing it,
// plus small query helpers on its connection.

#include "FrmFstMainU.h"
#include "PgHarness.h"
#include "ui/Ui.h"

#include <QLineEdit>
#include <stdexcept>

namespace insttest {

struct Installer {
    TdmUpdMAIN dm;
    TFrmFstMain form{dm};
    QStringList progress;

    explicit Installer(const QString &service, bool connect = true)
    {
        form.edtOdbc->setText(service);
        QObject::connect(&form, &TFrmFstMain::progress, [this](const QString &t) { progress << t; });
        if (connect) {
            if (!form.ConnectDatabase())
                throw std::runtime_error("cannot connect");
            form.ReadRevisionDates();
        }
    }

    db::Connection &conn() { return dm.ADOCPOST; }

    void exec(const QString &sql)
    {
        db::Query q(conn());
        q.add(sql);
        q.execSql();
    }
    // First column of the first row as text; empty when there is no row.
    QString scalar(const QString &sql)
    {
        db::Query q(conn());
        q.add(sql);
        q.open();
        return q.isEmpty() ? QString() : q.data().rows[0][0].toString();
    }
    int count(const QString &sql) { return scalar(sql).toInt(); }
    // All rows, columns joined by '|', rows in the query's order.
    QStringList rows(const QString &sql) { return testsupport::rowsOf(conn(), sql, QStringLiteral("NULL")); }
};

inline QString joined(const UiScript &ui) { return ui.texts().join(QLatin1Char('|')); }

}  // namespace insttest
