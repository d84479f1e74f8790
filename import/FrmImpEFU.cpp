/*
 * The EF import dialog collects the E and F file paths, the number added to the patient number to
 * form the data identification number, and the auto-create choice. On the first show, it reads
 * AUTOADD from the settings and LoadEFSettings fills m_st. Without the evaluation-method row, the
 * run button stays disabled and the red notice shows. A run validates the inputs, copies them into
 * m_st and calls RunEFImport with the dialog itself, whose status and progress methods repaint
 * through processEvents. Closing goes through done, which refuses during a run and otherwise saves
 * the addition value and AUTOADD once.
 */
#include "FrmImpEFU.h"

#include "CommonU.h"
#include "CsvMenuLinks.h"
#include "FrmDspErrLogU.h"
#include "IniFile.h"
#include "ui/Ui.h"
#include "widgets/NumberEdit.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <limits>

// Import-menu button "ＥＦファイル取込".
RIV2_CSV_MENU_SCREEN(bbtn05, CsvMenuModal<TFrmImpEF>());

namespace {

const QString kCaption = QStringLiteral("EFファイル取込");
const QString kSection = QStringLiteral("IMPEF");

// Word-wrapped label for the dialog's notes; red is used for the warnings.
QLabel *note(const QString &text, QWidget *parent, bool red = false)
{
    auto *l = new QLabel(text, parent);
    l->setWordWrap(true);
    if (red)
        l->setStyleSheet(QStringLiteral("color: red;"));
    return l;
}

}  // namespace

TFrmImpEF::TFrmImpEF(QWidget *owner) : TFrmOBaseDlg(owner)
{
    setObjectName(QStringLiteral("FrmImpEF"));
    setWindowTitle(QStringLiteral("EFファイル取込処理"));
    setTitle(QStringLiteral("EFファイル取込処理"));
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);

    auto *root = new QVBoxLayout(pnlClient);
    root->setContentsMargins(12, 12, 12, 0);
    auto *grid = new QGridLayout;
    auto pathRow = [&](int row, const QString &label, QLineEdit *&edit, const char *editName, QPushButton *&button,
                       const char *buttonName) {
        grid->addWidget(new QLabel(label, pnlClient), row, 0);
        edit = new QLineEdit(pnlClient);
        edit->setObjectName(QLatin1String(editName));
        button = new QPushButton(QStringLiteral("…"), pnlClient);
        button->setObjectName(QLatin1String(buttonName));
        button->setAutoDefault(false);
        button->setFixedWidth(28);
        grid->addWidget(edit, row, 1);
        grid->addWidget(button, row, 2);
    };
    pathRow(0, QStringLiteral("Eファイル"), edtPathE, "edtPathE", SpeedButton1, "SpeedButton1");
    pathRow(1, QStringLiteral("Fファイル"), edtPathF, "edtPathF", SpeedButton2, "SpeedButton2");
    root->addLayout(grid);

    root->addWidget(note(QStringLiteral("データ識別番号は患者番号に以下で入力した数値を加算して作成します。"), pnlClient));
    root->addWidget(note(QStringLiteral("EFファイル内のデータ識別番号と患者番号が同様の値にになるように加算数値を設定してください。"),
                         pnlClient));
    auto *addRow = new QHBoxLayout;
    addRow->addWidget(new QLabel(QStringLiteral("加算数値"), pnlClient));
    nedtAdd = new TNumberEdit(pnlClient);
    nedtAdd->setObjectName(QStringLiteral("nedtAdd"));
    nedtAdd->setRange64(std::numeric_limits<qint64>::min() + 1, std::numeric_limits<qint64>::max());
    nedtAdd->setFixedWidth(180);
    addRow->addWidget(nedtAdd);
    addRow->addStretch(1);
    root->addLayout(addRow);
    cbAutoAdd = new QCheckBox(QStringLiteral("未評価時に評価の自動作成を行う場合チェック"), pnlClient);
    cbAutoAdd->setObjectName(QStringLiteral("cbAutoAdd"));
    root->addWidget(cbAutoAdd);

    lblMess = note(QStringLiteral("※本処理は2020年改定未満は重症度、医療・看護必要度評価Ⅱを選択している場合のみ使用できます。"),
                   pnlClient, true);
    lblMess->setObjectName(QStringLiteral("lblMess"));
    // Shown only when PrepareEFQueries finds no evaluation-method row.
    lblMess->setVisible(false);
    root->addWidget(lblMess);
    root->addWidget(note(QStringLiteral("※本処理は他で看護必要度システム使用中は行わないでください。他で使用中のデータは強制的にロックされます。"),
                         pnlClient));
    root->addWidget(note(QStringLiteral("本処理は大量のデータ処理を行うため非常に時間がかかります。ご注意ください。"), pnlClient));
    root->addWidget(note(QStringLiteral("2020改訂以降はⅠの場合はA専門的な治療(5)(10)(11)・C、Ⅱの場合はA・C項目の取り込みを行います。"),
                         pnlClient));
    root->addWidget(note(QStringLiteral("Ⅰ選択時にA・Cの修正必要な場合はシステム設定画面よりロックしない設定にして取込後に修正してください。"),
                         pnlClient, true));

    lblMsg = new QLabel(pnlClient);
    lblMsg->setObjectName(QStringLiteral("lblMsg"));
    root->addWidget(lblMsg);
    pgbSts = new QProgressBar(pnlClient);
    pgbSts->setObjectName(QStringLiteral("pgbSts"));
    pgbSts->setVisible(false);
    root->addWidget(pgbSts);
    root->addStretch(1);

    QFrame *bottom = nullptr;
    QHBoxLayout *bl = obase::buildBottomPanel(this, root, bottom);
    bbtnUpdate = obase::bottomButton(QStringLiteral("　取　込"), "bbtnUpdate", QString(), bottom);
    bbtnClose = obase::bottomButton(QStringLiteral(" 閉じる"), "bbtnClose", QString(), bottom);
    bl->addWidget(bbtnUpdate);
    bl->addWidget(bbtnClose);

    connect(SpeedButton1, &QPushButton::clicked, this, &TFrmImpEF::SpeedButton1Click);
    connect(SpeedButton2, &QPushButton::clicked, this, &TFrmImpEF::SpeedButton2Click);
    connect(bbtnUpdate, &QPushButton::clicked, this, &TFrmImpEF::bbtnUpdateClick);
    connect(bbtnClose, &QPushButton::clicked, this, &TFrmImpEF::bbtnCloseClick);
    resize(620, 460);
    // Fixing the size after resize locks the dialog at 620 by 460.
    setFixedSize(size());
}

void TFrmImpEF::showEvent(QShowEvent *e)
{
    TFrmOBaseDlg::showEvent(e);
    // Centring and loading happen on the first show only.
    if (!m_shown) {
        m_shown = true;
        Ui::placeCentred(this, parentWidget());
        FormShow();
    }
}

void TFrmImpEF::FormShow()
{
    // Only db::DbError is caught here; the message leaves the dialog open with whatever was
    // loaded.
    m_st.ErrLog.clear();
    try {
        PrepareEFQueries();
    } catch (const db::DbError &e) {
        Ui::error(e.text(), QStringLiteral("RIV2"), this);
    }
}

void TFrmImpEF::PrepareEFQueries()
{
    int autoAdd = 0;
    // The box is checked only when the key was read and its value is exactly 1.
    cbAutoAdd->setChecked(ReadIniInt(kSection, QStringLiteral("AUTOADD"), autoAdd) && autoAdd == 1);
    LoadEFSettings(dmMAIN->ADOCPOST, m_st);
    lblMess->setVisible(!m_st.hasMethodRow);
    // Without the method row, the run cannot start; the button stays disabled.
    bbtnUpdate->setEnabled(m_st.hasMethodRow);
    nedtAdd->setValue64(m_st.addValue);
}

bool TFrmImpEF::ValidateEFInputs()
{
    auto refuse = [this](const QString &text, QWidget *focus) {
        Ui::warn(text, kCaption, this);
        if (focus)
            focus->setFocus();
        return false;
    };
    // The trimmed paths tested here are the same texts that bbtnUpdateClick copies into m_st.
    const QString e = edtPathE->text().trimmed();
    const QString f = edtPathF->text().trimmed();
    // Checks run in this order: emptiness, existence, then the "En" and "Fn" name prefixes; the
    // first failure warns and focuses its edit.
    if (e.isEmpty())
        return refuse(QStringLiteral("Eファイルが指定されていません。"), edtPathE);
    if (f.isEmpty())
        return refuse(QStringLiteral("Fファイルが指定されていません。"), edtPathF);
    if (!QFileInfo(e).isFile())
        return refuse(QStringLiteral("指定されたEファイルが存在しません。"), edtPathE);
    if (!QFileInfo(f).isFile())
        return refuse(QStringLiteral("指定されたFファイルが存在しません。"), edtPathF);
    if (!QFileInfo(e).fileName().startsWith(QStringLiteral("En")))
        return refuse(QStringLiteral("Eファイル名が不正です。（頭がEn以外のファイル）"), edtPathE);
    if (!QFileInfo(f).fileName().startsWith(QStringLiteral("Fn")))
        return refuse(QStringLiteral("Fファイル名が不正です。（頭がFn以外のファイル）"), edtPathF);
    try {
        // The database check comes last; a database error also refuses, showing its own text and
        // moving no focus.
        if (IsAdmissionLinkRunning(dmMAIN->ADOCPOST))
            return refuse(QStringLiteral("入退院情報連携中です。現在実行できません。"), nullptr);
    } catch (const db::DbError &ex) {
        return refuse(ex.text(), nullptr);
    }
    return true;
}

bool TFrmImpEF::SaveAddValue()
{
    try {
        ::SaveAddValue(dmMAIN->ADOCPOST, nedtAdd->value64());
        return true;
    } catch (const std::exception &) {
        dmMAIN->ADOCPOST.rollbackQuietly();
        Ui::warn(QStringLiteral(" 加算数値の登録に失敗しました。"), QStringLiteral("RIV2"), this);
        return false;
    }
}

void TFrmImpEF::FormClose()
{
    // Its result is ignored, so the dialog closes even when the addition value could not be saved.
    SaveAddValue();
    try {
        WriteIniInt(kSection, QStringLiteral("AUTOADD"), cbAutoAdd->isChecked() ? 1 : 0);
    } catch (const std::exception &) {
        // A settings file that cannot be written keeps the last choice.
    }
}

void TFrmImpEF::SpeedButton1Click()
{
    const QString path = Ui::openFileName(this, Ui::FileKind::EfFile, QStringLiteral("Eファイル指定"), QString(), QStringLiteral("Eファイル指定 (*.txt)"));
    if (!path.isEmpty())
        edtPathE->setText(path);
}

void TFrmImpEF::SpeedButton2Click()
{
    const QString path = Ui::openFileName(this, Ui::FileKind::EfFile, QStringLiteral("Fファイル指定"), QString(), QStringLiteral("Fファイル指定 (*.txt)"));
    if (!path.isEmpty())
        edtPathF->setText(path);
}

void TFrmImpEF::bbtnUpdateClick()
{
    if (m_running || !ValidateEFInputs())
        return;
    m_running = true;
    bbtnUpdate->setEnabled(false);
    bbtnClose->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The inputs are copied at run time into m_st, the same state whose ErrLog the run fills.
    m_st.pathE = edtPathE->text().trimmed();
    m_st.pathF = edtPathF->text().trimmed();
    m_st.addValue = nedtAdd->value64();
    m_st.autoAdd = cbAutoAdd->isChecked();
    m_st.user = gstrUserID;
    const TEfRunResult r = RunEFImport(dmMAIN->ADOCPOST, m_st, *this, this);
    // Buttons, cursor and m_running are restored whatever the result.
    bbtnUpdate->setEnabled(true);
    bbtnClose->setEnabled(true);
    QApplication::restoreOverrideCursor();
    m_running = false;
    // The log opens only after a finished run that logged something.
    if (r == TEfRunResult::Done && !m_st.ErrLog.isEmpty()) {
        Ui::warn(QStringLiteral("取込時にエラーがありました。エラーログを表示します。"), kCaption, this);
        TFrmDspErrLog log(this);
        log.FslErrLog = &m_st.ErrLog;
        Ui::execModal(&log);
    }
}

void TFrmImpEF::bbtnCloseClick()
{
    // Closing goes through reject, so the running guard and done's one-time save both apply.
    reject();
}

void TFrmImpEF::reject()
{
    if (m_running)
        return;  // a run ends before the dialog does
    TFrmOBaseDlg::reject();
}

void TFrmImpEF::done(int r)
{
    // done also refuses during a run, which covers closes that do not pass through reject.
    if (m_running)
        return;
    // m_closed keeps FormClose to one call even if done is reached again.
    if (!m_closed) {
        m_closed = true;
        FormClose();
    }
    TFrmOBaseDlg::done(r);
}

void TFrmImpEF::status(const QString &text)
{
    lblMsg->setText(text);
    // These processEvents calls do not exclude user input, so clicks during a run are delivered;
    // m_running is what stops a second run or a close.
    QApplication::processEvents();
}

void TFrmImpEF::progressStart(int max)
{
    // qMax keeps the range at least 0..1 when the caller passes 0.
    pgbSts->setRange(0, qMax(max, 1));
    pgbSts->setValue(0);
    pgbSts->setVisible(true);
    QApplication::processEvents();
}

void TFrmImpEF::progressStep(int n)
{
    // The value is capped at the maximum; for example, at 9 of 10, a step of 3 gives 10.
    pgbSts->setValue(qMin(pgbSts->maximum(), pgbSts->value() + n));
    QApplication::processEvents();
}

void TFrmImpEF::progressHide()
{
    pgbSts->setVisible(false);
}
