/*
 * Builds the shared screen for running a PostgreSQL command-line tool against a server: connection
 * fields, the tool's path, a log and a busy bar, with bbtnBackUp and bbtnParamSave placed before
 * Close. Settings are read from and written to the BACKUP section of the ini file, without the
 * password. beginRun and endRun frame a run. While bbtnBackUp is disabled or m_tool.running()
 * holds, closeEvent and reject refuse to close. target() gives the connection a run uses, and
 * EnsurePgPassEntry writes it into the password file that endRun removes.
 */
#include "FrmPgToolBaseU.h"

#include "CommonU.h"
#include "DmMainU.h"
#include "ui/Ui.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kSection = QStringLiteral("BACKUP");

// fileExists receives whatever ReadIniStr returns for the key; v starts as an empty string.
QString readKey(const QString &key, bool &fileExists)
{
    QString v;
    fileExists = ReadIniStr(kSection, key, v);
    return v;
}

}  // namespace

TFrmPgToolBase::TFrmPgToolBase(QWidget *owner, const QString &tool, const QString &caption)
    : TFrmOBase(owner), m_toolName(tool), m_caption(caption)
{
    auto *root = new QVBoxLayout(pnlClient);
    root->setContentsMargins(16, 10, 16, 8);
    grid = new QGridLayout;
    root->addLayout(grid);

    auto edit = [this](const char *name) {
        auto *e = new QLineEdit(pnlClient);
        e->setObjectName(QString::fromLatin1(name));
        return e;
    };
    auto label = [this](const QString &t) { return new QLabel(t, pnlClient); };
    edtServer = edit("edtServer");
    edtDb = edit("edtDb");
    // These defaults show until loadCommonSettings replaces them.
    edtDb->setText(QStringLiteral("postgres"));
    edtPort = edit("edtPort");
    edtPort->setText(QStringLiteral("5432"));
    edtUser = edit("edtUser");
    edtPass = edit("edtPass");
    edtPass->setEchoMode(QLineEdit::Password);
    edtExePath = edit("edtExePath");
    epbExePath = new QToolButton(pnlClient);
    epbExePath->setObjectName(QStringLiteral("epbExePath"));
    epbExePath->setText(QStringLiteral("…"));

    grid->addWidget(label(QStringLiteral("サーバー名")), 0, 0);
    grid->addWidget(edtServer, 0, 1);
    grid->addWidget(label(QStringLiteral("DataBase")), 1, 0);
    grid->addWidget(edtDb, 1, 1);
    grid->addWidget(label(QStringLiteral("Port")), 2, 0);
    grid->addWidget(edtPort, 2, 1);
    grid->addWidget(label(QStringLiteral("ユーザーID")), 3, 0);
    grid->addWidget(edtUser, 3, 1);
    grid->addWidget(label(QStringLiteral("パスワード")), 4, 0);
    grid->addWidget(edtPass, 4, 1);
    grid->addWidget(label(QStringLiteral("ユーザーIDとパスワードはデータベース設計時の\nユーザーIDとパスワードです。")), 0, 2, 5, 1);
    grid->addWidget(label(QStringLiteral("%1.exeを指定してください。").arg(tool)), 5, 0, 1, 3);
    auto *exeRow = new QHBoxLayout;
    exeRow->addWidget(edtExePath, 1);
    exeRow->addWidget(epbExePath);
    grid->addLayout(exeRow, 6, 0, 1, 3);
    grid->addWidget(label(QStringLiteral("例）/usr/lib/postgresql/15/bin")), 7, 0, 1, 3);
    // Rows 8 to 11 belong to the screen's own file or folder.
    cbPostVer = new QCheckBox(QStringLiteral("PostgtrSQLのバージョンが9.2以前の場合はチェックしてください。"), pnlClient);
    cbPostVer->setObjectName(QStringLiteral("cbPostVer"));
    grid->addWidget(cbPostVer, 12, 0, 1, 3);
    grid->setColumnStretch(1, 1);

    memLog = new QPlainTextEdit(pnlClient);
    memLog->setObjectName(QStringLiteral("memLog"));
    memLog->setReadOnly(true);
    // Only the last 2000 lines of tool output are kept.
    memLog->setMaximumBlockCount(2000);
    root->addWidget(memLog, 1);
    pbBusy = new QProgressBar(pnlClient);
    pbBusy->setObjectName(QStringLiteral("pbBusy"));
    // A range of 0 to 0 makes the bar an indeterminate busy indicator, visible only between
    // beginRun and endRun.
    pbBusy->setRange(0, 0);
    pbBusy->setTextVisible(false);
    pbBusy->setVisible(false);
    root->addWidget(pbBusy);

    bbtnBackUp = obase::bottomButton(QStringLiteral("　実　行"), "bbtnBackUp", QString(), pnlBottom);
    bbtnParamSave = obase::bottomButton(QStringLiteral("　保　存"), "bbtnParamSave", QStringLiteral("設定を保存します。"), pnlBottom);
    auto *bl = static_cast<QHBoxLayout *>(pnlBottom->layout());
    // bbtnParamSave goes just before Close, then bbtnBackUp before bbtnParamSave, giving the order
    // bbtnBackUp, bbtnParamSave, Close.
    bl->insertWidget(bl->indexOf(bbtnClose), bbtnParamSave, 0, Qt::AlignRight | Qt::AlignTop);
    bl->insertWidget(bl->indexOf(bbtnParamSave), bbtnBackUp, 0, Qt::AlignRight | Qt::AlignTop);

    connect(epbExePath, &QToolButton::clicked, this, &TFrmPgToolBase::epbExePathClick);
    // Every line the tool reports is appended to the log.
    m_tool.onLine = [this](const QString &line) { memLog->appendPlainText(line); };
    resize(620, 620);
}

void TFrmPgToolBase::showEvent(QShowEvent *e)
{
    TFrmOBase::showEvent(e);
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

backup::TPgTarget TFrmPgToolBase::target() const
{
    const backup::TPgTarget typed{edtServer->text().trimmed(), edtPort->text().trimmed(), edtDb->text().trimmed(),
                                  edtUser->text().trimmed(), edtPass->text().trimmed(), QString()};
    // A typed password, or a missing data module, means the typed fields are used as they are.
    // Otherwise ReachLikeTheProgram gets both the typed fields and the program's own connection.
    if (!typed.pass.isEmpty() || !dmMAIN)
        return typed;
    return backup::ReachLikeTheProgram(typed, backup::ConnectionTarget(dmMAIN->ADOCPOST));
}

bool TFrmPgToolBase::loadCommonSettings()
{
    bool exists = false;
    const QString server = readKey(QStringLiteral("SERVER"), exists);
    // With no saved server, the fields come from the program's own connection when it names a
    // server. The return value is whatever ReadIniStr gave for SERVER.
    if (server.trimmed().isEmpty()) {
        // Nothing saved by the screens: the server the program itself uses.
        if (dmMAIN) {
            const backup::TPgTarget own = backup::ConnectionTarget(dmMAIN->ADOCPOST);
            if (!own.server.isEmpty()) {
                edtServer->setText(own.server);
                edtPort->setText(own.port);
                edtDb->setText(own.db);
                edtUser->setText(own.user);
            }
        }
        return exists;
    }
    edtServer->setText(server);
    const QString dbName = readKey(QStringLiteral("DB"), exists);
    // An empty DB or PORT falls back to postgres or 5432, as in the constructor.
    edtDb->setText(dbName.isEmpty() ? QStringLiteral("postgres") : dbName);
    const QString port = readKey(QStringLiteral("PORT"), exists);
    edtPort->setText(port.isEmpty() ? QStringLiteral("5432") : port);
    edtUser->setText(readKey(QStringLiteral("USER"), exists));
    // A password stored by an older version is neither shown nor used: an
    // empty box reaches the server as the program does.
    int ver = 0;
    ReadIniInt(kSection, QStringLiteral("POSTVER"), ver);
    // POSTVER 1 checks the box; any other or missing value leaves it clear, since ver starts at 0.
    cbPostVer->setChecked(ver == 1);
    return true;
}

void TFrmPgToolBase::saveCommonSettings()
{
    // Values are written as typed, untrimmed; trimming happens only when they are validated or
    // used.
    WriteIniStr(kSection, QStringLiteral("SERVER"), edtServer->text());
    WriteIniStr(kSection, QStringLiteral("DB"), edtDb->text());
    WriteIniStr(kSection, QStringLiteral("PORT"), edtPort->text());
    WriteIniStr(kSection, QStringLiteral("USER"), edtUser->text());
    // Never the password; one an older version stored goes now.
    DeleteIniKey(kSection, QStringLiteral("PASS"));
    WriteIniInt(kSection, QStringLiteral("POSTVER"), cbPostVer->isChecked() ? 1 : 0);
}

void TFrmPgToolBase::warnAt(QWidget *field, const QString &text)
{
    Ui::warn(text, m_caption, this);
    field->setFocus();
}

bool TFrmPgToolBase::validateCommon()
{
    // Fields are checked in screen order: server, database, port, user. The first failure warns
    // and moves focus to that field.
    if (edtServer->text().trimmed().isEmpty()) {
        warnAt(edtServer, QStringLiteral("サーバー名が未入力です。"));
        return false;
    }
    if (edtDb->text().trimmed().isEmpty()) {
        warnAt(edtDb, QStringLiteral("DataBaseが未入力です。"));
        return false;
    }
    const QString port = edtPort->text().trimmed();
    if (port.isEmpty()) {
        warnAt(edtPort, QStringLiteral("Portが未入力です。"));
        return false;
    }
    // Decimal digits only: the same number must reach the tool and the
    // connection that sets the schema aside.
    bool ok = false;
    const int p = port.toInt(&ok, 10);
    // Example: 5432 passes, while 0, 70000 or anything IsNumber rejects fails with the same
    // message.
    if (!IsNumber(port) || !ok || p <= 0 || p > 65535) {
        warnAt(edtPort, QStringLiteral("Portが数値以外です。"));
        return false;
    }
    if (edtUser->text().trimmed().isEmpty()) {
        warnAt(edtUser, QStringLiteral("ユーザーIDが未入力です。"));
        return false;
    }
    // An empty password is left to the tools (see target()).
    return true;
}

bool TFrmPgToolBase::validateTool()
{
    const QString path = edtExePath->text().trimmed();
    if (path.isEmpty()) {
        warnAt(edtExePath, QStringLiteral("%1.exeが未指定です。").arg(m_toolName));
        return false;
    }
    // A non-empty path must still pass backup::IsToolFile.
    if (!backup::IsToolFile(path)) {
        warnAt(edtExePath, QStringLiteral("%1.exeの指定が間違っています。").arg(m_toolName));
        return false;
    }
    return true;
}

bool TFrmPgToolBase::EnsurePgPassEntry()
{
    // The entry is built from target(), so it holds the same connection the tool will use.
    if (m_pass.create(target()))
        return true;
    Ui::warn(QStringLiteral("パスワードファイルを作成できませんでした。"), m_caption, this);
    return false;
}

void TFrmPgToolBase::beginRun()
{
    // The disabled bbtnBackUp is also what closeEvent and reject check to tell that a run is in
    // progress.
    bbtnBackUp->setEnabled(false);
    memLog->clear();
    pbBusy->setVisible(true);
}

void TFrmPgToolBase::endRun()
{
    // The password file is removed at the end of every run that reaches endRun.
    m_pass.remove();
    pbBusy->setVisible(false);
    bbtnBackUp->setEnabled(true);
}

void TFrmPgToolBase::showOutcome(const backup::TRunOutcome &r)
{
    // detail, when present, follows message on its own line; ok chooses between the info box and
    // the warning box.
    const QString text = r.detail.isEmpty() ? r.message : r.message + QLatin1Char('\n') + r.detail;
    if (r.ok)
        Ui::info(text, m_caption, this);
    else
        Ui::warn(text, m_caption, this);
}

void TFrmPgToolBase::epbExePathClick()
{
    // The filter reads "<tool> (<tool>)", so for a tool named X only files named exactly X are
    // listed.
    const QString f = Ui::openFileName(this, Ui::FileKind::Tool, QStringLiteral("%1.exe指定").arg(m_toolName), edtExePath->text(),
                                       QStringLiteral("%1 (%1)").arg(m_toolName));
    if (!f.isEmpty())
        edtExePath->setText(f);
}

void TFrmPgToolBase::FormClose(QCloseEvent *e)
{
    // Never while the tool runs: the run owns the password file and the
    // schema set aside.
    if (!bbtnBackUp->isEnabled() || m_tool.running())
        e->ignore();
    else
        e->accept();
}

void TFrmPgToolBase::closeEvent(QCloseEvent *e)
{
    FormClose(e);
    // The base close handling runs only for an accepted close, so a refused close leaves the
    // screen as it was.
    if (e->isAccepted())
        TFrmOBase::closeEvent(e);
}

void TFrmPgToolBase::reject()
{
    // Escape and other rejects reach QDialog::reject without a close event, so the running check
    // is repeated here.
    if (!bbtnBackUp->isEnabled() || m_tool.running())
        return;
    TFrmOBase::reject();
}
