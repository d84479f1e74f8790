#pragma once
// prjQALUpd's window: creates the schema RIV2 and its tables, upgrades older
// tables, loads the shipped masters and seeds the first administrator, on a
// database that holds no active patient yet.

#include "db/Db.h"

#include <QDateTime>
#include <QDialog>
#include <QStringList>
#include <functional>
#include <memory>

namespace masterlist {
struct MasterTable;
}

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
    void FillWardEntryExitFlags();
    void DeleteEvaluationsFromR06();
    bool RenumberTempPatientVersions(int id);
    // Runs fixed statements separated by ";" one at a time, so that the
    // failure of any of them is seen (a multi-statement batch reports only
    // its first result).
    static void ExecStatements(db::Connection &c, const QString &statements);
    // Catalogue tests; table and column are fixed names of the schema.
    bool ColumnMissingA(const QString &table, const QString &column);
    bool ColumnMissingB(const QString &table, const QString &column);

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
    // The same loads fed with the lines of a list instead of the shipped one.
    bool LoadEvaluationCriteria(const QStringList &lines);
    bool LoadSystemSettings(const QStringList &lines);
    bool LoadItemFields(const QStringList &lines);
    bool LoadItemNames(const QStringList &lines);
    bool LoadFunctionRights(const QStringList &lines);
    bool LoadCodeLists(const QStringList &lines);
    bool LoadItemBreakdowns(const QStringList &lines);
    bool LoadDischargeDestinationMaster(const QStringList &lines);
    bool LoadEfConversion(const QStringList &lines);
    bool LoadExcludedDrugs(const QStringList &lines);
    bool LoadDrugPriceList(const QStringList &lines);
    bool LoadReceiptDrugMap(const QStringList &lines);
    bool LoadHcuExcludedDrugs(const QStringList &lines);
    // Lines of the shipped list ":/masters/<name>.csv".
    static QStringList MasterLines(const QString &name);
    // The first administrator's password: key ADMINPASS of section QALUPD of
    // the settings file, "mofu" when it is not set.
    QString AdministratorPassword();
    // The installation's time zone: key TIMEZONE of section QALUPD of the
    // settings file, Asia/Tokyo when it is not set.
    QString InstallationZone();
    // Stores the installation's zone as the database's default time zone, so
    // that every program's session takes it, and sets this session to it.
    bool StoreInstallationZone();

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
    // The shipped list of `t`; one missing from the program fails the load
    // with its message.
    bool ShippedLines(const masterlist::MasterTable &t, QStringList &lines);
    bool LoadShipped(const masterlist::MasterTable &t);
    // The frame shared by the master loads: one transaction for the table,
    // `before` first, then every line split, converted and written as `t`
    // describes; any failure rolls the table back and shows the load's message.
    bool LoadTable(const masterlist::MasterTable &t, const QStringList &lines, const std::function<void()> &before = {});
    TdmUpdMAIN &m_dm;
    bool m_running = false;

public:
    std::unique_ptr<db::Query> ADOQ, ADOQTC, ADOQW, ADOQU;
};
