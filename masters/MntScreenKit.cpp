#include "MntScreenKit.h"

#include "CommonU.h"
#include "widgets/DBGridEx.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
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
    group->button(0)->setChecked(true);
    return box;
}

void fillPeriods(QComboBox *cmbKikan, db::Query &q, QList<itemtext::TItemPeriod> &periods)
{
    periods = itemtext::ReadItemPeriods(q);
    cmbKikan->clear();
    for (const itemtext::TItemPeriod &p : periods)
        cmbKikan->addItem(p.caption());
    cmbKikan->setCurrentIndex(itemtext::DefaultPeriod(periods, GetServerNow().date()));
}

}  // namespace mntmaster
