/*
 * Free helpers that the item-text and permission screens build their forms from. They cover the
 * list panel and how it follows the selection, proportional column widths, row search, a write
 * followed by a reload, a row of kind radio buttons and the period picker. Each helper takes its
 * widgets and queries as arguments and keeps no state of its own.
 */
#include "MntScreenKit.h"

#include "CommonU.h"
#include "EvalFormKit.h"
#include "ui/Ui.h"
#include "widgets/DBGridEx.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QRadioButton>
#include <QVBoxLayout>

namespace mntmaster {

TDBGridEx *listPanel(QWidget *parent, QWidget *&pnlMain)
{
    pnlMain = new QWidget(parent);
    pnlMain->setObjectName(QStringLiteral("pnlMain"));
    auto *ml = new QVBoxLayout(pnlMain);
    ml->setContentsMargins(0, 0, 0, 0);
    auto *grid = new TDBGridEx(pnlMain);
    grid->setObjectName(QStringLiteral("dbgMei"));
    grid->setTitleSort(TDBGridEx::TitleSort::Off);
    grid->setStyleSheet(QStringLiteral(
        "QTableView { background: white; color: black; selection-background-color: navy; selection-color: white; }"));
    ml->addWidget(grid);
    return grid;
}

void followSelection(QObject *owner, TDBGridEx *grid, const std::function<void()> &moved)
{
    // The owner is the connection's context, so the connection ends with the owner. `moved` is
    // captured by value and so outlives the caller's argument.
    QObject::connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, owner,
                     [grid, moved](const QModelIndex &cur) {
                         if (cur.isValid())
                             grid->dataset().setRecNo(cur.row());
                         moved();
                     });
}

void shareColumns(TDBGridEx *grid, std::initializer_list<double> shares)
{
    // 22 pixels are left for the vertical scroll bar. The shares go to columns 0, 1, 2 and so on,
    // in the order given.
    const int w = grid->width() - 22;
    int column = 0;
    for (double share : shares)
        grid->setColumnWidth(column++, int(w * share));
}

bool selectRow(TDBGridEx *grid, const std::function<bool(const db::Dataset &, int)> &match)
{
    const db::Dataset &d = grid->dataset();
    for (int i = 0; i < d.recordCount(); ++i)
        if (match(d, i)) {
            grid->setCurrentRecNo(i);
            return true;
        }
    return false;
}

bool writeAndReload(QWidget *owner, const QString &caption, const QString &failText, db::Query &q,
                    const std::function<void(db::Query &)> &write, const std::function<void()> &reload)
{
    try {
        db::TransactionGuard tx(dmMAIN->ADOCPOST);
        q.close();
        q.clear();
        q.clearParams();
        write(q);
        tx.commit();
    } catch (const std::exception &) {
        // The message is `failText` alone, without the error's own text. The reload below runs
        // either way, so the list shows what the database holds.
        Ui::warn(failText, caption, owner);
    }
    try {
        reload();
    } catch (const std::exception &ex) {
        evalform::showFailure(ex, owner);
        return false;
    }
    return true;
}

QGroupBox *kindRadios(QWidget *parent, QButtonGroup *group, const QStringList &kinds)
{
    auto *box = new QGroupBox(parent);
    box->setObjectName(QStringLiteral("rdgBKSYU"));
    auto *kl = new QHBoxLayout(box);
    for (int i = 0; i < kinds.size(); ++i) {
        auto *b = new QRadioButton(kinds[i], box);
        group->addButton(b, i);
        kl->addWidget(b);
    }
    // `kinds` must hold at least one entry, because button 0 is checked unconditionally.
    group->button(0)->setChecked(true);
    return box;
}

void fillPeriods(QComboBox *cmbKikan, db::Query &q, QList<itemtext::TItemPeriod> &periods)
{
    periods = itemtext::ReadItemPeriods(q);
    cmbKikan->clear();
    for (const itemtext::TItemPeriod &p : periods)
        cmbKikan->addItem(p.caption());
    // With no periods DefaultPeriod gives -1, which leaves the combo without a current item.
    cmbKikan->setCurrentIndex(itemtext::DefaultPeriod(periods, GetServerNow().date()));
}

}  // namespace mntmaster
