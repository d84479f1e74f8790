/*
 * Shared builders for the filter area and small behaviours of the list screens. filterStrip puts
 * department, ward and patient-number controls in one grid row, and caller-supplied period
 * controls plus the refresh button in the next. dayFilterStrip fills that period with a date edit
 * and day buttons. The remaining helpers set a date while the caller's quiet flag is up, step the
 * day and reload, add font-size menu actions, restore the grid's scroll position and selection,
 * and toggle the sort direction for a clicked column title.
 */
#include "ListFilterU.h"

#include "CommonU.h"
#include "EvalFormKit.h"
#include "MainSelectStore.h"
#include "PatientNumberU.h"
#include "widgets/DBGridEx.h"
#include "widgets/NumberEdit.h"
#include "widgets/plDateEdit.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

namespace evalform {

void fillKaCombo(QComboBox *cmb)
{
    // Only departments with DSPKBN 0 are listed, in code order; filling the combo is left to
    // fillCodeCombo.
    fillCodeCombo(cmb, QStringLiteral("SELECT \"KACD\", \"KANM\" FROM \"RIV2\".\"M_KA\" WHERE \"DSPKBN\" = 0 ORDER BY \"KACD\""),
                  QStringLiteral("KACD"), QStringLiteral("KANM"));
}

void fillByoCombo(QComboBox *cmb)
{
    fillCodeCombo(cmb,
                  QStringLiteral("SELECT \"BYOCD\", \"BYONM\" FROM \"RIV2\".\"M_BYOTO\" WHERE \"DSPKBN\" = 0 ORDER BY \"BYOCD\""),
                  QStringLiteral("BYOCD"), QStringLiteral("BYONM"));
}

TFilterStrip filterStrip(QWidget *parent, QBoxLayout *client, const char *searchName, const QString &periodCaption,
                         const std::function<QList<QWidget *>()> &period, const char *refreshName)
{
    TFilterStrip s;
    auto *filters = new QGridLayout;
    filters->setHorizontalSpacing(6);
    auto combo = [parent](const char *name) {
        auto *c = new QComboBox(parent);
        c->setObjectName(QString::fromLatin1(name));
        c->setMinimumWidth(150);
        return c;
    };
    s.cmbKa = combo("cmbKa");
    s.cmbByo = combo("cmbByo");
    s.nedtID = PatientNumberEdit(parent, 100);
    s.search = PatientSearchButton(parent, searchName);
    // period() is called exactly once, after the patient controls exist; its widgets go into row 1
    // in the returned order, before the refresh button.
    const QList<QWidget *> periodControls = period();
    s.refresh = new QPushButton(QStringLiteral("最新の情報に更新"), parent);
    s.refresh->setObjectName(QString::fromLatin1(refreshName));
    // Keeps the button from becoming a default button that Enter would press inside a dialog.
    s.refresh->setAutoDefault(false);

    filters->addWidget(new QLabel(QStringLiteral("診療科"), parent), 0, 0);
    filters->addWidget(s.cmbKa, 0, 1);
    filters->addWidget(new QLabel(QStringLiteral("病　棟"), parent), 0, 2);
    filters->addWidget(s.cmbByo, 0, 3);
    filters->addWidget(new QLabel(QStringLiteral("患者番号"), parent), 0, 4);
    auto *idBox = new QHBoxLayout;
    idBox->addWidget(s.nedtID);
    idBox->addWidget(s.search);
    filters->addLayout(idBox, 0, 5);
    filters->addWidget(new QLabel(periodCaption, parent), 1, 0);
    auto *periodBox = new QHBoxLayout;
    for (QWidget *w : periodControls)
        periodBox->addWidget(w);
    periodBox->addSpacing(12);
    periodBox->addWidget(s.refresh);
    periodBox->addStretch(1);
    // The period row spans columns 1–5 under the row-0 controls, and column 6 takes the spare
    // width so everything stays left-aligned.
    filters->addLayout(periodBox, 1, 1, 1, 5);
    filters->setColumnStretch(6, 1);
    client->addLayout(filters);
    return s;
}

void dayFilterStrip(QWidget *parent, QBoxLayout *client, const char *searchName, const QString &dayCaption,
                    const char *refreshName, const TDayFilterControls &c)
{
    const TFilterStrip strip = filterStrip(
        parent, client, searchName, dayCaption,
        [&] {
            c.dtpDte = new TplDateEdit(parent);
            c.dtpDte->setObjectName(QStringLiteral("dtpDte"));
            c.dtpDte->setAllowEmpty(false);
            c.dtpDte->setDisplayFormat(QStringLiteral("yyyy年m月d日"));
            c.dtpDte->setFixedWidth(150);
            const TDayButtons days = dayButtons(parent);
            c.btnFBef = days.bef;
            c.btnFToday = days.today;
            c.btnFAft = days.aft;
            return QList<QWidget *>{c.dtpDte, days.bef, days.today, days.aft};
        },
        refreshName);
    c.cmbKa = strip.cmbKa;
    c.cmbByo = strip.cmbByo;
    c.nedtID = strip.nedtID;
    c.search = strip.search;
    c.refresh = strip.refresh;
}

QLabel *countRow(QWidget *parent, QBoxLayout *client, QHBoxLayout *checks)
{
    // The stretch pushes the caption and count to the right end of the caller's check-box row; the
    // count label starts empty for the caller to fill.
    checks->addStretch(1);
    checks->addWidget(new QLabel(QStringLiteral("表示件数"), parent));
    auto *count = new QLabel(parent);
    count->setObjectName(QStringLiteral("lblKENSU"));
    count->setMinimumWidth(60);
    count->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    checks->addWidget(count);
    client->addLayout(checks);
    return count;
}

void setDateQuietly(TplDateEdit *edit, const QDate &day, bool &quiet)
{
    // The earlier value is restored rather than cleared, so a call made while the flag is already
    // up leaves it up.
    const bool was = quiet;
    quiet = true;
    edit->setDate(day);
    quiet = was;
}

void stepListDay(TplDateEdit *edit, const QDate &from, int days, bool &quiet, QWidget *parent,
                 const std::function<void()> &reload)
{
    QDate day = from.addDays(days);
    // A step of 0 means today by the server's clock; if reading that clock throws, the failure is
    // shown and neither the date nor the list changes.
    if (days == 0) {
        try {
            day = GetServerNow().date();
        } catch (const std::exception &ex) {
            showFailure(ex, parent);
            return;
        }
    }
    // The date changes while the quiet flag is up, and reload then runs once.
    setDateQuietly(edit, day, quiet);
    reload();
}

void fontSizeActions(QMenu *menu, const char *largeName, const char *mediumName, QAction *&large, QAction *&medium,
                     const std::function<void(bool large)> &setLarge)
{
    menu->addSeparator();
    large = menu->addAction(QStringLiteral("文字サイズ（大）"));
    large->setObjectName(QString::fromLatin1(largeName));
    large->setCheckable(true);
    medium = menu->addAction(QStringLiteral("文字サイズ（中）"));
    medium->setObjectName(QString::fromLatin1(mediumName));
    medium->setCheckable(true);
    // Medium starts checked; the two actions are not grouped here, so unchecking one when the
    // other is chosen is left to setLarge.
    medium->setChecked(true);
    QObject::connect(large, &QAction::triggered, menu, [setLarge] { setLarge(true); });
    QObject::connect(medium, &QAction::triggered, menu, [setLarge] { setLarge(false); });
}

void RestoreListView(TDBGridEx *grid, int oldTop, int oldCur, const std::function<void(int row)> &select)
{
    const int h = grid->verticalHeader()->defaultSectionSize();
    // Visible rows are the viewport height divided by the default row height, with a minimum of 1;
    // for example, 410 px at 20 px gives 20. A zero row height falls back to 1.
    const int rows = h > 0 ? std::max(1, grid->viewport()->height() / h) : 1;
    const TListPos p = RestoreListPos(oldTop, oldCur, grid->dataset().recordCount(), rows);
    // A negative cur from RestoreListPos means nothing is restored. The top row is set again after
    // select, because selecting may scroll the grid away from it.
    if (p.cur >= 0) {
        grid->setTopRecNo(p.top);
        select(p.cur);
        grid->setTopRecNo(p.top);
    }
}

void MirrorTitleSort(const QString &field, QString &FOldField, bool &FSortAsc)
{
    // An empty field changes nothing.
    if (field.isEmpty())
        return;
    if (field.compare(FOldField, Qt::CaseInsensitive) == 0) {
        FSortAsc = !FSortAsc;
    } else {
        // A different column sorts ascending only when no column was sorted before; otherwise it
        // starts descending. The same column, compared case-insensitively, just flips direction.
        FSortAsc = FOldField.isEmpty();
        FOldField = field;
    }
}

}  // namespace evalform
