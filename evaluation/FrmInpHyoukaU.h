#pragma once
// Evaluation input form: one evaluation of one patient-day (new or a
// correction) with its item pages built from the masters of the kind and
// day, live scores, defaults, copies, sub-items, and the save and delete
// road, which hands the entry to the writers (SaveEvalU) as a plain record.
//
// Opener contract: create, set FintNTKNO, FintINPKNO (0 = new), FdtmNDTE and
// FintBKSYU, show modally (Ui::execModal), release. Result Accepted (OK)
// after a save or delete: re-read the list. Rejected otherwise.

#include "DayBestU.h"
#include "EvalRulesU.h"
#include "FrmInpUFldU.h"
#include "FrmOBaseU.h"
#include "SaveEvalU.h"

#include <QDateTime>
#include <QHash>
#include <QVector>
#include <array>

class QComboBox;
class QFrame;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class QTabWidget;
class TShadowLabel;
class TShineSpeedButton;
class TTimeEdit;

struct THelp {
    QString TEIGI;
    QString KIJUN;
    QString RYUI;
};

struct THelpFld {
    int HYNO = 0;
    QString FLDNM;
};

struct TUFld {
    QString CMPNM;  // name of the owning option button
    int AB = 0;
    int HYNO = 0;
    int POS = 0;
    TrecUFld USTS;
};

// Item values read from the option buttons.
struct TItemValues {
    std::array<int, 15> A{};
    std::array<int, 13> B{};
    std::array<int, 9> C{};
    std::array<int, 13> U{};
};

class TFrmInpHyouka : public TFrmOBase {
    Q_OBJECT
public:
    explicit TFrmInpHyouka(QWidget *owner = nullptr);
    ~TFrmInpHyouka() override;

    // ---- inputs set by the opener
    int FintNTKNO = 0;   // stay stretch (D_NTDATA.NTKNO)
    int FintINPKNO = 0;  // evaluation to correct; 0 = new
    QDateTime FdtmNDTE;  // evaluation day
    int FintBKSYU = 0;   // kind to enter, 0..4

    // ---- form state (read by the save road and by tests)
    int FintRNO = 0;
    int FintID = 0;
    TKijun FrecKIJUN;
    QDateTime FdtmKIJUN;   // only its time of day counts
    QDateTime FdtmSvNDTM;  // stored time of the corrected evaluation
    int FintDefBKSYU = 0;
    bool FblnTAI = false;
    QDateTime FdtmTAIDTM;  // leaving time of the stretch, for the default time
    QVector<THelp> FaryHelp;
    std::array<QVector<THelpFld>, 3> FaryHelpFld;
    QVector<TUFld> FaryUFld;
    QDateTime FdtmYstr, FdtmYend;
    int FKptn = 0;
    int FHY2 = 0;
    int FACLOCK = 1;
    int FCKBDSP = 0;
    bool FblnClosing = false;  // the start found nothing to show; the form closes

    // ---- controls
    QPushButton *bbtnSet, *bbtnZenSet, *bbtnAzero, *bbtnBzero, *bbtnDelete, *bbtnUpdate;
    QFrame *pnlKihon;
    QLabel *lblID, *lblBIRTH, *lblAGE, *lblSEX, *lblKA, *lblBKSYU, *lblJOGAI;
    QLabel *lblBYO, *lblROOM, *lblANKNM, *lblKANNM, *lblBIKO;
    QLabel *lblBKSYUNew, *lblNDTE, *lblCLRKBN;
    TTimeEdit *pdeNtim;
    QComboBox *cmbSHO;
    QSplitter *Splitter1;
    QWidget *Panel1;
    QTabWidget *pcInp;
    QWidget *tbsA, *tbsB, *tbsC;
    QWidget *pnlHelp;
    QComboBox *cmbHFld;
    TShadowLabel *slblTeigi, *slblKijun, *slblRyui;
    QPlainTextEdit *memTeigi, *memKijun, *memRyui;
    TShadowLabel *slblA, *slblB, *slblC;
    QLabel *lblAten, *lblBten, *lblCten, *lblKIJO;

    // ---- start and loading
    void FormShow();
    bool LoadEvaluationHeader();
    bool LoadEvaluation(int INPKNO, bool fullLoad);

    // ---- item pages
    void BuildItemControls();
    void RelayoutItemControls();
    int FindSubItemOwner(int AB, int HYNO, const QString &name, int ordinal);
    void HighlightItem(TShineSpeedButton *btn);
    void MarkAllItemsChosen();
    void cmbBKONDropDown(QComboBox *cmb);
    // Shrinks an option's font point by point to fit its caption; below 9
    // points the caption is broken into two lines instead.
    static void FitCaption(TShineSpeedButton *btn);

    // ---- scoring and defaults
    TJudgeResult CollectItemValues();
    TJudgeResult CollectItemValues(TItemValues &v);
    void ShowTotals();
    void SetGroupZero(int group);
    void ApplyAutomaticDefaults();
    void ApplySubItemDefaults();
    void CopyLatestEvaluation();
    void CopyPreviousDayEvaluation();

    // ---- handlers
    void cmbHFldChange();
    void lblFLDNMClick(QLabel *lbl);
    void pnlHelpResize();
    void Panel1Resize();
    void sbFLDClick(TShineSpeedButton *btn);
    void bbtnAzeroClick(QPushButton *btn);
    void bbtnSetClick();
    void bbtnZenSetClick();
    void bbtnCloseClick();
    void bbtnUpdateClick();
    void bbtnDeleteClick();

    // ---- save road
    bool ValidateAndLock();
    bool InsertEvaluation();
    bool ReviseEvaluation();
    int DeleteEvaluation();
    bool MarkEmergencyAdmission(int NTKNO);
    bool OutranksBest(const TJudgeResult &Cand, const TJudgeResult &Best) const;
    TDayBest FindDayBestEvaluation();

    // ---- lookup of the run-time controls by their contract names
    QWidget *FindComponent(const QString &name) const;
    TShineSpeedButton *optionButton(int group, int item, int ordinal) const;
    QLabel *itemLabel(int group, int item) const;
    QFrame *itemShape(int group, int item) const;
    QComboBox *basisCombo(int item) const;
    QWidget *page(int group) const;

    void done(int r) override;

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void buildForm();
    void applyCaptions();
    void applyLocks();
    void setDefaultTime();
    void layoutPage(int group, bool build);
    void registerControl(QWidget *w);
    QString storedTimeText() const;  // "yyyy-mm-dd hh:nn:ss" of the entry
    QDateTime entryDateTime() const;  // evaluation day at the edit's time
    bool beginOwnTransaction();
    void commitOwnTransaction();
    void rollbackOwnTransaction();
    TDayChoice dayChoice() const;
    // The entry as it is written, and the day's choice its save makes.
    TSaveChoice collectRecord(TEvalRecord &r);

    QHash<QString, QWidget *> m_controls;
    bool m_shown = false;
    bool m_ownTrans = false;  // a transaction this form began is open
    bool m_correcting = false;
};
