#pragma once
// Histories of the versioned people masters: every version of every user
// ("ユーザーメンテナンス履歴") or staff member ("職員メンテナンス履歴"),
// coloured by state, filtered on the client. Read only; passwords never shown.

#include "FrmOBaseU.h"
#include "PeopleKit.h"
#include "db/Db.h"

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class TDBGridEx;
class TNumberEdit;

class TFrmReUser : public TFrmOBase {
    Q_OBJECT
public:
    explicit TFrmReUser(QWidget *owner = nullptr);

    QString FstrUserID;

    QLineEdit *edtID;
    QPushButton *bbtnFilter;
    QFrame *shpSts;
    QLabel *lblSts;
    TDBGridEx *dbgMei;

    void FormShow();
    void InitUserHistory();
    void LoadUserHistory();
    void ApplyUserFilter();
    void bbtnFilterClick();
    void ADOQMeiAfterScroll();
    // The rows shown (after the filter).
    const db::Dataset &list() const;

protected:
    void showEvent(QShowEvent *e) override;

private:
    db::Dataset m_all;
    bool m_shown = false;
};
