/*
 * Checks the settings file and the CP932 codec. The Settings fixture points XDG_CONFIG_HOME at a
 * fresh temporary folder before InitAppPath, so gstrAppPath and IniFileName lie inside it and each
 * test starts with neither folder nor file. EnsureAppFolder has to run before any write, since a
 * write without it throws std::runtime_error. The Cp932 tests encode lists of lines with
 * linesToCp932, which ends each line with CRLF. They check EncodeResult's ok flag, bytes and
 * badChars, then decode back.
 */
#include "Codec.h"
#include "IniFile.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
class Settings : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Set before InitAppPath so the application path is derived under this test's temporary
        // folder; dir is a member, so it is removed when the fixture is destroyed.
        qputenv("XDG_CONFIG_HOME", dir.path().toLocal8Bit());
        InitAppPath();
    }
    QTemporaryDir dir;
};
}  // namespace

TEST_F(Settings, MissingFileMissingKeyAndNonNumber)
{
    // Sentinel values: a failed read must leave them untouched.
    int n = 7;
    QString s = QStringLiteral("keep");
    // With no file yet, both reads return false.
    EXPECT_FALSE(ReadIniInt(QStringLiteral("QALDB"), QStringLiteral("X"), n));
    EXPECT_FALSE(ReadIniStr(QStringLiteral("QALDB"), QStringLiteral("SOURCE"), s));
    EXPECT_EQ(n, 7);
    EXPECT_EQ(s, QStringLiteral("keep"));

    ASSERT_TRUE(EnsureAppFolder());
    // The application folder is the RIV2 folder under the configured location.
    EXPECT_TRUE(gstrAppPath.endsWith(QStringLiteral("/RIV2/")));
    // Leading and trailing blanks are written and read back intact, so string values are not
    // trimmed.
    EXPECT_TRUE(WriteIniStr(QStringLiteral("QALDB"), QStringLiteral("SOURCE"), QStringLiteral(" RIV2 ")));
    EXPECT_TRUE(WriteIniStr(QStringLiteral("MAINSELECT"), QStringLiteral("BYOCD"), QStringLiteral("abc")));
    EXPECT_TRUE(WriteIniInt(QStringLiteral("QALDB"), QStringLiteral("N"), 42));

    EXPECT_TRUE(ReadIniStr(QStringLiteral("QALDB"), QStringLiteral("SOURCE"), s));
    EXPECT_EQ(s, QStringLiteral(" RIV2 "));
    // A missing key in an existing file reads as true with an empty string, unlike a missing file,
    // which reads as false.
    EXPECT_TRUE(ReadIniStr(QStringLiteral("QALDB"), QStringLiteral("PASS"), s));
    EXPECT_EQ(s, QString());
    EXPECT_TRUE(ReadIniInt(QStringLiteral("QALDB"), QStringLiteral("N"), n));
    EXPECT_EQ(n, 42);
    // A value that is no number ("abc") reads as true with 0, as does a missing key.
    EXPECT_TRUE(ReadIniInt(QStringLiteral("MAINSELECT"), QStringLiteral("BYOCD"), n));
    EXPECT_EQ(n, 0);
    EXPECT_TRUE(ReadIniInt(QStringLiteral("MAINSELECT"), QStringLiteral("NONE"), n));
    EXPECT_EQ(n, 0);

    // Overwrite keeps other keys and sections.
    WriteIniStr(QStringLiteral("QALDB"), QStringLiteral("SOURCE"), QStringLiteral("OTHER"));
    EXPECT_TRUE(ReadIniStr(QStringLiteral("MAINSELECT"), QStringLiteral("BYOCD"), s));
    EXPECT_EQ(s, QStringLiteral("abc"));
    EXPECT_TRUE(ReadIniStr(QStringLiteral("QALDB"), QStringLiteral("SOURCE"), s));
    EXPECT_EQ(s, QStringLiteral("OTHER"));
}

TEST_F(Settings, FileAndFolderAreOwnerOnly)
{
    ASSERT_TRUE(EnsureAppFolder());
    WriteIniStr(QStringLiteral("QALDB"), QStringLiteral("PASS"), QStringLiteral("secret"));
    // The settings file gets owner read, but no group or other read or write, even though it holds
    // a password.
    const auto filePerms = QFileInfo(IniFileName()).permissions();
    EXPECT_TRUE(filePerms.testFlag(QFileDevice::ReadOwner));
    EXPECT_FALSE(filePerms & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup |
                              QFileDevice::WriteOther));
    const auto dirPerms = QFileInfo(gstrAppPath).permissions();
    // The folder denies group and other read and other execute.
    EXPECT_FALSE(dirPerms & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::ExeOther));
}

TEST_F(Settings, WriteWithoutFolderFails)
{
    // EnsureAppFolder was never called in this test, so the write throws instead of returning
    // false.
    EXPECT_THROW(WriteIniStr(QStringLiteral("QALDB"), QStringLiteral("SOURCE"), QStringLiteral("x")),
                 std::runtime_error);
}

TEST(Cp932, RoundTripAndUnencodableCharacter)
{
    // Mixed kanji, a circled digit and half-width kana, all of which exist in CP932.
    const QString text = QStringLiteral("髙﨑 ①重症度");
    const codec::EncodeResult r = codec::linesToCp932({text, QStringLiteral("ｱｲｳ,\"x\"")});
    ASSERT_TRUE(r.ok);
    // Lines end with CRLF in the written bytes.
    EXPECT_TRUE(r.bytes.contains("\r\n"));
    QStringList lines;
    ASSERT_TRUE(codec::cp932ToLines(r.bytes, lines));
    EXPECT_EQ(lines, (QStringList{text, QStringLiteral("ｱｲｳ,\"x\"")}));

    // The emoji has no CP932 form, so ok is false and badChars names exactly that character.
    const codec::EncodeResult bad = codec::toCp932(QStringLiteral("患者😀名"));
    EXPECT_FALSE(bad.ok);
    EXPECT_EQ(bad.badChars, QStringLiteral("😀"));

    QString out;
    // A truncated one-byte input makes decoding report false.
    EXPECT_FALSE(codec::fromCp932(QByteArray("\x81", 1), out));
}

// Pairs of cases show each JIS-style character and its Windows counterpart giving the same bytes,
// so either form is written the Windows way.
TEST(Cp932, JisFormsAreWrittenAsWindowsWritesThem)
{
    struct Case {
        const char *name;
        QString text;
        QByteArray bytes;  // as written, without the line end
    };
    const Case cases[] = {
        {"wave dash", QStringLiteral("10時\u301C12時"), QByteArray("\x31\x30\x8E\x9E\x81\x60\x31\x32\x8E\x9E")},
        {"fullwidth tilde unchanged", QStringLiteral("\uFF5E"), QByteArray("\x81\x60")},
        {"double vertical line", QStringLiteral("\u2016"), QByteArray("\x81\x61")},
        {"parallel to unchanged", QStringLiteral("\u2225"), QByteArray("\x81\x61")},
        {"minus sign", QStringLiteral("\u2212"), QByteArray("\x81\x7C")},
        {"fullwidth hyphen-minus unchanged", QStringLiteral("\uFF0D"), QByteArray("\x81\x7C")},
        {"em dash", QStringLiteral("\u2014"), QByteArray("\x81\x5C")},
        {"horizontal bar unchanged", QStringLiteral("\u2015"), QByteArray("\x81\x5C")},
        {"cent sign", QStringLiteral("\u00A2"), QByteArray("\x81\x91")},
        {"pound sign", QStringLiteral("\u00A3"), QByteArray("\x81\x92")},
        {"not sign", QStringLiteral("\u00AC"), QByteArray("\x81\xCA")},
        {"all in one remark", QStringLiteral("\u2212\u2014\u2016\u301C\u00A2\u00A3\u00AC"),
         QByteArray("\x81\x7C\x81\x5C\x81\x61\x81\x60\x81\x91\x81\x92\x81\xCA")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A single line, so the expected bytes get "\r\n" appended.
        const codec::EncodeResult r = codec::linesToCp932({c.text});
        EXPECT_TRUE(r.ok);
        EXPECT_EQ(r.badChars, QString());
        // Compared as spaced hex, so a mismatch prints readable bytes.
        EXPECT_EQ(r.bytes.toHex(' '), (c.bytes + "\r\n").toHex(' '));
    }

    // A character without a counterpart still fails the whole text, named alone.
    const codec::EncodeResult bad = codec::linesToCp932({QStringLiteral("\u301C\u00A6\u2212")});
    EXPECT_FALSE(bad.ok);
    EXPECT_EQ(bad.badChars, QStringLiteral("\u00A6"));
}
