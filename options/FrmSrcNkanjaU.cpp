/*
 * Shows where in-patients lie at a chosen moment. It uses the same TFrmBedSearch base as the
 * vacant-bed search and adds department, kana, address, patient number and sex filters. The set-up
 * loads the wards and moment, fills the department combo from M_KA and sets the grid columns; only
 * then are search and details enabled. A search turns the widgets into a TInpatientCond and hands
 * it to PrepareInpatientQuery. The details button, or activating a grid row, opens the stay
 * information for the current row's NNTKNO.
 */
#include "FrmSrcNkanjaU.h"

#include "BedStore.h"
#include "CommonU.h"
#include "EvalFormKit.h"
#include "FrmDispInfoU.h"
#include "FrmReportDlgU.h"
#include "ListColumnsU.h"
#include "ui/Ui.h"
#include "widgets/NumberEdit.h"
#include "widgets/plDateEdit.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace {
const QString kCaption = QStringLiteral("入院患者所在検索");
}

TFrmSrcNkanja::TFrmSrcNkanja(QWidget *owner) : TFrmBedSearch(owner, kCaption)
{
    setObjectName(QStringLiteral("FrmSrcNkanja"));
    auto *g = m_grid;
    const auto label = [this](const QString &t) { return new QLabel(t, pnlClient); };
    cmbKA = new QComboBox(pnlClient);
    cmbKA->setObjectName(QStringLiteral("cmbKA"));
    g->addWidget(label(QStringLiteral("診療科")), 2, 0);
    g->addWidget(cmbKA, 2, 1);
    edtName = new QLineEdit(pnlClient);
    edtName->setObjectName(QStringLiteral("edtName"));
    g->addWidget(label(QStringLiteral("患者カナ")), 0, 2);
    g->addWidget(edtName, 0, 3);
    edtAdr = new QLineEdit(pnlClient);
    edtAdr->setObjectName(QStringLiteral("edtAdr"));
    g->addWidget(label(QStringLiteral("住　　所")), 1, 2);
    g->addWidget(edtAdr, 1, 3);
    nedtID = new TNumberEdit(pnlClient);
    nedtID->setObjectName(QStringLiteral("nedtID"));
    // The value 0 is allowed and means any patient in the conditions.
    nedtID->setRange(0, 999999999);
    g->addWidget(label(QStringLiteral("患者番号")), 2, 2);
    g->addWidget(nedtID, 2, 3);
    rdgSex = new TRadioGroup(QStringLiteral("　性　別　"), {QStringLiteral("全て"), QStringLiteral("男性"), QStringLiteral("女性")},
                             3, pnlClient);
    rdgSex->setObjectName(QStringLiteral("rdgSex"));
    rdgSex->setItemIndex(0);
    // The sex group spans three columns of row 3; the search button takes the fourth.
    g->addWidget(rdgSex, 3, 0, 1, 3);
    bbtnSrc = new QPushButton(QStringLiteral("検索"), pnlClient);
    bbtnSrc->setObjectName(QStringLiteral("bbtnSrc"));
    g->addWidget(bbtnSrc, 3, 3);
    bbtnShosai = obase::bottomButton(QStringLiteral("入院情報"), "bbtnShosai", QString(), pnlBottom);
    // Inserted at 0, the details button comes before the buttons the base already placed.
    static_cast<QHBoxLayout *>(pnlBottom->layout())->insertWidget(0, bbtnShosai, 0, Qt::AlignRight | Qt::AlignTop);
    // Until the set-up has found a ward nothing can be searched.
    bbtnSrc->setEnabled(false);
    bbtnShosai->setEnabled(false);

    connect(bbtnSrc, &QPushButton::clicked, this, &TFrmSrcNkanja::SearchInpatients);
    connect(bbtnShosai, &QPushButton::clicked, this, &TFrmSrcNkanja::bbtnShosaiClick);
    // Activating a row, for example by double click, does the same as the details button.
    connect(dbgMei, &TDBGridEx::recordActivated, this, [this](int) { bbtnShosaiClick(); });
}

void TFrmSrcNkanja::InitInpatientSearch()
{
    try {
        if (!initWardsAndMoment())
            return;
        db::Query k(dmMAIN->ADOCPOST);
        // Only departments with DSPKBN 0 are offered, in code order.
        k.add(QStringLiteral("SELECT * FROM \"RIV2\".\"M_KA\" WHERE \"DSPKBN\" = 0 ORDER BY \"KACD\""));
        const db::Dataset &kd = k.open();
        cmbKA->clear();
        // Each item carries its department code as data; the "all" item carries 0.
        cmbKA->addItem(QStringLiteral("全て"), 0);
        for (int r = 0; r < kd.recordCount(); ++r)
            cmbKA->addItem(kd.value(r, QStringLiteral("KANM")).toString(), kd.value(r, QStringLiteral("KACD")).toInt());
        cmbKA->setCurrentIndex(0);
    } catch (const std::exception &ex) {
        evalform::showFailure(ex, this);
        return;
    }
    // NNTKNO is not a shown column, but it stays in the dataset for the details button.
    dbgMei->setColumns(WithColumnForms({{QStringLiteral("BYONM"), QStringLiteral("病棟")},
                        {QStringLiteral("ROOMNM"), QStringLiteral("病室")},
                        {QStringLiteral("KANM"), QStringLiteral("科")},
                        {QStringLiteral("ID"), QStringLiteral("ID"), 60, Qt::AlignRight | Qt::AlignVCenter},
                        {QStringLiteral("NAME"), QStringLiteral("患者氏名")},
                        {QStringLiteral("KANA"), QStringLiteral("患者カナ")},
                        {QStringLiteral("SEXNM"), QStringLiteral("性別")},
                        {QStringLiteral("ADR"), QStringLiteral("住所")}}));
    resizeGrid();
    bbtnSrc->setEnabled(true);
    bbtnShosai->setEnabled(true);
}

beds::TInpatientCond TFrmSrcNkanja::Conditions() const
{
    beds::TInpatientCond c;
    c.moment = Moment();
    c.BYOCD = chosenWard();
    // Index 0 ("all") or -1 (nothing selected) gives 0, meaning any department; other items give
    // their stored code.
    c.KACD = cmbKA->currentIndex() <= 0 ? 0 : cmbKA->currentData().toInt();
    // -1 is clamped to 0, which means any sex.
    c.sexItem = std::max(0, rdgSex->itemIndex());
    c.ID = nedtID->value();
    c.kana = edtName->text();
    c.address = edtAdr->text();
    return c;
}

void TFrmSrcNkanja::SearchInpatients()
{
    if (!bbtnSrc->isEnabled())
        return;
    db::Dataset d;
    try {
        evalform::WaitCursor wait;
        db::Query q(dmMAIN->ADOCPOST);
        beds::PrepareInpatientQuery(q, Conditions());
        d = q.open();
    } catch (const std::exception &ex) {
        evalform::showFailure(ex, this);
        return;
    }
    showRows(d);
}

void TFrmSrcNkanja::bbtnShosaiClick()
{
    if (!bbtnShosai->isEnabled())
        return;
    const db::Dataset &d = dbgMei->dataset();
    const int r = dbgMei->currentRecNo();
    // With no rows, or a current row outside the dataset, nothing opens.
    if (d.isEmpty() || r < 0 || r >= d.recordCount())
        return;
    try {
        // NNTKNO comes from the query's select list, so it is present even though it is not shown.
        OpenDispInfo(this, d.value(r, QStringLiteral("NNTKNO")).toInt());
    } catch (const std::exception &ex) {
        evalform::showFailure(ex, this);
    }
}
