/*
 * Builds the sub-item dialog's check boxes on the first show and writes their ticks back into
 * FUFld on close. The constructor lays out a fixed-size panel and a register button that accepts
 * the dialog. showEvent runs FormShow only once; it reads the settings, the item name and the
 * sub-item names for FBKSYU, FAB, FHYNO and FPOS on the day of FDTE. It then creates one box per
 * name and resizes the panel and window to fit them. done() collects the ticks on every way of
 * closing, and warns but never refuses when none is ticked.
 */
#include "FrmInpUFldU.h"

#include "CommonU.h"
#include "EvalFormKit.h"
#include "EvalRulesU.h"
#include "InpHyoukaStore.h"
#include "ui/Ui.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kDesignWidth = 332;
constexpr int kDesignHeight = 551;
// The panel starts 78 pixels shorter than the dialog; BuildSubItemChecks later resizes both by the
// same amount.
constexpr int kMainHeight = kDesignHeight - 32 - 46;
constexpr int kBoxHeight = 20;

}  // namespace

TFrmInpUFld::TFrmInpUFld(QWidget *owner) : TFrmOBaseDlg(owner)
{
    setObjectName(QStringLiteral("FrmInpUFld"));
    setTitle(QStringLiteral("内訳入力"));

    auto *lay = new QVBoxLayout(pnlClient);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);

    pnlMain = new QWidget(pnlClient);
    pnlMain->setObjectName(QStringLiteral("pnlMain"));
    evalform::setBackground(pnlMain, QColor(255, 251, 240));
    pnlMain->setFixedHeight(kMainHeight);
    lay->addWidget(pnlMain);

    QFrame *bottom = nullptr;
    QHBoxLayout *bl = obase::buildBottomPanel(this, lay, bottom);
    bbtnExec = new QPushButton(QStringLiteral(" 登 録"), bottom);
    bbtnExec->setObjectName(QStringLiteral("bbtnExec"));
    bbtnExec->setFixedSize(105, 35);
    bl->addWidget(bbtnExec);
    connect(bbtnExec, &QPushButton::clicked, this, &QDialog::accept);

    setFixedSize(kDesignWidth, kDesignHeight);
}

void TFrmInpUFld::showEvent(QShowEvent *e)
{
    TFrmOBaseDlg::showEvent(e);
    // BuildSubItemChecks sets m_built, so showing the dialog again does not add a second set of
    // boxes.
    if (!m_built)
        FormShow();
}

void TFrmInpUFld::FormShow()
{
    BuildSubItemChecks();
}

QCheckBox *TFrmInpUFld::checkBox(int k) const
{
    // Box names are zero-padded to two digits, so k = 3 finds "cbUFld03". Only direct children of
    // pnlMain are searched.
    return pnlMain->findChild<QCheckBox *>(QStringLiteral("cbUFld%1").arg(k, 2, 10, QLatin1Char('0')),
                                           Qt::FindDirectChildrenOnly);
}

void TFrmInpUFld::BuildSubItemChecks()
{
    evalform::BusyScope busy(this);
    m_built = true;
    db::Query ADOQ(dmMAIN->ADOCPOST);
    const inphyouka::TInpSettings s = inphyouka::LoadInpSettings(ADOQ);
    const int R = GetRevisionIndex(FDTE);
    const QDate day = FDTE.date();

    const QString name = inphyouka::LoadItemName(ADOQ, FBKSYU, FAB, FHYNO, day);
    if (!name.isEmpty())
        setTitle(name + QStringLiteral("内訳入力"));

    const QStringList names = inphyouka::LoadSubItemNames(ADOQ, FBKSYU, FAB, FHYNO, FPOS, day);
    // Only the drug-related boxes of 専門的な治療・処置 are filled from EF data
    // from the 2020 revision; without hand entry they are not the nurse's.
    const bool lockDrugs = R >= 4 && FAB == 0 && FHYNO == 70 && s.HY2 == 0 && s.ACLOCK == 0;
    // The first box sits 16 pixels down, and each following box is 28 pixels lower: 20 for the box
    // and 8 for the gap.
    int y = 16;
    for (int k = 1; k <= names.size(); ++k) {
        CKB = new QCheckBox(names[k - 1], pnlMain);
        CKB->setObjectName(QStringLiteral("cbUFld%1").arg(k, 2, 10, QLatin1Char('0')));
        CKB->setGeometry(32, y, 280, kBoxHeight);
        // Only the first 13 boxes can map to a flag, because UFld has 13 entries; any box beyond
        // that starts unticked.
        CKB->setChecked(k <= 13 && FUFld.UFld[k - 1] == 1);
        // When lockDrugs holds, every box except numbers 5, 10 and 11 is disabled but keeps its
        // tick.
        if (lockDrugs && k != 5 && k != 10 && k != 11)
            CKB->setEnabled(false);
        CKB->show();
        y += kBoxHeight + 8;
    }
    // The panel holds exactly the boxes with 8 pixels below the last one.
    const int grow = y - pnlMain->height() + 8;
    pnlMain->setFixedHeight(pnlMain->height() + grow);
    setFixedSize(width(), height() + grow);
}

bool TFrmInpUFld::CollectSubItemChecks()
{
    // All flags are cleared first, so a box unticked now writes 0. The loop stops at the first
    // missing number, which relies on the boxes being numbered from 1 without gaps.
    FUFld.UFld.fill(0);
    bool any = false;
    for (int k = 1;; ++k) {
        QCheckBox *cb = checkBox(k);
        if (!cb)
            break;
        if (cb->isChecked() && k <= 13) {
            FUFld.UFld[k - 1] = 1;
            any = true;
        }
    }
    return any;
}

void TFrmInpUFld::FormCloseQuery()
{
    if (!CollectSubItemChecks())
        Ui::warn(QStringLiteral("チェック内訳がありません。\r\n評価は「なし」になります。"),
                 QStringLiteral("内訳入力"), this);
}

void TFrmInpUFld::done(int r)
{
    // If the dialog closes before its first show, FUFld is returned exactly as the opener set it.
    if (m_built)
        FormCloseQuery();
    TFrmOBaseDlg::done(r);
}
