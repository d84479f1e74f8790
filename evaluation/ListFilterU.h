#pragma once
// The filter strip that the list screens of a day or a month share: the
// department, ward and patient pickers over the period, the check boxes with
// the row count, and the day-step buttons' moves.

#include <QList>
#include <QString>

#include <functional>

class QBoxLayout;
class QComboBox;
class QDate;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QToolButton;
class QWidget;
class TNumberEdit;
class TplDateEdit;

namespace evalform {

// The pickers of every shown department (M_KA) and of every shown ward
// (M_BYOTO), each after "全て".
void fillKaCombo(QComboBox *cmb);
void fillByoCombo(QComboBox *cmb);

// The filter strip of the list screens, added to `client`: 診療科 cmbKa,
// 病　棟 cmbByo and 患者番号 nedtID with the patient search button
// `searchName`; under them `periodCaption` with the period's controls, which
// `period` makes, and the refresh button `refreshName` (最新の情報に更新).
struct TFilterStrip {
    QComboBox *cmbKa;
    QComboBox *cmbByo;
    TNumberEdit *nedtID;
    QToolButton *search;
    QPushButton *refresh;
};
TFilterStrip filterStrip(QWidget *parent, QBoxLayout *client, const char *searchName, const QString &periodCaption,
                         const std::function<QList<QWidget *>()> &period, const char *refreshName);
// Where a one-day list keeps the controls of its filter strip.
struct TDayFilterControls {
    QComboBox *&cmbKa;
    QComboBox *&cmbByo;
    TNumberEdit *&nedtID;
    QToolButton *&search;
    TplDateEdit *&dtpDte;  // never empty, shown as "yyyy年m月d日"
    QPushButton *&btnFBef;
    QPushButton *&btnFToday;
    QPushButton *&btnFAft;
    QPushButton *&refresh;
};
// The filter strip of a one-day list: the day under `dayCaption` with
// 前日 / 本日 / 翌日.
void dayFilterStrip(QWidget *parent, QBoxLayout *client, const char *searchName, const QString &dayCaption,
                    const char *refreshName, const TDayFilterControls &c);
// Ends the row of check boxes `checks` with 表示件数 and the count lblKENSU
// at the right and adds it to `client`; returns lblKENSU.
QLabel *countRow(QWidget *parent, QBoxLayout *client, QHBoxLayout *checks);

// Sets a list's day with `quiet` raised, so that the edit's change signal
// does not read the list again.
void setDateQuietly(TplDateEdit *edit, const QDate &day, bool &quiet);
// A day-step button (前日 / 本日 / 翌日): `from` moved by `days`, or the
// server's today when `days` is 0, then `reload`. A failure to read the
// server's clock is shown and changes nothing.
void stepListDay(TplDateEdit *edit, const QDate &from, int days, bool &quiet, QWidget *parent,
                 const std::function<void()> &reload);

}  // namespace evalform
