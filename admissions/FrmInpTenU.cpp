/*
 * Runs the transfer dialog. The constructor lays out the widgets through stayform::TStayGrid, and
 * the first show loads the master lists and the stored rows into S. Later edits cascade from ward
 * to room to kind, and then to the category and exclusion controls. FaryJOGAI runs parallel to the
 * department combo and FaryROOM to the ward combo, so an item added to one must be added to the
 * other at the same index. Registration reads the widgets into a TTenInput and hands
 * validate-and-lock, change check and save to stayform::Register, and the handlers other than
 * Close run inside stayform::guarded with the dialog caption.
 */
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

// Only the exclusion box and the two buttons are wired here; the combo signals are connected after
// the first load, so filling the combos does not start the cascade.
TFrmInpTen::TFrmInpTen(QWidget *owner) : TFrmOBaseDlg(owner)
{
    setObjectName(QStringLiteral("FrmInpTen"));
    setTitle(ten::kCaption);
    stayform::TStayGrid g(pnlClient);
    stretch = g.stretchLabels();

    pdeTDTM = new TStayDateTime(pnlClient);
    pdeTDTM->setObjectName(QStringLiteral("pdeTDTM"));
    g.add(QStringLiteral("転入日時"), pdeTDTM);
    cmbKA = g.combo("cmbKA", QStringLiteral("診療科"));
    cmbBYO = g.combo("cmbBYO", QStringLiteral("病　棟"));
    cmbROOM = g.combo("cmbROOM", QStringLiteral("病　室"));
    cmbBKSYU = g.combo("cmbBKSYU", QStringLiteral("種　別"));
    cmbBKSYU->addItems(stay::KindNames());
    cmbKAIKBN = g.combo("cmbKAIKBN", QStringLiteral("入棟時詳細"));
    cmbKAIKBN->setEnabled(false);
    g.add(new QLabel(QStringLiteral("※入棟時詳細は回復期リハのみの入力です。"), pnlClient));
    g.exclusion(cbJOGAI, cmbJRIYU);
    edtBIKO = g.remarks();

    g.buttons(lblUPD, bbtnUpdate, bbtnClose);

    connect(cbJOGAI, &QCheckBox::toggled, this, [this] { stayform::guarded(this, ten::kCaption, [this] { cbJOGAIClick(); }); });
    connect(bbtnUpdate, &QPushButton::clicked, this, [this] { stayform::guarded(this, ten::kCaption, [this] { bbtnUpdateClick(); }); });
    connect(bbtnClose, &QPushButton::clicked, this, &QDialog::reject);
}

// m_shown limits initialisation to the first show, so a later show does not reload the form and
// overwrite edits.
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
    // Only a FintUPD of 1 marks the title as a correction.
    if (FintUPD == 1)
        stayform::markCorrection(slblTitle, ten::kCaption);
    // S is reset before the keys are copied in, so nothing from an earlier load survives.
    S = TTenState();
    S.FintMNTKNO = FintMNTKNO;
    S.FintSNTKNO = FintSNTKNO;
    S.FintSRNO = FintSRNO;
    // A nonzero FintSNTKNO means an existing transfer row is being corrected; the same test
    // chooses between stored and default values below.
    lblUPD->setVisible(FintSNTKNO != 0);

    cmbKA->clear();
    FaryJOGAI.clear();
    // Each department appends its exclusion flag to FaryJOGAI, so index i of the combo and of the
    // list describe the same department.
    for (const stay::TDeptItem &d : stay::LoadDepartments()) {
        cmbKA->addItem(d.KANM, d.KACD);
        FaryJOGAI << d.JOGAI;
    }
    cmbBYO->clear();
    FaryROOM.clear();
    // Likewise each ward's rooms go into FaryROOM at the ward's combo index, which FillRoomCombo
    // and cmbROOMChange rely on.
    for (const stay::TWardItem &w : stay::LoadWards()) {
        cmbBYO->addItem(w.BYONM, w.BYOCD);
        FaryROOM << w.rooms;
    }
    cmbKAIKBN->clear();
    // A blank first entry with code 0 is the fallback when a stored category code is not in the
    // list.
    cmbKAIKBN->addItem(QString(), 0);
    for (const stay::TCodeItem &k : stay::LoadRehabCategories())
        cmbKAIKBN->addItem(k.text, k.code);
    cmbKAIKBN->setCurrentIndex(0);

    // Without the source rows there is nothing to transfer from, so the update button is disabled
    // and the rest of the load is skipped.
    if (!ten::LoadTransferRows(S)) {
        Ui::warn(QStringLiteral("転入元データが削除されています。"), ten::kCaption, this);
        bbtnUpdate->setEnabled(false);
        // ends with Cancel once the event loop runs
        QTimer::singleShot(0, this, &QDialog::reject);
        return;
    }
    const stay::TStretchHeader &h = S.source;
    stretch.show(h, S.FID, S.Fgndtm, S.Fmbksyu, S.Fmjogai);

    int ka, byo, room, kind;
    // In a correction, stored values are shown only when the target row was loaded; otherwise the
    // date is blanked and the test below leaves the selections at the master-list defaults.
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
        // In a new transfer, the server clock passed through stay::toMinute is proposed, together
        // with the remarks and codes of the current stretch.
        pdeTDTM->setValue(stay::toMinute(GetServerNow()));
        edtBIKO->setText(h.row.BIKO);
        ka = S.FmKACD;
        byo = S.FmByoCD;
        room = S.FmRoomNo;
        kind = S.Fmbksyu;
    }
    // The ward must be selected before FillRoomCombo and the room lookup, because rooms come from
    // the selected ward's FaryROOM entry; the kind is then set directly rather than derived from
    // the room.
    if (FintSNTKNO == 0 || S.sakiLoaded) {
        AddHiddenDepartment(ka);
        AddHiddenWard(byo);
        FillRoomCombo();
        AddHiddenRoom(room);
        cmbBKSYU->setCurrentIndex(kind);
        // The category is restored only for a correction, and a stored code that is not found
        // falls back to the blank entry.
        if (FintSNTKNO != 0 && !stayform::selectCode(cmbKAIKBN, S.Fkaikbn))
            cmbKAIKBN->setCurrentIndex(0);
    }

    // m_attached keeps a repeated InitTransferForm from connecting the same signals again, which
    // would run each handler twice per change.
    if (!m_attached) {
        m_attached = true;
        connect(cmbBYO, &QComboBox::currentIndexChanged, this, [this] { stayform::guarded(this, ten::kCaption, [this] { cmbBYOChange(); }); });
        connect(cmbROOM, &QComboBox::currentIndexChanged, this, [this] { stayform::guarded(this, ten::kCaption, [this] { cmbROOMChange(); }); });
        connect(cmbKA, &QComboBox::currentIndexChanged, this, [this] { stayform::guarded(this, ten::kCaption, [this] { cmbKAChange(); }); });
        connect(cmbBKSYU, &QComboBox::currentIndexChanged, this, [this] { stayform::guarded(this, ten::kCaption, [this] { cmbBKSYUChange(); }); });
    }
    // The values above were set without signals, so the end of the cascade is run once by hand: it
    // enables the category box for the kind and sets exclusion from the department.
    cmbBKSYUChange();
    // toggled fires only on a real change, so when the stored flag equals the current state
    // cbJOGAIClick is called directly; either way it runs once for the stored value.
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
    // Signals are blocked so that selecting or appending does not run cmbKAChange partway through
    // the load.
    const QSignalBlocker b(cmbKA);
    if (stayform::selectCode(cmbKA, KACD))
        return;
    // A code missing from the active list is looked up in the master and appended to both cmbKA
    // and FaryJOGAI, keeping the two index-aligned.
    stay::TDeptItem d;
    if (stay::LookupDepartment(KACD, d)) {
        cmbKA->addItem(d.KANM, d.KACD);
        FaryJOGAI << d.JOGAI;
        cmbKA->setCurrentIndex(cmbKA->count() - 1);
    } else {
        // When even the master lacks the code, the first department is selected, or none (-1) if
        // the list is empty.
        Ui::warn(QStringLiteral("登録時の診療科が存在しません。ご確認ください。"), ten::kCaption, this);
        cmbKA->setCurrentIndex(cmbKA->count() > 0 ? 0 : -1);
    }
}

// Follows the same pattern as AddHiddenDepartment, appending the ward's rooms to FaryROOM so that
// the new ward index finds them.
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
    // A missing room is added to the selected ward's entry in all three parallel lists (ROOMNO,
    // ROOMNM, BKSYU), so cmbROOMChange can read its kind at the new index.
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

// Signals stay blocked during the rebuild, so each caller decides whether to run cmbROOMChange. A
// ward index of -1 or out of range leaves the list empty.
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

// The first room is selected silently and cmbROOMChange is called once by hand, which in turn sets
// kind, category box and exclusion. A ward with no rooms leaves the room list empty and the kind
// unchanged.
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
    // For example, ward index 2 with room index 1 sets the kind combo to FaryROOM[2].BKSYU[1];
    // with no room selected (-1) nothing changes.
    const int wi = cmbBYO->currentIndex();
    const int ri = cmbROOM->currentIndex();
    if (wi < 0 || ri < 0 || ri >= FaryROOM[wi].BKSYU.size())
        return;
    {
        // Blocking avoids a second run of cmbBKSYUChange through the signal when the index does
        // change.
        const QSignalBlocker b(cmbBKSYU);
        cmbBKSYU->setCurrentIndex(FaryROOM[wi].BKSYU[ri]);
    }
    cmbBKSYUChange();
}

void TFrmInpTen::cmbBKSYUChange()
{
    // The category box is enabled only when ten::CategoryApplies accepts the state and kind.
    // Exclusion is then re-evaluated, because it also depends on the kind.
    cmbKAIKBN->setEnabled(ten::CategoryApplies(S, cmbBKSYU->currentIndex()));
    cmbKAChange();
}

void TFrmInpTen::cmbKAChange()
{
    // Exclusion is checked only for a kind index other than 1 and 2 together with a department
    // whose flag is 1. For example, kind 0 with flag 1 checks it, and kind 2 clears it whatever
    // the department; a change of state fires toggled and thus cbJOGAIClick.
    const int k = cmbBKSYU->currentIndex();
    const int i = cmbKA->currentIndex();
    cbJOGAI->setChecked(k != 1 && k != 2 && i >= 0 && i < FaryJOGAI.size() && FaryJOGAI[i] == 1);
}

void TFrmInpTen::cbJOGAIClick()
{
    // Hands the box and the reason combo, together with the age text, department name, entered
    // date and S.FHY2, to stayform::ExclusionClick.
    stayform::ExclusionClick(cbJOGAI, cmbJRIYU, stretch.lblAGE->text(), cmbKA->currentText(), pdeTDTM->value(), S.FHY2);
}

TTenInput TFrmInpTen::input() const
{
    // The has* flags tell a real code apart from whatever currentCode returns when nothing is
    // selected, and JRIYU is forced to 0 unless exclusion is checked.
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
    // kaiEnabled records whether KAIKBN was offered for the chosen kind.
    in.kaiEnabled = cmbKAIKBN->isEnabled();
    in.KAIKBN = stayform::currentCode(cmbKAIKBN);
    return in;
}

bool TFrmInpTen::ValidateAndLockTransfer()
{
    // On failure the check names a field and focus moves to its widget, while disableRegister also
    // turns off the update button; fields not listed get no focus.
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
    // A successful save wrote the new keys into S, and copying them out lets the caller read the
    // new row's numbers.
    FintSNTKNO = S.FintSNTKNO;
    FintSRNO = S.FintSRNO;
    return true;
}

void TFrmInpTen::bbtnUpdateClick()
{
    // stayform::Register receives the validate-and-lock, change-check and save steps as three
    // callbacks.
    stayform::Register(
        this, [this] { return ValidateAndLockTransfer(); }, [this] { return TransferChanged(); },
        [this] { return SaveTransfer(); });
}
