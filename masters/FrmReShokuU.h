#pragma once
// Staff history ("職員メンテナンス履歴"); see FrmReUserU.h.

#include "FrmOBaseU.h"
#include "db/Db.h"

#include <QMap>

class QFrame;
class QLabel;
class QPushButton;
class TDBGridEx;
class TNumberEdit;

class TFrmReShoku : public TFrmOBase {
    Q_OBJECT
public:
    explicit TFrmReShoku(QWidget *owner = nullptr);

    int FintCD = 0;

    TNumberEdit *nedtCD;
    QPushButton *bbtnFilter;
    QFrame *shpSts;
    QLabel *lblSts;
    TDBGridEx *dbgMei;
    // Detail labels by column: SHOCD, SHOKNM, SHONM, BIRTH, SEX, POSTCD, ADR1,
    // ADR2, TEL, KEITAI, FAX, MAIL, BIKO, INS, UPD.
    QMap<QString, QLabel *> details;

    void FormShow();
    void InitStaffHistory();
    void LoadStaffHistory();
    void ApplyStaffFilter();
    void bbtnFilterClick();
    void ADOQMeiAfterScroll();
    const db::Dataset &list() const;

protected:
    void showEvent(QShowEvent *e) override;

private:
    db::Dataset m_all;
    bool m_shown = false;
};
