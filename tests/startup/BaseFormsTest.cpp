// Base forms, the small shared forms and the platform controls.

#include "StartupTestUtil.h"

#include "Codec.h"
#include "FrmDspErrLogU.h"
#include "FrmMsgU.h"
#include "FrmOBaseU.h"
#include "widgets/DBGridEx.h"
#include "widgets/NumberEdit.h"
#include "widgets/ShadowLabel.h"
#include "widgets/ShineSpeedButton.h"
#include "widgets/plDateEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QTimeEdit>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace startuptest;

namespace {

// Sends a press and then a release straight to the widget with sendEvent, so each key is handled
// before the call returns. Only Return carries the "\r" text that a real keyboard gives; Key_Enter
// and the other keys are sent with empty text, so each form's rule must work on the key code
// alone.
void key(QWidget *w, int k)
{
    QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier,
                    k == Qt::Key_Return ? QStringLiteral("\r") : QString());
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, k, Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}

// A screen of each base form with a few controls.
template <class TBase>
struct Screen : TBase {
    // All five controls are parented to pnlClient, so the form deletes them. Qt's default tab
    // order follows creation order, and the Enter checks in checkKeyRules rely on the order edt1,
    // edt2, memo, rich, btn.
    QLineEdit *edt1, *edt2;
    QPlainTextEdit *memo;
    QTextEdit *rich;
    QPushButton *btn;
    // Counts the button's clicked signals; checkKeyRules expects exactly one after a Return on the
    // focused button.
    int clicks = 0;
    Screen()
    {
        auto *l = new QVBoxLayout(this->pnlClient);
        edt1 = new QLineEdit(this->pnlClient);
        edt2 = new QLineEdit(this->pnlClient);
        memo = new QPlainTextEdit(this->pnlClient);
        rich = new QTextEdit(this->pnlClient);
        btn = new QPushButton(QStringLiteral("実行"), this->pnlClient);
        for (QWidget *w : std::initializer_list<QWidget *>{edt1, edt2, memo, rich, btn})
            l->addWidget(w);
        // The lambda captures this, which is safe because the connection is owned by btn, a child
        // of the form, and dies with it.
        QObject::connect(btn, &QPushButton::clicked, [this] { ++clicks; });
        // checkKeyRules reads this text back from slblTitle, so setTitle must pass it through
        // unchanged.
        this->setTitle(QStringLiteral("テスト画面"));
    }
};

// Runs the same key rules against both bases. TBase must provide pnlClient, setTitle, slblTitle,
// pnlTop and QDialog's result().
template <class TBase>
void checkKeyRules()
{
    Screen<TBase> f;
    f.show();
    // The window is made active so that setFocus and the keys sent below move focus as they would
    // for a user.
    QApplication::setActiveWindow(&f);
    settle();
    EXPECT_EQ(f.slblTitle->text(), QStringLiteral("テスト画面"));
    // Both bases must give the top panel a fixed height of 32.
    EXPECT_EQ(f.pnlTop->height(), 32);

    // Enter moves along the tab order.
    f.edt1->setFocus();
    key(f.edt1, Qt::Key_Return);
    EXPECT_EQ(f.focusWidget(), f.edt2);
    // Key_Enter is the keypad key and carries no text; it must follow the same rule as Return.
    key(f.edt2, Qt::Key_Enter);
    EXPECT_EQ(f.focusWidget(), f.memo);

    // In a plain memo Enter breaks the line and the focus stays.
    f.memo->setPlainText(QStringLiteral("一行目"));
    // The cursor goes to the end so the line break lands after the text, which gives exactly
    // "一行目\n".
    f.memo->moveCursor(QTextCursor::End);
    key(f.memo, Qt::Key_Return);
    EXPECT_EQ(f.focusWidget(), f.memo);
    EXPECT_EQ(f.memo->toPlainText(), QStringLiteral("一行目\n"));

    // Any other multi-line control gets the Enter rule.
    f.rich->setFocus();
    key(f.rich, Qt::Key_Return);
    EXPECT_EQ(f.focusWidget(), f.btn);
    // The text staying empty proves Return was consumed by the form's Enter rule and not inserted
    // into the rich edit as well.
    EXPECT_TRUE(f.rich->toPlainText().isEmpty());

    // A focused button presses; the dialog's default button is not triggered from an edit.
    key(f.btn, Qt::Key_Return);
    EXPECT_EQ(f.clicks, 1);
    // The form stays visible, so the Return pressed only the focused button and did not also reach
    // a default button that would close the dialog.
    EXPECT_TRUE(f.isVisible());

    // Esc closes the form with the cancel result.
    f.edt1->setFocus();
    key(f.edt1, Qt::Key_Escape);
    settle();
    EXPECT_FALSE(f.isVisible());
    // Escape closes through the reject path, so result() reads Rejected even on the screen base.
    EXPECT_EQ(f.result(), QDialog::Rejected);
}

TEST(BaseForms, KeyRulesOfTheDialogBase) { checkKeyRules<TFrmOBaseDlg>(); }
TEST(BaseForms, KeyRulesOfTheScreenBase) { checkKeyRules<TFrmOBase>(); }

// Exactly the focused edit, date or time edit or combo box is light cyan.
template <class TBase>
void checkFocusColour()
{
    // Compared with exact QColor equality, so any other shade, such as one with a different alpha,
    // counts as not painted.
    const QColor cyan(179, 251, 253);
    TBase f;
    auto *l = new QVBoxLayout(f.pnlClient);
    auto *btn = new QPushButton(QStringLiteral("実行"), f.pnlClient);
    auto *edt = new QLineEdit(f.pnlClient);
    auto *date = new TplDateEdit(f.pnlClient);
    auto *num = new TNumberEdit(f.pnlClient);
    auto *time = new QTimeEdit(f.pnlClient);
    auto *combo = new QComboBox(f.pnlClient);
    combo->addItems({QStringLiteral("一般"), QStringLiteral("HCU")});
    auto *ecombo = new QComboBox(f.pnlClient);
    ecombo->setEditable(true);
    auto *chk = new QCheckBox(QStringLiteral("除外"), f.pnlClient);
    // These six are the controls that may turn cyan. btn and chk are laid out but left out of this
    // list, because neither should ever be painted.
    const QList<QWidget *> painted{edt, date, num, time, combo, ecombo};
    for (QWidget *w : std::initializer_list<QWidget *>{btn, edt, date, num, time, combo, ecombo, chk})
        l->addWidget(w);
    const QColor normal = edt->palette().color(QPalette::Base);
    // The colour is read before any control has focus. If it were already cyan, every later check
    // would pass without the focus rule doing anything.
    ASSERT_NE(normal, cyan);
    // Returns, in the order of painted, each control whose Base palette colour is exactly cyan;
    // the loop below expects a list of exactly one.
    auto cyanOnes = [&] {
        QList<QWidget *> r;
        for (QWidget *w : painted)
            if (w->palette().color(QPalette::Base) == cyan)
                r << w;
        return r;
    };

    // Opening on a button paints nothing.
    btn->setFocus();
    f.show();
    QApplication::setActiveWindow(&f);
    settle();
    EXPECT_TRUE(cyanOnes().isEmpty());

    for (QWidget *w : painted) {
        w->setFocus();
        settle();
        // A one-element list checks both that the focused control is painted and that the one
        // focused before it has lost the colour.
        EXPECT_EQ(cyanOnes(), QList<QWidget *>{w}) << w->metaObject()->className();
    }
    // Leaving for a control that is no edit takes the colour away again.
    chk->setFocus();
    settle();
    EXPECT_TRUE(cyanOnes().isEmpty());
    // Comparing with the colour read at the start shows the original Base colour comes back, not
    // merely some colour other than cyan.
    EXPECT_EQ(edt->palette().color(QPalette::Base), normal);
    f.hide();
}

TEST(BaseForms, FocusColourOfTheDialogBase) { checkFocusColour<TFrmOBaseDlg>(); }
TEST(BaseForms, FocusColourOfTheScreenBase) { checkFocusColour<TFrmOBase>(); }

TEST(BaseForms, ScreenBaseHasItsBottomPanelAndCloseButton)
{
    TFrmOBase f;
    f.show();
    settle();
    EXPECT_EQ(f.windowTitle(), QStringLiteral("RIV2"));
    // The screen base's bottom panel is 46 high and has this fixed window colour; the dialog base
    // is not checked for either.
    EXPECT_EQ(f.pnlBottom->height(), 46);
    EXPECT_EQ(f.pnlBottom->palette().color(QPalette::Window), QColor(224, 233, 254));
    EXPECT_EQ(f.bbtnClose->text(), QStringLiteral(" 閉じる"));
    EXPECT_EQ(f.bbtnClose->toolTip(), QStringLiteral("処理を終了します。"));
    EXPECT_EQ(f.bbtnClose->size(), QSize(105, 35));
    // Tab skips the close button, though a click still reaches it, as the next step shows.
    EXPECT_FALSE(f.bbtnClose->focusPolicy() & Qt::TabFocus);
    f.bbtnClose->click();
    EXPECT_FALSE(f.isVisible());
}

TEST(BaseForms, AControlMayKeepEnterForItself)
{
    Screen<TFrmOBaseDlg> f;
    // The grid is declared after f, so it is destroyed first and removes itself from pnlClient;
    // otherwise the form would try to delete a stack object.
    TDBGridEx grid(f.pnlClient);
    f.pnlClient->layout()->addWidget(&grid);
    // The dynamic property is set before any key arrives. With it, the grid keeps Return for
    // itself instead of the form moving focus.
    grid.setProperty("handlesEnter", true);
    db::Dataset ds;
    ds.fieldNames = {QStringLiteral("ID")};
    ds.rows = {{QVariant(1)}, {QVariant(2)}};
    grid.setColumns({{QStringLiteral("ID"), QStringLiteral("ID")}});
    grid.setDataset(ds);
    int activated = -1;
    QObject::connect(&grid, &TDBGridEx::recordActivated, [&](int r) { activated = r; });
    f.show();
    QApplication::setActiveWindow(&f);
    settle();
    grid.setFocus();
    // Record numbers are zero-based, so record 1 is the row with ID 2, and the same 1 must come
    // back through recordActivated.
    grid.setCurrentRecNo(1);
    key(&grid, Qt::Key_Return);
    EXPECT_EQ(activated, 1);
    EXPECT_EQ(f.focusWidget(), &grid);
}

TEST(SmallForms, ErrorLogViewerSavesCp932AndAlwaysCloses)
{
    UiScript ui;
    QTemporaryDir dir;
    // The file lives in a temporary directory that is removed when dir goes out of scope at the
    // end of the test.
    const QString file = dir.filePath(QStringLiteral("ErrLog.txt"));
    const QStringList log{QStringLiteral("1行目：患者ID不正"), QStringLiteral("2行目：①②")};
    TFrmDspErrLog f;
    // The form keeps only a pointer to the list. log is declared before f, so it outlives the
    // form; the same order holds for empty/g and bad/h.
    f.FslErrLog = &log;
    f.show();
    settle();
    // The lines are shown joined by single "\n", with no newline after the last line.
    EXPECT_EQ(f.memErrLog->toPlainText(), QStringLiteral("1行目：患者ID不正\n2行目：①②"));
    // The queued name answers the file prompt that the save raises.
    ui.fileNames.enqueue(file);
    f.bbtnLogSave->click();
    EXPECT_FALSE(f.isVisible());
    // Saving also closes the form, and it still reports Rejected rather than Accepted.
    EXPECT_EQ(f.result(), QDialog::Rejected);
    QFile in(file);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray bytes = in.readAll();
    // The bytes must match the shared CP932 encoder exactly, and the file must use CRLF line ends.
    EXPECT_EQ(bytes, codec::linesToCp932(log).bytes);
    EXPECT_TRUE(bytes.contains("\r\n"));
    EXPECT_TRUE(ui.messages.isEmpty());

    // Esc asks for a file too; cancelling it writes nothing and still closes.
    TFrmDspErrLog g;
    const QStringList empty;
    g.FslErrLog = &empty;
    g.show();
    QApplication::setActiveWindow(&g);
    settle();
    EXPECT_TRUE(g.memErrLog->toPlainText().isEmpty());
    // No name is queued for this prompt, so it is cancelled; the form must still close.
    key(g.memErrLog, Qt::Key_Escape);
    settle();
    EXPECT_FALSE(g.isVisible());

    // A character outside CP932 is reported, not written as garbage.
    const QStringList bad{QStringLiteral("😀")};
    TFrmDspErrLog h;
    h.FslErrLog = &bad;
    h.show();
    settle();
    const QString badFile = dir.filePath(QStringLiteral("bad.txt"));
    ui.fileNames.enqueue(badFile);
    // The handler is called directly instead of through the button, and the result is the same
    // closing behaviour as a click.
    h.bbtnLogSaveClick();
    EXPECT_FALSE(QFile::exists(badFile));
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].kind, Ui::Kind::Error);
    // Even after the error message the form closes, and no partial file is left behind.
    EXPECT_FALSE(h.isVisible());
}

TEST(SmallForms, HelpPopupShowsTitleAndText)
{
    TFrmMsg f;
    f.FTitle = QStringLiteral("過去データ退避について");
    f.FMsg = QStringLiteral("一行目\n二行目");
    f.show();
    settle();
    EXPECT_EQ(f.slblTitle->text(), f.FTitle);
    // The text reaches memMsg unchanged, including its embedded line break.
    EXPECT_EQ(f.memMsg->toPlainText(), f.FMsg);
    f.bbtnCloseClick();
    EXPECT_FALSE(f.isVisible());
}

// The cases cover full era names, era initials (upper and lower case, full-width), 元年 for year 1,
// and Gregorian dates written with "/", with "-", as eight digits, or with 年月日.
TEST(Controls, EraDatesAreShownAndRead)
{
    struct Case {
        QString text;
        QDate date;  // null: refused
    };
    // The refused cases include dates just outside an era: Reiwa began on 2019-05-01, and Heisei
    // began on 1989-01-08, so Showa 64 still covers 1989-01-07. They also include a non-leap 29
    // February, month 13, an unknown era letter and text with no date at all.
    const QList<Case> cases{
        {QStringLiteral("令和6年10月1日"), QDate(2024, 10, 1)},
        {QStringLiteral("R6.10.1"), QDate(2024, 10, 1)},
        {QStringLiteral("ｒ０６／１０／０１"), QDate(2024, 10, 1)},
        {QStringLiteral("令和元年5月1日"), QDate(2019, 5, 1)},
        {QStringLiteral("H31.4.30"), QDate(2019, 4, 30)},
        {QStringLiteral("平成元年1月8日"), QDate(1989, 1, 8)},
        {QStringLiteral("S64/1/7"), QDate(1989, 1, 7)},
        {QStringLiteral("T15.12.25"), QDate(1926, 12, 25)},
        {QStringLiteral("2024/02/29"), QDate(2024, 2, 29)},
        {QStringLiteral("2024-2-9"), QDate(2024, 2, 9)},
        {QStringLiteral("20241001"), QDate(2024, 10, 1)},
        {QStringLiteral("2024年10月1日"), QDate(2024, 10, 1)},
        {QStringLiteral("令和1年4月30日"), QDate()},  // before Reiwa began
        {QStringLiteral("平成元年1月7日"), QDate()},
        {QStringLiteral("2023/02/29"), QDate()},
        {QStringLiteral("R6.13.1"), QDate()},
        {QStringLiteral("X6.1.1"), QDate()},
        {QStringLiteral("abc"), QDate()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(jpera::parse(c.text), c.date) << c.text.toStdString();

    // In the format, gg gives the full era name and g its initial; ee, mm and dd pad to two
    // digits, while e, m and d do not. So 2024-10-01 gives 令和06年10月01日, and 2019-04-30 gives
    // H31.4.30. A null date gives an empty string.
    EXPECT_EQ(jpera::format(QDate(2024, 10, 1), QStringLiteral("ggee年mm月dd日")), QStringLiteral("令和06年10月01日"));
    EXPECT_EQ(jpera::format(QDate(2019, 4, 30), QStringLiteral("ge.m.d")), QStringLiteral("H31.4.30"));
    EXPECT_EQ(jpera::format(QDate(1989, 1, 7), QStringLiteral("gge年")), QStringLiteral("昭和64年"));
    EXPECT_EQ(jpera::format(QDate(2024, 1, 5), QStringLiteral("yyyy/mm/dd")), QStringLiteral("2024/01/05"));
    EXPECT_EQ(jpera::format(QDate(), QStringLiteral("yyyy")), QString());
}

TEST(Controls, DateEditMayBeEmptyAndKeepsItsLastValidValue)
{
    TplDateEdit e;
    EXPECT_TRUE(e.isEmpty());
    EXPECT_TRUE(e.text().isEmpty());
    e.setDate(QDate(2024, 10, 1));
    // setDate shows the date in the ggee年mm月dd日 form, with the era year padded (06).
    EXPECT_EQ(e.text(), QStringLiteral("令和06年10月01日"));
    e.setText(QStringLiteral("H30.4.1"));
    EXPECT_TRUE(e.commitText());
    EXPECT_EQ(e.date(), QDate(2018, 4, 1));
    // An accepted entry is redisplayed in the long era form, whatever form it was typed in.
    EXPECT_EQ(e.text(), QStringLiteral("平成30年04月01日"));
    // Refused, it stays as typed for the user to mend; the date is the last.
    e.setText(QStringLiteral("だめ"));
    EXPECT_FALSE(e.commitText());
    EXPECT_EQ(e.date(), QDate(2018, 4, 1));
    EXPECT_EQ(e.text(), QStringLiteral("だめ"));
    // On refusal, date() keeps the last accepted value and refusal() holds the message to show.
    EXPECT_EQ(e.refusal(), QStringLiteral("日付が正しくありません。"));
    e.setText(QString());
    // While empty dates are allowed, clearing the text is accepted and empties the date.
    EXPECT_TRUE(e.commitText());
    EXPECT_TRUE(e.isEmpty());
    e.setAllowEmpty(false);
    e.setDate(QDate(2020, 1, 1));
    e.setText(QString());
    EXPECT_FALSE(e.commitText());
    EXPECT_EQ(e.date(), QDate(2020, 1, 1));
    // Once empty is disallowed, an empty entry is refused with a different message, and the date
    // stays 2020-01-01.
    EXPECT_EQ(e.refusal(), QStringLiteral("日付を入力してください。"));
    // Left empty by the program it is no entry: the screen checks it.
    e.clearDate();
    // clearDate empties the control from the program side. The next commit is accepted with no
    // refusal even though empty is disallowed; the screen must check such a blank itself.
    EXPECT_TRUE(e.commitText());
    EXPECT_TRUE(e.refusal().isEmpty());
}

TEST(Controls, NumberEditShowsZeroAsBlank)
{
    TNumberEdit e;
    e.setValue(0);
    // Zero is shown as blank, and a blank text reads back as 0, so the two cannot be told apart by
    // value().
    EXPECT_TRUE(e.text().isEmpty());
    EXPECT_EQ(e.value(), 0);
    e.setValue(42);
    EXPECT_EQ(e.text(), QStringLiteral("42"));
    e.setText(QString());
    EXPECT_EQ(e.value(), 0);
    e.setRange(0, 99);
    e.setValue(150);
    // setValue clamps to the range: 150 becomes 99.
    EXPECT_EQ(e.value(), 99);
}

TEST(Controls, SpeedButtonsOfAGroupReleaseEachOther)
{
    QWidget parent;
    TShineSpeedButton a(QStringLiteral("一般"), &parent), b(QStringLiteral("ICU"), &parent),
        other(QStringLiteral("別"), &parent);
    // a and b share group 1 and release each other; other is in group 2 and keeps its down state
    // throughout.
    a.setGroupIndex(1);
    b.setGroupIndex(1);
    other.setGroupIndex(2);
    other.setDown(true);
    a.click();
    EXPECT_TRUE(a.isDown());
    b.click();
    EXPECT_TRUE(b.isDown());
    EXPECT_FALSE(a.isDown());
    EXPECT_TRUE(other.isDown());
    // Clicking the only down button of a group leaves it down, unless allowAllUp is set on that
    // button.
    b.click();  // one stays down
    EXPECT_TRUE(b.isDown());
    b.setAllowAllUp(true);
    b.click();
    EXPECT_FALSE(b.isDown());
}

TEST(Controls, GridSortsByTitleClick)
{
    db::Dataset ds;
    ds.fieldNames = {QStringLiteral("ID"), QStringLiteral("NAME")};
    ds.rows = {{3, QStringLiteral("c")}, {1, QStringLiteral("a")}, {2, QStringLiteral("b")}};
    // Reads the ID of each record in the dataset's current order, so the results reflect the order
    // after sorting.
    auto ids = [](TDBGridEx &g) {
        QList<int> r;
        for (int i = 0; i < g.dataset().recordCount(); ++i)
            r << g.dataset().value(i, QStringLiteral("ID")).toInt();
        return r;
    };
    // Each column gives the field name, the header title and a width.
    const QList<TGridColumn> cols{{QStringLiteral("ID"), QStringLiteral("番号"), 50},
                                  {QStringLiteral("NAME"), QStringLiteral("氏名"), 90}};

    TDBGridEx g;
    g.setColumns(cols);
    g.setDataset(ds);
    // The header shows the column's title, not its field name.
    EXPECT_EQ(g.gridModel()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("氏名"));
    g.setCurrentRecNo(0);  // ID 3
    g.titleClick(0);
    EXPECT_EQ(ids(g), (QList<int>{1, 2, 3}));
    // The current record follows its data: ID 3 was at row 0 and is at row 2 after the ascending
    // sort.
    EXPECT_EQ(g.currentRecNo(), 2);  // still on ID 3
    g.titleClick(0);
    EXPECT_EQ(ids(g), (QList<int>{3, 2, 1}));
    // In the default mode, a click on a different column always starts ascending, even though the
    // last sort was descending.
    g.titleClick(1);  // another column: ascending
    EXPECT_EQ(ids(g), (QList<int>{1, 2, 3}));

    // The evaluation lists: another column sorts descending once something was sorted.
    TDBGridEx k;
    k.setTitleSort(TDBGridEx::TitleSort::KeepDirection);
    k.setColumns(cols);
    k.setDataset(ds);
    // KeepDirection starts ascending on the first click (NAME a, b, c gives IDs 1, 2, 3). After
    // that, another column sorts in the opposite direction and a second click on the same column
    // toggles it back.
    k.titleClick(1);
    EXPECT_EQ(ids(k), (QList<int>{1, 2, 3}));
    k.titleClick(0);
    EXPECT_EQ(ids(k), (QList<int>{3, 2, 1}));
    k.titleClick(0);
    EXPECT_EQ(ids(k), (QList<int>{1, 2, 3}));

    TDBGridEx off;
    off.setTitleSort(TDBGridEx::TitleSort::Off);
    off.setColumns(cols);
    off.setDataset(ds);
    QString clicked;
    // With sorting off, a title click only emits titleClicked with the column's field name, and
    // the rows keep their loaded order 3, 1, 2.
    QObject::connect(&off, &TDBGridEx::titleClicked, [&](int, const QString &f) { clicked = f; });
    off.titleClick(1);
    EXPECT_EQ(clicked, QStringLiteral("NAME"));
    EXPECT_EQ(ids(off), (QList<int>{3, 1, 2}));
}

}  // namespace
