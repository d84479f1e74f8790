#pragma once
// 単位入力: the rehabilitation units of one patient and day in one of the two
// ward modes, saved as a new version of the day's unit row (UnitStore).
// Modal; opened by the two ward sub-menus and the unit day list.

#include "FrmOBaseU.h"
#include "UnitStore.h"
#include "db/Db.h"

#include <QDateTime>
#include <memory>

class QLabel;
class QPushButton;
class QToolButton;
class TNumberEdit;
class TplDateEdit;

class TFrmInpTani : public TFrmOBase {
    Q_OBJECT
public:
    explicit TFrmInpTani(QWidget *owner = nullptr);
    ~TFrmInpTani() override;

    // Inputs of the opener.
    int FCKKBN = 0;     // 0 community care, 1 rehabilitation
    int FintID = 0;     // patient shown (0 none)
    QDate FdtmDTE;      // day to open on (null: today)
    QDateTime FdtmBIRTH;
    int FintNTKNO = 0;  // stay row of the last successful validation

    TNumberEdit *nedtID;
    QToolButton *sbSrc;
    QLabel *lblKana, *lblName, *lblSex, *lblBirth, *lblAge, *lblByo, *lblRoom, *lblSyu;
    TplDateEdit *dtpDTE;
    QLabel *lblYobi;
    QPushButton *btnBef, *btnToday, *btnAft;
    TNumberEdit *nedtTAN[5];
    QLabel *lblTAN5;
    QPushButton *bbtnGetBefInp;
    QPushButton *bbtnUpdate;

    std::unique_ptr<db::Query> ADOQ;

    void InitUnitInput();
    void nedtIDExit();
    void dtpDTEChange();
    void btnBefClick();
    void btnTodayClick();
    void btnAftClick();
    void sbSrcClick();
    void bbtnUpdateClick();
    void bbtnGetBefInpClick();
    void FormClose();
    bool ValidateUnitInput();
    bool HasUnitChanges();
    bool SaveUnits();
    void LoadUnits();
    void ShowWardInfo();
    void ShowAge();

    QDate day() const;
    wards::TUnits units() const;
    int kind() const { return wards::KindOfMode(FCKKBN); }

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    void setUnits(const wards::TUnits &u);
    void setDay(const QDate &d);
    QString outOfStayMessage() const;
    bool m_shown = false;
    bool m_settingDate = false;
};
