#pragma once
// The bed lists' condition dialog: the report dialog with a moment to the
// minute (date with 前日 / 本日 / 翌日, and a time) instead of a date.

#include "FrmReportDlgU.h"

#include <QDateTime>

class QTimeEdit;

class TFrmBedMomentDlg : public TFrmReportDlg {
    Q_OBJECT
public:
    TFrmBedMomentDlg(QWidget *owner, const QString &title, const QString &explanation);

    QTimeEdit *tmeSrcTim = nullptr;  // the time of pdeSrcDtm (dtpDte holds its date)

    // The server's time to the minute.
    void SetNow();
    QDateTime Moment() const;

protected:
    // pdeSrcDtm "対象日時"; "本日" sets the server's time to the minute.
    void buildMoment();
};
