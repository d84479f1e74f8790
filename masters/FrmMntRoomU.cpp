/*
 * Maintains the room rows of one ward. A ward combo above the list supplies BYOCD, and
 * chosenWard() binds that code into every list, lookup and write query here. The overrides supply
 * the queries and field transfers the TFrmMntMaster base uses to list, edit, save and delete rows.
 * The m_filling flag keeps the ward combo's index signal from reloading the list while
 * beforeFirstLoad refills it. The kind combo's item position is the stored BKSYU value, and the
 * combo widens its popup just before each drop-down.
 */
#include "FrmMntRoomU.h"

#include "CommonU.h"
#include "FrmOutByotoRoomU.h"
#include "MntMenuLinks.h"
#include "ui/Ui.h"
#include "widgets/NumberEdit.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

// Master-menu button "病室メンテ"; the menu opens it only while a displayed
// ward exists.
RIV2_MNT_MENU_SCREEN(bbtn07, MntMenuModal<TFrmMntRoom>());

// Runs the onDropDown hook before Qt opens the list, so the hook can size the view before it
// appears. The check skips an unset std::function, which would throw if called.
void TDropDownCombo::showPopup()
{
    if (onDropDown)
        onDropDown();
    QComboBox::showPopup();
}

// Extends the base master screen with a ward picker above the list, a kind combo and a
// sterile-room checkbox in rows 3 to 5 of the edit grid, and an output button at the bottom.
TFrmMntRoom::TFrmMntRoom(QWidget *owner) : TFrmMntMaster(owner)
{
    setObjectName(QStringLiteral("FrmMntRoom"));
    setWindowTitle(QStringLiteral("病室メンテナンス"));
    setTitle(QStringLiteral("病室メンテナンス"));

    auto *wardRow = new QHBoxLayout;
    cmbByo = new QComboBox(pnlMain);
    cmbByo->setObjectName(QStringLiteral("cmbByo"));
    wardRow->addWidget(new QLabel(QStringLiteral("病棟名"), pnlMain));
    wardRow->addWidget(cmbByo, 1);
    // Index 0 puts the ward picker above the list, not below it.
    listLayout->insertLayout(0, wardRow);

    cmbBKSYU = new TDropDownCombo(pnlEdit);
    cmbBKSYU->setObjectName(QStringLiteral("cmbBKSYU"));
    cmbBKSYU->addItems({QStringLiteral("一般"), QStringLiteral("ＨＣＵ"), QStringLiteral("ＩＣＵ"),
                        QStringLiteral("地域包括ケア"), QStringLiteral("回復期リハ"), QStringLiteral("療養"),
                        QStringLiteral("療養（在宅復帰機能強化加算届出あり）")});
    // The fixed width keeps the edit grid narrow; the long last entry is shown whole by
    // cmbBKSYUDropDown widening only the popup view.
    cmbBKSYU->setMaximumWidth(160);
    cmbBKSYU->onDropDown = [this] { cmbBKSYUDropDown(); };
    cbCLRKBN = new QCheckBox(QStringLiteral("無菌治療室の場合チェックしてください。"), pnlEdit);
    cbCLRKBN->setObjectName(QStringLiteral("cbCLRKBN"));
    editGrid->addWidget(new QLabel(QStringLiteral("種別"), pnlEdit), 3, 0);
    editGrid->addWidget(cmbBKSYU, 3, 1, Qt::AlignLeft);
    editGrid->addWidget(cbCLRKBN, 4, 1);
    editGrid->addWidget(new QLabel(QStringLiteral("チェックした場合、評価入力時に専門的な治療項目の\n"
                                                  "無菌治療室での治療が自動でチェックされます。"),
                                   pnlEdit),
                        5, 1);
    // Continues the tab chain from the base fields through the two new editors, so Tab reaches
    // them in screen order.
    QWidget::setTabOrder(nedtCD, edtName);
    QWidget::setTabOrder(edtName, cbDspFlg);
    QWidget::setTabOrder(cbDspFlg, cmbBKSYU);
    QWidget::setTabOrder(cmbBKSYU, cbCLRKBN);

    bbtnOut = obase::bottomButton(QStringLiteral("出力処理"), "bbtnOut", QString(), pnlBottom);
    addBottomButton(bbtnOut);
    connect(bbtnOut, &QPushButton::clicked, this, &TFrmMntRoom::bbtnOutClick);
    // clear, addItem and setCurrentIndex in beforeFirstLoad all emit index changes; m_filling
    // keeps those from reloading the list for a half-filled combo.
    connect(cmbByo, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_filling)
            cmbByoChange();
    });
}

int TFrmMntRoom::chosenWard() const
{
    // An empty combo has index -1, so 0 is bound instead of reading item data that does not exist.
    return cmbByo->currentIndex() < 0 ? 0 : cmbByo->currentData().toInt();
}

bool TFrmMntRoom::beforeFirstLoad()
{
    db::Query q(dmMAIN->ADOCPOST);
    // Only wards with DSPKBN 0 are offered, in BYOCD order, with the name as text and the code as
    // item data.
    q.add(QStringLiteral("SELECT * FROM \"RIV2\".\"M_BYOTO\" WHERE \"DSPKBN\" = 0 ORDER BY \"BYOCD\""));
    const db::Dataset &d = q.open();
    // Raised around the whole refill so the index signal handler ignores every change it causes.
    m_filling = true;
    cmbByo->clear();
    for (int r = 0; r < d.recordCount(); ++r)
        cmbByo->addItem(d.value(r, QStringLiteral("BYONM")).toString(), d.value(r, QStringLiteral("BYOCD")).toInt());
    if (cmbByo->count() > 0)
        cmbByo->setCurrentIndex(0);
    m_filling = false;
    // With no ward there is nothing to bind into the room queries, so a warning is shown and false
    // is returned.
    if (cmbByo->count() == 0) {
        warn(QStringLiteral("病棟が登録されていません。\r\nまず病棟の登録をお願い致します。"));
        return false;
    }
    return true;
}

QList<TGridColumn> TFrmMntRoom::gridColumns() const
{
    const auto c = Qt::AlignCenter;
    // BKNM, CLRMK and DSPMK are not table fields; they are the display columns that prepareList
    // computes.
    return {{QStringLiteral("ROOMNO"), QStringLiteral("CD"), 60, Qt::AlignRight | Qt::AlignVCenter},
            {QStringLiteral("ROOMNM"), QStringLiteral("病室名"), 120, Qt::AlignLeft | Qt::AlignVCenter},
            {QStringLiteral("BKNM"), QStringLiteral("種別"), 60, c},
            {QStringLiteral("CLRMK"), QStringLiteral("無菌室"), 60, c},
            {QStringLiteral("DSPMK"), QStringLiteral("表示"), 60, c}};
}

void TFrmMntRoom::prepareList(db::Query &q)
{
    q.add(QStringLiteral("SELECT *"));
    // DSPKBN 0 shows as ○ and 1 as ×; fieldsFromRow checks cbDspFlg only for 1, so a checked box
    // corresponds to the × mark.
    q.add(QStringLiteral(", CAST(CASE WHEN \"DSPKBN\" = 0 THEN '○' WHEN \"DSPKBN\" = 1 THEN '×' ELSE '' END AS varchar(1)) AS \"DSPMK\""));
    // Maps BKSYU 0 to 6 to short labels in the same order as cmbBKSYU's items. For example, 6
    // gives the six-character '療養(届有)', which still fits the varchar(6) cast. Any other value
    // gives an empty label.
    q.add(QStringLiteral(", CAST(CASE \"BKSYU\" WHEN 0 THEN '一般' WHEN 1 THEN 'HCU' WHEN 2 THEN 'ICU' WHEN 3 THEN 'ケア'"
                         " WHEN 4 THEN '回復' WHEN 5 THEN '療養' WHEN 6 THEN '療養(届有)' ELSE '' END AS varchar(6)) AS \"BKNM\""));
    q.add(QStringLiteral(", CAST(CASE WHEN \"CLRKBN\" = 1 THEN '○' ELSE '' END AS varchar(1)) AS \"CLRMK\""));
    // Lists only the rooms of the ward chosen in cmbByo.
    q.add(QStringLiteral(" FROM \"RIV2\".\"M_ROOM\" WHERE \"BYOCD\" = :BYOCD"));
    q.setInt(QStringLiteral("BYOCD"), chosenWard());
}

void TFrmMntRoom::fieldsFromRow(const db::Dataset &d, int row)
{
    nedtCD->setValue(d.value(row, QStringLiteral("ROOMNO")).toInt());
    edtName->setText(d.value(row, QStringLiteral("ROOMNM")).toString());
    cbDspFlg->setChecked(d.value(row, QStringLiteral("DSPKBN")).toInt() == 1);
    const int k = d.value(row, QStringLiteral("BKSYU")).toInt();
    // Out-of-range kinds blank the combo rather than select a wrong one. For example, BKSYU 7 with
    // seven items gives -1.
    cmbBKSYU->setCurrentIndex(k >= 0 && k < cmbBKSYU->count() ? k : -1);
    cbCLRKBN->setChecked(d.value(row, QStringLiteral("CLRKBN")).toInt() == 1);
}

// The code field is not cleared, so a new room keeps the number just typed. The kind defaults to
// the first entry, BKSYU 0.
void TFrmMntRoom::clearForNew()
{
    edtName->clear();
    cbDspFlg->setChecked(false);
    cmbBKSYU->setCurrentIndex(0);
    cbCLRKBN->setChecked(false);
}

void TFrmMntRoom::prepareLookup(db::Query &q, int code)
{
    // Rooms are found by ward and number together, so the same number is looked up only within the
    // chosen ward.
    q.add(QStringLiteral("SELECT * FROM \"RIV2\".\"M_ROOM\" WHERE \"BYOCD\" = :BYOCD AND \"ROOMNO\" = :ROOMNO"));
    q.setInt(QStringLiteral("BYOCD"), chosenWard());
    q.setInt(QStringLiteral("ROOMNO"), code);
}

// Rejects code 0 and a blank name, each with a warning on its field. After that the confirmation
// decides, so declining it also returns false.
bool TFrmMntRoom::ValidateRoomInput()
{
    if (nedtCD->value() == 0) {
        warn(QStringLiteral("病室コードが未入力です。"), nedtCD);
        return false;
    }
    if (mntmaster::IsBlankText(edtName->text())) {
        warn(QStringLiteral("病室名が未入力です。"), edtName);
        return false;
    }
    return Ui::confirm(QStringLiteral("更新します。\r\nよろしいですか？"), caption(), this);
}

void TFrmMntRoom::writeRow(db::Query &q, bool exists)
{
    // exists chooses between INSERT and UPDATE. Each branch binds the user id only to its own
    // column, with a limit of 24; the remaining parameters are shared.
    if (!exists) {
        q.add(QStringLiteral("INSERT INTO \"RIV2\".\"M_ROOM\" (\"BYOCD\", \"ROOMNO\", \"ROOMNM\", \"DSPKBN\", \"BKSYU\","));
        q.add(QStringLiteral(" \"INSDTM\", \"INSUSERID\", \"CLRKBN\")"));
        q.add(QStringLiteral(" VALUES (:BYOCD, :ROOMNO, :ROOMNM, :DSPKBN, :BKSYU, NOW(), :INSUSERID, :CLRKBN)"));
        q.setStr(QStringLiteral("INSUSERID"), gstrUserID, 24);
    } else {
        q.add(QStringLiteral("UPDATE \"RIV2\".\"M_ROOM\" SET \"ROOMNM\" = :ROOMNM, \"DSPKBN\" = :DSPKBN, \"BKSYU\" = :BKSYU,"));
        q.add(QStringLiteral(" \"UPDDTM\" = NOW(), \"UPDUSERID\" = :UPDUSERID, \"CLRKBN\" = :CLRKBN"));
        q.add(QStringLiteral(" WHERE \"BYOCD\" = :BYOCD AND \"ROOMNO\" = :ROOMNO"));
        q.setStr(QStringLiteral("UPDUSERID"), gstrUserID, 24);
    }
    q.setInt(QStringLiteral("BYOCD"), chosenWard());
    q.setInt(QStringLiteral("ROOMNO"), nedtCD->value());
    // Trailing characters are cut by CutTrailing before binding, with a limit of 50.
    q.setStr(QStringLiteral("ROOMNM"), mntmaster::CutTrailing(edtName->text()), 50);
    q.setInt(QStringLiteral("DSPKBN"), cbDspFlg->isChecked() ? 1 : 0);
    // A blank kind combo (index -1) is saved as 0 rather than -1.
    q.setInt(QStringLiteral("BKSYU"), std::max(0, cmbBKSYU->currentIndex()));
    q.setInt(QStringLiteral("CLRKBN"), cbCLRKBN->isChecked() ? 1 : 0);
    q.execSql();
}

bool TFrmMntRoom::ConfirmRoomDelete(int byocd, int roomno)
{
    db::Query q(dmMAIN->ADOCPOST);
    // LIMIT 1 because only whether any D_NTDATA row uses the ward and room matters, not how many
    // do.
    q.add(QStringLiteral("SELECT 1 FROM \"RIV2\".\"D_NTDATA\" WHERE \"BYOCD\" = :BYOCD AND \"ROOMNO\" = :ROOMNO LIMIT 1"));
    q.setInt(QStringLiteral("BYOCD"), byocd);
    q.setInt(QStringLiteral("ROOMNO"), roomno);
    if (!q.open().isEmpty()) {
        warn(QStringLiteral("使用実績のある病室は削除できません。"));
        return false;
    }
    return true;
}

bool TFrmMntRoom::deleteRefused(const db::Dataset &d, int row)
{
    // The base asks whether deletion is refused, so the confirm result is inverted. The keys come
    // from the grid row rather than the edit fields.
    return !ConfirmRoomDelete(d.value(row, QStringLiteral("BYOCD")).toInt(), d.value(row, QStringLiteral("ROOMNO")).toInt());
}

QString TFrmMntRoom::nameOfRow(const db::Dataset &d, int row) const
{
    return d.value(row, QStringLiteral("ROOMNM")).toString();
}

void TFrmMntRoom::deleteRow(db::Query &q, const db::Dataset &d, int row)
{
    // Deletes by the grid row's own BYOCD and ROOMNO, not by the values in the edit fields.
    q.add(QStringLiteral("DELETE FROM \"RIV2\".\"M_ROOM\" WHERE \"BYOCD\" = :BYOCD AND \"ROOMNO\" = :ROOMNO"));
    q.setInt(QStringLiteral("BYOCD"), d.value(row, QStringLiteral("BYOCD")).toInt());
    q.setInt(QStringLiteral("ROOMNO"), d.value(row, QStringLiteral("ROOMNO")).toInt());
    q.execSql();
}

void TFrmMntRoom::cmbByoChange()
{
    // Does nothing while ADOQMei is null.
    if (!ADOQMei)
        return;
    try {
        LoadList();  // the current sort applies again, first row current
    } catch (const std::exception &ex) {
        // On a load failure the message is shown and the edit fields are left as they were.
        Ui::error(QString::fromUtf8(ex.what()), QStringLiteral("RIV2"), this);
        return;
    }
    // Sets the code to the first listed room, or 0 for an empty ward, and then runs the code-exit
    // handling so the edit fields follow the new list.
    if (dbgMei->dataset().isEmpty()) {
        nedtCD->setValue(0);
    } else {
        dbgMei->setCurrentRecNo(0);
        nedtCD->setValue(dbgMei->dataset().value(0, QStringLiteral("ROOMNO")).toInt());
    }
    nedtCDExit();
}

void TFrmMntRoom::cmbBKSYUDropDown()
{
    // The long entry of kind 6 shows whole.
    const QFontMetrics fm(cmbBKSYU->font());
    // Width is the widest item text plus 6 pixels. The scroll bar width is added only when there
    // are more items than maxVisibleItems. With Qt's default of 10 and seven items, no scroll bar
    // width is added. Setting it as the view's minimum lets the popup grow wider than the
    // 160-pixel combo.
    int w = 0;
    for (int i = 0; i < cmbBKSYU->count(); ++i)
        w = std::max(w, fm.horizontalAdvance(cmbBKSYU->itemText(i)));
    w += 6;
    if (cmbBKSYU->count() > cmbBKSYU->maxVisibleItems())
        w += cmbBKSYU->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    cmbBKSYU->view()->setMinimumWidth(w);
}

void TFrmMntRoom::bbtnOutClick()
{
    // Opens the ward and room list output, with this form as owner.
    OpenWardRoomList(this);
}
