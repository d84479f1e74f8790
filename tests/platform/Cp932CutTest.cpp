// Texts cut to a number of CP932 bytes never end inside a character.

#include "Codec.h"

#include <gtest/gtest.h>

namespace {

TEST(CutToCp932Bytes, KeepsWholeCharacters)
{
    struct Case {
        const char *text;
        int bytes;
        const char *kept;
    } cases[] = {
        {"abc", 5, "abc"},
        {"abcdef", 3, "abc"},
        {"山田太郎", 8, "山田太郎"},
        {"山田太郎", 7, "山田太"},     // the fourth would need bytes 7 and 8
        {"a山田", 2, "a"},
        {"a山田", 3, "a山"},
        {"ｱｲｳ", 2, "ｱｲ"},             // half-width katakana: one byte each
        {"①髙﨑", 6, "①髙﨑"},          // NEC and IBM extensions are two bytes
        {"😀ab", 3, "😀a"},           // outside CP932: counted as two bytes
        {"abc", 0, ""},
        {"", 4, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(codec::cutToCp932Bytes(QString::fromUtf8(c.text), c.bytes), QString::fromUtf8(c.kept))
            << c.text << " / " << c.bytes;
}

TEST(CutToCp932Bytes, FiftyBytesOfALongName)
{
    const QString name = QStringLiteral("a") + QString(30, QChar(0x5C71));  // "a" + 30 × 山
    const QString cut = codec::cutToCp932Bytes(name, 50);
    EXPECT_EQ(cut.size(), 25);  // 1 + 24 × 2 = 49; a 25th 山 would make 51
    EXPECT_EQ(codec::toCp932(cut).bytes.size(), 49);
}

}  // namespace
