#pragma once
// 看護要約選択一覧画面: the stays admitted in a period, narrowed by ward at
// admission, summary state and patient, with the state of their nursing
// summary; opens the entry screen, the print and the stay history.

#include "FrmOBaseU.h"
#include "SummListStore.h"

class QComboBox;
class QPushButton;
class QToolButton;
class TDBGridEx;
class TNumberEdit;
class TRadioGroup;
class TplDateEdit;

class TFrmSelSumm2 : public TFrmOBase {
    Q_OBJECT
public:
    explicit TFrmSelSumm2(QWidget *owner = nullptr);

    TNumberEdit *nedtID;
    QToolButton *sbSrc;
    TplDateEdit *dtpFDte;
    TplDateEdit *dtpTDte;
    QPushButton *btnFBef, *btnFToday, *btnFAft;
    QPushButton *btnTBef, *btnTToday, *btnTAft;
    QPushButton *bbtnRequery;
    TRadioGroup *rdgSel;  // 全て, 未作成, 作成中, 作成済
    QComboBox *cmbByo;
    TDBGridEx *dbgMei;
    QPushButton *bbtnShosai;
    QPushButton *bbtnSelInp;
    QPushButton *bbtnPrint;

    void FormShow();
    void InitSummaryList();
    void LoadSummaryList();
    summlist::TSummListFilter currentFilter() const;

    // Handlers; each of the filters reads the list again.
    void bbtnRequeryClick() { reloadFromTrigger(); }
    void rdgSelClick() { reloadFromTrigger(); }
    void cmbByoChange() { reloadFromTrigger(); }
    void nedtIDExit() { reloadFromTrigger(); }
    void btnFBefClick() { stepDate(dtpFDte, -1); }
    void btnFTodayClick() { setToday(dtpFDte); }
    void btnFAftClick() { stepDate(dtpFDte, 1); }
    void btnTBefClick() { stepDate(dtpTDte, -1); }
    void btnTTodayClick() { setToday(dtpTDte); }
    void btnTAftClick() { stepDate(dtpTDte, 1); }
    void sbSrcClick();
    void actSelInpExecute();  // also the double click
    void actShosaiExecute();
    void bbtnPrintClick();
    void ADOQMeiAfterScroll();
    void pnlMainResize();

protected:
    void showEvent(QShowEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void reloadFromTrigger();
    void setDate(TplDateEdit *picker, const QDate &d);
    void stepDate(TplDateEdit *picker, int days);
    void setToday(TplDateEdit *picker);
    bool m_initDone = false;
    bool m_hooked = false;
    bool m_settingDate = false;
};
