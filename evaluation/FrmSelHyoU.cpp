/*
 * Runs the bulk blank-sheet dialog and the print it leads to. The dialog restores its stored
 * options on first show. On 実行 it saves the options and copies the choices into its public
 * out-fields before accepting. RunSheetPrint is registered into MainSelectLinks when this unit is
 * initialised. It seeds the dialog with the daily screen's list date and, on acceptance, passes
 * the choices to PrintEvaluationSheets. That function turns the screen's rows into stay numbers,
 * collects sheet records, asks for confirmation, and draws everything into one preview document.
 */
#include "FrmSelHyoU.h"

#include "CommonU.h"
#include "EvalFormKit.h"
#include "FrmMainSelectU.h"
#include "ui/Ui.h"
#include "widgets/DBGridEx.h"
#include "widgets/NumberEdit.h"
#include "widgets/plDateEdit.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

namespace {

const QString kCaption = QStringLiteral("評価入力日別選択");

// The lambda runs during static initialisation, so the daily screen's PrintEvaluationSheets hook
// is filled before any screen can call it; the bool only exists to carry that side effect.
const bool kLinked = [] {
    MainSelectLinks().PrintEvaluationSheets = [](TFrmMainSelect &screen) { RunSheetPrint(screen); };
    return true;
}();

}  // namespace

TFrmSelHyo::TFrmSelHyo(QWidget *owner) : TFrmOBaseDlg(owner)
{
    // Referencing kLinked here keeps the variable counted as used, so the unit's registration side
    // effect is tied to the dialog's code.
    Q_UNUSED(kLinked);
    setObjectName(QStringLiteral("FrmSelHyo"));
    setWindowTitle(QStringLiteral("評価票一括出力"));
    setTitle(QStringLiteral("評価票一括出力"));

    auto *root = new QVBoxLayout(pnlClient);
    root->setContentsMargins(12, 8, 12, 0);
    auto *g = new QGroupBox(QStringLiteral("　出力患者選択　"), pnlClient);
    g->setObjectName(QStringLiteral("rgSel1"));
    auto *gl = new QVBoxLayout(g);
    rbAll = new QRadioButton(QStringLiteral("一覧表示患者全て"), g);
    rbSel = new QRadioButton(QStringLiteral("選択患者のみ"), g);
    auto *bg = new QButtonGroup(g);
    bg->addButton(rbAll, 0);
    bg->addButton(rbSel, 1);
    rbAll->setChecked(true);
    gl->addWidget(rbAll);
    gl->addWidget(rbSel);
    root->addWidget(g);

    auto *row = new QHBoxLayout;
    dtpDte = new TplDateEdit(pnlClient);
    dtpDte->setObjectName(QStringLiteral("dtpDte"));
    dtpDte->setAllowEmpty(false);
    dtpDte->setDisplayFormat(QStringLiteral("ggee年mm月dd日"));
    row->addWidget(dtpDte);
    row->addWidget(new QLabel(QStringLiteral("より"), pnlClient));
    nedtDay = new TNumberEdit(pnlClient);
    nedtDay->setObjectName(QStringLiteral("nedtDay"));
    nedtDay->setToolTip(QStringLiteral("出力日数を入力してください。"));
    nedtDay->setMaxLength(2);
    nedtDay->setRange(1, 31);
    nedtDay->setValue(1);
    nedtDay->setFixedWidth(40);
    row->addWidget(nedtDay);
    row->addWidget(new QLabel(QStringLiteral("日分出力"), pnlClient));
    row->addStretch(1);
    root->addLayout(row);
    root->addWidget(new QLabel(QStringLiteral("※指定可能な日数は最大31日です。"), pnlClient));
    root->addWidget(new QLabel(QStringLiteral("入院期間外、評価集計除外患者は出力対象となりません。"), pnlClient));
    cbTai = new QCheckBox(QStringLiteral("退出・退院日は出力しない場合チェック"), pnlClient);
    cbTai->setObjectName(QStringLiteral("cbTai"));
    // This default only holds until the first show, when LoadSheetOptions overwrites it with the
    // stored setting.
    cbTai->setChecked(true);
    root->addWidget(cbTai);

    QFrame *bottom = nullptr;
    QHBoxLayout *bl = obase::buildBottomPanel(this, root, bottom);
    bbtnExec = obase::bottomButton(QStringLiteral(" 実 行"), "bbtnExec", QStringLiteral("評価表一括出力を実行します。"), bottom);
    bbtnCancel = obase::bottomButton(QStringLiteral("キャンセル"), "bbtnCancel", QStringLiteral("キャンセルします。"), bottom);
    bl->addWidget(bbtnExec);
    bl->addWidget(bbtnCancel);
    connect(bbtnExec, &QPushButton::clicked, this, &TFrmSelHyo::bbtnExecClick);
    connect(bbtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(420, 320);
}

void TFrmSelHyo::showEvent(QShowEvent *e)
{
    TFrmOBaseDlg::showEvent(e);
    // Options load only once, so hiding and reshowing the dialog keeps whatever the user has
    // changed since.
    if (!m_shown) {
        m_shown = true;
        LoadSheetOptions();
    }
}

void TFrmSelHyo::LoadSheetOptions()
{
    // A stored SEL1 of 1 picks 選択患者のみ; any other value falls back to 一覧表示患者全て.
    const TSelHyoSettings s = ReadSelHyoSettings();
    (s.SEL1 == 1 ? rbSel : rbAll)->setChecked(true);
    nedtDay->setValue(s.DAY);
    cbTai->setChecked(s.TAI);
    // FdtmDTE must already be set when the dialog is first shown; RunSheetPrint sets it before
    // execModal.
    dtpDte->setDate(FdtmDTE.date());
}

void TFrmSelHyo::bbtnExecClick()
{
    // The count is forced into 1..31 and written back to the edit, so the edit shows the number
    // actually used; for example, 0 becomes 1 and 45 becomes 31.
    const int days = std::clamp(nedtDay->value(), 1, 31);
    nedtDay->setValue(days);
    TSelHyoSettings s;
    s.SEL1 = rbSel->isChecked() ? 1 : 0;
    s.DAY = days;
    s.TAI = cbTai->isChecked();
    // A failed save is only reported; the dialog still fills its out-fields and accepts, so
    // printing goes ahead with the on-screen values.
    try {
        WriteSelHyoSettings(s);
    } catch (const std::exception &ex) {
        evalform::showFailure(ex, this);
    }
    FblnALL = rbAll->isChecked();
    // The out-date is the chosen day at midnight, and PrintEvaluationSheets receives only its date
    // part.
    FdtmDTE = dtpDte->date().startOfDay();
    FintDAY = days;
    FblnTAI = cbTai->isChecked();
    accept();
}

void RunSheetPrint(TFrmMainSelect &screen)
{
    TFrmSelHyo dlg(&screen);
    dlg.FdtmDTE = screen.listDate().startOfDay();
    // Cancelling the dialog ends here without touching the database.
    if (Ui::execModal(&dlg) != QDialog::Accepted)
        return;
    try {
        PrintEvaluationSheets(screen, dlg.FblnALL, dlg.FblnTAI, dlg.FdtmDTE.date(), dlg.FintDAY);
    } catch (const std::exception &ex) {
        evalform::showFailure(ex, &screen);
    }
}

void PrintEvaluationSheets(TFrmMainSelect &screen, bool all, bool leaveOutLeaving, const QDate &first, int days)
{
    QVector<int> stays;
    const db::Dataset &d = screen.list();
    // With 'all', every record's NTKNO is taken in the dataset's order, whatever is selected in
    // the grid.
    if (all) {
        for (int r = 0; r < d.recordCount(); ++r)
            stays.append(d.value(r, QStringLiteral("NTKNO")).toInt());
    } else {
        // Without a multi-selection the current row is the selection.
        const QModelIndexList rows = screen.dbgMei->selectionModel()->selectedRows();
        // When no rows are selected and there is no current row, stays remains empty and is still
        // passed to CollectSheets.
        if (rows.isEmpty()) {
            if (screen.hasCurrentRow())
                stays.append(d.value(screen.dbgMei->currentRecNo(), QStringLiteral("NTKNO")).toInt());
        } else {
            for (const QModelIndex &ix : rows)
                stays.append(d.value(ix.row(), QStringLiteral("NTKNO")).toInt());
        }
    }
    QVector<TSheetRec> sheets;
    {
        // The wait cursor is scoped to the collection block, so it is gone before any message box
        // appears.
        evalform::WaitCursor wait;
        db::Query q(dmMAIN->ADOCPOST);
        sheets = CollectSheets(q, stays, first, days, leaveOutLeaving);
    }
    // An empty result ends with an information message before the print confirmation is asked.
    if (sheets.isEmpty()) {
        Ui::info(QStringLiteral("印刷対象患者はいませんでした。"), kCaption, &screen);
        return;
    }
    if (!Ui::confirm(QStringLiteral("印刷します。\r\nよろしいですか？"), kCaption, &screen))
        return;
    // The printer object starts from the default printer and is adjusted before CallSetting, so
    // the setting step sees the paper and orientation chosen here.
    TplSetPrinter printer;
    printer.PrinterName = TplSetPrinter::DefaultPrinterName();
    printer.GetPrinterInfo();
    printer.SetPaperNumber(9);
    printer.SetOrientation(poPortrait);
    printer.CallSetting();
    TplPrev prev;
    prev.Title = QStringLiteral("評価票印刷");
    prev.plSetPrinter = &printer;
    prev.BeginDoc();
    // A drawing error is held in failure rather than thrown on. That way EndDoc still runs and the
    // preview still shows whatever was drawn, and the error box appears only after the preview
    // closes.
    QString failure;
    {
        evalform::WaitCursor wait;
        try {
            prev.FontName(QStringLiteral("ＭＳ Ｐ明朝"));
            DrawSheets(prev, sheets);
        } catch (const std::exception &ex) {
            failure = QString::fromUtf8(ex.what());
        }
        prev.EndDoc();
    }
    prev.ShowModal();
    if (!failure.isEmpty())
        Ui::error(failure, QStringLiteral("RIV2"), &screen);
}
