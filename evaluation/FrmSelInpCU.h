#pragma once
// C-item event list (Ｃ項目該当日入力): the current events of one patient or of
// all in a period, with add, correct and delete. Opened from the main menu
// without a patient, and from the daily screen and the monthly grid with the
// patient of their row.

#include "FrmOBaseU.h"
#include "db/Db.h"

#include <QDate>

class QLabel;
class QPushButton;
class QToolButton;
class TDBGridEx;
class TNumberEdit;
class TplDateEdit;

class TFrmSelInpC : public TFrmOBase {
    Q_OBJECT
public:
    explicit TFrmSelInpC(QWidget *owner = nullptr);

    int FintID = 0;
    QString FOldField;
    bool FSortAsc = true;

    TNumberEdit *nedtID;
    QToolButton *sbSrc;
    TplDateEdit *dtpDteF, *dtpDteT;
    QPushButton *btnFBef, *btnFToday, *btnFAft, *btnTBef, *btnTToday, *btnTAft;
    QPushButton *bbtnRequery;
    QLabel *lblKENSU;
    QLabel *lblMsg;
    TDBGridEx *dbgMei;
    QPushButton *bbtnAdd, *bbtnUpd, *bbtnDel;

    void InitOperationList();
    void LoadOperationList();
    bool DeleteOperation(int OCKNO);

    void bbtnAddClick();
    void bbtnUpdClick();
    void bbtnDelClick();
    void sbSrcClick();
    void dbgMeiTitleClick(int column);

    int currentOCKNO() const;  // 0 on an empty list

protected:
    void showEvent(QShowEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    void showCount();
    void reselect(int OCKNO);
    void setWidths();
    bool m_shown = false;
};
