/*
 * Lets the user pick a patient, see the patient's details and list that patient's hospital stays,
 * each with the state of its nursing summary. From the chosen stay the user can open summary entry
 * or print. The constructor builds the form and sends the number field, search button, grid
 * activation and grid scrolling to the handlers below through summlist::ConnectList. The first
 * show runs FormShow once, which sets the grid columns and loads the data. After that, each change
 * of patient number refills the labels and the list, and each move in the grid decides again
 * whether printing is allowed.
 */
#include "FrmSelSummU.h"

#include "CommonU.h"
#include "DmMainU.h"
#include "EvalFormKit.h"
#include "FrmSrcKanjaU.h"
#include "ListColumnsU.h"
#include "StayStore.h"
#include "SummListKitU.h"
#include "SummListStore.h"
#include "widgets/DBGridEx.h"
#include "widgets/NumberEdit.h"
#include "widgets/plDateEdit.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

TFrmSelSumm::TFrmSelSumm(QWidget *owner) : TFrmOBaseDlg(owner)
{
    setObjectName(QStringLiteral("FrmSelSumm"));
    setWindowTitle(QStringLiteral("看護要約入力選択"));
    setTitle(QStringLiteral("看護要約入力選択"));

    auto *client = new QVBoxLayout(pnlClient);
    client->setContentsMargins(8, 6, 8, 4);
    client->setSpacing(4);
    auto *g = new QGridLayout;
    g->setHorizontalSpacing(6);
    const auto caption = [this](const QString &t) { return new QLabel(t, pnlClient); };
    // nedtID and sbSrc are not created anywhere else in this class, so PatientRow supplies both of
    // them.
    QHBoxLayout *idBox = summlist::PatientRow(pnlClient, nedtID, sbSrc);
    lblKANA = evalform::valueLabel(pnlClient, "lblKANA", 200);
    lblNAME = evalform::valueLabel(pnlClient, "lblNAME", 200);
    lblBIRTH = evalform::valueLabel(pnlClient, "lblBIRTH", 180);
    lblSEX = evalform::valueLabel(pnlClient, "lblSEX", 50);
    lblAGE = evalform::valueLabel(pnlClient, "lblAGE", 40);
    lblAGE->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    g->addWidget(caption(QStringLiteral("患者番号")), 0, 0);
    idBox->addStretch(1);
    g->addLayout(idBox, 0, 1);
    g->addWidget(lblKANA, 1, 1);
    g->addWidget(caption(QStringLiteral("患者氏名")), 2, 0);
    g->addWidget(lblNAME, 2, 1);
    g->addWidget(caption(QStringLiteral("生年月日")), 3, 0);
    auto *birthBox = new QHBoxLayout;
    birthBox->addWidget(lblBIRTH);
    birthBox->addWidget(lblAGE);
    birthBox->addWidget(caption(QStringLiteral("才")));
    birthBox->addStretch(1);
    g->addLayout(birthBox, 3, 1);
    g->addWidget(caption(QStringLiteral("性別")), 4, 0);
    auto *sexBox = new QHBoxLayout;
    sexBox->addWidget(lblSEX);
    sexBox->addStretch(1);
    g->addLayout(sexBox, 4, 1);
    g->setColumnStretch(1, 1);
    client->addLayout(g);

    dbgMei = summlist::StateGrid(pnlClient, QStringLiteral("登録ユーザー一覧です。"));
    client->addWidget(dbgMei, 1);

    QHBoxLayout *bl = obase::buildBottomPanel(this, rootLayout, pnlBottom);
    bbtnInp = obase::bottomButton(QStringLiteral("　入　力"), "bbtnInp", QStringLiteral("看護要約の入力を行います。"), pnlBottom);
    bbtnPrint = obase::bottomButton(QStringLiteral("　印　刷"), "bbtnPrint", QStringLiteral("対象の患者情報の印刷を行います。"),
                                    pnlBottom);
    bbtnClose = obase::bottomButton(QStringLiteral(" 閉じる"), "bbtnClose", QStringLiteral("処理を終了します。"), pnlBottom);
    for (QPushButton *b : {bbtnInp, bbtnPrint, bbtnClose})
        bl->addWidget(b, 0, Qt::AlignRight | Qt::AlignTop);
    // Entry permission is read once, here, and does not depend on the row. Print stays off until
    // ADOQMeiAfterScroll finds a printable current row.
    bbtnInp->setEnabled(summlist::CanEnter());
    bbtnPrint->setEnabled(false);

    // The four lambdas run, in order, on leaving the number field, on the search button, on
    // activating a grid row (the double click) and on a change of current row.
    summlist::ConnectList(this, nedtID, sbSrc, dbgMei, m_initDone,
                          {[this] { nedtIDExit(); }, [this] { sbSrcClick(); }, [this] { bbtnInpClick(); },
                           [this] { ADOQMeiAfterScroll(); }});
    // The grid's activation also reaches bbtnInpClick, which is why that method checks the
    // button's enabled state itself.
    connect(bbtnInp, &QPushButton::clicked, this, &TFrmSelSumm::bbtnInpClick);
    connect(bbtnPrint, &QPushButton::clicked, this, &TFrmSelSumm::bbtnPrintClick);
    connect(bbtnClose, &QPushButton::clicked, this, &QWidget::close);

    setFixedSize(418, 363);
}

void TFrmSelSumm::showEvent(QShowEvent *e)
{
    TFrmOBaseDlg::showEvent(e);
    // showEvent runs on every show, but m_initDone limits the loading to the first show. FormShow
    // sets the flag before doing any work, so a failed load is not tried again on a later show.
    if (!m_initDone)
        FormShow();
}

void TFrmSelSumm::FormShow()
{
    m_initDone = true;
    try {
        // Errors are shown in a message and do not leave the Qt event handler.
        InitPatientSummarySelect();
    } catch (const std::exception &ex) {
        evalform::showFailure(ex, this);
    }
}

void TFrmSelSumm::InitPatientSummarySelect()
{
    const Qt::Alignment centre = Qt::AlignHCenter | Qt::AlignVCenter;
    // The columns are set before any dataset is attached.
    dbgMei->setColumns(WithColumnForms({{QStringLiteral("NTKNO"), QStringLiteral("№"), 72, Qt::AlignRight | Qt::AlignVCenter},
                        {QStringLiteral("NDTE"), QStringLiteral("入院日"), 120, centre},
                        {QStringLiteral("TDTE"), QStringLiteral("退院日"), 120, centre},
                        {QStringLiteral("JOTAI"), QStringLiteral("状態"), 58}}));
    // The list is read first, so the grid is filled even if the patient lookup throws; the lookup
    // then fills or clears the labels.
    LoadPatientAdmissions();
    lookUpPatient();
    nedtID->setFocus();
}

void TFrmSelSumm::LoadPatientAdmissions()
{
    evalform::WaitCursor wait;
    db::Query q(dmMAIN->ADOCPOST);
    dbgMei->setDataset(summlist::OpenPatientAdmissions(q, nedtID->value()));
    // A new dataset moves the current row, so the print button is checked again.
    ADOQMeiAfterScroll();
}

void TFrmSelSumm::lookUpPatient()
{
    stay::TPatient p;
    // An unknown number clears every label, so nothing from the previous patient stays on screen.
    if (!stay::LoadPatient(nedtID->value(), p)) {
        for (QLabel *l : {lblKANA, lblNAME, lblBIRTH, lblSEX, lblAGE})
            l->clear();
        return;
    }
    lblKANA->setText(p.KANA);
    lblNAME->setText(p.NAME);
    // SEX 0 shows as male; any other value shows as female.
    lblSEX->setText(p.SEX == 0 ? QStringLiteral("男性") : QStringLiteral("女性"));
    if (p.BIRTH.isValid()) {
        lblBIRTH->setText(jpera::format(p.BIRTH.toLocalTime().date(), QStringLiteral("gg e年(yyyy) m月d日")));
        // The age counts up to the start of the server's current day, not the local clock.
        lblAGE->setText(QString::number(CalcAge(p.BIRTH, GetServerNow().date().startOfDay())));
    } else {
        lblBIRTH->clear();
        lblAGE->clear();
    }
}

void TFrmSelSumm::nedtIDExit()
{
    try {
        // The labels are filled first; if that throws, the list is not reloaded.
        lookUpPatient();
        LoadPatientAdmissions();
    } catch (const std::exception &ex) {
        evalform::showFailure(ex, this);
    }
}

void TFrmSelSumm::sbSrcClick()
{
    int id = 0;
    // If the chooser is cancelled, the number stays as it was. Otherwise the chosen number is set
    // and handled as if the user had left the field.
    if (!ChoosePatient(this, id))
        return;
    nedtID->setValue(id);
    nedtIDExit();
}

void TFrmSelSumm::bbtnInpClick()
{
    if (!bbtnInp->isEnabled())
        return;
    // After entry, the callback reloads the list so the state column shows the new summary.
    summlist::EnterSummary(this, dbgMei, nedtID, [this] { LoadPatientAdmissions(); });
}

void TFrmSelSumm::bbtnPrintClick()
{
    summlist::PrintSummary(this, dbgMei);
}

void TFrmSelSumm::ADOQMeiAfterScroll()
{
    bbtnPrint->setEnabled(summlist::CanPrint(dbgMei));
    // The repaint makes the grid redraw its row highlighting for the new current row.
    dbgMei->viewport()->update();
}
