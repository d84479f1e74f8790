// Start-up sequence: the data-source dialog, the settings file and the single
// instance.

#include "StartupTestUtil.h"

#include "Fonts.h"
#include "FrmDBSettingU.h"
#include "SingleInstance.h"
#include "StartupU.h"

#include <QDir>
#include <QFileInfo>
#include <QFontInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>
#include <cstdio>
#include <sys/stat.h>
#include <gtest/gtest.h>

using namespace startuptest;

namespace {

// Keeps only the nine permission bits of st_mode, so a regular file created 0600 compares equal to
// 0600 whatever its type bits. Returns -1 when stat fails, for example on a missing path, and no
// expected mode equals that.
int modeOf(const QString &path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return int(st.st_mode & 0777);
}

// Each test gets its own key, so instances from other tests or earlier runs never find this one's
// lock. The key takes the first 12 hex digits of a UUID in Id128 form, which has no braces or
// dashes.
QString uniqueKey() { return QStringLiteral("riv2test-") + QUuid::createUuid().toString(QUuid::Id128).left(12); }

class StartupTest : public ::testing::Test {
protected:
    // Removing the application folder makes every test start without a settings file. Clearing
    // both globals keeps a source or password from an earlier test from passing a check here.
    void SetUp() override
    {
        InitAppPath();
        QDir(gstrAppPath).removeRecursively();
        gstrDBSource.clear();
        gstrDBPass.clear();
    }
    UiScript ui;
};

// A missing settings file opens the dialog exactly once, and its texts are stored exactly as
// typed, outer spaces and the semicolon included, in both the globals and the file. The file must
// end up with mode 0600 and its folder with 0700.
TEST_F(StartupTest, NoSettingsFileShowsDialogAndStoresTextsUntrimmedOwnerOnly)
{
    int shown = 0;
    ui.onModal = [&](QDialog *d) {
        ++shown;
        return playDialog<TFrmDBSetting>(d, [](TFrmDBSetting &f) {
            EXPECT_EQ(f.windowTitle(), QStringLiteral("データベース設定"));
            EXPECT_EQ(f.focusWidget(), f.edtSource);
            f.edtSource->setText(QStringLiteral(" RIV2svc  "));
            f.edtPass->setText(QStringLiteral("pw; x "));
            f.Button1Click();
        });
    };
    SingleInstance si(uniqueKey());
    EXPECT_EQ(RunStartupSequence(si), TStartupResult::Proceed);
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(ui.messages.isEmpty());
    EXPECT_EQ(gstrDBSource, QStringLiteral(" RIV2svc  "));
    EXPECT_EQ(gstrDBPass, QStringLiteral("pw; x "));
    // rawIni reads the line without trimming, so the leading and trailing spaces prove the value
    // was written verbatim rather than trimmed on save.
    EXPECT_EQ(rawIni(QStringLiteral("SOURCE")), QStringLiteral(" RIV2svc  "));
    EXPECT_EQ(rawIni(QStringLiteral("PASS")), QStringLiteral("pw; x "));
    EXPECT_EQ(modeOf(IniFileName()), 0600);
    EXPECT_EQ(modeOf(gstrAppPath), 0700);
}

// Cancelling the dialog must end the sequence with Cancelled, create no settings file and leave
// the instance untaken (isPrimary stays false).
TEST_F(StartupTest, CancelledDialogEndsWithoutTouchingTheFile)
{
    ui.onModal = [](QDialog *d) {
        return playDialog<TFrmDBSetting>(d, [](TFrmDBSetting &f) { f.Button2->click(); });
    };
    SingleInstance si(uniqueKey());
    EXPECT_EQ(RunStartupSequence(si), TStartupResult::Cancelled);
    EXPECT_FALSE(QFileInfo::exists(IniFileName()));
    EXPECT_FALSE(si.isPrimary());
}

// Each case is refused with its own warning. A source of only spaces or a tab counts as blank, and
// so does a password of only spaces.
TEST_F(StartupTest, BlankSourceAndEmptyPasswordAreRefusedWithTheirWarnings)
{
    struct Case {
        QString source, pass, message;
        bool focusOnSource;
    };
    const QList<Case> cases{
        {QStringLiteral(""), QStringLiteral("x"), QStringLiteral("データソースが未設定です。"), true},
        {QStringLiteral("  \t "), QStringLiteral("x"), QStringLiteral("データソースが未設定です。"), true},
        {QStringLiteral("RIV2"), QStringLiteral(""), QStringLiteral("パスワードが未設定です。"), false},
        {QStringLiteral("RIV2"), QStringLiteral("   "), QStringLiteral("パスワードが未設定です。"), false},
    };
    // Each case shows a fresh dialog directly rather than through onModal, so Button1Click runs on
    // a visible dialog. ui.clear() drops whatever was told while it was showing, so only the
    // click's message is counted.
    for (const Case &c : cases) {
        TFrmDBSetting f;
        f.show();
        settle();
        f.edtSource->setText(c.source);
        f.edtPass->setText(c.pass);
        ui.clear();
        f.Button1Click();
        // Exactly one message per refused click. The streamed source names the failing case in the
        // output.
        ASSERT_EQ(ui.messages.size(), 1) << c.source.toStdString();
        EXPECT_EQ(ui.messages[0].kind, Ui::Kind::Plain);
        EXPECT_EQ(ui.messages[0].text, c.message);
        EXPECT_TRUE(f.isVisible());
        EXPECT_NE(f.result(), QDialog::Accepted);
        EXPECT_EQ(f.focusWidget(), c.focusOnSource ? f.edtSource : f.edtPass);
        // FSource stays empty after a refusal, so refused input is never kept as the chosen
        // source.
        EXPECT_TRUE(f.FSource.isEmpty());
    }
}

// A stored source with an empty PASS key starts without a dialog. onModal records any call and
// answers Rejected, so an unexpected dialog fails both the asked check and the result.
TEST_F(StartupTest, StoredSourceWithEmptyPasswordAsksNothing)
{
    EnsureAppFolder();
    WriteIniStr(QStringLiteral("QALDB"), QStringLiteral("SOURCE"), QStringLiteral("RIV2"));
    WriteIniStr(QStringLiteral("QALDB"), QStringLiteral("PASS"), QString());
    bool asked = false;
    ui.onModal = [&](QDialog *) {
        asked = true;
        return int(QDialog::Rejected);
    };
    SingleInstance si(uniqueKey());
    EXPECT_EQ(RunStartupSequence(si), TStartupResult::Proceed);
    EXPECT_FALSE(asked);
    EXPECT_EQ(gstrDBSource, QStringLiteral("RIV2"));
    EXPECT_TRUE(gstrDBPass.isEmpty());
}

TEST_F(StartupTest, DataSourceDialogOpensCentredAndWhollyOnTheScreen)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // Without an owner (at start): the middle of the screen.
    {
        TFrmDBSetting f;
        f.show();
        settle();
        EXPECT_TRUE(area.contains(f.frameGeometry()));
        // A tolerance of 2 pixels in Manhattan distance absorbs rounding when the frame is
        // centred.
        EXPECT_LE((f.frameGeometry().center() - area.center()).manhattanLength(), 2);
    }
    // On an owner half off the screen, and again after the owner moved.
    QWidget owner;
    // The owner sits 200 pixels past the screen's left edge, so centring the dialog on it would
    // put part of the dialog off screen.
    owner.setGeometry(QRect(area.left() - 200, area.top() + 10, 260, 200));
    owner.show();
    settle();
    TFrmDBSetting f(&owner);
    // The first position is the owner's own (half off the left edge). The second puts the owner
    // near the bottom-right corner, where it runs past the right and bottom edges.
    for (const QPoint &at : {owner.pos(), QPoint(area.right() - 40, area.bottom() - 30)}) {
        owner.move(at);
        settle();
        f.show();
        settle();
        EXPECT_TRUE(area.contains(f.frameGeometry()))
            << f.frameGeometry().x() << "," << f.frameGeometry().y() << " owner at " << at.x() << "," << at.y();
        f.hide();
    }
    // Owner with room around it: centred on the owner.
    owner.setGeometry(QRect(area.center() - QPoint(200, 150), QSize(400, 300)));
    settle();
    f.show();
    settle();
    EXPECT_LE((f.frameGeometry().center() - owner.frameGeometry().center()).manhattanLength(), 2);
    f.hide();
}

TEST_F(StartupTest, EnterMovesOnAndEscDoesNothingInTheDataSourceDialog)
{
    TFrmDBSetting f;
    f.show();
    // The dialog is made the active window, so the focus and key handling below run as they would
    // for a user.
    QApplication::setActiveWindow(&f);
    settle();
    f.edtSource->setFocus();
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // sendEvent delivers the key synchronously, so the focus can be checked straight away without
    // settling.
    QApplication::sendEvent(f.edtSource, &enter);
    EXPECT_EQ(f.focusWidget(), f.edtPass);
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(f.edtPass, &esc);
    settle();
    EXPECT_TRUE(f.isVisible());
}

// A running first instance with a source already stored: the second start reports AnotherInstance,
// shows nothing, and the first emits raiseRequested, which here shows its window.
TEST_F(StartupTest, SecondStartRaisesTheFirstAndEnds)
{
    EnsureAppFolder();
    WriteIniStr(QStringLiteral("QALDB"), QStringLiteral("SOURCE"), QStringLiteral("RIV2"));
    const QString key = uniqueKey();
    SingleInstance first(key);
    ASSERT_TRUE(first.tryAcquire());
    QWidget mainWindow;
    QObject::connect(&first, &SingleInstance::raiseRequested, &mainWindow, [&] { mainWindow.show(); });
    QSignalSpy raised(&first, &SingleInstance::raiseRequested);

    SingleInstance second(key);
    EXPECT_EQ(RunStartupSequence(second), TStartupResult::AnotherInstance);
    EXPECT_FALSE(second.isPrimary());
    // wait runs the event loop for up to 3 s, so the first instance can receive the second's
    // request within this one process.
    EXPECT_TRUE(raised.wait(3000));
    EXPECT_TRUE(mainWindow.isVisible());
    EXPECT_TRUE(ui.messages.isEmpty());
}

// With no settings file, the second start still shows the data-source dialog once before it ends
// with AnotherInstance.
TEST_F(StartupTest, SecondStartWithoutSourceShowsTheDialogBeforeEnding)
{
    const QString key = uniqueKey();
    SingleInstance first(key);
    ASSERT_TRUE(first.tryAcquire());
    int shown = 0;
    ui.onModal = [&](QDialog *d) {
        ++shown;
        return playDialog<TFrmDBSetting>(d, [](TFrmDBSetting &f) {
            f.edtSource->setText(QStringLiteral("RIV2"));
            f.edtPass->setText(QStringLiteral("pw"));
            f.Button1Click();
        });
    };
    SingleInstance second(key);
    EXPECT_EQ(RunStartupSequence(second), TStartupResult::AnotherInstance);
    EXPECT_EQ(shown, 1);
}

// Run only as the child process of the next test: holds the instance until killed.
TEST(SingleInstanceChild, HoldsTheInstance)
{
    // Without the key in the environment this is an ordinary run, and the helper skips itself.
    const QString key = qEnvironmentVariable("RIV2_SI_CHILD_KEY");
    if (key.isEmpty())
        GTEST_SKIP() << "helper of KilledFirstInstanceDoesNotBlock";
    SingleInstance si(key);
    ASSERT_TRUE(si.tryAcquire());
    // READY is printed and flushed only after the lock is taken, so the parent knows the instance
    // is held. The loop of 600 × 100 ms keeps processing events for about a minute, so raise
    // requests can be served until the kill.
    std::printf("READY\n");
    std::fflush(stdout);
    for (int i = 0; i < 600; ++i) {
        QCoreApplication::processEvents();
        QThread::msleep(100);
    }
}

TEST(SingleInstance, KilledFirstInstanceDoesNotBlock)
{
    const QString key = uniqueKey();
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("RIV2_SI_CHILD_KEY"), key);
    // Killed, the child leaves the settings folder its main made in its
    // temporary folder: that folder is one this test removes. Its instance
    // folder stays the one this process uses.
    QTemporaryDir childTmp;
    ASSERT_TRUE(childTmp.isValid());
    // The child's temporary files go under childTmp, which QTemporaryDir removes when this test
    // ends.
    env.insert(QStringLiteral("TMPDIR"), childTmp.path());
    // The child gets the folder of this process's lock path as its runtime folder, so both compute
    // the same lock path for the key.
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), QFileInfo(SingleInstance(key).lockPath()).path());
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=SingleInstanceChild.HoldsTheInstance")});
    ASSERT_TRUE(child.waitForStarted(10000));
    QByteArray out;
    // Polls for up to 200 × 100 ms, about 20 s, collecting stdout until READY appears.
    for (int i = 0; i < 200 && !out.contains("READY"); ++i) {
        child.waitForReadyRead(100);
        out += child.readAllStandardOutput();
    }
    ASSERT_TRUE(out.contains("READY")) << out.constData();

    {
        // The inner scope destroys this instance before the kill, so only the child holds the key
        // at that point.
        SingleInstance whileRunning(key);
        EXPECT_FALSE(whileRunning.tryAcquire());
    }
    child.kill();  // SIGKILL: lock file and socket stay behind
    ASSERT_TRUE(child.waitForFinished(10000));
    // The lock file is still there after SIGKILL, so the acquire that follows proves a stale file
    // does not block a new instance.
    EXPECT_TRUE(QFileInfo::exists(SingleInstance(key).lockPath()));

    SingleInstance next(key);
    EXPECT_TRUE(next.tryAcquire());
    // And the new instance can be raised in turn.
    QSignalSpy raised(&next, &SingleInstance::raiseRequested);
    // A further start on the same key fails and raises the new holder, proving the recovered
    // instance serves raise requests.
    SingleInstance third(key);
    EXPECT_FALSE(third.tryAcquire());
    EXPECT_TRUE(raised.wait(3000));
}

TEST(Fonts, JapaneseFaceNamesResolveToTheIpaFonts)
{
    fonts::installSubstitutions();
    // A duplicate substitution from the second call would make the filter count 2, which the check
    // below rejects.
    fonts::installSubstitutions();  // twice is harmless
    for (const auto &s : fonts::faceSubstitutions()) {
        EXPECT_EQ(QFont::substitutes(s.first).filter(s.second, Qt::CaseInsensitive).size(), 1) << s.first.toStdString();
        QFont f(s.first);
        f.setPixelSize(15);
        // QFontInfo reports the family actually matched at pixel size 15, so the check covers
        // resolution and not just the substitution table.
        EXPECT_EQ(QFontInfo(f).family(), s.second) << s.first.toStdString();
    }
}

}  // namespace
