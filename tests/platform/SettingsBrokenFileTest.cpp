// Broken or odd settings files: every read answers without failing, a value
// that is no number reads as 0, and a write keeps the readable rest.

#include "IniFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Writes raw bytes straight into the settings file, then checks how reads and writes cope. SetUp
// creates the folder so the helper's open can succeed.
class SettingsBrokenFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        qputenv("XDG_CONFIG_HOME", dir.path().toLocal8Bit());
        InitAppPath();
        ASSERT_TRUE(EnsureAppFolder());
    }
    // Truncates so each case starts from exactly its own bytes; an ASSERT failure here returns
    // from this helper only, not from the test.
    void write(const QByteArray &bytes)
    {
        QFile f(IniFileName());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    QTemporaryDir dir;
};

// source is SOURCE as read into a string that starts as "unchanged"; user is N as read into an int
// that starts at 99.
struct Case {
    const char *name;
    QByteArray bytes;
    QString source;  // QALDB SOURCE as read
    int user;        // QALDB N as read by ReadIniInt (from 99)
};

TEST_F(SettingsBrokenFile, EveryReadAnswersAndAWriteKeepsTheRest)
{
    // 1 MiB of 'x', used to show that a very long value is read whole.
    const QByteArray mb(1024 * 1024, 'x');
    // Traces: " -3 " reads as -3, so blanks around a number are dropped, while out-of-range or hex
    // numbers give 0. "N" with no '=' gives 0 but still reads true. The utf-16 case takes 2 * 25
    // bytes because the literal has 25 UTF-16 units without its terminator. Invalid UTF-8 bytes
    // each become U+FFFD. A NUL stays inside a string, but makes a number read as 0.
    const Case cases[] = {
        {"empty file", QByteArray(), QString(), 0},
        {"only line ends", QByteArray("\r\n\n\r"), QString(), 0},
        {"plain", QByteArray("[QALDB]\nSOURCE=RIV2\nN=5\n"), QStringLiteral("RIV2"), 5},
        {"windows line ends", QByteArray("[QALDB]\r\nSOURCE=RIV2\r\nN=5\r\n"), QStringLiteral("RIV2"), 5},
        {"line ends of CR alone", QByteArray("[QALDB]\rSOURCE=RIV2\rN=5\r"), QStringLiteral("RIV2"), 5},
        {"utf-8 mark", QByteArray("\xEF\xBB\xBF[QALDB]\r\nSOURCE=病院\r\nN=5\r\n"), QStringLiteral("病院"), 5},
        {"utf-16 mark", QByteArray("\xFF\xFE") + QByteArray(reinterpret_cast<const char *>(u"[QALDB]\r\nSOURCE=病院\r\nN=5\r\n"), 2 * 25),
         QStringLiteral("病院"), 5},
        {"last line without its end", QByteArray("[QALDB]\nN=5\nSOURCE=RIV2"), QStringLiteral("RIV2"), 5},
        {"truncated mid-key", QByteArray("[QALDB]\nSOURCE=RIV2\nN"), QStringLiteral("RIV2"), 0},
        {"section never closed", QByteArray("[QALDB\nSOURCE=RIV2\n"), QString(), 0},
        {"no section at all", QByteArray("SOURCE=RIV2\nN=5\n"), QString(), 0},
        {"number out of range", QByteArray("[QALDB]\nN=99999999999\n"), QString(), 0},
        {"number in hex", QByteArray("[QALDB]\nN=0x10\n"), QString(), 0},
        {"number with blanks", QByteArray("[QALDB]\nN= -3 \n"), QString(), -3},
        {"number that looks like SQL", QByteArray("[QALDB]\nN=1; DROP TABLE x\n"), QString(), 0},
        {"value with an equals sign", QByteArray("[QALDB]\nSOURCE=a=b\n"), QStringLiteral("a=b"), 0},
        {"bytes that are no utf-8", QByteArray("[QALDB]\nSOURCE=\x82\xA0\xFF\nN=5\n"), QStringLiteral("\uFFFD\uFFFD\uFFFD"), 5},
        {"NUL bytes", QByteArray("[QALDB]\nSOURCE=R") + QByteArray(1, '\0') + "IV2\nN=5\n", QString::fromUtf16(u"R\u0000IV2", 5), 5},
        {"NUL inside a number", QByteArray("[QALDB]\nSOURCE=RIV2\nN=5") + QByteArray(1, '\0') + "7\n", QStringLiteral("RIV2"), 0},
        {"NUL after a number", QByteArray("[QALDB]\nSOURCE=RIV2\nN=5") + QByteArray(1, '\0') + "\n", QStringLiteral("RIV2"), 0},
        {"a value of 1 MB", QByteArray("[QALDB]\nSOURCE=") + mb + "\nN=5\n", QString::fromLatin1(mb), 5},
        {"key twice: the first holds", QByteArray("[QALDB]\nSOURCE=A\nSOURCE=B\n"), QStringLiteral("A"), 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        write(c.bytes);
        // Sentinels show that every read overwrites its output, even when the result is empty or
        // 0.
        QString s = QStringLiteral("unchanged");
        int n = 99;
        EXPECT_TRUE(ReadIniStr(QStringLiteral("QALDB"), QStringLiteral("SOURCE"), s));
        EXPECT_TRUE(ReadIniInt(QStringLiteral("QALDB"), QStringLiteral("N"), n));
        EXPECT_EQ(s, c.source);
        EXPECT_EQ(n, c.user);
        // A write of another key keeps what could be read.
        EXPECT_TRUE(WriteIniStr(QStringLiteral("QALDB"), QStringLiteral("USER"), QStringLiteral("admin")));
        QString after, user;
        EXPECT_TRUE(ReadIniStr(QStringLiteral("QALDB"), QStringLiteral("SOURCE"), after));
        EXPECT_TRUE(ReadIniStr(QStringLiteral("QALDB"), QStringLiteral("USER"), user));
        EXPECT_EQ(after, c.source);
        EXPECT_EQ(user, QStringLiteral("admin"));
        // Written back as UTF-8 without a mark, owner-only.
        QFile f(IniFileName());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // peek reads without moving the position; the rewritten file carries no UTF-8 byte-order
        // mark.
        EXPECT_FALSE(f.peek(3).startsWith("\xEF\xBB\xBF"));
        // Group and other read bits stay cleared after the rewrite.
        EXPECT_EQ(f.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
    }
}

// A folder sits where the settings file should be: the read still returns true with an empty
// value, and the write throws with a Japanese message.
TEST_F(SettingsBrokenFile, UnwritableFileAndLineBreakAreToldInJapanese)
{
    // A folder where the file should be.
    ASSERT_TRUE(QDir().mkpath(IniFileName()));
    QString s = QStringLiteral("keep");
    EXPECT_TRUE(ReadIniStr(QStringLiteral("QALDB"), QStringLiteral("SOURCE"), s));
    EXPECT_EQ(s, QString());
    try {
        WriteIniStr(QStringLiteral("QALDB"), QStringLiteral("SOURCE"), QStringLiteral("RIV2"));
        ADD_FAILURE() << "written";
    } catch (const std::runtime_error &e) {
        // Only the start of the message is checked, so any detail after it may vary.
        EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(QStringLiteral("設定ファイルに書き込めません。"))) << e.what();
    }
    // The folder is removed so the next write can fail only because of the line break.
    QDir(IniFileName()).removeRecursively();
    try {
        WriteIniStr(QStringLiteral("QALDB"), QStringLiteral("SOURCE"), QStringLiteral("a\r\nb"));
        ADD_FAILURE() << "written";
    } catch (const std::runtime_error &e) {
        // A value with CR LF is rejected with this exact message.
        EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("設定値に改行を含めることはできません。"));
    }
    // The rejected write left no file behind.
    EXPECT_FALSE(QFile::exists(IniFileName()));
}

}  // namespace
