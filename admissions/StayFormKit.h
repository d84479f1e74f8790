#pragma once
// Pieces the stay dialogs share: the date-time field (year to minute with
// 前日 / 本日 / 翌日 and the weekday), pick-list helpers and the red title of
// a correction.

#include "StayStore.h"
#include "TimeEditU.h"
#include "widgets/plDateEdit.h"

#include <QWidget>
#include <functional>

class QCheckBox;
class QComboBox;
class QDialog;
class QGridLayout;
class QLabel;
class QLayout;
class QLineEdit;
class QPushButton;
class TShadowLabel;

// A date and a time of day; empty while either is empty.
class TStayDateTime : public QWidget {
    Q_OBJECT
public:
    explicit TStayDateTime(QWidget *parent = nullptr);
    TplDateEdit *edtDate;
    TTimeEdit *edtTime;
    QLabel *lblYobi;
    QPushButton *btnBef;
    QPushButton *btnToday;
    QPushButton *btnAft;

    // Invalid while empty.
    QDateTime value() const;
    void setValue(const QDateTime &t);
    bool isEmpty() const { return !value().isValid(); }
    // Moves the date by days keeping the time; today takes the server's date.
    void stepDays(int days);
    void today();

Q_SIGNALS:
    void changed();

private:
    void showWeekday();
};

namespace stayform {

// Red strip and "　【修正】" for a correction.
void markCorrection(TShadowLabel *title, const QString &caption);
// Selects the item carrying `code`; false when none does.
bool selectCode(QComboBox *c, int code);
// Code carried by the current item; 0 when none.
int currentCode(const QComboBox *c);
// Fills the exclusion reasons "", 短期滞在, 小児患者, 産科患者.
void fillReasons(QComboBox *c);
// A label with the given object name.
QLabel *namedLabel(QWidget *parent, const char *name);
// Runs a handler; an error rolls the shared connection back and is shown
// under `caption`, so the dialog stays open with what was typed.
void guarded(QWidget *parent, const QString &caption, const std::function<void()> &fn);

// The read-only panel of the stretch that the discharge and transfer
// dialogs work on.
struct TStretchLabels {
    QLabel *lblID, *lblKANNM, *lblANKNM, *lblSEX, *lblBIRTH, *lblAGE, *lblKA, *lblNDTM, *lblGDTM, *lblBYO, *lblROOM,
        *lblBIKO, *lblBKSYU, *lblJOGAI;
    // Shows `h` for patient ID, entered at `entered`, of kind BKSYU.
    void show(const stay::TStretchHeader &h, qint64 ID, const QDateTime &entered, int BKSYU, bool jogai) const;
};

// Rows of a stay dialog: a caption at the left, the control at the right.
class TStayGrid {
public:
    explicit TStayGrid(QWidget *parent);
    // The caption of the next row.
    void caption(const QString &text);
    // `w` as the next row under `text`.
    void add(const QString &text, QWidget *w);
    // `w` as the next row without a caption.
    void add(QWidget *w);
    // A row of several controls.
    void add(QLayout *l);
    QComboBox *combo(const char *name, const QString &text);
    // The stretch panel; its exclusion mark starts hidden.
    TStretchLabels stretchLabels();
    // 評価集計除外患者はチェック cbJOGAI and 除外理由 cmbJRIYU under it.
    void exclusion(QCheckBox *&cbJOGAI, QComboBox *&cmbJRIYU);
    // 備　考 edtBIKO.
    QLineEdit *remarks();
    // The last row: the correction mark lblUPD, 登録 bbtnUpdate and
    // キャンセル bbtnClose.
    void buttons(QLabel *&lblUPD, QPushButton *&bbtnUpdate, QPushButton *&bbtnClose);

private:
    QWidget *m_parent;
    QGridLayout *m_g;
    int m_row = 0;
};

// 登録 of a stay dialog: `validate` checks and takes the locks; a changed
// entry is saved, an unchanged one releases the locks; then the dialog
// closes with OK. A refused check or a failed save keeps it open with what
// was typed.
void Register(QDialog *dialog, const std::function<bool()> &validate, const std::function<bool()> &changed,
              const std::function<bool()> &save);

// cbJOGAI ticked or cleared: the reason picker follows it and, when ticked,
// proposes the reason for the age (`ageText`, 99 when blank), department and
// revision of `when`.
void ExclusionClick(QCheckBox *cbJOGAI, QComboBox *cmbJRIYU, const QString &ageText, const QString &kaName,
                    const QDateTime &when, bool methodTwo);

}  // namespace stayform
