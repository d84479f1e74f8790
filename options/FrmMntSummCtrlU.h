#pragma once
// Nursing-summary print control ("看護要約印刷制御"): title, comment lines,
// contact option and the order and printed flag of the eighteen section
// groups. Nothing is stored until 更新; a failed save keeps the entries.

#include "FrmOBaseU.h"
#include "SummCtrlStore.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class TNumberEdit;

class TFrmMntSummCtrl : public TFrmOBase {
    Q_OBJECT
public:
    explicit TFrmMntSummCtrl(QWidget *owner = nullptr);

    QTabWidget *PageControl1;
    QLineEdit *edtTitle;
    TNumberEdit *nedtFontSize;
    QCheckBox *cbTitleBold;
    QComboBox *cmbLayout;
    QLineEdit *edtCOMM1;
    QLineEdit *edtCOMM2;
    QCheckBox *cbKazoFlg;
    QTreeWidget *lstvSumm;  // columns: name, "対象"/"対象外", CODE (hidden)
    QPushButton *bbtnUp;
    QPushButton *bbtnDown;
    QPushButton *bbtnTAI;
    QPushButton *bbtnGAI;
    QPushButton *bbtnInsert;

    void FormShow();
    void LoadSummaryPrintControl();
    void SetSummaryGroupTarget(bool excluded);
    void bbtnUpClick() { moveSelected(-1); }
    void bbtnDownClick() { moveSelected(1); }
    void bbtnTAIClick() { SetSummaryGroupTarget(false); }
    void bbtnGAIClick() { SetSummaryGroupTarget(true); }
    void bbtnInsertClick();
    // True when stored; a failure is reported and changes no row.
    bool SaveSummaryPrintControl();
    void lstvSummResize();

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    summctrl::TSummPrintControl fromScreen() const;
    void showGroups(const QList<summctrl::TSummGroupLine> &groups, int current);
    void moveSelected(int delta);
    bool m_shown = false;
};
