#pragma once
// Assignment list ("職員配属一覧"): the staff assigned to each ward on one
// date, printed on A4 through the preview.

#include "AssignStore.h"
#include "FrmOBaseU.h"

class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QPushButton;
class TplPrev;

class TFrmOutShoHai : public TFrmOBaseDlg {
    Q_OBJECT
public:
    explicit TFrmOutShoHai(QWidget *owner = nullptr);

    QDateTimeEdit *pdeSrcDtm;
    QPushButton *btnFBef;
    QPushButton *btnFToday;
    QPushButton *btnFAft;
    QComboBox *cmbByo;
    QCheckBox *cbDspKbn;
    QPushButton *bbtnPrint;
    QPushButton *bbtnClose;

    void InitAssignmentOutput();
    void btnFBefClick();
    void btnFTodayClick();
    void btnFAftClick();
    void bbtnPrintClick();
    bool CollectAssignments();
    void PrintPageHeader(TplPrev &prev, int page, const QString &printTime);
    void PrintList();

    QList<assignstore::TAssignOutRow> aryOut;

protected:
    void showEvent(QShowEvent *e) override;

private:
    bool m_shown = false;
};
