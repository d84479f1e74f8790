/*
 * Shows an in-memory db::Dataset in a read-only grid. The model maps each column definition to a
 * dataset field by name and turns values into cell text: the column's own display function first,
 * else fixed date formats, else plain text. Colour roles go to the optional cellStyle and rowStyle
 * hooks. The view owns the model and sorts it on title clicks while keeping the current record. It
 * also keeps a minimum width per column in m_minWidths, which fitColumns recomputes whenever the
 * columns, rows, font or style change; the sectionResized handler then undoes any resize below
 * that width.
 */
#include "widgets/DBGridEx.h"

#include "widgets/FitText.h"

#include <QFontMetricsF>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>
#include <QStyle>
#include <QStyledItemDelegate>

#include <algorithm>
#include <cmath>

TDatasetModel::TDatasetModel(QObject *parent) : QAbstractTableModel(parent) {}

void TDatasetModel::setColumns(const QList<TGridColumn> &cols)
{
    // A reset, rather than insert or remove signals, makes attached views drop every cached index
    // and section at once.
    beginResetModel();
    m_cols = cols;
    endResetModel();
}

void TDatasetModel::setDataset(const db::Dataset &ds)
{
    beginResetModel();
    m_ds = ds;
    m_ds.first();
    endResetModel();
}

void TDatasetModel::sortByColumn(int column, bool ascending)
{
    // An index outside the column list, or a field the dataset lacks, leaves the rows untouched
    // and emits no reset.
    if (column < 0 || column >= m_cols.size() || !m_ds.hasField(m_cols[column].fieldName))
        return;
    beginResetModel();
    m_ds.sortBy(m_cols[column].fieldName, ascending);
    endResetModel();
}

int TDatasetModel::rowCount(const QModelIndex &parent) const
{
    // Only the invisible root has rows, so no cell is ever treated as a parent.
    return parent.isValid() ? 0 : m_ds.recordCount();
}

int TDatasetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_cols.size();
}

QVariant TDatasetModel::data(const QModelIndex &index, int role) const
{
    // Stale indexes from before a column or dataset change get an empty answer instead of reading
    // out of range.
    if (!index.isValid() || index.row() >= m_ds.recordCount() || index.column() >= m_cols.size())
        return {};
    const TGridColumn &c = m_cols[index.column()];
    if (role == Qt::DisplayRole) {
        // A column naming a field the dataset lacks shows empty cells.
        if (!m_ds.hasField(c.fieldName))
            return QString();
        return displayText(index.column(), m_ds.value(index.row(), c.fieldName));
    }
    // Alignment always comes from the column definition. Other roles ask cellStyle first, and only
    // its invalid answers fall through to rowStyle. This lets a cell override its row's colours
    // while the rest of the row keeps them.
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(c.alignment);
    if (cellStyle) {
        const QVariant v = cellStyle(index.row(), index.column(), role);
        if (v.isValid())
            return v;
    }
    if (rowStyle)
        return rowStyle(index.row(), role);
    return {};
}

QString TDatasetModel::displayText(int column, const QVariant &v) const
{
    if (column < 0 || column >= m_cols.size())
        return QString();
    const TGridColumn &c = m_cols[column];
    // The display function also receives null values, so it decides how an empty value looks.
    if (c.display)
        return c.display(v);
    if (v.isNull())
        return QString();
    if (v.metaType().id() == QMetaType::QDateTime)
        return v.toDateTime().toString(QStringLiteral("yyyy/MM/dd hh:mm"));
    if (v.metaType().id() == QMetaType::QDate)
        return v.toDate().toString(QStringLiteral("yyyy/MM/dd"));
    return v.toString();
}

QVariant TDatasetModel::longestValue(int column, const QFontMetrics &fm) const
{
    if (column < 0 || column >= m_cols.size() || !m_cols[column].longest.isValid())
        return QVariant();
    const QVariant &l = m_cols[column].longest;
    // A single value is the longest form itself; only a list has to be measured in this font.
    if (l.metaType().id() != QMetaType::QVariantList)
        return l;
    const QVariantList values = l.toList();
    QStringList texts;
    for (const QVariant &v : values)
        texts << displayText(column, v);
    // indexOf finds the first value whose text equals the widest one. For an empty list the index
    // is -1, and QList::value returns an invalid QVariant.
    return values.value(int(texts.indexOf(fit::widest(fm, texts))));
}

QVariant TDatasetModel::headerData(int section, Qt::Orientation o, int role) const
{
    // Only horizontal display titles come from the columns; the vertical header and other roles
    // keep Qt's defaults.
    if (o == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_cols.size())
        return m_cols[section].title;
    return QAbstractTableModel::headerData(section, o, role);
}

namespace {

// Paints a selected cell as an unselected one: the row's own background and
// text colour stay visible.
class PlainSelectionDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // Clearing State_Selected before painting stops the base delegate drawing the highlight,
        // so the row's own colours show on the current row.
        option->state &= ~QStyle::State_Selected;
    }
};

}  // namespace

TDBGridEx::TDBGridEx(QWidget *parent) : QTableView(parent), m_model(new TDatasetModel(this))
{
    setModel(m_model);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    verticalHeader()->setDefaultSectionSize(22);
    verticalHeader()->setVisible(false);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setHighlightSections(false);
    // A text wider than its cell is cut at the cell's edge, never replaced by
    // "…": a two-character mark in a narrow column must stay readable.
    setTextElideMode(Qt::ElideNone);
    setWordWrap(false);
    horizontalHeader()->setTextElideMode(Qt::ElideNone);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &TDBGridEx::titleClick);
    // No width given later (by a screen's own rule or a drag) cuts a
    // column's longest form.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int i, int, int size) {
        // A drag to 30 px on a column whose minimum is 56 is pushed back to 56. That resize
        // re-enters this handler with size equal to the minimum, so it stops there. Hidden columns
        // are exempt, because hiding a section reports size 0.
        if (i < m_minWidths.size() && size < m_minWidths[i] && !isColumnHidden(i))
            horizontalHeader()->resizeSection(i, m_minWidths[i]);
    });
    // The header's font can change apart from the view's; the filter catches that so title widths
    // are measured again.
    horizontalHeader()->installEventFilter(this);
    connect(this, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex &i) { Q_EMIT recordActivated(i.row()); });
}

void TDBGridEx::setColumns(const QList<TGridColumn> &cols)
{
    m_model->setColumns(cols);
    // Cleared so the resize handler enforces no stale minimums while the new definitions set their
    // widths.
    m_minWidths.clear();
    for (int i = 0; i < cols.size(); ++i) {
        setColumnWidth(i, cols[i].width);
        setColumnHidden(i, !cols[i].visible);
    }
    // fitColumns only widens, so a definition wider than its need keeps its width.
    fitColumns();
}

void TDBGridEx::setDataset(const db::Dataset &ds)
{
    m_model->setDataset(ds);
    // Re-applies the remembered sort so that a re-read keeps the order the user chose.
    if (m_sortColumn >= 0)
        m_model->sortByColumn(m_sortColumn, m_sortAsc);
    if (m_model->rowCount() > 0)
        setCurrentRecNo(0);
    // growToData columns depend on the rows, so each new dataset refits them.
    fitColumns();
}

void TDBGridEx::setSort(int column, bool ascending)
{
    m_sortColumn = column;
    m_sortAsc = ascending;
    // Column -1 only records the unsorted state; the rows keep their present order.
    if (column >= 0)
        m_model->sortByColumn(column, ascending);
}

void TDBGridEx::titleClick(int column)
{
    const QString field = column >= 0 && column < m_model->columns().size() ? m_model->columns()[column].fieldName
                                                                            : QString();
    Q_EMIT titleClicked(column, field);
    // The signal fires even when sorting is off or the column has no field.
    if (m_sortMode == TitleSort::Off || field.isEmpty())
        return;
    bool asc = true;
    if (column == m_sortColumn)
        asc = !m_sortAsc;
    else if (m_sortMode == TitleSort::KeepDirection)
        asc = m_sortColumn < 0;
    const int cur = currentRecNo();
    // The current row's values are copied before the sort moves them.
    const QVector<QVariant> keep = cur >= 0 ? m_model->dataset().rows[cur] : QVector<QVariant>();
    m_sortColumn = column;
    m_sortAsc = asc;
    m_model->sortByColumn(column, asc);
    // Stay on the same record after the rows moved.
    if (!keep.isEmpty()) {
        const int n = m_model->dataset().recordCount();
        for (int r = 0; r < n; ++r)
            if (m_model->dataset().rows[r] == keep) {
                setCurrentRecNo(r);
                break;
            }
    }
}

int TDBGridEx::currentRecNo() const
{
    const QModelIndex i = currentIndex();
    // With rows present but no current index, row 0 is reported; -1 only for an empty grid.
    return i.isValid() ? i.row() : (m_model->rowCount() > 0 ? 0 : -1);
}

void TDBGridEx::setCurrentRecNo(int row)
{
    if (row < 0 || row >= m_model->rowCount())
        return;
    int col = 0;
    // Takes the first column that is not hidden, and falls back to the last column when every
    // earlier one is hidden.
    while (col < m_model->columnCount() - 1 && isColumnHidden(col))
        ++col;
    setCurrentIndex(m_model->index(row, col));
    // Keeps the dataset's record number in step with the grid's current row.
    m_model->dataset().setRecNo(row);
}

int TDBGridEx::topRecNo() const
{
    const int r = rowAt(0);
    // rowAt gives -1 on an empty grid; it is reported as 0.
    return r < 0 ? 0 : r;
}

void TDBGridEx::setTopRecNo(int row)
{
    if (row < 0 || row >= m_model->rowCount())
        return;
    verticalScrollBar()->setValue(row);
    scrollTo(m_model->index(row, 0), QAbstractItemView::PositionAtTop);
}

void TDBGridEx::setPlainSelection(bool on)
{
    QAbstractItemDelegate *old = itemDelegate();
    setItemDelegate(on ? new PlainSelectionDelegate(this) : new QStyledItemDelegate(this));
    // Only a delegate this grid owns is deleted, and only later, as it may still be in use during
    // the current event.
    if (old && old->parent() == this)
        old->deleteLater();
}

int TDBGridEx::widthToShow(const QStringList &cellTexts, const QString &title) const
{
    // The style keeps a margin left and right of a cell's text; a title only
    // needs to stay inside its section.
    const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    const QFontMetricsF cells(font());
    qreal w = 0;
    for (const QString &t : cellTexts)
        w = std::max(w, cells.horizontalAdvance(t) + 2 * margin);
    if (!title.isEmpty())
        w = std::max(w, QFontMetricsF(horizontalHeader()->font()).horizontalAdvance(title) + 2);
    return int(std::ceil(w)) + 1;  // the grid line
}

void TDBGridEx::fitColumns()
{
    const QList<TGridColumn> &cols = m_model->columns();
    const db::Dataset &ds = m_model->dataset();
    const QFontMetrics fm(font());
    m_minWidths.fill(0, cols.size());
    for (int i = 0; i < cols.size(); ++i) {
        const TGridColumn &c = cols[i];
        // Columns without a longest value keep minimum 0 and are never widened.
        if (!c.longest.isValid())
            continue;
        QStringList texts;
        // A growToData column measures every row's text and uses its longest value only as the
        // switch. When the field is missing, only the title counts.
        if (!c.growToData) {
            texts << m_model->displayText(i, m_model->longestValue(i, fm));
        } else if (const int field = ds.fieldIndex(c.fieldName); field >= 0) {
            for (const QVector<QVariant> &row : ds.rows)
                texts << m_model->displayText(i, row.value(field));
        }
        m_minWidths[i] = widthToShow(texts, c.title);
        // A hidden column gets its minimum recorded but not applied until it is shown and resized.
        if (!isColumnHidden(i) && columnWidth(i) < m_minWidths[i])
            setColumnWidth(i, m_minWidths[i]);
    }
}

void TDBGridEx::changeEvent(QEvent *e)
{
    QTableView::changeEvent(e);
    // Text widths depend on the font and the style's margin, so either change refits the columns.
    if (e->type() == QEvent::FontChange || e->type() == QEvent::StyleChange)
        fitColumns();
}

bool TDBGridEx::eventFilter(QObject *o, QEvent *e)
{
    if (o == horizontalHeader() && e->type() == QEvent::FontChange)
        fitColumns();
    return QTableView::eventFilter(o, e);
}

void TDBGridEx::keyPressEvent(QKeyEvent *e)
{
    // Enter on a current row is consumed here and reported like a double click, instead of
    // reaching QTableView.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && currentIndex().isValid()) {
        Q_EMIT recordActivated(currentIndex().row());
        e->accept();
        return;
    }
    QTableView::keyPressEvent(e);
}
