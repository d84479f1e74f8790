#pragma once
// User master ("ユーザーメンテナンス"): accounts that may log in, with rank and
// linked staff member. Versioned rows; passwords stored as hashes and never
// shown (the password edit is masked and empty whenever a user is shown).

#include "FrmOBaseU.h"
#include "db/Db.h"

class QLineEdit;
class QPushButton;
class TDBGridEx;
class TNumberEdit;
class TWakuLabel;
namespace peoplekit {
class TRadioGroup;
}

class TFrmMntUser : public TFrmOBase {
    Q_OBJECT
public:
    explicit TFrmMntUser(QWidget *owner = nullptr);
    ~TFrmMntUser() override;

    TDBGridEx *dbgMei;
    QLineEdit *edtID;
    QLineEdit *edtPass;
    QLineEdit *edtKana;
    QLineEdit *edtName;
    peoplekit::TRadioGroup *rgrpRank;
    TNumberEdit *nedtCD;
    QPushButton *sbSrc;
    TWakuLabel *lblSHONM;
    QPushButton *bbtnInsert;
    QPushButton *bbtnDelete;
    QPushButton *bbtnRe;
    QPushButton *bbtnOut;

    void FormShow();
    void InitUserScreen();
    void LoadUserList();
    void FormClose();
    void edtIDExit();
    void nedtCDExit();
    void sbSrcClick();
    void ADOQMeiAfterScroll();
    bool ValidateUserInput();
    bool UserChanged();
    bool ConfirmUserDelete();
    void bbtnInsertClick();
    void bbtnDeleteClick();
    void bbtnReClick();
    void bbtnOutClick();

    // The list as loaded (and sorted).
    const db::Dataset &list() const;
    // Moves the list to `id`: the exact id, else the first id beginning with
    // it in any letter case; false when neither exists.
    bool MoveToUser(const QString &id);

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    bool m_shown = false;
    bool m_closed = false;
    bool m_scrollOn = true;
};
