/*
 * Fills in the ward master screen over TFrmMntMaster. Each override gives the base one piece: the
 * grid columns, the list and single-code queries, how a row maps to and from the edit fields, the
 * insert-or-update and delete statements, and when a delete is refused. The base decides when each
 * hook runs. This file adds only the 出力処理 button, which opens the ward and room list.
 */
#include "FrmMntByotoU.h"

#include "CommonU.h"
#include "FrmOutByotoRoomU.h"
#include "MntMenuLinks.h"
#include "ui/Ui.h"
#include "widgets/NumberEdit.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

// Master-menu button "病棟メンテ".
RIV2_MNT_MENU_SCREEN(bbtn06, MntMenuModal<TFrmMntByoto>());

TFrmMntByoto::TFrmMntByoto(QWidget *owner) : TFrmMntMaster(owner)
{
    setObjectName(QStringLiteral("FrmMntByoto"));
    setWindowTitle(QStringLiteral("病棟メンテナンス"));
    setTitle(QStringLiteral("病棟メンテナンス"));
    bbtnOut = obase::bottomButton(QStringLiteral("出力処理"), "bbtnOut", QString(), pnlBottom);
    addBottomButton(bbtnOut);
    connect(bbtnOut, &QPushButton::clicked, this, &TFrmMntByoto::bbtnOutClick);
}

QList<TGridColumn> TFrmMntByoto::gridColumns() const
{
    return {{QStringLiteral("BYOCD"), QStringLiteral("CD"), 60, Qt::AlignRight | Qt::AlignVCenter},
            {QStringLiteral("BYONM"), QStringLiteral("病棟名"), 160, Qt::AlignLeft | Qt::AlignVCenter},
            {QStringLiteral("DSPMK"), QStringLiteral("表示"), 60, Qt::AlignCenter}};
}

void TFrmMntByoto::prepareList(db::Query &q)
{
    q.add(QStringLiteral("SELECT *"));
    // DSPMK turns DSPKBN into a grid mark: 0 shows ○, 1 shows ×, and any other value gives an
    // empty cell.
    q.add(QStringLiteral(", CAST(CASE WHEN \"DSPKBN\" = 0 THEN '○' WHEN \"DSPKBN\" = 1 THEN '×' ELSE '' END AS varchar(1)) AS \"DSPMK\""));
    q.add(QStringLiteral(" FROM \"RIV2\".\"M_BYOTO\""));
}

void TFrmMntByoto::fieldsFromRow(const db::Dataset &d, int row)
{
    nedtCD->setValue(d.value(row, QStringLiteral("BYOCD")).toInt());
    edtName->setText(d.value(row, QStringLiteral("BYONM")).toString());
    // The box is checked only when DSPKBN is 1, the value the grid shows as ×.
    cbDspFlg->setChecked(d.value(row, QStringLiteral("DSPKBN")).toInt() == 1);
}

void TFrmMntByoto::clearForNew()
{
    // The code field is left as it is; only the name and the flag are reset.
    edtName->clear();
    cbDspFlg->setChecked(false);
}

void TFrmMntByoto::prepareLookup(db::Query &q, int code)
{
    q.add(QStringLiteral("SELECT * FROM \"RIV2\".\"M_BYOTO\" WHERE \"BYOCD\" = :BYOCD"));
    q.setInt(QStringLiteral("BYOCD"), code);
}

bool TFrmMntByoto::ValidateWardInput()
{
    // Zero counts as no code, so ward code 0 can never be saved.
    if (nedtCD->value() == 0) {
        warn(QStringLiteral("病棟コードが未入力です。"), nedtCD);
        return false;
    }
    if (mntmaster::IsBlankText(edtName->text())) {
        warn(QStringLiteral("病棟名が未入力です。"), edtName);
        return false;
    }
    // The confirmation is part of validation, so answering No cancels the save just like a missing
    // field.
    return Ui::confirm(QStringLiteral("更新します。\r\nよろしいですか？"), caption(), this);
}

void TFrmMntByoto::writeRow(db::Query &q, bool exists)
{
    // exists picks INSERT or UPDATE. On insert both time stamps are NOW() and the insert user is
    // set too; on update only the update stamp and user change.
    if (!exists) {
        q.add(QStringLiteral("INSERT INTO \"RIV2\".\"M_BYOTO\" (\"BYOCD\", \"BYONM\", \"DSPKBN\","));
        q.add(QStringLiteral(" \"INSDTM\", \"INSUSERID\", \"UPDDTM\", \"UPDUSERID\")"));
        q.add(QStringLiteral(" VALUES (:BYOCD, :BYONM, :DSPKBN, NOW(), :INSUSERID, NOW(), :UPDUSERID)"));
        q.setStr(QStringLiteral("INSUSERID"), gstrUserID, 24);
    } else {
        q.add(QStringLiteral("UPDATE \"RIV2\".\"M_BYOTO\" SET \"BYONM\" = :BYONM, \"DSPKBN\" = :DSPKBN,"));
        q.add(QStringLiteral(" \"UPDDTM\" = NOW(), \"UPDUSERID\" = :UPDUSERID WHERE \"BYOCD\" = :BYOCD"));
    }
    q.setInt(QStringLiteral("BYOCD"), nedtCD->value());
    q.setStr(QStringLiteral("BYONM"), edtName->text(), 50);
    // Checked stores 1 and unchecked 0, the same mapping fieldsFromRow reads back.
    q.setInt(QStringLiteral("DSPKBN"), cbDspFlg->isChecked() ? 1 : 0);
    q.setStr(QStringLiteral("UPDUSERID"), gstrUserID, 24);
    q.execSql();
}

bool TFrmMntByoto::ConfirmWardDelete(int byocd)
{
    db::Query q(dmMAIN->ADOCPOST);
    // Any M_ROOM row with this BYOCD blocks the delete; LIMIT 1 stops the lookup at the first room
    // found.
    q.add(QStringLiteral("SELECT 1 FROM \"RIV2\".\"M_ROOM\" WHERE \"BYOCD\" = :BYOCD LIMIT 1"));
    q.setInt(QStringLiteral("BYOCD"), byocd);
    if (!q.open().isEmpty()) {
        warn(QStringLiteral("この病棟は病室が登録されています。まず病室を削除してください。"));
        return false;
    }
    return true;
}

bool TFrmMntByoto::deleteRefused(const db::Dataset &d, int row)
{
    // This is the negation of ConfirmWardDelete: the delete is refused exactly when the ward still
    // has rooms.
    return !ConfirmWardDelete(d.value(row, QStringLiteral("BYOCD")).toInt());
}

QString TFrmMntByoto::nameOfRow(const db::Dataset &d, int row) const
{
    return d.value(row, QStringLiteral("BYONM")).toString();
}

void TFrmMntByoto::deleteRow(db::Query &q, const db::Dataset &d, int row)
{
    // The row is removed by its code alone, taken from the selected grid row.
    q.add(QStringLiteral("DELETE FROM \"RIV2\".\"M_BYOTO\" WHERE \"BYOCD\" = :BYOCD"));
    q.setInt(QStringLiteral("BYOCD"), d.value(row, QStringLiteral("BYOCD")).toInt());
    q.execSql();
}

void TFrmMntByoto::bbtnOutClick()
{
    OpenWardRoomList(this);
}
