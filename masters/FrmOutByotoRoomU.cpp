/*
 * Builds a modal dialog that lets the user pick one displayed ward or all of them, then prints the
 * ward and room rows through a preview or writes them as a CP932 CSV file. On first show the
 * printer is prepared and the ward combo is filled together with aryBYOCD, whose entries line up
 * with the combo items after the first. Both outputs first call CollectWardRoomRows, which turns
 * the combo choice and the checkbox into a wardroom query and keeps the rows in aryPrn. The row
 * layout for print and CSV is left to wardroom.
 */
#include "FrmOutByotoRoomU.h"

#include "Codec.h"
#include "CommonU.h"
#include "EvalFormKit.h"
#include "TextFile.h"
#include "ui/Ui.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Caption shared by the message boxes the CSV export shows.
const QString kCsvCaption = QStringLiteral("病棟病室情報出力");
}

void OpenWardRoomList(QWidget *owner)
{
    // The dialog lives on the stack, so it is destroyed as soon as the modal loop returns.
    TFrmOutByotoRoom f(owner);
    Ui::execModal(&f);
}

TFrmOutByotoRoom::TFrmOutByotoRoom(QWidget *owner) : TFrmOBaseDlg(owner)
{
    setObjectName(QStringLiteral("FrmOutByotoRoom"));
    setWindowTitle(QStringLiteral("病棟病室情報　出力"));
    setTitle(QStringLiteral("病棟病室情報　出力"));

    auto *root = new QVBoxLayout(pnlClient);
    root->setContentsMargins(16, 12, 16, 0);
    root->addWidget(new QLabel(QStringLiteral("出力したい病棟コードを指定してください。"), pnlClient));
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("病棟コード"), pnlClient));
    cmbBYO = new QComboBox(pnlClient);
    cmbBYO->setObjectName(QStringLiteral("cmbBYO"));
    cmbBYO->setMaxVisibleItems(12);
    row->addWidget(cmbBYO, 1);
    root->addLayout(row);
    cbHyoji = new QCheckBox(QStringLiteral("　表示対象のみ出力"), pnlClient);
    cbHyoji->setObjectName(QStringLiteral("cbHyoji"));
    cbHyoji->setChecked(true);
    root->addWidget(cbHyoji);
    root->addStretch(1);

    QFrame *bottom = nullptr;
    QHBoxLayout *bl = obase::buildBottomPanel(this, root, bottom);
    bbtnPrint = obase::bottomButton(QStringLiteral("　印　刷"), "bbtnPrint", QString(), bottom);
    bbtnCSV = obase::bottomButton(QStringLiteral(" CSV出力"), "bbtnCSV", QString(), bottom);
    bbtnClose = obase::bottomButton(QStringLiteral(" 閉じる"), "bbtnClose", QString(), bottom);
    bl->addWidget(bbtnPrint);
    bl->addWidget(bbtnCSV);
    bl->addWidget(bbtnClose);
    connect(bbtnPrint, &QPushButton::clicked, this, &TFrmOutByotoRoom::PrintList);
    connect(bbtnCSV, &QPushButton::clicked, this, &TFrmOutByotoRoom::WriteCsv);
    connect(bbtnClose, &QPushButton::clicked, this, &TFrmOutByotoRoom::bbtnCloseClick);
    plPrev1.Title = QStringLiteral("印刷プレビュー");
    resize(420, 230);
}

void TFrmOutByotoRoom::showEvent(QShowEvent *e)
{
    TFrmOBaseDlg::showEvent(e);
    // Setup runs only on the first show, so later shows keep the combo and printer as they are.
    // Errors are shown here rather than thrown out of the event handler.
    if (m_shown)
        return;
    m_shown = true;
    try {
        InitWardRoomOutput();
    } catch (const std::exception &ex) {
        evalform::showFailure(ex, this);
    }
}

void TFrmOutByotoRoom::InitWardRoomOutput()
{
    // The printer is set up once per dialog, before any preview uses plSetPrinter1: default
    // printer, paper number 9, portrait, then CallSetting.
    plSetPrinter1.PrinterName = TplSetPrinter::DefaultPrinterName();
    plSetPrinter1.GetPrinterInfo();
    plSetPrinter1.SetPaperNumber(9);
    plSetPrinter1.SetOrientation(poPortrait);
    plSetPrinter1.CallSetting();

    db::Query q(dmMAIN->ADOCPOST);
    // Only wards with DSPKBN 0 are offered, in ward code order.
    q.add(QStringLiteral("SELECT * FROM \"RIV2\".\"M_BYOTO\" WHERE \"DSPKBN\" = 0 ORDER BY \"BYOCD\""));
    const db::Dataset &d = q.open();
    cmbBYO->clear();
    aryBYOCD.clear();
    // Index 0 is "全て" and has no code; item i maps to aryBYOCD[i - 1]. Example: wards 3 and 5 give
    // the items 全て, ward 3 and ward 5, and index 2 picks code 5.
    cmbBYO->addItem(QStringLiteral("全て"));
    for (int r = 0; r < d.recordCount(); ++r) {
        cmbBYO->addItem(d.value(r, QStringLiteral("BYONM")).toString());
        aryBYOCD << d.value(r, QStringLiteral("BYOCD")).toInt();
    }
    cmbBYO->setCurrentIndex(0);
}

void TFrmOutByotoRoom::CollectWardRoomRows()
{
    const int i = cmbBYO->currentIndex();
    std::optional<int> ward;
    // Index 0 (全て) or -1 (empty combo) leaves ward unset, which asks for every ward. The size
    // check keeps a stale index from reading past aryBYOCD.
    if (i > 0 && i - 1 < aryBYOCD.size())
        ward = aryBYOCD[i - 1];
    aryPrn = wardroom::CollectWardRoomRows(dmMAIN->ADOCPOST, ward, cbHyoji->isChecked());
}

void TFrmOutByotoRoom::WriteCsv()
{
    try {
        CollectWardRoomRows();
    } catch (const std::exception &ex) {
        evalform::showFailure(ex, this);
        return;
    }
    if (aryPrn.isEmpty()) {
        Ui::info(QStringLiteral("CSV出力対象データがありません。"), kCsvCaption, this);
        cmbBYO->setFocus();
        return;
    }
    // Encoding happens before the save dialog, so a character that cannot be encoded stops the
    // export before a file name is asked for.
    const codec::EncodeResult enc = codec::linesToCp932(wardroom::CsvLines(aryPrn, cbHyoji->isChecked()));
    if (!enc.ok) {
        // A name the file's code page cannot hold: no file rather than a wrong one.
        Ui::warn(QStringLiteral("CSVファイルに出力できない文字が含まれています：") + enc.badChars, kCsvCaption, this);
        return;
    }
    const QString file = Ui::saveFileName(this, Ui::FileKind::Csv, QString(), QStringLiteral("病棟病室情報CSV.csv"),
                                          QStringLiteral("病棟病室情報CSV (*.csv)"));
    if (file.isEmpty())
        return;
    if (!textfile::writeWhole(file, enc.bytes)) {
        Ui::error(QStringLiteral("ファイルに書き込めません。\r\n") + file, QStringLiteral("RIV2"), this);
        return;
    }
    Ui::plain(QStringLiteral("正常に出力しました。"), this);
}

void TFrmOutByotoRoom::PrintList()
{
    try {
        CollectWardRoomRows();
    } catch (const std::exception &ex) {
        evalform::showFailure(ex, this);
        return;
    }
    if (aryPrn.isEmpty()) {
        Ui::plain(QStringLiteral("印刷対象データがありません。"), this);
        cmbBYO->setFocus();
        return;
    }
    if (!Ui::plainConfirm(QStringLiteral("印刷します。\r\nよろしいですか？"), this))
        return;
    try {
        // Server time is read after the confirm and passed to PrintRows as the print date.
        sdate = GetServerNow();
    } catch (const std::exception &ex) {
        evalform::showFailure(ex, this);
        return;
    }
    plPrev1.plSetPrinter = &plSetPrinter1;
    plPrev1.BeginDoc();
    QString failure;
    {
        evalform::WaitCursor hourglass;
        try {
            // The exception is kept rather than shown at once, so EndDoc still closes the document
            // and the wait cursor ends before the preview opens. The error is shown only after
            // ShowModal returns.
            wardroom::PrintRows(plPrev1, aryPrn, cmbBYO->currentText(), cbHyoji->isChecked(), sdate);
        } catch (const std::exception &ex) {
            failure = QString::fromUtf8(ex.what());
        }
        plPrev1.EndDoc();
    }
    plPrev1.ShowModal();
    if (!failure.isEmpty())
        Ui::error(failure, QStringLiteral("RIV2"), this);
}
