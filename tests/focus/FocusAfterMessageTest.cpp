// After the message box of a failed check closes, the keyboard focus is in
// the control the message is about: real boxes, closed with a key, and the
// application's focus widget read afterwards.

#include "FocusKit.h"

#include "FrmDBSettingU.h"
#include "FrmLoginU.h"
#include "FrmMainMenuU.h"
#include "FrmInpKSKU.h"
#include "FrmInpTaniU.h"
#include "FrmMntHkonU.h"
#include "FrmMntKaU.h"
#include "FrmMntKanjaU.h"
#include "FrmMntRoomkinU.h"
#include "FrmMntShokinU.h"
#include "FrmMntShokuU.h"
#include "FrmMntUserU.h"
#include "FrmOutBunpuU.h"
#include "FrmOutKanjaU.h"
#include "FrmOutTaiKanU.h"
#include "IniFile.h"
#include "PasswordHash.h"
#include "PeopleKit.h"
#include "Seed.h"
#include "widgets/NumberEdit.h"
#include "widgets/plDateEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>
#include <memory>

using namespace focustest;

namespace {

// Adds nothing to testsupport::CoreDbTest; the tests use its conn() and exec() to put rows in
// place before any screen is made.
class FocusAfterMessageTest : public testsupport::CoreDbTest {};

// A named case whose run is called later by the loop at the end of the first test; the name is
// handed to run so that every failure message says which case it came from.
struct Check {
    const char *name;
    // Opens the screen, puts it into the failing state with the focus on
    // another control, and returns it with its button and the control the
    // message is about.
    std::function<void(const char *)> run;
};

// The button is pressed with the mouse; the box that follows is closed
// with Enter.
template <class T>
Check check(const char *name, const std::function<void(T &)> &fill, const std::function<QPushButton *(T &)> &button,
            const QString &message, const std::function<QWidget *(T &)> &control)
{
    // The lambda takes fill, button, message and control by copy, so the Check stays usable after
    // check() returns; each run makes its own screen, so no case sees another's state.
    return {name, [=](const char *n) {
                // The screen is owned here and destroyed when run returns, after it has been
                // closed below.
                auto f = std::make_unique<T>(nullptr);
                BoxCloser boxes;
                ModalWatchdog watchdog(20);
                ASSERT_TRUE(showActive(f.get())) << n;
                // Anything the screen says while it opens is dropped here, so that only the box
                // brought up by the click is counted against the one expected message.
                boxes.texts.clear();
                fill(*f);
                // Read after fill, because the control can depend on what fill set: keysOf gives
                // the date edit only once its tick box is ticked.
                QWidget *expected = control(*f);
                // The focus must start on some other control; if it were already on the expected
                // one, a focus that never moved would pass.
                ASSERT_NE(QApplication::focusWidget(), expected) << n << ": the focus starts elsewhere";
                // A real mouse click may itself take the focus, so the check below sees only where
                // the focus ends up once the box has been closed.
                QTest::mouseClick(button(*f), Qt::LeftButton);
                (void)QTest::qWaitFor([&] { return QApplication::focusWidget() == expected; }, 1000);
                // Exactly one box, with exactly this text; no box or a second box fails the case.
                EXPECT_EQ(boxes.texts, QStringList{message}) << n;
                QWidget *now = QApplication::focusWidget();
                // Says which widget has the focus, or "nothing", and whether any window is active,
                // since a focus lost with no active window is a different fault from a focus on
                // the wrong control.
                EXPECT_EQ(now, expected) << n << ": focus on " << qPrintable(now ? names({now}) : QStringLiteral("nothing"))
                                         << ", active window " << (QApplication::activeWindow() ? "set" : "none");
                // Closed and settled before returning, so the next case opens its screen with
                // nothing of this one still pending.
                f->close();
                settle();
            }};
}

// The control that takes the keys of a date picker with a tick box: the box
// while unticked, the date once ticked.
QWidget *keysOf(peoplekit::TCheckedDate *d) { return d->checked() ? static_cast<QWidget *>(d->edit) : d->check; }

TEST_F(FocusAfterMessageTest, TheFocusIsInTheControlTheMessageIsAbout)
{
    // Put in once, before any screen is made, since every case opens its screen afresh against the
    // same rows.
    testsupport::insertWard(conn(), 1, QStringLiteral("一病棟"));
    testsupport::insertRoom(conn(), 1, 101, QStringLiteral("101号"));
    exec(QStringLiteral("INSERT INTO \"RIV2\".\"M_SHOKU\" (\"SHOCD\", \"RNO\", \"ACTKBN\", \"SHONM\", \"SHOKNM\", \"SEX\", \"DELKBN\")"
                        " VALUES (5, 1, 1, '看護 花子', 'かんご はなこ', 1, 0)"));
    // Two spaces: a field that is not empty, which the cases that set it expect to be refused as
    // not entered all the same.
    const QString blank = QStringLiteral("  ");
    // Each fill leaves the focus on a control other than the one the message is about, so the
    // check can only pass if the focus is moved there.
    const Check checks[] = {
        check<TFrmDBSetting>(
            "data source: no source", [](TFrmDBSetting &f) { f.edtPass->setFocus(); f.edtPass->setText(QStringLiteral("pw")); },
            [](TFrmDBSetting &f) { return f.Button1; }, QStringLiteral("データソースが未設定です。"),
            [](TFrmDBSetting &f) { return f.edtSource; }),
        check<TFrmDBSetting>(
            "data source: no password",
            [](TFrmDBSetting &f) { f.edtSource->setText(QStringLiteral("RIV2")); f.edtSource->setFocus(); },
            [](TFrmDBSetting &f) { return f.Button1; }, QStringLiteral("パスワードが未設定です。"),
            [](TFrmDBSetting &f) { return f.edtPass; }),
        check<TFrmMntShoku>(
            "staff master: no code", [](TFrmMntShoku &f) { f.edtName->setFocus(); },
            [](TFrmMntShoku &f) { return f.bbtnInsert; }, QStringLiteral("職員コードが未入力です。"),
            [](TFrmMntShoku &f) { return f.nedtCD; }),
        check<TFrmMntShoku>(
            "staff master: no name",
            [&](TFrmMntShoku &f) { f.nedtCD->setFocus(); f.nedtCD->setValue(3); f.edtBiko->setFocus(); f.edtName->setText(blank); },
            [](TFrmMntShoku &f) { return f.bbtnInsert; }, QStringLiteral("氏名が未入力です。"),
            [](TFrmMntShoku &f) { return f.edtName; }),
        check<TFrmMntKanja>(
            "patient master: no name",
            [](TFrmMntKanja &f) { f.nedtID->setFocus(); f.nedtID->setValue(3); f.edtBiko->setFocus(); },
            [](TFrmMntKanja &f) { return f.bbtnInsert; }, QStringLiteral("氏名が未入力です。"),
            [](TFrmMntKanja &f) { return f.edtName; }),
        check<TFrmMntKanja>(
            "patient master: no birth date",
            [](TFrmMntKanja &f) {
                // Each field is focused before it is filled, as a user would, so that leaving it
                // runs whatever the screen does on leaving; the birth date is then cleared so that
                // the birth date check is the one that fails.
                f.nedtID->setFocus();
                f.nedtID->setValue(3);
                f.edtName->setFocus();
                f.edtName->setText(QStringLiteral("山田"));
                f.pdeBirth->clearDate();
            },
            [](TFrmMntKanja &f) { return f.bbtnInsert; }, QStringLiteral("生年月日が未入力です。"),
            [](TFrmMntKanja &f) { return f.pdeBirth; }),
        check<TFrmMntUser>(
            "user master: no id", [&](TFrmMntUser &f) { f.edtID->setText(blank); f.edtName->setFocus(); },
            [](TFrmMntUser &f) { return f.bbtnInsert; }, QStringLiteral("ユーザーＩＤが未入力です。"),
            [](TFrmMntUser &f) { return f.edtID; }),
        check<TFrmMntUser>(
            "user master: no password",
            [&](TFrmMntUser &f) {
                // ID filled and left, the password left blank, so the ID check passes and the
                // password check is the first to fail.
                f.edtID->setFocus();
                f.edtID->setText(QStringLiteral("nurse"));
                f.edtName->setFocus();
                f.edtPass->setText(blank);
            },
            [](TFrmMntUser &f) { return f.bbtnInsert; }, QStringLiteral("パスワードが未入力です。"),
            [](TFrmMntUser &f) { return f.edtPass; }),
        check<TFrmMntUser>(
            "user master: no name",
            [&](TFrmMntUser &f) {
                // ID and password filled, the name left blank, so only the name check fails.
                f.edtID->setFocus();
                f.edtID->setText(QStringLiteral("nurse"));
                f.edtPass->setFocus();
                f.edtPass->setText(QStringLiteral("pw"));
                f.edtName->setText(blank);
            },
            [](TFrmMntUser &f) { return f.bbtnInsert; }, QStringLiteral("ユーザー名が未入力です。"),
            [](TFrmMntUser &f) { return f.edtName; }),
        check<TFrmMntKa>(
            "department master: no name",
            [&](TFrmMntKa &f) { f.nedtCD->setFocus(); f.nedtCD->setValue(9); f.edtRName->setFocus(); f.edtName->setText(blank); },
            [](TFrmMntKa &f) { return f.bbtnInsert; }, QStringLiteral("診療科名が未入力です。"),
            [](TFrmMntKa &f) { return f.edtName; }),
        check<TFrmMntHkon>(
            "basis phrases: no phrase", [&](TFrmMntHkon &f) { f.edtKonkyo->setText(blank); f.cmbKikan->setFocus(); },
            [](TFrmMntHkon &f) { return f.bbtnInsert; }, QStringLiteral("判断の根拠未入力です。"),
            [](TFrmMntHkon &f) { return f.edtKonkyo; }),
        check<TFrmMntShokin>(
            "staff assignments: end before start",
            [](TFrmMntShokin &f) {
                // Start 2024-05-01 against end 2024-04-01, both ticked: start is the later date,
                // so the save is refused, and with the tick set keysOf gives the start's date edit
                // rather than its tick box.
                f.dtpHdteStr->setChecked(true);
                f.dtpHdteStr->setDate(QDate(2024, 5, 1));
                f.dtpHdteEnd->setChecked(true);
                f.dtpHdteEnd->setDate(QDate(2024, 4, 1));
                f.cmbBYO->setFocus();
            },
            [](TFrmMntShokin &f) { return f.bbtnInsert; }, QStringLiteral("配属開始が配属終了より大きくなっています。"),
            [](TFrmMntShokin &f) { return keysOf(f.dtpHdteStr); }),
        check<TFrmOutBunpu>(
            "distribution: period reversed",
            [](TFrmOutBunpu &f) {
                // The start 2024-05-01 is after the end 2024-04-01; the focus waits on the end
                // date while the message is expected to send it to the start.
                f.dtpFDte->setDate(QDate(2024, 5, 1));
                f.dtpTDte->setDate(QDate(2024, 4, 1));
                f.dtpTDte->setFocus();
            },
            [](TFrmOutBunpu &f) { return f.bbtnPrint; }, QStringLiteral("抽出開始日が抽出終了日より大きくなっています。"),
            [](TFrmOutBunpu &f) { return f.dtpFDte; }),
        check<TFrmOutTaiKan>(
            "discharges list: period reversed",
            [](TFrmOutTaiKan &f) {
                f.dtpFDte->setDate(QDate(2024, 5, 1));
                f.dtpTDte->setDate(QDate(2024, 4, 1));
                f.dtpTDte->setFocus();
            },
            [](TFrmOutTaiKan &f) { return f.bbtnCSV; }, QStringLiteral("指定開始日が終了日より大きくなっています。"),
            [](TFrmOutTaiKan &f) { return f.dtpFDte; }),
        check<TFrmInpTani>(
            "units input: no patient", [](TFrmInpTani &f) { f.nedtID->setValue(0); f.dtpDTE->setFocus(); },
            [](TFrmInpTani &f) { return f.bbtnUpdate; }, QStringLiteral("患者番号未入力です。"),
            [](TFrmInpTani &f) { return f.nedtID; }),
        check<TFrmInpKSK>(
            "intake case: no patient", [](TFrmInpKSK &f) { f.dtpIDTE->setFocus(); },
            [](TFrmInpKSK &f) { return f.bbtnUpdate; }, QStringLiteral("患者番号未入力です。"),
            [](TFrmInpKSK &f) { return f.nedtID; }),
        check<TFrmOutKanja>(
            "patient list: nothing to write", [](TFrmOutKanja &f) { f.nedtFr->setValue(900); f.nedtTo->setValue(901); f.edtName->setFocus(); },
            [](TFrmOutKanja &f) { return f.bbtnCSV; }, QStringLiteral("CSV出力対象データがありません。"),
            [](TFrmOutKanja &f) { return f.nedtFr; }),
        check<TFrmMntRoomkin>(
            "room details: end before start",
            [](TFrmMntRoomkin &f) {
                // The same reversed pair as the staff assignments case, on the room details
                // screen.
                f.dtpHdteStr->setChecked(true);
                f.dtpHdteStr->setDate(QDate(2024, 5, 1));
                f.dtpHdteEnd->setChecked(true);
                f.dtpHdteEnd->setDate(QDate(2024, 4, 1));
                f.cmbBYO->setFocus();
            },
            [](TFrmMntRoomkin &f) { return f.bbtnInsert; }, QStringLiteral("配属開始が配属終了より大きくなっています。"),
            [](TFrmMntRoomkin &f) { return keysOf(f.dtpHdteStr); }),
    };
    // An ASSERT inside run returns only from that lambda, so a failed case does not stop the cases
    // after it.
    for (const Check &c : checks)
        c.run(c.name);
}

// Keys typed as a person types them: to whichever window has the keyboard.
// A key with no window to go to is counted as lost.
struct Keyboard {
    // Counts the keys that found no window to go to; the tests expect none.
    int lost = 0;
    void press(Qt::Key key)
    {
        // The focus window is looked up for each key, because a box opening or closing changes
        // which window takes the next one.
        if (QWindow *w = QGuiApplication::focusWindow())
            QTest::keyClick(w, key);
        else
            ++lost;
    }
    // Typed a character at a time with the same look-up for each, so a window change in the middle
    // of a word sends the rest to the new window.
    void type(const char *text)
    {
        for (const char *c = text; *c; ++c) {
            if (QWindow *w = QGuiApplication::focusWindow())
                QTest::keyClick(w, *c);
            else
                ++lost;
        }
    }
};

// 管理 → 別ユーザーでログイン, a wrong password, Enter, the message's OK: the
// password is typed afresh into the emptied field and logs in.
TEST_F(FocusAfterMessageTest, ARefusedLoginTakesTheRetypedPassword)
{
    // Stores the hash of the password the keys below type, so that the login can succeed.
    exec(QStringLiteral("UPDATE \"RIV2\".\"M_USER\" SET \"PASSW\" = '%1' WHERE \"USERID\" = 'admin'")
             .arg(pwhash::hash(QStringLiteral("mofu"))));
    // The application folder is removed and made again, so the test starts from an empty folder
    // rather than one left by an earlier run.
    InitAppPath();
    QDir(gstrAppPath).removeRecursively();
    EnsureAppFolder();
    Keyboard keys;
    BoxCloser boxes;
    ModalWatchdog watchdog;
    // The login counts as up only when it is the active modal widget, the active window, and some
    // widget in it has the focus; keys sent before then could be lost.
    auto loginUp = [] {
        auto *l = qobject_cast<TFrmLogin *>(QApplication::activeModalWidget());
        return l && QApplication::activeWindow() == l && QApplication::focusWidget() ? l : nullptr;
    };

    // The start's own login.
    TFrmMainMenu main;
    // The start's login is answered from the keyboard alone: user, Enter, password, Enter, Enter.
    when(loginUp, [&] {
        keys.type("admin");
        keys.press(Qt::Key_Return);
        keys.type("mofu");
        keys.press(Qt::Key_Return);
        keys.press(Qt::Key_Return);
    });
    main.show();
    // The main window only becomes active once the start's login has closed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &main; }, 5000));
    ASSERT_EQ(gstrUserID, QStringLiteral("admin"));

    // Set inside the handlers and checked after trigger returns, because the login runs inside
    // that call.
    TFrmLogin *seen = nullptr;
    QString typedAfterBox;
    QWidget *focusAfterBox = nullptr;
    when(loginUp, [&] {
        seen = loginUp();
        // The last user is filled in and the password has the focus.
        keys.type("mofx");
        keys.press(Qt::Key_Return);  // on to ログイン
        keys.press(Qt::Key_Return);  // refused; the box is closed with Enter
        // Runs only once the refusal box has been seen and the login is back up with the focus, so
        // the focus read here is the one left after the box closed.
        when([&] { return !boxes.texts.isEmpty() && loginUp(); }, [&] {
            focusAfterBox = QApplication::focusWidget();
            keys.type("mofu");
            // Read before Enter: exactly "mofu" shows that the retyped keys replaced the wrong
            // password instead of adding to it.
            typedAfterBox = seen->edtPass->text();
            keys.press(Qt::Key_Return);
            keys.press(Qt::Key_Return);
        });
    });
    // Cleared so that the last check shows the second login set the user, not the start's.
    gstrUserID.clear();
    // The checks follow straight after, so the handlers above have run by the time trigger
    // returns.
    main.miLogIn->trigger();
    ASSERT_TRUE(seen);
    EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("パスワードが違います。")});
    EXPECT_EQ(focusAfterBox, seen->edtPass);
    EXPECT_EQ(typedAfterBox, QStringLiteral("mofu"));
    EXPECT_EQ(keys.lost, 0);
    EXPECT_EQ(gstrUserID, QStringLiteral("admin"));
    EXPECT_FALSE(watchdog.fired);
    main.close();
    settle();
}

// A screen closed with Esc hands the keyboard back to the window it was
// opened from, where the typing goes on.
TEST_F(FocusAfterMessageTest, AClosedScreenHandsTheKeyboardBack)
{
    // The owner holds the line edit that has the focus before the screen opens over it.
    QDialog owner;
    auto *edit = new QLineEdit(&owner);
    ASSERT_TRUE(showActive(&owner));
    edit->setFocus();
    auto *screen = new TFrmMntKa(&owner);
    // Closing with Esc then also deletes the screen, so nothing of it is left to hold the focus.
    screen->setAttribute(Qt::WA_DeleteOnClose);
    ASSERT_TRUE(showActive(screen));
    Keyboard keys;
    // Sent to whichever window has the keyboard, which is the screen just shown.
    keys.press(Qt::Key_Escape);
    // The focus can only go back once the owner is the active window again.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &owner; }, 2000));
    keys.type("abc");
    // The typed text landing in the edit, and no key lost, shows that the keyboard went back to
    // the control that had it before the screen opened.
    EXPECT_EQ(QApplication::focusWidget(), edit);
    EXPECT_EQ(edit->text(), QStringLiteral("abc"));
    EXPECT_EQ(keys.lost, 0);
}

}  // namespace
