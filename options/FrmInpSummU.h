#pragma once
// Nursing-summary entry of one stay ("看護要約入力"). Saving writes a new
// version or updates the one in progress; a completed summary changes only
// for an administrator, and then as a new version. A failed save keeps the
// screen open with everything typed, so nothing is lost.

#include "FrmOBaseU.h"
#include "SummaryStore.h"

#include <QHash>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class TplDateEdit;
namespace peoplekit {
class TCheckedDate;
}

class TFrmInpSumm : public TFrmOBase {
    Q_OBJECT
public:
    explicit TFrmInpSumm(QWidget *owner = nullptr);

    int FintNTKNO = 0;  // the stay (NTKNO of its admission row)
    int FintSHOCD = 0;  // author of the loaded version
    QString FstrSHONM;
    bool FblnLock = false;  // the current version is completed
    bool FblnFLD[10] = {};  // copy groups 1 to 9

    // Header.
    QLabel *lblID, *lblNAME, *lblKANA, *lblSEX, *lblBIRTH, *lblAGE, *lblADR, *lblTEL, *lblBIKO, *lblKIKAN;
    TplDateEdit *dtpSDTE;
    QPushButton *btnFBef, *btnFToday, *btnFAft;
    QComboBox *cmbByo, *cmbKa, *cmbSho;
    QLabel *lblKFLG;   // "作成済"
    QCheckBox *cbKFLG;  // completion box
    QTabWidget *pgcMain;
    // "出力対象" beside sections 1 to 15.
    QLabel *lblOut[16] = {};
    // Contact fields hidden when the print shows contacts by name only.
    QList<QWidget *> contactDetails;
    QPushButton *bbtnTenki, *bbtnUpdate, *bbtnDelete;

    // The control of a content column (objectName: cmb/edt/mem/dtp/cb + column).
    QWidget *field(const QString &column) const;

    void FormShow();
    void LoadSummaryEntry();
    void LoadCurrentSummary(const summ::TSummary &s);
    void LoadWardStaff(int shocd, const QString &shonm);
    bool ConfirmSummarySave();
    void CopyFromLatestSummary();
    // The summary as the screen holds it.
    summ::TSummary Entered() const;

    void bbtnUpdateClick();
    void bbtnDeleteClick();
    void bbtnTenkiClick();
    void bbtnCloseClick();
    void btnFBefClick();
    void btnFTodayClick();
    void btnFAftClick();
    void cmbByoChange();
    void cmbIHOKENChange();
    void cmbKHOKENChange();

protected:
    void showEvent(QShowEvent *e) override;

private:
    enum class FieldKind { Index, ListText, Edit, Memo, Date, Check };
    struct Binding {
        FieldKind kind;
        QWidget *w;
        int limit;
    };
    QWidget *buildPage1();
    QWidget *buildPage2();
    QWidget *buildPage3();
    QComboBox *indexList(QWidget *parent, const QString &column, const QStringList &items, int start = 0);
    QComboBox *textList(QWidget *parent, const QString &column, const QStringList &items, int limit);
    QLineEdit *edit(QWidget *parent, const QString &column, int limit);
    QPlainTextEdit *memo(QWidget *parent, const QString &column);
    peoplekit::TCheckedDate *careDate(QWidget *parent, const QString &column);
    QCheckBox *check(QWidget *parent, const QString &column, const QString &caption);
    // The section frame `id` with its "出力対象" mark.
    class QGroupBox *section(QWidget *parent, int id, const QString &title);
    void showValues(const summ::TSummary &s, const QStringList &columns);
    void showCompleted(bool completed);
    void lockForReader();
    // Before a save or delete: refuses a completed summary to a user below
    // 管理者 and re-reads KFLG (into `kflg`); false ends the action.
    bool recheckCompletion(bool forDelete, std::optional<int> &kflg);
    // Reports a save or delete: closes with OK after `done`, else stays open.
    void finishWrite(summ::WriteResult r, const QString &done, const QString &failed);
    void setDayOf(const QDate &d);
    QWidget *m_labelByo = nullptr;
    QHash<QString, Binding> m_fields;
    QStringList m_order;  // columns in the order built
    int m_patientID = 0;
    bool m_hasCurrent = false;
    bool m_ready = false;  // the ward change handler is attached
    bool m_shown = false;
};
