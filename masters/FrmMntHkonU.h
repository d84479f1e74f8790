#pragma once
// Judgement-basis phrases ("判断の根拠メンテナンス"): the ready-made phrases
// evaluation entry offers for a B item, per kind, item and validity period.

#include "FrmOBaseU.h"
#include "ItemTextStore.h"
#include "db/Db.h"

#include <QList>
#include <QPair>
#include <memory>

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class TDBGridEx;

class TFrmMntHkon : public TFrmOBase {
    Q_OBJECT
public:
    explicit TFrmMntHkon(QWidget *owner = nullptr);
    ~TFrmMntHkon() override;

    // The phrase column holds 24 characters.
    static constexpr int kKonkyoLength = 24;

    QGroupBox *rdgBKSYU;
    QButtonGroup *rdgBKSYUItems;  // id = item index 0..3
    QComboBox *cmbHYFLD;          // item data: HYNO
    QComboBox *cmbKikan;
    QWidget *pnlMain;
    TDBGridEx *dbgMei;
    QLineEdit *edtKonkyo;
    QPushButton *bbtnInsert;
    QPushButton *bbtnUpdate;
    QPushButton *bbtnDelete;

    std::unique_ptr<db::Query> ADOQMei;
    std::unique_ptr<db::Query> ADOQ;
    QList<itemtext::TItemPeriod> FPeriods;  // FdtmYDTESTR / FdtmYDTEEND
    // B items of the chosen period per kind choice: name, HYNO.
    QList<QPair<QString, int>> FcmbFld[4];

    void InitBasisScreen();
    void LoadBItemLists();
    void rdgBKSYUClick();
    void LoadBasisList();
    void cmbKikanChange();
    void ADOQMeiAfterScroll();
    bool ValidateBasisInput();
    bool ConfirmBasisDelete();
    void bbtnInsertClick();
    void bbtnUpdateClick();
    void bbtnDeleteClick();
    void dbgMeiTitleClick(int column);
    void pnlMainResize();
    // BKSYU of the kind choice: 0, 1, 2, and 4 for "回復".
    int chosenKind() const;

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void setButtons();
    bool m_shown = false;
    bool m_hooked = false;  // list and choice handlers live
};
