#pragma once
// Admission list (入退院管理): the current stretches of a date, ward or
// patient, and the road to the admission, transfer and discharge inputs,
// their cancellations and the stay history. Modeless single instance kept in
// FrmNTMain; frees itself on close.
//
// The main menu's bbtn07 opens it without a patient. The patient master
// opens it for its patient with OpenNTMainForPatient() (nothing happens when
// one is open already), remembers NTMainExists() from its own show as
// FNTFLG, and when it closes with FNTFLG false calls CloseNTMain().

#include "FrmOBaseU.h"
#include "NTMainStore.h"
#include "db/Db.h"

#include <QPointer>
#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QMenu;
class QPushButton;
class QToolButton;
class TDBGridEx;
class TNumberEdit;
class TplDateEdit;

class TFrmNTMain : public TFrmOBaseDlg {
    Q_OBJECT
public:
    explicit TFrmNTMain(QWidget *owner = nullptr);
    ~TFrmNTMain() override;

    // Patient number given by the opener before the first show; 0 from the
    // main menu.
    int FintID = 0;
    QString FOldField;  // sorted column's field; empty: not sorted
    bool FSortAsc = true;

    QComboBox *cmbKa;
    QComboBox *cmbByo;
    TNumberEdit *nedtID;
    QToolButton *sbSrc;
    TplDateEdit *dtpDte;
    QPushButton *btnFBef, *btnFToday, *btnFAft;
    QCheckBox *cbNOnly, *cbTTno, *cbJogai;
    QPushButton *bbtnRequery;
    QLabel *lblKENSU;
    TDBGridEx *dbgMei;
    QMenu *pmMei;
    QAction *actInpNyu, *actInpTai, *actInpTen, *actBackNyu, *actBackTai, *actBackTen, *actShosai;
    QAction *pmFontBig, *pmFontReg;
    QFrame *pnlBottom;
    QPushButton *bbtnInpNyu, *bbtnInpTai, *bbtnInpTen, *bbtnBackNyu, *bbtnBackTai, *bbtnBackTen, *bbtnShosai;
    QPushButton *bbtnClose;

    std::unique_ptr<db::Query> ADOQMei;
    std::unique_ptr<db::Query> ADOQ;

    // ---- operations
    void FormShow();
    void InitAdmissionList();
    void RefreshAdmissionList();
    // Enables the row actions for the selected row.
    void UpdateActions();
    int FindTransferSource(int NNTKNO, const QString &TAIDTM);
    int FindWardPeriodRow(int kind, int NNTKNO, const QDateTime &before);
    bool CancelAdmission(int NTKNO);
    bool CancelDischarge(int NTKNO);
    bool CancelTransferIn(int NNTKNO, int NTKNO);
    void SetFontSize(bool large);
    void ResizeColumns();
    void FormClose();

    db::Dataset &list();
    TAdmListFilter currentFilter() const;
    bool largeFont() const { return m_largeFont; }

    // ---- handlers
    void actInpNyuExecute();
    void actInpTaiExecute();
    void actInpTenExecute();
    void actBackNyuExecute();
    void actBackTaiExecute();
    void actBackTenExecute();
    void actShosaiExecute();
    void dbgMeiDblClick();
    void dbgMeiTitleClick(int column, const QString &field);
    void sbSrcClick();
    void btnFBefClick();
    void btnFTodayClick();
    void btnFAftClick();
    void cbNOnlyClick();

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    void reloadFromTrigger();
    // Re-query, then select the row of NTKNO (when listed).
    void requeryLocate(int NTKNO);
    // Re-query keeping the top record and the selection's visual line.
    void requeryKeepView();
    void applyDateEnabling();
    void setListDate(const QDate &d);
    // 前日 / 本日 / 翌日: days -1, 0 (the server's today), 1.
    void stepDay(int days);
    bool hasCurrentRow() const;
    QVariant currentValue(const QString &field) const;
    QVariant rowStyle(int row, int role) const;

    bool m_initDone = false;
    bool m_hooked = false;
    bool m_settingDate = false;
    bool m_largeFont = false;
    bool m_canAdmit = true;
};

// The open instance, empty when none is open.
extern QPointer<TFrmNTMain> FrmNTMain;

// True when an admission list is open.
bool NTMainExists();
// Opens the list for the patient FintID (filters off, only MOJI stored at
// close) unless one is open already; `owner` is the patient master.
void OpenNTMainForPatient(QWidget *owner, int FintID);
// Closes the open list, if any.
void CloseNTMain();
