#pragma once
// The condition dialog every report shares: the cream condition panel with
// its explanation, department and ward lists ("全て" first, codes as item
// data), one date or a period with 前日 / 本日 / 翌日, the evaluation kind,
// option boxes, and the CSV / print / close buttons. A report derives from it,
// builds the controls it needs in its constructor, and does its runs through
// rpt::RunWithHourglass.

#include "FrmOBaseU.h"
#include "ReportKitU.h"
#include "print/plPrev.h"
#include "print/plSetPrinter.h"
#include "widgets/plDateEdit.h"

#include <QDate>
#include <functional>
#include <memory>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QPushButton;

// A titled group of radio buttons in columns (stands in for the radio group).
class TRadioGroup : public QWidget {
    Q_OBJECT
public:
    TRadioGroup(const QString &caption, const QStringList &items, int columns, QWidget *parent);
    int itemIndex() const;
    void setItemIndex(int i);
    int count() const;
    QString itemText(int i) const;
    // Clicks item i (as a user would).
    void click(int i);

Q_SIGNALS:
    void changed(int index);

private:
    QGroupBox *m_box;
    QButtonGroup *m_group;
};

class TFrmReportDlg : public TFrmOBaseDlg {
    Q_OBJECT
public:
    explicit TFrmReportDlg(QWidget *owner, const QString &title, const QString &explanation);
    ~TFrmReportDlg() override;

    QString FstrTitle;  // screen title, also the caption of most messages

    QWidget *Panel2;
    QLabel *Label2;
    QWidget *Panel3;
    QPushButton *bbtnCSV = nullptr;
    QPushButton *bbtnPrint = nullptr;
    QPushButton *bbtnClose = nullptr;

    QComboBox *cmbKa = nullptr;
    QComboBox *cmbByo = nullptr;
    TplDateEdit *dtpFDte = nullptr;  // period start (or the single date dtpDte)
    TplDateEdit *dtpTDte = nullptr;
    TplDateEdit *dtpDte = nullptr;
    QPushButton *btnFBef = nullptr, *btnFToday = nullptr, *btnFAft = nullptr;
    QPushButton *bbtnTBef = nullptr, *bbtnTToday = nullptr, *bbtnTAft = nullptr;
    TRadioGroup *rgpBKSYU = nullptr;

    TplSetPrinter plSetPrinter1;
    TplPrev plPrev1;
    std::unique_ptr<db::Query> ADOQ;     // general
    std::unique_ptr<db::Query> ADOQFld;  // item counts
    std::unique_ptr<db::Query> ADOQByo;  // ward names
    std::unique_ptr<db::Query> ADOQGai;  // same-day stay look-up

    // Date buttons.
    void btnFBefClick();
    void btnFTodayClick();
    void btnFAftClick();
    void bbtnTBefClick();
    void bbtnTTodayClick();
    void bbtnTAftClick();
    void bbtnCloseClick() { close(); }
    virtual void bbtnCSVClick() {}
    virtual void bbtnPrintClick() {}
    // InitConditions; run on every show.
    virtual void FormShow() {}

    // Code of the chosen item; 0 for "全て".
    int DeptCode() const;
    int WardCode() const;
    QString DeptText() const;
    QString WardText() const;
    int Kind() const;
    // Start and end of the period (the single date for both on a one-day screen).
    QDate FromDate() const;
    QDate ToDate() const;

    // One run of a report: `prepare` (checks and loading; false after its
    // own message), then `output` (the CSV or the pages) under the hourglass,
    // a failure shown captioned `caption`.
    void RunReport(const QString &caption, const std::function<bool()> &prepare,
                   const std::function<void()> &output);

    // False after the information "抽出対象データはありません。" when a run
    // found no row.
    bool RequireRows(qsizetype count, const QString &caption);

    // Pieces of InitConditions.
    void SetUpPrinter(TPrinterOrientation o);
    void FillDeptCombo();
    void FillWardCombo();
    // Today from the server clock.
    static QDate ServerToday();
    // The previous calendar month of today.
    void SetPreviousMonth();
    void SetToday();

    // One output run: `load` (which shows its own messages and returns false
    // to stop), then `output`, each under the hourglass; a database failure
    // is shown captioned FstrTitle and the dialog stays as it was.
    void RunOutput(const std::function<bool()> &load, const std::function<void()> &output);

protected:
    // Building blocks, in the order they appear in the condition panel.
    void buildWardDept(bool withDept = true);
    void buildPeriod(const QString &label = QStringLiteral("対象日付"));
    void buildDate(const QString &label = QStringLiteral("対象日付"));
    TRadioGroup *buildKind(const QString &name, const QString &caption, const QStringList &items, int columns);
    QCheckBox *buildCheck(const char *name, const QString &caption, bool checked);
    // The button panel; call last.
    void buildButtons();

    void showEvent(QShowEvent *e) override;

    QGridLayout *m_grid;
    int m_row = 0;

private:
    bool m_shown = false;
};

// "全て" = the five kinds of the evaluation reports.
QStringList ReportKindItems(int count = 5);
