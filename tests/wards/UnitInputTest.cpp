// The unit input: versions of D_INPTANI, the validation order of both modes,
// the leaving day, outing placeholders, the recall and the same-day transfer.

#include "FrmInpTaniU.h"
#include "UnitStore.h"
#include "WardsFixture.h"
#include "widgets/NumberEdit.h"
#include "widgets/plDateEdit.h"

#include <QLabel>
#include <QPushButton>

namespace wardstest {
namespace {

// Patient 1001 has two chained kind-4 stays, 10 and then 11. Stay 10 ends at 09:59:59 on day -2,
// stay 11 begins at 10:00 on day -2 and leaves today at 11:00, so day -2 is covered by both.
class UnitInputTest : public WardsTest {
protected:
    void SetUp() override
    {
        WardsTest::SetUp();
        patient(1001, QStringLiteral("りは たろう"), QStringLiteral("リハ太郎"));
        // Rehabilitation stretch from ten days ago, leaving two days ago by transfer
        // to a second rehabilitation ward row of the same chain.
        stay(Stay(10, 1001, at(-10, "10:00")).kind(4).at(1, 101).entry(1).ends(at(-2, "09:59:59"), 2));
        stay(Stay(11, 1001, at(-2, "10:00")).chain(10).kind(4).at(1, 102).ends(at(0, "11:00"), 1).exit());
    }

    // The mode, patient and date are set before show because the screen loads its patient and
    // units when shown.
    std::unique_ptr<TFrmInpTani> open(int FCKKBN, int id, const QString &d)
    {
        auto f = std::make_unique<TFrmInpTani>();
        f->FCKKBN = FCKKBN;
        f->FintID = id;
        f->FdtmDTE = QDate::fromString(d, Qt::ISODate);
        f->show();
        return f;
    }
    // Fills the five unit edits from TUnits, where index 0 is TAN1.
    void type(TFrmInpTani &f, const wards::TUnits &u)
    {
        for (int i = 0; i < 5; ++i)
            f.nedtTAN[i]->setValue(u[i]);
    }
    // Returns empty text when no message was shown.
    QString lastText() const { return ui.last() ? ui.last()->text : QString(); }
};

TEST_F(UnitInputTest, SavesVersionsAsTheUnitRowsAreNumbered)
{
    const QString d = day(-5);
    const QString n = d + QStringLiteral(" 00:00");
    struct Step {
        const char *name;
        wards::TUnits units;
        QStringList rows;
    } steps[] = {
        {"first save", {2, 3, 0, 0, 1}, {"1/1/10/1/4/" + n + "/2,3,0,0,1"}},
        {"unchanged writes nothing", {2, 3, 0, 0, 1}, {"1/1/10/1/4/" + n + "/2,3,0,0,1"}},
        {"a change is a new version",
         {2, 4, 0, 0, 1},
         {"1/1/10/2/4/" + n + "/2,3,0,0,1", "1/2/10/1/4/" + n + "/2,4,0,0,1"}},
        {"zeros delete the current row",
         {0, 0, 0, 0, 0},
         {"1/1/10/2/4/" + n + "/2,3,0,0,1", "1/2/10/3/4/" + n + "/2,4,0,0,1"}},
        {"zeros without a current row write nothing",
         {0, 0, 0, 0, 0},
         {"1/1/10/2/4/" + n + "/2,3,0,0,1", "1/2/10/3/4/" + n + "/2,4,0,0,1"}},
    };
    auto f = open(1, 1001, d);
    for (const Step &s : steps) {
        ui.clear();
        type(*f, s.units);
        f->bbtnUpdate->click();
        EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("更新しました。")}) << s.name;
        EXPECT_EQ(ui.last()->caption, QStringLiteral("単位入力")) << s.name;
        EXPECT_EQ(unitRows(), s.rows) << s.name;
    }
    // Each save leaves no transaction open. The superseded RNO 1 row carries the saving user as
    // its updater.
    EXPECT_FALSE(conn().inTransaction());
    EXPECT_EQ(scalar("SELECT \"UPDUSERID\" FROM \"RIV2\".\"D_INPTANI\" WHERE \"RNO\" = 1"), gstrUserID);
}

TEST_F(UnitInputTest, NewVersionKeepsCreationStampAndNumbersAfterTheHighestRow)
{
    // INPKNO 7 is a deleted version on day -6 and INPKNO 8 is a current row on day -5 with a set
    // creator and creation time. The new version below must copy both and leave its updater null.
    units(UnitRow(7, 10, 4, at(-6, "00:00"), {1, 0, 0, 0, 0}).version(1, 3));
    UnitRow old(8, 10, 4, at(-5, "00:00"), {1, 1, 1, 1, 1});
    old.INSUSERID = QStringLiteral("nurse1");
    units(old);
    exec("UPDATE \"RIV2\".\"D_INPTANI\" SET \"INSDTM\" = '2020-01-02 03:04:05' WHERE \"INPKNO\" = 8");

    auto f = open(1, 1001, day(-5));
    EXPECT_EQ(f->nedtTAN[4]->value(), 1);  // loaded
    type(*f, {2, 1, 1, 1, 1});
    f->bbtnUpdate->click();
    EXPECT_EQ(scalar("SELECT \"INSUSERID\" || ' ' || TO_CHAR(\"INSDTM\", 'YYYY-MM-DD HH24:MI:SS') || ' ' || "
                     "COALESCE(\"UPDUSERID\", '-') FROM \"RIV2\".\"D_INPTANI\" WHERE \"INPKNO\" = 8 AND \"RNO\" = 2"),
              QStringLiteral("nurse1 2020-01-02 03:04:05 -"));

    // A new record of another day takes the highest number of every state + 1.
    f->dtpDTE->setDate(today.addDays(-4));
    type(*f, {0, 0, 3, 0, 0});
    f->bbtnUpdate->click();
    EXPECT_EQ(unitRows().last(), "9/1/10/1/4/" + at(-4, "00:00") + "/0,0,3,0,0");
}

TEST_F(UnitInputTest, ValidatesInOrderPerMode)
{
    patient(1002, QStringLiteral("けあ"), QStringLiteral("ケア"));
    stay(Stay(20, 1002, at(-20, "10:00")).kind(3).at(2, 201).entry());
    // Patient 1003 is marked deleted, so it is refused like an unknown number. The day -7
    // placeholder is current; the day -6 one has NKBN 3 and does not block.
    exec("UPDATE \"RIV2\".\"M_KANJA\" SET \"DELKBN\" = 0");
    patient(1003, QStringLiteral("さくじょ"), QStringLiteral("削除"));
    exec("UPDATE \"RIV2\".\"M_KANJA\" SET \"DELKBN\" = 1 WHERE \"ID\" = 1003");
    placeholder(10, 4, day(-7));
    placeholder(10, 4, day(-6), 3);  // cancelled

    struct Case {
        const char *name;
        int mode;
        int id;
        int offset;
        const char *message;  // empty: accepted
        const char *closing = "2000-01-01";
    } cases[] = {
        {"no patient", 1, 0, -5, "患者番号未入力です。"},
        {"unknown patient", 1, 99, -5, "存在しない患者番号です。"},
        {"deleted patient", 1, 1003, -5, "存在しない患者番号です。"},
        {"closed day before the stay test", 1, 1001, -30, "確定日以前の情報は更新できません。", "2100-01-01"},
        {"before the stay (rehabilitation)", 1, 1001, -11, "この日は回復期リハ入院期間内ではありません。"},
        {"community care mode on a rehabilitation stay", 0, 1001, -5, "この日は地域包括ケア入院期間内ではありません。"},
        {"rehabilitation mode on a community-care stay", 1, 1002, -5, "この日は回復期リハ入院期間内ではありません。"},
        {"first day", 1, 1001, -10, ""},
        {"leaving day of the chain", 1, 1001, 0, ""},
        {"the day after", 1, 1001, 1, "この日は回復期リハ入院期間内ではありません。"},
        {"current placeholder", 1, 1001, -7, "この日は外泊の入力がされています。"},
        {"cancelled placeholder", 1, 1001, -6, ""},
        {"community care", 0, 1002, -1, ""},
    };
    for (const Case &c : cases) {
        // Each case sets its own closing date, 2000-01-01 unless given, so one case's closed day
        // never reaches the next.
        closingDate(QString::fromLatin1(c.closing));
        ui.clear();
        auto f = open(c.mode, c.id, day(c.offset));
        f->nedtID->setValue(c.id);
        // Messages raised while opening are cleared, so only validation's messages are counted.
        // Validation returns true exactly when no message is expected.
        ui.clear();
        EXPECT_EQ(f->ValidateUnitInput(), !*c.message) << c.name;
        if (*c.message) {
            ASSERT_EQ(ui.messages.size(), 1) << c.name;
            EXPECT_EQ(ui.messages[0].text, QString::fromUtf8(c.message)) << c.name;
            EXPECT_EQ(ui.messages[0].caption, QStringLiteral("単位入力")) << c.name;
            EXPECT_EQ(ui.messages[0].kind, Ui::Kind::Warning) << c.name;
        } else {
            EXPECT_TRUE(ui.messages.isEmpty()) << c.name;
        }
    }
}

TEST_F(UnitInputTest, SameDayTransferGoesToTheStretchThatBeganLast)
{
    // Stretches 10 and 11 both cover day -2 (transfer at 10:00).
    auto f = open(1, 1001, day(-2));
    type(*f, {0, 1, 0, 0, 0});
    f->bbtnUpdate->click();
    EXPECT_EQ(unitRows(), QStringList{"1/1/11/1/4/" + at(-2, "00:00") + "/0,1,0,0,0"});
    EXPECT_EQ(f->lblByo->text(), QStringLiteral("回復病棟"));
    EXPECT_EQ(f->lblRoom->text(), QStringLiteral("102号"));
    EXPECT_EQ(f->lblSyu->text(), QStringLiteral("回復期"));
}

TEST_F(UnitInputTest, RecallTakesTheChainsLatestEarlierDayNeverTheDayItself)
{
    units(UnitRow(1, 10, 4, at(-8, "00:00"), {1, 0, 0, 0, 0}));
    units(UnitRow(2, 10, 4, at(-4, "00:00"), {4, 0, 0, 0, 0}));  // the earlier stretch of the chain
    units(UnitRow(3, 11, 4, at(-1, "00:00"), {9, 9, 0, 0, 0}));  // the chosen day
    units(UnitRow(4, 11, 4, at(0, "00:00"), {8, 8, 0, 0, 0}));   // later
    // For day -1 the candidates are: row 3 (the day itself), row 4 (later), row 5 (deleted) and
    // row 1 (older). That leaves row 2 on stay 10, so the recall gives 4,0,0,0,0.
    units(UnitRow(5, 11, 4, at(-3, "00:00"), {7, 0, 0, 0, 0}).version(1, 3));  // deleted

    auto f = open(1, 1001, day(-1));
    EXPECT_EQ(f->nedtTAN[0]->value(), 9);
    f->bbtnGetBefInp->click();
    EXPECT_EQ(f->units(), (wards::TUnits{4, 0, 0, 0, 0}));
    EXPECT_TRUE(ui.messages.isEmpty());
    EXPECT_EQ(unitRows().size(), 5);  // nothing saved

    // Day -8 has no earlier valid row. A message is shown and the loaded values 1,0,0,0,0 stay; on
    // day -11 the stay check refuses first.
    f->dtpDTE->setDate(today.addDays(-8));
    f->bbtnGetBefInp->click();
    EXPECT_EQ(lastText(), QStringLiteral("この患者の有効な過去入力はありません。"));
    EXPECT_EQ(f->units(), (wards::TUnits{1, 0, 0, 0, 0}));

    f->dtpDTE->setDate(today.addDays(-11));
    f->bbtnGetBefInp->click();
    EXPECT_EQ(lastText(), QStringLiteral("この日は回復期リハ入院期間内ではありません。"));
}

TEST_F(UnitInputTest, OpensEmptyOrOnAPatientAndClearsForAnUnknownOne)
{
    // The fifth unit caption depends on the mode: がん in mode 0, 廃用 in mode 1.
    auto f = open(0, 0, day(-1));
    EXPECT_TRUE(f->lblName->text().isEmpty());
    EXPECT_EQ(f->lblTAN5->text(), QStringLiteral("がん"));
    auto g = open(1, 1001, day(-1));
    EXPECT_EQ(g->lblTAN5->text(), QStringLiteral("廃用"));
    EXPECT_EQ(g->lblName->text(), QStringLiteral("リハ太郎"));
    EXPECT_EQ(g->lblSex->text(), QStringLiteral("男性"));
    EXPECT_FALSE(g->lblAge->text().isEmpty());
    g->nedtTAN[0]->setValue(5);
    // An unknown number clears the name, the typed units and FintID.
    g->nedtID->setValue(4242);
    g->nedtIDExit();
    EXPECT_TRUE(g->lblName->text().isEmpty());
    EXPECT_EQ(g->nedtTAN[0]->value(), 0);
    EXPECT_EQ(g->FintID, 0);
}

TEST_F(UnitInputTest, SaveInsideACallersTransactionLeavesItOpen)
{
    // SaveUnits inside the caller's transaction leaves it open. The caller's rollback then removes
    // the saved row.
    conn().beginTrans();
    wards::SaveUnits(conn(), 10, 4, today.addDays(-5), {1, 0, 0, 0, 0}, QStringLiteral("admin"));
    EXPECT_TRUE(conn().inTransaction());
    conn().rollbackTrans();
    EXPECT_TRUE(unitRows().isEmpty());
}

TEST_F(UnitInputTest, DatabaseFailureRollsBackAndKeepsTheValues)
{
    units(UnitRow(1, 10, 4, at(-5, "00:00"), {1, 0, 0, 0, 0}));
    // The check constraint makes saving 150 fail inside the transaction. The form keeps the typed
    // value, the transaction is closed and the earlier row is unchanged.
    exec("ALTER TABLE \"RIV2\".\"D_INPTANI\" ADD CONSTRAINT \"TAN1_SMALL\" CHECK (\"TAN1\" < 100)");
    auto f = open(1, 1001, day(-5));
    type(*f, {150, 0, 0, 0, 0});
    f->bbtnUpdate->click();
    EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("登録に失敗しました。")});
    EXPECT_EQ(ui.last()->kind, Ui::Kind::Error);
    EXPECT_EQ(f->nedtTAN[0]->value(), 150);
    EXPECT_FALSE(conn().inTransaction());
    EXPECT_EQ(unitRows(), QStringList{"1/1/10/1/4/" + at(-5, "00:00") + "/1,0,0,0,0"});
}

}  // namespace
}  // namespace wardstest
