/*
 * Runs a user maintenance dialog. A sortable grid lists the users from userstore::LoadUserList,
 * and the panel below shows the current row for editing. While m_scrollOn is set, a change of the
 * grid's current row copies that record into the panel through ADOQMeiAfterScroll. Leaving the ID
 * edit looks the typed ID up and moves the grid to it, and leaving the staff number shows that
 * staff member's name. Save and delete validate and confirm, write through userstore, then reload
 * the list. Closing the dialog runs LoadLoginStaffCode once.
 */
#include "FrmMntUserU.h"

#include "CommonU.h"
#include "EvalFormKit.h"
#include "FrmOutUserU.h"
#include "FrmReUserU.h"
#include "FrmSrcShokuU.h"
#include "ListColumnsU.h"
#include "MntMenuLinks.h"
#include "PeopleKit.h"
#include "UserStore.h"
#include "ui/Ui.h"
#include "widgets/DBGridEx.h"
#include "widgets/FieldExit.h"
#include "widgets/NumberEdit.h"
#include "widgets/WakuLabel.h"

#include <QCloseEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// Master-menu button "ユーザーメンテ".
RIV2_MNT_MENU_SCREEN(bbtn01, MntMenuModal<TFrmMntUser>());

namespace {
// Caption used for every message box on this screen.
const QString kRIV2 = QStringLiteral("RIV2");
}

TFrmMntUser::TFrmMntUser(QWidget *owner) : TFrmOBase(owner)
{
    setObjectName(QStringLiteral("FrmMntUser"));
    setWindowTitle(QStringLiteral("ユーザーメンテナンス"));
    setTitle(QStringLiteral("ユーザーメンテナンス"));

    auto *root = new QVBoxLayout(pnlClient);
    dbgMei = new TDBGridEx(pnlClient);
    dbgMei->setObjectName(QStringLiteral("dbgMei"));
    dbgMei->setTitleSort(TDBGridEx::TitleSort::Toggle);
    QList<TGridColumn> cols{TGridColumn(QStringLiteral("USERID"), QStringLiteral("ID")),
                            TGridColumn(QStringLiteral("PASSW"), QStringLiteral("パスワード")),
                            TGridColumn(QStringLiteral("USERKANA"), QStringLiteral("かな")),
                            TGridColumn(QStringLiteral("USERNM"), QStringLiteral("ユーザー名")),
                            TGridColumn(QStringLiteral("RANKNM"), QStringLiteral("権限")),
                            TGridColumn(QStringLiteral("SHONM"), QStringLiteral("紐づけ職員"))};
    // The list carries no password: its column stays empty.
    cols[1].display = [](const QVariant &) { return QString(); };
    dbgMei->setColumns(WithColumnForms(cols));
    root->addWidget(dbgMei, 1);

    auto *panel = new QGridLayout;
    edtID = peoplekit::lineEdit(pnlClient, "edtID", 24);
    edtPass = peoplekit::lineEdit(pnlClient, "edtPass", 24);
    edtPass->setEchoMode(QLineEdit::Password);
    edtKana = peoplekit::lineEdit(pnlClient, "edtKana", 50);
    edtName = peoplekit::lineEdit(pnlClient, "edtName", 50);
    // Item indexes 0 to 2. Index 2 is the administrator rank, which the checks below compare
    // against.
    rgrpRank = new peoplekit::TRadioGroup(QStringLiteral("ユーザー権限"),
                                          {QStringLiteral("一般ユーザー"), QStringLiteral("更新ユーザー"),
                                           QStringLiteral("管理者")},
                                          3, pnlClient);
    rgrpRank->setObjectName(QStringLiteral("rgrpRank"));
    nedtCD = new TNumberEdit(pnlClient);
    nedtCD->setObjectName(QStringLiteral("nedtCD"));
    sbSrc = new QPushButton(QStringLiteral("職員検索"), pnlClient);
    sbSrc->setObjectName(QStringLiteral("sbSrc"));
    sbSrc->setAutoDefault(false);
    lblSHONM = new TWakuLabel(QString(), pnlClient);
    lblSHONM->setObjectName(QStringLiteral("lblSHONM"));
    lblSHONM->setMinimumWidth(200);
    bbtnInsert = new QPushButton(QStringLiteral("　更　新"), pnlClient);
    bbtnInsert->setObjectName(QStringLiteral("bbtnInsert"));
    bbtnInsert->setAutoDefault(false);
    bbtnDelete = new QPushButton(QStringLiteral("　削　除"), pnlClient);
    bbtnDelete->setObjectName(QStringLiteral("bbtnDelete"));
    bbtnDelete->setAutoDefault(false);

    panel->addWidget(peoplekit::caption(pnlClient, QStringLiteral("ユーザーID")), 0, 0);
    panel->addWidget(edtID, 0, 1);
    panel->addWidget(peoplekit::caption(pnlClient, QStringLiteral("パスワード")), 0, 2);
    panel->addWidget(edtPass, 0, 3);
    panel->addWidget(peoplekit::caption(pnlClient, QStringLiteral("か　な")), 1, 0);
    panel->addWidget(edtKana, 1, 1);
    panel->addWidget(peoplekit::caption(pnlClient, QStringLiteral("ユーザー名")), 1, 2);
    panel->addWidget(edtName, 1, 3);
    panel->addWidget(rgrpRank, 2, 0, 1, 4);
    auto *cd = new QHBoxLayout;
    cd->addWidget(peoplekit::caption(pnlClient, QStringLiteral("紐づけ職員番号")));
    cd->addWidget(nedtCD);
    cd->addWidget(sbSrc);
    cd->addWidget(lblSHONM, 1);
    panel->addLayout(cd, 3, 0, 1, 4);
    auto *btns = new QHBoxLayout;
    btns->addStretch(1);
    btns->addWidget(bbtnInsert);
    btns->addWidget(bbtnDelete);
    panel->addLayout(btns, 4, 0, 1, 4);
    root->addLayout(panel);

    bbtnRe = obase::bottomButton(QStringLiteral("履歴情報"), "bbtnRe", QString(), pnlBottom);
    bbtnOut = obase::bottomButton(QStringLiteral("出力処理"), "bbtnOut", QString(), pnlBottom);
    // With any other layout type the two buttons are left out. Inserting twice at 0 and then a
    // stretch gives: stretch, 履歴情報, 出力処理, then the existing widgets.
    if (auto *bl = qobject_cast<QHBoxLayout *>(pnlBottom->layout())) {
        bl->insertWidget(0, bbtnOut);
        bl->insertWidget(0, bbtnRe);
        bl->insertStretch(0, 1);
    }

    // One fraction per grid column, six in all, summing to 1.0.
    peoplekit::installShareWidths(dbgMei, {0.15, 0.15, 0.15, 0.25, 0.10, 0.20});
    connect(dbgMei->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &, const QModelIndex &) {
                // The save turns m_scrollOn off while it reloads, so that reload does not
                // overwrite the panel.
                if (m_scrollOn)
                    ADOQMeiAfterScroll();
            });
    // The filter catches the focus-out of the ID edit; see eventFilter.
    edtID->installEventFilter(this);
    connect(nedtCD, &TNumberEdit::exited, this, &TFrmMntUser::nedtCDExit);
    connect(sbSrc, &QPushButton::clicked, this, &TFrmMntUser::sbSrcClick);
    connect(bbtnInsert, &QPushButton::clicked, this, &TFrmMntUser::bbtnInsertClick);
    connect(bbtnDelete, &QPushButton::clicked, this, &TFrmMntUser::bbtnDeleteClick);
    connect(bbtnRe, &QPushButton::clicked, this, &TFrmMntUser::bbtnReClick);
    connect(bbtnOut, &QPushButton::clicked, this, &TFrmMntUser::bbtnOutClick);
    resize(820, 620);
}

TFrmMntUser::~TFrmMntUser() = default;

void TFrmMntUser::showEvent(QShowEvent *e)
{
    TFrmOBase::showEvent(e);
    // Loading happens only on the first show.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TFrmMntUser::closeEvent(QCloseEvent *e)
{
    FormClose();
    TFrmOBase::closeEvent(e);
}

bool TFrmMntUser::eventFilter(QObject *o, QEvent *e)
{
    // The plain id edit holds what was typed already; only leaving it counts.
    if (o == edtID && e->type() == QEvent::FocusOut && widgets::changesField(static_cast<QFocusEvent *>(e)))
        edtIDExit();
    // The event is always passed on, so normal focus handling still runs after edtIDExit.
    return TFrmOBase::eventFilter(o, e);
}

void TFrmMntUser::FormShow()
{
    InitUserScreen();
}

void TFrmMntUser::InitUserScreen()
{
    // Clears any earlier sort, loads the list, then clicks the first column's title when the list
    // has rows.
    dbgMei->clearSort();
    LoadUserList();
    if (!list().isEmpty())
        dbgMei->titleClick(0);
    if (!list().isEmpty()) {
        // The panel is filled explicitly because selecting row 0 may not change the current row,
        // and then no signal would fire.
        dbgMei->setCurrentRecNo(0);
        ADOQMeiAfterScroll();
    }
    edtID->setFocus();
}

void TFrmMntUser::LoadUserList()
{
    db::Dataset d;
    {
        evalform::WaitCursor wait;
        // The wait cursor covers only the database read. The grid is filled after the cursor is
        // restored.
        d = userstore::LoadUserList(dmMAIN->ADOCPOST);
    }
    dbgMei->setDataset(d);
}

const db::Dataset &TFrmMntUser::list() const
{
    // The reference points into the grid model, and LoadUserList replaces that dataset. Callers
    // must not keep it across a reload.
    return dbgMei->gridModel()->dataset();
}

void TFrmMntUser::FormClose()
{
    // m_closed makes the close work run once even if closeEvent arrives again.
    if (m_closed)
        return;
    m_closed = true;
    try {
        // A database error is shown, but the close still goes ahead.
        LoadLoginStaffCode();
    } catch (const db::DbError &e) {
        Ui::error(e.text(), kRIV2, this);
    }
}

void TFrmMntUser::ADOQMeiAfterScroll()
{
    const int r = dbgMei->currentRecNo();
    // With no current row or an empty list, the panel keeps its contents.
    if (r < 0 || list().isEmpty())
        return;
    const db::Dataset &d = list();
    edtID->setText(d.value(r, QStringLiteral("USERID")).toString());
    // The list holds no password, so the edit is cleared rather than filled.
    edtPass->clear();
    edtKana->setText(d.value(r, QStringLiteral("USERKANA")).toString());
    edtName->setText(d.value(r, QStringLiteral("USERNM")).toString());
    const QVariant rank = d.value(r, QStringLiteral("RANK"));
    // A null rank gives -1, so no rank button is selected.
    rgrpRank->setItemIndex(rank.isNull() ? -1 : rank.toInt());
    const QVariant cd = d.value(r, QStringLiteral("SHOCD"));
    // A null staff code gives 0, which the validation treats as "no linked staff".
    nedtCD->setValue(cd.isNull() ? 0 : cd.toInt());
    lblSHONM->setText(d.value(r, QStringLiteral("SHONM")).toString());
}

bool TFrmMntUser::MoveToUser(const QString &id)
{
    const db::Dataset &d = list();
    int found = -1;
    // An exact, case-sensitive match wins first. Otherwise the first ID that starts with `id`,
    // ignoring case, is taken. With rows "ABC" and "abd" and id "ab", the exact pass finds nothing
    // and "ABC" is chosen. An empty id matches the first row.
    for (int i = 0; i < d.recordCount() && found < 0; ++i)
        if (d.value(i, QStringLiteral("USERID")).toString() == id)
            found = i;
    for (int i = 0; i < d.recordCount() && found < 0; ++i)
        if (d.value(i, QStringLiteral("USERID")).toString().startsWith(id, Qt::CaseInsensitive))
            found = i;
    if (found < 0)
        return false;
    // If the row changes, currentRowChanged refills the panel. Callers handle the unchanged case
    // themselves.
    dbgMei->setCurrentRecNo(found);
    return true;
}

void TFrmMntUser::edtIDExit()
{
    const QString id = userstore::CutLogin(edtID->text());
    try {
        // An unknown ID clears the rest of the panel and resets the rank to the first item, so a
        // new user can be entered under the typed ID.
        if (!userstore::FindCurrentUser(dmMAIN->ADOCPOST, id)) {
            edtPass->clear();
            edtKana->clear();
            edtName->clear();
            rgrpRank->setItemIndex(0);
            nedtCD->setValue(0);
            lblSHONM->clear();
            return;
        }
        const int before = dbgMei->currentRecNo();
        // If the grid stays on the same row, Qt emits no currentRowChanged, so the panel is
        // refilled here. If the row moves, the signal does it.
        if (MoveToUser(id) && dbgMei->currentRecNo() == before)
            ADOQMeiAfterScroll();
    } catch (const db::DbError &e) {
        Ui::error(e.text(), kRIV2, this);
    }
}

void TFrmMntUser::nedtCDExit()
{
    try {
        QString name;
        // The result of the check is ignored. The label shows whatever name the call wrote.
        userstore::StaffExists(dmMAIN->ADOCPOST, nedtCD->value(), &name);
        lblSHONM->setText(name);
    } catch (const db::DbError &e) {
        Ui::error(e.text(), kRIV2, this);
    }
}

void TFrmMntUser::sbSrcClick()
{
    // The staff number field gets the focus first, so the search dialog's result lands where the
    // user is looking.
    nedtCD->setFocus();
    std::unique_ptr<TFrmSrcShoku> f(new TFrmSrcShoku(this));
    // FintCD is copied only when the search dialog is accepted. The dialog is destroyed before
    // nedtCDExit refreshes the name, which runs either way.
    if (Ui::execModal(f.get()) == QDialog::Accepted)
        nedtCD->setValue(f->FintCD);
    f.reset();
    nedtCDExit();
}

bool TFrmMntUser::ValidateUserInput()
{
    db::Connection &c = dmMAIN->ADOCPOST;
    const QString id = userstore::CutLogin(edtID->text());
    if (id.isEmpty()) {
        Ui::warn(QStringLiteral("ユーザーＩＤが未入力です。"), kRIV2, this);
        edtID->setFocus();
        return false;
    }
    // An existing user keeps the stored password when none is typed.
    if (userstore::CutLogin(edtPass->text()).isEmpty() && !userstore::FindCurrentUser(c, id)) {
        Ui::warn(QStringLiteral("パスワードが未入力です。"), kRIV2, this);
        edtPass->setFocus();
        return false;
    }
    if (userstore::IsBlank(edtName->text())) {
        Ui::warn(QStringLiteral("ユーザー名が未入力です。"), kRIV2, this);
        edtName->setFocus();
        return false;
    }
    // Any rank index below 2, including -1, is not administrator. The check refuses when no
    // administrator other than this ID exists, for example when demoting the only administrator.
    if (rgrpRank->itemIndex() < 2 && !userstore::OtherAdministratorExists(c, id)) {
        Ui::warn(QStringLiteral("管理者は最低一人は必要です。権限の変更はできません。"), kRIV2, this);
        return false;
    }
    // A staff number of 0 means no link, so it is not looked up.
    if (nedtCD->value() != 0 && !userstore::StaffExists(c, nedtCD->value())) {
        Ui::warn(QStringLiteral("紐づけした職員番号は存在しません。"), kRIV2, this);
        nedtCD->setFocus();
        return false;
    }
    // Confirmation is the last step. Declining returns false, just like a failed check.
    return Ui::confirm(QStringLiteral("更新します。\r\nよろしいですか？"), kRIV2, this);
}

// Builds the same record the save sends, from the raw edit texts, and asks userstore whether it
// differs from the stored user.
bool TFrmMntUser::UserChanged()
{
    userstore::TUserInput in;
    in.USERID = edtID->text();
    in.PASSW = edtPass->text();
    in.USERKANA = edtKana->text();
    in.USERNM = edtName->text();
    in.RANK = rgrpRank->itemIndex();
    in.SHOCD = nedtCD->value();
    return userstore::UserChanged(dmMAIN->ADOCPOST, in);
}

void TFrmMntUser::bbtnInsertClick()
{
    try {
        if (!ValidateUserInput())
            return;
        if (!UserChanged()) {
            edtPass->clear();  // nothing to write; the typed password is not kept
            return;
        }
    } catch (const db::DbError &e) {
        Ui::error(e.text(), kRIV2, this);
        return;
    }
    // The record is built again from the widgets. Nothing has changed them since UserChanged read
    // them.
    userstore::TUserInput in;
    in.USERID = edtID->text();
    in.PASSW = edtPass->text();
    in.USERKANA = edtKana->text();
    in.USERNM = edtName->text();
    in.RANK = rgrpRank->itemIndex();
    in.SHOCD = nedtCD->value();
    try {
        // gstrUserID is the logged-in ID, passed along with the record.
        switch (userstore::SaveUser(dmMAIN->ADOCPOST, in, gstrUserID)) {
        case userstore::TUserWrite::Done:
            edtPass->clear();
            break;
        case userstore::TUserWrite::LastAdministrator:
            // Another workstation took the other administrator away meanwhile.
            Ui::warn(QStringLiteral("管理者は最低一人は必要です。権限の変更はできません。"), kRIV2, this);
            break;
        // Any other result is reported as a missing password.
        default:
            Ui::warn(QStringLiteral("パスワードが未入力です。"), kRIV2, this);
            break;
        }
    } catch (const std::exception &) {
        Ui::warn(QStringLiteral("更新に失敗しました。"), kRIV2, this);
    }
    // While the list reloads and the grid moves to the saved ID, the panel is not refilled, so it
    // keeps what the user entered. The flag is restored even if the reload throws, and the
    // exception is then rethrown.
    m_scrollOn = false;
    try {
        LoadUserList();
        MoveToUser(userstore::CutLogin(in.USERID));
    } catch (...) {
        m_scrollOn = true;
        throw;
    }
    m_scrollOn = true;
    edtID->setFocus();
}

bool TFrmMntUser::ConfirmUserDelete()
{
    const int r = dbgMei->currentRecNo();
    // A delete needs a current row in a non-empty list.
    if (list().isEmpty() || r < 0) {
        Ui::warn(QStringLiteral("ユーザーが存在しません。"), kRIV2, this);
        return false;
    }
    const QString id = list().value(r, QStringLiteral("USERID")).toString();
    // The logged-in user cannot delete their own ID.
    if (id == gstrUserID) {
        Ui::warn(QStringLiteral("自分自身（ログイン中）は削除できません。"), kRIV2, this);
        return false;
    }
    const QVariant rank = list().value(r, QStringLiteral("RANK"));
    // A null rank counts as non-administrator. Deleting the last administrator is refused.
    if (!rank.isNull() && rank.toInt() == 2 && !userstore::OtherAdministratorExists(dmMAIN->ADOCPOST, id)) {
        Ui::warn(QStringLiteral("管理者は最低一人は必要です。削除できません。"), kRIV2, this);
        return false;
    }
    return Ui::confirm(QStringLiteral("ユーザーＩＤ「") + id + QStringLiteral("」を削除します。\r\nよろしいですか？"),
                       kRIV2, this);
}

void TFrmMntUser::bbtnDeleteClick()
{
    try {
        if (!ConfirmUserDelete())
            return;
    } catch (const db::DbError &e) {
        Ui::error(e.text(), kRIV2, this);
        return;
    }
    // The row is read again after confirmation. The modal questions kept the grid from moving in
    // between.
    const int r = dbgMei->currentRecNo();
    const QString id = list().value(r, QStringLiteral("USERID")).toString();
    // RNO from the listed row is passed along with the ID to identify the record to delete.
    const int rno = list().value(r, QStringLiteral("RNO")).toInt();
    try {
        if (userstore::DeleteUser(dmMAIN->ADOCPOST, id, rno, gstrUserID) == userstore::TUserWrite::LastAdministrator)
            Ui::warn(QStringLiteral("管理者は最低一人は必要です。削除できません。"), kRIV2, this);
    } catch (const std::exception &) {
        Ui::warn(QStringLiteral("削除に失敗しました。"), kRIV2, this);
    }
    // Reloading runs even after a refused or failed delete, and the panel is then filled from
    // whichever row is current.
    LoadUserList();
    ADOQMeiAfterScroll();
    edtID->setFocus();
}

void TFrmMntUser::bbtnReClick()
{
    // Modal history dialog, destroyed when Ui::execModal returns.
    std::unique_ptr<TFrmReUser> f(new TFrmReUser(this));
    Ui::execModal(f.get());
}

void TFrmMntUser::bbtnOutClick()
{
    // Modal output dialog, destroyed when Ui::execModal returns.
    std::unique_ptr<TFrmOutUser> f(new TFrmOutUser(this));
    Ui::execModal(f.get());
}
