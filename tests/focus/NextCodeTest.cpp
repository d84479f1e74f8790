// After 更新 a master screen puts the focus back into its code edit with the
// saved code selected, so the next code typed replaces it: real windows, the
// button clicked, the question answered, the next code typed with
// real keys. A click into the edit still places the cursor.

#include "FocusKit.h"

#include "FrmMntByotoU.h"
#include "FrmMntKaU.h"
#include "FrmMntKanjaU.h"
#include "FrmMntRoomU.h"
#include "FrmMntShokuU.h"
#include "FrmMntUserU.h"
#include "Seed.h"
#include "widgets/plDateEdit.h"

#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>
#include <memory>

using namespace focustest;

namespace {

class NextCodeTest : public testsupport::CoreDbTest {};

struct Screen {
    const char *name;
    std::function<std::unique_ptr<QDialog>()> open;
    const char *code;  // the edit the focus comes back to
    const char *first, *next;
    // Fills what a save needs besides the code.
    std::function<void(QDialog &)> fill;
};

template <class T>
std::function<std::unique_ptr<QDialog>()> opener()
{
    return [] { return std::make_unique<T>(nullptr); };
}

void setText(QDialog &f, const char *name, const QString &text)
{
    auto *e = f.findChild<QLineEdit *>(QString::fromLatin1(name));
    ASSERT_TRUE(e) << name;
    e->setText(text);
}

void typeKeys(const char *text)
{
    for (const char *c = text; *c; ++c)
        QTest::keyClick(QGuiApplication::focusWindow(), *c);
}

}  // namespace

TEST_F(NextCodeTest, TheNextCodeTypedReplacesTheSavedOne)
{
    testsupport::insertWard(conn(), 1, QStringLiteral("一病棟"));
    const Screen screens[] = {
        {"病棟", opener<TFrmMntByoto>(), "nedtCD", "7", "8",
         [](QDialog &f) { setText(f, "edtName", QStringLiteral("七病棟")); }},
        {"診療科", opener<TFrmMntKa>(), "nedtCD", "7", "8",
         [](QDialog &f) {
             setText(f, "edtName", QStringLiteral("眼科"));
             setText(f, "edtRName", QStringLiteral("眼"));
         }},
        {"病室", opener<TFrmMntRoom>(), "nedtCD", "7", "8",
         [](QDialog &f) { setText(f, "edtName", QStringLiteral("七号室")); }},
        {"患者", opener<TFrmMntKanja>(), "nedtID", "7", "8",
         [](QDialog &f) {
             setText(f, "edtName", QStringLiteral("山田　花子"));
             f.findChild<TplDateEdit *>(QStringLiteral("pdeBirth"))->setDate(QDate(1950, 4, 1));
         }},
        {"職員", opener<TFrmMntShoku>(), "nedtCD", "7", "8",
         [](QDialog &f) { setText(f, "edtName", QStringLiteral("看護 花子")); }},
        {"ユーザー", opener<TFrmMntUser>(), "edtID", "n7", "n8",
         [](QDialog &f) {
             setText(f, "edtPass", QStringLiteral("pw"));
             setText(f, "edtName", QStringLiteral("看護 花子"));
         }},
    };
    for (const Screen &s : screens) {
        SCOPED_TRACE(s.name);
        std::unique_ptr<QDialog> f = s.open();
        BoxCloser boxes(Qt::Key_Return, true);  // the question before a save answered はい
        ModalWatchdog watchdog(20);
        ASSERT_TRUE(showActive(f.get()));
        auto *code = f->findChild<QLineEdit *>(QString::fromLatin1(s.code));
        auto *save = f->findChild<QPushButton *>(QStringLiteral("bbtnInsert"));
        ASSERT_TRUE(code && save);

        QTest::mouseClick(code, Qt::LeftButton);
        QTest::keyClick(code, Qt::Key_A, Qt::ControlModifier);
        typeKeys(s.first);
        QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_Tab);
        settle();
        s.fill(*f);
        QTest::mouseClick(save, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == f.get() && QApplication::focusWidget() == code; }, 5000))
            << "messages: " << qPrintable(boxes.texts.join(QLatin1Char('/'))) << "; focus on "
            << qPrintable(QApplication::focusWidget() ? names({QApplication::focusWidget()}) : QStringLiteral("nothing"))
            << (QApplication::activeWindow() == f.get() ? "" : ", another window active");
        typeKeys(s.next);
        EXPECT_EQ(code->text(), QString::fromLatin1(s.next));
        EXPECT_FALSE(watchdog.fired);

        // A click places the cursor: typing there adds to the code.
        QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_Tab);
        settle();
        QTest::mouseClick(code, Qt::LeftButton, {}, QPoint(code->width() - 4, code->height() / 2));
        QTest::keyClick(code, Qt::Key_End);
        typeKeys("9");
        EXPECT_EQ(code->text(), QString::fromLatin1(s.next) + QLatin1Char('9'));
        f->close();
        settle();
    }
}
