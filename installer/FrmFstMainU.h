#pragma once
// prjQALUpd's window: creates the schema RIV2 and its tables, upgrades older
// tables, loads the shipped masters and seeds the first administrator, on a
// database that holds no active patient yet.

#include "db/Db.h"

#include <QDateTime>
#include <QDialog>
#include <QStringList>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QFrame;
class TShadowLabel;

// The installer's data module: its one connection.
struct TdmUpdMAIN {
    db::Connection ADOCPOST{QStringLiteral("QALUPD")};
};

class TFrmFstMain : public QDialog {
    Q_OBJECT
public:
    explicit TFrmFstMain(TdmUpdMAIN &dm, QWidget *parent = nullptr);
    ~TFrmFstMain() override;

    QFrame *pnlTop;
    TShadowLabel *slblTitle;
    QFrame *Panel1;
    QLabel *Label2;
    TShadowLabel *ShadowLabel1;
    QLineEdit *edtOdbc;
    QLabel *Label1;
    QLabel *lblMsg;
    QFrame *pnlBottom;
    QPushButton *bbtnUpdate;
    QPushButton *bbtnClose;

    void FormShow();
    void bbtnUpdateClick();
    void bbtnCloseClick();

    void LoadDataSourceSetting();
    static QString GetAppDataFolder();
    bool ReadSetting(const QString &section, const QString &key, QString &value) const;
    bool ConnectDatabase();
    bool TableMissing(const QString &name);
    bool CreateMissingTables();
    bool RunDatabaseUpdate();
    void ReadRevisionDates();

    // Column upgrades and migrations.
    bool UpgradeTableColumns();
    bool RepairPatientKey();
    bool CreateMissingIndexes();
    bool RecoverC07Breakdown();

    // Master loads and the first administrator.
    static void SplitCsvLine(QStringList &list, const QString &line);
    static QString DecodeLineBreaks(const QString &text);
    bool EnsureAdministratorUser();
    bool LoadEvaluationCriteria();
    bool LoadSystemSettings();
    bool LoadItemFields();
    bool LoadItemNames();
    bool LoadFunctionRights();
    bool LoadCodeLists();
    bool LoadItemBreakdowns();
    bool LoadDischargeDestinationMaster();
    bool LoadEfConversion();
    bool LoadExcludedDrugs();
    bool LoadDrugPriceList();
    bool LoadReceiptDrugMap();
    bool LoadHcuExcludedDrugs();

    // The table names in creation order.
    static QStringList TableNames();
    // Text of an embedded resource (":/sql/X.sql", ":/masters/X.csv").
    static QString ResourceText(const QString &path);

    QString FstrAPPath;
    QDateTime FdtmH26KDTE, FdtmH28KDTE, FdtmH30KDTE, Fdtm2020KDTE, FdtmR04KDTE, FdtmR06KDTE;

    db::Connection &connection() { return m_dm.ADOCPOST; }

Q_SIGNALS:
    void progress(const QString &text);

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    void SetProgress(const QString &text);
    TdmUpdMAIN &m_dm;
    bool m_running = false;

public:
    std::unique_ptr<db::Query> ADOQ, ADOQTC, ADOQW, ADOQU;
};
