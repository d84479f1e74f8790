#pragma once
// C-item check list (Ｃ項目評価入力チェック一覧): the evaluations of a period
// whose C items disagree with the entered event days, as CSV or print. Works
// only in automatic-input mode 2; otherwise the notice shows and the output
// buttons stay disabled.

#include "CItemStore.h"
#include "FrmOBaseU.h"
#include "print/plPrev.h"
#include "print/plSetPrinter.h"

class QLabel;
class QPushButton;
class TplDateEdit;

class TFrmOutChkC : public TFrmOBase {
    Q_OBJECT
public:
    explicit TFrmOutChkC(QWidget *owner = nullptr);

    TplDateEdit *dtpDteF, *dtpDteT;
    QLabel *lblErr;
    QPushButton *bbtnCSV, *bbtnPrint;
    QVector<TrecOut> aryOut;
    int FUpdCnt = 0;
    int MaxIdx = 0;
    TplSetPrinter plSetPrinter1;
    TplPrev plPrev1;

    void InitScreen();
    bool CheckPeriod();
    bool CollectCItemMismatches();
    bool ExportCItemCsv();
    void PrintCItemCheck();
    void bbtnCSVClick();
    void bbtnPrintClick();

protected:
    void showEvent(QShowEvent *e) override;

private:
    bool m_shown = false;
};

// The period row both C-item screens show: two dates with 前日/本日/翌日.
namespace citemform {
QLayout *periodRow(QWidget *parent, TplDateEdit *&from, TplDateEdit *&to);
// Mode notice of both screens.
QLabel *modeNotice(QWidget *parent);
}  // namespace citemform
