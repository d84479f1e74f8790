/*
 * Runs the patient master screen on the shared TFrmMntPeople layout, with nedtID as its code
 * field. Loading a number shows its current version and enables the stay-history button only when
 * one exists. Update checks the required fields, skips writing when nothing differs and reloads
 * after a save, while delete refuses unknown numbers and patients with stays. Save and delete
 * report lock conflicts apart from other failures. An admission list opened from here is closed
 * once, by whichever of done, closeEvent or the destructor comes first, unless it was already open
 * when the screen initialised.
 */
#include "FrmMntKanjaU.h"

#include "CommonU.h"
#include "ErrorTextU.h"
#include "FrmDispInfoU.h"
#include "FrmMainMenuU.h"
#include "FrmNTMainU.h"
#include "FrmOutKanjaU.h"
#include "FrmReKanjaU.h"
#include "FrmSrcKanjaU.h"
#include "MenuRightsU.h"
#include "ui/Ui.h"
#include "widgets/NumberEdit.h"
#include "widgets/plDateEdit.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

// Main-menu button "患者情報メンテ".
RIV2_MAIN_MENU_SCREEN(bbtn02, MainMenuModal<TFrmMntKanja>());

namespace {
// Caption for every message box on this screen.
const QString kRIV2 = QStringLiteral("RIV2");
// The admission list has its own main-menu button; the link follows its right.
const QString kNTMainButton = QStringLiteral("bbtn07");
}

TFrmMntKanja::TFrmMntKanja(QWidget *owner)
    : TFrmMntPeople({QStringLiteral("FrmMntKanja"), QStringLiteral("患者メンテナンス"), "nedtID",
                     QStringLiteral("患者番号"), QStringLiteral("患者番号を入力してください。"),
                     QStringLiteral("患者検索"), QStringLiteral("フリガナ項目です。自動で入力されます。"),
                     QStringLiteral("患者氏名を入力してください。"), true, &people::kPatients},
                    owner),
      nedtID(codeEdit)
{
    bbtnNT = new QPushButton(QStringLiteral("入院履歴"), pnlClient);
    bbtnNT->setObjectName(QStringLiteral("bbtnNT"));
    bbtnNT->setAutoDefault(false);
    bbtnNTkan = new QPushButton(QStringLiteral("入退院管理"), pnlClient);
    bbtnNTkan->setObjectName(QStringLiteral("bbtnNTkan"));
    bbtnNTkan->setAutoDefault(false);
    bbtnNTkan->setEnabled(false);  // until the admission list's own right is read
    buttonRow->addWidget(bbtnNT);
    buttonRow->addWidget(bbtnNTkan);
    connect(sbSrc, &QPushButton::clicked, this, &TFrmMntKanja::sbSrcClick);
    connect(bbtnInsert, &QPushButton::clicked, this, &TFrmMntKanja::bbtnInsertClick);
    connect(bbtnDelete, &QPushButton::clicked, this, &TFrmMntKanja::bbtnDeleteClick);
    connect(bbtnNT, &QPushButton::clicked, this, &TFrmMntKanja::bbtnNTClick);
    connect(bbtnNTkan, &QPushButton::clicked, this, &TFrmMntKanja::bbtnNTkanClick);
    connect(bbtnRe, &QPushButton::clicked, this, &TFrmMntKanja::bbtnReClick);
    connect(bbtnOut, &QPushButton::clicked, this, &TFrmMntKanja::bbtnOutClick);
}

TFrmMntKanja::~TFrmMntKanja()
{
    FormClose();
}

void TFrmMntKanja::closeEvent(QCloseEvent *e)
{
    TFrmMntPeople::closeEvent(e);
    FormClose();
}

void TFrmMntKanja::done(int r)
{
    FormClose();
    TFrmMntPeople::done(r);
}

void TFrmMntKanja::InitPatientForm()
{
    // This is recorded before anything here can open the list, so FormClose later knows whether
    // the list belongs to this screen.
    FNTFLG = NTMainExists();
    LoadPatient(nedtID->value());
    bbtnNTkan->setEnabled(MayOpenMenuScreen(kNTMainButton));
    nedtID->setFocus();
}

void TFrmMntKanja::nedtIDExit()
{
    // Database errors while loading are shown in an error box instead of escaping the exit
    // handler.
    try {
        LoadPatient(nedtID->value());
    } catch (const db::DbError &e) {
        Ui::error(e.text(), kRIV2, this);
    }
}

void TFrmMntKanja::LoadPatient(int id)
{
    // showCurrent reports whether a current version exists, so the stay history is offered only
    // for a registered patient.
    bbtnNT->setEnabled(showCurrent(id));
}

bool TFrmMntKanja::ValidatePatient()
{
    // Checks run in screen order and stop at the first gap, moving focus there; the confirmation
    // is asked only when all three fields are filled.
    if (nedtID->value() == 0) {
        Ui::warn(QStringLiteral("患者番号が未入力です。"), kRIV2, this);
        nedtID->setFocus();
        return false;
    }
    if (people::IsBlank(edtName->text())) {
        Ui::warn(QStringLiteral("氏名が未入力です。"), kRIV2, this);
        edtName->setFocus();
        return false;
    }
    if (pdeBirth->isEmpty()) {
        Ui::warn(QStringLiteral("生年月日が未入力です。"), kRIV2, this);
        pdeBirth->setFocus();
        return false;
    }
    return Ui::confirm(QStringLiteral("更新します。\r\nよろしいですか？"), kRIV2, this);
}

bool TFrmMntKanja::PatientChanged()
{
    db::Dataset d;
    // This counts as changed when no current version exists, as for a new patient, or when any
    // field differs from it.
    return !people::FindCurrentPerson(dmMAIN->ADOCPOST, people::kPatients, nedtID->value(), &d) ||
           people::PersonDiffers(d, people::kPatients, person());
}

bool TFrmMntKanja::SavePatient()
{
    kanja::TWrite w = kanja::TWrite::Busy;
    try {
        w = kanja::SavePatient(dmMAIN->ADOCPOST, person(), gstrUserID);
    } catch (const std::exception &) {
        w = kanja::TWrite::Busy;  // rolled back; reported as a failed save
    }
    // Locked gets its own message, while Busy and any other result except Done fall to the generic
    // text built by FailureMessage.
    if (w == kanja::TWrite::Locked)
        Ui::warn(QStringLiteral("この患者情報は他で使用中のためロックされています。現在更新できません。"), kRIV2, this);
    else if (w != kanja::TWrite::Done)
        Ui::warn(FailureMessage(QStringLiteral("更新に失敗しました。"), dmMAIN->ADOCPOST), kRIV2, this);
    return w == kanja::TWrite::Done;
}

void TFrmMntKanja::bbtnInsertClick()
{
    try {
        // Nothing is written when validation fails, the user declines or no field changed; a
        // successful save reloads so the status shows the stored version.
        if (!ValidatePatient() || !PatientChanged())
            return;
        if (SavePatient())
            LoadPatient(nedtID->value());
    } catch (const db::DbError &e) {
        Ui::error(e.text(), kRIV2, this);
    }
    nedtID->setFocus();
}

bool TFrmMntKanja::ConfirmPatientDelete()
{
    // Only NotFound and HasStays are refused, and every other result leads to the delete
    // confirmation.
    switch (kanja::CheckPatientDelete(dmMAIN->ADOCPOST, nedtID->value())) {
    case kanja::TPatientDelete::NotFound:
        Ui::warn(QStringLiteral("存在しない患者番号です。"), kRIV2, this);
        return false;
    case kanja::TPatientDelete::HasStays:
        Ui::warn(QStringLiteral("入院情報があります。削除できません。"), kRIV2, this);
        return false;
    default:
        return Ui::confirm(QStringLiteral("削除します。\r\nよろしいですか？"), kRIV2, this);
    }
}

bool TFrmMntKanja::DeletePatient(int id)
{
    kanja::TWrite w = kanja::TWrite::Busy;
    try {
        w = kanja::DeletePatient(dmMAIN->ADOCPOST, id, gstrUserID);
    } catch (const std::exception &) {
        w = kanja::TWrite::Busy;
    }
    if (w == kanja::TWrite::Locked)
        Ui::warn(QStringLiteral("この患者情報は他で使用中のためロックされています。現在削除できません。"), kRIV2, this);
    else if (w != kanja::TWrite::Done)
        Ui::warn(FailureMessage(QStringLiteral("削除に失敗しました。"), dmMAIN->ADOCPOST), kRIV2, this);
    return w == kanja::TWrite::Done;
}

void TFrmMntKanja::bbtnDeleteClick()
{
    try {
        if (!ConfirmPatientDelete() || !DeletePatient(nedtID->value()))
            return;
        // The same number is reloaded so the screen shows whatever current version remains.
        LoadPatient(nedtID->value());
    } catch (const db::DbError &e) {
        Ui::error(e.text(), kRIV2, this);
        // On a database error this returns without refocusing the number field.
        return;
    }
    nedtID->setFocus();
}

void TFrmMntKanja::sbSrcClick()
{
    {
        // The search dialog lives in its own scope and is destroyed before the reload, which runs
        // even on Cancel and then refreshes the number already entered.
        TFrmSrcKanja f(this);
        if (Ui::execModal(&f) == QDialog::Accepted)
            nedtID->setValue(f.FintID);
    }
    nedtIDExit();
}

void TFrmMntKanja::bbtnNTClick()
{
    TFrmDispInfo f(this);
    f.FintID = nedtID->value();
    Ui::execModal(&f);
}

void TFrmMntKanja::bbtnNTkanClick()
{
    // The existence test comes first, so MenuLinkAllowed is not consulted when a list is already
    // open.
    if (!NTMainExists() && MenuLinkAllowed(this, bbtnNTkan, kNTMainButton))
        OpenNTMainForPatient(this, nedtID->value());
}

void TFrmMntKanja::bbtnReClick()
{
    TFrmReKanja f(this);
    f.FintID = nedtID->value();
    Ui::execModal(&f);
}

void TFrmMntKanja::bbtnOutClick()
{
    TFrmOutKanja f(this);
    Ui::execModal(&f);
}

void TFrmMntKanja::FormClose()
{
    if (m_closed)
        return;
    m_closed = true;
    // A list that was open before this screen stays open.
    if (!FNTFLG)
        CloseNTMain();
}
