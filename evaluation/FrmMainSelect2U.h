#pragma once
// Monthly evaluation grid (評価入力月別選択画面): one row per ward stretch of
// a month, one cell per day with the state of its evaluations, and the road
// from a cell to the day's list, the input form and overnight leave. Modeless
// single instance opened by the main menu's bbtn14; frees itself on close.

#include "FrmOBaseU.h"
#include "MonthGridStore.h"
#include "db/Db.h"

#include <QDate>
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
class TplYearMonthEdit;

class TFrmMainSelect2 : public TFrmOBase {
    Q_OBJECT
public:
    explicit TFrmMainSelect2(QWidget *owner = nullptr);
    ~TFrmMainSelect2() override;

    // ---- state
    QDate Fdtm;         // the picker's month when last left
    int Fcol = 0;       // day number of the focused column; 0 on a fixed column
    QString FOldField;  // sorted column's field; empty: the query's order
    bool FSortAsc = true;

    // ---- controls
    QComboBox *cmbKa;
    QComboBox *cmbByo;
    TNumberEdit *nedtID;
    QToolButton *spbSrcKanja;  // 患者検索
    TplYearMonthEdit *pdeYM;
    QPushButton *btnMBef, *btnMToday, *btnMAft, *bbtnRefresh;
    QCheckBox *cbJogai, *cbRyo;
    QLabel *lblKENSU;
    QLabel *lblProgress;
    TDBGridEx *dbgMei;
    QPushButton *bbtnSelInp;    // 評価入力
    QPushButton *bbtnDispInfo;  // 入院情報
    QPushButton *bbtnInpC;      // C項目該当日入力
    QPushButton *bbtnKyuhan;    // 救急搬送日数確認
    QPushButton *bbtnChkLst;    // 評価入力月別確認表
    QMenu *pmMei;
    QAction *actGai, *actGaiCancel, *actInpHyo, *miMojiL, *miMojiM;

    std::unique_ptr<db::Query> ADOQMei;
    std::unique_ptr<db::Query> ADOQ;

    // ---- operations
    void FormShow();
    void InitMonthScreen();
    void FillMonthTable();
    void ApplyListFilter();
    bool WriteMonthRow(const TMonthRow &row);
    int GetDayCode(int NTKNO, const QDate &day);
    bool UpdateMonthCell(int NTKNO, int dayOfMonth, int code);
    // Re-reads T_HYOUKA keeping the view (the row at the top, the record
    // number and the column).
    void ReloadGrid();
    void FormClose();

    // The rows shown (after the filter) and the month's first day.
    db::Dataset &list();
    QDate month() const;
    // The start (InitMonthScreen) has run.
    bool started() const { return m_started; }
    bool largeFont() const { return m_largeFont; }
    void SetFontSize(bool large);
    // Puts the focus on the cell of record `row`, grid column `column`.
    void selectCell(int row, int column);

    // ---- handlers
    void btnMBefClick();
    void btnMTodayClick();
    void btnMAftClick();
    void pdeYMExit();
    void bbtnRefreshClick();
    void spbSrcKanjaClick();
    void bbtnSelInpClick();  // also the double click on a day cell
    void actInpHyoExecute();
    void actGaiExecute();
    void actGaiCancelExecute();
    void bbtnDispInfoClick();  // also the double click on a fixed column
    void bbtnInpCClick();
    void bbtnKyuhanClick();
    void bbtnChkLstClick();
    void dbgMeiTitleClick(int column, const QString &field);
    // Offers the cell menu's actions for the focused cell.
    void UpdateCellActions();

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    void fillFromTrigger();
    // Checks shared by the day actions: a row, a day column, a day inside
    // the stretch; false after the refusal.
    bool checkDayCell();
    bool checkNotFixed();
    void setOuting(int kind);
    int currentCode() const;
    QDate currentDay() const;
    QVariant currentValue(const QString &field) const;
    void setMonth(const QDate &d);
    void updateRowButtons();
    QVariant cellStyle(int row, int column, int role) const;

    db::Dataset m_all;  // every row of T_HYOUKA; the grid shows the filtered ones
    bool m_initDone = false;
    bool m_started = false;
    bool m_largeFont = false;
};

// The open instance, empty when none is open.
extern QPointer<TFrmMainSelect2> FrmMainSelect2;
