/*
 * Shared behaviour of the code-master screens. The base builds the list grid, the code, name and
 * display-flag panel and the bottom buttons, then sends list scrolling, code look-up, update and
 * delete through pure virtual hooks that each master supplies. The queries and the first list load
 * wait for the first show, because the base constructor cannot dispatch to those hooks. FblnCopy
 * decides whether moving the list copies the current row into the edit fields. Look-up and update
 * turn it off while they reposition the list.
 */
#include "MntMasterKit.h"

#include "CommonU.h"
#include "ErrorTextU.h"
#include "EvalFormKit.h"
#include "ListColumnsU.h"
#include "ui/Ui.h"
#include "widgets/NumberEdit.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace mntmaster {

// Drops trailing characters whose code is below 0x21, which covers spaces, tabs and line breaks;
// the full-width space U+3000 stays. For example "AB \r\n" gives "AB", and an empty or all-blank
// text gives an empty string.
QString CutTrailing(const QString &s)
{
    int n = s.size();
    while (n > 0 && s.at(n - 1).unicode() < 0x21)
        --n;
    return s.left(n);
}

bool IsBlankText(const QString &s) { return CutTrailing(s).isEmpty(); }

}  // namespace mntmaster

TFrmMntMaster::TFrmMntMaster(QWidget *owner) : TFrmOBase(owner)
{
    auto *body = new QHBoxLayout(pnlClient);
    body->setContentsMargins(8, 8, 8, 8);

    pnlMain = new QWidget(pnlClient);
    pnlMain->setObjectName(QStringLiteral("pnlMain"));
    listLayout = new QVBoxLayout(pnlMain);
    listLayout->setContentsMargins(0, 0, 0, 0);
    dbgMei = new TDBGridEx(pnlMain);
    dbgMei->setObjectName(QStringLiteral("dbgMei"));
    dbgMei->setStyleSheet(QStringLiteral(
        "QTableView { background: white; color: black; selection-background-color: navy; selection-color: white; }"));
    dbgMei->setTitleSort(TDBGridEx::TitleSort::Off);
    listLayout->addWidget(dbgMei, 1);
    body->addWidget(pnlMain, 1);

    pnlEdit = new QWidget(pnlClient);
    pnlEdit->setObjectName(QStringLiteral("pnlEdit"));
    editGrid = new QGridLayout(pnlEdit);
    editGrid->setContentsMargins(12, 0, 0, 0);
    nedtCD = new TNumberEdit(pnlEdit);
    nedtCD->setObjectName(QStringLiteral("nedtCD"));
    nedtCD->setRange(0, mntmaster::kMaxCode);
    nedtCD->setMaximumWidth(120);
    edtName = new QLineEdit(pnlEdit);
    edtName->setObjectName(QStringLiteral("edtName"));
    edtName->setMaxLength(25);
    cbDspFlg = new QCheckBox(QStringLiteral("表示対象から外す場合チェックしてください。"), pnlEdit);
    cbDspFlg->setObjectName(QStringLiteral("cbDspFlg"));
    editGrid->addWidget(new QLabel(QStringLiteral("コード"), pnlEdit), 0, 0);
    editGrid->addWidget(nedtCD, 0, 1, Qt::AlignLeft);
    editGrid->addWidget(new QLabel(QStringLiteral("名称"), pnlEdit), 1, 0);
    editGrid->addWidget(edtName, 1, 1);
    editGrid->addWidget(cbDspFlg, 2, 1);
    // The stretch on row 20 pushes code, name, the display box and any rows a master adds up to
    // the top of the panel.
    editGrid->setRowStretch(20, 1);
    body->addWidget(pnlEdit, 1);

    bbtnInsert = obase::bottomButton(QStringLiteral("　更　新"), "bbtnInsert", QString(), pnlBottom);
    bbtnDelete = obase::bottomButton(QStringLiteral("　削　除"), "bbtnDelete", QString(), pnlBottom);
    auto *bl = static_cast<QHBoxLayout *>(pnlBottom->layout());
    bl->insertWidget(0, bbtnInsert, 0, Qt::AlignRight | Qt::AlignTop);
    bl->insertWidget(1, bbtnDelete, 0, Qt::AlignRight | Qt::AlignTop);

    connect(nedtCD, &TNumberEdit::exited, this, &TFrmMntMaster::nedtCDExit);
    connect(bbtnInsert, &QPushButton::clicked, this, &TFrmMntMaster::bbtnInsertClick);
    connect(bbtnDelete, &QPushButton::clicked, this, &TFrmMntMaster::bbtnDeleteClick);
    connect(dbgMei, &TDBGridEx::titleClicked, this, &TFrmMntMaster::dbgMeiTitleClick);
    // Each move of the grid's current line first points the dataset at that row, then lets
    // ADOQMeiAfterScroll copy it into the fields.
    connect(dbgMei->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &cur) {
                if (cur.isValid())
                    dbgMei->dataset().setRecNo(cur.row());
                ADOQMeiAfterScroll();
            });
    pnlMain->installEventFilter(this);
    resize(760, 480);
}

TFrmMntMaster::~TFrmMntMaster()
{
    // The code edit loses the focus while the children go: no look-up then.
    disconnect(nedtCD, nullptr, this, nullptr);
    // Left connected, the selection lambda could reach fieldsFromRow, a pure virtual, after the
    // derived part of the form is already destroyed.
    disconnect(dbgMei->selectionModel(), nullptr, this, nullptr);
}

void TFrmMntMaster::addBottomButton(QPushButton *b)
{
    auto *bl = static_cast<QHBoxLayout *>(pnlBottom->layout());
    // The new button lands just left of the close button, after update and delete.
    bl->insertWidget(bl->indexOf(bbtnClose), b, 0, Qt::AlignRight | Qt::AlignTop);
}

void TFrmMntMaster::warn(const QString &text, QWidget *field)
{
    Ui::warn(text, caption(), this);
    if (field)
        field->setFocus();
}

bool TFrmMntMaster::eventFilter(QObject *o, QEvent *e)
{
    if (o == pnlMain && e->type() == QEvent::Resize)
        pnlMainResize();
    return TFrmOBase::eventFilter(o, e);
}

void TFrmMntMaster::showEvent(QShowEvent *e)
{
    TFrmOBase::showEvent(e);
    // Loading happens only once; showing the form again after hiding it keeps the list as it was.
    if (m_shown)
        return;
    m_shown = true;
    FormShow();
}

void TFrmMntMaster::closeEvent(QCloseEvent *e)
{
    FormClose();
    TFrmOBase::closeEvent(e);
}

void TFrmMntMaster::FormShow()
{
    FOldField.clear();
    FSortAsc = true;
    // Both queries exist only from here on, and handlers that use ADOQ return early before the
    // first show.
    ADOQMei = std::make_unique<db::Query>(dmMAIN->ADOCPOST);
    ADOQ = std::make_unique<db::Query>(dmMAIN->ADOCPOST);
    dbgMei->setColumns(WithColumnForms(gridColumns()));
    try {
        // A master whose preparation refuses gets only its column widths: no list, sort, row copy
        // or focus.
        if (!beforeFirstLoad()) {
            pnlMainResize();
            return;
        }
        LoadList();
    } catch (const std::exception &ex) {
        evalform::showFailure(ex, this);
        return;
    }
    dbgMei->clearSort();
    dbgMei->titleClick(0);
    pnlMainResize();
    // Fills the edit fields from whichever row is current after loading and sorting.
    ADOQMeiAfterScroll();
    if (QWidget *w = firstFocus())
        w->setFocus();
}

void TFrmMntMaster::FormClose()
{
    if (ADOQMei)
        ADOQMei->close();
}

void TFrmMntMaster::LoadList()
{
    db::Dataset d;
    {
        evalform::WaitCursor wait;
        ADOQMei->close();
        ADOQMei->clear();
        ADOQMei->clearParams();
        prepareList(*ADOQMei);
        d = ADOQMei->open();
    }
    dbgMei->setTitleSort(d.isEmpty() ? TDBGridEx::TitleSort::Off : TDBGridEx::TitleSort::Toggle);
    dbgMei->setDataset(d);  // the current sort is applied again
}

bool TFrmMntMaster::LocateCode(int code)
{
    // Scans linearly. The first row whose code field, read as an integer, equals `code` becomes
    // current. With no match the current row stays as it was and false is returned.
    const db::Dataset &d = dbgMei->dataset();
    for (int r = 0; r < d.recordCount(); ++r)
        if (d.value(r, codeField()).toInt() == code) {
            dbgMei->setCurrentRecNo(r);
            return true;
        }
    return false;
}

void TFrmMntMaster::pnlMainResize()
{
    const QList<double> shares = columnShares();
    // 22 pixels are kept for the vertical scroll bar. With a grid 422 wide and shares 0.3 and 0.7,
    // the columns get 120 and 280.
    const int w = dbgMei->width() - 22;
    for (int i = 0; i < shares.size(); ++i)
        dbgMei->setColumnWidth(i, int(w * shares[i]));
}

void TFrmMntMaster::ADOQMeiAfterScroll()
{
    // Look-up and update clear FblnCopy while they move the list, so the values they put in the
    // fields are not overwritten.
    if (!FblnCopy)
        return;
    const int r = dbgMei->currentRecNo();
    if (r < 0 || r >= dbgMei->dataset().recordCount())
        return;
    fieldsFromRow(dbgMei->dataset(), r);
}

void TFrmMntMaster::dbgMeiTitleClick(int, const QString &field)
{
    if (dbgMei->dataset().isEmpty() || field.isEmpty())
        return;
    // A newly clicked field sorts ascending first; clicking the same field again flips the
    // direction.
    if (field != FOldField) {
        FOldField = field;
        FSortAsc = true;
    } else {
        FSortAsc = !FSortAsc;
    }
}

void TFrmMntMaster::nedtCDExit()
{
    if (!ADOQ)
        return;
    const int code = nedtCD->value();
    try {
        ADOQ->close();
        ADOQ->clear();
        ADOQ->clearParams();
        prepareLookup(*ADOQ, code);
        const db::Dataset &d = ADOQ->open();
        // A found code fills the fields from the looked-up row. The list then follows with copying
        // off, so the list row does not replace them, and the previous FblnCopy is restored
        // afterwards.
        if (!d.isEmpty()) {
            fieldsFromRow(d, 0);
            ADOQ->close();
            const bool keep = FblnCopy;
            FblnCopy = false;
            LocateCode(code);
            FblnCopy = keep;
        } else {
            ADOQ->close();
            clearForNew();
        }
    } catch (const std::exception &ex) {
        evalform::showFailure(ex, this);
    }
}

void TFrmMntMaster::bbtnInsertClick()
{
    if (!ADOQ || !validate())
        return;
    const int code = nedtCD->value();
    db::Connection &conn = dmMAIN->ADOCPOST;
    try {
        db::TransactionGuard tx(conn);
        ADOQ->close();
        ADOQ->clear();
        ADOQ->clearParams();
        prepareLookup(*ADOQ, code);
        // Existence is read within the same transaction as the write, so writeRow's choice between
        // insert and update and the write itself commit together.
        const bool exists = !ADOQ->open().isEmpty();
        ADOQ->close();
        // The look-up text and parameters are emptied again, because writeRow builds its own
        // statement on the same query object.
        ADOQ->clear();
        ADOQ->clearParams();
        writeRow(*ADOQ, exists);
        tx.commit();
    } catch (const std::exception &e) {
        // A failed write only warns; the list is still read again below.
        Ui::warn(FailureMessage(QStringLiteral("更新に失敗しました。"), e), caption(), this);
    }
    // The list follows, the fields keep what was typed.
    FblnCopy = false;
    try {
        LoadList();
        LocateCode(code);
    } catch (const std::exception &ex) {
        // FblnCopy is restored before the failure shows, so later scrolling copies rows again.
        FblnCopy = true;
        evalform::showFailure(ex, this);
        return;
    }
    FblnCopy = true;
    nedtCD->setFocus();
}

void TFrmMntMaster::bbtnDeleteClick()
{
    if (!ADOQ)
        return;
    // The row deleted is the list's current row, not the code typed in the edit panel.
    const db::Dataset d = dbgMei->dataset();
    const int row = dbgMei->currentRecNo();
    if (d.isEmpty() || row < 0) {
        warn(emptyListWarning());
        return;
    }
    try {
        // The refusal test may read the database. A failure there stops the delete before any
        // prompt.
        if (deleteRefused(d, row))
            return;
    } catch (const std::exception &ex) {
        evalform::showFailure(ex, this);
        return;
    }
    if (!Ui::confirm(nameOfRow(d, row) + QStringLiteral("を削除します。\r\nよろしいですか？"), caption(), this))
        return;
    db::Connection &conn = dmMAIN->ADOCPOST;
    try {
        db::TransactionGuard tx(conn);
        ADOQ->close();
        ADOQ->clear();
        ADOQ->clearParams();
        deleteRow(*ADOQ, d, row);
        tx.commit();
    } catch (const std::exception &e) {
        Ui::warn(FailureMessage(QStringLiteral("削除に失敗しました。"), e), caption(), this);
    }
    try {
        // No LocateCode follows, since the deleted code is no longer in the list.
        LoadList();
    } catch (const std::exception &ex) {
        evalform::showFailure(ex, this);
    }
    nedtCD->setFocus();
}

QWidget *TFrmMntMaster::firstFocus() { return nedtCD; }
