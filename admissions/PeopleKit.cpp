/*
 * Builds the small widgets and helpers the people screens share: a radio group whose checked id is
 * the item index, a date picker gated by a tick box, and grid columns held at fixed shares of the
 * grid width by an event filter. On the list screens, ConfirmPrint and CsvOutput check for rows
 * and ask before PreviewA4List draws the A4 preview or a write callback such as WriteCsvFile saves
 * the file. The history part maps the DELKBN and ACTKBN columns of a version row to a state, and
 * maps that state to a grid colour and a status label.
 */
#include "PeopleKit.h"

#include "Codec.h"
#include "FrmOBaseU.h"
#include "PrintDocU.h"
#include "TextFile.h"
#include "print/plPrev.h"
#include "ui/Ui.h"
#include "widgets/DatePicker.h"
#include "widgets/FocusColor.h"
#include "widgets/plDateEdit.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialog>
#include <QPushButton>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QItemSelectionModel>

namespace peoplekit {

TRadioGroup::TRadioGroup(const QString &caption, const QStringList &items, int columns, QWidget *parent)
    : QGroupBox(caption, parent), m_group(new QButtonGroup(this))
{
    auto *g = new QGridLayout(this);
    g->setContentsMargins(6, 2, 6, 2);
    for (int i = 0; i < items.size(); ++i) {
        auto *b = new QRadioButton(items[i], this);
        b->setObjectName(QStringLiteral("item%1").arg(i));
        // Each button's id is its position in `items`, so checkedId() is the item index with no
        // lookup.
        m_group->addButton(b, i);
        // Items fill row by row: with 3 columns, item 4 goes to row 1, column 1. A column count
        // below 1 is treated as 1, which stacks every item in one column.
        g->addWidget(b, i / std::max(1, columns), i % std::max(1, columns));
    }
    // The first item starts checked, so a fresh group reports 0 rather than -1; with no items
    // nothing is checked and itemIndex() is -1.
    if (!items.isEmpty())
        m_group->button(0)->setChecked(true);
    // Only clicks are forwarded, so a programmatic setItemIndex does not emit clicked.
    connect(m_group, &QButtonGroup::idClicked, this, &TRadioGroup::clicked);
}

int TRadioGroup::itemIndex() const
{
    // -1 when no button is checked, which setItemIndex can bring about.
    return m_group->checkedId();
}

void TRadioGroup::setItemIndex(int i)
{
    // An index with no button clears the selection instead. Exclusivity is switched off for a
    // moment because an exclusive group does not let its checked button be unticked.
    if (QAbstractButton *b = m_group->button(i)) {
        b->setChecked(true);
    } else if (QAbstractButton *c = m_group->checkedButton()) {
        m_group->setExclusive(false);
        c->setChecked(false);
        m_group->setExclusive(true);
    }
}

TCheckedDate::TCheckedDate(QWidget *parent) : QWidget(parent)
{
    auto *l = new QHBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    check = new QCheckBox(this);
    check->setObjectName(QStringLiteral("check"));
    // The picker starts on today's date but disabled, matching the unticked box.
    edit = new TDatePicker(QDate::currentDate(), this);
    edit->setObjectName(QStringLiteral("edit"));
    edit->setDisplayFormat(QStringLiteral("yyyy年M月d日"));
    l->addWidget(check);
    l->addWidget(edit, 1);
    QObject::connect(check, &QCheckBox::toggled, this, [this](bool on) {
        edit->setEnabled(on);
        // Focus given to the picker (after a message about it) goes where
        // keys work: the tick box while unticked, the date once ticked.
        setFocusProxy(on ? static_cast<QWidget *>(edit) : check);
    });
    // Disabled at start because the box starts unticked and the toggled handler runs only on a
    // change.
    edit->setEnabled(false);
    setFocusProxy(check);
}

bool TCheckedDate::checked() const { return check->isChecked(); }
// The enabled state is also set directly, because setting the box to its current state emits no
// toggled signal and so would not run the handler.
void TCheckedDate::setChecked(bool on) { check->setChecked(on); edit->setEnabled(on); }
QDate TCheckedDate::date() const { return edit->date(); }
void TCheckedDate::setDate(const QDate &d) { edit->setDate(d); }

namespace {
// The grid owns this filter as its parent, so the filter lives as long as the grid. It reapplies
// the shares on every resize.
class ShareWidths : public QObject {
public:
    ShareWidths(TDBGridEx *g, const QList<double> &s, int minus) : QObject(g), m_grid(g), m_shares(s), m_minus(minus) {}
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Resize)
            applyShareWidths(m_grid, m_shares, m_minus);
        // Returning false lets the grid handle the resize itself as usual.
        return false;
    }

private:
    TDBGridEx *m_grid;
    QList<double> m_shares;
    int m_minus;
};
}  // namespace

void applyShareWidths(TDBGridEx *grid, const QList<double> &shares, int minus)
{
    // `minus` is taken off first to leave room outside the columns. For example, a 522 px grid
    // with minus 22 and shares 0.3 and 0.7 gives widths 150 and 350.
    const int w = grid->width() - minus;
    for (int i = 0; i < shares.size(); ++i)
        grid->setColumnWidth(i, std::max(0, int(w * shares[i])));
}

void installShareWidths(TDBGridEx *grid, const QList<double> &shares, int minus)
{
    // The shares are also applied once now, because no resize event may come until the grid
    // changes size.
    grid->installEventFilter(new ShareWidths(grid, shares, minus));
    applyShareWidths(grid, shares, minus);
}

QLineEdit *lineEdit(QWidget *parent, const char *name, int maxLength)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    // A length of 0 or less keeps QLineEdit's default limit.
    if (maxLength > 0)
        e->setMaxLength(maxLength);
    widgets::installFocusColor(e);
    return e;
}

QLabel *caption(QWidget *parent, const QString &text)
{
    return new QLabel(text, parent);
}

QString EraDate(const QDate &d)
{
    // Invalid or null dates give an empty string rather than a formatted era date.
    if (!d.isValid())
        return QString();
    return jpera::format(d, QStringLiteral("gge年m月d日"));
}

void ShrinkToFit(TplPrev &prev, const QString &text, int width, double start, double minimum)
{
    double size = start;
    prev.FontSize(size);
    // Steps down one point while the text is too wide and stops before going below `minimum`. For
    // example, with start 12 and minimum 9.5 it tries 12, 11 and 10, then stops at 10 even if the
    // text is still too wide. The font is left at the last size tried.
    while (prev.Canvas().TextWidth(text) > width && size - 1 >= minimum) {
        size -= 1;
        prev.FontSize(size);
    }
}

bool WriteCsvFile(QWidget *parent, const QString &fileName, const QStringList &lines, const QString &badCharsText)
{
    // All lines are encoded before anything is written, so an unencodable character ends the call
    // before the file is touched.
    const codec::EncodeResult enc = codec::linesToCp932(lines);
    if (!enc.ok) {
        // The characters CP932 could not hold are appended to the caller's text.
        Ui::warn(badCharsText + enc.badChars, QStringLiteral("RIV2"), parent);
        return false;
    }
    if (!textfile::writeWhole(fileName, enc.bytes)) {
        Ui::warn(QStringLiteral("CSVファイルを保存できませんでした。\n") + fileName, QStringLiteral("RIV2"), parent);
        return false;
    }
    return true;
}

QHBoxLayout *OutputButtons(QDialog *form, QWidget *parent, QPushButton *&print, QPushButton *&csv, QPushButton *&close)
{
    auto *bl = new QHBoxLayout;
    print = obase::bottomButton(QStringLiteral("　印　刷"), "bbtnPrint", QString(), parent);
    csv = obase::bottomButton(QStringLiteral(" CSV出力"), "bbtnCSV", QString(), parent);
    close = obase::bottomButton(QStringLiteral(" 閉じる"), "bbtnClose", QString(), parent);
    bl->addStretch(1);
    bl->addWidget(print);
    bl->addWidget(csv);
    bl->addWidget(close);
    // Only 閉じる is wired here; the caller connects print and csv through the returned references.
    QObject::connect(close, &QPushButton::clicked, form, &QDialog::close);
    return bl;
}

void CsvOutput(QWidget *owner, bool any, QWidget *onEmpty, const QString &fileName, const QString &filter,
               const std::function<bool(const QString &)> &write)
{
    // With no rows nothing is asked and focus goes to `onEmpty`, which is dereferenced here and so
    // must be non-null.
    if (!any) {
        Ui::info(QStringLiteral("CSV出力対象データがありません。"), QStringLiteral("RIV2"), owner);
        onEmpty->setFocus();
        return;
    }
    const QString fn = Ui::saveFileName(owner, Ui::FileKind::Csv, QString(), fileName, filter);
    // An empty name means the save dialog was cancelled: nothing is written and no message is
    // shown.
    if (fn.isEmpty())
        return;
    // `write` reports its own failures, as WriteCsvFile does, so only a success gives a message
    // here.
    if (write(fn))
        Ui::info(QStringLiteral("正常に出力しました。"), QStringLiteral("RIV2"), owner);
}

bool ConfirmPrint(QWidget *owner, bool any, QWidget *onEmpty)
{
    if (!any) {
        Ui::info(QStringLiteral("印刷対象データがありません。"), QStringLiteral("RIV2"), owner);
        onEmpty->setFocus();
        return false;
    }
    return Ui::confirm(QStringLiteral("印刷します。\r\nよろしいですか？"), QStringLiteral("RIV2"), owner);
}

void PreviewA4List(const QString &title, TPrinterOrientation orientation, const std::function<void(TplPrev &)> &draw)
{
    TplSetPrinter printer;
    printer.GetPrinterInfo();
    printer.SetPaperNumber(9);
    printer.SetOrientation(orientation);
    printer.CallSetting();
    TplPrev prev;
    // The preview keeps a pointer to the local printer, so both objects must stay alive until
    // printDocument returns.
    prev.plSetPrinter = &printer;
    prev.Title = title;
    // `draw` is called from inside printDocument and is given the preview.
    evalform::printDocument(prev, [&] { draw(prev); });
}

}  // namespace peoplekit

namespace history {

TVersionState VersionState(const db::Dataset &d, int row)
{
    // DELKBN is checked first: a deleted row is Deleted whatever its ACTKBN.
    const QVariant del = d.value(row, QStringLiteral("DELKBN"));
    if (!del.isNull() && del.toInt() == 1)
        return TVersionState::Deleted;
    const QVariant act = d.value(row, QStringLiteral("ACTKBN"));
    // A NULL ACTKBN, or any value other than 1, counts as superseded.
    return !act.isNull() && act.toInt() == 1 ? TVersionState::Current : TVersionState::Superseded;
}

QColor VersionColour(TVersionState s)
{
    switch (s) {
    case TVersionState::Deleted: return QColor(192, 192, 192);
    case TVersionState::Current: return QColor(Qt::white);
    default: return QColor(212, 212, 212);
    }
}

QString VersionStatus(TVersionState s)
{
    switch (s) {
    case TVersionState::Deleted: return QStringLiteral("削除済");
    case TVersionState::Superseded: return QStringLiteral("修正済");
    default: return QString();
    }
}

// Row colours of a history grid: by state, blue text on the current row.
void installVersionColours(TDBGridEx *grid)
{
    grid->setPlainSelection(true);
    // Colours are worked out per cell from the dataset row on each paint, so no stored colour
    // needs updating when the data changes.
    grid->gridModel()->rowStyle = [grid](int row, int role) -> QVariant {
        if (role == Qt::BackgroundRole)
            return VersionColour(VersionState(grid->gridModel()->dataset(), row));
        if (role == Qt::ForegroundRole)
            return QColor(grid->currentRecNo() == row ? Qt::blue : Qt::black);
        return QVariant();
    };
    // Moving the current row repaints the viewport so the blue text follows it; otherwise the old
    // row would keep its blue text until something else repaints.
    QObject::connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, grid,
                     [grid]() { grid->viewport()->update(); });
}

void showStatus(QFrame *frame, QLabel *label, TVersionState s, bool withFrame)
{
    label->setText(VersionStatus(s));
    // The colour is set even for Current, where the label is then hidden.
    label->setStyleSheet(s == TVersionState::Deleted ? QStringLiteral("color: red;") : QStringLiteral("color: green;"));
    // The label shows only for deleted or superseded versions; the frame follows it when
    // `withFrame` is set.
    label->setVisible(s != TVersionState::Current);
    if (withFrame)
        frame->setVisible(s != TVersionState::Current);
}

}  // namespace history
