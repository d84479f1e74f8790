#include "FrmInpTenU.h"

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

TFrmInpTen::TFrmInpTen(QWidget *owner) : TFrmOBaseDlg(owner)
{
    setObjectName(QStringLiteral("FrmInpTen"));
    setTitle(ten::kCaption);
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

    g->addWidget(new QLabel(QStringLiteral("転入日時"), pnlClient), row, 0);
    pdeTDTM = new TStayDateTime(pnlClient);
    pdeTDTM->setObjectName(QStringLiteral("pdeTDTM"));
    g->addWidget(pdeTDTM, row++, 1);
    auto combo = [&](QComboBox *&c, const char *name, const QString &text) {
        g->addWidget(new QLabel(text, pnlClient), row, 0);
        c = new QComboBox(pnlClient);
        c->setObjectName(QString::fromLatin1(name));
        g->addWidget(c, row++, 1);
    };
    combo(cmbKA, "cmbKA", QStringLiteral("診療科"));
    combo(cmbBYO, "cmbBYO", QStringLiteral("病　棟"));
    combo(cmbROOM, "cmbROOM", QStringLiteral("病　室"));
    combo(cmbBKSYU, "cmbBKSYU", QStringLiteral("種　別"));
    cmbBKSYU->addItems(stay::KindNames());
    combo(cmbKAIKBN, "cmbKAIKBN", QStringLiteral("入棟時詳細"));
    cmbKAIKBN->setEnabled(false);
    g->addWidget(new QLabel(QStringLiteral("※入棟時詳細は回復期リハのみの入力です。"), pnlClient), row++, 1);
    cbJOGAI = new QCheckBox(QStringLiteral("評価集計除外患者はチェック"), pnlClient);
    cbJOGAI->setObjectName(QStringLiteral("cbJOGAI"));
    g->addWidget(cbJOGAI, row++, 1);
    combo(cmbJRIYU, "cmbJRIYU", QStringLiteral("除外理由"));
    stayform::fillReasons(cmbJRIYU);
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

    connect(cbJOGAI, &QCheckBox::toggled, this, [this] { stayform::guarded(this, ten::kCaption, [this] { cbJOGAIClick(); }); });
    connect(bbtnUpdate, &QPushButton::clicked, this, [this] { stayform::guarded(this, ten::kCaption, [this] { bbtnUpdateClick(); }); });
    connect(bbtnClose, &QPushButton::clicked, this, &QDialog::reject);
}

void TFrmInpTen::showEvent(QShowEvent *e)
{
    TFrmOBaseDlg::showEvent(e);
    if (!m_shown) {
        m_shown = true;
        stayform::guarded(this, ten::kCaption, [this] { InitTransferForm(); });
    }
}

void TFrmInpTen::InitTransferForm()
{
    if (FintUPD == 1)
        stayform::markCorrection(slblTitle, ten::kCaption);
    S = TTenState();
    S.FintMNTKNO = FintMNTKNO;
    S.FintSNTKNO = FintSNTKNO;
    S.FintSRNO = FintSRNO;
    lblUPD->setVisible(FintSNTKNO != 0);

    cmbKA->clear();
    FaryJOGAI.clear();
    for (const stay::TDeptItem &d : stay::LoadDepartments()) {
        cmbKA->addItem(d.KANM, d.KACD);
        FaryJOGAI << d.JOGAI;
    }
    cmbBYO->clear();
    FaryROOM.clear();
    for (const stay::TWardItem &w : stay::LoadWards()) {
        cmbBYO->addItem(w.BYONM, w.BYOCD);
        FaryROOM << w.rooms;
    }
    cmbKAIKBN->clear();
    cmbKAIKBN->addItem(QString(), 0);
    for (const stay::TCodeItem &k : stay::LoadRehabCategories())
        cmbKAIKBN->addItem(k.text, k.code);
    cmbKAIKBN->setCurrentIndex(0);

    if (!ten::LoadTransferRows(S)) {
        Ui::warn(QStringLiteral("転入元データが削除されています。"), ten::kCaption, this);
        bbtnUpdate->setEnabled(false);
        // ends with Cancel once the event loop runs
        QTimer::singleShot(0, this, &QDialog::reject);
        return;
    }
    const stay::TStretchHeader &h = S.source;
    lblID->setText(QString::number(S.FID));
    lblKANNM->setText(h.NAME);
    lblANKNM->setText(h.KANA);
    lblSEX->setText(stay::SexLabel(h.SEX));
    lblBIRTH->setText(stay::BirthLabel(h.BIRTH));
    lblAGE->setText(h.BIRTH.isValid() ? QString::number(CalcAge(h.BIRTH, GetServerNow())) : QString());
    lblKA->setText(h.KANM);
    lblNDTM->setText(h.stayNYUDTM.toLocalTime().toString(QStringLiteral("yyyy/MM/dd HH:mm")));
    lblGDTM->setText(S.Fgndtm.toLocalTime().toString(QStringLiteral("yyyy/MM/dd HH:mm")));
    lblBYO->setText(h.BYONM);
    lblROOM->setText(h.ROOMNM);
    lblBIKO->setText(h.row.BIKO);
    lblBKSYU->setText(stay::KindLabel(S.Fmbksyu));
    lblJOGAI->setVisible(S.Fmjogai);

    int ka, byo, room, kind;
    if (FintSNTKNO != 0) {
        if (S.sakiLoaded) {
            pdeTDTM->setValue(S.Fndtm);
            edtBIKO->setText(S.Fbiko);
        } else {
            pdeTDTM->setValue(QDateTime());
        }
        ka = S.Fka;
        byo = S.Fbyo;
        room = S.Froom;
        kind = S.Fbksyu;
    } else {
        pdeTDTM->setValue(stay::toMinute(GetServerNow()));
        edtBIKO->setText(h.row.BIKO);
        ka = S.FmKACD;
        byo = S.FmByoCD;
        room = S.FmRoomNo;
        kind = S.Fmbksyu;
    }
    if (FintSNTKNO == 0 || S.sakiLoaded) {
        AddHiddenDepartment(ka);
        AddHiddenWard(byo);
        FillRoomCombo();
        AddHiddenRoom(room);
        cmbBKSYU->setCurrentIndex(kind);
        if (FintSNTKNO != 0 && !stayform::selectCode(cmbKAIKBN, S.Fkaikbn))
            cmbKAIKBN->setCurrentIndex(0);
    }

    if (!m_attached) {
        m_attached = true;
        connect(cmbBYO, &QComboBox::currentIndexChanged, this, [this] { stayform::guarded(this, ten::kCaption, [this] { cmbBYOChange(); }); });
        connect(cmbROOM, &QComboBox::currentIndexChanged, this, [this] { stayform::guarded(this, ten::kCaption, [this] { cmbROOMChange(); }); });
        connect(cmbKA, &QComboBox::currentIndexChanged, this, [this] { stayform::guarded(this, ten::kCaption, [this] { cmbKAChange(); }); });
        connect(cmbBKSYU, &QComboBox::currentIndexChanged, this, [this] { stayform::guarded(this, ten::kCaption, [this] { cmbBKSYUChange(); }); });
    }
    cmbBKSYUChange();
    const bool was = cbJOGAI->isChecked();
    cbJOGAI->setChecked(S.Fjogai);
    if (was == S.Fjogai)
        cbJOGAIClick();
    if (S.Fjogai)
        cmbJRIYU->setCurrentIndex(S.Fjriyu);
    pdeTDTM->edtDate->setFocus();
}

// Selects a stored department, adding it from the master when it is hidden.
void TFrmInpTen::AddHiddenDepartment(int KACD)
{
    const QSignalBlocker b(cmbKA);
    if (stayform::selectCode(cmbKA, KACD))
        return;
    stay::TDeptItem d;
    if (stay::LookupDepartment(KACD, d)) {
        cmbKA->addItem(d.KANM, d.KACD);
        FaryJOGAI << d.JOGAI;
        cmbKA->setCurrentIndex(cmbKA->count() - 1);
    } else {
        Ui::warn(QStringLiteral("登録時の診療科が存在しません。ご確認ください。"), ten::kCaption, this);
        cmbKA->setCurrentIndex(cmbKA->count() > 0 ? 0 : -1);
    }
}

void TFrmInpTen::AddHiddenWard(int BYOCD)
{
    const QSignalBlocker b(cmbBYO);
    if (stayform::selectCode(cmbBYO, BYOCD))
        return;
    stay::TWardItem w;
    if (stay::LookupWard(BYOCD, w)) {
        cmbBYO->addItem(w.BYONM, w.BYOCD);
        FaryROOM << w.rooms;
        cmbBYO->setCurrentIndex(cmbBYO->count() - 1);
    } else {
        Ui::warn(QStringLiteral("登録時の病棟が存在しません。ご確認ください。"), ten::kCaption, this);
        cmbBYO->setCurrentIndex(cmbBYO->count() > 0 ? 0 : -1);
    }
}

void TFrmInpTen::AddHiddenRoom(int ROOMNO)
{
    const QSignalBlocker b(cmbROOM);
    if (stayform::selectCode(cmbROOM, ROOMNO))
        return;
    const int wi = cmbBYO->currentIndex();
    QString nm;
    int kind = 0;
    if (wi >= 0 && stay::LookupRoom(stayform::currentCode(cmbBYO), ROOMNO, nm, kind)) {
        FaryROOM[wi].ROOMNO << ROOMNO;
        FaryROOM[wi].ROOMNM << nm;
        FaryROOM[wi].BKSYU << kind;
        cmbROOM->addItem(nm, ROOMNO);
        cmbROOM->setCurrentIndex(cmbROOM->count() - 1);
    } else {
        Ui::warn(QStringLiteral("登録時の病室が存在しません。ご確認ください。"), ten::kCaption, this);
        cmbROOM->setCurrentIndex(cmbROOM->count() > 0 ? 0 : -1);
    }
}

void TFrmInpTen::FillRoomCombo()
{
    const QSignalBlocker b(cmbROOM);
    cmbROOM->clear();
    const int wi = cmbBYO->currentIndex();
    if (wi < 0 || wi >= FaryROOM.size())
        return;
    const TRoom &r = FaryROOM[wi];
    for (int i = 0; i < r.ROOMNO.size(); ++i)
        cmbROOM->addItem(r.ROOMNM[i], r.ROOMNO[i]);
}

void TFrmInpTen::cmbBYOChange()
{
    FillRoomCombo();
    if (cmbROOM->count() > 0) {
        {
            const QSignalBlocker b(cmbROOM);
            cmbROOM->setCurrentIndex(0);
        }
        cmbROOMChange();
    }
}

void TFrmInpTen::cmbROOMChange()
{
    const int wi = cmbBYO->currentIndex();
    const int ri = cmbROOM->currentIndex();
    if (wi < 0 || ri < 0 || ri >= FaryROOM[wi].BKSYU.size())
        return;
    {
        const QSignalBlocker b(cmbBKSYU);
        cmbBKSYU->setCurrentIndex(FaryROOM[wi].BKSYU[ri]);
    }
    cmbBKSYUChange();
}

void TFrmInpTen::cmbBKSYUChange()
{
    cmbKAIKBN->setEnabled(ten::CategoryApplies(S, cmbBKSYU->currentIndex()));
    cmbKAChange();
}

void TFrmInpTen::cmbKAChange()
{
    const int k = cmbBKSYU->currentIndex();
    const int i = cmbKA->currentIndex();
    cbJOGAI->setChecked(k != 1 && k != 2 && i >= 0 && i < FaryJOGAI.size() && FaryJOGAI[i] == 1);
}

void TFrmInpTen::cbJOGAIClick()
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
    cmbJRIYU->setCurrentIndex(stay::DefaultExclusionReason(ok ? age : 99, cmbKA->currentText(), rev, S.FHY2));
}

TTenInput TFrmInpTen::input() const
{
    TTenInput in;
    in.TDTM = pdeTDTM->value();
    in.hasKA = cmbKA->currentIndex() >= 0;
    in.KACD = stayform::currentCode(cmbKA);
    in.KANM = cmbKA->currentText();
    in.hasBYO = cmbBYO->currentIndex() >= 0;
    in.BYOCD = stayform::currentCode(cmbBYO);
    in.hasROOM = cmbROOM->currentIndex() >= 0;
    in.ROOMNO = stayform::currentCode(cmbROOM);
    in.BKSYU = cmbBKSYU->currentIndex();
    in.JOGAI = cbJOGAI->isChecked();
    in.JRIYU = in.JOGAI ? cmbJRIYU->currentIndex() : 0;
    in.BIKO = edtBIKO->text();
    in.kaiEnabled = cmbKAIKBN->isEnabled();
    in.KAIKBN = stayform::currentCode(cmbKAIKBN);
    return in;
}

bool TFrmInpTen::ValidateAndLockTransfer()
{
    const stay::TCheck c = ten::ValidateAndLockTransfer(S, input());
    if (!c.ok) {
        if (c.disableRegister)
            bbtnUpdate->setEnabled(false);
        using stay::TField;
        QWidget *w = nullptr;
        switch (c.focus) {
        case TField::Date: w = pdeTDTM->edtDate; break;
        case TField::KA: w = cmbKA; break;
        case TField::BYO: w = cmbBYO; break;
        case TField::ROOM: w = cmbROOM; break;
        case TField::BKSYU: w = cmbBKSYU; break;
        case TField::JRIYU: w = cmbJRIYU; break;
        case TField::JOGAI: w = cbJOGAI; break;
        default: break;
        }
        if (w)
            w->setFocus();
    }
    return c.ok;
}

bool TFrmInpTen::TransferChanged() const { return ten::TransferChanged(S, input()); }

bool TFrmInpTen::SaveTransfer()
{
    if (!ten::SaveTransfer(S, input()))
        return false;
    FintSNTKNO = S.FintSNTKNO;
    FintSRNO = S.FintSRNO;
    return true;
}

void TFrmInpTen::bbtnUpdateClick()
{
    if (!ValidateAndLockTransfer())
        return;
    if (TransferChanged()) {
        // A failed save keeps the dialog open with what was typed.
        if (!SaveTransfer())
            return;
    } else {
        dmMAIN->ADOCPOST.rollbackQuietly();
    }
    done(QDialog::Accepted);
}
