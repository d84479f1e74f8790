// A window kept whole grows with what its layout shows: a fixed size set
// before its buttons were added, or a design minimum that lets a wrapped
// text take more lines than its label has room for, never cuts a control.

#include "FitScreens.h"

#include "Fonts.h"
#include "FrmOBaseU.h"
#include "widgets/FitText.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace fittest;

namespace {

const QString kNote = QStringLiteral("本処理はシステム設定のA救急搬送,C01～C07評価時自動入力の設定が"
                                     "「入力されたC項目該当日から自動入力する」の場合のみ有効です。");

struct Window {
    QDialog d;
    QVBoxLayout *box = new QVBoxLayout(&d);
    Window()
    {
        fonts::installSubstitutions();
        d.setFont(obase::screenFont(15));
    }
    QPushButton *button(const QString &caption)
    {
        auto *b = new QPushButton(caption, &d);
        b->setFixedHeight(35);
        box->addWidget(b);
        return b;
    }
};

}  // namespace

TEST(WindowWhole, AFixedWindowGrowsWithButtonsAddedAfterItsSize)
{
    Window w;
    w.d.setFixedSize(340, 60);
    fit::keepWindowWhole(&w.d);
    w.d.show();
    settle();
    QList<QPushButton *> buttons;
    for (const QString &c : {QStringLiteral("単位入力選択画面"), QStringLiteral("単位入力"),
                             QStringLiteral("入院患者構成期間集計"), QStringLiteral("リハビリ提供単位数集計")})
        buttons << w.button(c);
    settle();
    for (QPushButton *b : buttons)
        EXPECT_EQ(b->height(), 35) << b->text().toStdString();
    EXPECT_GE(w.d.height(), w.box->totalMinimumSize().height());
    // Still fixed, and as wide as designed where that is enough.
    EXPECT_EQ(w.d.minimumSize(), w.d.maximumSize());
    EXPECT_EQ(w.d.width(), 340);
}

TEST(WindowWhole, AWrappedTextKeepsItsLinesAtTheNarrowestWindow)
{
    Window w;
    auto *note = new QLabel(kNote, &w.d);
    note->setWordWrap(true);
    w.box->addWidget(note);
    w.button(QStringLiteral("実行"));
    w.d.setMinimumSize(200, 60);
    fit::keepWindowWhole(&w.d);
    w.d.resize(900, 200);
    w.d.show();
    settle();
    w.d.resize(w.d.minimumSize());
    settle();
    ASSERT_LT(w.d.width(), 900);
    EXPECT_GE(note->height(), note->heightForWidth(note->width())) << "at " << w.d.width() << " px wide";
}
