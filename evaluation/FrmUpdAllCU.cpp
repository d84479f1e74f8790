/*
 * Runs the bulk C-item correction for a period and for one patient or all. 実行 checks the period,
 * collects the rows, asks for confirmation with their count, applies them and then prints the
 * list. aryOut carries the rows from collection through apply to printing. FUpdCnt holds how many
 * of them are listed. The first show sets the mode check, the printer and a default period of the
 * previous month.
 */
#include "FrmUpdAllCU.h"

#include "CommonU.h"
#include "ErrorTextU.h"
#include "EvalFormKit.h"
#include "EvalRulesU.h"
#include "FrmMainMenuU.h"
#include "FrmOutChkCU.h"
#include "PatientNumberU.h"
#include "ui/Ui.h"
#include "widgets/EntryGuard.h"
#include "widgets/NumberEdit.h"
#include "widgets/plDateEdit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

RIV2_MAIN_MENU_SCREEN(bbtn24, MainMenuModal<TFrmUpdAllC>());

namespace {
const QString kCaption = QStringLiteral("Ｃ項目評価入力一括修正");
}

TFrmUpdAllC::TFrmUpdAllC(QWidget *owner) : TFrmOBase(owner)
{
    setObjectName(QStringLiteral("FrmUpdAllC"));
    setWindowTitle(kCaption);
    setTitle(kCaption);
    auto *root = new QVBoxLayout(pnlClient);
    auto *intro = new QLabel(QStringLiteral("Ｃ項目評価入力チェック一覧でチェックされたＣ項目評価を下記指定条件で一括修正します。"), pnlClient);
    intro->setWordWrap(true);
    root->addWidget(intro);
    root->addLayout(citemform::periodRow(pnlClient, dtpDteF, dtpDteT));
    auto *idRow = new QHBoxLayout;
    idRow->addWidget(new QLabel(QStringLiteral("患者番号"), pnlClient));
    nedtID = PatientNumberEdit(pnlClient);
    idRow->addWidget(nedtID);
    lblNAME = new QLabel(QStringLiteral("全件対象"), pnlClient);
    lblNAME->setObjectName(QStringLiteral("lblNAME"));
    idRow->addWidget(lblNAME, 1);
    root->addLayout(idRow);
    lblErr = citemform::modeNotice(pnlClient);
    root->addWidget(lblErr);
    root->addStretch(1);
    auto *bl = static_cast<QHBoxLayout *>(pnlBottom->layout());
    bbtnExec = obase::bottomButton(QStringLiteral("　実　行"), "bbtnExec", QString(), pnlBottom);
    bl->insertWidget(0, bbtnExec);
    connect(bbtnExec, &QPushButton::clicked, this, &TFrmUpdAllC::bbtnExecClick);
    connect(nedtID, &TNumberEdit::exited, this, &TFrmUpdAllC::nedtIDExit);
    resize(640, 320);
}

void TFrmUpdAllC::showEvent(QShowEvent *e)
{
    TFrmOBase::showEvent(e);
    if (!m_shown) {
        m_shown = true;
        InitScreen();
    }
}

void TFrmUpdAllC::InitScreen()
{
    // Only automatic-input mode 2 enables 実行; in any other mode the notice shows and the button
    // stays off.
    const bool on = GetAutoInputMode() == 2;
    lblErr->setVisible(!on);
    bbtnExec->setEnabled(on);
    plSetPrinter1.PrinterName = TplSetPrinter::DefaultPrinterName();
    plSetPrinter1.GetPrinterInfo();
    plSetPrinter1.SetPaperNumber(9);
    plSetPrinter1.SetOrientation(poLandscape);
    plSetPrinter1.CallSetting();
    // The default period is the month before the server date: 2024-03-15 gives 2024-02-01 to
    // 2024-02-29. A date before the revision start is first moved to one month after that start.
    // For example, a start of 2016-04-10 gives 2016-05-10, so the period becomes 2016-04-01 to
    // 2016-04-30.
    const QDate min = GetRevisionStartDate(2016).date();
    QDate today = GetServerNow().date();
    if (today < min)
        today = min.addMonths(1);
    const QDate end = QDate(today.year(), today.month(), 1).addDays(-1);
    dtpDteT->setDate(end);
    dtpDteF->setDate(QDate(end.year(), end.month(), 1));
    nedtID->setFocus();
}

void TFrmUpdAllC::nedtIDExit()
{
    // Patient number 0 means every patient. Any other number shows that patient's name if the
    // patient is active and not deleted, or a blank label when none matches.
    if (nedtID->value() == 0) {
        lblNAME->setText(QStringLiteral("全件対象"));
        return;
    }
    db::Query q(dmMAIN->ADOCPOST);
    q.add(QStringLiteral("SELECT \"NAME\" FROM \"RIV2\".\"M_KANJA\" WHERE \"ID\" = :ID AND \"ACTKBN\" = 1 AND \"DELKBN\" = 0"));
    q.setInt(QStringLiteral("ID"), nedtID->value());
    const db::Dataset &d = q.open();
    lblNAME->setText(d.isEmpty() ? QString() : d.asStr(QStringLiteral("NAME")));
}

bool TFrmUpdAllC::CheckPeriod()
{
    if (!widgets::entriesRead({dtpDteF, dtpDteT}))
        return false;
    db::Query q(dmMAIN->ADOCPOST);
    const QString msg = CheckCItemPeriod(q, dtpDteF->date(), dtpDteT->date(), MaxIdx);
    // An empty text from CheckCItemPeriod means the period passes; any other text is shown as the
    // warning.
    if (msg.isEmpty())
        return true;
    Ui::warn(msg, kCaption, this);
    return false;
}

bool TFrmUpdAllC::CollectCItemCorrections()
{
    // The count is zeroed first, and aryOut is cleared on failure, so a failed collection leaves
    // nothing from an earlier run.
    FUpdCnt = 0;
    try {
        evalform::WaitCursor wait;
        aryOut = CollectCItemRows(dmMAIN->ADOCPOST, dtpDteF->date(), dtpDteT->date(), nedtID->value(), MaxIdx);
    } catch (const std::exception &) {
        aryOut.clear();
        Ui::warn(QStringLiteral("更新に失敗しました。"), kCaption, this);
        return false;
    }
    // FUpdCnt comes from CountListed, not from aryOut's size; it drives the nothing-to-correct
    // message and the number in the question.
    FUpdCnt = CountListed(aryOut);
    return true;
}

bool TFrmUpdAllC::ApplyCItemCorrections()
{
    evalform::WaitCursor wait;
    return ::ApplyCItemCorrections(dmMAIN->ADOCPOST, aryOut, gstrUserID);
}

void TFrmUpdAllC::PrintCorrections()
{
    TCItemListHead head;
    head.correction = true;
    head.s = dtpDteF->date();
    head.e = dtpDteT->date();
    head.printTime = GetServerNow().toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"));
    plPrev1.plSetPrinter = &plSetPrinter1;
    plPrev1.Title = QStringLiteral("Ｃ項目評価一括更新一覧");
    plPrev1.BeginDoc();
    {
        evalform::WaitCursor wait;
        DrawCItemList(plPrev1, aryOut, head);
    }
    plPrev1.EndDoc();
    plPrev1.ShowModal();
}

void TFrmUpdAllC::bbtnExecClick()
{
    if (!bbtnExec->isEnabled())
        return;
    try {
        if (!CheckPeriod() || !CollectCItemCorrections())
            return;
        if (FUpdCnt == 0) {
            Ui::info(QStringLiteral("修正対象はありませんでした。"), kCaption, this);
            return;
        }
        if (!Ui::confirm(QString::number(FUpdCnt) + QStringLiteral("件の評価入力を一括修正します。よろしいですか？"), kCaption,
                         this))
            return;
        // The list prints only after a successful apply. A false result shows the failure text
        // that FailureMessage builds with the connection's state.
        if (ApplyCItemCorrections())
            PrintCorrections();
        else
            Ui::warn(FailureMessage(QStringLiteral("一括更新に失敗しました。再処理が必要です。"), dmMAIN->ADOCPOST), kCaption, this);
    } catch (const std::exception &ex) {
        evalform::showFailure(ex, this);
    }
}
