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
        qputenv("XDG_CONFIG_HOME", dir.path().toLocal8Bit());
        InitAppPath();
    }
    QTemporaryDir dir;
};
}  // namespace

TEST_F(Settings, MissingFileMissingKeyAndNonNumber)
{
    int n = 7;
    QString s = QStringLiteral("keep");
    EXPECT_FALSE(ReadIniInt(QStringLiteral("QALDB"), QStringLiteral("X"), n));
    EXPECT_FALSE(ReadIniStr(QStringLiteral("QALDB"), QStringLiteral("SOURCE"), s));
    EXPECT_EQ(n, 7);
    EXPECT_EQ(s, QStringLiteral("keep"));

    ASSERT_TRUE(EnsureAppFolder());
    EXPECT_TRUE(gstrAppPath.endsWith(QStringLiteral("/RIV2/")));
    EXPECT_TRUE(WriteIniStr(QStringLiteral("QALDB"), QStringLiteral("SOURCE"), QStringLiteral(" RIV2 ")));
    EXPECT_TRUE(WriteIniStr(QStringLiteral("MAINSELECT"), QStringLiteral("BYOCD"), QStringLiteral("abc")));
    EXPECT_TRUE(WriteIniInt(QStringLiteral("QALDB"), QStringLiteral("N"), 42));

    EXPECT_TRUE(ReadIniStr(QStringLiteral("QALDB"), QStringLiteral("SOURCE"), s));
    EXPECT_EQ(s, QStringLiteral(" RIV2 "));
    EXPECT_TRUE(ReadIniStr(QStringLiteral("QALDB"), QStringLiteral("PASS"), s));
    EXPECT_EQ(s, QString());
    EXPECT_TRUE(ReadIniInt(QStringLiteral("QALDB"), QStringLiteral("N"), n));
    EXPECT_EQ(n, 42);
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
    const auto filePerms = QFileInfo(IniFileName()).permissions();
    EXPECT_TRUE(filePerms.testFlag(QFileDevice::ReadOwner));
    EXPECT_FALSE(filePerms & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup |
                              QFileDevice::WriteOther));
    const auto dirPerms = QFileInfo(gstrAppPath).permissions();
    EXPECT_FALSE(dirPerms & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::ExeOther));
}

TEST_F(Settings, WriteWithoutFolderFails)
{
    EXPECT_THROW(WriteIniStr(QStringLiteral("QALDB"), QStringLiteral("SOURCE"), QStringLiteral("x")),
                 std::runtime_error);
}

TEST(Cp932, RoundTripAndUnencodableCharacter)
{
    const QString text = QStringLiteral("髙﨑 ①重症度");
    const codec::EncodeResult r = codec::linesToCp932({text, QStringLiteral("ｱｲｳ,\"x\"")});
    ASSERT_TRUE(r.ok);
    EXPECT_TRUE(r.bytes.contains("\r\n"));
    QStringList lines;
    ASSERT_TRUE(codec::cp932ToLines(r.bytes, lines));
    EXPECT_EQ(lines, (QStringList{text, QStringLiteral("ｱｲｳ,\"x\"")}));

    const codec::EncodeResult bad = codec::toCp932(QStringLiteral("患者😀名"));
    EXPECT_FALSE(bad.ok);
    EXPECT_EQ(bad.badChars, QStringLiteral("😀"));

    QString out;
    EXPECT_FALSE(codec::fromCp932(QByteArray("\x81", 1), out));
}
