#pragma once
// System settings ("システム設定"): the M_SYSTEM switches the other screens
// read, the hospital's revision start dates (only 2024 may move, which
// re-dates HCU/ICU evaluations and master periods in the same transaction)
// and reclaiming the database's unused space.

#include "FrmOBaseU.h"
#include "db/Db.h"

#include <QDate>
#include <memory>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class TplDateEdit;

class TFrmMntSystem : public TFrmOBase {
    Q_OBJECT
public:
    explicit TFrmMntSystem(QWidget *owner = nullptr);
    ~TFrmMntSystem() override;

    QLineEdit *pdeKtim;  // hh:mm, may be emptied
    QCheckBox *cbShouni;
    QComboBox *cmbKA;    // item data: KACD
    QPushButton *bbtnVACUUM;
    QPushButton *BitBtn1;
    QCheckBox *cbOption1;
    QCheckBox *cbOption2;
    QCheckBox *cbOption3;
    QCheckBox *cbDspID;
    QTabWidget *PageControl1;
    TplDateEdit *dtmK26DTE;
    TplDateEdit *dtmK28DTE;
    TplDateEdit *dtmK30DTE;
    TplDateEdit *dtmK2020DTE;
    TplDateEdit *dtmK04DTE;
    TplDateEdit *dtmK06DTE;
    QGroupBox *rgHSEL;
    QButtonGroup *rgHSELItems;  // id = item index
    QCheckBox *cbACLOCK;
    QCheckBox *cbCKdsp;
    QPushButton *bbtnInsert;

    std::unique_ptr<db::Query> ADOQ;

    QDate FsvK26DTE, FsvK28DTE, FsvK30DTE, FsvK2020DTE, FsvK04DTE, FsvK06DTE;

    void FormShow();
    void LoadSystemSettings();
    bool ValidateRevisionStartDay();
    bool SaveSystemSettings();
    // Inside the save's transaction; false when refused or failed (reported).
    bool RedateRevisionR6();
    void bbtnInsertClick();
    void cbShouniClick();
    void bbtnVACUUMClick();
    void BitBtn1Click();

protected:
    void showEvent(QShowEvent *e) override;

private:
    void reclaim(const QString &statement);
    bool m_shown = false;
};
