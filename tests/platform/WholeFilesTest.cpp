// Files the user keeps (CSV exports, the saved error log, the settings file)
// are written whole or not at all: a disk that fills midway leaves the older
// file as it was and the writer says it failed.

#include "FileSizeLimit.h"
#include "FrmDspErrLogU.h"
#include "IniFile.h"
#include "ReportKitU.h"
#include "TextFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace {

QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

TEST(WholeFiles, AFullDiskLeavesTheOlderFile)
{
    QTemporaryDir dir;
    const QByteArray old = "older content\r\n";
    // A few lines stay in the write buffer until the end; many go past it.
    const QStringList few(150, QStringLiteral("患者番号,氏名,病棟"));
    const QStringList many(3000, QStringLiteral("患者番号,氏名,病棟"));
    struct Case {
        const char *name;
        std::function<bool(const QString &)> write;
    };
    const Case cases[] = {
        {"bytes, a few", [](const QString &p) { return textfile::writeWhole(p, QByteArray(3000, 'x')); }},
        {"bytes, many", [](const QString &p) { return textfile::writeWhole(p, QByteArray(100000, 'x')); }},
        {"a report's CSV, a few lines",
         [&](const QString &p) {
             QString e;
             return rpt::SaveCsvLines(p, few, &e);
         }},
        {"a report's CSV, many lines",
         [&](const QString &p) {
             QString e;
             return rpt::SaveCsvLines(p, many, &e);
         }},
        {"the error log",
         [&](const QString &p) {
             QString e;
             return TFrmDspErrLog::SaveLog(p, few, &e);
         }},
        {"the settings file",
         [](const QString &p) {
             try {
                 ini::writeStr(p, QStringLiteral("MAINSELECT"), QStringLiteral("MEMO"), QString(3000, QLatin1Char('m')));
                 return true;
             } catch (const std::exception &) {
                 return false;
             }
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QStringLiteral("out.csv"));
        QFile::remove(path);
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(old);
        }
        bool ok = true;
        {
            const testsupport::FileSizeLimit full(1024);
            ok = c.write(path);
        }
        EXPECT_FALSE(ok);
        EXPECT_EQ(bytesOf(path), old);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("out.csv")});
        // With room, the same writer replaces it.
        EXPECT_TRUE(c.write(path));
        EXPECT_GT(bytesOf(path).size(), 1024);
    }
}
