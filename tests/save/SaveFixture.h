#pragma once
// Saving through the input form: a patient with a stay and a form ready to
// save, plus counting helpers.

#include "../inpform/EvalFixture.h"

#include <QPushButton>

namespace savetest {

using namespace evaltest;

class SaveTest : public EvalDbTest {
protected:
    void SetUp() override
    {
        EvalDbTest::SetUp();
        addPatient(1);
        addPatient(2, QStringLiteral("鈴木　花子"));
    }

    // A new entry with every item at position 0 and the given time.
    std::unique_ptr<TFrmInpHyouka> entry(int ntkno, const QDate &day, int kind, const QString &time = QString(),
                                         int inpkno = 0)
    {
        auto f = openForm(ntkno, inpkno, day, kind);
        if (inpkno == 0)
            chooseAllZero(*f);
        if (!time.isEmpty())
            f->pdeNtim->setTime(QTime::fromString(time, QStringLiteral("HH:mm")));
        return f;
    }

    int rows(const QString &table, const QString &where = QStringLiteral("TRUE"))
    {
        return count(QStringLiteral("SELECT count(*) FROM \"RIV2\".\"%1\" WHERE %2").arg(table, where));
    }

    QString allTexts() const { return ui->texts().join(QLatin1Char('|')); }
};

// Stay 10 of patient 1 from 2024-10-01 10:00, and hand entry, so that every
// page of the form takes clicks.
class HandEntryTest : public SaveTest {
protected:
    void SetUp() override
    {
        SaveTest::SetUp();
        addStay(10, 1, 0, at(2024, 10, 1, 10, 0));
        setSystem(310, QStringLiteral("\"NUM1\" = 0, \"NUM2\" = 1"));
    }
};

}  // namespace savetest
