#pragma once
// The one CSV import dialog every import derives from: file choice, one
// drop-down list per target item filled from the file's first line, the
// line tests, the run in one transaction, the error log and the settings of
// the import's section. An import supplies its item table and three steps:
// forget its records, test one data line, write its records.
//
// Run (ImportCsv): lines tested in file order (data-line number N counts
// blank and failing lines), a failing or short line logged and dropped, the
// rest written in one transaction; any error rolls the whole file back with
// "更新に失敗しました。" (or the ImportFailure's own text) and saves no
// settings. While it runs the window stays painted, shows its progress and
// can neither be closed nor started again.

#include "CsvImportU.h"
#include "FrmOBaseU.h"
#include "ImpLookupU.h"
#include "db/Db.h"

#include <QStringList>
#include <QVector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QToolButton;

// One target item: its caption, whether it must be mapped and the rule
// labels shown beside its list.
struct TImpItem {
    QString caption;
    bool required = false;
    QStringList rules;
};

// What tells one import dialog from another.
struct TImpSpec {
    QString objectName;   // "FrmImpKanja"
    QString title;        // caption of the dialog
    QString section;      // settings section, e.g. "IMPKANJA"
    QString fileKey;      // e.g. "KANJAFILE"
    QString filter;       // file filter of opdCsv
    QString dialogTitle;  // title of opdCsv
    bool wardCheck = false;
    QVector<TImpItem> items;
    QString updCaption, updHint;      // empty: no cbUpd
    QString clearCaption, clearHint;  // empty: no cbClear
    QStringList notes;                // lines shown below the lists
};

class TFrmImpBase : public TFrmOBaseDlg {
    Q_OBJECT
public:
    TFrmImpBase(const TImpSpec &spec, QWidget *owner = nullptr);
    ~TFrmImpBase() override;

    const TImpSpec &spec() const { return m_spec; }

    QLineEdit *edtPath;
    QToolButton *SpeedButton1;
    QVector<QComboBox *> cmbFld;   // cmbFld1 .. as [0] ..
    QVector<QLabel *> lblFld;      // captions, navy or dark green
    QCheckBox *cbHead;
    QCheckBox *cbUpd = nullptr;    // only imports that overwrite
    QCheckBox *cbClear = nullptr;  // only the assignment import
    QProgressBar *pbRun;
    QPushButton *bbtnUpdate;
    QPushButton *bbtnClose;

    // The file chosen in opdCsv (its FileName).
    QString FstrFileName;
    QStringList FstrlCsv;
    QStringList FstrlLog;
    QString FstrPath;

    void FormShow();
    // False only when the ward check failed.
    bool InitImportForm();
    void SpeedButton1Click();
    void edtPathExit();
    void bbtnUpdateClick();
    void bbtnCloseClick();
    bool LoadCsvHeader();
    bool ValidateColumnSelection();
    // Steps 1 to 10 of a run; true when it committed.
    bool ImportCsv();
    bool running() const { return m_running; }

    // Entry number chosen in list `item` (0-based item index).
    int column(int item) const;

protected:
    // The record array is emptied.
    virtual void clearRecords() = 0;
    // Tests the values of one whole data line (values[i] the item i, empty
    // when unmapped); logs a failure into FstrlLog or keeps a record.
    virtual void testLine(int N, const QStringList &values) = 0;
    // Fixed work before the records and the records in file order, inside
    // the run's transaction; raises on failure.
    virtual void writeRecords(db::Connection &c) = 0;
    // The masters of the lines' tests, read at the start of each run.
    const csvimp::TLookup &lookup() const { return m_lookup; }
    // Whether item i is mapped.
    bool mapped(int item) const { return column(item) > 0; }
    QVector<bool> mappedItems() const;
    // Keeps the window painted during a long run; `done` of `total`.
    void progress(int done, int total);

    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

public:
    // Esc: ignored while a run is going on.
    void reject() override;

private:
    void resetLists();
    void fillLists(const QStringList &fields);
    void saveSettings();
    void setRunning(bool on);
    TImpSpec m_spec;
    csvimp::TLookup m_lookup;
    bool m_shown = false;
    bool m_running = false;
};
