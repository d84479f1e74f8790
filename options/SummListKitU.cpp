/*
 * Builds and wires the widgets that the two nursing-summary lists share, and passes a grid's
 * current line to the summary entry screen and to the print. The grid's row style reads the state
 * number KKBN from the dataset to choose each line's background. HasLine and LineValue guard every
 * read of the current record. CanEnter and CanPrint depend on whether SummaryLinks holds the entry
 * and print callbacks. After an OK, EnterSummary rereads through the caller's function and then
 * selects the same stay again by NTKNO.
 */
#include "SummListKitU.h"

#include "EvalFormKit.h"
#include "SummListStore.h"
#include "SummaryLinksU.h"
#include "ui/Ui.h"
#include "widgets/DBGridEx.h"
#include "widgets/NumberEdit.h"

#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QToolButton>

namespace summlist {

void StyleStateGrid(TDBGridEx *grid)
{
    grid->setPlainSelection(true);
    // The lambda captures the grid and reads its dataset at paint time, so it follows a reopened
    // dataset; a row outside the record count gets no style.
    grid->gridModel()->rowStyle = [grid](int row, int role) -> QVariant {
        const db::Dataset &d = grid->gridModel()->dataset();
        if (row < 0 || row >= d.recordCount())
            return {};
        if (role == Qt::BackgroundRole)
            return SummaryStateColour(d.value(row, QStringLiteral("KKBN")).toInt());
        if (role == Qt::ForegroundRole)
            return QColor(grid->currentRecNo() == row ? Qt::blue : Qt::black);
        return {};
    };
}

QHBoxLayout *PatientRow(QWidget *parent, TNumberEdit *&id, QToolButton *&search)
{
    id = new TNumberEdit(parent);
    id->setObjectName(QStringLiteral("nedtID"));
    // The range upper bound has nine digits, which matches the maximum length of 9.
    id->setRange(0, 999999999);
    id->setMaxLength(9);
    id->setFixedWidth(100);
    id->setToolTip(QStringLiteral("患者番号を入力してください。"));
    search = new QToolButton(parent);
    search->setObjectName(QStringLiteral("sbSrc"));
    search->setText(QStringLiteral("患者検索"));
    auto *row = new QHBoxLayout;
    row->addWidget(id);
    row->addWidget(search);
    return row;
}

TDBGridEx *StateGrid(QWidget *parent, const QString &hint)
{
    auto *grid = new TDBGridEx(parent);
    grid->setObjectName(QStringLiteral("dbgMei"));
    grid->setToolTip(hint);
    grid->setTitleSort(TDBGridEx::TitleSort::Off);
    StyleStateGrid(grid);
    return grid;
}

void ConnectList(QObject *owner, TNumberEdit *id, QToolButton *search, TDBGridEx *grid, const bool &shown,
                 const TListHandlers &h)
{
    // Only the address of the caller's flag is kept, so the flag must outlive the connections;
    // because it is read at each exit, setting it to true later takes effect without reconnecting.
    const bool *isShown = &shown;
    QObject::connect(id, &TNumberEdit::exited, owner, [isShown, f = h.idExit] {
        if (*isShown)
            f();
    });
    QObject::connect(search, &QToolButton::clicked, owner, [f = h.search] { f(); });
    // The activated row number is ignored; the handler works on the grid's current record.
    QObject::connect(grid, &TDBGridEx::recordActivated, owner, [f = h.enter](int) { f(); });
    QObject::connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, owner,
                     [f = h.moved] { f(); });
}

bool HasLine(const TDBGridEx *grid)
{
    const int r = grid->currentRecNo();
    // An empty dataset or a current record of -1 both count as having no line.
    return r >= 0 && r < grid->gridModel()->dataset().recordCount();
}

QVariant LineValue(const TDBGridEx *grid, const QString &field)
{
    return HasLine(grid) ? grid->gridModel()->dataset().value(grid->currentRecNo(), field) : QVariant();
}

bool SelectStay(TDBGridEx *grid, int NTKNO)
{
    const db::Dataset &d = grid->gridModel()->dataset();
    // A linear scan in which the first row with the stay number wins; a stay missing after a
    // reread leaves the current record unchanged.
    for (int r = 0; r < d.recordCount(); ++r)
        if (d.value(r, QStringLiteral("NTKNO")).toInt() == NTKNO) {
            grid->setCurrentRecNo(r);
            return true;
        }
    return false;
}

bool CanEnter()
{
    // The function object tests true only once something has been assigned to InpSumm.
    return bool(SummaryLinks().InpSumm);
}

bool CanPrint(const TDBGridEx *grid)
{
    // Printing needs a registered print callback and a current line whose JOTAI is not 未作成.
    return bool(SummaryLinks().PrintSumm) &&
           CanPrintSummary(HasLine(grid), LineValue(grid, QStringLiteral("JOTAI")).toString());
}

void EnterSummary(QWidget *owner, TDBGridEx *grid, QWidget *focusOnEmpty, const std::function<void()> &reread)
{
    if (!CanEnter())
        return;
    if (!HasLine(grid)) {
        Ui::warn(QStringLiteral("看護要約入力対象となる入院情報が存在しません。"), QStringLiteral("RIV2"), owner);
        if (focusOnEmpty)
            focusOnEmpty->setFocus();
        return;
    }
    // The stay number is read before the entry screen opens, because reread replaces the dataset
    // and the current line may then be a different stay.
    const int NTKNO = LineValue(grid, QStringLiteral("NTKNO")).toInt();
    try {
        // When the screen does not end with OK, the list is not reread and the selection stays as
        // it was.
        if (!SummaryLinks().InpSumm(owner, NTKNO))
            return;
        reread();
        SelectStay(grid, NTKNO);
    } catch (const std::exception &ex) {
        evalform::showFailure(ex, owner);
    }
}

void PrintSummary(QWidget *owner, TDBGridEx *grid)
{
    if (!CanPrint(grid))
        return;
    try {
        // CanPrint has already confirmed a current line, so this NTKNO comes from a real record.
        SummaryLinks().PrintSumm(owner, LineValue(grid, QStringLiteral("NTKNO")).toInt());
    } catch (const std::exception &ex) {
        evalform::showFailure(ex, owner);
    }
}

}  // namespace summlist
