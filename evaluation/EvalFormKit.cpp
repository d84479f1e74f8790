/*
 * Shared helpers for the evaluation screens: scoped busy states that pair each override cursor
 * with its restore, widget factories that fix object names and button behaviour, and code pickers
 * read from the main connection. The three picker functions work as a set. fillCodeCombo stores
 * each row's code as item data, with 0 for "全て", and selectByCode and comboCode read that data
 * back, so a screen picks and reads codes without knowing item positions.
 */
#include "EvalFormKit.h"

#include "DmMainU.h"
#include "db/Db.h"
#include "ui/Ui.h"
#include "widgets/DBGridEx.h"
#include "widgets/FitText.h"
#include "widgets/plDateEdit.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>

namespace evalform {

WaitCursor::WaitCursor()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

WaitCursor::~WaitCursor()
{
    QApplication::restoreOverrideCursor();
}

// The earlier updates flag is kept so that a widget already frozen by an outer scope stays frozen
// when this scope ends.
BusyScope::BusyScope(QWidget *w) : m_w(w), m_updates(w->updatesEnabled())
{
    m_w->setUpdatesEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

BusyScope::~BusyScope()
{
    // Override cursors stack in QApplication, so each scope removes exactly the one it pushed.
    QApplication::restoreOverrideCursor();
    m_w->setUpdatesEnabled(m_updates);
}

void setGridFontSize(TDBGridEx *grid, int titlePoints, int cellPoints)
{
    QFont title = grid->horizontalHeader()->font();
    title.setPointSize(titlePoints);
    grid->horizontalHeader()->setFont(title);
    QFont cells = grid->font();
    cells.setPointSize(cellPoints);
    grid->setFont(cells);
    // Rows follow the cell font: a font 16 pixels high gives rows 22 pixels high.
    grid->verticalHeader()->setDefaultSectionSize(QFontMetrics(cells).height() + 6);
    grid->viewport()->update();
}

void setBackground(QWidget *w, const QColor &c)
{
    // Without auto fill the palette's Window colour is not painted behind the widget.
    w->setAutoFillBackground(true);
    QPalette p = w->palette();
    p.setColor(QPalette::Window, c);
    w->setPalette(p);
}

QLabel *valueLabel(QWidget *parent, const char *name, int minWidth)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setMinimumWidth(minWidth);
    l->setFrameShape(QFrame::StyledPanel);
    return l;
}

QPushButton *bottomButton(QWidget *parent, const char *name, const QString &caption, int minWidth)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setFixedHeight(35);
    b->setAutoDefault(false);
    // A design width never cuts the caption.
    fit::minWidth(b, minWidth);
    return b;
}

TDayButtons dayButtons(QWidget *parent)
{
    auto make = [parent](const char *name, const QString &caption) {
        auto *b = new QPushButton(caption, parent);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        return b;
    };
    return {make("btnFBef", QStringLiteral("前日")), make("btnFToday", QStringLiteral("本日")),
            make("btnFAft", QStringLiteral("翌日"))};
}

TplDateEdit *conditionDate(QWidget *parent, const char *name)
{
    auto *d = new TplDateEdit(parent);
    d->setObjectName(QString::fromLatin1(name));
    d->setAllowEmpty(false);
    d->setDisplayFormat(QStringLiteral("yyyy年m月d日"));
    d->setFixedWidth(150);
    return d;
}

void fillCodeCombo(QComboBox *cmb, const QString &sql, const QString &codeField, const QString &nameField)
{
    db::Query q(dmMAIN->ADOCPOST);
    q.add(sql);
    db::Dataset &d = q.open();
    // The query is opened before the clear, so a failing query leaves the old items in place, and
    // clearing lets a screen refill the picker without doubled items.
    cmb->clear();
    cmb->addItem(QStringLiteral("全て"), 0);
    for (d.first(); !d.eof(); d.next())
        cmb->addItem(d.asStr(nameField), d.asInt(codeField));
}

void selectByCode(QComboBox *cmb, int code)
{
    const int i = cmb->findData(code);
    // findData gives -1 when no item holds the code, and that falls back to index 0, "全て".
    cmb->setCurrentIndex(i >= 0 ? i : 0);
}

int comboCode(const QComboBox *cmb)
{
    // An empty picker has index -1 and reads as 0, the same as "全て".
    return cmb->currentIndex() < 0 ? 0 : cmb->currentData().toInt();
}

void showFailure(const std::exception &ex, QWidget *parent)
{
    // A lost connection is told in plain words rather than as its code.
    if (auto *d = dynamic_cast<const db::DbError *>(&ex); d && d->isConnectionLost())
        Ui::error(d->text(), QStringLiteral("RIV2"), parent);
    else
        Ui::error(QString::fromUtf8(ex.what()), QStringLiteral("RIV2"), parent);
}

}  // namespace evalform
