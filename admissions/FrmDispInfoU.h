#pragma once
// Stay-history viewer (入院履歴情報): the stretch rows of one stay, or of
// every stay of one patient, with who recorded and who changed each row.
// A shared modal dialog that reads only.
//
// Callers open it with OpenDispInfo(owner, FintNNTKNO) for a stay, or
// OpenDispInfo(owner, 0, FintID) for every stay of a patient.

#include "DispInfoStore.h"
#include "FrmOBaseU.h"

#include <memory>

class QCheckBox;
class QFrame;
class QLabel;
class QPushButton;
class TDBGridEx;

class TFrmDispInfo : public TFrmOBaseDlg {
    Q_OBJECT
public:
    explicit TFrmDispInfo(QWidget *owner = nullptr);
    ~TFrmDispInfo() override;

    // Inputs, set before the first show: the chain (NNTKNO) whose rows are
    // shown; when 0, every stay of the patient FintID.
    int FintNNTKNO = 0;
    int FintID = 0;

    QCheckBox *cbRireki;
    QCheckBox *cbNTOnly;
    TDBGridEx *dbgMei;
    QFrame *pnlBottom;
    QPushButton *bbtnClose;

    // Detail panel.
    QLabel *lblNTKNO, *lblUpd, *lblNSts, *lblKaikbn, *lblTSts, *lblZaikbn, *lblBKSYU, *lblDkbn, *lblJOGAI;
    QLabel *lblID, *lblSEX, *lblBIRTH, *lblAGE, *lblANKNM, *lblKANNM, *lblKA;
    QLabel *lblNDTM, *lblTDTM, *lblBYO, *lblROOM, *lblBIKO;
    QLabel *lblINSUSERID, *lblINSUSERNM, *lblINSDTM, *lblUPDUSERID, *lblUPDUSERNM, *lblUPDDTM;

    std::unique_ptr<db::Query> ADOQMei;

    void FormShow();
    void InitHistoryViewer();
    void QueryStayHistory();
    void ShowStayDetail();
    void cbRirekiClick();
    void FormClose();
    void pnlMainResize();
    // The rows listed.
    db::Dataset &list();

protected:
    void showEvent(QShowEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void done(int r) override;

private:
    QVariant rowStyle(int row, int role) const;
    bool m_shown = false;
    bool m_closed = false;
};

// Opens the viewer modally for the chain FintNNTKNO, or, when that is 0, for
// every stay of the patient FintID.
void OpenDispInfo(QWidget *owner, int FintNNTKNO, int FintID = 0);
