/*
 * Builds E and F lines as lists of fields joined by tabs. common() fills the six leading fields
 * both files share, and each line builder fills the rest with fixed values or the act's.
 * writeEfFile encodes the lines to CP932 and writes them over the file.
 */
#include "EfFiles.h"

#include "Codec.h"

#include <QFile>

namespace testsupport {

namespace {

QStringList common(const EfAct &a, int columns)
{
    // Starts with `columns` empty strings, so fields left unset join as empty columns between
    // tabs.
    QStringList f(columns);
    f[0] = QStringLiteral("123456789");  // 施設コード
    f[1] = QString::number(a.dataId);
    f[2] = a.tai;
    f[3] = a.nyu;
    f[4] = QString::number(a.dtkbn);
    f[5] = QString::number(a.seqno);
    return f;
}

}  // namespace

QString efELine(const EfAct &a)
{
    QStringList f = common(a, kEfEColumns);
    f[6] = QStringLiteral("0");                     // 病院点数マスタコード
    f[7] = QString::number(a.rdcd);
    f[8] = QStringLiteral("J000");                  // 解釈番号
    f[9] = a.name;
    f[10] = QStringLiteral("100");                  // 行為点数
    f[14] = QStringLiteral("1");                    // 行為回数
    f[15] = QStringLiteral("06139999");             // 保険者番号
    f[16] = QStringLiteral("1112");                 // レセプト種別
    // The execution date as yyyyMMdd; an invalid QDate gives an empty field.
    f[17] = a.day.toString(QStringLiteral("yyyyMMdd"));
    f[18] = QStringLiteral("1");
    f[19] = QStringLiteral("010");
    f[20] = QStringLiteral("D0001");
    f[21] = QStringLiteral("3F");
    f[22] = QStringLiteral("0");
    f[23] = QStringLiteral("1");
    return f.join(QLatin1Char('\t'));
}

QString efFLine(const EfAct &a)
{
    QStringList f = common(a, kEfFColumns);
    f[6] = QStringLiteral("1");                     // 行為明細番号
    f[7] = QStringLiteral("0");
    f[8] = QString::number(a.rdcd);
    f[9] = QStringLiteral("J000");
    f[10] = a.name;
    f[11] = QStringLiteral("1.000");                // 使用量
    f[12] = QStringLiteral("0");
    f[13] = QStringLiteral("100");
    f[14] = QStringLiteral("1");
    return f.join(QLatin1Char('\t'));
}

bool writeEfFile(const QString &path, const QStringList &lines)
{
    const codec::EncodeResult r = codec::linesToCp932(lines);
    if (!r.ok)
        return false;
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // False on an encoding failure, a file that will not open, or a short write.
    return f.write(r.bytes) == r.bytes.size();
}

}  // namespace testsupport
