/*
 * Builds the backup screen on top of the pg tool base. It adds an output-folder field with a
 * picker, reads and writes the BACKUP section of the ini file alongside the shared settings, and
 * runs the dump. A run starts in bbtnBackUpClick, which validates the input and asks for
 * confirmation. RunPgDump then makes sure a password entry exists, takes the timestamp from the
 * database server, and hands everything to backup::BackupDatabase between beginRun and endRun.
 * FstrOutPath and FstrLastFile keep the last chosen folder and the last file written.
 */
#include "FrmBackUpU.h"

#include "CommonU.h"
#include "FrmMainMenuU.h"
#include "ui/Ui.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

// Main-menu item "バックアップ".
RIV2_MAIN_MENU_SCREEN(N7, MainMenuModal<TFrmBackUp>());

namespace {
const QString kCaption = QStringLiteral("バックアップ");
}

TFrmBackUp::TFrmBackUp(QWidget *owner) : TFrmPgToolBase(owner, QStringLiteral("pg_dump"), kCaption)
{
    setObjectName(QStringLiteral("FrmBackUp"));
    setTitle(QStringLiteral("データベースバックアップ"));
    setWindowTitle(QStringLiteral("データベースバックアップ"));

    edtOutPath = new QLineEdit(pnlClient);
    edtOutPath->setObjectName(QStringLiteral("edtOutPath"));
    spbOutPath = new QToolButton(pnlClient);
    spbOutPath->setObjectName(QStringLiteral("spbOutPath"));
    spbOutPath->setText(QStringLiteral("…"));
    // Rows 8 to 10 of the base grid hold the folder prompt, the folder field with its picker, and
    // the notes; each spans three columns.
    grid->addWidget(new QLabel(QStringLiteral("バックアップファイル保存先を指定してください。"), pnlClient), 8, 0, 1, 3);
    auto *row = new QHBoxLayout;
    row->addWidget(edtOutPath, 1);
    row->addWidget(spbOutPath);
    grid->addLayout(row, 9, 0, 1, 3);
    auto *notes = new QLabel(QStringLiteral("バックアップファイル名はRIV2DATA+日時で自動生成されます。\n"
                                            "※バックアップ後は必ず作成されたファイルを確認してください。\n"
                                            "サイズが０KBのファイルの場合は正常にバックアップされていません。"),
                             pnlClient);
    grid->addWidget(notes, 10, 0, 1, 3);
    bbtnBackUp->setToolTip(QStringLiteral("バックアップを実行します。"));

    connect(spbOutPath, &QToolButton::clicked, this, &TFrmBackUp::spbOutPathClick);
    connect(bbtnBackUp, &QPushButton::clicked, this, &TFrmBackUp::bbtnBackUpClick);
    connect(bbtnParamSave, &QPushButton::clicked, this, &TFrmBackUp::bbtnParamSaveClick);
}

void TFrmBackUp::FormShow() { LoadBackupSettings(); }

void TFrmBackUp::LoadBackupSettings()
{
    // The BACKUP keys are read only after the shared settings load; on failure both fields keep
    // what they held.
    if (!loadCommonSettings())
        return;
    QString v;
    ReadIniStr(QStringLiteral("BACKUP"), QStringLiteral("PGDUMP"), v);
    edtExePath->setText(v);
    // v is cleared between reads, so the output field cannot pick up the PGDUMP value if the
    // second read leaves v untouched.
    v.clear();
    ReadIniStr(QStringLiteral("BACKUP"), QStringLiteral("OUTPATH"), v);
    edtOutPath->setText(v);
}

void TFrmBackUp::bbtnParamSaveClick()
{
    // Any std::exception from the shared or BACKUP writes ends in a warning with no success
    // message; writes made before the throw are not undone.
    try {
        saveCommonSettings();
        WriteIniStr(QStringLiteral("BACKUP"), QStringLiteral("PGDUMP"), edtExePath->text());
        WriteIniStr(QStringLiteral("BACKUP"), QStringLiteral("OUTPATH"), edtOutPath->text());
    } catch (const std::exception &) {
        Ui::warn(QStringLiteral("設定を保存できませんでした。"), kCaption, this);
        return;
    }
    Ui::info(QStringLiteral("設定保存しました。"), kCaption, this);
}

void TFrmBackUp::spbOutPathClick()
{
    QString dir = Ui::directoryName(this, Ui::FileKind::Backup, QStringLiteral("バックアップファイル保存先を指定してください。"), FstrOutPath);
    // An empty result means the dialog was cancelled, and the field keeps its text.
    if (dir.isEmpty())
        return;
    // Trailing slashes are cut, but a lone "/" stays; for example "D:/bk//" becomes "D:/bk".
    while (dir.size() > 1 && dir.endsWith(QLatin1Char('/')))
        dir.chop(1);
    FstrOutPath = dir;
    edtOutPath->setText(dir);
}

bool TFrmBackUp::ValidateBackupInput()
{
    if (!validateCommon() || !validateTool())
        return false;
    const QString folder = edtOutPath->text().trimmed();
    if (folder.isEmpty()) {
        warnAt(edtOutPath, QStringLiteral("バックアップ保存先を指定してください。"));
        return false;
    }
    // A path that does not exist or that names an ordinary file is refused here, before any dump
    // starts.
    if (!QFileInfo(folder + QLatin1Char('/')).isDir()) {
        warnAt(edtOutPath, QStringLiteral("バックアップ保存先が存在しません。"));
        return false;
    }
    return true;
}

bool TFrmBackUp::RunPgDump()
{
    if (!EnsurePgPassEntry())
        return false;
    QDateTime now;
    try {
        // The server's clock, not the local one, supplies the time passed to the dump.
        now = GetServerNow();
    } catch (const db::DbError &e) {
        // m_pass is removed when the run stops before the dump.
        m_pass.remove();
        Ui::warn(QStringLiteral("バックアップに失敗しました。\n") + e.text(), kCaption, this);
        return false;
    }
    // beginRun and endRun bracket the dump, and endRun comes before the outcome is shown, whether
    // the run succeeded or not.
    beginRun();
    const backup::TRunOutcome r = backup::BackupDatabase(m_tool, edtExePath->text().trimmed(), target(), m_pass.path(),
                                                         edtOutPath->text().trimmed(), now, cbPostVer->isChecked());
    endRun();
    // FstrLastFile changes only on success; a failed run leaves the previous file name.
    if (r.ok)
        FstrLastFile = r.file;
    showOutcome(r);
    return r.ok;
}

void TFrmBackUp::bbtnBackUpClick()
{
    // A disabled button does nothing even if the click reaches this handler, and nothing is
    // confirmed until the input passes validation.
    if (!bbtnBackUp->isEnabled() || !ValidateBackupInput())
        return;
    if (!Ui::confirm(QStringLiteral("実行してよろしいですか？"), kCaption, this))
        return;
    RunPgDump();
}
