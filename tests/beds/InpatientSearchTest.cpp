// In-patient location search: the moment, the address with a missing part,
// LIKE texts as parameters, blank fields, and the stay history of a row.

#include "BedsFixture.h"

#include "FrmDispInfoU.h"
#include "FrmReportDlgU.h"
#include "FrmSrcNkanjaU.h"
#include "widgets/NumberEdit.h"
#include "widgets/plDateEdit.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimeEdit>

namespace bedstest {
namespace {

using testsupport::Stay;

// Builds two wards with one room each and three patients whose addresses cover a missing first
// part, a missing second part and both parts present. Each test opens the search screen on
// 2024-06-10 and then varies the time and the fields.
class InpatientSearchTest : public BedsTest {
protected:
    void SetUp() override
    {
        BedsTest::SetUp();
        ward(1, QStringLiteral("東病棟"));
        ward(2, QStringLiteral("西病棟"));
        room(1, 101, QStringLiteral("101号"));
        room(2, 201, QStringLiteral("201号"));
        testsupport::insertPatient(conn(), 11, QStringLiteral("オニール"), QStringLiteral("患者一"));
        // Patient 12's kana contains an apostrophe, so a search text with one must be matched
        // literally.
        testsupport::insertPatient(conn(), 12, QStringLiteral("オ'ニール"), QStringLiteral("患者二"));
        testsupport::insertPatient(conn(), 13, QStringLiteral("サトウ"), QStringLiteral("患者三"));
        exec(QStringLiteral("UPDATE \"RIV2\".\"M_KANJA\" SET \"ADR1\" = '東京都', \"ADR2\" = NULL WHERE \"ID\" = 11"));
        exec(QStringLiteral("UPDATE \"RIV2\".\"M_KANJA\" SET \"ADR1\" = NULL, \"ADR2\" = '港区' WHERE \"ID\" = 12"));
        exec(QStringLiteral("UPDATE \"RIV2\".\"M_KANJA\" SET \"ADR1\" = '大阪府', \"ADR2\" = '北区', \"SEX\" = 1 WHERE \"ID\" = 13"));
        // Patient 11 discharged at 10:00; 12 moved from ward 1 to ward 2 at 10:00; 13 excluded, still in.
        stay(Stay(1, 11, at("2024-06-01 08:00:00")).at(1, 101).ends(at("2024-06-10 10:00:00"), 1));
        stay(Stay(2, 12, at("2024-06-01 08:00:00")).at(1, 101).ends(at("2024-06-10 10:00:00"), 2));
        stay(Stay(3, 12, at("2024-06-10 10:00:00")).at(2, 201).chain(2));
        // Ward 2 with room 0 gives a row with an empty room name, as in the expected
        // 13/西病棟//大阪府北区.
        stay(Stay(4, 13, at("2024-06-01 08:00:00")).at(2, 0).excluded());  // no room
    }
    void TearDown() override
    {
        f.reset();
        BedsTest::TearDown();
    }
    TFrmSrcNkanja *open()
    {
        f = std::make_unique<TFrmSrcNkanja>();
        f->show();
        settle();
        f->pdeSrcDtm->setDate(QDate(2024, 6, 10));
        return f.get();
    }
    // "ID/ward/room/address" of the rows, by stay.
    QString found(const QTime &t, const QString &kana = QString(), const QString &adr = QString())
    {
        f->tmeSrcTim->setTime(t);
        f->edtName->setText(kana);
        f->edtAdr->setText(adr);
        f->bbtnSrc->click();
        QStringList out;
        const db::Dataset &d = f->dbgMei->dataset();
        for (int r = 0; r < d.recordCount(); ++r)
            out << QStringLiteral("%1/%2/%3/%4")
                       .arg(d.value(r, QStringLiteral("ID")).toInt())
                       .arg(d.value(r, QStringLiteral("BYONM")).toString(), d.value(r, QStringLiteral("ROOMNM")).toString(),
                            d.value(r, QStringLiteral("ADR")).toString());
        // Sorting removes the grid's own order, so only which rows were found is compared; with no
        // rows the join gives an empty string.
        out.sort();
        return out.join(QLatin1Char(' '));
    }
    std::unique_ptr<TFrmSrcNkanja> f;
};

TEST_F(InpatientSearchTest, MomentAndTextConditions)
{
    open();
    struct Case {
        const char *name;
        QTime t;
        QString kana, adr;
        QString rows;
    };
    // At 10:00, patient 11's stretch ending then and both of 12's stretches still count, so 12
    // appears twice. By 10:01 only 12's ward-2 stretch and 13 remain. The address cases show the
    // two parts joined, with a NULL part taken as empty. The texts containing quotes are matched
    // as plain characters.
    const Case cases[] = {
        {"at the discharge and transfer moment", {10, 0}, {}, {},
         QStringLiteral("11/東病棟/101号/東京都 12/東病棟/101号/港区 12/西病棟/201号/港区 13/西病棟//大阪府北区")},
        {"a minute later", {10, 1}, {}, {}, QStringLiteral("12/西病棟/201号/港区 13/西病棟//大阪府北区")},
        {"blank fields add nothing", {10, 1}, QStringLiteral("  "), QStringLiteral(" "),
         QStringLiteral("12/西病棟/201号/港区 13/西病棟//大阪府北区")},
        {"apostrophe searched as typed", {10, 0}, QStringLiteral("オ'ニ"), {},
         QStringLiteral("12/東病棟/101号/港区 12/西病棟/201号/港区")},
        {"address whose first part is missing", {10, 1}, {}, QStringLiteral("港"), QStringLiteral("12/西病棟/201号/港区")},
        {"address across both parts", {10, 1}, {}, QStringLiteral("府北"), QStringLiteral("13/西病棟//大阪府北区")},
        {"address whose second part is missing", {10, 0}, {}, QStringLiteral("東京"),
         QStringLiteral("11/東病棟/101号/東京都")},
        {"quote cannot end the text", {10, 0}, QStringLiteral("' OR '1'='1"), {}, QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(found(c.t, c.kana, c.adr), c.rows);
    }
    // None of the searches raised a message box, including the ones whose text contains quotes.
    EXPECT_TRUE(ui.messages.isEmpty());
}

TEST_F(InpatientSearchTest, ConditionsOfWardSexAndNumber)
{
    open();
    // Index 2 is 西病棟, as the rows from ward 2 alone show; this ward choice stays set for the later
    // searches.
    f->cmbBYO->setCurrentIndex(2);
    EXPECT_EQ(found({10, 1}), QStringLiteral("12/西病棟/201号/港区 13/西病棟//大阪府北区"));
    // Sex item 2 leaves only patient 13, the one patient whose SEX was set to 1.
    f->rdgSex->setItemIndex(2);
    EXPECT_EQ(found({10, 1}), QStringLiteral("13/西病棟//大阪府北区"));
    f->rdgSex->setItemIndex(0);
    f->nedtID->setValue(12);
    EXPECT_EQ(found({10, 1}), QStringLiteral("12/西病棟/201号/港区"));
}

TEST_F(InpatientSearchTest, StayHistoryOfTheSelectedRow)
{
    open();
    int chain = -1;
    QString opened;
    // The modal hook records which dialog the detail button opens and, for the stay-history
    // dialog, the chain number it received.
    ui.onModal = [&](QDialog *d) {
        opened = d->objectName();
        if (auto *info = qobject_cast<TFrmDispInfo *>(d))
            chain = info->FintNNTKNO;
        return 0;
    };
    f->bbtnShosai->click();  // nothing listed yet
    EXPECT_TRUE(opened.isEmpty());
    f->nedtID->setValue(12);
    // With ID 12 at 10:01 only the ward-2 stretch is listed, so the dialog receives the value
    // passed to chain() for that stay.
    found({10, 1});
    f->bbtnShosai->click();
    EXPECT_EQ(chain, 2);
}

TEST_F(InpatientSearchTest, NoShownWardLeavesTheButtonsDisabled)
{
    // When every ward is hidden, the screen has no ward to offer. It reports this under its own
    // caption and disables both buttons.
    exec(QStringLiteral("UPDATE \"RIV2\".\"M_BYOTO\" SET \"DSPKBN\" = 1"));
    open();
    EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("病棟が登録されていません。\r\nまず病棟の登録をお願い致します。")});
    EXPECT_EQ(ui.messages.value(0).caption, QStringLiteral("入院患者所在検索"));
    EXPECT_FALSE(f->bbtnSrc->isEnabled());
    EXPECT_FALSE(f->bbtnShosai->isEnabled());
}

}  // namespace
}  // namespace bedstest
