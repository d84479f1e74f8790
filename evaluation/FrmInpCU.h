#pragma once
// C-item event (Ｃ項目該当日入力): one patient's surgery or procedure day with
// the C items of that day's masters (kind 0, group C) as rows of option
// buttons built at run time (shpCFLDnn, lblCFLDnn, spbCFLDnn_p), the
// sub-items of options that own them, and a remark. A correction locks the
// event's rows in a transaction of its own from the start; closing without a
// save rolls it back.

#include "CItemStore.h"
#include "FrmInpHyoukaU.h"
#include "FrmInpUFldU.h"
#include "FrmOBaseU.h"

#include <QDateTime>
#include <QVector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class TNumberEdit;
class TplDateEdit;
class TShineSpeedButton;

// THelpFld, THelp and TUFld are the input form's.
class TFrmInpC : public TFrmOBase {
    Q_OBJECT
public:
    explicit TFrmInpC(QWidget *owner = nullptr);
    ~TFrmInpC() override;

    int FID = 0;
    int FOCKNO = 0;

    QVector<THelpFld> FaryHelpFld;
    QVector<THelp> FaryHelp;
    QVector<TUFld> FaryUFld;
    QDateTime FBIRTH;

    TNumberEdit *nedtID;
    QToolButton *sbSrc;
    QLabel *lblANKNM, *lblKANNM, *lblBIRTH, *lblAGE, *lblSEX;
    TplDateEdit *dtpDte;
    QPushButton *btnBef, *btnToday, *btnAft;
    QLineEdit *edtBiko;
    QWidget *tsC;  // the page holding the item rows
    QComboBox *cmbHFld;
    QPlainTextEdit *memTeigi, *memKijun, *memRyui;
    QPushButton *bbtnUpd;

    void LoadAndLockOperation();
    void BuildCItemControls();
    void ClearCItemControls();
    void RelayoutItemControls();
    void LoadOperation(int OCKNO);
    bool ValidateOperation();
    bool SaveOperation();
    int FindSubItemOwner(int AB, int HYNO, const QString &name, int pos);
    void HighlightItem(QWidget *button);
    void MarkAllItemsChosen();
    void ShowAge();

    void bbtnUpdClick();
    void btnBefClick();
    void btnTodayClick();
    void btnAftClick();
    void dtpDteChange();
    void nedtIDExit();
    void sbSrcClick();
    void sbFLDClick(TShineSpeedButton *b);
    void cmbHFldChange();
    void lblFLDNMClick(QWidget *label);

    // Button p of item nn; null when missing.
    TShineSpeedButton *optionButton(int item, int p) const;
    int itemCount() const { return FaryHelpFld.size(); }
    bool ownsTransaction() const { return m_ownTx; }

    void done(int r) override;

protected:
    bool eventFilter(QObject *o, QEvent *e) override;
    void showEvent(QShowEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    void setDay(const QDate &d);
    QDate minimumDay() const;
    void endOwnTransaction();
    bool m_shown = false;
    bool m_ownTx = false;
    bool m_deleted = false;
};
