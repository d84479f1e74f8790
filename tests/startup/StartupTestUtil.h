#pragma once
// Helpers of the start-up, login and main-menu tests.

#include "CommonU.h"
#include "FrmLoginU.h"
#include "PgHarness.h"
#include "PasswordHash.h"
#include "ui/Ui.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <functional>

namespace startuptest {

inline void settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// Shows a modal dialog that the UiScript received, lets its show and
// activation run, plays `steps` on it and returns its result.
template <class TDlg>
int playDialog(QDialog *d, const std::function<void(TDlg &)> &steps)
{
    auto *f = dynamic_cast<TDlg *>(d);
    if (!f)
        return QDialog::Rejected;
    const int before = f->result();
    Q_UNUSED(before);
    f->setResult(QDialog::Rejected);
    f->show();
    settle();
    if (f->isVisible() && steps)
        steps(*f);
    settle();
    const int r = f->result();
    f->hide();
    return r;
}

// Types an ID and password and presses "ログイン".
inline void typeLogin(TFrmLogin &f, const QString &id, const QString &pass)
{
    f.edtUser->setText(id);
    f.edtPass->setText(pass);
    f.Button1Click();
}

// Fixes the columns a client needs even when the installer's column
// upgrades are not in the template (SHOCD, PASSW wide enough for a hash),
// and removes the seeded users.
inline void prepareUserTable(const QString &service)
{
    testsupport::PgHarness::instance().psql(
        service,
        QStringLiteral(
            "ALTER TABLE \"RIV2\".\"M_USER\" ADD COLUMN IF NOT EXISTS \"SHOCD\" integer DEFAULT 0;"
            "DO $$ BEGIN IF (SELECT character_maximum_length FROM information_schema.columns"
            " WHERE table_schema = 'RIV2' AND table_name = 'M_USER' AND column_name = 'PASSW') < 128 THEN"
            " ALTER TABLE \"RIV2\".\"M_USER\" ALTER COLUMN \"PASSW\" TYPE character varying(255); END IF; END $$;"
            "DELETE FROM \"RIV2\".\"M_USER\";"));
}

// Inserts one user version; `stored` is what PASSW holds (hash or plain).
inline void seedUser(const QString &service, const QString &id, const QString &stored, const QString &name, int rank,
                     int rno = 1, int actkbn = 1, int delkbn = 0, int shocd = 0)
{
    auto lit = [](const QString &s) { return QLatin1Char('\'') + QString(s).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\''); };
    testsupport::PgHarness::instance().psql(
        service, QStringLiteral("INSERT INTO \"RIV2\".\"M_USER\" (\"USERID\", \"RNO\", \"ACTKBN\", \"PASSW\", \"USERNM\","
                                " \"RANK\", \"DELKBN\", \"SHOCD\") VALUES (%1, %2, %3, %4, %5, %6, %7, %8)")
                     .arg(lit(id))
                     .arg(rno)
                     .arg(actkbn)
                     .arg(lit(stored), lit(name))
                     .arg(rank)
                     .arg(delkbn)
                     .arg(shocd));
}

// Raw value of a key in the settings file (no trimming), or "<none>".
inline QString rawIni(const QString &key)
{
    QString v = QStringLiteral("<none>");
    QFile f(IniFileName());
    if (!f.open(QIODevice::ReadOnly))
        return v;
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    for (const QString &l : lines)
        if (l.startsWith(key + QLatin1Char('=')))
            return l.mid(key.size() + 1);
    return v;
}

}  // namespace startuptest
