#pragma once
// Small pieces shared by the people screens (users, staff, patients): a
// radio group with an item index, grid columns sized as shares of the grid
// width, labelled rows, version colours of the histories.

#include "db/Db.h"
#include "print/plSetPrinter.h"
#include "widgets/DBGridEx.h"

#include <QColor>
#include <QGroupBox>
#include <QDate>
#include <QList>
#include <QStringList>
#include <functional>

class QButtonGroup;
class QCheckBox;
class QDialog;
class QHBoxLayout;
class QPushButton;
class QDateEdit;
class QFrame;
class QGridLayout;
class QLabel;
class QLineEdit;
class TplPrev;

namespace peoplekit {

// Radio group whose item index is the stored value (TRadioGroup stand-in).
class TRadioGroup : public QGroupBox {
    Q_OBJECT
public:
    TRadioGroup(const QString &caption, const QStringList &items, int columns, QWidget *parent = nullptr);
    int itemIndex() const;
    void setItemIndex(int i);
    QButtonGroup *group() const { return m_group; }

Q_SIGNALS:
    void clicked(int index);

private:
    QButtonGroup *m_group;
};

// Date picker with a tick box (unticked: no date), long date format.
class TCheckedDate : public QWidget {
    Q_OBJECT
public:
    explicit TCheckedDate(QWidget *parent = nullptr);
    QCheckBox *check;
    QDateEdit *edit;
    bool checked() const;
    void setChecked(bool on);
    QDate date() const;
    void setDate(const QDate &d);
    // The date when ticked, else a null date.
    QDate value() const { return checked() ? date() : QDate(); }
};

// Column widths as (grid width - `minus`) x share, truncated, again on every
// resize of the grid.
void installShareWidths(TDBGridEx *grid, const QList<double> &shares, int minus = 22);
void applyShareWidths(TDBGridEx *grid, const QList<double> &shares, int minus = 22);

// A line edit named `name` with a maximum length and the focus colour.
QLineEdit *lineEdit(QWidget *parent, const char *name, int maxLength);
// A caption label.
QLabel *caption(QWidget *parent, const QString &text);

// Date as shown by the staff screens: gge"年"m"月"d"日", empty without one.
QString EraDate(const QDate &d);

// Draws nothing: sets the preview's font size to fit `text` into `width`,
// starting at `start` and going down a point at a time, not below `minimum`.
void ShrinkToFit(TplPrev &prev, const QString &text, int width, double start, double minimum);

// Writes `lines` as CP932 with CR LF to `fileName`. A character CP932 cannot
// hold (reported as `badCharsText` followed by those characters) or a failed
// write is reported and leaves no file; false then.
bool WriteCsvFile(QWidget *parent, const QString &fileName, const QStringList &lines,
                  const QString &badCharsText = QStringLiteral("CSVファイルに出力できない文字が含まれています："));

// The output screens (people and user lists) ------------------------------
// The row 印刷 / CSV出力 / 閉じる at the right; 閉じる closes `form`.
QHBoxLayout *OutputButtons(QDialog *form, QWidget *parent, QPushButton *&print, QPushButton *&csv, QPushButton *&close);
// CSV出力: without rows the message and the focus to `onEmpty`; otherwise
// the save dialog (`fileName`, `filter`), `write` and the message when written.
void CsvOutput(QWidget *owner, bool any, QWidget *onEmpty, const QString &fileName, const QString &filter,
               const std::function<bool(const QString &)> &write);
// 印刷: without rows the message and the focus to `onEmpty`; otherwise the
// question. True when to print.
bool ConfirmPrint(QWidget *owner, bool any, QWidget *onEmpty);
// A4 in `orientation` on the default printer, then `draw` into the preview
// titled `title` as evalform::printDocument does.
void PreviewA4List(const QString &title, TPrinterOrientation orientation, const std::function<void(TplPrev &)> &draw);

}  // namespace peoplekit

// Histories of the versioned people masters (users, staff, patients).
namespace history {
enum class TVersionState { Current, Superseded, Deleted };
TVersionState VersionState(const db::Dataset &d, int row);
// Background of a version row: silver deleted, white current, light grey superseded.
QColor VersionColour(TVersionState s);
// "削除済" / "修正済" / "" (hidden).
QString VersionStatus(TVersionState s);
// Row colours of a history grid: by state, blue text on the current row.
void installVersionColours(TDBGridEx *grid);
// The status label (and its frame) for the version shown.
void showStatus(QFrame *frame, QLabel *label, TVersionState s, bool withFrame);
}  // namespace history
