/*
 * Builds the fixed-size installer dialog and drives its single update run. When the dialog is
 * shown, it reads the saved data source name from riv2.ini in the RIV2 folder under the app-data
 * location. The execute button asks for confirmation and connects through the connection held by
 * TdmUpdMAIN. It then runs RunDatabaseUpdate, which creates the schema, refuses a database already
 * in use and stores the time zone. That run then creates missing tables from embedded SQL, reads
 * the revision dates and hands over to the column upgrades, master loads and repairs. m_running
 * blocks a second run and blocks closing while a run lasts. SetProgress reports each stage to
 * lblMsg and to the progress signal.
 */
#include "FrmFstMainU.h"

#include "IniFile.h"
#include "ui/Ui.h"
#include "widgets/ShadowLabel.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QColor kCream(255, 251, 240);

// Restores the normal cursor whatever way the update ends.
struct BusyCursor {
    // Each override pushes onto Qt's cursor stack, so the one restore in the destructor pairs with
    // it on every way out of RunDatabaseUpdate, including early returns and exceptions.
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
};
}  // namespace

// Only a reference to dm is kept, so the data module must outlive the dialog. The layout stacks
// three bands: a 32-pixel title bar, the stretching cream panel with the data source field and
// message line, and a 46-pixel button bar.
TFrmFstMain::TFrmFstMain(TdmUpdMAIN &dm, QWidget *parent) : QDialog(parent), m_dm(dm)
{
    setObjectName(QStringLiteral("FrmFstMain"));
    setWindowTitle(QStringLiteral("RIV2"));
    setFixedSize(410, 250);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    pnlTop = new QFrame(this);
    pnlTop->setObjectName(QStringLiteral("pnlTop"));
    pnlTop->setFixedHeight(32);
    auto *topLay = new QHBoxLayout(pnlTop);
    topLay->setContentsMargins(0, 0, 0, 0);
    slblTitle = new TShadowLabel(QStringLiteral("看護必要度管理システム　－　ＱＡＬ２　－"), pnlTop);
    slblTitle->setObjectName(QStringLiteral("slblTitle"));
    slblTitle->setGradient(QColor(0, 160, 0), QColor(0, 80, 0));
    QFont tf(QStringLiteral("ＭＳ Ｐゴシック"));
    tf.setPixelSize(16);
    slblTitle->setFont(tf);
    topLay->addWidget(slblTitle);
    root->addWidget(pnlTop);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setAutoFillBackground(true);
    QPalette pp = Panel1->palette();
    pp.setColor(QPalette::Window, kCream);
    Panel1->setPalette(pp);
    auto *mid = new QVBoxLayout(Panel1);
    Label2 = new QLabel(QStringLiteral("看護必要度管理システムを使用するためにデータベース更新作業を行います。"), Panel1);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setWordWrap(true);
    mid->addWidget(Label2);
    auto *row = new QHBoxLayout;
    ShadowLabel1 = new TShadowLabel(QStringLiteral("データソース名"), Panel1);
    ShadowLabel1->setObjectName(QStringLiteral("ShadowLabel1"));
    ShadowLabel1->setSolid(QColor(0, 0, 128));
    ShadowLabel1->setFixedWidth(100);
    edtOdbc = new QLineEdit(Panel1);
    edtOdbc->setObjectName(QStringLiteral("edtOdbc"));
    edtOdbc->setMaxLength(254);
    edtOdbc->setFixedWidth(268);
    // Input method composition is switched off for this field, so keys go straight into the data
    // source name.
    edtOdbc->setAttribute(Qt::WA_InputMethodEnabled, false);
    row->addWidget(ShadowLabel1);
    row->addWidget(edtOdbc);
    row->addStretch();
    mid->addLayout(row);
    Label1 = new QLabel(QStringLiteral("※RIV2用のODBC データソース名を入力してください。"), Panel1);
    Label1->setObjectName(QStringLiteral("Label1"));
    mid->addWidget(Label1);
    lblMsg = new QLabel(Panel1);
    lblMsg->setObjectName(QStringLiteral("lblMsg"));
    lblMsg->setFixedSize(374, 19);
    lblMsg->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    lblMsg->setAutoFillBackground(true);
    QPalette lp = lblMsg->palette();
    lp.setColor(QPalette::Window, Qt::white);
    lblMsg->setPalette(lp);
    mid->addWidget(lblMsg);
    root->addWidget(Panel1, 1);

    pnlBottom = new QFrame(this);
    pnlBottom->setObjectName(QStringLiteral("pnlBottom"));
    pnlBottom->setFixedHeight(46);
    pnlBottom->setAutoFillBackground(true);
    QPalette bp = pnlBottom->palette();
    bp.setColor(QPalette::Window, QColor(0xDD, 0xFF, 0xDD));  // 14548957 is BGR $DDFFDD
    pnlBottom->setPalette(bp);
    auto *bot = new QHBoxLayout(pnlBottom);
    bot->addStretch();
    bbtnUpdate = new QPushButton(QStringLiteral(" 実　行"), pnlBottom);
    bbtnUpdate->setObjectName(QStringLiteral("bbtnUpdate"));
    bbtnUpdate->setToolTip(QStringLiteral("データベース設定を行います。"));
    // With click-only focus, Tab never lands on the buttons, so keyboard focus stays in edtOdbc.
    bbtnUpdate->setFocusPolicy(Qt::ClickFocus);
    bbtnClose = new QPushButton(QStringLiteral(" 閉じる"), pnlBottom);
    bbtnClose->setObjectName(QStringLiteral("bbtnClose"));
    bbtnClose->setToolTip(QStringLiteral("処理を終了します。"));
    bbtnClose->setFocusPolicy(Qt::ClickFocus);
    bot->addWidget(bbtnUpdate);
    bot->addWidget(bbtnClose);
    root->addWidget(pnlBottom);

    // The handlers are plain member functions, not declared slots; the pointer-to-member form of
    // connect accepts them.
    connect(bbtnUpdate, &QPushButton::clicked, this, &TFrmFstMain::bbtnUpdateClick);
    connect(bbtnClose, &QPushButton::clicked, this, &TFrmFstMain::bbtnCloseClick);
}

TFrmFstMain::~TFrmFstMain() = default;

void TFrmFstMain::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // Runs after the base show handling; each time the dialog is shown, edtOdbc is refilled from
    // the settings file.
    FormShow();
}

void TFrmFstMain::closeEvent(QCloseEvent *e)
{
    // The window cannot go away in the middle of an update.
    if (m_running) {
        // Ignoring the event keeps the dialog open. bbtnUpdateClick also disables bbtnClose for
        // the run, so this check covers the title-bar close button and other close requests.
        e->ignore();
        return;
    }
    QDialog::closeEvent(e);
}

void TFrmFstMain::FormShow()
{
    LoadDataSourceSetting();
}

QString TFrmFstMain::GetAppDataFolder()
{
    // The leading :: calls the free function of the same name rather than this static member,
    // which would call itself.
    return ::GetAppDataFolder();
}

void TFrmFstMain::LoadDataSourceSetting()
{
    // FstrAPPath is set here and then used by ReadSetting. For example, a folder "A" becomes
    // "A/RIV2/", and "A/" becomes the same without a doubled slash.
    FstrAPPath = GetAppDataFolder();
    if (!FstrAPPath.endsWith(QLatin1Char('/')))
        FstrAPPath += QLatin1Char('/');
    FstrAPPath += QStringLiteral("RIV2/");
    // If the folder is missing or the read fails, edtOdbc keeps whatever text it already holds.
    if (QDir(FstrAPPath).exists()) {
        QString source;
        if (ReadSetting(QStringLiteral("QALDB"), QStringLiteral("SOURCE"), source))
            edtOdbc->setText(source);
    }
}

bool TFrmFstMain::ReadSetting(const QString &section, const QString &key, QString &value) const
{
    // Reads riv2.ini inside FstrAPPath, so FstrAPPath must be set first, either by
    // LoadDataSourceSetting or by InstallationZone.
    return ini::readStr(FstrAPPath + QStringLiteral("riv2.ini"), section, key, value);
}

void TFrmFstMain::bbtnUpdateClick()
{
    // SetProgress pumps events during the run, so a second click can arrive while a run is in
    // progress; this check drops it.
    if (m_running)
        return;
    if (!Ui::confirm(QStringLiteral("実行します。よろしいですか？"), QStringLiteral("RIV2"), this))
        return;
    bbtnClose->setEnabled(false);
    m_running = true;
    // The && skips the update when the connection fails. Each step shows its own message, so ok
    // only decides whether the success path is taken.
    const bool ok = ConnectDatabase() && RunDatabaseUpdate();
    m_running = false;
    bbtnClose->setEnabled(true);
    // On failure the dialog stays open with the entered name, so the user can run it again.
    if (ok) {
        Ui::info(QStringLiteral("正常に終了しました。"), QStringLiteral("RIV2"), this);
        close();
    }
}

void TFrmFstMain::bbtnCloseClick()
{
    close();
}

bool TFrmFstMain::ConnectDatabase()
{
    // Surrounding spaces are dropped. An empty name produces a warning and moves focus back to the
    // field without touching the connection.
    const QString source = edtOdbc->text().trimmed();
    if (source.isEmpty()) {
        Ui::warn(QStringLiteral("データソース名が入力されていません。"), QStringLiteral("RIV2"), this);
        edtOdbc->setFocus();
        return false;
    }
    try {
        // An open connection is reused, so on a retry a changed data source name has no effect
        // while the connection stays open.
        if (!connection().isOpen())
            connection().open(source, QStringLiteral("postgres"), QString());
        // The four queries are rebuilt on every run; make_unique replaces the queries of any
        // earlier run and frees them.
        ADOQ = std::make_unique<db::Query>(connection());
        ADOQW = std::make_unique<db::Query>(connection());
        ADOQU = std::make_unique<db::Query>(connection());
        ADOQTC = std::make_unique<db::Query>(connection());
        // ADOQTC keeps this text for the whole run; TableMissing only rebinds :TBLNM.
        ADOQTC->add(QStringLiteral("SELECT * FROM information_schema.tables"));
        ADOQTC->add(QStringLiteral(" WHERE table_schema = 'RIV2'"));
        ADOQTC->add(QStringLiteral("   AND table_name = :TBLNM"));
        return true;
    } catch (const std::exception &) {
        Ui::warn(QStringLiteral("データベースに接続できません。\r\nデータソースを確認してください。"),
                 QStringLiteral("RIV2"), this);
        return false;
    }
}

bool TFrmFstMain::TableMissing(const QString &name)
{
    // The name is bound as a string of at most 128 characters. A table counts as missing when the
    // catalogue returns no row for it.
    ADOQTC->setStr(QStringLiteral("TBLNM"), name, 128);
    const bool missing = ADOQTC->open().isEmpty();
    ADOQTC->close();
    return missing;
}

QStringList TFrmFstMain::TableNames()
{
    QStringList names;
    // The list is read anew on each call and keeps the file's order. Blank lines and surrounding
    // whitespace, including the "\r" of CRLF line endings, are dropped.
    for (const QString &l : ResourceText(QStringLiteral(":/sql/tables.txt")).split(QLatin1Char('\n')))
        if (!l.trimmed().isEmpty())
            names << l.trimmed();
    return names;
}

QString TFrmFstMain::ResourceText(const QString &path)
{
    QFile f(path);
    // A resource that cannot be opened throws instead of returning empty text, so each caller's
    // catch block turns it into that caller's failure message.
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error(("missing resource " + path).toStdString());
    return QString::fromUtf8(f.readAll());
}

bool TFrmFstMain::CreateMissingTables()
{
    try {
        // Clears any parameters left on ADOQ; the existence check itself uses ADOQTC.
        ADOQ->clearParams();
        for (const QString &name : TableNames()) {
            SetProgress(name + QStringLiteral("存在チェック中"));
            if (TableMissing(name)) {
                SetProgress(name + QStringLiteral("テーブル作成中"));
                // Each missing table's script from ":/sql/<name>.sql" runs as one batch, and
                // tables are created in list order.
                connection().execBatch(ResourceText(QStringLiteral(":/sql/") + name + QStringLiteral(".sql")));
            }
        }
        return true;
    } catch (const std::exception &) {
        Ui::warn(QStringLiteral("テーブル作成に失敗しました。"), QStringLiteral("RIV2"), this);
        return false;
    }
}

void TFrmFstMain::ReadRevisionDates()
{
    // The six pointers and six years line up by index. Each field takes the STRDTM of an M_HKIJUN
    // row dated between April 1 and October 1 of its year.
    QDateTime *fields[] = {&FdtmH26KDTE, &FdtmH28KDTE, &FdtmH30KDTE, &Fdtm2020KDTE, &FdtmR04KDTE, &FdtmR06KDTE};
    const int years[] = {2014, 2016, 2018, 2020, 2022, 2024};
    for (int i = 0; i < 6; ++i) {
        const QString y = QString::number(years[i]);
        ADOQ->clear();
        ADOQ->add(QStringLiteral("SELECT * FROM \"RIV2\".\"M_HKIJUN\""));
        ADOQ->add(QStringLiteral(" WHERE TO_CHAR(\"STRDTM\", 'YYYY-MM-DD') BETWEEN :D1 AND :D2"));
        // For example, for 2024 the range is "2024-04-01" to "2024-10-01". TO_CHAR produces the
        // same YYYY-MM-DD form, so comparing the text orders the values as dates.
        ADOQ->setStr(QStringLiteral("D1"), y + QStringLiteral("-04-01"));
        ADOQ->setStr(QStringLiteral("D2"), y + QStringLiteral("-10-01"));
        ADOQ->open();
        // If several rows match, the first one returned is used, since there is no ORDER BY. If
        // none match, the field falls back to October 1 of that year at midnight.
        if (!ADOQ->isEmpty())
            *fields[i] = ADOQ->asDateTime(QStringLiteral("STRDTM"));
        else
            *fields[i] = QDateTime(QDate(years[i], 10, 1), QTime(0, 0));
        ADOQ->close();
    }
    ADOQ->clear();
}

QString TFrmFstMain::InstallationZone()
{
    // FstrAPPath is empty when the dialog was never shown. In that case folder "A" gives
    // "A/RIV2/".
    if (FstrAPPath.isEmpty())
        FstrAPPath = GetAppDataFolder() + QStringLiteral("/RIV2/");
    QString value;
    // A missing key, a failed read and a value of only spaces all fall back to db::kDefaultZone.
    if (ReadSetting(QStringLiteral("QALUPD"), QStringLiteral("TIMEZONE"), value) && !value.trimmed().isEmpty())
        return value.trimmed();
    return QString::fromLatin1(db::kDefaultZone);
}

bool TFrmFstMain::StoreInstallationZone()
{
    // The zone is read before the try block, so a problem reading the settings never reaches the
    // server.
    const QString zone = InstallationZone();
    try {
        // The server quotes the names: the zone must be one it knows.
        db::Query q(connection());
        q.add(QStringLiteral("SELECT quote_ident(current_database()), quote_literal(\"name\")"));
        q.add(QStringLiteral("  FROM pg_catalog.pg_timezone_names WHERE \"name\" = :ZONE"));
        q.setStr(QStringLiteral("ZONE"), zone);
        const db::Dataset &r = q.open();
        if (r.isEmpty()) {
            Ui::warn(QStringLiteral("タイムゾーンの設定が正しくありません。\r\n") + zone, QStringLiteral("RIV2"), this);
            return false;
        }
        // The server returns the database name and the zone already quoted by quote_ident and
        // quote_literal, so the ALTER DATABASE text is built from these instead of from the raw
        // setting.
        const QString database = r.rows[0][0].toString();
        const QString literal = r.rows[0][1].toString();
        q.close();
        // ALTER DATABASE affects only new sessions; applyZone sets the current session to the same
        // zone.
        connection().execBatch(QStringLiteral("ALTER DATABASE ") + database + QStringLiteral(" SET \"TimeZone\" = ")
                               + literal);
        connection().applyZone(zone);
        return true;
    } catch (const db::DbError &) {
        Ui::warn(QStringLiteral("タイムゾーンの設定に失敗しました。"), QStringLiteral("RIV2"), this);
        return false;
    }
}

void TFrmFstMain::SetProgress(const QString &text)
{
    lblMsg->setText(text);
    Q_EMIT progress(text);
    // Repaints lblMsg and anything listening to progress while the long synchronous run blocks the
    // event loop. It also delivers clicks, which m_running and the disabled close button guard
    // against.
    QApplication::processEvents();
}

bool TFrmFstMain::RunDatabaseUpdate()
{
    BusyCursor busy;
    try {
        // The check message is only displayed. The schema is always attempted, and an existing one
        // is recognised below by its SQLSTATE.
        SetProgress(QStringLiteral("スキーマ存在チェック中"));
        SetProgress(QStringLiteral("スキーマ作成中"));
        // Rights go to the owner only: every other role of the server stays out
        // of the hospital's data.
        try {
            connection().execBatch(QStringLiteral("CREATE SCHEMA \"RIV2\"\n"
                                                  "  AUTHORIZATION postgres;\n"
                                                  "GRANT ALL ON SCHEMA \"RIV2\" TO postgres;"));
        } catch (const db::DbError &e) {
            // Only an existing schema is expected; any other refusal stops the run.
            if (e.sqlState() != QLatin1String("42P06"))
                throw;
        }

        // M_KANJA is looked up in the catalogue first, because selecting from a missing table
        // would fail.
        ADOQ->clear();
        ADOQ->add(QStringLiteral("SELECT * FROM information_schema.tables"));
        ADOQ->add(QStringLiteral(" WHERE table_schema = 'RIV2' AND table_name = 'M_KANJA'"));
        const bool hasKanja = !ADOQ->open().isEmpty();
        ADOQ->close();
        if (hasKanja) {
            ADOQ->clear();
            // Any row with ACTKBN = 1 stops the run; ORDER BY and LIMIT only cut the answer down
            // to one row.
            ADOQ->add(QStringLiteral("SELECT * FROM \"RIV2\".\"M_KANJA\" WHERE \"ACTKBN\" = 1"));
            ADOQ->add(QStringLiteral(" ORDER BY \"ID\" DESC LIMIT 1"));
            const bool inUse = !ADOQ->open().isEmpty();
            ADOQ->close();
            ADOQ->clear();
            if (inUse) {
                Ui::warn(QStringLiteral("この処理は既にRIV2を使用開始している場合は使えません。開発者に連絡してください。"),
                         QStringLiteral("RIV2"), this);
                lblMsg->clear();
                return false;
            }
        }

        // The order is fixed: the time zone is stored, then tables are created, then
        // ReadRevisionDates runs. ReadRevisionDates must come before UpgradeTableColumns, because
        // DeleteEvaluationsFromR06 reads FdtmR06KDTE.
        if (!StoreInstallationZone())
            return false;
        if (!CreateMissingTables())
            return false;
        ReadRevisionDates();
    } catch (const db::DbError &e) {
        // These steps have no message of their own: the error is shown as it came.
        Ui::error(e.text(), QStringLiteral("RIV2"), this);
        return false;
    }

    // From here on, each step catches its own errors and shows its own message, which is why these
    // calls sit outside the DbError handler.
    if (!UpgradeTableColumns())
        return false;
    SetProgress(QStringLiteral("利用者マスタ更新中"));
    if (!EnsureAdministratorUser())
        return false;

    struct Load {
        const char *text;
        bool (TFrmFstMain::*fn)();
    };
    // The loads run in this order, and the first one that fails stops the run. The labels are
    // UTF-8 literals, converted when they are displayed.
    static const Load loads[] = {
        {"評価基準マスタ更新中", &TFrmFstMain::LoadEvaluationCriteria},
        {"システムマスタ更新中", &TFrmFstMain::LoadSystemSettings},
        {"評価項目マスタ更新中", &TFrmFstMain::LoadItemFields},
        {"評価名・定義マスタ更新中", &TFrmFstMain::LoadItemNames},
        {"機能権限マスタ更新中", &TFrmFstMain::LoadFunctionRights},
        {"区分マスタ更新中", &TFrmFstMain::LoadCodeLists},
        {"評価項目内訳マスタ更新中", &TFrmFstMain::LoadItemBreakdowns},
        {"退院先マスタ更新中", &TFrmFstMain::LoadDischargeDestinationMaster},
        {"EF変換マスタ更新中", &TFrmFstMain::LoadEfConversion},
        {"除外薬剤マスタ更新中", &TFrmFstMain::LoadExcludedDrugs},
        {"薬価基準収載品目マスタ更新中", &TFrmFstMain::LoadDrugPriceList},
        {"レセ電薬価基準収載品目変換マスタ更新中", &TFrmFstMain::LoadReceiptDrugMap},
        {"除外薬剤(HCU)マスタ更新中", &TFrmFstMain::LoadHcuExcludedDrugs},
    };
    for (const Load &l : loads) {
        SetProgress(QString::fromUtf8(l.text));
        if (!(this->*l.fn)())
            return false;
    }

    SetProgress(QStringLiteral("患者情報キーチェック"));
    if (!RepairPatientKey())
        return false;
    QApplication::processEvents();
    // The result is ignored, so a failed index only shows its warning and the run continues with
    // RecoverC07Breakdown.
    CreateMissingIndexes();
    QApplication::processEvents();
    if (!RecoverC07Breakdown())
        return false;
    QApplication::processEvents();
    SetProgress(QStringLiteral("正常終了"));
    return true;
}
