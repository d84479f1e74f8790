/*
 * Maintains the judgment-basis phrases of M_HYOKON for B items. The kind radios and the period
 * combo choose the item list in cmbHYFLD, the item chooses the grid's rows, and the edit field
 * adds, changes or deletes one phrase. LoadBItemLists reads all B items of a period into FcmbFld,
 * one list per radio; rdgBKSYUClick fills the item combo from it, and LoadBasisList queries the
 * phrases. m_hooked keeps the handlers off until InitBasisScreen and is cleared briefly while the
 * combo and grid are refilled, so each change loads once. Every write goes through writeAndReload
 * before a row is chosen again.
 */
#include "FrmMntHkonU.h"

#include "CommonU.h"
#include "EvalFormKit.h"
#include "ListColumnsU.h"
#include "MntMasterKit.h"
#include "MntMenuLinks.h"
#include "MntScreenKit.h"
#include "ui/Ui.h"
#include "widgets/DBGridEx.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

// Master-menu button "判断の根拠メンテ".
RIV2_MNT_MENU_SCREEN(bbtn04, MntMenuModal<TFrmMntHkon>());

namespace {
const QString kCaption = QStringLiteral("判断の根拠メンテナンス");
}  // namespace

TFrmMntHkon::TFrmMntHkon(QWidget *owner) : TFrmOBase(owner)
{
    setObjectName(QStringLiteral("FrmMntHkon"));
    setWindowTitle(kCaption);
    setTitle(kCaption);

    auto *body = new QVBoxLayout(pnlClient);
    body->setContentsMargins(8, 8, 8, 8);

    rdgBKSYUItems = new QButtonGroup(this);
    // Four radios with ids 0 to 3; chosenKind maps them to BKSYU 0, 1, 2 and 4, so BKSYU 3 is
    // never offered here.
    rdgBKSYU = mntmaster::kindRadios(pnlClient, rdgBKSYUItems,
                                     {QStringLiteral("一般"), QStringLiteral("ＨＣＵ"), QStringLiteral("ＩＣＵ"), QStringLiteral("回復")});
    body->addWidget(rdgBKSYU);

    auto *choices = new QHBoxLayout;
    choices->addWidget(new QLabel(QStringLiteral("評価項目"), pnlClient));
    cmbHYFLD = new QComboBox(pnlClient);
    cmbHYFLD->setObjectName(QStringLiteral("cmbHYFLD"));
    choices->addWidget(cmbHYFLD, 1);
    choices->addWidget(new QLabel(QStringLiteral("有効期間"), pnlClient));
    cmbKikan = new QComboBox(pnlClient);
    cmbKikan->setObjectName(QStringLiteral("cmbKikan"));
    choices->addWidget(cmbKikan, 1);
    body->addLayout(choices);

    dbgMei = mntmaster::listPanel(pnlClient, pnlMain);
    // The № column shows RNO, the phrase's number within its kind and item.
    dbgMei->setColumns(WithColumnForms({{QStringLiteral("RNO"), QStringLiteral("№"), 40, Qt::AlignRight | Qt::AlignVCenter},
                        {QStringLiteral("KONKYO"), QStringLiteral("判断の根拠"), 360}}));
    body->addWidget(pnlMain, 1);

    auto *er = new QHBoxLayout;
    er->addWidget(new QLabel(QStringLiteral("判断の根拠"), pnlClient));
    edtKonkyo = new QLineEdit(pnlClient);
    edtKonkyo->setObjectName(QStringLiteral("edtKonkyo"));
    // The column holds 24 characters; a longer phrase would only fail on save.
    edtKonkyo->setMaxLength(kKonkyoLength);
    er->addWidget(edtKonkyo, 1);
    body->addLayout(er);

    bbtnInsert = obase::bottomButton(QStringLiteral("　登　録"), "bbtnInsert", QString(), pnlBottom);
    bbtnUpdate = obase::bottomButton(QStringLiteral("　修　正"), "bbtnUpdate", QString(), pnlBottom);
    bbtnDelete = obase::bottomButton(QStringLiteral("　削　除"), "bbtnDelete", QString(), pnlBottom);
    auto *bl = static_cast<QHBoxLayout *>(pnlBottom->layout());
    // Each insert at index 0 goes in front of the last one, so the bar reads 登録, 修正, 削除 before the
    // base's buttons.
    bl->insertWidget(0, bbtnDelete, 0, Qt::AlignRight | Qt::AlignTop);
    bl->insertWidget(0, bbtnUpdate, 0, Qt::AlignRight | Qt::AlignTop);
    bl->insertWidget(0, bbtnInsert, 0, Qt::AlignRight | Qt::AlignTop);

    connect(bbtnInsert, &QPushButton::clicked, this, &TFrmMntHkon::bbtnInsertClick);
    connect(bbtnUpdate, &QPushButton::clicked, this, &TFrmMntHkon::bbtnUpdateClick);
    connect(bbtnDelete, &QPushButton::clicked, this, &TFrmMntHkon::bbtnDeleteClick);
    // Title clicks go to dbgMeiTitleClick, which leaves sorting to the grid.
    connect(dbgMei, &TDBGridEx::titleClicked, this, [this](int column, const QString &) { dbgMeiTitleClick(column); });
    mntmaster::followSelection(this, dbgMei, [this] {
        if (m_hooked)
            ADOQMeiAfterScroll();
    });
    // A kind change refills the item combo from FcmbFld and then reloads the phrases.
    connect(rdgBKSYUItems, &QButtonGroup::idClicked, this, [this] {
        if (m_hooked)
            rdgBKSYUClick();
    });
    // Choosing another item reloads the phrases; rdgBKSYUClick clears m_hooked while it refills
    // this combo, so the refill does not load here.
    connect(cmbHYFLD, &QComboBox::currentIndexChanged, this, [this] {
        if (m_hooked)
            LoadBasisList();
    });
    // A period change rebuilds the item lists and then the combo, since both depend on the period.
    connect(cmbKikan, &QComboBox::currentIndexChanged, this, [this] {
        if (m_hooked)
            cmbKikanChange();
    });
    pnlMain->installEventFilter(this);
    resize(720, 600);
}

TFrmMntHkon::~TFrmMntHkon()
{
    // The grid's selection signals are cut first, so teardown cannot reach this form's handlers.
    disconnect(dbgMei->selectionModel(), nullptr, this, nullptr);
}

bool TFrmMntHkon::eventFilter(QObject *o, QEvent *e)
{
    if (o == pnlMain && e->type() == QEvent::Resize)
        pnlMainResize();
    return TFrmOBase::eventFilter(o, e);
}

void TFrmMntHkon::pnlMainResize()
{
    mntmaster::shareColumns(dbgMei, {0.1, 0.9});
}

void TFrmMntHkon::showEvent(QShowEvent *e)
{
    TFrmOBase::showEvent(e);
    // m_shown is set before setup, so a failed setup is not retried on a later show.
    if (m_shown)
        return;
    m_shown = true;
    try {
        InitBasisScreen();
    } catch (const std::exception &ex) {
        evalform::showFailure(ex, this);
    }
}

int TFrmMntHkon::chosenKind() const
{
    // For example, ids 0 to 2 stay as they are, id 3 gives BKSYU 4, and no checked radio (-1)
    // gives 0.
    const int i = qMax(0, rdgBKSYUItems->checkedId());
    return i > 2 ? i + 1 : i;
}

void TFrmMntHkon::InitBasisScreen()
{
    // Any earlier grid sort is dropped before the first load; titleClick(0) below is then issued
    // on the first column.
    dbgMei->clearSort();
    ADOQMei = std::make_unique<db::Query>(dmMAIN->ADOCPOST);
    ADOQ = std::make_unique<db::Query>(dmMAIN->ADOCPOST);
    mntmaster::fillPeriods(cmbKikan, *ADOQ, FPeriods);
    // The item lists must exist before m_hooked is set and rdgBKSYUClick fills the combo from
    // them.
    LoadBItemLists();
    m_hooked = true;
    rdgBKSYUClick();
    dbgMei->titleClick(0);
    pnlMainResize();
    ADOQMeiAfterScroll();
    edtKonkyo->setFocus();
}

void TFrmMntHkon::LoadBItemLists()
{
    // All four lists are emptied first, so a period without B items, or with no valid period,
    // leaves every list empty.
    for (auto &l : FcmbFld)
        l.clear();
    const int p = cmbKikan->currentIndex();
    if (p < 0 || p >= FPeriods.size())
        return;
    evalform::WaitCursor wait;
    ADOQ->close();
    ADOQ->clear();
    ADOQ->clearParams();
    ADOQ->add(QStringLiteral("SELECT \"BKSYU\", \"HYNO\", \"HYNM\" FROM \"RIV2\".\"M_HYONM\""));
    // Only B items (AB = 1) of the chosen period that are not deleted are read.
    ADOQ->add(QStringLiteral(" WHERE \"AB\" = 1 AND \"DELKBN\" = 0 AND TO_CHAR(\"YDTESTR\",'YYYY-MM-DD') = :YDTESTR"));
    ADOQ->add(QStringLiteral(" ORDER BY \"BKSYU\", \"AB\", \"HYNO\""));
    ADOQ->setStr(QStringLiteral("YDTESTR"), FPeriods[p].startText(), 10);
    const db::Dataset &d = ADOQ->open();
    for (int i = 0; i < d.recordCount(); ++i) {
        const int k = d.value(i, QStringLiteral("BKSYU")).toInt();
        // BKSYU 4 goes to list 3, matching chosenKind. Rows of BKSYU 3 and of any kind outside 0
        // to 4 are skipped; for example, 2 goes to list 2, 4 to list 3, and 5 is dropped.
        const int list = k == 4 ? 3 : k;
        if (list < 0 || list > 3 || k == 3)
            continue;
        // Each entry keeps the name for display and HYNO as the combo's item data.
        FcmbFld[list].append({d.value(i, QStringLiteral("HYNM")).toString(), d.value(i, QStringLiteral("HYNO")).toInt()});
    }
    ADOQ->close();
}

void TFrmMntHkon::rdgBKSYUClick()
{
    // m_hooked is saved and cleared so that clearing and refilling the combo does not load once
    // per index change; the single load is the call at the end, after the old value is restored.
    const bool hooked = m_hooked;
    m_hooked = false;
    cmbHYFLD->clear();
    // The list is picked by radio id, not by chosenKind, because FcmbFld is already indexed by
    // radio.
    for (const auto &[name, hyno] : FcmbFld[qMax(0, rdgBKSYUItems->checkedId())])
        cmbHYFLD->addItem(name, hyno);
    if (cmbHYFLD->count() > 0)
        cmbHYFLD->setCurrentIndex(0);
    m_hooked = hooked;
    LoadBasisList();
}

void TFrmMntHkon::LoadBasisList()
{
    if (!ADOQMei)
        return;
    const int p = cmbKikan->currentIndex();
    db::Dataset d;
    // A kind without B items in the period has nothing to list.
    if (p >= 0 && p < FPeriods.size() && cmbHYFLD->currentIndex() >= 0) {
        evalform::WaitCursor wait;
        ADOQMei->close();
        ADOQMei->clear();
        ADOQMei->clearParams();
        ADOQMei->add(QStringLiteral("SELECT K.*, TO_CHAR(K.\"YDTESTR\",'YYYY-MM-DD') AS \"STRDTE\" FROM \"RIV2\".\"M_HYOKON\" K"));
        ADOQMei->add(QStringLiteral(" WHERE K.\"BKSYU\" = :BKSYU AND K.\"AB\" = 1 AND K.\"HYNO\" = :HYNO"));
        ADOQMei->add(QStringLiteral("   AND TO_CHAR(K.\"YDTESTR\",'YYYY-MM-DD') = :YDTESTR ORDER BY K.\"RNO\""));
        ADOQMei->setInt(QStringLiteral("BKSYU"), chosenKind());
        ADOQMei->setInt(QStringLiteral("HYNO"), cmbHYFLD->currentData().toInt());
        ADOQMei->setStr(QStringLiteral("YDTESTR"), FPeriods[p].startText(), 10);
        d = ADOQMei->open();
    }
    // Handlers stay off while the grid takes the new dataset, and the one ADOQMeiAfterScroll call
    // follows.
    const bool hooked = m_hooked;
    m_hooked = false;
    // Sorting by title is switched off while the list is empty.
    dbgMei->setTitleSort(d.isEmpty() ? TDBGridEx::TitleSort::Off : TDBGridEx::TitleSort::Toggle);
    dbgMei->setDataset(d);  // the current sort is applied again
    m_hooked = hooked;
    ADOQMeiAfterScroll();
}

void TFrmMntHkon::cmbKikanChange()
{
    // The item lists depend on the period, so they are rebuilt before the combo is refilled.
    LoadBItemLists();
    rdgBKSYUClick();
}

void TFrmMntHkon::setButtons()
{
    // Insert needs only a chosen item; update and delete also need a current row.
    const bool item = cmbHYFLD->currentIndex() >= 0;
    const bool row = item && !dbgMei->dataset().isEmpty() && dbgMei->currentRecNo() >= 0;
    bbtnInsert->setEnabled(item);
    bbtnUpdate->setEnabled(row);
    bbtnDelete->setEnabled(row);
}

void TFrmMntHkon::ADOQMeiAfterScroll()
{
    setButtons();
    const db::Dataset &d = dbgMei->dataset();
    const int r = dbgMei->currentRecNo();
    // Without a current row the phrase field is emptied, so a later insert starts blank.
    if (d.isEmpty() || r < 0) {
        edtKonkyo->clear();
        return;
    }
    edtKonkyo->setText(d.value(r, QStringLiteral("KONKYO")).toString());
}

bool TFrmMntHkon::ValidateBasisInput()
{
    if (mntmaster::IsBlankText(edtKonkyo->text())) {
        Ui::warn(QStringLiteral("判断の根拠未入力です。"), kCaption, this);
        edtKonkyo->setFocus();
        return false;
    }
    return Ui::confirm(QStringLiteral("更新します。\r\nよろしいですか？"), kCaption, this);
}

bool TFrmMntHkon::ConfirmBasisDelete()
{
    const db::Dataset &d = dbgMei->dataset();
    const int r = dbgMei->currentRecNo();
    // Nothing is deleted without a current row, and answering No counts as a refusal.
    if (d.isEmpty() || r < 0)
        return false;
    return Ui::confirm(QStringLiteral("「") + d.value(r, QStringLiteral("KONKYO")).toString() +
                           QStringLiteral("」を削除します。\r\nよろしいですか？"),
                       kCaption, this);
}

void TFrmMntHkon::bbtnInsertClick()
{
    const int p = cmbKikan->currentIndex();
    // Insert needs the query, a valid period and a chosen item.
    if (!ADOQ || p < 0 || p >= FPeriods.size() || cmbHYFLD->currentIndex() < 0)
        return;
    if (!ValidateBasisInput())
        return;
    const auto write = [&](db::Query &q) {
        q.add(QStringLiteral("INSERT INTO \"RIV2\".\"M_HYOKON\" (\"BKSYU\", \"AB\", \"HYNO\", \"RNO\", \"KONKYO\", \"YDTESTR\", \"YDTEEND\")"));
        q.add(QStringLiteral(" VALUES (:BKSYU, 1, :HYNO,"));
        // RNO is one more than the highest RNO for this kind and B item in any period; for
        // example, a highest of 3 gives 4, and no rows gives 1.
        q.add(QStringLiteral(" (SELECT (COALESCE(MAX(\"RNO\"),0) + 1) FROM \"RIV2\".\"M_HYOKON\""));
        // The subquery has its own parameter names, which are set to the same kind, 1 and item as
        // the outer values.
        q.add(QStringLiteral("   WHERE \"BKSYU\" = :BKSYU_S AND \"AB\" = :AB_S AND \"HYNO\" = :HYNO_S),"));
        // The period's start and end are passed as YYYY-MM-DD text and converted by TO_TIMESTAMP.
        q.add(QStringLiteral(" :KONKYO, TO_TIMESTAMP(:YDTESTR,'YYYY-MM-DD'), TO_TIMESTAMP(:YDTEEND,'YYYY-MM-DD'))"));
        const int kind = chosenKind();
        const int hyno = cmbHYFLD->currentData().toInt();
        q.setInt(QStringLiteral("BKSYU"), kind);
        q.setInt(QStringLiteral("HYNO"), hyno);
        q.setInt(QStringLiteral("BKSYU_S"), kind);
        q.setInt(QStringLiteral("AB_S"), 1);
        q.setInt(QStringLiteral("HYNO_S"), hyno);
        q.setStr(QStringLiteral("KONKYO"), mntmaster::CutTrailing(edtKonkyo->text()), kKonkyoLength);
        q.setStr(QStringLiteral("YDTESTR"), FPeriods[p].startText(), 10);
        q.setStr(QStringLiteral("YDTEEND"), FPeriods[p].endText(), 10);
        q.execSql();
    };
    if (!mntmaster::writeAndReload(this, kCaption, QStringLiteral("登録に失敗しました。"), *ADOQ, write,
                                   [this] { LoadBasisList(); }))
        return;
    // The last row is made current; with the list in RNO order, that is the new phrase.
    if (!dbgMei->dataset().isEmpty())
        dbgMei->setCurrentRecNo(dbgMei->dataset().recordCount() - 1);
    ADOQMeiAfterScroll();
    edtKonkyo->setFocus();
}

void TFrmMntHkon::bbtnUpdateClick()
{
    const int p = cmbKikan->currentIndex();
    const db::Dataset &d = dbgMei->dataset();
    const int r = dbgMei->currentRecNo();
    if (!ADOQ || p < 0 || p >= FPeriods.size() || d.isEmpty() || r < 0)
        return;
    if (!ValidateBasisInput())
        return;
    // The row's RNO is kept so the same phrase can be selected again after the reload.
    const int rno = d.value(r, QStringLiteral("RNO")).toInt();
    const auto write = [&](db::Query &q) {
        q.add(QStringLiteral("UPDATE \"RIV2\".\"M_HYOKON\" SET \"KONKYO\" = :KONKYO"));
        // The row is found by kind, item, RNO and period start, with kind and item taken from the
        // current radios and combo.
        q.add(QStringLiteral(" WHERE \"BKSYU\" = :BKSYU AND \"AB\" = 1 AND \"HYNO\" = :HYNO AND \"RNO\" = :RNO"));
        q.add(QStringLiteral("   AND TO_CHAR(\"YDTESTR\",'YYYY-MM-DD') = :YDTESTR"));
        q.setStr(QStringLiteral("KONKYO"), mntmaster::CutTrailing(edtKonkyo->text()), kKonkyoLength);
        q.setInt(QStringLiteral("BKSYU"), chosenKind());
        q.setInt(QStringLiteral("HYNO"), cmbHYFLD->currentData().toInt());
        q.setInt(QStringLiteral("RNO"), rno);
        q.setStr(QStringLiteral("YDTESTR"), FPeriods[p].startText(), 10);
        q.execSql();
    };
    if (!mntmaster::writeAndReload(this, kCaption, QStringLiteral("修正に失敗しました。"), *ADOQ, write,
                                   [this] { LoadBasisList(); }))
        return;
    mntmaster::selectRow(dbgMei, [rno](const db::Dataset &nd, int i) { return nd.value(i, QStringLiteral("RNO")).toInt() == rno; });
    ADOQMeiAfterScroll();
    edtKonkyo->setFocus();
}

void TFrmMntHkon::bbtnDeleteClick()
{
    if (!ADOQ || !ConfirmBasisDelete())
        return;
    const db::Dataset &d = dbgMei->dataset();
    const int r = dbgMei->currentRecNo();
    const auto write = [&](db::Query &q) {
        q.add(QStringLiteral("DELETE FROM \"RIV2\".\"M_HYOKON\" WHERE \"BKSYU\" = :BKSYU AND \"AB\" = :AB AND \"HYNO\" = :HYNO"));
        q.add(QStringLiteral("   AND \"RNO\" = :RNO AND TO_CHAR(\"YDTESTR\",'YYYY-MM-DD') = :YDTESTR"));
        // Every key comes from the row itself, and the period start comes from the STRDTE column
        // that LoadBasisList adds.
        q.setInt(QStringLiteral("BKSYU"), d.value(r, QStringLiteral("BKSYU")).toInt());
        q.setInt(QStringLiteral("AB"), d.value(r, QStringLiteral("AB")).toInt());
        q.setInt(QStringLiteral("HYNO"), d.value(r, QStringLiteral("HYNO")).toInt());
        q.setInt(QStringLiteral("RNO"), d.value(r, QStringLiteral("RNO")).toInt());
        q.setStr(QStringLiteral("YDTESTR"), d.value(r, QStringLiteral("STRDTE")).toString(), 10);
        q.execSql();
    };
    if (!mntmaster::writeAndReload(this, kCaption, QStringLiteral("削除に失敗しました。"), *ADOQ, write,
                                   [this] { LoadBasisList(); }))
        return;
    // No row is chosen again after a delete; only the focus returns to the phrase field.
    edtKonkyo->setFocus();
}

void TFrmMntHkon::dbgMeiTitleClick(int)
{
    // The grid sorts itself (Toggle); nothing to sort while the list is empty.
}
