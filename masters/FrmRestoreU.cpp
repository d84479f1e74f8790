/*
 * The restore screen, opened modally as main-menu item N8, builds on TFrmPgToolBase with the tool
 * name pg_restore and adds a backup file row. On first show, the shared settings are loaded, then
 * the PGRESTORE tool path. Saving writes both back. Running validates the shared fields, the tool
 * and the file, asks for confirmation, then writes the password file and runs
 * backup::RestoreDatabase between beginRun and endRun before reporting the outcome.
 */
#include "FrmRestoreU.h"

#include "CommonU.h"
#include "FrmMainMenuU.h"
#include "ui/Ui.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

// Main-menu item "リストア".
RIV2_MAIN_MENU_SCREEN(N8, MainMenuModal<TFrmRestore>());

namespace {
// Used as the title of this screen's messages and passed to the base for its own.
const QString kCaption = QStringLiteral("RIV2");
}

TFrmRestore::TFrmRestore(QWidget *owner) : TFrmPgToolBase(owner, QStringLiteral("pg_restore"), kCaption)
{
    setObjectName(QStringLiteral("FrmRestore"));
    setTitle(QStringLiteral("データベースリストア"));
    setWindowTitle(QStringLiteral("データベースリストア"));

    edtBackFile = new QLineEdit(pnlClient);
    edtBackFile->setObjectName(QStringLiteral("edtBackFile"));
    SpeedButton1 = new QToolButton(pnlClient);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("…"));
    // The file row takes rows 8 and 9 of the base's grid, spanning three columns.
    grid->addWidget(new QLabel(QStringLiteral("バックアップファイルを指定してください。"), pnlClient), 8, 0, 1, 3);
    auto *row = new QHBoxLayout;
    row->addWidget(edtBackFile, 1);
    row->addWidget(SpeedButton1);
    grid->addLayout(row, 9, 0, 1, 3);

    connect(SpeedButton1, &QToolButton::clicked, this, &TFrmRestore::SpeedButton1Click);
    connect(bbtnBackUp, &QPushButton::clicked, this, &TFrmRestore::bbtnBackUpClick);
    connect(bbtnParamSave, &QPushButton::clicked, this, &TFrmRestore::bbtnParamSaveClick);
}

void TFrmRestore::FormShow() { LoadRestoreSettings(); }

void TFrmRestore::LoadRestoreSettings()
{
    // With no settings file, loading stops here and the tool path box keeps its current text.
    if (!loadCommonSettings())
        return;
    QString v;
    ReadIniStr(QStringLiteral("BACKUP"), QStringLiteral("PGRESTORE"), v);
    edtExePath->setText(v);
}

void TFrmRestore::bbtnParamSaveClick()
{
    // A std::exception from either write ends in one warning; the success note appears only after
    // both writes have finished.
    try {
        saveCommonSettings();
        WriteIniStr(QStringLiteral("BACKUP"), QStringLiteral("PGRESTORE"), edtExePath->text());
    } catch (const std::exception &) {
        Ui::warn(QStringLiteral("設定を保存できませんでした。"), kCaption, this);
        return;
    }
    Ui::info(QStringLiteral("設定保存しました。"), kCaption, this);
}

void TFrmRestore::SpeedButton1Click()
{
    const QString f = Ui::openFileName(this, Ui::FileKind::Backup, QStringLiteral("バックアップファイル指定"), edtBackFile->text(),
                                       QStringLiteral("バックアップファイル (*)"));
    // An empty result leaves the current file unchanged.
    if (!f.isEmpty())
        edtBackFile->setText(f);
}

bool TFrmRestore::ValidateRestoreInput()
{
    // Checks run in order: shared fields, tool path, then the backup file. The first failure warns
    // and stops.
    if (!validateCommon() || !validateTool())
        return false;
    const QString file = edtBackFile->text().trimmed();
    if (file.isEmpty()) {
        warnAt(edtBackFile, QStringLiteral("バックアップファイルが未指定です。"));
        return false;
    }
    // isFile rejects both a missing path and a directory.
    if (!QFileInfo(file).isFile()) {
        warnAt(edtBackFile, QStringLiteral("バックアップファイルの指定が間違っています。"));
        return false;
    }
    return true;
}

bool TFrmRestore::RunPgRestore()
{
    // Without the password file entry, no tool is started.
    if (!EnsurePgPassEntry())
        return false;
    // endRun comes before showOutcome, so the button is enabled again and the busy bar is gone
    // before the result message appears.
    beginRun();
    const backup::TRunOutcome r = backup::RestoreDatabase(m_tool, edtExePath->text().trimmed(), target(), m_pass.path(),
                                                          edtBackFile->text().trimmed(), cbPostVer->isChecked());
    endRun();
    showOutcome(r);
    return r.ok;
}

void TFrmRestore::bbtnBackUpClick()
{
    // Returns at once while the button is disabled, as beginRun leaves it during a run.
    if (!bbtnBackUp->isEnabled() || !ValidateRestoreInput())
        return;
    // The confirmation comes after validation, so the user is asked only about input that already
    // passed.
    if (!Ui::confirm(QStringLiteral("全てのデータが置き換えられます。実行してよろしいですか？"), kCaption, this))
        return;
    RunPgRestore();
}
