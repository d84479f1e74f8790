/*
 * Adds a minute-precise time box beside the report dialog's date and builds the chosen moment from
 * the two.
 */
#include "BedMomentDlgU.h"

#include "CommonU.h"

#include <QGridLayout>
#include <QPushButton>
#include <QTimeEdit>

TFrmBedMomentDlg::TFrmBedMomentDlg(QWidget *owner, const QString &title, const QString &explanation)
    : TFrmReportDlg(owner, title, explanation)
{
}

void TFrmBedMomentDlg::buildMoment()
{
    buildDate(QStringLiteral("対象日時"));
    dtpDte->setObjectName(QStringLiteral("pdeSrcDtm"));
    tmeSrcTim = new QTimeEdit(Panel2);
    tmeSrcTim->setObjectName(QStringLiteral("tmeSrcTim"));
    tmeSrcTim->setDisplayFormat(QStringLiteral("HH:mm"));
    // Column 3 of the row before m_row, beside the date, so buildDate must run first to create
    // dtpDte, btnFToday and that row.
    m_grid->addWidget(tmeSrcTim, m_row - 1, 3);
    connect(btnFToday, &QPushButton::clicked, this, &TFrmBedMomentDlg::SetNow);
}

void TFrmBedMomentDlg::SetNow()
{
    const QDateTime now = GetServerNow();
    dtpDte->setDate(now.date());
    tmeSrcTim->setTime(QTime(now.time().hour(), now.time().minute()));
    dtpDte->setFocus();
}

QDateTime TFrmBedMomentDlg::Moment() const
{
    const QTime t = tmeSrcTim->time();
    // Seconds are dropped so the moment matches what HH:mm shows.
    return QDateTime(FromDate(), QTime(t.hour(), t.minute()));
}
