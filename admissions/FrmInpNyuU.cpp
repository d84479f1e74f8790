/*
 * Admission entry dialog: the patient number with its looked-up details, admission date-time,
 * department with the evaluation-exclusion controls, ward, room, kind, rehab detail, remarks and
 * an emergency-transport box. On the first show InitAdmissionForm loads the masters into the
 * combos, keeping arrays that run parallel to them (FaryJOGAI per department, FaryROOM per ward),
 * fills the fields from the stored row or from defaults, and only then attaches the combo change
 * handlers. Once attached, the changes cascade: ward refills rooms, the room sets the kind, the
 * kind enables the rehab detail and emergency box and redoes the department's exclusion tick.
 * Registering hands the validate-and-lock, changed and save steps to the nyu store, all working on
 * S and input().
 */
#include "FrmInpNyuU.h"

#include "CommonU.h"
#include "EvalRulesU.h"
#include "FrmSrcKanjaU.h"
#include "PatientNumberU.h"
#include "ui/Ui.h"
#include "widgets/NumberEdit.h"
#include "widgets/plDateEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>


// Handlers connected here are the ones needed during setup; the combo handlers wait for
// attachHandlers. Each handler runs inside stayform::guarded with the dialog's caption.
TFrmInpNyu::TFrmInpNyu(QWidget *owner) : TFrmOBaseDlg(owner)
{
    setObjectName(QStringLiteral("FrmInpNyu"));
    setTitle(nyu::kCaption);
    stayform::TStayGrid g(pnlClient);
    g.caption(QStringLiteral("患者番号"));
    nedtID = PatientNumberEdit(pnlClient);
    sbSrc = PatientSearchButton(pnlClient, "sbSrc");
    lblSts = stayform::namedLabel(pnlClient, "lblSts");
    lblSts->setText(QStringLiteral("現在入院中です"));
    lblSts->setStyleSheet(QStringLiteral("color: red"));
    // Shown later by nedtIDExit only when the patient already has an open stay.
    lblSts->hide();
    auto *idBox = new QHBoxLayout;
    idBox->addWidget(nedtID);
    idBox->addWidget(sbSrc);
    idBox->addWidget(lblSts);
    idBox->addStretch(1);
    g.add(idBox);

    lblKANNM = stayform::namedLabel(pnlClient, "lblKANNM");
    lblANKNM = stayform::namedLabel(pnlClient, "lblANKNM");
    lblSEX = stayform::namedLabel(pnlClient, "lblSEX");
    lblBIRTH = stayform::namedLabel(pnlClient, "lblBIRTH");
    lblAGE = stayform::namedLabel(pnlClient, "lblAGE");
    lblPOSTCD = stayform::namedLabel(pnlClient, "lblPOSTCD");
    lblADR1 = stayform::namedLabel(pnlClient, "lblADR1");
    lblADR2 = stayform::namedLabel(pnlClient, "lblADR2");
    lblTEL = stayform::namedLabel(pnlClient, "lblTEL");
    lblFAX = stayform::namedLabel(pnlClient, "lblFAX");
    lblKEITAI = stayform::namedLabel(pnlClient, "lblKEITAI");
    lblMAIL = stayform::namedLabel(pnlClient, "lblMAIL");
    lblBIKO = stayform::namedLabel(pnlClient, "lblBIKO");
    auto line = [&](const QString &text, std::initializer_list<QWidget *> ws) {
        g.caption(text);
        auto *b = new QHBoxLayout;
        for (QWidget *w : ws)
            b->addWidget(w);
        b->addStretch(1);
        g.add(b);
    };
    auto *lblAgeUnit = new QLabel(QStringLiteral("才"), pnlClient);
    line(QStringLiteral("患者氏名"), {lblANKNM, lblKANNM, lblSEX});
    line(QStringLiteral("生年月日"), {lblBIRTH, lblAGE, lblAgeUnit});
    auto *lblPost = new QLabel(QStringLiteral("〒"), pnlClient);
    line(QStringLiteral("住　所"), {lblPost, lblPOSTCD, lblADR1, lblADR2});
    auto *t1 = new QLabel(QStringLiteral("TEL"), pnlClient);
    auto *t2 = new QLabel(QStringLiteral("FAX"), pnlClient);
    auto *t3 = new QLabel(QStringLiteral("携帯"), pnlClient);
    auto *t4 = new QLabel(QStringLiteral("Mail"), pnlClient);
    line(QStringLiteral("連絡先"), {t1, lblTEL, t2, lblFAX, t3, lblKEITAI, t4, lblMAIL});
    line(QStringLiteral("備考"), {lblBIKO});

    pdeNDTM = new TStayDateTime(pnlClient);
    pdeNDTM->setObjectName(QStringLiteral("pdeNDTM"));
    g.add(QStringLiteral("入院日時"), pdeNDTM);

    cmbKA = g.combo("cmbKA", QStringLiteral("診療科"));
    g.exclusion(cbJOGAI, cmbJRIYU);
    cmbBYO = g.combo("cmbBYO", QStringLiteral("病　棟"));
    cmbROOM = g.combo("cmbROOM", QStringLiteral("病　室"));
    edtBIKO = g.remarks();
    cmbBKSYU = g.combo("cmbBKSYU", QStringLiteral("種　別"));
    // The kind combo's index is itself the kind code: input() and cmbROOMChange use currentIndex
    // as BKSYU, so KindNames must list the kinds in code order.
    cmbBKSYU->addItems(stay::KindNames());
    cmbKAIKBN = g.combo("cmbKAIKBN", QStringLiteral("入棟時詳細"));
    g.add(new QLabel(QStringLiteral("※入棟時詳細は回復期リハのみの入力です。"), pnlClient));
    cbKHKBN = new QCheckBox(QStringLiteral("救急搬送患者はチェック"), pnlClient);
    cbKHKBN->setObjectName(QStringLiteral("cbKHKBN"));
    g.add(cbKHKBN);
    g.buttons(lblUPD, bbtnUpdate, bbtnClose);

    connect(nedtID, &TNumberEdit::exited, this, [this] { stayform::guarded(this, nyu::kCaption, [this] { nedtIDExit(); }); });
    connect(sbSrc, &QToolButton::clicked, this, [this] { stayform::guarded(this, nyu::kCaption, [this] { sbSrcClick(); }); });
    connect(pdeNDTM, &TStayDateTime::changed, this, [this] { stayform::guarded(this, nyu::kCaption, [this] { pdeNDTMChange(); }); });
    connect(cbJOGAI, &QCheckBox::toggled, this, [this] { stayform::guarded(this, nyu::kCaption, [this] { cbJOGAIClick(); }); });
    connect(bbtnUpdate, &QPushButton::clicked, this, [this] { stayform::guarded(this, nyu::kCaption, [this] { bbtnUpdateClick(); }); });
    // Closing rejects the dialog without saving.
    connect(bbtnClose, &QPushButton::clicked, this, &QDialog::reject);
}

void TFrmInpNyu::showEvent(QShowEvent *e)
{
    TFrmOBaseDlg::showEvent(e);
    // m_shown makes the form initialise only on the first show.
    if (!m_shown) {
        m_shown = true;
        stayform::guarded(this, nyu::kCaption, [this] { InitAdmissionForm(); });
    }
}

void TFrmInpNyu::attachHandlers()
{
    // InitAdmissionForm is the only caller; when it returns early after a data mismatch, these
    // handlers are never attached.
    if (m_attached)
        return;
    m_attached = true;
    connect(cmbBYO, &QComboBox::currentIndexChanged, this, [this] { stayform::guarded(this, nyu::kCaption, [this] { cmbBYOChange(); }); });
    connect(cmbROOM, &QComboBox::currentIndexChanged, this, [this] { stayform::guarded(this, nyu::kCaption, [this] { cmbROOMChange(); }); });
    connect(cmbKA, &QComboBox::currentIndexChanged, this, [this] { stayform::guarded(this, nyu::kCaption, [this] { cmbKAChange(); }); });
    connect(cmbBKSYU, &QComboBox::currentIndexChanged, this, [this] { stayform::guarded(this, nyu::kCaption, [this] { cmbBKSYUChange(); }); });
}

void TFrmInpNyu::InitAdmissionForm()
{
    // The state is reset on each initialisation, then given the row number to correct (0 for a new
    // admission).
    S = TNyuState();
    S.FintKNO = FintKNO;
    if (FintUPD == 1)
        stayform::markCorrection(slblTitle, nyu::kCaption);
    nyu::ReadSettings(S);
    cmbKAIKBN->clear();
    // The blank first item with code 0 lets the rehab detail stay empty and is the value the form
    // falls back to.
    cmbKAIKBN->addItem(QString(), 0);
    for (const stay::TCodeItem &k : stay::LoadRehabCategories())
        cmbKAIKBN->addItem(k.text, k.code);
    lblUPD->setVisible(FintKNO != 0);

    cmbKA->clear();
    FaryJOGAI.clear();
    // FaryJOGAI[i] is the exclusion flag of cmbKA item i; both lists grow together, including for
    // a department appended below.
    for (const stay::TDeptItem &d : stay::LoadDepartments()) {
        cmbKA->addItem(d.KANM, d.KACD);
        FaryJOGAI << d.JOGAI;
    }
    cmbBYO->clear();
    FaryROOM.clear();
    // FaryROOM[i] holds the rooms of cmbBYO item i, kept in step the same way.
    for (const stay::TWardItem &w : stay::LoadWards()) {
        cmbBYO->addItem(w.BYONM, w.BYOCD);
        FaryROOM << w.rooms;
    }
    cmbKAIKBN->setCurrentIndex(0);

    if (FintKNO != 0) {
        // When the stored row cannot be loaded, the form warns, disables registering and stops
        // here, leaving the remaining fields and the combo handlers unset.
        if (!nyu::LoadAdmissionRow(S)) {
            Ui::warn(QStringLiteral("データ矛盾が発生しました。終了してください。"), nyu::kCaption, this);
            bbtnUpdate->setEnabled(false);
            return;
        }
        nedtID->setValue(S.FID);
        pdeNDTM->setValue(S.Fndtm);
        edtBIKO->setText(S.Fbiko);
        // A stored department missing from the loaded list is looked up on its own and appended,
        // so a correction still shows it; when it cannot be found the user is warned and the combo
        // stays where selectCode left it.
        if (!stayform::selectCode(cmbKA, S.Fka)) {
            stay::TDeptItem d;
            if (stay::LookupDepartment(S.Fka, d)) {
                cmbKA->addItem(d.KANM, d.KACD);
                FaryJOGAI << d.JOGAI;
                cmbKA->setCurrentIndex(cmbKA->count() - 1);
            } else {
                Ui::warn(QStringLiteral("登録時の診療科が存在しません。ご確認ください。"), nyu::kCaption, this);
            }
        }
        if (!stayform::selectCode(cmbBYO, S.Fbyo)) {
            stay::TWardItem w;
            if (stay::LookupWard(S.Fbyo, w)) {
                cmbBYO->addItem(w.BYONM, w.BYOCD);
                FaryROOM << w.rooms;
                cmbBYO->setCurrentIndex(cmbBYO->count() - 1);
            } else {
                Ui::warn(QStringLiteral("登録時の病棟が存在しません。ご確認ください。"), nyu::kCaption, this);
            }
        }
        // Rooms are filled by hand because the ward's change handler is not attached yet.
        cmbROOM->clear();
        const int wi = cmbBYO->currentIndex();
        if (wi >= 0) {
            const TRoom &r = FaryROOM[wi];
            for (int i = 0; i < r.ROOMNO.size(); ++i)
                cmbROOM->addItem(r.ROOMNM[i], r.ROOMNO[i]);
            if (!stayform::selectCode(cmbROOM, S.Froom)) {
                QString nm;
                int kind = 0;
                if (stay::LookupRoom(S.Fbyo, S.Froom, nm, kind)) {
                    // The appended room goes into all three lists of its ward, so cmbROOMChange
                    // can still find its kind by index.
                    FaryROOM[wi].ROOMNO << S.Froom;
                    FaryROOM[wi].ROOMNM << nm;
                    FaryROOM[wi].BKSYU << kind;
                    cmbROOM->addItem(nm, S.Froom);
                    cmbROOM->setCurrentIndex(cmbROOM->count() - 1);
                } else {
                    Ui::warn(QStringLiteral("登録時の病室が存在しません。ご確認ください。"), nyu::kCaption, this);
                    cmbROOM->setCurrentIndex(-1);
                }
            }
        }
        cmbBKSYU->setCurrentIndex(S.Fbksyu);
        // Called directly since the kind's change handler is not attached yet; it enables or
        // disables the rehab detail and emergency box and redoes the exclusion tick.
        cmbBKSYUChange();
        // Only for kind 4 the stored rehab detail is selected, falling back to the blank item when
        // its code is not listed.
        if (S.Fbksyu == 4 && !stayform::selectCode(cmbKAIKBN, S.Fkaikbn))
            cmbKAIKBN->setCurrentIndex(0);
        else if (S.Fbksyu == 4)
            stayform::selectCode(cmbKAIKBN, S.Fkaikbn);
        cbKHKBN->setChecked(S.FKHKBN);
    } else {
        nedtID->setValue(0);
        // A new admission defaults to today at 10:00, the first department and the first ward,
        // with their handlers run by hand.
        pdeNDTM->setValue(QDateTime(QDate::currentDate(), QTime(10, 0)));
        if (cmbKA->count() > 0) {
            cmbKA->setCurrentIndex(0);
            cmbKAChange();
        }
        if (cmbBYO->count() > 0) {
            cmbBYO->setCurrentIndex(0);
            cmbBYOChange();
        }
        cmbBKSYUChange();
        cbKHKBN->setChecked(false);
    }
    // Refreshes the patient labels and age for the ID set above.
    nedtIDExit();
    attachHandlers();
    // setChecked emits toggled only when the state changes, so when the stored value equals the
    // current one cbJOGAIClick is called by hand; either way it runs for the final state.
    const bool was = cbJOGAI->isChecked();
    cbJOGAI->setChecked(S.Fjogai);
    if (was == S.Fjogai)
        cbJOGAIClick();
    // The exclusion reason is restored only when the row is excluded.
    if (S.Fjogai)
        cmbJRIYU->setCurrentIndex(S.Fjriyu);
    nedtID->setFocus();
}

void TFrmInpNyu::nedtIDExit()
{
    stay::TPatient p;
    // An unknown ID clears every patient label and FBirth, which also stops the age from being
    // worked out.
    if (!stay::LoadPatient(nedtID->value(), p)) {
        for (QLabel *l : {lblKANNM, lblANKNM, lblSEX, lblBIRTH, lblAGE, lblPOSTCD, lblADR1, lblADR2, lblTEL, lblFAX,
                          lblKEITAI, lblMAIL, lblBIKO})
            l->clear();
        FBirth = QDateTime();
        lblSts->hide();
    } else {
        lblANKNM->setText(p.KANA);
        lblKANNM->setText(p.NAME);
        // SEX 0 shows as male, any other value as female.
        lblSEX->setText(p.SEX != 0 ? QStringLiteral("女性") : QStringLiteral("男性"));
        lblBIRTH->setText(stay::BirthLabel(p.BIRTH));
        FBirth = p.BIRTH;
        ShowAge();
        lblPOSTCD->setText(p.POSTCD);
        lblADR1->setText(p.ADR1);
        lblADR2->setText(p.ADR2);
        lblTEL->setText(p.TEL);
        lblFAX->setText(p.FAX);
        lblKEITAI->setText(p.KEITAI);
        lblBIKO->setText(p.BIKO);
        lblMAIL->setText(p.MAIL);
        lblSts->setVisible(PatientHasOpenStay(p.ID));
    }
    // An unreadable age (blank label) counts as 99, so it never switches the department. Example:
    // age "12" with S.FSKACD non-zero selects that department and redoes the exclusion tick; age
    // "15" or blank leaves the department.
    bool ok = false;
    const int age = lblAGE->text().toInt(&ok);
    if (S.FSKACD != 0 && (ok ? age : 99) < 15 && stayform::selectCode(cmbKA, S.FSKACD))
        cmbKAChange();
}

void TFrmInpNyu::sbSrcClick()
{
    int id = 0;
    // A cancelled search leaves the ID as it was.
    if (ChoosePatient(this, id)) {
        nedtID->setValue(id);
        nedtIDExit();
    }
}

// The age is taken at the admission date-time, not today; it is blank while either date is
// invalid.
void TFrmInpNyu::ShowAge()
{
    const QDateTime t = pdeNDTM->value();
    if (!t.isValid() || !FBirth.isValid()) {
        lblAGE->clear();
        return;
    }
    lblAGE->setText(QString::number(CalcAge(FBirth, t)));
}

void TFrmInpNyu::pdeNDTMChange()
{
    if (FBirth.isValid())
        ShowAge();
}

// Ticks the exclusion box only when the selected department's flag is 1 and the kind is neither 1
// nor 2, and clears it in every other case. Example: kind 0 with a flagged department ticks it;
// kind 2 clears it even for a flagged department.
void TFrmInpNyu::cmbKAChange()
{
    const int k = cmbBKSYU->currentIndex();
    const int i = cmbKA->currentIndex();
    const bool tick = k != 1 && k != 2 && i >= 0 && i < FaryJOGAI.size() && FaryJOGAI[i] == 1;
    cbJOGAI->setChecked(tick);
}

void TFrmInpNyu::cbJOGAIClick()
{
    // Passes the age text, department name, admission date-time and S.FHY2 to the shared exclusion
    // rule.
    stayform::ExclusionClick(cbJOGAI, cmbJRIYU, lblAGE->text(), cmbKA->currentText(), pdeNDTM->value(), S.FHY2);
}

void TFrmInpNyu::cmbBKSYUChange()
{
    const int k = cmbBKSYU->currentIndex();
    // The rehab detail is only for kind 4; the emergency box is only for kind 0 and is cleared and
    // disabled for every other kind.
    cmbKAIKBN->setEnabled(k == 4);
    cmbKAChange();
    if (k != 0) {
        cbKHKBN->setChecked(false);
        cbKHKBN->setEnabled(false);
    } else {
        cbKHKBN->setEnabled(true);
    }
}

void TFrmInpNyu::cmbBYOChange()
{
    // The room combo's signals are blocked while it is refilled, so cmbROOMChange runs once, by
    // hand, for the first room instead of on every item. A ward with no rooms leaves the room
    // combo empty and the kind unchanged.
    const QSignalBlocker b(cmbROOM);
    cmbROOM->clear();
    const int wi = cmbBYO->currentIndex();
    if (wi < 0 || wi >= FaryROOM.size())
        return;
    const TRoom &r = FaryROOM[wi];
    for (int i = 0; i < r.ROOMNO.size(); ++i)
        cmbROOM->addItem(r.ROOMNM[i], r.ROOMNO[i]);
    if (cmbROOM->count() > 0) {
        cmbROOM->setCurrentIndex(0);
        cmbROOMChange();
    }
}

void TFrmInpNyu::cmbROOMChange()
{
    const int wi = cmbBYO->currentIndex();
    const int ri = cmbROOM->currentIndex();
    // A room with no kind entry at index ri leaves the kind as it is.
    if (wi < 0 || ri < 0 || ri >= FaryROOM[wi].BKSYU.size())
        return;
    // The kind combo's signal is blocked so cmbBKSYUChange runs exactly once, by the direct call
    // below.
    const QSignalBlocker b(cmbBKSYU);
    cmbBKSYU->setCurrentIndex(FaryROOM[wi].BKSYU[ri]);
    cmbBKSYUChange();
}

TNyuInput TFrmInpNyu::input() const
{
    TNyuInput in;
    in.ID = nedtID->value();
    in.NYUDTM = pdeNDTM->value();
    // The has flags tell the store whether a combo has a selection at all, apart from the code
    // read from it.
    in.hasKA = cmbKA->currentIndex() >= 0;
    in.KACD = stayform::currentCode(cmbKA);
    in.KANM = cmbKA->currentText();
    in.hasBYO = cmbBYO->currentIndex() >= 0;
    in.BYOCD = stayform::currentCode(cmbBYO);
    in.hasROOM = cmbROOM->currentIndex() >= 0;
    in.ROOMNO = stayform::currentCode(cmbROOM);
    in.JOGAI = cbJOGAI->isChecked();
    // The reason is 0 whenever the row is not excluded.
    in.JRIYU = in.JOGAI ? cmbJRIYU->currentIndex() : 0;
    in.BIKO = edtBIKO->text();
    in.BKSYU = cmbBKSYU->currentIndex();
    in.KAIKBN = stayform::currentCode(cmbKAIKBN);
    in.KHKBN = cbKHKBN->isChecked();
    return in;
}

void TFrmInpNyu::focusField(stay::TField f)
{
    using stay::TField;
    QWidget *w = nullptr;
    switch (f) {
    case TField::ID: w = nedtID; break;
    case TField::Date: w = pdeNDTM->edtDate; break;
    case TField::KA: w = cmbKA; break;
    case TField::BYO: w = cmbBYO; break;
    case TField::ROOM: w = cmbROOM; break;
    case TField::BKSYU: w = cmbBKSYU; break;
    case TField::JRIYU: w = cmbJRIYU; break;
    case TField::JOGAI: w = cbJOGAI; break;
    // Fields not listed here leave the focus where it is.
    default: break;
    }
    if (w)
        w->setFocus();
}

bool TFrmInpNyu::ValidateAndLockAdmission()
{
    const stay::TCheck c = nyu::ValidateAndLockAdmission(S, input());
    // On failure registering is disabled when the store asks for it, and the focus goes to the
    // field it names.
    if (!c.ok) {
        if (c.disableRegister)
            bbtnUpdate->setEnabled(false);
        focusField(c.focus);
    }
    return c.ok;
}

bool TFrmInpNyu::AdmissionChanged() const { return nyu::AdmissionChanged(S, input()); }

bool TFrmInpNyu::SaveAdmission()
{
    if (!nyu::SaveAdmission(S, input()))
        return false;
    // On success FintKNO takes the row number the store wrote, which is the dialog's output.
    FintKNO = S.FintKNO;
    return true;
}

bool TFrmInpNyu::CheckRoomForAdmission() const { return nyu::CheckRoomForAdmission(input()); }

bool TFrmInpNyu::PatientHasOpenStay(int ID) const { return nyu::PatientHasOpenStay(ID); }

void TFrmInpNyu::bbtnUpdateClick()
{
    // Hands the three steps to stayform::Register, which decides when each one runs.
    stayform::Register(
        this, [this] { return ValidateAndLockAdmission(); }, [this] { return AdmissionChanged(); },
        [this] { return SaveAdmission(); });
}
