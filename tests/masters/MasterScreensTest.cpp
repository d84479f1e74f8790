// Department, ward and room masters driven headless: the shared pattern per
// master (insert, update, checks, confirmation), delete refusals, the room
// screen's ward and kind lists.

#include "MastersFixture.h"

#include "FrmMntByotoU.h"
#include "FrmMntKaU.h"
#include "FrmMntRoomU.h"
#include "MntMenuLinks.h"
#include "widgets/NumberEdit.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTest>
#include <memory>

namespace masterstest {
namespace {

// One master as the pattern tests see it.
struct Master {
    // Label streamed after each assertion, so a failure names the master it came from.
    const char *name;
    QString table;
    QString key;           // WHERE of the typed code 7
    QString nameColumn;
    QString caption;       // of its message boxes
    QString codeWarning;
    QString nameWarning;
    bool newRowStampsUpdate;  // a new row fills UPDDTM/UPDUSERID
    // Opens the master's screen through show, so the fixture owns it and any screen opened earlier
    // is destroyed; a pointer from an earlier open must not be used after the next one.
    std::function<TFrmMntMaster *()> open;
    // Fields beyond code and name that a new row needs.
    std::function<void(TFrmMntMaster *)> fill = [](TFrmMntMaster *) {};
};

// Runs the department, ward and room screens one at a time against the fixture's database and its
// recorded message boxes (ui), whose queued answers stand in for the user at each confirmation.
class MasterScreensTest : public MastersTest {
protected:
    void SetUp() override
    {
        MastersTest::SetUp();
        // Ward 1 is shown in the room screen's ward list and opened first, which is why the room
        // master's key pins BYOCD = 1; it also adds one row to every ward list below.
        ward(1, QStringLiteral("東病棟"));
    }
    void TearDown() override
    {
        // The screen is released first, so it goes away before the base fixture tears down what it
        // set up.
        screen.reset();
        MastersTest::TearDown();
    }
    // Each call replaces the held screen, so at most one screen is alive at a time; settle runs
    // after show, so a test inspects the screen only once it has been shown.
    template <class T>
    T *show()
    {
        auto *f = new T;
        screen.reset(f);
        f->show();
        settle();
        return f;
    }
    QList<Master> masters()
    {
        // The room entry leaves newRowStampsUpdate false: a new room row keeps UPDDTM and
        // UPDUSERID null, while the other two fill them on insert.
        return {
            {"department", QStringLiteral("M_KA"), QStringLiteral("\"KACD\" = 7"), QStringLiteral("KANM"),
             QStringLiteral("RIV2"), QStringLiteral("診療科コードが未入力です。"), QStringLiteral("診療科名が未入力です。"), true,
             [this] { return show<TFrmMntKa>(); },
             [](TFrmMntMaster *f) { static_cast<TFrmMntKa *>(f)->edtRName->setText(QStringLiteral("内")); }},
            {"ward", QStringLiteral("M_BYOTO"), QStringLiteral("\"BYOCD\" = 7"), QStringLiteral("BYONM"),
             QStringLiteral("病棟メンテ"), QStringLiteral("病棟コードが未入力です。"), QStringLiteral("病棟名が未入力です。"), true,
             [this] { return show<TFrmMntByoto>(); }},
            {"room", QStringLiteral("M_ROOM"), QStringLiteral("\"BYOCD\" = 1 AND \"ROOMNO\" = 7"), QStringLiteral("ROOMNM"),
             QStringLiteral("病室メンテナンス"), QStringLiteral("病室コードが未入力です。"), QStringLiteral("病室名が未入力です。"), false,
             [this] { return show<TFrmMntRoom>(); }},
        };
    }
    // The master's key is pasted into the WHERE clause, so each helper looks only at the row with
    // code 7 (in ward 1 for rooms).
    int rows(const Master &m) { return count(QStringLiteral("SELECT COUNT(*) FROM \"RIV2\".\"%1\" WHERE %2").arg(m.table, m.key)); }
    QString col(const Master &m, const QString &c)
    {
        return scalar(QStringLiteral("SELECT \"%1\" FROM \"RIV2\".\"%2\" WHERE %3").arg(c, m.table, m.key));
    }
    bool isNull(const Master &m, const QString &c)
    {
        // Relies on scalar returning a SQL boolean as the text "true"; any other result counts as
        // not null.
        return scalar(QStringLiteral("SELECT \"%1\" IS NULL FROM \"RIV2\".\"%2\" WHERE %3").arg(c, m.table, m.key)) == QLatin1String("true");
    }
    std::unique_ptr<QWidget> screen;
};

TEST_F(MasterScreensTest, NewCodeInsertsSameCodeUpdates)
{
    for (const Master &m : masters()) {
        // The user ID in effect at the save is the one written to INSUSERID; the update below
        // switches it to show which stamp changes.
        gstrUserID = QStringLiteral("admin");
        TFrmMntMaster *f = m.open();
        f->nedtCD->setValue(7);
        // The exit handler looks the code up and clears the fields for an unknown code, so it must
        // run before the name is typed or it would wipe it.
        f->nedtCDExit();
        f->edtName->setText(QStringLiteral("新規"));
        m.fill(f);
        // With no answer queued, the confirmation still leads to the write, as the row count below
        // shows.
        ui.clear();
        f->bbtnInsertClick();
        ASSERT_EQ(ui.messages.size(), 1) << m.name;
        EXPECT_EQ(ui.messages[0].kind, Ui::Kind::Confirmation) << m.name;
        EXPECT_EQ(ui.messages[0].text, QStringLiteral("更新します。\r\nよろしいですか？")) << m.name;
        EXPECT_EQ(ui.messages[0].caption, m.caption) << m.name;
        ASSERT_EQ(rows(m), 1) << m.name;
        EXPECT_EQ(col(m, m.nameColumn), QStringLiteral("新規")) << m.name;
        EXPECT_EQ(col(m, QStringLiteral("DSPKBN")), QStringLiteral("0")) << m.name;
        EXPECT_EQ(col(m, QStringLiteral("INSUSERID")), QStringLiteral("admin")) << m.name;
        EXPECT_FALSE(isNull(m, QStringLiteral("INSDTM"))) << m.name;
        EXPECT_EQ(isNull(m, QStringLiteral("UPDDTM")), !m.newRowStampsUpdate) << m.name;
        EXPECT_EQ(isNull(m, QStringLiteral("UPDUSERID")), !m.newRowStampsUpdate) << m.name;
        // The list follows the typed code; the fields keep what was typed.
        EXPECT_EQ(f->dbgMei->dataset().value(f->dbgMei->currentRecNo(), QStringLiteral("%1").arg(
                                                 m.table == QLatin1String("M_KA") ? "KACD" : m.table == QLatin1String("M_BYOTO") ? "BYOCD" : "ROOMNO")).toInt(),
                  7) << m.name;
        EXPECT_EQ(f->edtName->text(), QStringLiteral("新規")) << m.name;

        // Another user corrects it: still one row, the insert's user kept.
        gstrUserID = QStringLiteral("nurse");
        // Typing the now stored code and leaving the edit refills the fields from the row, which
        // the unchanged name proves.
        f->nedtCD->setValue(7);
        f->nedtCDExit();
        EXPECT_EQ(f->edtName->text(), QStringLiteral("新規")) << m.name;
        f->edtName->setText(QStringLiteral("変更後"));
        // The checked box is stored as DSPKBN 1, against 0 for the unchecked box at insert.
        f->cbDspFlg->setChecked(true);
        f->bbtnInsertClick();
        EXPECT_EQ(rows(m), 1) << m.name;
        EXPECT_EQ(col(m, m.nameColumn), QStringLiteral("変更後")) << m.name;
        EXPECT_EQ(col(m, QStringLiteral("DSPKBN")), QStringLiteral("1")) << m.name;
        EXPECT_EQ(col(m, QStringLiteral("INSUSERID")), QStringLiteral("admin")) << m.name;
        EXPECT_EQ(col(m, QStringLiteral("UPDUSERID")), QStringLiteral("nurse")) << m.name;
        EXPECT_FALSE(isNull(m, QStringLiteral("UPDDTM"))) << m.name;
        // Ward 1 from SetUp shares the ward list, giving 2 rows; the department list holds only
        // code 7, and the room list shows only ward 1's rooms.
        EXPECT_EQ(f->dbgMei->dataset().recordCount(), 1 + (m.table == QLatin1String("M_BYOTO") ? 1 : 0)) << m.name;
    }
}

TEST_F(MasterScreensTest, ChecksAndConfirmationWriteNothing)
{
    struct Check {
        const char *name;
        int code;
        QString typedName;
        bool answer;       // at the confirmation
        int expectWarning; // 0 code, 1 name, -1 none (confirmation)
    };
    // Only the first case has code 0; it gets the code warning even though a name is typed, and no
    // name warning follows.
    const Check checks[] = {
        {"code 0", 0, QStringLiteral("名"), true, 0},
        {"name of blanks only", 7, QStringLiteral(" \t　"), true, -1},
        {"empty name", 7, QString(), true, 1},
        {"name of ASCII blanks and controls", 7, QStringLiteral("  \t\r"), true, 1},
        {"No at the confirmation", 7, QStringLiteral("名"), false, -1},
    };
    for (const Master &m : masters()) {
        for (const Check &c : checks) {
            TFrmMntMaster *f = m.open();
            // The exit handler is not called here, so the fields hold exactly what each check
            // types.
            f->nedtCD->setValue(c.code);
            f->edtName->setText(c.typedName);
            m.fill(f);
            ui.clear();
            ui.answers.clear();
            // One answer per check, read only if the confirmation is reached; warning cases stop
            // before it.
            ui.answers.enqueue(c.answer);
            f->bbtnInsertClick();
            if (c.expectWarning >= 0) {
                // A warning is the only message, so no confirmation is shown for an input that
                // fails a check.
                ASSERT_EQ(ui.messages.size(), 1) << m.name << " " << c.name;
                EXPECT_EQ(ui.messages[0].kind, Ui::Kind::Warning);
                EXPECT_EQ(ui.messages[0].caption, m.caption);
                EXPECT_EQ(ui.messages[0].text, c.expectWarning == 0 ? m.codeWarning : m.nameWarning) << m.name << " " << c.name;
                EXPECT_EQ(rows(m), 0) << m.name << " " << c.name;
            } else if (!c.answer) {
                EXPECT_EQ(rows(m), 0) << m.name << " " << c.name;
            } else {
                // A full-width blank is a character: the name is not empty.
                EXPECT_EQ(rows(m), 1) << m.name << " " << c.name;
                // The written row is removed so the next check of the same master starts again
                // from zero rows.
                exec(QStringLiteral("DELETE FROM \"RIV2\".\"%1\" WHERE %2").arg(m.table, m.key));
            }
        }
    }
}

TEST_F(MasterScreensTest, DepartmentShortNameRequiredAndNameFitsColumn)
{
    // The short name is cleared on purpose; a full name alone gets the short-name warning and
    // nothing is written.
    auto *f = show<TFrmMntKa>();
    f->nedtCD->setValue(7);
    f->edtName->setText(QStringLiteral("内科"));
    f->edtRName->clear();
    f->bbtnInsertClick();
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("診療科略称が未入力です。"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM \"RIV2\".\"M_KA\"")), 0);
    // KANM holds 24 characters; the edit takes no more.
    EXPECT_EQ(f->edtName->maxLength(), 24);
    // The short name takes one character, so "内" fits.
    EXPECT_EQ(f->edtRName->maxLength(), 1);
    // Twenty-four characters fill KANM exactly, showing the edit's limit and the column agree.
    const QString name24(24, QChar(u'科'));
    f->edtName->setText(name24);
    f->edtRName->setText(QStringLiteral("内"));
    f->cbJogai->setChecked(true);
    ui.clear();
    f->bbtnInsertClick();
    EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("更新します。\r\nよろしいですか？")});
    EXPECT_EQ(scalar(QStringLiteral("SELECT \"KANM\" FROM \"RIV2\".\"M_KA\" WHERE \"KACD\" = 7")), name24);
    EXPECT_EQ(scalar(QStringLiteral("SELECT \"JOGAI\" FROM \"RIV2\".\"M_KA\" WHERE \"KACD\" = 7")), QStringLiteral("1"));
    // Only code 7 is listed, so row 0 is that row: GAIMK shows the exclusion label for JOGAI 1,
    // and DSPMK shows ○ for a row saved with DSPKBN 0.
    EXPECT_EQ(f->dbgMei->dataset().value(0, QStringLiteral("GAIMK")).toString(), QStringLiteral("除外"));
    EXPECT_EQ(f->dbgMei->dataset().value(0, QStringLiteral("DSPMK")).toString(), QStringLiteral("○"));
}

TEST_F(MasterScreensTest, NamesStoredAsTypedExceptRoomTrimmed)
{
    auto *w = show<TFrmMntByoto>();
    w->nedtCD->setValue(7);
    // The trailing blanks reach the ward table unchanged.
    w->edtName->setText(QStringLiteral("西病棟  "));
    w->bbtnInsertClick();
    EXPECT_EQ(scalar(QStringLiteral("SELECT \"BYONM\" FROM \"RIV2\".\"M_BYOTO\" WHERE \"BYOCD\" = 7")), QStringLiteral("西病棟  "));
    // Opening the room screen destroys the ward screen, so w must not be used after this.
    auto *r = show<TFrmMntRoom>();
    r->nedtCD->setValue(7);
    r->edtName->setText(QStringLiteral("701号室 \t"));
    r->bbtnInsertClick();
    // The room screen drops the trailing space and tab before saving.
    EXPECT_EQ(scalar(QStringLiteral("SELECT \"ROOMNM\" FROM \"RIV2\".\"M_ROOM\" WHERE \"ROOMNO\" = 7")), QStringLiteral("701号室"));
}

TEST_F(MasterScreensTest, CodeLookUpFillsOrClears)
{
    dept(3, QStringLiteral("外科"), QStringLiteral("外"));
    dept(5, QStringLiteral("小児科"), QStringLiteral("小"));
    // Code 5 gets both flags set, so the look-up below can show both boxes checked.
    exec(QStringLiteral("UPDATE \"RIV2\".\"M_KA\" SET \"JOGAI\" = 1, \"DSPKBN\" = 1 WHERE \"KACD\" = 5"));
    // The list is sorted by code on opening and its first row, code 3, fills the fields.
    auto *f = show<TFrmMntKa>();
    // First row after the sort by code.
    EXPECT_EQ(f->nedtCD->value(), 3);
    EXPECT_EQ(f->edtName->text(), QStringLiteral("外科"));
    f->nedtCD->setValue(5);
    f->nedtCDExit();
    EXPECT_EQ(f->edtName->text(), QStringLiteral("小児科"));
    EXPECT_EQ(f->edtRName->text(), QStringLiteral("小"));
    EXPECT_TRUE(f->cbJogai->isChecked());
    EXPECT_TRUE(f->cbDspFlg->isChecked());
    // Code 5 is the second row of the list sorted as 3, 5, so the look-up moves the list to index
    // 1.
    EXPECT_EQ(f->dbgMei->currentRecNo(), 1);
    // Code 9 is absent: every field and box is cleared, not left as it was for code 5.
    f->nedtCD->setValue(9);
    f->nedtCDExit();
    EXPECT_EQ(f->edtName->text(), QString());
    EXPECT_EQ(f->edtRName->text(), QString());
    EXPECT_FALSE(f->cbJogai->isChecked());
    EXPECT_FALSE(f->cbDspFlg->isChecked());
    // Title clicks: same column reverses, another starts ascending.
    f->dbgMei->titleClick(0);
    EXPECT_EQ(f->FOldField, QStringLiteral("KACD"));
    EXPECT_FALSE(f->FSortAsc);
    EXPECT_EQ(f->dbgMei->dataset().value(0, QStringLiteral("KACD")).toInt(), 5);
    // Column 1 sorts by KANM, a different column, so sorting starts ascending again.
    f->dbgMei->titleClick(1);
    EXPECT_EQ(f->FOldField, QStringLiteral("KANM"));
    EXPECT_TRUE(f->FSortAsc);
}

TEST_F(MasterScreensTest, DeleteRefusals)
{
    using testsupport::Stay;
    dept(3, QStringLiteral("外科"));
    dept(4, QStringLiteral("内科"));
    ward(2, QStringLiteral("西病棟"));
    room(1, 101, QStringLiteral("101号室"));
    room(1, 102, QStringLiteral("102号室"));
    room(2, 201, QStringLiteral("201号室"));
    // Department 3 only in a superseded version, room 1/101 only in a deleted one.
    testsupport::insertStay(conn(), Stay(1, 1, QStringLiteral("2026-04-01 10:00")).at(1, 102, 4).version(2, 1));
    testsupport::insertStay(conn(), Stay(1, 1, QStringLiteral("2026-04-01 10:00")).at(1, 102, 3).version(1, 2));
    testsupport::insertStay(conn(), Stay(2, 2, QStringLiteral("2026-04-01 10:00")).at(1, 101, 4).version(1, 3));

    struct Case {
        const char *name;
        std::function<TFrmMntMaster *()> open;
        // Rows follow the code order: department 3 is row 0, ward 2 is row 1 after ward 1, and
        // room 101 is row 0 in ward 1's list.
        int row;           // list row to delete
        QString refusal;   // empty: deleted
        QString caption;
        QString gone;      // the row that must be gone (or stay)
    };
    const Case cases[] = {
        {"department of a superseded stay version", [this] { return show<TFrmMntKa>(); }, 0,
         QStringLiteral("既にこの診療科で入院登録がされています。削除できません。"), QStringLiteral("RIV2"),
         QStringLiteral("SELECT COUNT(*) FROM \"RIV2\".\"M_KA\" WHERE \"KACD\" = 3")},
        {"ward with rooms", [this] { return show<TFrmMntByoto>(); }, 1,
         QStringLiteral("この病棟は病室が登録されています。まず病室を削除してください。"), QStringLiteral("病棟メンテ"),
         QStringLiteral("SELECT COUNT(*) FROM \"RIV2\".\"M_BYOTO\" WHERE \"BYOCD\" = 2")},
        {"room of a deleted stay version", [this] { return show<TFrmMntRoom>(); }, 0,
         QStringLiteral("使用実績のある病室は削除できません。"), QStringLiteral("病室メンテナンス"),
         QStringLiteral("SELECT COUNT(*) FROM \"RIV2\".\"M_ROOM\" WHERE \"BYOCD\" = 1 AND \"ROOMNO\" = 101")},
    };
    for (const Case &c : cases) {
        TFrmMntMaster *f = c.open();
        f->dbgMei->setCurrentRecNo(c.row);
        // Another code typed: the list row counts.
        f->nedtCD->setValue(999);
        ui.clear();
        f->bbtnDeleteClick();
        ASSERT_EQ(ui.messages.size(), 1) << c.name;
        EXPECT_EQ(ui.messages[0].text, c.refusal) << c.name;
        EXPECT_EQ(ui.messages[0].caption, c.caption) << c.name;
        // A count of 1 means the refused row is still there.
        EXPECT_EQ(count(c.gone), 1) << c.name;
    }
}

TEST_F(MasterScreensTest, DeleteActsOnSelectedRowAfterConfirmation)
{
    dept(3, QStringLiteral("外科"));
    dept(4, QStringLiteral("内科"));
    auto *f = show<TFrmMntKa>();
    // Row 1 is 内科 (code 4); the typed code 3 is ignored, so the confirmation names 内科.
    f->dbgMei->setCurrentRecNo(1);
    f->nedtCD->setValue(3);  // typed, not selected
    // No at the confirmation leaves both rows in place.
    ui.answers.enqueue(false);
    f->bbtnDeleteClick();
    EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("内科を削除します。\r\nよろしいですか？")});
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM \"RIV2\".\"M_KA\"")), 2);
    f->dbgMei->setCurrentRecNo(1);
    f->nedtCD->setValue(3);
    // No answer is queued this time and the delete goes ahead, leaving only code 3 in the table
    // and in the list.
    f->bbtnDeleteClick();
    EXPECT_EQ(scalar(QStringLiteral("SELECT string_agg(\"KACD\"::text, ',') FROM \"RIV2\".\"M_KA\"")), QStringLiteral("3"));
    EXPECT_EQ(f->dbgMei->dataset().recordCount(), 1);
}

TEST_F(MasterScreensTest, WardDeletedOnceItsUnusedRoomsAreGone)
{
    ward(2, QStringLiteral("西病棟"));
    room(2, 201, QStringLiteral("201号室"));
    {
        auto *r = show<TFrmMntRoom>();
        // Index 1 is ward 2, after ward 1 from SetUp; switching wards loads its only room into the
        // fields.
        r->cmbByo->setCurrentIndex(1);  // 西病棟
        ASSERT_EQ(r->dbgMei->dataset().recordCount(), 1);
        EXPECT_EQ(r->nedtCD->value(), 201);
        r->bbtnDeleteClick();
        EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("201号室を削除します。\r\nよろしいですか？")});
        EXPECT_EQ(r->dbgMei->dataset().recordCount(), 0);
    }
    auto *w = show<TFrmMntByoto>();
    // Row 1 is ward 2 after ward 1, and with its one room gone the ward is deleted after the
    // confirmation.
    w->dbgMei->setCurrentRecNo(1);
    ui.clear();
    w->bbtnDeleteClick();
    EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("西病棟を削除します。\r\nよろしいですか？")});
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM \"RIV2\".\"M_BYOTO\" WHERE \"BYOCD\" = 2")), 0);
}

TEST_F(MasterScreensTest, EmptyListWarnings)
{
    // All wards are removed and ward 1 is added again, so the room screen has a ward to show but
    // no rooms; no departments are added here.
    exec(QStringLiteral("DELETE FROM \"RIV2\".\"M_BYOTO\""));
    ward(1, QStringLiteral("東病棟"));
    struct Case {
        const char *name;
        std::function<TFrmMntMaster *()> open;
        QString text;
    };
    const Case cases[] = {
        {"department", [this] { return show<TFrmMntKa>(); }, QStringLiteral("診療科が存在しません。")},
        {"room", [this] { return show<TFrmMntRoom>(); }, QStringLiteral("病室が存在しません。")},
    };
    for (const Case &c : cases) {
        TFrmMntMaster *f = c.open();
        ui.clear();
        f->bbtnDeleteClick();
        EXPECT_EQ(ui.texts(), QStringList{c.text}) << c.name;
    }
    // The wards are removed once more, so the ward screen opens with an empty list.
    exec(QStringLiteral("DELETE FROM \"RIV2\".\"M_BYOTO\""));
    auto *w = show<TFrmMntByoto>();
    ui.clear();
    w->bbtnDeleteClick();
    EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("病棟が存在しません。")});
}

TEST_F(MasterScreensTest, RoomWardListShowsDisplayedWardsOnly)
{
    // The third argument marks ward 2 so that it is left out of the room screen's ward list,
    // together with its room.
    ward(2, QStringLiteral("隠し病棟"), 1);
    ward(3, QStringLiteral("西病棟"));
    room(2, 201, QStringLiteral("201号室"));
    room(3, 301, QStringLiteral("301号室"));
    room(3, 302, QStringLiteral("302号室"));
    auto *f = show<TFrmMntRoom>();
    ASSERT_EQ(f->cmbByo->count(), 2);
    EXPECT_EQ(f->cmbByo->itemText(0), QStringLiteral("東病棟"));
    EXPECT_EQ(f->cmbByo->itemText(1), QStringLiteral("西病棟"));
    // Each item's data carries the ward code, here 3 for 西病棟.
    EXPECT_EQ(f->cmbByo->itemData(1).toInt(), 3);
    // Ward 1 comes first and has no rooms, so the list starts empty.
    EXPECT_EQ(f->dbgMei->dataset().recordCount(), 0);
    // Another ward: its first room comes into the fields.
    f->cmbByo->setCurrentIndex(1);
    EXPECT_EQ(f->dbgMei->dataset().recordCount(), 2);
    EXPECT_EQ(f->nedtCD->value(), 301);
    EXPECT_EQ(f->edtName->text(), QStringLiteral("301号室"));
    // Back to a ward without rooms: code 0 and empty fields.
    f->cmbByo->setCurrentIndex(0);
    // A ward without rooms leaves code 0 and an empty name rather than the previous ward's room.
    EXPECT_EQ(f->nedtCD->value(), 0);
    EXPECT_EQ(f->edtName->text(), QString());
}

TEST_F(MasterScreensTest, RoomWithoutDisplayedWardWarns)
{
    // With every ward set to DSPKBN 1, none is listed, and the room screen warns as soon as it
    // opens.
    exec(QStringLiteral("UPDATE \"RIV2\".\"M_BYOTO\" SET \"DSPKBN\" = 1"));
    auto *f = show<TFrmMntRoom>();
    EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("病棟が登録されていません。\r\nまず病棟の登録をお願い致します。")});
    EXPECT_EQ(ui.messages[0].caption, QStringLiteral("病室メンテナンス"));
    EXPECT_EQ(f->cmbByo->count(), 0);
    EXPECT_EQ(f->dbgMei->dataset().recordCount(), 0);
}

TEST_F(MasterScreensTest, RoomKindPositionAndSterileMarkRoundTrip)
{
    const QStringList labels{QStringLiteral("一般"), QStringLiteral("HCU"), QStringLiteral("ICU"), QStringLiteral("ケア"),
                             QStringLiteral("回復"), QStringLiteral("療養"), QStringLiteral("療養(届有)")};
    auto *f = show<TFrmMntRoom>();
    EXPECT_EQ(f->cmbBKSYU->count(), 7);
    // The last entry's full text is longer than its list label 療養(届有).
    EXPECT_EQ(f->cmbBKSYU->itemText(6), QStringLiteral("療養（在宅復帰機能強化加算届出あり）"));
    for (int k = 0; k <= 6; ++k) {
        // Codes 100 to 106 are new, so the exit handler resets the kind list to its first entry
        // each time.
        f->nedtCD->setValue(100 + k);
        f->nedtCDExit();
        EXPECT_EQ(f->cmbBKSYU->currentIndex(), 0);  // a new room starts on 一般
        f->edtName->setText(QStringLiteral("室%1").arg(k));
        f->cmbBKSYU->setCurrentIndex(k);
        // Odd k checks the box, so the expected pairs run 0:0, 1:1, 2:0 and so on: BKSYU holds the
        // entry's index and CLRKBN the box.
        f->cbCLRKBN->setChecked(k % 2 == 1);
        f->bbtnInsertClick();
    }
    EXPECT_EQ(scalar(QStringLiteral("SELECT string_agg(\"BKSYU\"::text || ':' || \"CLRKBN\"::text, ',' ORDER BY \"ROOMNO\")"
                                    " FROM \"RIV2\".\"M_ROOM\"")),
              QStringLiteral("0:0,1:1,2:0,3:1,4:0,5:1,6:0"));
    for (int k = 0; k <= 6; ++k) {
        // LocateCode moves the list and the fields to the code and returns whether it was found.
        ASSERT_TRUE(f->LocateCode(100 + k));
        const int r = f->dbgMei->currentRecNo();
        EXPECT_EQ(f->dbgMei->dataset().value(r, QStringLiteral("BKNM")).toString(), labels[k]) << k;
        // Only rows saved with CLRKBN 1 (odd k) show ○; the rest show an empty mark.
        EXPECT_EQ(f->dbgMei->dataset().value(r, QStringLiteral("CLRMK")).toString(), k % 2 ? QStringLiteral("○") : QString()) << k;
        EXPECT_EQ(f->cmbBKSYU->currentIndex(), k) << k;
        EXPECT_EQ(f->cbCLRKBN->isChecked(), k % 2 == 1) << k;
    }
    // The drop-down shows the long entry whole.
    f->cmbBKSYUDropDown();
    EXPECT_GE(f->cmbBKSYU->view()->minimumWidth(),
              QFontMetrics(f->cmbBKSYU->font()).horizontalAdvance(f->cmbBKSYU->itemText(6)));
}

TEST_F(MasterScreensTest, WriteFailureRolledBackAndReported)
{
    // The database refuses the row (a name too long for its column).
    auto *f = show<TFrmMntByoto>();
    // Raising the edit's limit lets a 60-character name reach the database, which then refuses the
    // row.
    f->edtName->setMaxLength(100);
    f->nedtCD->setValue(7);
    f->edtName->setText(QString(60, QChar(u'名')));
    f->bbtnInsertClick();
    // The confirmation comes first, so the failure report is the last message.
    EXPECT_EQ(ui.texts().last(), QStringLiteral("更新に失敗しました。"));
    EXPECT_EQ(ui.last()->kind, Ui::Kind::Warning);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM \"RIV2\".\"M_BYOTO\" WHERE \"BYOCD\" = 7")), 0);
    // No transaction is left open after the failure, and no row with code 7 exists.
    EXPECT_FALSE(conn().inTransaction());
}

TEST_F(MasterScreensTest, OpenedFromTheMasterMenu)
{
    struct Case {
        const char *button;
        QString title;
    };
    const Case cases[] = {{"bbtn05", QStringLiteral("診療科メンテナンス")},
                          {"bbtn06", QStringLiteral("病棟メンテナンス")},
                          {"bbtn07", QStringLiteral("病室メンテナンス")}};
    for (const Case &c : cases) {
        // Buttons are looked up by object name; an opener that tests false means the name is
        // unknown to the menu.
        TMntMenuOpener op = MntMenuScreen(QString::fromLatin1(c.button));
        ASSERT_TRUE(op) << c.button;
        QString seen;
        // Each modal dialog is answered Rejected right away after its title is recorded, so open
        // screens close without waiting on a user.
        ui.onModal = [&](QDialog *d) {
            seen = d->windowTitle();
            return int(QDialog::Rejected);
        };
        QWidget owner;
        op(owner);
        EXPECT_EQ(seen, c.title) << c.button;
    }
}

}  // namespace
}  // namespace masterstest

namespace masterstest {
namespace {

// Uses the plain fixture, so no ward is added and the ward screen lives on the stack rather than
// in screen.
TEST_F(MastersTest, CodeEditTakesOneToTheLargestKey)
{
    struct Case {
        const char *typed;
        int value;
    };
    // An eleventh digit typed after the largest int leaves the value at 2147483647, and the minus
    // sign of "-5" is not taken, giving 5.
    const Case cases[] = {{"2147483647", 2147483647}, {"21474836479", 2147483647}, {"-5", 5}, {"0", 0}};
    TFrmMntByoto f;
    for (const Case &c : cases) {
        f.nedtCD->clear();
        // Keys are typed one at a time after clearing, so each case goes through the edit's own
        // input handling.
        QTest::keyClicks(f.nedtCD, QString::fromLatin1(c.typed));
        EXPECT_EQ(f.nedtCD->value(), c.value) << c.typed;
    }
}

}  // namespace
}  // namespace masterstest
