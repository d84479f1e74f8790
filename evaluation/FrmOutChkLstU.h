#pragma once
// Monthly check list (評価入力月別確認表出力): one printed line per ward
// stretch of a month with a mark per day, so that a ward finds the
// patient-days still lacking an evaluation. Modal; the opener sets FDTE.

#include "FrmOBaseU.h"
#include "MonthGridStore.h"
#include "OutChkLstStore.h"
#include "print/plPrev.h"
#include "print/plSetPrinter.h"

#include <QDateTime>
#include <QVector>
#include <array>

class QCheckBox;
class QComboBox;
class QPushButton;
class TplYearMonthEdit;

class TFrmOutChkLst : public TFrmOBase {
    Q_OBJECT
public:
    explicit TFrmOutChkLst(QWidget *owner = nullptr);
    ~TFrmOutChkLst() override;

    // ---- input: the date whose month is proposed; invalid: the server's today
    QDateTime FDTE;

    // ---- controls
    QComboBox *cmbKa;
    QComboBox *cmbByo;
    TplYearMonthEdit *pdeYM;
    QPushButton *btnMBef, *btnMToday, *btnMAft;
    std::array<QCheckBox *, 4> chkBKSYU{};  // 一般, HCU, ICU, 地域包括ケア
    QCheckBox *chkMinyu;  // 未入力日がある場合のみ対象とする場合チェック
    QComboBox *cmbOrder;  // かな順, 病棟・病室順
    QPushButton *bbtnPrint;
    TplSetPrinter plSetPrinter1;
    TplPrev plPrev1;

    QVector<TPrn> aryDT;

    // ---- operations
    void FormShow();
    void InitCheckList();
    // False when the fill stopped (after its message).
    bool FillCheckListTable();
    bool WriteCheckListRow(const TMonthRow &row);
    void LoadCheckListRows();
    void PrintCheckList();
    QDate month() const;

    // ---- handlers
    void btnMBefClick();
    void btnMTodayClick();
    void btnMAftClick();
    void chkBKSYUClick(QCheckBox *box);
    void bbtnPrintClick();

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    bool m_shown = false;
    bool m_tableCreated = false;
};
