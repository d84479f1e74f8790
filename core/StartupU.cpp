/*
 * Reads the database settings from the ini file, asks for them and saves them when no source is
 * set, and then claims the single-instance lock.
 */
#include "StartupU.h"

#include "CommonU.h"
#include "FrmDBSettingU.h"
#include "SingleInstance.h"

QString ApplicationTitle() { return QStringLiteral("看護必要度管理システムＱＡＬ２"); }

TStartupResult RunStartupSequence(SingleInstance &instance)
{
    InitAppPath();
    ReadIniStr(QStringLiteral("QALDB"), QStringLiteral("PASS"), gstrDBPass);
    ReadIniStr(QStringLiteral("QALDB"), QStringLiteral("SOURCE"), gstrDBSource);
    // Only a missing source asks; an empty password is used as it is.
    if (gstrDBSource.isEmpty()) {
        if (!ShowDBSetting())
            return TStartupResult::Cancelled;
        WriteIniStr(QStringLiteral("QALDB"), QStringLiteral("PASS"), gstrDBPass);
        WriteIniStr(QStringLiteral("QALDB"), QStringLiteral("SOURCE"), gstrDBSource);
    }
    // Checked only after the settings step, so a second launch may still show the dialog before it
    // stops.
    if (!instance.tryAcquire())
        return TStartupResult::AnotherInstance;
    return TStartupResult::Proceed;
}
