#pragma once
// 単位入力選択画面: the stay rows of one ward kind on one day with their units
// and overnight leave; opens the unit input and the stay history and sets or
// cancels a leave day. One modeless, maximised instance shared by the two
// ward sub-menus, only hidden when closed; each request sets its mode.

#include "FrmOBaseU.h"
#include "UnitStore.h"
#include "db/Db.h"

#include <QPointer>
#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QMenu;
class QPushButton;
class QToolButton;
class TDBGridEx;
class TNumberEdit;
class TplDateEdit;

class TFrmTaniSelect : public TFrmOBase {
    Q_OBJECT
public:
    explicit TFrmTaniSelect(QWidget *owner = nullptr);
    ~TFrmTaniSelect() override;

    int FCKKBN = 0;  // 0 community care, 1 rehabilitation

    QComboBox *cmbKa;
    QComboBox *cmbByo;
    TNumberEdit *nedtID;
    QToolButton *sbSrc;
    TplDateEdit *dtpDte;
    QPushButton *btnFBef, *btnFToday, *btnFAft, *bbtnRequery;
    QCheckBox *cbJogai;
    QLabel *lblKENSU;
    TDBGridEx *dbgMei;
    QMenu *pmMei;
    QAction *actGai, *actGaiBack;
    QPushButton *bbtnShosai, *bbtnGai, *bbtnBackGai, *bbtnSelInp;

    std::unique_ptr<db::Query> ADOQMei;
    std::unique_ptr<db::Query> ADOQ;

    void FormShow();
    void InitUnitSelection();
    void QueryUnitSelection();
    void ADOQMeiAfterScroll();
    void cmbKaChange();
    void bbtnRequeryClick();
    void btnFBefClick();
    void btnFTodayClick();
    void btnFAftClick();
    void sbSrcClick();
    void dbgMeiDblClick();
    void bbtnSelInpClick();
    void bbtnShosaiClick();
    void actGaiExecute();
    void actGaiBackExecute();
    void Panel1Resize();

    db::Dataset &list();
    QDate listDate() const;
    wards::TUnitDayFilter currentFilter() const;
    QVariant currentValue(const QString &field) const;

protected:
    void showEvent(QShowEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    void reload();
    void reloadKeeping(int NTKNO);
    void setOuting(int kind);
    void setListDate(const QDate &d);
    // 前日 / 本日 / 翌日: days -1, 0 (the server's today), 1.
    void stepDay(int days);
    void openUnitInput();
    QVariant rowStyle(int row, int role) const;
    bool m_hooked = false;
    bool m_quiet = false;  // no re-read while the screen sets its own controls
};

// The shared instance, empty until a sub-menu first asks for it.
extern QPointer<TFrmTaniSelect> FrmTaniSelect;
// Shows the day list in a mode (creating it with `owner` on first use); a
// visible list asked for in the other mode is set up afresh for that mode.
void ShowUnitDayList(QWidget *owner, int FCKKBN);
