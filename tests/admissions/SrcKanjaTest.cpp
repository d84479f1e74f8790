// Patient search: filters as typed parameters, current patients only, the
// OK button and the choice, sorting kept over a later search.

#include "FrmSrcKanjaU.h"
#include "StayFixture.h"
#include "widgets/DBGridEx.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace staytest;

namespace {

// Adds patient 3 with a quote in the kana, both phone numbers and both address lines, a retired
// version (RNO 0, ACTKBN 0) of 3 and a deleted patient 4 with the same kana; neither extra row may
// be found.
class SrcKanjaTest : public StayDbTest {
protected:
    void SetUp() override
    {
        StayDbTest::SetUp();
        testsupport::insertRow(conn(), "M_KANJA",
                               {{"ID", 3}, {"RNO", 1}, {"ACTKBN", 1}, {"KANA", "オ'ハラ"}, {"NAME", "小原"}, {"SEX", 1},
                                {"BIRTH", "1970-01-02"}, {"TEL", "03-1111-2222"}, {"KEITAI", "090-5555-6666"},
                                {"ADR1", "東京都"}, {"ADR2", "港区"}, {"DELKBN", 0}});
        // retired version and a deleted patient
        testsupport::insertRow(conn(), "M_KANJA",
                               {{"ID", 3}, {"RNO", 0}, {"ACTKBN", 0}, {"KANA", "オ'ハラ"}, {"NAME", "旧"}, {"DELKBN", 0}});
        testsupport::insertRow(conn(), "M_KANJA",
                               {{"ID", 4}, {"RNO", 1}, {"ACTKBN", 1}, {"KANA", "オ'ハラ"}, {"NAME", "削除"}, {"DELKBN", 1}});
    }

    // Sorts by ID ascending, so the comparisons do not depend on the order the search returns.
    QList<int> ids(const TPatientFilter &f)
    {
        db::Dataset d = SearchPatientRows(f);
        d.sortBy(QStringLiteral("ID"), true);
        QList<int> r;
        for (d.first(); !d.eof(); d.next())
            r << d.asInt(QStringLiteral("ID"));
        return r;
    }
};

}  // namespace

// Each case sets one field of the filter; "港区" is only in ADR2 and finds nothing, which shows the
// address filter reads ADR1 alone.
TEST_F(SrcKanjaTest, Filters)
{
    struct Case {
        const char *name;
        TPatientFilter f;
        QList<int> expected;
    };
    // Each helper builds a filter with only that one field set.
    auto kana = [](const QString &s) { TPatientFilter f; f.kana = s; return f; };
    auto tel = [](const QString &s) { TPatientFilter f; f.tel = s; return f; };
    auto adr = [](const QString &s) { TPatientFilter f; f.adr = s; return f; };
    TPatientFilter women;
    women.sex = 2;
    TPatientFilter born;
    born.useBirth = true;
    born.birth = QDate(1960, 6, 15);
    const Case cases[] = {
        {"no filter: every current patient", TPatientFilter(), {1, 2, 3}},
        {"quote in the kana", kana(QStringLiteral("オ'ハ")), {3}},
        {"blanks around the kana are cut", kana(QStringLiteral(" ハラ\t")), {3}},
        {"only blanks: no filter", kana(QStringLiteral("   ")), {1, 2, 3}},
        {"mobile number", tel(QStringLiteral("5555")), {3}},
        {"telephone number", tel(QStringLiteral("1111")), {3}},
        {"first address line only", adr(QStringLiteral("港区")), {}},
        {"address", adr(QStringLiteral("東京")), {3}},
        {"sex", women, {2, 3}},
        {"birth date", born, {2}},
    };
    for (const Case &k : cases)
        EXPECT_EQ(ids(k.f), k.expected) << k.name;
}

// The ADR column joins ADR1 and ADR2; the kana "オ'" finds one row, since patient 4 is deleted and
// the RNO 0 row is retired.
TEST_F(SrcKanjaTest, AddressJoinsBothLines)
{
    TPatientFilter f;
    f.kana = QStringLiteral("オ'");
    const db::Dataset d = SearchPatientRows(f);
    ASSERT_EQ(d.recordCount(), 1);
    EXPECT_EQ(d.value(0, QStringLiteral("ADR")).toString(), QStringLiteral("東京都港区"));
}

// The grid is empty on showing, a search without matches disables OK, and calling the OK handler
// directly neither sets a result nor closes the form.
TEST_F(SrcKanjaTest, EmptyResultDisablesOkAndChoosingDoesNothing)
{
    TFrmSrcKanja f;
    f.show();
    EXPECT_EQ(f.dbgMei->dataset().recordCount(), 0);
    f.edtName->setText(QStringLiteral("ナイ"));
    f.bbtnSrc->click();
    EXPECT_FALSE(f.bbtnOk->isEnabled());
    f.bbtnOkClick();
    EXPECT_EQ(f.result(), 0);
    EXPECT_TRUE(f.isVisible());
}

// The first search lists ID 1 first; Return on the second row accepts the dialog with FintID 2.
TEST_F(SrcKanjaTest, EnterInTheGridChoosesTheRow)
{
    TFrmSrcKanja f;
    f.show();
    f.bbtnSrc->click();
    ASSERT_TRUE(f.bbtnOk->isEnabled());
    EXPECT_EQ(f.dbgMei->dataset().value(0, QStringLiteral("ID")).toInt(), 1);  // by number
    f.dbgMei->setCurrentRecNo(1);
    f.dbgMei->setFocus();
    QTest::keyClick(f.dbgMei, Qt::Key_Return);
    EXPECT_EQ(f.result(), QDialog::Accepted);
    EXPECT_EQ(f.FintID, 2);
}

// The first search sorts by ID ascending; clicking the ID title makes it descending, and a later
// search keeps that order and FSortAsc false.
TEST_F(SrcKanjaTest, LaterSearchKeepsTheTitleClickSort)
{
    TFrmSrcKanja f;
    f.show();
    f.bbtnSrc->click();
    f.dbgMeiTitleClick(0);  // ID again: descending
    EXPECT_EQ(f.dbgMei->dataset().value(0, QStringLiteral("ID")).toInt(), 3);
    f.bbtnSrc->click();
    EXPECT_EQ(f.dbgMei->dataset().value(0, QStringLiteral("ID")).toInt(), 3);
    EXPECT_FALSE(f.FSortAsc);
}

// ui->onModal drives the modal search: Cancel returns false and leaves id at 77, while OK on the
// first row returns true and sets id to 1.
TEST_F(SrcKanjaTest, CancelLeavesNoChoice)
{
    ui->onModal = [](QDialog *d) {
        auto *s = qobject_cast<TFrmSrcKanja *>(d);
        s->bbtnSrc->click();
        s->bbtnCancel->click();
        return s->result();
    };
    int id = 77;
    EXPECT_FALSE(ChoosePatient(nullptr, id));
    EXPECT_EQ(id, 77);
    ui->onModal = [](QDialog *d) {
        auto *s = qobject_cast<TFrmSrcKanja *>(d);
        s->bbtnSrc->click();
        s->bbtnOkClick();
        return s->result();
    };
    EXPECT_TRUE(ChoosePatient(nullptr, id));
    EXPECT_EQ(id, 1);
}
