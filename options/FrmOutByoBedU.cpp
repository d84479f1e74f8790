/*
 * Lets the user choose a moment and a room category, aggregates every ward's beds through the beds
 * store, and prints the result in landscape or writes it as CSV. Both buttons go through RunOutput
 * with the same aggregation step first, so an empty result stops either output after one message.
 * The rows stay in aryOut between the two steps. Conditions is read again for the output, so the
 * header shows the values that were aggregated.
 */
#include "FrmOutByoBedU.h"

#include "CommonU.h"
#include "print/PageFooter.h"
#include "ui/Ui.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace {
const QString kTitle = QStringLiteral("病棟別病床情報一覧");
const QString kCaption = QStringLiteral("病棟別病床情報");
}  // namespace

QStringList BedKindItems()
{
    // The order matters because the chosen combo index is stored as BKSYU, so inserting an item
    // would shift every later category.
    return {QStringLiteral("一般"), QStringLiteral("ＨＣＵ"), QStringLiteral("ＩＣＵ"), QStringLiteral("地域包括ケア"),
            QStringLiteral("回復期リハ"), QStringLiteral("療養"), QStringLiteral("療養(在宅復帰機能強化加算届出あり)")};
}

TFrmOutByoBed::TFrmOutByoBed(QWidget *owner)
    : TFrmBedMomentDlg(owner, kTitle, QStringLiteral("指定した条件で病棟別病床情報一覧を出力します。"))
{
    setObjectName(QStringLiteral("FrmOutByoBed"));
    buildMoment();
    cmbBKSYU = new QComboBox(Panel2);
    cmbBKSYU->setObjectName(QStringLiteral("cmbBKSYU"));
    cmbBKSYU->addItems(BedKindItems());
    m_grid->addWidget(new QLabel(QStringLiteral("種　別"), Panel2), m_row, 0);
    // m_row is advanced so that any row added to the grid afterwards lands below the category.
    m_grid->addWidget(cmbBKSYU, m_row++, 1, 1, 2);
    buildButtons();
    resize(620, 300);
}

void TFrmOutByoBed::FormShow() { PrepareWardBedQueries(); }

void TFrmOutByoBed::PrepareWardBedQueries()
{
    SetUpPrinter(poLandscape);
    // Each showing resets the category to the first item before SetNow takes the current moment.
    cmbBKSYU->setCurrentIndex(0);
    SetNow();
}

beds::TWardBedCond TFrmOutByoBed::Conditions() const
{
    beds::TWardBedCond c;
    c.moment = Moment();
    // currentIndex is -1 when nothing is selected, and clamping sends that case to category 0.
    c.BKSYU = std::max(0, cmbBKSYU->currentIndex());
    c.kindText = cmbBKSYU->currentText();
    return c;
}

bool TFrmOutByoBed::AggregateWardBeds()
{
    aryOut = beds::AggregateWardBeds(dmMAIN->ADOCPOST, Conditions());
    if (aryOut.isEmpty()) {
        Ui::info(QStringLiteral("該当する情報がありませんでした。"), kCaption, this);
        return false;
    }
    return true;
}

void TFrmOutByoBed::ExportWardBedCsv()
{
    rpt::WriteCsvFile(this, kTitle + QStringLiteral(".csv"), QStringLiteral("入院患者一覧CSV (*.csv)|*.csv"),
                      beds::WardBedCsvLines(aryOut, Conditions()), kCaption);
}

void TFrmOutByoBed::PrintWardBedList()
{
    const beds::TWardBedCond c = Conditions();
    const QString printTime = FormatPrintTime(GetServerNow());
    plPrev1.plSetPrinter = &plSetPrinter1;
    plPrev1.Title = kTitle;
    rpt::PrintDocument(plPrev1, [&] { beds::DrawWardBedList(plPrev1, aryOut, c, printTime); });
}

void TFrmOutByoBed::bbtnCSVClick() { RunOutput([this] { return AggregateWardBeds(); }, [this] { ExportWardBedCsv(); }); }
void TFrmOutByoBed::bbtnPrintClick() { RunOutput([this] { return AggregateWardBeds(); }, [this] { PrintWardBedList(); }); }
