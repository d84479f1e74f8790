/*
 * Base window for the bed searches: the ward combo and the date-time row on top, the result grid
 * below. Derived screens supply initSearch, run once on the first show, and columnShares, which
 * spreads the grid's width over its columns on every grid resize. initWardsAndMoment fills the
 * combo and sets the moment, Moment and chosenWard read the conditions back, and showRows puts a
 * result into the grid.
 */
#include "BedSearchFormU.h"

#include "BedStore.h"
#include "CommonU.h"
#include "ui/Ui.h"
#include "widgets/plDateEdit.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimeEdit>
#include <QVBoxLayout>

TFrmBedSearch::TFrmBedSearch(QWidget *owner, const QString &caption) : TFrmOBase(owner), m_caption(caption)
{
    setWindowTitle(caption);
    setTitle(caption);
    auto *root = new QVBoxLayout(pnlClient);
    m_grid = new QGridLayout;
    root->addLayout(m_grid);
    cmbBYO = new QComboBox(pnlClient);
    cmbBYO->setObjectName(QStringLiteral("cmbBYO"));
    m_grid->addWidget(new QLabel(QStringLiteral("病棟名"), pnlClient), 0, 0);
    m_grid->addWidget(cmbBYO, 0, 1);
    pdeSrcDtm = new TplDateEdit(pnlClient);
    pdeSrcDtm->setObjectName(QStringLiteral("pdeSrcDtm"));
    pdeSrcDtm->setAllowEmpty(false);
    pdeSrcDtm->setDisplayFormat(QStringLiteral("gg e年m月d日"));
    tmeSrcTim = new QTimeEdit(pnlClient);
    tmeSrcTim->setObjectName(QStringLiteral("tmeSrcTim"));
    tmeSrcTim->setDisplayFormat(QStringLiteral("HH:mm"));
    auto *dt = new QHBoxLayout;
    dt->addWidget(pdeSrcDtm);
    dt->addWidget(tmeSrcTim);
    m_grid->addWidget(new QLabel(QStringLiteral("検索日時"), pnlClient), 1, 0);
    m_grid->addLayout(dt, 1, 1);
    dbgMei = new TDBGridEx(pnlClient);
    dbgMei->setObjectName(QStringLiteral("dbgMei"));
    dbgMei->setStyleSheet(QStringLiteral(
        "QTableView { background: white; color: black; selection-background-color: navy; selection-color: white; }"));
    dbgMei->setTitleSort(TDBGridEx::TitleSort::Off);
    root->addWidget(dbgMei, 1);
    // The form filters the grid's own events so resizeGrid runs whenever the grid changes size.
    dbgMei->installEventFilter(this);
    resize(900, 600);
}

void TFrmBedSearch::showEvent(QShowEvent *e)
{
    TFrmOBase::showEvent(e);
    // Later shows must not reset the conditions the user has already chosen.
    if (m_shown)
        return;
    m_shown = true;
    initSearch();
}

bool TFrmBedSearch::eventFilter(QObject *o, QEvent *e)
{
    if (o == dbgMei && e->type() == QEvent::Resize)
        resizeGrid();
    return TFrmOBase::eventFilter(o, e);
}

void TFrmBedSearch::resizeGrid()
{
    const QList<double> shares = columnShares();
    // 22 units are kept back from the grid width before sharing; a 900-wide grid with a share of
    // 0.25 gives int(878 × 0.25) = 219.
    const int w = dbgMei->width() - 22;
    for (int i = 0; i < shares.size(); ++i)
        dbgMei->setColumnWidth(i, int(w * shares[i]));
}

bool TFrmBedSearch::initWardsAndMoment()
{
    dbgMei->clearSort();
    db::Query q(dmMAIN->ADOCPOST);
    q.add(QStringLiteral("SELECT * FROM \"RIV2\".\"M_BYOTO\" WHERE \"DSPKBN\" = 0 ORDER BY \"BYOCD\""));
    const db::Dataset &d = q.open();
    cmbBYO->clear();
    cmbBYO->addItem(QStringLiteral("全て"), 0);
    for (int r = 0; r < d.recordCount(); ++r)
        cmbBYO->addItem(d.value(r, QStringLiteral("BYONM")).toString(), d.value(r, QStringLiteral("BYOCD")).toInt());
    // Only 全て in the list means no shown ward exists.
    if (cmbBYO->count() == 1) {
        Ui::warn(beds::NoWardText(), m_caption, this);
        return false;
    }
    cmbBYO->setCurrentIndex(0);
    const QDateTime now = GetServerNow();
    pdeSrcDtm->setDate(now.date());
    tmeSrcTim->setTime(QTime(now.time().hour(), now.time().minute()));
    return true;
}

QDateTime TFrmBedSearch::Moment() const
{
    // Commits text still being typed so the date read below is the one on screen.
    pdeSrcDtm->commitText();
    const QTime t = tmeSrcTim->time();
    return QDateTime(pdeSrcDtm->date(), QTime(t.hour(), t.minute()));
}

// Index -1 (empty list) and 0 (全て) both give 0.
int TFrmBedSearch::chosenWard() const { return cmbBYO->currentIndex() <= 0 ? 0 : cmbBYO->currentData().toInt(); }

void TFrmBedSearch::showRows(const db::Dataset &d)
{
    // Title sorting stays off while the result is empty.
    dbgMei->setTitleSort(d.isEmpty() ? TDBGridEx::TitleSort::Off : TDBGridEx::TitleSort::Toggle);
    dbgMei->setDataset(d);
    if (!d.isEmpty())
        dbgMei->setCurrentRecNo(0);
}
