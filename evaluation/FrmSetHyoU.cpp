/*
 * Runs the daily screen's bulk evaluation copy. RunBulkCopy checks the list, ward, closing date
 * and copy window, and stores that window on the screen. It then asks for options in TFrmSetHyo
 * and hands them to BulkUpdateEvaluations. The dialog restores its last options on first show and
 * fills the evaluator list for the ward and date; on 実行 it saves the options and copies them into
 * its output fields before accepting. BulkUpdateEvaluations collects the targets, copies one
 * evaluation per target, reports each failure and re-reads the screen's list.
 */
#include "FrmSetHyoU.h"

#include "CommonU.h"
#include "ErrorTextU.h"
#include "EvalFormKit.h"
#include "FrmMainSelectU.h"
#include "ui/Ui.h"
#include "widgets/DBGridEx.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QString kCaption = QStringLiteral("評価入力日別選択");

// The daily screen runs the copy through its link.
const bool kLinked = [] {
    // The lambda runs when this file's static data is initialised, so the link is set without any
    // screen having to call into this file first.
    MainSelectLinks().BulkUpdateEvaluations = [](TFrmMainSelect &screen) { RunBulkCopy(screen); };
    return true;
}();

// Builds a titled box of two radio buttons and hands them back through the reference parameters.
// The group gives them ids 0 and 1, and the first starts checked, so one choice is always set even
// before the stored settings are applied.
QGroupBox *radioGroup(QWidget *parent, const QString &title, const char *name, QRadioButton *&first,
                      const QString &firstText, QRadioButton *&second, const QString &secondText)
{
    auto *g = new QGroupBox(title, parent);
    g->setObjectName(QString::fromLatin1(name));
    auto *l = new QVBoxLayout(g);
    first = new QRadioButton(firstText, g);
    second = new QRadioButton(secondText, g);
    l->addWidget(first);
    l->addWidget(second);
    auto *bg = new QButtonGroup(g);
    bg->addButton(first, 0);
    bg->addButton(second, 1);
    first->setChecked(true);
    return g;
}

}  // namespace

TFrmSetHyo::TFrmSetHyo(QWidget *owner) : TFrmOBaseDlg(owner)
{
    Q_UNUSED(kLinked);
    setObjectName(QStringLiteral("FrmSetHyo"));
    setWindowTitle(QStringLiteral("評価一括更新"));
    setTitle(QStringLiteral("評価一括更新"));

    auto *root = new QVBoxLayout(pnlClient);
    root->setContentsMargins(12, 8, 12, 0);
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("評価者"), pnlClient));
    cmbSHO = new QComboBox(pnlClient);
    cmbSHO->setObjectName(QStringLiteral("cmbSHO"));
    cmbSHO->setToolTip(QStringLiteral("評価者を選択してください。"));
    row->addWidget(cmbSHO, 1);
    root->addLayout(row);
    root->addWidget(radioGroup(pnlClient, QStringLiteral("　更新患者選択　"), "rgSel1", rbAll,
                               QStringLiteral("一覧表示患者全て"), rbSel, QStringLiteral("選択患者のみ")));
    root->addWidget(radioGroup(pnlClient, QStringLiteral("　更新元評価選択　"), "rgSel2", rbLatest,
                               QStringLiteral("最新評価"), rbZen, QStringLiteral("前日評価")));
    cbTai = new QCheckBox(QStringLiteral("退出日当日は評価更新しない場合チェック"), pnlClient);
    cbTai->setObjectName(QStringLiteral("cbTai"));
    root->addWidget(cbTai);
    root->addWidget(new QLabel(QStringLiteral("※当日、既に入力がある患者は更新対象になりません。"), pnlClient));
    root->addWidget(new QLabel(QStringLiteral("更新対象は一般・HCU・ICU・地域包括ケアのみです。"), pnlClient));

    QFrame *bottom = nullptr;
    QHBoxLayout *bl = obase::buildBottomPanel(this, root, bottom);
    bbtnExec = obase::bottomButton(QStringLiteral(" 実 行"), "bbtnExec", QStringLiteral("一括更新を実行します。"), bottom);
    bbtnCancel = obase::bottomButton(QStringLiteral("キャンセル"), "bbtnCancel", QStringLiteral("キャンセルします。"), bottom);
    bl->addWidget(bbtnExec);
    bl->addWidget(bbtnCancel);
    connect(bbtnExec, &QPushButton::clicked, this, &TFrmSetHyo::bbtnExecClick);
    connect(bbtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(420, 340);
}

void TFrmSetHyo::showEvent(QShowEvent *e)
{
    TFrmOBaseDlg::showEvent(e);
    if (m_shown)
        return;
    m_shown = true;
    bool ok = false;
    try {
        ok = LoadBulkOptions();
    } catch (const std::exception &ex) {
        evalform::showFailure(ex, this);
    }
    // A failed load or an empty evaluator list rejects the dialog from the event loop once the
    // show has finished, not inside its own show handler. RunBulkCopy then sees a result other
    // than Accepted and stops.
    if (!ok)
        QTimer::singleShot(0, this, &QDialog::reject);
}

bool TFrmSetHyo::LoadBulkOptions()
{
    const TSetHyoSettings s = ReadSetHyoSettings();
    // Only a stored 1 selects 選択患者のみ or 前日評価; every other value falls back to the first button.
    cbTai->setChecked(s.TAI);
    (s.SEL1 == 1 ? rbSel : rbAll)->setChecked(true);
    (s.SEL2 == 1 ? rbZen : rbLatest)->setChecked(true);
    cmbSHO->clear();
    db::Query q(dmMAIN->ADOCPOST);
    // Each evaluator's SHOCD is kept as item data; bbtnExecClick reads it back with
    // currentData().toInt().
    for (const TBulkEvaluator &e : LoadBulkEvaluators(q, FintBYOCD, FdtmNDTE.date()))
        cmbSHO->addItem(e.SHONM, e.SHOCD);
    if (cmbSHO->count() == 0) {
        Ui::warn(QStringLiteral("この病棟で有効な評価者が登録されていません。"), QStringLiteral("RIV2"), this);
        return false;
    }
    cmbSHO->setCurrentIndex(0);
    return true;
}

void TFrmSetHyo::bbtnExecClick()
{
    TSetHyoSettings s;
    s.TAI = cbTai->isChecked();
    s.SEL1 = rbSel->isChecked() ? 1 : 0;
    s.SEL2 = rbZen->isChecked() ? 1 : 0;
    // A failure to save the options is shown but does not stop the run; the chosen values are
    // still copied out and the dialog accepted.
    try {
        WriteSetHyoSettings(s);
    } catch (const std::exception &ex) {
        evalform::showFailure(ex, this);
    }
    FintSHOCD = cmbSHO->currentData().toInt();
    FblnALL = rbAll->isChecked();
    FblnZEN = rbZen->isChecked();
    FblnTAI = cbTai->isChecked();
    accept();
}

void RunBulkCopy(TFrmMainSelect &screen)
{
    try {
        // The checks run in this order, and each stops with its own warning: an empty list, no
        // ward (BYOCD 0), a closed list date, and a list date on which PrepareBulkCopy refuses the
        // copy.
        if (screen.list().isEmpty()) {
            Ui::warn(QStringLiteral("評価対象が存在しません。"), kCaption, &screen);
            return;
        }
        const TDayListFilter f = screen.currentFilter();
        if (f.BYOCD == 0) {
            Ui::warn(QStringLiteral("病棟を指定してください。"), kCaption, &screen);
            return;
        }
        // Every other writer refuses a closed day; so does the copy.
        if (IsFixedDate(f.date.startOfDay())) {
            Ui::warn(QStringLiteral("確定日以前の情報は更新できません。"), kCaption, &screen);
            return;
        }
        TBulkWindow w;
        {
            db::Query q(dmMAIN->ADOCPOST);
            if (!PrepareBulkCopy(q, f.date, w)) {
                Ui::warn(QStringLiteral("診療報酬改定開始日当日は一括更新はできません。"), kCaption, &screen);
                return;
            }
        }
        // The screen keeps the list date joined with the window's KIJUN time, and each of the four
        // Ystr/Yend dates as the start of its day.
        screen.FdtmKIJUN = QDateTime(f.date, w.KIJUN);
        for (int k = 0; k < 4; ++k) {
            screen.FaryYstr[k] = w.Ystr[k].startOfDay();
            screen.FaryYend[k] = w.Yend[k].startOfDay();
        }
        TFrmSetHyo dlg(&screen);
        dlg.FintBYOCD = f.BYOCD;
        dlg.FdtmNDTE = f.date.startOfDay();
        // Cancelling the options or the confirmation ends the run with nothing written.
        if (Ui::execModal(&dlg) != QDialog::Accepted)
            return;
        if (!Ui::confirm(QStringLiteral("更新します。よろしいですか？"), kCaption, &screen))
            return;
        {
            evalform::WaitCursor wait;
            BulkUpdateEvaluations(screen, w, dlg.FintSHOCD, dlg.FblnALL, dlg.FblnZEN, dlg.FblnTAI);
        }
        Ui::info(QStringLiteral("一括更新終了しました。"), kCaption, &screen);
    } catch (const std::exception &ex) {
        evalform::showFailure(ex, &screen);
    }
}

void BulkUpdateEvaluations(TFrmMainSelect &screen, const TBulkWindow &w, int SHOCD, bool all, bool previousDay,
                           bool leaveOutLeaving)
{
    QVector<int> selected;
    // When all is set, selected stays empty. Otherwise it holds the NTKNO of each selected grid
    // row, or of the current row alone.
    if (!all) {
        // Without a multi-selection the current row is the selection.
        const QModelIndexList rows = screen.dbgMei->selectionModel()->selectedRows();
        const db::Dataset &d = screen.list();
        if (rows.isEmpty()) {
            if (screen.hasCurrentRow())
                selected.append(d.value(screen.dbgMei->currentRecNo(), QStringLiteral("NTKNO")).toInt());
        } else {
            for (const QModelIndex &ix : rows)
                selected.append(d.value(ix.row(), QStringLiteral("NTKNO")).toInt());
        }
    }
    // Grid repaints are held off during the copy. The catch turns them back on before rethrowing,
    // so a failure does not leave the grid frozen.
    screen.dbgMei->setUpdatesEnabled(false);
    try {
        db::Query q(dmMAIN->ADOCPOST);
        const QVector<TBulkTarget> targets = CollectBulkTargets(q, screen.currentFilter(), all, selected, leaveOutLeaving);
        for (const TBulkTarget &t : targets) {
            const TCopyResult r = CopyEvaluationForDay(dmMAIN->ADOCPOST, w, SHOCD, t, previousDay);
            // A sub-item failure gives two messages: the sub-item warning, then the same
            // per-patient failure message as a plain failure.
            if (r == TCopyResult::SubItemFailed)
                Ui::warn(QStringLiteral("評価内訳の登録に失敗しました。"), QStringLiteral("一括更新"), &screen);
            if (r == TCopyResult::Failed || r == TCopyResult::SubItemFailed)
                Ui::warn(FailureMessage(QStringLiteral("患者番号：%1は更新に失敗しました。再処理が必要です。").arg(t.ID), dmMAIN->ADOCPOST),
                         kCaption, &screen);
            // Without the server the other patients fail too: one message,
            // and the copy is run again once it is back.
            if (dmMAIN->ADOCPOST.lost())
                break;
        }
    } catch (...) {
        screen.dbgMei->setUpdatesEnabled(true);
        throw;
    }
    screen.dbgMei->setUpdatesEnabled(true);
    // The list is re-read only after a normal end; an escaping exception skips it.
    screen.LoadDayList();
}
