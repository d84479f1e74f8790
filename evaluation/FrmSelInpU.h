#pragma once
// The day's evaluations list (入力評価選択) of one stretch and one day: new
// entry in a chosen kind, correction, overnight leave, a blank sheet, and
// stepping day by day within the stretch. Opened modally by the daily screen
// and the monthly grid; from the grid (FblnTMP) it writes the day's code back
// into T_HYOUKA after every change.

#include "FrmOBaseU.h"
#include "SelInpStore.h"
#include "db/Db.h"
#include "print/plPrev.h"
#include "print/plSetPrinter.h"

#include <QDate>
#include <QDateTime>
#include <memory>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QPushButton;
class TDBGridEx;

class TFrmSelInp : public TFrmOBaseDlg {
    Q_OBJECT
public:
    explicit TFrmSelInp(QWidget *owner = nullptr);
    ~TFrmSelInp() override;

    // ---- inputs set by the opener
    int FintNTKNO = 0;
    QDateTime FdtmNDTE;    // the day shown; the day buttons move it
    bool FblnTMP = false;  // opened from the monthly grid

    // ---- set by the dialog
    int FintDefBKSYU = 0;
    QDateTime FdtmF, FdtmT;  // month of the opening day (FblnTMP)
    QDate FdteFirst, FdteLast;
    bool FblnClosing = false;  // the stretch is gone; the dialog closes

    // ---- controls
    QLabel *lblID, *lblKANNM, *lblANKNM, *lblSEX, *lblBIRTH, *lblAGE, *lblKA;
    QLabel *lblBYO, *lblROOM, *lblNDTM, *lblTDTM, *lblBKSYU, *lblJOGAI, *lblBIKO;
    QGroupBox *rdgBKSYU;
    QButtonGroup *rdgBKSYUGroup;
    QLabel *lblNDte;
    TDBGridEx *dbgMei;
    QPushButton *bbtnInp, *bbtnUpd, *bbtnGai, *bbtnPrint, *btnFBef, *btnFAft, *bbtnClose;
    int bbtnGaiTag = 0;  // 0 register, 1 cancel
    std::unique_ptr<db::Query> ADOQMei;
    std::unique_ptr<db::Query> ADOQ;
    TplSetPrinter plSetPrinter1;
    TplPrev plPrev1;

    // Item index of the kind choice (0..4).
    int kindIndex() const;
    void setKindIndex(int i);

    // ---- operations
    void FormShow();
    void InitDayList();
    void LoadStayHeader();
    void LoadDayEvaluations();
    int GetDayStatus(int NTKNO, const QDate &day);
    bool UpdateMonthCell(int NTKNO, int day, int code);
    void WriteBackMonthCell();

    // ---- handlers
    void bbtnInpClick();
    void bbtnUpdClick();
    void bbtnGaiClick();
    void bbtnPrintClick();
    void btnFBefClick();
    void btnFAftClick();
    void bbtnCloseClick();

protected:
    void showEvent(QShowEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    void setGaiButton(int tag);
    void openInputForm(int INPKNO, int BKSYU);
    void resizeColumns();
    void showDay();
    void stepDay(int days);
    bool m_shown = false;
};
