#pragma once
// Pieces the stay dialogs share: the date-time field (year to minute with
// 前日 / 本日 / 翌日 and the weekday), pick-list helpers and the red title of
// a correction.

#include "StayStore.h"
#include "TimeEditU.h"
#include "widgets/plDateEdit.h"

#include <QWidget>
#include <functional>

class QComboBox;
class QLabel;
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

}  // namespace stayform
