/*
 * Discharge entry dialog for one stay row, FintNTKNO: labels show the stay's stretch header, above
 * the discharge date-time, a death box, the destination combo, the exclusion controls and remarks.
 * On the first show InitDischargeForm loads the row into S; if the row is gone the dialog warns
 * and closes itself. The destination list depends on the discharge day and is reloaded when the
 * date changes, unless the day stays inside the range S.FYDTESTR to S.FYDTEEND, keeping the chosen
 * destination when it is still listed. Registering hands validate-and-lock, changed and save to
 * the tai store, all working on S and input().
 */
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
    stayform::TStayGrid g(pnlClient);
    // The stretch labels are made by the grid and filled later by stretch.show.
    stretch = g.stretchLabels();

    pdeTDTM = new TStayDateTime(pnlClient);
    pdeTDTM->setObjectName(QStringLiteral("pdeTDTM"));
    g.add(QStringLiteral("退院日時"), pdeTDTM);
    cbDKBN = new QCheckBox(QStringLiteral("死亡退院の場合はチェック"), pnlClient);
    cbDKBN->setObjectName(QStringLiteral("cbDKBN"));
    g.add(cbDKBN);
    cmbZAIKBN = g.combo("cmbZAIKBN", QStringLiteral("退 院 先"));
    g.exclusion(cbJOGAI, cmbJRIYU);
    edtBIKO = g.remarks();

    g.buttons(lblUPD, bbtnUpdate, bbtnClose);

    // Unlike the other handlers, this one runs outside stayform::guarded.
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
    // Signals are blocked so refilling the list does not raise a change for each item.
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
        // The reject is queued so the dialog closes after showEvent returns rather than inside it.
        QTimer::singleShot(0, this, &QDialog::reject);
        return;
    }
    const stay::TStretchHeader &h = S.header;
    stretch.show(h, h.row.ID, S.Fndtm, S.Fbksyu, S.Fjogai);
    // Taken from the header row; a discharge already recorded overrides it with its own value
    // below.
    cbDKBN->setChecked(h.row.DKBN == 1);
    {
        // The date's signals are blocked so setting it does not reload the destinations through
        // pdeTDTMChange; they are loaded here for the right day.
        const QSignalBlocker b(pdeTDTM);
        // When a discharge is already recorded, its stored values are shown; otherwise the
        // server's time cut to the minute and the header row's remarks.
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
    // Falls back to the first destination when none was selected.
    if (cmbZAIKBN->currentIndex() < 0 && cmbZAIKBN->count() > 0)
        cmbZAIKBN->setCurrentIndex(0);
    // Called directly because toggled does not fire when the box's state did not change.
    cbDKBNClick();
    // Same rule as in the admission form: cbJOGAIClick runs once for the final state whether or
    // not setChecked changed it.
    const bool was = cbJOGAI->isChecked();
    cbJOGAI->setChecked(S.Fjogai);
    if (was == S.Fjogai)
        cbJOGAIClick();
    if (S.Fjogai)
        cmbJRIYU->setCurrentIndex(S.Fjriyu);
    // The weekday letter is set by hand because the date's signals were blocked while it was set.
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
    stayform::ExclusionClick(cbJOGAI, cmbJRIYU, stretch.lblAGE->text(), stretch.lblKA->text(), pdeTDTM->value(), S.FHY2);
}

void TFrmInpTai::pdeTDTMChange()
{
    const QDate day = pdeTDTM->edtDate->date();
    if (!day.isValid())
        return;
    // While the range is valid and the day lies inside it, the destination list is left as loaded.
    if (S.FYDTESTR.isValid() && day >= S.FYDTESTR && day <= S.FYDTEEND)
        return;
    const int code = stayform::currentCode(cmbZAIKBN);
    const bool had = cmbZAIKBN->currentIndex() >= 0;
    LoadDischargeDestinations(day);
    // The previous destination is kept when it is still listed for the new day; otherwise the
    // first one is selected.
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
    // The reason is 0 whenever the row is not excluded.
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
        // Only the date, reason, exclusion and destination fields take the focus here; any other
        // field leaves it where it is.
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
    stayform::Register(
        this, [this] { return ValidateAndLockDischarge(); }, [this] { return DischargeChanged(); },
        [this] { return SaveDischarge(); });
}
