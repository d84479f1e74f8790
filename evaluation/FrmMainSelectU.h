#pragma once
// Daily evaluation selection screen (評価入力日別選択画面): the stretches of a
// ward on one day with the state of their evaluations, and the road from a
// row to the day's list, the input form and overnight leave. Modeless single
// instance opened by the main menu's bbtn08; frees itself on close.

#include "FrmOBaseU.h"
#include "MainSelectStore.h"
#include "db/Db.h"

#include <QDateTime>
#include <QPointer>
#include <array>
#include <functional>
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
class TFrmMainSelect;

// Screens and routines of other subsystems and later screens that this
// screen (and the monthly grid) opens. Each registers itself; an action
// without one stays disabled.
struct TMainSelectLinks {
    // Patient search (TFrmSrcKanja): true on OK with the chosen patient.
    std::function<bool(QWidget *owner, int &FintID)> SrcKanja;
    // Stay history (TFrmDispInfo) of a chain.
    std::function<void(QWidget *owner, int FintNNTKNO)> DispInfo;
    // Admission-chain repair, run before the list when gintCustKbn is 1.
    std::function<void()> RepairAdmissionChains;
    // C-item dates (TFrmSelInpC) of a patient (0: none chosen).
    std::function<void(QWidget *owner, int FintID)> SelInpC;
    // Emergency-transport day check (TFrmChkKyuhan).
    std::function<void(QWidget *owner)> ChkKyuhan;
    // Monthly check list (TFrmOutChkLst) opened on a day's month.
    std::function<void(QWidget *owner, const QDate &day)> OutChkLst;
    // Bulk copy update and bulk sheet printing of the daily screen.
    std::function<void(TFrmMainSelect &)> BulkUpdateEvaluations;
    std::function<void(TFrmMainSelect &)> PrintEvaluationSheets;
};
TMainSelectLinks &MainSelectLinks();
// The C-item dates have their own main-menu button; the link follows its right.
inline const QString kSelInpCButton = QStringLiteral("bbtn22");

class TFrmMainSelect : public TFrmOBase {
    Q_OBJECT
public:
    explicit TFrmMainSelect(QWidget *owner = nullptr);
    ~TFrmMainSelect() override;

    // ---- state
    QString FOldField;  // sorted column's field; empty: the query's order
    bool FSortAsc = true;
    QDateTime FdtmKIJUN;  // filled by the bulk copy
    std::array<QDateTime, 4> FaryYstr{}, FaryYend{};

    // ---- controls
    QComboBox *cmbKa;
    QComboBox *cmbByo;
    TNumberEdit *nedtID;
    QToolButton *spbSrcKanja;
    TplDateEdit *dtpDte;
    QPushButton *btnFBef, *btnFToday, *btnFAft, *bbtnRefresh;
    QCheckBox *cbJogai, *cbSumi, *cbTen, *cbRyo;
    TDBGridEx *dbgMei;
    QLabel *lblKENSU;
    QPushButton *bbtnSelInp;     // 評価入力 (the day's list)
    QPushButton *bbtnGai;        // 外泊二日目以降
    QPushButton *bbtnGaiCancel;  // 外泊取消
    QPushButton *bbtnDispInfo;   // 入院情報
    QPushButton *bbtnInpC;       // C項目該当日入力
    QPushButton *bbtnKyuhan;     // 救急搬送日数確認
    QPushButton *bbtnChkLst;     // 評価入力月別確認表
    QPushButton *bbtnCopy;       // 一括更新
    QPushButton *bbtnPrint;      // 評価票一括印刷
    QMenu *pmMei;
    QAction *actGai, *actGaiCancel, *actInpHyo, *miMojiL, *miMojiM;

    std::unique_ptr<db::Query> ADOQMei;
    std::unique_ptr<db::Query> ADOQ;

    // ---- operations
    void FormShow();
    void InitDayScreen();
    void LoadDayList();
    // Re-reads the list keeping the view; NTKNO is the affected stretch.
    void ReloadKeepingPosition(int NTKNO);
    void FormClose();

    // The list and its current row.
    db::Dataset &list();
    bool hasCurrentRow() const;
    TDayListFilter currentFilter() const;
    QDate listDate() const;
    bool largeFont() const { return m_largeFont; }
    void SetFontSize(bool large);
    void ResizeColumns();

    // ---- handlers
    void btnFBefClick();
    void btnFTodayClick();
    void btnFAftClick();
    void bbtnRefreshClick();
    void spbSrcKanjaClick();
    void bbtnSelInpClick();  // also the double click
    void actInpHyoExecute();
    void actGaiExecute();        // 外泊 / 外泊二日目以降
    void actGaiCancelExecute();  // 外泊取消
    void bbtnDispInfoClick();
    void bbtnInpCClick();
    void bbtnKyuhanClick();
    void bbtnChkLstClick();
    void bbtnCopyClick();
    void bbtnPrintClick();
    void dbgMeiTitleClick(int column, const QString &field);
    // Offers the row actions for the current row.
    void UpdateRowActions();

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    void reloadFromTrigger();
    // Overnight leave of the current row on the list date: 0 set, 1 cancel.
    void setOuting(int kind);
    // Closing-date test of the list date; false after the warning.
    bool checkNotFixed();
    int currentNTKNO() const;
    QVariant currentValue(const QString &field) const;
    void setListDate(const QDate &d);
    // 前日 / 本日 / 翌日: days -1, 0 (the server's today), 1.
    void stepDay(int days);
    QVariant rowStyle(int row, int role) const;

    bool m_initDone = false;
    bool m_hooked = false;
    bool m_settingDate = false;
    bool m_largeFont = false;
};

// The open instance, empty when none is open.
extern QPointer<TFrmMainSelect> FrmMainSelect;
