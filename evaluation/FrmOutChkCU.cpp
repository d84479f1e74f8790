/*
 * Checks, over a chosen period, the C-item evaluations against the entered C-item event days, and
 * outputs the rows that fall outside the allowed day range as a CP932 CSV file or as a landscape
 * print. Each output button runs the same chain: CheckPeriod validates the two dates,
 * CollectCItemMismatches fills aryOut and FUpdCnt, and only a nonzero count goes on to
 * ExportCItemCsv or PrintCItemCheck. InitScreen, run on the first show, enables output only in
 * automatic-input mode 2 and sets the period to the previous calendar month. The citemform helpers
 * build the period row and the red mode notice shared by both C-item screens.
 */
#include "FrmOutChkCU.h"

#include "Codec.h"
#include "CommonU.h"
#include "EvalFormKit.h"
#include "EvalRulesU.h"
#include "FrmMainMenuU.h"
#include "TextFile.h"
#include "ui/Ui.h"
#include "widgets/EntryGuard.h"
#include "widgets/plDateEdit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

RIV2_MAIN_MENU_SCREEN(bbtn23, MainMenuModal<TFrmOutChkC>());

namespace {
const QString kCaption = QStringLiteral("Ｃ項目評価入力チェック一覧");
}

namespace citemform {

QLayout *periodRow(QWidget *parent, TplDateEdit *&from, TplDateEdit *&to)
{
    auto *row = new QHBoxLayout;
    auto one = [parent, row](const char *name, const char *suffix) {
        auto *e = new TplDateEdit(parent);
        e->setObjectName(QString::fromLatin1(name));
        e->setAllowEmpty(false);
        e->setDisplayFormat(QStringLiteral("ggee年mm月dd日"));
        row->addWidget(e);
        // No date edit can be moved below the 2016 revision start; the limit is read once, when
        // the row is built.
        const QDate min = GetRevisionStartDate(2016).date();
        const char *caps[] = {"前日", "本日", "翌日"};
        const char *names[] = {"btn%1Bef", "btn%1Today", "btn%1Aft"};
        for (int i = 0; i < 3; ++i) {
            auto *b = new QPushButton(QString::fromUtf8(caps[i]), parent);
            // With suffix F the buttons are named btnFBef, btnFToday and btnFAft, and with T they
            // are btnTBef, btnTToday and btnTAft.
            b->setObjectName(QString::fromLatin1(names[i]).arg(QLatin1String(suffix)));
            b->setAutoDefault(false);
            row->addWidget(b);
            // Button index i picks the step: 0 goes back a day, 1 takes the server's today and 2
            // goes forward a day. The lambda has the parent as its context, so the connection ends
            // when the parent is destroyed.
            QObject::connect(b, &QPushButton::clicked, parent, [e, i, min] {
                const QDate d = i == 0 ? e->date().addDays(-1) : i == 1 ? GetServerNow().date() : e->date().addDays(1);
                e->setDate(d < min ? min : d);
            });
        }
        return e;
    };
    from = one("dtpDteF", "F");
    row->addWidget(new QLabel(QStringLiteral("～"), parent));
    to = one("dtpDteT", "T");
    row->addStretch(1);
    return row;
}

QLabel *modeNotice(QWidget *parent)
{
    auto *l = new QLabel(QStringLiteral("本処理はシステム設定のA救急搬送,C01～C07評価時自動入力の設定が「入力されたC項目該当日から自動入力する」の場合のみ有効です。"),
                         parent);
    l->setObjectName(QStringLiteral("lblErr"));
    l->setWordWrap(true);
    l->setStyleSheet(QStringLiteral("color: red;"));
    return l;
}

}  // namespace citemform

TFrmOutChkC::TFrmOutChkC(QWidget *owner) : TFrmOBase(owner)
{
    setObjectName(QStringLiteral("FrmOutChkC"));
    setWindowTitle(kCaption);
    setTitle(kCaption);
    auto *root = new QVBoxLayout(pnlClient);
    root->addWidget(new QLabel(QStringLiteral("指定期間のＣ項目評価が入力されたＣ項目該当日に対して"), pnlClient));
    root->addWidget(new QLabel(QStringLiteral("正しい日数の範囲内で評価されているかチェックします。"), pnlClient));
    root->addLayout(citemform::periodRow(pnlClient, dtpDteF, dtpDteT));
    lblErr = citemform::modeNotice(pnlClient);
    root->addWidget(lblErr);
    root->addStretch(1);
    auto *bl = static_cast<QHBoxLayout *>(pnlBottom->layout());
    bbtnCSV = obase::bottomButton(QStringLiteral(" CSV出力"), "bbtnCSV", QString(), pnlBottom);
    bbtnPrint = obase::bottomButton(QStringLiteral("　印　刷"), "bbtnPrint", QString(), pnlBottom);
    // Inserting Print at 0 and then CSV at 0 puts CSV first and Print second, ahead of whatever
    // the bottom bar already holds.
    bl->insertWidget(0, bbtnPrint);
    bl->insertWidget(0, bbtnCSV);
    connect(bbtnCSV, &QPushButton::clicked, this, &TFrmOutChkC::bbtnCSVClick);
    connect(bbtnPrint, &QPushButton::clicked, this, &TFrmOutChkC::bbtnPrintClick);
    resize(640, 300);
}

void TFrmOutChkC::showEvent(QShowEvent *e)
{
    TFrmOBase::showEvent(e);
    if (!m_shown) {
        m_shown = true;
        InitScreen();
    }
}

void TFrmOutChkC::InitScreen()
{
    // Any mode other than 2 shows the notice and disables both outputs, and the click handlers
    // then return at once.
    const bool on = GetAutoInputMode() == 2;
    lblErr->setVisible(!on);
    bbtnCSV->setEnabled(on);
    bbtnPrint->setEnabled(on);
    plSetPrinter1.PrinterName = TplSetPrinter::DefaultPrinterName();
    plSetPrinter1.GetPrinterInfo();
    plSetPrinter1.SetPaperNumber(9);
    plSetPrinter1.SetOrientation(poLandscape);
    plSetPrinter1.CallSetting();
    const QDate today = GetServerNow().date();
    // The last day of the previous month is the day before the first of this month. On any day of
    // March the period becomes February 1 to February's last day, and QDate gives that month's
    // length.
    const QDate end = QDate(today.year(), today.month(), 1).addDays(-1);
    dtpDteT->setDate(end);
    dtpDteF->setDate(QDate(end.year(), end.month(), 1));
    dtpDteF->setFocus();
}

bool TFrmOutChkC::CheckPeriod()
{
    // When the date entries do not read back, the check stops here with no query.
    if (!widgets::entriesRead({dtpDteF, dtpDteT}))
        return false;
    db::Query q(dmMAIN->ADOCPOST);
    // An empty message means the period is acceptable; any text is shown as a warning, and focus
    // moves to the start date when the end comes before it.
    const QString msg = CheckCItemPeriod(q, dtpDteF->date(), dtpDteT->date(), MaxIdx);
    if (msg.isEmpty())
        return true;
    Ui::warn(msg, kCaption, this);
    if (dtpDteT->date() < dtpDteF->date())
        dtpDteF->setFocus();
    return false;
}

bool TFrmOutChkC::CollectCItemMismatches()
{
    // The count is reset before extraction, so after a failure FUpdCnt is 0 and aryOut is empty.
    FUpdCnt = 0;
    try {
        evalform::WaitCursor wait;
        aryOut = CollectCItemRows(dmMAIN->ADOCPOST, dtpDteF->date(), dtpDteT->date(), 0, MaxIdx);
    } catch (const std::exception &) {
        aryOut.clear();
        Ui::warn(QStringLiteral("抽出に失敗しました。"), kCaption, this);
        return false;
    }
    // The count comes from CountListed over the rows, not from the size of aryOut.
    FUpdCnt = CountListed(aryOut);
    return true;
}

bool TFrmOutChkC::ExportCItemCsv()
{
    // The lines are encoded before the file dialog opens, so an encoding failure warns without
    // asking for a file name.
    const codec::EncodeResult bytes = codec::linesToCp932(CItemCsvLines(aryOut, dtpDteF->date(), dtpDteT->date()));
    if (!bytes.ok) {
        Ui::warn(QStringLiteral("CSV出力処理に失敗しました。"), kCaption, this);
        return false;
    }
    const QString file = Ui::saveFileName(this, Ui::FileKind::Csv, QString(), QStringLiteral("Ｃ項目評価入力チェック一覧.csv"),
                                          QStringLiteral("Ｃ項目評価入力チェックCSV (*.csv)"));
    // An empty name means the dialog was cancelled, and that returns false without a message.
    if (file.isEmpty())
        return false;
    if (!textfile::writeWhole(file, bytes.bytes)) {
        Ui::warn(QStringLiteral("CSV出力処理に失敗しました。"), kCaption, this);
        return false;
    }
    Ui::info(QStringLiteral("出力しました。"), kCaption, this);
    return true;
}

void TFrmOutChkC::PrintCItemCheck()
{
    TCItemListHead head;
    head.s = dtpDteF->date();
    head.e = dtpDteT->date();
    head.printTime = GetServerNow().toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"));
    plPrev1.plSetPrinter = &plSetPrinter1;
    plPrev1.Title = kCaption;
    plPrev1.BeginDoc();
    {
        // The wait cursor lasts only while the pages are drawn and is restored before the preview
        // opens modally.
        evalform::WaitCursor wait;
        DrawCItemList(plPrev1, aryOut, head);
    }
    plPrev1.EndDoc();
    plPrev1.ShowModal();
}

void TFrmOutChkC::bbtnCSVClick()
{
    if (!bbtnCSV->isEnabled())
        return;
    try {
        // Output runs only when the period passes and the extraction succeeds; each of those steps
        // shows its own message when it fails.
        if (!CheckPeriod() || !CollectCItemMismatches())
            return;
        if (FUpdCnt > 0)
            ExportCItemCsv();
        else
            Ui::info(QStringLiteral("出力対象はありませんでした。"), kCaption, this);
    } catch (const std::exception &ex) {
        evalform::showFailure(ex, this);
    }
}

void TFrmOutChkC::bbtnPrintClick()
{
    if (!bbtnPrint->isEnabled())
        return;
    try {
        if (!CheckPeriod() || !CollectCItemMismatches())
            return;
        if (FUpdCnt > 0)
            PrintCItemCheck();
        else
            Ui::info(QStringLiteral("出力対象はありませんでした。"), kCaption, this);
    } catch (const std::exception &ex) {
        evalform::showFailure(ex, this);
    }
}
