/*
 * Staff master screen built on TFrmMntPeople. Leaving the code field loads that staff member
 * through showCurrent, and the search dialog only sets the code before the same reload. Insert
 * runs validation, then a change check, then the save through staffstore, and reloads only when
 * all three succeed. Delete first asks staffstore whether the code may be removed. input() maps
 * the base form's person() fields onto staffstore's input, and m_refused passes the validation
 * outcome to the insert handler for focus.
 */
#include "FrmMntShokuU.h"

#include "CommonU.h"
#include "FrmMainMenuU.h"
#include "FrmOutShokuU.h"
#include "FrmReShokuU.h"
#include "FrmSrcShokuU.h"
#include "UserStore.h"
#include "ui/Ui.h"
#include "widgets/NumberEdit.h"
#include "widgets/plDateEdit.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

// Main-menu button "職員情報メンテ".
RIV2_MAIN_MENU_SCREEN(bbtn03, MainMenuModal<TFrmMntShoku>());

namespace {
const QString kRIV2 = QStringLiteral("RIV2");
}

// nedtCD is the base class's codeEdit under this form's name.
TFrmMntShoku::TFrmMntShoku(QWidget *owner)
    : TFrmMntPeople({QStringLiteral("FrmMntShoku"), QStringLiteral("職員メンテナンス"), "nedtCD",
                     QStringLiteral("職員番号"), QString(), QStringLiteral("職員検索"), QString(), QString(), false,
                     &people::kStaff},
                    owner),
      nedtCD(codeEdit)
{
    connect(sbSrc, &QPushButton::clicked, this, &TFrmMntShoku::sbSrcClick);
    connect(bbtnInsert, &QPushButton::clicked, this, &TFrmMntShoku::bbtnInsertClick);
    connect(bbtnDelete, &QPushButton::clicked, this, &TFrmMntShoku::bbtnDeleteClick);
    connect(bbtnRe, &QPushButton::clicked, this, &TFrmMntShoku::bbtnReClick);
    connect(bbtnOut, &QPushButton::clicked, this, &TFrmMntShoku::bbtnOutClick);
}

void TFrmMntShoku::FormShow()
{
    InitStaffScreen();
}

void TFrmMntShoku::InitStaffScreen()
{
    nedtCD->setValue(0);
    nedtCDExit();
    nedtCD->setFocus();
}

void TFrmMntShoku::nedtCDExit()
{
    // Only db::DbError is caught and shown here; other exceptions propagate to the caller.
    try {
        LoadStaff(nedtCD->value());
    } catch (const db::DbError &e) {
        Ui::error(e.text(), kRIV2, this);
    }
}

void TFrmMntShoku::LoadStaff(int code)
{
    showCurrent(code);
}

void TFrmMntShoku::sbSrcClick()
{
    std::unique_ptr<TFrmSrcShoku> f(new TFrmSrcShoku(this));
    // The code changes only on Accepted, but the reload runs either way, after the dialog is
    // destroyed.
    if (Ui::execModal(f.get()) == QDialog::Accepted)
        nedtCD->setValue(f->FintCD);
    f.reset();
    nedtCDExit();
}

staffstore::TStaffInput TFrmMntShoku::input() const
{
    const people::TPersonInput p = person();
    staffstore::TStaffInput in;
    in.SHOCD = p.code;
    in.SHOKNM = p.kana;
    in.SHONM = p.name;
    in.SEX = p.sex;
    in.BIRTH = p.birth;
    in.POSTCD = p.POSTCD;
    in.ADR1 = p.ADR1;
    in.ADR2 = p.ADR2;
    in.TEL = p.TEL;
    in.KEITAI = p.KEITAI;
    in.FAX = p.FAX;
    in.MAIL = p.MAIL;
    in.BIKO = p.BIKO;
    return in;
}

bool TFrmMntShoku::ValidateStaffInput()
{
    // Set first so every early return leaves it raised. It is cleared before the confirmation, so
    // declining to confirm does not count as a refused entry.
    m_refused = true;
    if (nedtCD->value() == 0) {
        Ui::warn(QStringLiteral("職員コードが未入力です。"), kRIV2, this);
        nedtCD->setFocus();
        return false;
    }
    if (userstore::IsBlank(edtName->text())) {
        Ui::warn(QStringLiteral("氏名が未入力です。"), kRIV2, this);
        edtName->setFocus();
        return false;
    }
    m_refused = false;
    return Ui::confirm(QStringLiteral("更新します。\r\nよろしいですか？"), kRIV2, this);
}

bool TFrmMntShoku::StaffChanged()
{
    return staffstore::StaffChanged(dmMAIN->ADOCPOST, input());
}

bool TFrmMntShoku::SaveStaff()
{
    try {
        staffstore::SaveStaff(dmMAIN->ADOCPOST, input(), gstrUserID);
        return true;
    } catch (const std::exception &) {
        Ui::warn(QStringLiteral("更新に失敗しました。"), kRIV2, this);
        return false;
    }
}

void TFrmMntShoku::bbtnInsertClick()
{
    m_refused = false;
    try {
        // Short-circuits: an unchanged record is neither saved nor reloaded, and a failed save
        // skips the reload.
        if (ValidateStaffInput() && StaffChanged() && SaveStaff())
            nedtCDExit();
    } catch (const db::DbError &e) {
        Ui::error(e.text(), kRIV2, this);
    }
    // A refused entry leaves the focus on the field its message is about.
    if (!m_refused)
        nedtCD->setFocus();
}

bool TFrmMntShoku::ConfirmStaffDelete()
{
    // A missing code and a staff member with evaluation data are refused with a warning; any other
    // result goes to a confirmation.
    switch (staffstore::CheckStaffDelete(dmMAIN->ADOCPOST, nedtCD->value())) {
    case staffstore::TStaffDelete::NotFound:
        Ui::warn(QStringLiteral("存在しない職員コードです。"), kRIV2, this);
        return false;
    case staffstore::TStaffDelete::Evaluator:
        Ui::warn(QStringLiteral("評価入力データがあります。削除できません。"), kRIV2, this);
        return false;
    default:
        return Ui::confirm(QStringLiteral("削除します。\r\nよろしいですか？"), kRIV2, this);
    }
}

bool TFrmMntShoku::DeleteStaff(int code)
{
    try {
        staffstore::DeleteStaff(dmMAIN->ADOCPOST, code, gstrUserID);
        return true;
    } catch (const std::exception &) {
        Ui::warn(QStringLiteral("削除に失敗しました。"), kRIV2, this);
        return false;
    }
}

void TFrmMntShoku::bbtnDeleteClick()
{
    try {
        if (!ConfirmStaffDelete())
            return;
    } catch (const db::DbError &e) {
        Ui::error(e.text(), kRIV2, this);
        return;
    }
    if (!DeleteStaff(nedtCD->value()))
        return;
    // After a successful delete the status display is hidden, the fields are cleared with code 0,
    // and Delete is disabled until a record is loaded again.
    shpSts->hide();
    lblSts->hide();
    nedtCD->setValue(0);
    clearFields();
    bbtnDelete->setEnabled(false);
    nedtCD->setFocus();
}

void TFrmMntShoku::bbtnReClick()
{
    std::unique_ptr<TFrmReShoku> f(new TFrmReShoku(this));
    // The form receives the current code through FintCD before it is shown.
    f->FintCD = nedtCD->value();
    Ui::execModal(f.get());
}

void TFrmMntShoku::bbtnOutClick()
{
    std::unique_ptr<TFrmOutShoku> f(new TFrmOutShoku(this));
    Ui::execModal(f.get());
}
