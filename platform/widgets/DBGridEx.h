#pragma once
// List grid on an in-memory db::Dataset: a QTableView with a read-only model,
// column definitions by field name, and sorting by a click on a column title.

#include "db/Db.h"

#include <QAbstractTableModel>
#include <QFontMetrics>
#include <QTableView>
#include <functional>

struct TGridColumn {
    TGridColumn() = default;
    TGridColumn(const QString &field, const QString &caption, int w = 80,
                Qt::Alignment a = Qt::AlignLeft | Qt::AlignVCenter)
        : fieldName(field), title(caption), width(w), alignment(a)
    {
    }
    QString fieldName;
    QString title;
    int width = 80;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    // Display text of a value; empty function: dates as yyyy/MM/dd hh:mm,
    // everything else as its text.
    std::function<QString(const QVariant &)> display;
    bool visible = true;
    // The value whose text is the widest the column shows (an era date, a
    // time, a code), or a QVariantList of the values of a closed set whose
    // widest is not known before the font: the column is never narrower
    // than that text and its title need. A column of names (ward, room,
    // reading) grows instead with the widest name it lists (growToData); its
    // longest value then names the longest form a name can take.
    QVariant longest;
    bool growToData = false;
};

class TDatasetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TDatasetModel(QObject *parent = nullptr);

    void setColumns(const QList<TGridColumn> &cols);
    const QList<TGridColumn> &columns() const { return m_cols; }
    // The text the column shows for `value`.
    QString displayText(int column, const QVariant &value) const;
    // The value of `column`'s longest form whose text is widest in `fm`;
    // invalid when the column has none.
    QVariant longestValue(int column, const QFontMetrics &fm) const;
    void setDataset(const db::Dataset &ds);
    db::Dataset &dataset() { return m_ds; }
    const db::Dataset &dataset() const { return m_ds; }
    // Sorts the rows in memory; the column's field decides.
    void sortByColumn(int column, bool ascending);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation o, int role = Qt::DisplayRole) const override;

    // Optional colouring of a whole row (background), by record number.
    std::function<QVariant(int row, int role)> rowStyle;
    // Optional look of one cell; an invalid result falls back to rowStyle.
    std::function<QVariant(int row, int column, int role)> cellStyle;

private:
    QList<TGridColumn> m_cols;
    db::Dataset m_ds;
};

class TDBGridEx : public QTableView {
    Q_OBJECT
public:
    // How a click on a column title sorts.
    enum class TitleSort {
        Off,           // no sorting; the titleClicked signal only
        Toggle,        // new column ascending, the same column again reverses
        KeepDirection  // same column reverses; another column sorts ascending
                       // when none was sorted yet, descending otherwise
    };

    explicit TDBGridEx(QWidget *parent = nullptr);

    TDatasetModel *gridModel() const { return m_model; }
    void setColumns(const QList<TGridColumn> &cols);
    // Replaces the rows; the first row becomes current when there is one.
    void setDataset(const db::Dataset &ds);
    db::Dataset &dataset() { return m_model->dataset(); }

    void setTitleSort(TitleSort mode) { m_sortMode = mode; }
    TitleSort titleSort() const { return m_sortMode; }
    int sortColumn() const { return m_sortColumn; }  // -1 when unsorted
    bool sortAscending() const { return m_sortAsc; }
    // Applies the title-click rule to `column` (what a click on it does).
    void titleClick(int column);
    void clearSort() { m_sortColumn = -1; m_sortAsc = true; }
    // Sorts by `column` as if it had been chosen last (kept over setDataset).
    void setSort(int column, bool ascending);

    // Current record number (0-based), -1 when the grid is empty.
    int currentRecNo() const;
    void setCurrentRecNo(int row);
    // First visible row, to keep the scroll position over a re-read.
    int topRecNo() const;
    void setTopRecNo(int row);

    // Selected rows are painted like the others, in the colours rowStyle
    // gives (no highlight bar): for lists whose row colours carry meaning.
    void setPlainSelection(bool on);

    // Width a column needs so that each of `cellTexts` (at the grid's font)
    // and `title` (at the header's font) show whole.
    int widthToShow(const QStringList &cellTexts, const QString &title) const;

Q_SIGNALS:
    void titleClicked(int column, const QString &fieldName);
    void recordActivated(int row);  // double click or Enter on a row

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void changeEvent(QEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    // Works out the columns' narrowest widths and widens those below them.
    void fitColumns();
    TDatasetModel *m_model;
    QVector<int> m_minWidths;
    TitleSort m_sortMode = TitleSort::Toggle;
    int m_sortColumn = -1;
    bool m_sortAsc = true;
};
