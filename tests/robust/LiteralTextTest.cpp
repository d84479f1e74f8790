// Text that looks like SQL or markup, typed into the free-text fields that
// are saved, is stored and shown exactly as typed.

#include "../save/SaveFixture.h"
#include "FrmMntByotoU.h"
#include "FrmMntKaU.h"
#include "KanjaStore.h"
#include "ui/Ui.h"
#include "widgets/NumberEdit.h"

#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <functional>

using namespace savetest;

namespace {

// Each text fits the narrowest field (24 characters).
const QString kTexts[] = {
    QStringLiteral("x'); DROP TABLE M_KA;--"),
    QStringLiteral("<b>太</b><img src=a>"),
    QStringLiteral(":KANM ? $1 \\' \" --"),
    QStringLiteral("$$;SELECT 1;$$ %s %d"),
    QStringLiteral("&lt;&amp; <!-- -->"),
};

// Adds two helpers on top of the hand-entry fixture: one reads a single stored value, the other
// saves a name through a master screen and reads it back both from its table and from the screen's
// list.
class LiteralTextTest : public HandEntryTest {
protected:
    // Returns the first value of the query as text, so any column type can be compared with the
    // typed string.
    QString stored(const QString &sql) { return scalar(sql); }

    // A master screen's name saved under code 70 + n; what the table holds
    // and what its list shows.
    template <class TForm>
    std::pair<QString, QString> masterName(int n, const QString &text, const QString &table, const QString &key,
                                           const QString &column, const std::function<void(TForm &)> &more = {})
    {
        // The form is shown and pending events are processed before any field is set, so work the
        // form queues when it appears has already run.
        TForm f;
        f.show();
        QCoreApplication::processEvents();
        // Each text index gets its own code, e.g. n = 2 saves under 72; the five texts land on
        // codes 70 to 74, which the count at the end of the test relies on.
        f.nedtCD->setValue(70 + n);
        f.edtName->setText(text);
        // Lets a caller fill fields a particular screen also needs, such as the department's short
        // name.
        if (more)
            more(f);
        // Queues a yes for the confirmation that the insert is expected to ask, so the save goes
        // ahead without a real dialog.
        ui->answers.enqueue(true);
        f.bbtnInsertClick();
        // Moves the list to the saved code so the current record of the grid is the row just
        // written.
        f.LocateCode(70 + n);
        const db::Dataset &d = f.dbgMei->dataset();
        const int r = f.dbgMei->currentRecNo();
        // With no current record the shown value stays empty, which fails the comparison instead
        // of reading outside the dataset.
        const QString shown = r >= 0 && r < d.recordCount() ? d.value(r, column).toString() : QString();
        // Only the table, key and numeric code are spliced into this query; the typed text is
        // compared afterwards and never placed in SQL here.
        return {stored(QStringLiteral("SELECT \"%1\" FROM \"RIV2\".\"%2\" WHERE \"%3\" = %4").arg(column, table, key).arg(70 + n)),
                shown};
    }
};

TEST_F(LiteralTextTest, StoredAndShownAsTyped)
{
    // Pairs a label for the trace with a function that saves one text under index n and returns
    // what the table holds and what the screen shows.
    struct Field {
        const char *name;
        std::function<std::pair<QString, QString>(int, const QString &)> saveAndRead;  // stored, shown
    };
    const Field fields[] = {
        {"department name",
         [&](int n, const QString &t) {
             // The department screen also gets a short name, the extra field filled through the
             // callback.
             return masterName<TFrmMntKa>(n, t, QStringLiteral("M_KA"), QStringLiteral("KACD"), QStringLiteral("KANM"),
                                          [](TFrmMntKa &f) { f.edtRName->setText(QStringLiteral("科")); });
         }},
        {"ward name",
         [&](int n, const QString &t) {
             return masterName<TFrmMntByoto>(n, t, QStringLiteral("M_BYOTO"), QStringLiteral("BYOCD"), QStringLiteral("BYONM"));
         }},
        {"patient name and note",
         [&](int n, const QString &t) {
             // The patient is saved through the store call rather than a screen; the note gets the
             // text twice, up to 48 characters, and is checked separately below.
             people::TPersonInput in;
             in.code = 700 + n;
             in.kana = QStringLiteral("かな");
             in.name = t;
             in.birth = QDate(1950, 1, 2);
             in.BIKO = t + t;
             EXPECT_EQ(kanja::SavePatient(conn(), in, QStringLiteral("admin")), kanja::TWrite::Done);
             db::Dataset row;
             // The row read here stands in for what the screen would display: its NAME is returned
             // as the shown value.
             people::FindCurrentPerson(conn(), people::kPatients, 700 + n, &row);
             EXPECT_EQ(row.value(0, QStringLiteral("BIKO")).toString(), t + t);
             return std::make_pair(stored(QStringLiteral("SELECT \"NAME\" FROM \"RIV2\".\"M_KANJA\" WHERE \"ID\" = %1 AND \"ACTKBN\" = 1")
                                              .arg(700 + n)),
                                   row.value(0, QStringLiteral("NAME")).toString());
         }},
        {"judgement basis text",
         [&](int n, const QString &t) {
             // Each text uses its own day (June 1 to 5), so the five entries do not collide.
             auto f = entry(10, QDate(2025, 6, 1 + n), 0, QStringLiteral("09:30"));
             choose(*f, 1, 1, 2);
             f->basisCombo(1)->setEditText(t);
             f->bbtnUpdateClick();
             EXPECT_EQ(f->result(), QDialog::Accepted) << allTexts().toStdString();
             // The entry is reopened by its number in a fresh form, so the shown text comes from
             // the database rather than the edit that was typed into.
             const int no = f->FintINPKNO;
             auto again = openForm(10, no, QDate(2025, 6, 1 + n), 0);
             return std::make_pair(stored(QStringLiteral("SELECT \"B02\" FROM \"RIV2\".\"D_INPDTK\" WHERE \"INPKNO\" = %1").arg(no)),
                                   again->basisCombo(1)->currentText());
         }},
    };
    for (const Field &fld : fields) {
        for (int n = 0; n < int(std::size(kTexts)); ++n) {
            SCOPED_TRACE(std::string(fld.name) + " / " + kTexts[n].toStdString());
            // Messages from the previous field or text are cleared so a failure message is not
            // carried into the next check.
            ui->clear();
            const auto [inTable, onScreen] = fld.saveAndRead(n, kTexts[n]);
            EXPECT_EQ(inTable, kTexts[n]);
            EXPECT_EQ(onScreen, kTexts[n]);
        }
    }
    // Nothing else was touched by the texts.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM \"RIV2\".\"M_KA\" WHERE \"KACD\" >= 70")), 5);
    // The ward table holds six rows in all, so the saves added exactly their own rows and nothing
    // was removed.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM \"RIV2\".\"M_BYOTO\"")), 6);
}

// The markup name is written straight into the table so the screen reads it as stored; every label
// must be plain text, and at least one must show the raw string.
TEST_F(LiteralTextTest, LabelsAndMessagesShowMarkupAsText)
{
    exec(QStringLiteral("UPDATE \"RIV2\".\"M_KANJA\" SET \"NAME\" = '<b>山田</b><img src=x>' WHERE \"ID\" = 1"));
    auto f = entry(10, QDate(2025, 6, 1), 0, QStringLiteral("09:30"));
    bool named = false;
    for (QLabel *l : f->findChildren<QLabel *>()) {
        EXPECT_EQ(l->textFormat(), Qt::PlainText) << l->objectName().toStdString();
        named = named || l->text().contains(QStringLiteral("<b>山田</b><img src=x>"));
    }
    EXPECT_TRUE(named);
    // A confirmation box built with markup in its message must also use plain text format.
    auto box = Ui::createMessageBox(Ui::Kind::Confirmation, QStringLiteral("RIV2"),
                                    QStringLiteral("<b>山田</b>を削除します。\r\nよろしいですか？"), nullptr);
    EXPECT_EQ(box->textFormat(), Qt::PlainText);
}

}  // namespace
