// System settings: each M_SYSTEM code between its control and its column,
// the revision start dates, the re-dating of the 2024 start inside the save's
// transaction, and reclaiming space.

#include "MastersFixture.h"

#include "EvalRulesU.h"
#include "FrmMntSystemU.h"
#include "SystemSettingsStore.h"
#include "widgets/plDateEdit.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <memory>

namespace masterstest {
namespace {

using testsupport::Evaluation;
using testsupport::insertEvaluation;
using testsupport::insertRow;

class SystemSettingsTest : public MastersTest {
protected:
    TFrmMntSystem *open()
    {
        // Any earlier screen is replaced and the new one is shown and settled, so a case loop
        // reads freshly loaded values each time.
        screen = std::make_unique<TFrmMntSystem>();
        screen->show();
        settle();
        return screen.get();
    }
    void TearDown() override
    {
        screen.reset();
        MastersTest::TearDown();
    }
    QString row(int code)
    {
        // CONCAT_WS skips NULLs, so a code without DTM1 yields only three fields, as in the
        // expected values for codes 310, 320 and 30.
        return scalar(QStringLiteral("SELECT CONCAT_WS('|', \"NUM1\", \"NUM2\", \"STR1\", TO_CHAR(\"DTM1\",'YYYY-MM-DD HH24:MI:SS'))"
                                     " FROM \"RIV2\".\"M_SYSTEM\" WHERE \"CODE\" = %1").arg(code));
    }
    void setSystem(int code, int num1, int num2)
    {
        // The row is deleted first, so the code ends up with exactly one row whose STR1 is 'x',
        // whatever the database held before.
        exec(QStringLiteral("DELETE FROM \"RIV2\".\"M_SYSTEM\" WHERE \"CODE\" = %1").arg(code));
        exec(QStringLiteral("INSERT INTO \"RIV2\".\"M_SYSTEM\" (\"CODE\", \"NUM1\", \"NUM2\", \"STR1\") VALUES (%1, %2, %3, 'x')")
                 .arg(code).arg(num1).arg(num2));
    }
    // The 2024 start as the screen and the rules read it.
    QString r6Start()
    {
        // DISTINCT folds the RNO 6 rows into one date when they agree. Rows with differing starts
        // would show up as a comma list and fail the comparison.
        return scalar(QStringLiteral("SELECT string_agg(DISTINCT TO_CHAR(\"STRDTM\",'YYYY-MM-DD'), ',') FROM \"RIV2\".\"M_HKIJUN\""
                                     " WHERE \"RNO\" = 6"));
    }
    // Moves the shipped 2024 start (1 October) to `d` before a test.
    void startR6On(const QDate &d)
    {
        db::Query q(conn());
        syssettings::MoveRevisionBoundaries(q, QDate(2024, 10, 1), d);
    }
    void evaluation(int inpkno, int bksyu, const QString &ndtm, int nkbn = 1, int rno = 1, bool placeholder = false)
    {
        // The fourth argument is 1 only when nkbn is 1. NKBN and RNO are then set on the
        // evaluation as given.
        Evaluation e(inpkno, 1, bksyu, nkbn == 1 ? 1 : 0, ndtm);
        e.RNO = rno;
        e.NKBN = nkbn;
        if (placeholder)
            e.placeholder();
        insertEvaluation(conn(), e);
        // Each evaluation also gets one D_INPDTK and one D_INPDTU row with the same INPKNO and
        // RNO. That is why evaluations() reports a kept or seeded one as ':11'.
        insertRow(conn(), QStringLiteral("D_INPDTK"),
                  {{QStringLiteral("INPKNO"), inpkno}, {QStringLiteral("RNO"), rno}, {QStringLiteral("NTKNO"), 1},
                   {QStringLiteral("NKBN"), nkbn}, {QStringLiteral("B01"), QStringLiteral("根拠")}});
        insertRow(conn(), QStringLiteral("D_INPDTU"),
                  {{QStringLiteral("INPKNO"), inpkno}, {QStringLiteral("BKSYU"), bksyu}, {QStringLiteral("AB"), 0},
                   {QStringLiteral("HYNO"), 10}, {QStringLiteral("POS"), 1}, {QStringLiteral("RNO"), rno}});
    }
    // "INPKNO.RNO" of every D_INPDT row, with the counts of its K and U rows.
    QString evaluations()
    {
        // The counts are appended as text. For example, INPKNO 2 with RNO 2, one K row and one U
        // row gives '2.2:11'.
        return scalar(QStringLiteral(
            "SELECT string_agg(D.\"INPKNO\" || '.' || D.\"RNO\" || ':' ||"
            " (SELECT COUNT(*) FROM \"RIV2\".\"D_INPDTK\" K WHERE K.\"INPKNO\" = D.\"INPKNO\" AND K.\"RNO\" = D.\"RNO\") ||"
            " (SELECT COUNT(*) FROM \"RIV2\".\"D_INPDTU\" U WHERE U.\"INPKNO\" = D.\"INPKNO\" AND U.\"RNO\" = D.\"RNO\"),"
            " ',' ORDER BY D.\"INPKNO\", D.\"RNO\") FROM \"RIV2\".\"D_INPDT\" D"));
    }
    QString hkijunVersions()
    {
        // PostgreSQL changes a row's xmin whenever the row is rewritten. An equal string before
        // and after therefore means no M_HKIJUN row was updated, inserted or deleted.
        return scalar(QStringLiteral("SELECT string_agg(xmin::text, ',' ORDER BY \"BKSYU\", \"RNO\") FROM \"RIV2\".\"M_HKIJUN\""));
    }
    std::unique_ptr<TFrmMntSystem> screen;
};

TEST_F(SystemSettingsTest, EachCodeShownFromItsColumn)
{
    dept(3, QStringLiteral("内科"));
    dept(8, QStringLiteral("小児科"));
    // Code 20 keeps its time in DTM1 on the day 1899-12-31, and the screen shows only the time,
    // 08:30.
    exec(QStringLiteral("UPDATE \"RIV2\".\"M_SYSTEM\" SET \"DTM1\" = '1899-12-31 08:30:00' WHERE \"CODE\" = 20"));
    setSystem(310, 1, 1);
    setSystem(320, 1, 0);
    setSystem(30, 1, 8);
    setSystem(1000, 1, 0);
    setSystem(2000, 0, 0);
    setSystem(3000, 1, 0);
    setSystem(40, 1, 0);
    TFrmMntSystem *f = open();
    EXPECT_TRUE(ui.messages.isEmpty());
    EXPECT_EQ(f->pdeKtim->text(), QStringLiteral("08:30"));
    EXPECT_EQ(f->rgHSELItems->checkedId(), 1);
    EXPECT_TRUE(f->cbACLOCK->isChecked());
    EXPECT_TRUE(f->cbCKdsp->isChecked());
    EXPECT_TRUE(f->cbShouni->isChecked());
    EXPECT_TRUE(f->cmbKA->isEnabled());
    // Code 30 holds NUM2 8, so the combo box selects the department with KACD 8.
    EXPECT_EQ(f->cmbKA->currentText(), QStringLiteral("小児科"));
    EXPECT_TRUE(f->cbOption1->isChecked());
    EXPECT_TRUE(f->cbOption2->isEnabled());
    EXPECT_FALSE(f->cbOption2->isChecked());
    EXPECT_TRUE(f->cbOption3->isChecked());
    EXPECT_TRUE(f->cbDspID->isChecked());
    EXPECT_EQ(f->PageControl1->currentIndex(), 5);
}

TEST_F(SystemSettingsTest, SaveStoresEachCodeInItsColumn)
{
    dept(3, QStringLiteral("内科"));
    dept(8, QStringLiteral("小児科"));
    setSystem(1000, 0, 0);
    setSystem(2000, 1, 0);
    setSystem(40, 0, 0);
    TFrmMntSystem *f = open();
    // The time is typed without a leading zero. The save writes it onto the day 1899-12-30, as the
    // expected DTM1 for code 20 shows: 7:05 becomes 1899-12-30 07:05:00.
    f->pdeKtim->setText(QStringLiteral("7:05"));
    f->rgHSELItems->button(1)->setChecked(true);
    f->cbACLOCK->setChecked(true);
    f->cbCKdsp->setChecked(true);
    f->cbShouni->setChecked(true);
    // After ticking the box, the click handler is called directly, as a user's click would trigger
    // it.
    f->cbShouniClick();
    // Index 1 is the second department, KACD 8, which the save stores as NUM2 of code 30.
    f->cmbKA->setCurrentIndex(1);
    f->cbOption1->setChecked(true);
    f->cbOption2->setChecked(false);
    f->cbDspID->setChecked(true);
    const QString before = hkijunVersions();
    f->bbtnInsertClick();
    ASSERT_EQ(ui.texts(), QStringList{QStringLiteral("更新しました。")});
    // A successful save closes the dialog as Accepted.
    EXPECT_EQ(f->result(), QDialog::Accepted);
    struct Case {
        int code;
        const char *stored;  // NUM1|NUM2|STR1|DTM1
    };
    const Case cases[] = {
        {20, "0|0|評価基準時間|1899-12-30 07:05:00"},
        {310, "1|1|重症度、医療・看護必要度"},
        {320, "1|0|地域包括ケアB項目表示制御"},
        {30, "1|8|小児科初期自動セット"},
        {1000, "1|0|x"},
        {2000, "0|0|x"},
        {40, "1|0|x"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(row(c.code), QString::fromUtf8(c.stored)) << c.code;
    // No row for 3000 in this database: the disabled box writes nothing.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM \"RIV2\".\"M_SYSTEM\" WHERE \"CODE\" = 3000")), 1);
    EXPECT_EQ(hkijunVersions(), before);  // 2024 date unchanged: no M_HKIJUN write
    EXPECT_FALSE(conn().inTransaction());
}

TEST_F(SystemSettingsTest, EmptySystemTableShowsDefaultsAndSaveInsertsTheRows)
{
    // With M_SYSTEM empty, the screen falls back to 14:00, clears every box and disables the three
    // option boxes.
    exec(QStringLiteral("DELETE FROM \"RIV2\".\"M_SYSTEM\""));
    TFrmMntSystem *f = open();
    EXPECT_EQ(f->pdeKtim->text(), QStringLiteral("14:00"));
    EXPECT_EQ(f->rgHSELItems->checkedId(), 0);
    for (QCheckBox *b : {f->cbACLOCK, f->cbCKdsp, f->cbShouni, f->cbOption1, f->cbOption2, f->cbOption3, f->cbDspID})
        EXPECT_FALSE(b->isChecked()) << b->objectName().toStdString();
    for (QCheckBox *b : {f->cbOption1, f->cbOption2, f->cbOption3})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    // Opening the screen with the table empty already writes one row, code 40, with zero numbers,
    // STR2 NULL and both dates on 1899-12-31. It is the only row before saving.
    EXPECT_EQ(scalar(QStringLiteral("SELECT CONCAT_WS('|', \"CODE\", \"NUM1\", \"NUM2\", \"DBL1\", \"DBL2\", \"STR1\", COALESCE(\"STR2\", 'null'),"
                                    " TO_CHAR(\"DTM1\",'YYYY-MM-DD HH24:MI:SS'), TO_CHAR(\"DTM2\",'YYYY-MM-DD HH24:MI:SS'))"
                                    " FROM \"RIV2\".\"M_SYSTEM\"")),
              QStringLiteral("40|0|0|0|0|ログインＩＤ初期表示|null|1899-12-31 00:00:00|1899-12-31 00:00:00"));
    f->bbtnInsertClick();
    ASSERT_EQ(ui.texts(), QStringList{QStringLiteral("更新しました。")});
    // After the save, only codes 20, 30, 40, 310 and 320 exist, so the disabled option boxes add
    // no rows for 1000, 2000 or 3000.
    EXPECT_EQ(scalar(QStringLiteral("SELECT string_agg(\"CODE\"::text, ',' ORDER BY \"CODE\") FROM \"RIV2\".\"M_SYSTEM\"")),
              QStringLiteral("20,30,40,310,320"));
    // With nothing typed, the default 14:00 is stored for code 20 on the day 1899-12-30.
    EXPECT_EQ(row(20), QStringLiteral("0|0|評価基準時間|1899-12-30 14:00:00"));
    EXPECT_EQ(row(30), QStringLiteral("0|0|小児科初期自動セット"));
    EXPECT_EQ(row(310), QStringLiteral("0|0|重症度、医療・看護必要度"));
    EXPECT_EQ(row(320), QStringLiteral("0|0|地域包括ケアB項目表示制御"));
}

TEST_F(SystemSettingsTest, DepartmentOfCode30)
{
    struct Case {
        const char *name;
        QList<std::pair<int, int>> depts;  // KACD, DSPKBN
        int saved;
        bool ticked;          // shown
        const char *stored;   // NUM1|NUM2 after saving
    };
    // If the saved department is hidden (DSPKBN 1) or missing, the box stays ticked and the save
    // stores KACD 7, the lower of the visible ones. If no department is visible, the box is
    // unticked and 0|0 is stored.
    const Case cases[] = {
        {"hidden saved department", {{5, 1}, {7, 0}, {9, 0}}, 5, true, "1|7"},
        {"deleted saved department", {{7, 0}, {9, 0}}, 4, true, "1|7"},
        {"saved one shown", {{7, 0}, {9, 0}}, 9, true, "1|9"},
        {"no visible department", {{5, 1}}, 5, false, "0|0"},
    };
    for (const Case &c : cases) {
        // M_KA is emptied so each case sees only its own departments. Their names are built from
        // the code, for example 科7.
        exec(QStringLiteral("DELETE FROM \"RIV2\".\"M_KA\""));
        for (const auto &[cd, dsp] : c.depts)
            insertRow(conn(), QStringLiteral("M_KA"),
                      {{QStringLiteral("KACD"), cd}, {QStringLiteral("KANM"), QStringLiteral("科%1").arg(cd)},
                       {QStringLiteral("JOGAI"), 0}, {QStringLiteral("DSPKBN"), dsp}});
        setSystem(30, 1, c.saved);
        // Messages are cleared before opening, so the check sees only this case's messages.
        ui.clear();
        TFrmMntSystem *f = open();
        EXPECT_EQ(f->cbShouni->isChecked(), c.ticked) << c.name;
        EXPECT_EQ(f->cmbKA->isEnabled(), c.ticked) << c.name;
        f->bbtnInsertClick();
        EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("更新しました。")}) << c.name;
        EXPECT_EQ(scalar(QStringLiteral("SELECT \"NUM1\" || '|' || \"NUM2\" FROM \"RIV2\".\"M_SYSTEM\" WHERE \"CODE\" = 30")),
                  QString::fromUtf8(c.stored)) << c.name;
    }
}

TEST_F(SystemSettingsTest, RefusedInputsStoreNothing)
{
    dept(3, QStringLiteral("内科"));
    setSystem(40, 0, 0);
    struct Case {
        const char *name;
        std::function<void(TFrmMntSystem *)> change;
        const char *warning;
        const char *focus;
    };
    // Each change must be refused before anything is written, with exactly one Warning and focus
    // on the named control.
    const Case cases[] = {
        {"2024 start not on a 1st", [](TFrmMntSystem *f) { f->dtmK06DTE->setDate(QDate(2024, 7, 15)); },
         "開始日は１日以外設定できません。", "dtmK06DTE"},
        {"time emptied", [](TFrmMntSystem *f) { f->pdeKtim->clear(); }, "評価基準時間を入力してください。", "pdeKtim"},
        {"department ticked, none chosen",
         [](TFrmMntSystem *f) {
             f->cbShouni->setChecked(true);
             f->cbShouniClick();
             f->cmbKA->setCurrentIndex(-1);
         },
         "診療科を選択してください。", "cmbKA"},
    };
    for (const Case &c : cases) {
        ui.clear();
        TFrmMntSystem *f = open();
        // The screen is made the active window, so the focus the refusal gives to a control can be
        // read back through focusWidget().
        QApplication::setActiveWindow(f);
        // Ticking cbDspID means a save that got through would set code 40 NUM1 to 1. row(40)
        // staying '0|0|x' therefore shows nothing was stored.
        f->cbDspID->setChecked(true);
        c.change(f);
        const QString before = hkijunVersions();
        f->bbtnInsertClick();
        ASSERT_EQ(ui.messages.size(), 1) << c.name;
        EXPECT_EQ(ui.messages[0].kind, Ui::Kind::Warning) << c.name;
        EXPECT_EQ(ui.messages[0].text, QString::fromUtf8(c.warning)) << c.name;
        // The focus widget is compared by object name, with an empty string when nothing has
        // focus.
        EXPECT_EQ(f->focusWidget() ? f->focusWidget()->objectName() : QString(), QLatin1String(c.focus)) << c.name;
        EXPECT_EQ(row(40), QStringLiteral("0|0|x")) << c.name;
        EXPECT_EQ(hkijunVersions(), before) << c.name;
        EXPECT_EQ(r6Start(), QStringLiteral("2024-10-01")) << c.name;
        EXPECT_FALSE(conn().inTransaction()) << c.name;
    }
}

TEST_F(SystemSettingsTest, RevisionStartsAndTheirWarnings)
{
    TFrmMntSystem *f = open();
    EXPECT_TRUE(ui.messages.isEmpty());
    // The shipped starts fall on 1 October, every two years from 2014 to 2024.
    const std::pair<TplDateEdit *, QDate> shipped[] = {
        {f->dtmK26DTE, QDate(2014, 10, 1)}, {f->dtmK28DTE, QDate(2016, 10, 1)}, {f->dtmK30DTE, QDate(2018, 10, 1)},
        {f->dtmK2020DTE, QDate(2020, 10, 1)}, {f->dtmK04DTE, QDate(2022, 10, 1)}, {f->dtmK06DTE, QDate(2024, 10, 1)},
    };
    for (const auto &[picker, d] : shipped)
        EXPECT_EQ(picker->date(), d) << picker->objectName().toStdString();
    // Only the 2024 picker is editable; the 2022 picker is read-only.
    EXPECT_TRUE(f->dtmK06DTE->isEnabled());
    EXPECT_TRUE(f->dtmK04DTE->isReadOnly());
    // The picker keeps to 2024-06-01 .. 2024-10-01.
    f->dtmK06DTE->setDate(QDate(2024, 5, 1));
    EXPECT_EQ(f->dtmK06DTE->date(), QDate(2024, 6, 1));
    f->dtmK06DTE->setDate(QDate(2024, 11, 1));
    EXPECT_EQ(f->dtmK06DTE->date(), QDate(2024, 10, 1));

    struct Case {
        const char *name;
        int rno;
        TplDateEdit *TFrmMntSystem::*picker;
        const char *warning;  // empty: none
    };
    const Case cases[] = {
        {"2014", 1, &TFrmMntSystem::dtmK26DTE, ""},
        {"2016", 2, &TFrmMntSystem::dtmK28DTE,
         "平成28年改定対応用更新プログラムの実行がされていません。\r\nこのまま処理するとデータに不具合が発生します。\r\n"
         "平成28年度改定対応用更新プログラムを実行してください。"},
        {"2018", 3, &TFrmMntSystem::dtmK30DTE,
         "平成30年改定対応用更新プログラムの実行がされていません。\r\n平成30年度改定対応用更新プログラムを実行してください。"},
        {"2020", 4, &TFrmMntSystem::dtmK2020DTE,
         "令和2年改定対応用更新プログラムの実行がされていません。\r\n令和2年度改定対応用更新プログラムを実行してください。"},
        {"2022", 5, &TFrmMntSystem::dtmK04DTE,
         "令和4年改定対応用更新プログラムの実行がされていません。\r\n令和4年度改定対応用更新プログラムを実行してください。"},
        {"2024", 6, &TFrmMntSystem::dtmK06DTE,
         "令和6年改定対応用更新プログラムの実行がされていません。\r\n令和6年度改定対応用更新プログラムを実行してください。"},
    };
    // T_HKIJUN keeps a copy of the shipped rows, so each case can rebuild M_HKIJUN from it.
    exec(QStringLiteral("CREATE TABLE \"RIV2\".\"T_HKIJUN\" AS SELECT * FROM \"RIV2\".\"M_HKIJUN\""));
    for (const Case &c : cases) {
        exec(QStringLiteral("DELETE FROM \"RIV2\".\"M_HKIJUN\""));
        // The rows of one revision are left out. For RNO 1 no message is expected. For every other
        // RNO exactly one Warning captioned RIV2 is expected, naming that revision.
        exec(QStringLiteral("INSERT INTO \"RIV2\".\"M_HKIJUN\" SELECT * FROM \"RIV2\".\"T_HKIJUN\" WHERE \"RNO\" <> %1").arg(c.rno));
        ui.clear();
        f = open();
        if (*c.warning) {
            ASSERT_EQ(ui.messages.size(), 1) << c.name;
            EXPECT_EQ(ui.messages[0].kind, Ui::Kind::Warning);
            EXPECT_EQ(ui.messages[0].caption, QStringLiteral("RIV2"));
            EXPECT_EQ(ui.messages[0].text, QString::fromUtf8(c.warning)) << c.name;
        } else {
            EXPECT_TRUE(ui.messages.isEmpty()) << c.name;
        }
        // The picker for the missing revision is disabled and shows its shipped date, 2014 + 2 ×
        // (rno − 1). For example, rno 4 gives 2020-10-01.
        EXPECT_FALSE((f->*c.picker)->isEnabled()) << c.name;
        EXPECT_EQ((f->*c.picker)->date(), QDate(2014 + 2 * (c.rno - 1), 10, 1)) << c.name;
    }
}

TEST_F(SystemSettingsTest, ReadingWindowsOfTheStartDates)
{
    struct Case {
        const char *name;
        int rno;
        const char *start;  // moved start of the revision's rows
        TplDateEdit *TFrmMntSystem::*picker;
        QDate shown;
        bool warned;
    };
    // An accepted start is shown in an enabled picker. A refused start gives one warning, a
    // disabled picker and the shipped 1 October date. For 2016, 03-31 is refused; for 2022, 01-01
    // is accepted and 10-02 refused; for 2024, 06-01 is accepted and 05-01 refused.
    const Case cases[] = {
        {"2014 from April", 1, "2014-04-01", &TFrmMntSystem::dtmK26DTE, QDate(2014, 4, 1), false},
        {"2016 before April", 2, "2016-03-31", &TFrmMntSystem::dtmK28DTE, QDate(2016, 10, 1), true},
        {"2022 from January", 5, "2022-01-01", &TFrmMntSystem::dtmK04DTE, QDate(2022, 1, 1), false},
        {"2022 after October", 5, "2022-10-02", &TFrmMntSystem::dtmK04DTE, QDate(2022, 10, 1), true},
        {"2024 June", 6, "2024-06-01", &TFrmMntSystem::dtmK06DTE, QDate(2024, 6, 1), false},
        {"2024 May", 6, "2024-05-01", &TFrmMntSystem::dtmK06DTE, QDate(2024, 10, 1), true},
    };
    // The copy lets each case start from the shipped rows before moving the start of one RNO.
    exec(QStringLiteral("CREATE TABLE \"RIV2\".\"T_HKIJUN\" AS SELECT * FROM \"RIV2\".\"M_HKIJUN\""));
    for (const Case &c : cases) {
        exec(QStringLiteral("DELETE FROM \"RIV2\".\"M_HKIJUN\""));
        exec(QStringLiteral("INSERT INTO \"RIV2\".\"M_HKIJUN\" SELECT * FROM \"RIV2\".\"T_HKIJUN\""));
        // Only the STRDTM of the chosen RNO's M_HKIJUN rows is moved; the other revisions keep
        // their shipped starts.
        exec(QStringLiteral("UPDATE \"RIV2\".\"M_HKIJUN\" SET \"STRDTM\" = '%1' WHERE \"RNO\" = %2").arg(QLatin1String(c.start)).arg(c.rno));
        ui.clear();
        TFrmMntSystem *f = open();
        EXPECT_EQ(ui.messages.size(), c.warned ? 1 : 0) << c.name;
        EXPECT_EQ((f->*c.picker)->date(), c.shown) << c.name;
        EXPECT_EQ((f->*c.picker)->isEnabled(), !c.warned) << c.name;
    }
}

// oldDay is the 2024 start before the save, newDay is the date put on the picker, and question is
// the exact confirmation expected.
struct RedateCase {
    const char *name;
    QDate oldDay, newDay;
    const char *question;
};

class RedateTest : public SystemSettingsTest {
protected:
    // Evaluations around the range first..last (both inclusive).
    void seedEvaluations(const QDate &first, const QDate &last)
    {
        const QString f = first.toString(QStringLiteral("yyyy-MM-dd"));
        const QString l = last.toString(QStringLiteral("yyyy-MM-dd"));
        const QString after = last.addDays(1).toString(QStringLiteral("yyyy-MM-dd"));
        const QString before = first.addDays(-1).toString(QStringLiteral("yyyy-MM-dd"));
        evaluation(1, 1, f + QStringLiteral(" 00:00:00"));             // HCU, first day: goes
        evaluation(2, 2, l + QStringLiteral(" 23:59:00"), 0, 1);      // ICU, old version: goes
        evaluation(2, 2, l + QStringLiteral(" 23:59:00"), 1, 2);      // its current version: goes
        evaluation(3, 1, f + QStringLiteral(" 10:00:00"), 3, 1);      // deleted HCU: goes along
        evaluation(4, 0, f + QStringLiteral(" 10:00:00"));            // general: stays
        evaluation(5, 3, l + QStringLiteral(" 10:00:00"));            // community care: stays
        evaluation(6, 4, l + QStringLiteral(" 10:00:00"));            // rehabilitation: stays
        evaluation(7, 1, f + QStringLiteral(" 10:00:00"), 1, 1, true);  // HCU leave placeholder: stays
        evaluation(8, 1, after + QStringLiteral(" 00:00:00"));        // HCU after the range: stays
        evaluation(9, 2, before + QStringLiteral(" 23:59:59"));       // ICU before the range: stays
    }
    // kAll is every evaluation seedEvaluations writes. kKept is what remains after a confirmed
    // redate: INPKNO 1, 2 (both RNO) and 3 are gone together with their K and U rows.
    const QString kAll = QStringLiteral("1.1:11,2.1:11,2.2:11,3.1:11,4.1:11,5.1:11,6.1:11,7.1:11,8.1:11,9.1:11");
    const QString kKept = QStringLiteral("4.1:11,5.1:11,6.1:11,7.1:11,8.1:11,9.1:11");
};

TEST_F(RedateTest, BothWaysDeleteHcuIcuOfTheRangeAndMoveTheBoundaries)
{
    const RedateCase cases[] = {
        {"10-01 to 06-01", QDate(2024, 10, 1), QDate(2024, 6, 1),
         "令和６年度開始日が変更された期間に入力された評価(HCU・ICU)があります。\r\n2024/06/01～2024/10/01の間に入力された評価(HCU・ICU)は"
         "削除されるため再入力（EFファイル再取込）が必要となります。\r\nよろしいですか？"},
        {"06-01 to 08-01", QDate(2024, 6, 1), QDate(2024, 8, 1),
         "令和６年度開始日が変更された期間に入力された評価(HCU・ICU)があります。\r\n2024/06/01～2024/08/01の間に入力された評価(HCU・ICU)は"
         "削除されるため再入力（EFファイル再取込）が必要となります。\r\nよろしいですか？"},
    };
    // Each entry gives a table, its end column and its start column. The rows ending the day
    // before the start and the rows starting on it are the boundary that must move.
    const char *tables[][3] = {{"M_HKIJUN", "ENDDTM", "STRDTM"},     {"M_HYOFLD", "YDTEEND", "YDTESTR"},
                               {"M_HYOKON", "YDTEEND", "YDTESTR"},   {"M_HYONM", "YDTEEND", "YDTESTR"},
                               {"M_EFCONV", "YDTEEND", "YDTESTR"},   {"M_UCHIFLD", "YDTEEND", "YDTESTR"},
                               {"M_JOGAIDRUG", "YDTEEND", "YDTESTR"}};
    for (const RedateCase &c : cases) {
        // The shipped start is already 2024-10-01. Any other oldDay is moved into place first, so
        // the case begins from it.
        if (c.oldDay != QDate(2024, 10, 1))
            startR6On(c.oldDay);
        // seedEvaluations places rows on both edges of the range RedateRange returns and one day
        // outside each edge.
        const syssettings::TRedateRange r = syssettings::RedateRange(c.oldDay, c.newDay);
        seedEvaluations(r.first, r.last);
        // A phrase on the boundary and one on another day.
        for (const auto &[rno, s, e] : {std::tuple{1, c.oldDay, QDate(2999, 12, 31)}, std::tuple{2, QDate(2024, 2, 1), QDate(2999, 12, 31)}})
            insertRow(conn(), QStringLiteral("M_HYOKON"),
                      {{QStringLiteral("BKSYU"), 0}, {QStringLiteral("AB"), 1}, {QStringLiteral("HYNO"), 10}, {QStringLiteral("RNO"), rno},
                       {QStringLiteral("KONKYO"), QStringLiteral("句")}, {QStringLiteral("YDTESTR"), s.toString(Qt::ISODate)},
                       {QStringLiteral("YDTEEND"), e.toString(Qt::ISODate)}});
        auto onDay = [this](const char *t, const char *col, const QDate &d) {
            return count(QStringLiteral("SELECT COUNT(*) FROM \"RIV2\".\"%1\" WHERE TO_CHAR(\"%2\",'YYYY-MM-DD') = '%3'")
                             .arg(QLatin1String(t), QLatin1String(col), d.toString(Qt::ISODate)));
        };
        QList<std::pair<int, int>> moved;  // rows ending before / starting on the old day
        for (const auto &t : tables) {
            // For each table, the rows ending the day before oldDay and the rows starting on
            // oldDay are counted. After the save, the same counts must appear at newDay and none
            // must remain at oldDay.
            moved << std::pair{onDay(t[0], t[1], c.oldDay.addDays(-1)), onDay(t[0], t[2], c.oldDay)};
            // Nothing may sit on the newDay boundary yet, so the counts found there after the save
            // can only come from moved rows.
            EXPECT_EQ(onDay(t[0], t[1], c.newDay.addDays(-1)), 0) << c.name << t[0];
            EXPECT_EQ(onDay(t[0], t[2], c.newDay), 0) << c.name << t[0];
        }
        // M_HKIJUN must have rows on both sides of oldDay and M_HYONM (index 3) must have a row
        // starting on it; otherwise the move checks would pass with nothing moved.
        EXPECT_GT(moved[0].first, 0);
        EXPECT_GT(moved[0].second, 0);
        EXPECT_GT(moved[3].second, 0);
        const int otherHkijun = count(QStringLiteral("SELECT COUNT(*) FROM \"RIV2\".\"M_HKIJUN\""));

        ui.clear();
        TFrmMntSystem *f = open();
        // FsvK06DTE holds the start the screen read when it opened.
        EXPECT_EQ(f->FsvK06DTE, c.oldDay);
        f->dtmK06DTE->setDate(c.newDay);
        f->cbDspID->setChecked(true);
        // The queued true answers the confirmation with yes.
        ui.answers.enqueue(true);
        f->bbtnInsertClick();
        ASSERT_EQ(ui.messages.size(), 2) << c.name;
        EXPECT_EQ(ui.messages[0].kind, Ui::Kind::Confirmation);
        EXPECT_EQ(ui.messages[0].caption, QStringLiteral("RIV2"));
        EXPECT_EQ(ui.messages[0].text, QString::fromUtf8(c.question)) << c.name;
        EXPECT_EQ(ui.messages[1].text, QStringLiteral("更新しました。"));
        EXPECT_EQ(evaluations(), kKept) << c.name;
        for (int i = 0; i < 7; ++i) {
            EXPECT_EQ(onDay(tables[i][0], tables[i][1], c.oldDay.addDays(-1)), 0) << c.name << tables[i][0];
            EXPECT_EQ(onDay(tables[i][0], tables[i][2], c.oldDay), 0) << c.name << tables[i][0];
            EXPECT_EQ(onDay(tables[i][0], tables[i][1], c.newDay.addDays(-1)), moved[i].first) << c.name << tables[i][0];
            EXPECT_EQ(onDay(tables[i][0], tables[i][2], c.newDay), moved[i].second) << c.name << tables[i][0];
        }
        // The RNO 1 phrase that started on oldDay now starts on newDay, while the RNO 2 phrase
        // starting 2024-02-01 stays put.
        EXPECT_EQ(scalar(QStringLiteral("SELECT string_agg(\"RNO\" || ':' || TO_CHAR(\"YDTESTR\",'YYYY-MM-DD HH24:MI:SS'), ',' ORDER BY \"RNO\")"
                                        " FROM \"RIV2\".\"M_HYOKON\"")),
                  QStringLiteral("1:%1 00:00:00,2:2024-02-01 00:00:00").arg(c.newDay.toString(Qt::ISODate)));
        // The M_HKIJUN row count is unchanged: boundaries are moved, not added or removed.
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM \"RIV2\".\"M_HKIJUN\"")), otherHkijun);
        EXPECT_EQ(r6Start(), c.newDay.toString(Qt::ISODate));
        // Code 40 NUM1 is 1 because cbDspID was ticked, so the ordinary settings are stored in the
        // same save as the redate.
        EXPECT_EQ(row(40).left(1), QStringLiteral("1"));
        // Every part of the system follows the new day.
        EXPECT_EQ(GetRevisionIndex(QDateTime(c.newDay.addDays(-1), QTime(12, 0))), 5) << c.name;
        EXPECT_EQ(GetRevisionIndex(QDateTime(c.newDay, QTime(0, 0))), 6) << c.name;
        EXPECT_FALSE(conn().inTransaction());

        // Start the next case from a fresh database state.
        screen.reset();
        exec(QStringLiteral("DELETE FROM \"RIV2\".\"D_INPDT\""));
        exec(QStringLiteral("DELETE FROM \"RIV2\".\"D_INPDTK\""));
        exec(QStringLiteral("DELETE FROM \"RIV2\".\"D_INPDTU\""));
        exec(QStringLiteral("DELETE FROM \"RIV2\".\"M_HYOKON\""));
        db::Query q(conn());
        // The start is moved back to 2024-10-01, so the next case's startR6On begins from the
        // shipped day.
        syssettings::MoveRevisionBoundaries(q, c.newDay, QDate(2024, 10, 1));
    }
}

TEST_F(RedateTest, NoRollsEverythingBack)
{
    seedEvaluations(QDate(2024, 6, 1), QDate(2024, 9, 30));
    setSystem(40, 0, 0);
    TFrmMntSystem *f = open();
    const QString before = hkijunVersions();
    f->dtmK06DTE->setDate(QDate(2024, 6, 1));
    f->cbDspID->setChecked(true);
    // Answering no rolls back the whole save. Evaluations, M_HKIJUN, the 2024 start and code 40
    // are all unchanged, the dialog is not accepted, and the picker keeps the date that was put on
    // it.
    ui.answers.enqueue(false);
    f->bbtnInsertClick();
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].kind, Ui::Kind::Confirmation);
    EXPECT_EQ(evaluations(), kAll);
    EXPECT_EQ(hkijunVersions(), before);
    EXPECT_EQ(r6Start(), QStringLiteral("2024-10-01"));
    EXPECT_EQ(row(40), QStringLiteral("0|0|x"));
    EXPECT_NE(f->result(), QDialog::Accepted);
    EXPECT_EQ(f->dtmK06DTE->date(), QDate(2024, 6, 1));
    EXPECT_FALSE(conn().inTransaction());
}

TEST_F(RedateTest, WithoutCurrentHcuIcuNothingIsAsked)
{
    // Kinds 0, 3, 4 and a deleted-only HCU evaluation.
    evaluation(3, 1, QStringLiteral("2024-07-01 10:00:00"), 3, 1);
    evaluation(4, 0, QStringLiteral("2024-07-01 10:00:00"));
    evaluation(5, 3, QStringLiteral("2024-07-01 10:00:00"));
    evaluation(6, 4, QStringLiteral("2024-07-01 10:00:00"));
    TFrmMntSystem *f = open();
    f->dtmK06DTE->setDate(QDate(2024, 6, 1));
    // Evaluation 3 has NKBN 3 and the others are of kinds 0, 3 and 4. With no current HCU or ICU
    // evaluation the save asks nothing, all four evaluations remain, and the start still moves.
    f->bbtnInsertClick();
    EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("更新しました。")});
    EXPECT_EQ(evaluations(), QStringLiteral("3.1:11,4.1:11,5.1:11,6.1:11"));
    EXPECT_EQ(r6Start(), QStringLiteral("2024-06-01"));
}

TEST_F(RedateTest, KeyCollisionRollsBackTheWholeSave)
{
    seedEvaluations(QDate(2024, 6, 1), QDate(2024, 9, 30));
    setSystem(40, 0, 0);
    // An item name already starting on the new day collides with the moved one.
    exec(QStringLiteral("INSERT INTO \"RIV2\".\"M_HYONM\" (\"BKSYU\", \"AB\", \"HYNO\", \"YDTESTR\", \"YDTEEND\", \"HYNM\", \"DELKBN\")"
                        " SELECT \"BKSYU\", \"AB\", \"HYNO\", '2024-06-01', '2024-06-30', 'x', 0 FROM \"RIV2\".\"M_HYONM\""
                        " WHERE TO_CHAR(\"YDTESTR\",'YYYY-MM-DD') = '2024-10-01' LIMIT 1"));
    TFrmMntSystem *f = open();
    const QString before = hkijunVersions();
    f->dtmK06DTE->setDate(QDate(2024, 6, 1));
    f->cbDspID->setChecked(true);
    ui.answers.enqueue(true);
    f->bbtnInsertClick();
    // Yes is answered, and then the move hits the duplicate key. The second message is the
    // Information failure, and everything the save did is undone, including the deleted
    // evaluations and code 40.
    ASSERT_EQ(ui.messages.size(), 2);
    EXPECT_EQ(ui.messages[1].kind, Ui::Kind::Information);
    EXPECT_EQ(ui.messages[1].caption, QStringLiteral("RIV2"));
    EXPECT_EQ(ui.messages[1].text, QStringLiteral("評価開始日変更に失敗しました。"));
    EXPECT_EQ(evaluations(), kAll);
    EXPECT_EQ(hkijunVersions(), before);
    EXPECT_EQ(r6Start(), QStringLiteral("2024-10-01"));
    EXPECT_EQ(row(40), QStringLiteral("0|0|x"));
    EXPECT_FALSE(conn().inTransaction());
}

TEST_F(RedateTest, DateMovedElsewhereMeanwhileIsRefused)
{
    seedEvaluations(QDate(2024, 6, 1), QDate(2024, 9, 30));
    setSystem(40, 0, 0);
    TFrmMntSystem *f = open();
    // Another workstation moves the start to 2024-08-01 and commits.
    auto other = secondConnection();
    {
        db::TransactionGuard tx(*other);
        db::Query q(*other);
        syssettings::MoveRevisionBoundaries(q, QDate(2024, 10, 1), QDate(2024, 8, 1));
        tx.commit();
    }
    // The versions are read after the other connection's commit, so equality below shows that this
    // save wrote nothing to M_HKIJUN.
    const QString before = hkijunVersions();
    f->dtmK06DTE->setDate(QDate(2024, 6, 1));
    f->cbDspID->setChecked(true);
    // The screen still holds the start it read when it opened. The save is refused with a single
    // Warning and no confirmation is asked, so only one message is recorded.
    f->bbtnInsertClick();
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].kind, Ui::Kind::Warning);
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("この情報は他で更新されました。画面を開き直してください。"));
    EXPECT_EQ(evaluations(), kAll);
    EXPECT_EQ(hkijunVersions(), before);
    // The start stays where the other connection put it.
    EXPECT_EQ(r6Start(), QStringLiteral("2024-08-01"));
    EXPECT_EQ(row(40), QStringLiteral("0|0|x"));
    EXPECT_FALSE(conn().inTransaction());
}

TEST_F(SystemSettingsTest, VacuumAndVacuumFull)
{
    // Dead rows in front of live ones: only VACUUM FULL gives the space back.
    exec(QStringLiteral("CREATE TABLE \"RIV2\".\"T_WASTE\" (\"N\" integer, \"T\" text)"));
    // The table gets 20000 rows of 200 characters each, and the first 19900 are then deleted,
    // leaving 100 live rows at the end of the table.
    exec(QStringLiteral("INSERT INTO \"RIV2\".\"T_WASTE\" SELECT g, repeat('x', 200) FROM generate_series(1, 20000) g"));
    exec(QStringLiteral("DELETE FROM \"RIV2\".\"T_WASTE\" WHERE \"N\" <= 19900"));
    // pg_relation_size gives the table's size in bytes, read back through count().
    auto size = [this] { return count(QStringLiteral("SELECT pg_relation_size('\"RIV2\".\"T_WASTE\"')")); };
    const int before = size();
    TFrmMntSystem *f = open();
    ui.answers.enqueue(true);
    f->bbtnVACUUMClick();
    EXPECT_EQ(ui.texts(), (QStringList{QStringLiteral("実行しますか？"), QStringLiteral("終了しました。")}));
    EXPECT_EQ(ui.messages[0].kind, Ui::Kind::Confirmation);
    EXPECT_EQ(ui.messages[1].kind, Ui::Kind::Information);
    // Plain VACUUM is confirmed, reports completion, and leaves the size as it was.
    EXPECT_EQ(size(), before);
    ui.clear();
    ui.answers.enqueue(false);
    f->BitBtn1Click();
    // Answering no asks once and runs nothing, so the size is unchanged.
    EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("実行しますか？")});
    EXPECT_EQ(size(), before);
    ui.clear();
    ui.answers.enqueue(true);
    f->BitBtn1Click();
    EXPECT_EQ(ui.texts(), (QStringList{QStringLiteral("実行しますか？"), QStringLiteral("終了しました。")}));
    // After VACUUM FULL the size falls below a twentieth of the original, as only 100 of the 20000
    // rows remain.
    EXPECT_LT(size(), before / 20);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM \"RIV2\".\"T_WASTE\"")), 100);
    // No override cursor is left behind after the runs.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(conn().inTransaction());
}

TEST_F(SystemSettingsTest, VacuumErrorIsReportedAndTheCursorRestored)
{
    TFrmMntSystem *f = open();
    conn().beginTrans();  // VACUUM cannot run inside a transaction block
    ui.answers.enqueue(true);
    // The click runs inside the test's open transaction. The rollback follows the click so that
    // transaction is ended before the checks.
    f->BitBtn1Click();
    conn().rollbackTrans();
    ASSERT_EQ(ui.messages.size(), 2);
    // The failure comes as the second message, an Error after the confirmation. No completion
    // message is shown, and the cursor is restored anyway.
    EXPECT_EQ(ui.messages[1].kind, Ui::Kind::Error);
    EXPECT_FALSE(ui.saw(QStringLiteral("終了しました。")));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

}  // namespace
}  // namespace masterstest
