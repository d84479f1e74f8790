/*
 * Builds the department master screen (RIV2.M_KA) on the shared TFrmMntMaster frame and supplies
 * the table-specific parts as overrides: grid columns, list and lookup SQL, copying a listed row
 * into the edit fields, the insert or update, and the delete. The constructor adds the short-name
 * field and the exclusion box to the frame's edit grid. Validation ends with the update
 * confirmation, whose answer is its result. A delete is refused while any D_NTDATA row still
 * carries the code.
 */
#include "FrmMntKaU.h"

#include "CommonU.h"
#include "MntMenuLinks.h"
#include "ui/Ui.h"
#include "widgets/NumberEdit.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

// Master-menu button "診療科メンテ".
RIV2_MNT_MENU_SCREEN(bbtn05, MntMenuModal<TFrmMntKa>());

TFrmMntKa::TFrmMntKa(QWidget *owner) : TFrmMntMaster(owner)
{
    setObjectName(QStringLiteral("FrmMntKa"));
    setWindowTitle(QStringLiteral("診療科メンテナンス"));
    setTitle(QStringLiteral("診療科メンテナンス"));
    // KANM holds 24 characters; a 25th would fail only after the confirmation.
    edtName->setMaxLength(24);
    edtRName = new QLineEdit(pnlEdit);
    edtRName->setObjectName(QStringLiteral("edtRName"));
    // The editor accepts a single character for the short name.
    edtRName->setMaxLength(1);
    edtRName->setMaximumWidth(60);
    // Checked stores JOGAI = 1 and unchecked stores 0.
    cbJogai = new QCheckBox(QStringLiteral("集計対象から外す場合チェックしてください。"), pnlEdit);
    cbJogai->setObjectName(QStringLiteral("cbJogai"));
    editGrid->addWidget(new QLabel(QStringLiteral("略称"), pnlEdit), 3, 0);
    editGrid->addWidget(edtRName, 3, 1, Qt::AlignLeft);
    editGrid->addWidget(cbJogai, 4, 1);
    auto *notes = new QLabel(QStringLiteral("※ここでチェックした診療科は患者入院登録時に\n"
                                            "集計除外区分が自動的に入ります。\n"
                                            "産婦人科・小児科など集計除外診療科がある場合に\n"
                                            "使用してください。"),
                             pnlEdit);
    editGrid->addWidget(notes, 5, 1);
    // The edit order: code, name, short name, then the boxes.
    QWidget::setTabOrder(nedtCD, edtName);
    QWidget::setTabOrder(edtName, edtRName);
    QWidget::setTabOrder(edtRName, cbDspFlg);
    QWidget::setTabOrder(cbDspFlg, cbJogai);
}

// Each entry names a field of the list query. DSPMK and GAIMK exist only as aliases made in
// prepareList, so a rename on either side must be made on both.
QList<TGridColumn> TFrmMntKa::gridColumns() const
{
    const auto r = Qt::AlignRight | Qt::AlignVCenter;
    const auto l = Qt::AlignLeft | Qt::AlignVCenter;
    const auto c = Qt::AlignCenter;
    return {{QStringLiteral("KACD"), QStringLiteral("CD"), 60, r},
            {QStringLiteral("KANM"), QStringLiteral("診療科名"), 120, l},
            {QStringLiteral("KARNM"), QStringLiteral("略称"), 60, l},
            {QStringLiteral("DSPMK"), QStringLiteral("表示"), 60, c},
            {QStringLiteral("GAIMK"), QStringLiteral("除外"), 60, c}};
}

void TFrmMntKa::prepareList(db::Query &q)
{
    q.add(QStringLiteral("SELECT *"));
    // The mark is ○ for DSPKBN 0, × for 1, and empty for any other value or NULL. A checked
    // cbDspFlg stores 1.
    q.add(QStringLiteral(", CAST(CASE WHEN \"DSPKBN\" = 0 THEN '○' WHEN \"DSPKBN\" = 1 THEN '×' ELSE '' END AS varchar(1)) AS \"DSPMK\""));
    // A NULL JOGAI fails the "= 0" test, so it also lists as 除外.
    q.add(QStringLiteral(", CAST(CASE WHEN \"JOGAI\" = 0 THEN '' ELSE '除外' END AS varchar(2)) AS \"GAIMK\""));
    q.add(QStringLiteral(" FROM \"RIV2\".\"M_KA\""));
}

void TFrmMntKa::fieldsFromRow(const db::Dataset &d, int row)
{
    nedtCD->setValue(d.value(row, QStringLiteral("KACD")).toInt());
    edtName->setText(d.value(row, QStringLiteral("KANM")).toString());
    edtRName->setText(d.value(row, QStringLiteral("KARNM")).toString());
    // Only a stored 1 checks a box. A NULL reads as 0 through toInt and leaves it unchecked.
    cbDspFlg->setChecked(d.value(row, QStringLiteral("DSPKBN")).toInt() == 1);
    cbJogai->setChecked(d.value(row, QStringLiteral("JOGAI")).toInt() == 1);
}

// The code field is left as it stands; only the other fields and the boxes are reset.
void TFrmMntKa::clearForNew()
{
    edtName->clear();
    edtRName->clear();
    cbDspFlg->setChecked(false);
    cbJogai->setChecked(false);
}

void TFrmMntKa::prepareLookup(db::Query &q, int code)
{
    q.add(QStringLiteral("SELECT * FROM \"RIV2\".\"M_KA\" WHERE \"KACD\" = :KACD"));
    q.setInt(QStringLiteral("KACD"), code);
}

// Checks run in order and stop at the first empty field with its warning. A code of 0 counts as
// not entered, so 0 can never be written.
bool TFrmMntKa::ValidateDeptInput()
{
    if (nedtCD->value() == 0) {
        warn(QStringLiteral("診療科コードが未入力です。"), nedtCD);
        return false;
    }
    if (mntmaster::IsBlankText(edtName->text())) {
        warn(QStringLiteral("診療科名が未入力です。"), edtName);
        return false;
    }
    if (mntmaster::IsBlankText(edtRName->text())) {
        warn(QStringLiteral("診療科略称が未入力です。"), edtRName);
        return false;
    }
    return Ui::confirm(QStringLiteral("更新します。\r\nよろしいですか？"), caption(), this);
}

// `exists` chooses INSERT or UPDATE. The UPDATE keeps KACD as the key and never touches INSDTM or
// INSUSERID, which is why INSUSERID is bound only on the insert branch.
void TFrmMntKa::writeRow(db::Query &q, bool exists)
{
    if (!exists) {
        q.add(QStringLiteral("INSERT INTO \"RIV2\".\"M_KA\" (\"KACD\", \"KANM\", \"KARNM\", \"JOGAI\", \"DSPKBN\","));
        q.add(QStringLiteral(" \"INSDTM\", \"INSUSERID\", \"UPDDTM\", \"UPDUSERID\")"));
        q.add(QStringLiteral(" VALUES (:KACD, :KANM, :KARNM, :JOGAI, :DSPKBN, NOW(), :INSUSERID, NOW(), :UPDUSERID)"));
        q.setStr(QStringLiteral("INSUSERID"), gstrUserID, 24);
    } else {
        q.add(QStringLiteral("UPDATE \"RIV2\".\"M_KA\" SET \"KANM\" = :KANM, \"KARNM\" = :KARNM, \"JOGAI\" = :JOGAI,"));
        q.add(QStringLiteral(" \"DSPKBN\" = :DSPKBN, \"UPDDTM\" = NOW(), \"UPDUSERID\" = :UPDUSERID"));
        q.add(QStringLiteral(" WHERE \"KACD\" = :KACD"));
    }
    // These bindings come after the branch because both statement texts use the same parameter
    // names.
    q.setInt(QStringLiteral("KACD"), nedtCD->value());
    q.setStr(QStringLiteral("KANM"), edtName->text(), 50);
    q.setStr(QStringLiteral("KARNM"), edtRName->text(), 2);
    q.setInt(QStringLiteral("JOGAI"), cbJogai->isChecked() ? 1 : 0);
    q.setInt(QStringLiteral("DSPKBN"), cbDspFlg->isChecked() ? 1 : 0);
    q.setStr(QStringLiteral("UPDUSERID"), gstrUserID, 24);
    q.execSql();
}

bool TFrmMntKa::ConfirmDeptDelete(int kacd)
{
    db::Query q(dmMAIN->ADOCPOST);
    // LIMIT 1 stops at the first match, since one stay row is enough to refuse the delete.
    q.add(QStringLiteral("SELECT 1 FROM \"RIV2\".\"D_NTDATA\" WHERE \"KACD\" = :KACD LIMIT 1"));
    q.setInt(QStringLiteral("KACD"), kacd);
    if (!q.open().isEmpty()) {
        warn(QStringLiteral("既にこの診療科で入院登録がされています。削除できません。"));
        return false;
    }
    return true;
}

bool TFrmMntKa::deleteRefused(const db::Dataset &d, int row)
{
    // The check is inverted here because the frame asks whether to refuse, while ConfirmDeptDelete
    // answers whether the delete may go ahead.
    return !ConfirmDeptDelete(d.value(row, QStringLiteral("KACD")).toInt());
}

QString TFrmMntKa::nameOfRow(const db::Dataset &d, int row) const
{
    return d.value(row, QStringLiteral("KANM")).toString();
}

// The code is taken from the listed row, not from the edit field, so a code typed but not yet
// saved does not change which row is deleted.
void TFrmMntKa::deleteRow(db::Query &q, const db::Dataset &d, int row)
{
    q.add(QStringLiteral("DELETE FROM \"RIV2\".\"M_KA\" WHERE \"KACD\" = :KACD"));
    q.setInt(QStringLiteral("KACD"), d.value(row, QStringLiteral("KACD")).toInt());
    q.execSql();
}
