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

class QPushButton;
class TplPrev;
class UiScript;

#include "Golden.h"

namespace reports3 {

using reports::dumpDocument;
using reports::matchesGolden;
using reports::readGolden;
using testsupport::Stay;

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
    // A screen's two outputs: the CSV button writes the file named in the save
    // dialog with the bytes of the golden file `golden` and says so once,
    // captioned `csvCaption`; the print button shows one A4 preview titled
    // `title` in orientation `o`. Clears `ui` first.
    void expectOutputs(UiScript &ui, QPushButton *csv, QPushButton *print, const QString &csvCaption,
                       const QString &golden, const QString &title, print::Orientation o);
    // One int field of every row, in order.
    template <class Row, class Owner>
    static QList<int> fieldOf(const QList<Row> &rows, int Owner::*field)
    {
        QList<int> out;
        for (const Row &r : rows)
            out << r.*field;
        return out;
    }
    QTemporaryDir dir;
};

}  // namespace reports3
