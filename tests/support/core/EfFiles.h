#pragma once
// EF files for tests and benchmarks: lines of the E and F files of the DPC
// data set built from the fields the import reads (the others filled as a
// claim system writes them, a Japanese name among them), written as the
// claim systems do: tab-separated, CP932, CR LF.

#include <QDate>
#include <QString>
#include <QStringList>

namespace testsupport {

// One act (E line) or act detail (F line).
struct EfAct {
    qint64 dataId = 0;                        // データ識別番号
    QString tai = QStringLiteral("00000000");  // 退院年月日
    QString nyu = QStringLiteral("20240601");  // 入院年月日
    int dtkbn = 30;                           // データ区分
    int seqno = 1;                            // 順序番号
    qint64 rdcd = 0;                          // レセプト電算コード
    QDate day;                                // 実施年月日 (E lines)
    QString name = QStringLiteral("処置行為");  // 診療行為名称
};

// Columns of a line of each file.
inline constexpr int kEfEColumns = 30;
inline constexpr int kEfFColumns = 24;

// A line of the E file (execution date in column 17, code in 7).
QString efELine(const EfAct &a);
// A line of the F file (code in column 8).
QString efFLine(const EfAct &a);
// Writes the lines as CP932 with CR LF; false when it cannot.
bool writeEfFile(const QString &path, const QStringList &lines);

}  // namespace testsupport
