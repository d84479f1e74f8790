#pragma once
// What the list screens of a day or a month share: the filter strip (the
// department, ward and patient pickers over the period, the check boxes with
// the row count), the day-step buttons' moves, the view kept over a re-read
// and the title-sort state.

#include <QList>
#include <QString>

#include <functional>

class QBoxLayout;
class QComboBox;
class QDate;
class QHBoxLayout;
class QLabel;
class QAction;
class QMenu;
class QPushButton;
class QToolButton;
class QWidget;
class TDBGridEx;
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

// The font sizes at the end of a list's pop-up menu: 文字サイズ（大） and
// 文字サイズ（中） (checked), checkable, each calling `setLarge`.
void fontSizeActions(QMenu *menu, const char *largeName, const char *mediumName, QAction *&large, QAction *&medium,
                     const std::function<void(bool large)> &setLarge);

// After a re-read of `grid`: brings back the view from the top and current
// record it had before (RestoreListPos); `select` makes a row current.
void RestoreListView(TDBGridEx *grid, int oldTop, int oldCur, const std::function<void(int row)> &select);

// A title click on `field` of a sorted list: FOldField / FSortAsc follow the
// grid's own rule (the same field turns the order round, another field
// sorts ascending only when none was sorted before).
void MirrorTitleSort(const QString &field, QString &FOldField, bool &FSortAsc);

}  // namespace evalform
