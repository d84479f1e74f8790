#pragma once
// Wards, patients, stays, units and evaluations for the ward screens' tests.

#include "CoreDbTest.h"
#include "Seed.h"
#include "WardSheetKit.h"
#include "print/Document.h"
#include "ui/Ui.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace wardstest {

using testsupport::Stay;
using testsupport::UnitRow;

class WardsTest : public testsupport::CoreDbTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Ward 1 "回復病棟" (rooms 101, 102), ward 2 "ケア病棟" (room 201),
    // ward 3 "一般病棟" (room 301); departments 1 and 2; closing date 2000-01-01.
    void organisation();
    void patient(int ID, const QString &kana, const QString &name, int sex = 0,
                 const QString &birth = QStringLiteral("1950-04-01"));
    void stay(const Stay &s) { testsupport::insertStay(conn(), s); }
    void units(const UnitRow &u) { testsupport::insertUnitRow(conn(), u); }
    // An evaluation of kind `BKSYU` on the stay row; items as "A01=2,B06=1".
    int evaluation(int NTKNO, int BKSYU, const QString &ndtm, int ACTKBN = 1, const QString &items = QString());
    int placeholder(int NTKNO, int BKSYU, const QString &day, int NKBN = 1);
    void closingDate(const QString &day);
    // Rows of D_INPTANI as "INPKNO/RNO/NTKNO/NKBN/BKSYU/day/TAN1..TAN5", by key.
    QStringList unitRows();
    // Day text relative to the server's today.
    QString day(int offset) const { return today.addDays(offset).toString(QStringLiteral("yyyy-MM-dd")); }
    QString at(int offset, const char *time) const { return day(offset) + QLatin1Char(' ') + QLatin1String(time); }

    static QDate d(const char *iso) { return QDate::fromString(QString::fromLatin1(iso), Qt::ISODate); }
    // Prints a ward form for the period; the preview's document, or null
    // when nothing was printed.
    std::shared_ptr<const print::Document> printed(TFrmWardSheet &f, const char *from, const char *to);

    QDate today;
    UiScript ui;
};

}  // namespace wardstest
