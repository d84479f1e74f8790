// The real message boxes: Japanese buttons, captions, and their place on the
// screen; Qt's own Japanese texts; and the permissions of what is written.

#include "IniFile.h"
#include "print/PreviewWindow.h"
#include "print/plPrev.h"
#include "ui/Ui.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCalendarWidget>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// Sorted, so the comparison does not depend on the order the style lays the buttons out in.
QStringList buttonTexts(const QMessageBox &box)
{
    QStringList r;
    for (QAbstractButton *b : box.buttons())
        r << b->text();
    r.sort();
    return r;
}

// Available geometry leaves out panels and docks, so boxes must fit inside it.
QRect screenArea() { return QGuiApplication::primaryScreen()->availableGeometry(); }

// Restores the caption of untitled boxes after a test.
struct TitleGuard {
    // Captures the title at construction and restores it on destruction, so later tests see the
    // original.
    QString old = Ui::applicationTitle();
    ~TitleGuard() { Ui::setApplicationTitle(old); }
};

}  // namespace

TEST(UiBoxes, ButtonsAreJapaneseWhateverTheDesktopLanguage)
{
    struct Case {
        Ui::Kind kind;
        QStringList buttons;  // sorted
        QMessageBox::StandardButton byDefault;
    };
    // Confirmation must default to No and YesNoCancel to Cancel; NoButton marks kinds whose
    // default is not checked.
    const QList<Case> cases{
        {Ui::Kind::Confirmation, {QStringLiteral("いいえ"), QStringLiteral("はい")}, QMessageBox::No},
        {Ui::Kind::PlainConfirmation, {QStringLiteral("いいえ"), QStringLiteral("はい")}, QMessageBox::NoButton},
        {Ui::Kind::Warning, {QStringLiteral("OK")}, QMessageBox::NoButton},
        {Ui::Kind::Information, {QStringLiteral("OK")}, QMessageBox::NoButton},
        {Ui::Kind::Error, {QStringLiteral("OK")}, QMessageBox::NoButton},
        {Ui::Kind::Plain, {QStringLiteral("OK")}, QMessageBox::NoButton},
        {Ui::Kind::YesNoCancel, {QStringLiteral("いいえ"), QStringLiteral("はい"), QStringLiteral("キャンセル")},
         QMessageBox::Cancel},
    };
    for (const Case &c : cases) {
        auto box = Ui::createMessageBox(c.kind, QStringLiteral("評価入力"), QStringLiteral("保存しますか？"), nullptr);
        EXPECT_EQ(buttonTexts(*box), c.buttons) << int(c.kind);
        if (c.byDefault != QMessageBox::NoButton) {
            // The cast is needed because defaultButton returns a QPushButton pointer while button
            // returns a QAbstractButton pointer.
            EXPECT_EQ(static_cast<QAbstractButton *>(box->defaultButton()), box->button(c.byDefault));
        }
        // Escape maps to Cancel where there is one, otherwise to No; OK-only boxes are not
        // checked.
        if (box->button(QMessageBox::Cancel)) {
            EXPECT_EQ(box->escapeButton(), box->button(QMessageBox::Cancel));
        } else if (box->button(QMessageBox::No)) {
            EXPECT_EQ(box->escapeButton(), box->button(QMessageBox::No));
        }
        EXPECT_EQ(box->windowTitle(), QStringLiteral("評価入力"));
    }
}

TEST(UiBoxes, UntitledBoxesCarryTheApplicationTitle)
{
    TitleGuard guard;
    Ui::setApplicationTitle(QStringLiteral("看護必要度管理システムＱＡＬ２"));
    // An empty caption is replaced by the application title.
    auto box = Ui::createMessageBox(Ui::Kind::Plain, QString(), QStringLiteral("未登録ユーザーです。"), nullptr);
    EXPECT_EQ(box->windowTitle(), QStringLiteral("看護必要度管理システムＱＡＬ２"));

    // Messages shown while script lives are recorded with their caption instead of being shown.
    UiScript script;
    Ui::plain(QStringLiteral("パスワードが違います。"));
    Ui::plainConfirm(QStringLiteral("続けますか？"));
    Ui::warn(QStringLiteral("注意"));
    ASSERT_EQ(script.messages.size(), 3);
    EXPECT_EQ(script.messages[0].caption, QStringLiteral("看護必要度管理システムＱＡＬ２"));
    EXPECT_EQ(script.messages[1].caption, QStringLiteral("看護必要度管理システムＱＡＬ２"));
    // A caption given by the caller stays.
    EXPECT_EQ(script.messages[2].caption, QStringLiteral("RIV2"));
}

TEST(UiBoxes, ABoxLiesWhollyOnTheScreenAndCentredOnItsOwner)
{
    const QRect area = screenArea();
    // The screen must be wider than 400 px so the centre case leaves room around a 300×200 owner.
    ASSERT_GT(area.width(), 400);
    struct Case {
        const char *name;
        QPoint ownerPos;  // relative to the screen's top left
        bool centred;  // room enough around the owner
    };
    // Worked number: in "centre", the owner's left edge is width/2 - 150 and it is 300 px wide, so
    // its centre is the screen's centre. The other cases put the owner partly off-screen or
    // against an edge, where centring would push the box off the screen.
    const QList<Case> cases{
        {"centre", QPoint(area.width() / 2 - 150, area.height() / 2 - 100), true},
        {"left edge", QPoint(-250, 40), false},
        {"right bottom", QPoint(area.width() - 60, area.height() - 40), false},
        {"top left", QPoint(0, 0), false},
    };
    for (const Case &c : cases) {
        QWidget owner;
        owner.setGeometry(QRect(area.topLeft() + c.ownerPos, QSize(300, 200)));
        owner.show();
        // Lets pending show and move events be handled before geometry is read.
        QCoreApplication::processEvents();
        auto box = Ui::createMessageBox(Ui::Kind::Confirmation, QStringLiteral("RIV2"),
                                        QStringLiteral("この評価を削除します。よろしいですか？"), &owner);
        box->show();
        QCoreApplication::processEvents();
        // The frame geometry includes the title bar, so the whole window must fit inside the area.
        const QRect r = box->frameGeometry();
        EXPECT_TRUE(area.contains(r)) << c.name << " box at " << r.x() << "," << r.y() << " " << r.width() << "x"
                                      << r.height();
        if (c.centred) {
            // A tolerance of 2 px, by Manhattan length, allows for rounding when halving sizes.
            EXPECT_LE((r.center() - owner.frameGeometry().center()).manhattanLength(), 2) << c.name;
        }
        box->hide();
    }
    // Without an owner: the middle of the screen.
    auto box = Ui::createMessageBox(Ui::Kind::Information, QStringLiteral("RIV2"), QStringLiteral("正常に出力しました。"),
                                    nullptr);
    box->show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(area.contains(box->frameGeometry()));
    // With no owner, the box is centred on the available screen area.
    EXPECT_LE((box->frameGeometry().center() - area.center()).manhattanLength(), 2);
}

TEST(UiBoxes, PlacementAtEveryShow)
{
    const QRect area = screenArea();
    QWidget owner;
    owner.setGeometry(QRect(area.topLeft() + QPoint(20, 20), QSize(200, 150)));
    owner.show();
    // A dialog-flagged child is a separate window owned by owner, so placeCentred has to position
    // it.
    QWidget w(&owner, Qt::Dialog);
    w.resize(240, 120);
    Ui::placeCentred(&w, &owner);
    EXPECT_TRUE(area.contains(w.frameGeometry()));
    // Moved away and placed again: back on the screen.
    owner.move(area.right() - 10, area.bottom() - 10);
    Ui::placeCentred(&w, &owner);
    // w is never shown, so the check uses the rectangle at its set position with its frame size.
    EXPECT_TRUE(area.contains(QRect(w.pos(), w.frameGeometry().size())));
}

TEST(UiBoxes, QtsOwnTextsAreJapaneseWhenInstalled)
{
    const bool present =
        QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_ja.qm"));
    // installJapaneseTranslations must report success exactly when qtbase_ja.qm exists in Qt's
    // translations path.
    EXPECT_EQ(Ui::installJapaneseTranslations(), present);
    if (!present)
        GTEST_SKIP() << "qtbase_ja.qm is not installed";
    // The edit menu and the file dialog's buttons.
    EXPECT_NE(QCoreApplication::translate("QLineEdit", "&Copy"), QStringLiteral("&Copy"));
    EXPECT_NE(QCoreApplication::translate("QFileDialog", "&Save"), QStringLiteral("&Save"));
}

// The program speaks Japanese whatever the desktop's language: months,
// weekdays and a week that starts on Sunday, as a Japanese calendar has it.
TEST(UiBoxes, TheLocaleIsJapanese)
{
    // After prepareApplication, a default-constructed QLocale must be Japanese for Japan.
    Ui::prepareApplication();
    const QLocale l;
    EXPECT_EQ(l.language(), QLocale::Japanese);
    EXPECT_EQ(l.territory(), QLocale::Japan);
    EXPECT_EQ(l.firstDayOfWeek(), Qt::Sunday);
    EXPECT_EQ(l.standaloneMonthName(12), QStringLiteral("12月"));
    // Qt numbers days from Monday as 1, so 7 is Sunday.
    EXPECT_EQ(l.dayName(7, QLocale::ShortFormat), QStringLiteral("日"));
    QCalendarWidget calendar;
    // The calendar takes its first weekday from the default locale.
    EXPECT_EQ(calendar.firstDayOfWeek(), Qt::Sunday);
    // qt6-translations-l10n is one of the packages the program needs.
    ASSERT_TRUE(QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_ja.qm")));
    EXPECT_EQ(QCoreApplication::translate("QFileSystemModel", "Date Modified"), QStringLiteral("更新日"));
}

TEST(FilePermissions, UserFilesFollowTheUmaskAndTheSettingsFileIsOwnerOnly)
{
    // umask 022 clears group and other write bits on newly created files; the old mask is saved
    // and restored once the files are written.
    const mode_t old = ::umask(022);
    QTemporaryDir dir;
    // The previous config location is saved and restored at the end, with InitAppPath rerun so the
    // application path points back at it.
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toLocal8Bit());
    QDir().mkpath(dir.filePath(QStringLiteral("config")));
    InitAppPath();
    ASSERT_TRUE(EnsureAppFolder());
    ASSERT_TRUE(WriteIniStr(QStringLiteral("QALDB"), QStringLiteral("SOURCE"), QStringLiteral("RIV2")));

    UiScript script;
    // The queued name answers the save dialog that the PDF button opens.
    script.fileNames.enqueue(dir.filePath(QStringLiteral("out.pdf")));
    TplPrev prev;
    prev.BeginDoc();
    prev.TextOut(100, 100, QStringLiteral("出力"));
    prev.EndDoc();
    TplPrevForm form(prev.Document());
    form.bbtnPdfClick();
    ::umask(old);

    const auto owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    const auto mask = owner | QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                      QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther | QFileDevice::ExeOwner;
    ASSERT_TRUE(QFile::exists(dir.filePath(QStringLiteral("out.pdf"))));
    // The PDF follows the umask (rw-r--r--), while the settings file stays owner read-write (600)
    // and its folder owner-only (700), whatever the umask.
    EXPECT_EQ(QFile::permissions(dir.filePath(QStringLiteral("out.pdf"))) & mask,
              owner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    EXPECT_EQ(QFile::permissions(IniFileName()) & mask, owner);
    EXPECT_EQ(QFile::permissions(gstrAppPath) & mask, owner | QFileDevice::ExeOwner);
    qputenv("XDG_CONFIG_HOME", oldConfig);
    InitAppPath();
}
