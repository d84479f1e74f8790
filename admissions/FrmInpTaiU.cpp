#include "FrmInpTaiU.h"

#include "CommonU.h"
#include "EvalRulesU.h"
#include "ui/Ui.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

TFrmInpTai::TFrmInpTai(QWidget *owner) : TFrmOBaseDlg(owner)
{
    setObjectName(QStringLiteral("FrmInpTai"));
    setTitle(tai::kCaption);
    auto *g = new QGridLayout(pnlClient);
    int row = 0;
    auto header = [&](const QString &caption, QLabel *&l, const char *name) {
        g->addWidget(new QLabel(caption, pnlClient), row, 0);
        l = stayform::namedLabel(pnlClient, name);
        g->addWidget(l, row++, 1);
    };
    header(QStringLiteral("患者番号"), lblID, "lblID");
    header(QStringLiteral("患者氏名"), lblKANNM, "lblKANNM");
    header(QString(), lblANKNM, "lblANKNM");
    header(QStringLiteral("性別"), lblSEX, "lblSEX");
    header(QStringLiteral("生年月日"), lblBIRTH, "lblBIRTH");
    header(QStringLiteral("才"), lblAGE, "lblAGE");
    header(QStringLiteral("診療科"), lblKA, "lblKA");
    header(QStringLiteral("入院日時"), lblNDTM, "lblNDTM");
    header(QStringLiteral("現在入室"), lblGDTM, "lblGDTM");
    header(QStringLiteral("病　棟"), lblBYO, "lblBYO");
    header(QStringLiteral("病　室"), lblROOM, "lblROOM");
    header(QStringLiteral("評価"), lblBKSYU, "lblBKSYU");
    header(QStringLiteral("備　考"), lblBIKO, "lblBIKO");
    lblJOGAI = stayform::namedLabel(pnlClient, "lblJOGAI");
    lblJOGAI->setText(QStringLiteral("評価集計除外"));
    lblJOGAI->hide();
    g->addWidget(lblJOGAI, row++, 1);

    g->addWidget(new QLabel(QStringLiteral("退院日時"), pnlClient), row, 0);
    pdeTDTM = new TStayDateTime(pnlClient);
    pdeTDTM->setObjectName(QStringLiteral("pdeTDTM"));
    g->addWidget(pdeTDTM, row++, 1);
    cbDKBN = new QCheckBox(QStringLiteral("死亡退院の場合はチェック"), pnlClient);
    cbDKBN->setObjectName(QStringLiteral("cbDKBN"));
    g->addWidget(cbDKBN, row++, 1);
    g->addWidget(new QLabel(QStringLiteral("退 院 先"), pnlClient), row, 0);
    cmbZAIKBN = new QComboBox(pnlClient);
    cmbZAIKBN->setObjectName(QStringLiteral("cmbZAIKBN"));
    g->addWidget(cmbZAIKBN, row++, 1);
    cbJOGAI = new QCheckBox(QStringLiteral("評価集計除外患者はチェック"), pnlClient);
    cbJOGAI->setObjectName(QStringLiteral("cbJOGAI"));
    g->addWidget(cbJOGAI, row++, 1);
    g->addWidget(new QLabel(QStringLiteral("除外理由"), pnlClient), row, 0);
    cmbJRIYU = new QComboBox(pnlClient);
    cmbJRIYU->setObjectName(QStringLiteral("cmbJRIYU"));
    stayform::fillReasons(cmbJRIYU);
    g->addWidget(cmbJRIYU, row++, 1);
    g->addWidget(new QLabel(QStringLiteral("備　考"), pnlClient), row, 0);
    edtBIKO = new QLineEdit(pnlClient);
    edtBIKO->setObjectName(QStringLiteral("edtBIKO"));
    edtBIKO->setMaxLength(64);
    g->addWidget(edtBIKO, row++, 1);

    lblUPD = stayform::namedLabel(pnlClient, "lblUPD");
    lblUPD->setText(QStringLiteral("修正"));
    lblUPD->hide();
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(lblUPD);
    bottom->addStretch(1);
    bbtnUpdate = obase::bottomButton(QStringLiteral("　登　録"), "bbtnUpdate", QString(), pnlClient);
    bbtnClose = obase::bottomButton(QStringLiteral("キャンセル"), "bbtnClose", QString(), pnlClient);
    bottom->addWidget(bbtnUpdate);
    bottom->addWidget(bbtnClose);
    g->addLayout(bottom, row++, 0, 1, 2);

    connect(cbDKBN, &QCheckBox::toggled, this, [this] { cbDKBNClick(); });
    connect(cbJOGAI, &QCheckBox::toggled, this, [this] { stayform::guarded(this, tai::kCaption, [this] { cbJOGAIClick(); }); });
    connect(pdeTDTM, &TStayDateTime::changed, this, [this] { stayform::guarded(this, tai::kCaption, [this] { pdeTDTMChange(); }); });
    connect(bbtnUpdate, &QPushButton::clicked, this, [this] { stayform::guarded(this, tai::kCaption, [this] { bbtnUpdateClick(); }); });
    connect(bbtnClose, &QPushButton::clicked, this, &QDialog::reject);
}

void TFrmInpTai::showEvent(QShowEvent *e)
{
    TFrmOBaseDlg::showEvent(e);
    if (!m_shown) {
        m_shown = true;
        stayform::guarded(this, tai::kCaption, [this] { InitDischargeForm(); });
    }
}

void TFrmInpTai::LoadDischargeDestinations(const QDate &day)
{
    const QSignalBlocker b(cmbZAIKBN);
    cmbZAIKBN->clear();
    for (const stay::TCodeItem &d : tai::LoadDischargeDestinations(S, day))
        cmbZAIKBN->addItem(d.text, d.code);
}

void TFrmInpTai::InitDischargeForm()
{
    if (FintUPD == 1)
        stayform::markCorrection(slblTitle, tai::kCaption);
    S = TTaiState();
    S.FintNTKNO = FintNTKNO;
    if (!tai::LoadDischargeRow(S)) {
        Ui::warn(QStringLiteral("対象データが削除されています。"), tai::kCaption, this);
        bbtnUpdate->setEnabled(false);
        QTimer::singleShot(0, this, &QDialog::reject);
        return;
    }
    const stay::TStretchHeader &h = S.header;
    lblJOGAI->setVisible(S.Fjogai);
    cbDKBN->setChecked(h.row.DKBN == 1);
    lblID->setText(QString::number(h.row.ID));
    lblKANNM->setText(h.NAME);
    lblANKNM->setText(h.KANA);
    lblSEX->setText(stay::SexLabel(h.SEX));
    lblBIRTH->setText(stay::BirthLabel(h.BIRTH));
    lblAGE->setText(h.BIRTH.isValid() ? QString::number(CalcAge(h.BIRTH, GetServerNow())) : QString());
    lblKA->setText(h.KANM);
    lblNDTM->setText(h.stayNYUDTM.toLocalTime().toString(QStringLiteral("yyyy/MM/dd HH:mm")));
    lblGDTM->setText(S.Fndtm.toLocalTime().toString(QStringLiteral("yyyy/MM/dd HH:mm")));
    lblBYO->setText(h.BYONM);
    lblROOM->setText(h.ROOMNM);
    lblBIKO->setText(h.row.BIKO);
    lblBKSYU->setText(stay::KindLabel(S.Fbksyu));
    {
        const QSignalBlocker b(pdeTDTM);
        if (S.FblnUPD) {
            LoadDischargeDestinations(S.Ftdtm.toLocalTime().date());
            pdeTDTM->setValue(S.Ftdtm);
            edtBIKO->setText(S.Fbiko);
            cbDKBN->setChecked(S.Fdkbn == 1);
            stayform::selectCode(cmbZAIKBN, S.Fzaikbn);
        } else {
            const QDateTime now = stay::toMinute(GetServerNow());
            LoadDischargeDestinations(now.date());
            pdeTDTM->setValue(now);
            edtBIKO->setText(h.row.BIKO);
        }
    }
    if (cmbZAIKBN->currentIndex() < 0 && cmbZAIKBN->count() > 0)
        cmbZAIKBN->setCurrentIndex(0);
    cbDKBNClick();
    const bool was = cbJOGAI->isChecked();
    cbJOGAI->setChecked(S.Fjogai);
    if (was == S.Fjogai)
        cbJOGAIClick();
    if (S.Fjogai)
        cmbJRIYU->setCurrentIndex(S.Fjriyu);
    pdeTDTM->lblYobi->setText(stay::WeekdayLetter(pdeTDTM->edtDate->date()));
    lblUPD->setVisible(S.FblnUPD);
    pdeTDTM->edtDate->setFocus();
}

void TFrmInpTai::cbDKBNClick()
{
    cmbZAIKBN->setEnabled(!cbDKBN->isChecked());
}

void TFrmInpTai::cbJOGAIClick()
{
    if (!cbJOGAI->isChecked()) {
        cmbJRIYU->setCurrentIndex(0);
        cmbJRIYU->setEnabled(false);
        return;
    }
    cmbJRIYU->setEnabled(true);
    bool ok = false;
    const int age = lblAGE->text().toInt(&ok);
    const QDateTime t = pdeTDTM->value();
    const int rev = t.isValid() ? GetRevisionIndex(t) : 0;
    cmbJRIYU->setCurrentIndex(stay::DefaultExclusionReason(ok ? age : 99, lblKA->text(), rev, S.FHY2));
}

void TFrmInpTai::pdeTDTMChange()
{
    const QDate day = pdeTDTM->edtDate->date();
    if (!day.isValid())
        return;
    if (S.FYDTESTR.isValid() && day >= S.FYDTESTR && day <= S.FYDTEEND)
        return;
    const int code = stayform::currentCode(cmbZAIKBN);
    const bool had = cmbZAIKBN->currentIndex() >= 0;
    LoadDischargeDestinations(day);
    if (!(had && stayform::selectCode(cmbZAIKBN, code)) && cmbZAIKBN->count() > 0)
        cmbZAIKBN->setCurrentIndex(0);
}

TTaiInput TFrmInpTai::input() const
{
    TTaiInput in;
    in.TDTM = pdeTDTM->value();
    in.DKBN = cbDKBN->isChecked();
    in.hasZAI = cmbZAIKBN->currentIndex() >= 0;
    in.ZAIKBN = stayform::currentCode(cmbZAIKBN);
    in.BIKO = edtBIKO->text();
    in.JOGAI = cbJOGAI->isChecked();
    in.JRIYU = in.JOGAI ? cmbJRIYU->currentIndex() : 0;
    return in;
}

bool TFrmInpTai::ValidateAndLockDischarge()
{
    const stay::TCheck c = tai::ValidateAndLockDischarge(S, input());
    if (!c.ok) {
        if (c.disableRegister)
            bbtnUpdate->setEnabled(false);
        using stay::TField;
        if (c.focus == TField::Date)
            pdeTDTM->edtDate->setFocus();
        else if (c.focus == TField::JRIYU)
            cmbJRIYU->setFocus();
        else if (c.focus == TField::JOGAI)
            cbJOGAI->setFocus();
        else if (c.focus == TField::ZAIKBN)
            cmbZAIKBN->setFocus();
    }
    return c.ok;
}

bool TFrmInpTai::DischargeChanged() const { return tai::DischargeChanged(S, input()); }

bool TFrmInpTai::SaveDischarge() { return tai::SaveDischarge(S, input()); }

void TFrmInpTai::bbtnUpdateClick()
{
    if (!ValidateAndLockDischarge())
        return;
    if (DischargeChanged()) {
        // A failed save keeps the dialog open with what was typed.
        if (!SaveDischarge())
            return;
    } else {
        dmMAIN->ADOCPOST.rollbackQuietly();
    }
    done(QDialog::Accepted);
}
