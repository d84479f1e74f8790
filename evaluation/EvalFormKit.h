#pragma once
// Small pieces the evaluation screens share: busy cursors, backgrounds, the
// look of their buttons, the day-step buttons and the one way a handler
// reports an unexpected failure.

#include <QColor>
#include <QString>

#include <exception>

class QComboBox;
class QLabel;
class QPushButton;
class QWidget;
class TDBGridEx;
class TplDateEdit;

namespace evalform {

// Shows the hourglass for one scope, also when it is left by an exception.
struct WaitCursor {
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

// Suspends painting of `w` and shows the hourglass for one scope.
class BusyScope {
public:
    explicit BusyScope(QWidget *w);
    ~BusyScope();
    BusyScope(const BusyScope &) = delete;
    BusyScope &operator=(const BusyScope &) = delete;

private:
    QWidget *m_w;
    bool m_updates;
};

// Fills the background of `w` with `c`.
void setBackground(QWidget *w, const QColor &c);

// A framed read-only value label of a detail panel.
QLabel *valueLabel(QWidget *parent, const char *name, int minWidth = 80);

// A 35-pixel high push button that Enter does not press by default, at
// least `minWidth` wide and as wide as its caption needs.
QPushButton *bottomButton(QWidget *parent, const char *name, const QString &caption, int minWidth);

// The buttons 前日 / 本日 / 翌日 (btnFBef, btnFToday, btnFAft) of a date.
struct TDayButtons {
    QPushButton *bef;
    QPushButton *today;
    QPushButton *aft;
};
TDayButtons dayButtons(QWidget *parent);

// A date picker of a list or report condition: never empty, the long date
// format, 150 pixels wide.
TplDateEdit *conditionDate(QWidget *parent, const char *name);

// Pickers of a code: "全て" (code 0) followed by the rows that `sql` reads
// (code field, name field) on the main connection.
void fillCodeCombo(QComboBox *cmb, const QString &sql, const QString &codeField, const QString &nameField);
// Selects the item of `code`, or "全て" when none has it.
void selectByCode(QComboBox *cmb, int code);
// Code of the picked item; 0 when nothing or "全て" is picked.
int comboCode(const QComboBox *cmb);

// Font sizes of a list grid in points: its column titles and its cells;
// the rows take the height of the cell font.
void setGridFontSize(TDBGridEx *grid, int titlePoints, int cellPoints);

// Shows an unexpected failure of a handler with the caption "RIV2".
void showFailure(const std::exception &ex, QWidget *parent);

}  // namespace evalform
