#pragma once
// Stays, patients and wards for the patient lists: stretches written as the
// admission, transfer and discharge inputs write them (a transfer closes the
// old stretch one second before the new one; a death is DKBN 1 with ZAIKBN
// 990), with the columns these lists show.

#include "CoreDbTest.h"
#include "Seed.h"

#include "print/Document.h"
#include "print/plSetPrinter.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>

class TplPrev;

namespace reports3 {

class ListTest : public testsupport::CoreDbTest {
protected:
    // Two wards with rooms, two departments.
    void seedMasters();
    // A patient's current version.
    void patient(int ID, const QString &NAME, const QString &KANA, int SEX, const QString &BIRTH);
    // A stretch, then the columns the seed does not write.
    void stretch(const testsupport::Stay &s, int ZAIKBN = 0, int DKBN = 0, int JRIYU = 0,
                 const QString &BIKO = QString());
    // The bytes the report's CSV writer puts in a file (CP932, CR LF).
    QByteArray csvBytes(const QStringList &lines);
    // The pages `draw` records on A4 in the orientation.
    print::Document pages(TPrinterOrientation o, const std::function<void(TplPrev &)> &draw);
    QTemporaryDir dir;
};

}  // namespace reports3
