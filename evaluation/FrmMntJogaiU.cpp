/*
 * Lets the user pick a patient by number or search, lists that patient's stays in dbgNyu, and sets
 * or clears the aggregation-exclusion flag of the selected stay. Leaving the number field reloads
 * the name, birth, age and sex labels and then the stay list, so every change of patient goes
 * through nedtIDExit. The exclude and include buttons share changeFlag, which confirms, writes the
 * flag with the chosen reason, reloads the list and puts the cursor back on the changed stay. Stay
 * history and the patient search come from MainSelectLinks, and the excluded-patients report comes
 * from MntJogaiLinks; each button is enabled only when its link is set.
 */
#include "FrmMntJogaiU.h"

#include "CommonU.h"
#include "EvalFormKit.h"
#include "ExclusionStore.h"
#include "FrmMainMenuU.h"
#include "FrmMainSelectU.h"
#include "ListColumnsU.h"
#include "PatientNumberU.h"
#include "ui/Ui.h"
#include "widgets/DBGridEx.h"
#include "widgets/NumberEdit.h"
#include "widgets/plDateEdit.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

RIV2_MAIN_MENU_SCREEN(bbtn21, MainMenuModal<TFrmMntJogai>());

// A function-local static is built on its first call, so other files can register OutJogaiList
// from their own static initializers without depending on initialization order.
TMntJogaiLinks &MntJogaiLinks()
{
    static TMntJogaiLinks links;
    return links;
}

namespace {
const QString kCaption = QStringLiteral("評価集計除外設定");
}

TFrmMntJogai::TFrmMntJogai(QWidget *owner) : TFrmOBase(owner)
{
    setObjectName(QStringLiteral("FrmMntJogai"));
    setWindowTitle(QStringLiteral("評価集計除外患者設定"));
    setTitle(QStringLiteral("評価集計除外患者設定"));

    auto *root = new QVBoxLayout(pnlClient);
    root->setContentsMargins(12, 8, 12, 8);
    auto *head = new QGridLayout;
    head->addWidget(new QLabel(QStringLiteral("患者番号"), pnlClient), 0, 0);
    nedtID = PatientNumberEdit(pnlClient, 100);
    head->addWidget(nedtID, 0, 1);
    bbtnSrcKanja = new QPushButton(QStringLiteral("患者検索"), pnlClient);
    bbtnSrcKanja->setObjectName(QStringLiteral("bbtnSrcKanja"));
    bbtnSrcKanja->setAutoDefault(false);
    head->addWidget(bbtnSrcKanja, 0, 2);
    head->addWidget(new QLabel(QStringLiteral("患者氏名"), pnlClient), 1, 0);
    auto *names = new QVBoxLayout;
    lblANKNM = new QLabel(pnlClient);
    lblANKNM->setObjectName(QStringLiteral("lblANKNM"));
    lblKANNM = new QLabel(pnlClient);
    lblKANNM->setObjectName(QStringLiteral("lblKANNM"));
    names->addWidget(lblANKNM);
    names->addWidget(lblKANNM);
    head->addLayout(names, 1, 1, 1, 3);
    head->addWidget(new QLabel(QStringLiteral("生年月日"), pnlClient), 2, 0);
    lblBIRTH = new QLabel(pnlClient);
    lblBIRTH->setObjectName(QStringLiteral("lblBIRTH"));
    head->addWidget(lblBIRTH, 2, 1, 1, 2);
    auto *age = new QHBoxLayout;
    lblAGE = new QLabel(pnlClient);
    lblAGE->setObjectName(QStringLiteral("lblAGE"));
    age->addWidget(lblAGE);
    age->addWidget(new QLabel(QStringLiteral("才"), pnlClient));
    head->addLayout(age, 2, 3);
    head->addWidget(new QLabel(QStringLiteral("性別"), pnlClient), 3, 0);
    lblSEX = new QLabel(pnlClient);
    lblSEX->setObjectName(QStringLiteral("lblSEX"));
    head->addWidget(lblSEX, 3, 1);
    head->addWidget(new QLabel(QStringLiteral("除外理由"), pnlClient), 4, 0);
    cmbRiyu = new QComboBox(pnlClient);
    cmbRiyu->setObjectName(QStringLiteral("cmbRiyu"));
    // Index 0 is a blank reason, and changeFlag passes the index itself to SetExclusion, so
    // indexes 1 to 3 are the named reasons; the screen opens with index 1.
    cmbRiyu->addItems({QString(), QStringLiteral("短期滞在"), QStringLiteral("小児患者"), QStringLiteral("産科患者")});
    cmbRiyu->setCurrentIndex(1);
    head->addWidget(cmbRiyu, 4, 1, 1, 2);
    root->addLayout(head);

    dbgNyu = new TDBGridEx(pnlClient);
    dbgNyu->setObjectName(QStringLiteral("dbgNyu"));
    dbgNyu->setSelectionMode(QAbstractItemView::SingleSelection);
    dbgNyu->setTitleSort(TDBGridEx::TitleSort::Off);
    root->addWidget(dbgNyu, 1);

    auto *buttons = new QHBoxLayout;
    auto make = [this, buttons](const char *name, const QString &caption) {
        auto *b = new QPushButton(caption, pnlClient);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    bbtnJogai = make("bbtnJogai", QStringLiteral(" 除外"));
    bbtnTaisho = make("bbtnTaisho", QStringLiteral(" 対象"));
    bbtnDispInfo = make("bbtnDispInfo", QStringLiteral("入院情報"));
    bbtnOutJogai = make("bbtnOutJogai", QStringLiteral("除外者出力"));
    buttons->addStretch(1);
    root->addLayout(buttons);

    connect(nedtID, &TNumberEdit::exited, this, &TFrmMntJogai::nedtIDExit);
    connect(bbtnSrcKanja, &QPushButton::clicked, this, &TFrmMntJogai::bbtnSrcKanjaClick);
    connect(bbtnJogai, &QPushButton::clicked, this, &TFrmMntJogai::bbtnJogaiClick);
    connect(bbtnTaisho, &QPushButton::clicked, this, &TFrmMntJogai::bbtnTaishoClick);
    connect(bbtnDispInfo, &QPushButton::clicked, this, &TFrmMntJogai::bbtnDispInfoClick);
    connect(bbtnOutJogai, &QPushButton::clicked, this, &TFrmMntJogai::bbtnOutJogaiClick);
    resize(640, 520);
}

void TFrmMntJogai::showEvent(QShowEvent *e)
{
    TFrmOBase::showEvent(e);
    // Only the first show sets up the columns and clears the patient; a later show keeps the
    // patient and the list as they were.
    if (!m_shown) {
        m_shown = true;
        InitExclusionScreen();
    }
}

void TFrmMntJogai::InitExclusionScreen()
{
    QList<TGridColumn> cols{
        {QStringLiteral("NYUIN"), QStringLiteral("入院日時"), 150},
        {QStringLiteral("BYONM"), QStringLiteral("病棟"), 100},
        {QStringLiteral("ROOMNM"), QStringLiteral("病室"), 90},
        {QStringLiteral("KARNM"), QStringLiteral("科"), 40, Qt::AlignHCenter | Qt::AlignVCenter},
        {QStringLiteral("HYOMK"), QStringLiteral("評価"), 40},
        {QStringLiteral("JOMK"), QStringLiteral("除外"), 50},
        {QStringLiteral("RIYU"), QStringLiteral("理由"), 59},
    };
    dbgNyu->setColumns(WithColumnForms(cols));
    // The first six columns share the viewport width less 28 pixels, by 28, 20, 18, 8, 8 and 10
    // percent, with a floor of 20 pixels; the seventh keeps the 59 set above. With a 600-pixel
    // viewport, w is 572 and the first column gets 572*28/100 = 160.
    const int w = dbgNyu->viewport()->width() - 28;
    const int pc[] = {28, 20, 18, 8, 8, 10};
    for (int i = 0; i < 6; ++i)
        dbgNyu->setColumnWidth(i, std::max(20, w * pc[i] / 100));
    bbtnSrcKanja->setEnabled(bool(MainSelectLinks().SrcKanja));
    bbtnOutJogai->setEnabled(bool(MntJogaiLinks().OutJogaiList));
    // Loading patient number 0 puts the labels and the grid into their empty state before the user
    // types a number.
    nedtID->setValue(0);
    nedtIDExit();
    nedtID->setFocus();
}

void TFrmMntJogai::nedtIDExit()
{
    try {
        db::Query q(dmMAIN->ADOCPOST);
        const TJogaiPatient p = LoadJogaiPatient(q, nedtID->value());
        lblANKNM->setText(p.KANA);
        lblKANNM->setText(p.NAME);
        // Birth, age and sex are shown only for a found patient with a valid birth date; otherwise
        // they are cleared, while the two name labels still take whatever LoadJogaiPatient
        // returned. Age is counted against server time, and a nonzero SEX reads as female.
        if (p.found && p.BIRTH.isValid()) {
            lblBIRTH->setText(jpera::format(p.BIRTH.date(), QStringLiteral("gg e年(yyyy) m月d日")));
            lblAGE->setText(QString::number(CalcAge(p.BIRTH, GetServerNow())));
            lblSEX->setText(p.SEX != 0 ? QStringLiteral("女性") : QStringLiteral("男性"));
        } else {
            lblBIRTH->clear();
            lblAGE->clear();
            lblSEX->clear();
        }
        // The stay list is reloaded even when no patient was found, so the grid never shows the
        // stays of an earlier patient.
        LoadAdmissions();
    } catch (const std::exception &ex) {
        evalform::showFailure(ex, this);
    }
}

void TFrmMntJogai::LoadAdmissions()
{
    evalform::WaitCursor wait;
    db::Query q(dmMAIN->ADOCPOST);
    // The new dataset replaces the old one; with rows the first becomes current. Stay history can
    // open only when there is a row and the link is registered.
    dbgNyu->setDataset(OpenAdmissions(q, nedtID->value()));
    const bool rows = dbgNyu->dataset().recordCount() > 0;
    if (rows)
        dbgNyu->setCurrentRecNo(0);
    bbtnDispInfo->setEnabled(rows && bool(MainSelectLinks().DispInfo));
}

int TFrmMntJogai::selectedChain()
{
    const int row = dbgNyu->currentRecNo();
    // A missing or out-of-range current row gives 0, which changeFlag and bbtnDispInfoClick both
    // treat as "no stay selected".
    if (row < 0 || row >= dbgNyu->dataset().recordCount())
        return 0;
    return dbgNyu->dataset().value(row, QStringLiteral("NNTKNO")).toInt();
}

void TFrmMntJogai::bbtnSrcKanjaClick()
{
    const auto &search = MainSelectLinks().SrcKanja;
    if (!search)
        return;
    // The patient number changes only when the search returns true, so a cancelled search leaves
    // the screen as it was.
    int id = 0;
    if (search(this, id)) {
        nedtID->setValue(id);
        nedtIDExit();
    }
}

void TFrmMntJogai::changeFlag(int flag, const QString &question)
{
    // With no stay selected the click does nothing, not even the question.
    const int chain = selectedChain();
    if (chain == 0)
        return;
    if (!Ui::confirm(question, kCaption, this))
        return;
    try {
        // The same reason index is sent whether the flag is being set to 1 or 0.
        SetExclusion(dmMAIN->ADOCPOST, flag, chain, cmbRiyu->currentIndex());
    } catch (const std::exception &) {
        Ui::error(QStringLiteral("登録に失敗しました。"), kCaption, this);
    }
    // The list is reloaded even after a failed write, so the grid shows what is stored. The loop
    // then makes the row of the same chain current again; when several rows carry that chain, the
    // last one wins.
    try {
        LoadAdmissions();
        db::Dataset &d = dbgNyu->dataset();
        for (int r = 0; r < d.recordCount(); ++r)
            if (d.value(r, QStringLiteral("NNTKNO")).toInt() == chain)
                dbgNyu->setCurrentRecNo(r);
    } catch (const std::exception &ex) {
        evalform::showFailure(ex, this);
    }
    // Focus goes back to the patient number so the next patient can be typed right away.
    nedtID->setFocus();
}

void TFrmMntJogai::bbtnJogaiClick()
{
    changeFlag(1, QStringLiteral("評価集計から除外してよろしいですか？"));
}

void TFrmMntJogai::bbtnTaishoClick()
{
    changeFlag(0, QStringLiteral("評価集計の対象にしてよろしいですか？"));
}

void TFrmMntJogai::bbtnDispInfoClick()
{
    const auto &open = MainSelectLinks().DispInfo;
    const int chain = selectedChain();
    if (open && chain != 0)
        open(this, chain);
}

void TFrmMntJogai::bbtnOutJogaiClick()
{
    if (const auto &open = MntJogaiLinks().OutJogaiList)
        open(this);
}
