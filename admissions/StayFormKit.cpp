#include "StayFormKit.h"

#include "CommonU.h"
#include "DmMainU.h"
#include "ui/Ui.h"
#include "TimeEditU.h"
#include "widgets/ShadowLabel.h"
#include "widgets/plDateEdit.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

TStayDateTime::TStayDateTime(QWidget *parent) : QWidget(parent)
{
    auto *l = new QHBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    edtDate = new TplDateEdit(this);
    edtDate->setObjectName(QStringLiteral("edtDate"));
    edtDate->setDisplayFormat(QStringLiteral("gge年(yyyy) mm月dd日"));
    edtTime = new TTimeEdit(this);
    edtTime->setObjectName(QStringLiteral("edtTime"));
    lblYobi = new QLabel(this);
    lblYobi->setObjectName(QStringLiteral("lblYobi"));
    btnBef = new QPushButton(QStringLiteral("前日"), this);
    btnBef->setObjectName(QStringLiteral("btnBef"));
    btnToday = new QPushButton(QStringLiteral("本日"), this);
    btnToday->setObjectName(QStringLiteral("btnToday"));
    btnAft = new QPushButton(QStringLiteral("翌日"), this);
    btnAft->setObjectName(QStringLiteral("btnAft"));
    for (QPushButton *b : {btnBef, btnToday, btnAft})
        b->setAutoDefault(false);
    l->addWidget(edtDate);
    l->addWidget(lblYobi);
    l->addWidget(edtTime);
    l->addWidget(btnBef);
    l->addWidget(btnToday);
    l->addWidget(btnAft);
    connect(edtDate, &TplDateEdit::dateChanged, this, [this] { showWeekday(); Q_EMIT changed(); });
    connect(edtTime, &TTimeEdit::timeChanged, this, [this] { Q_EMIT changed(); });
    connect(btnBef, &QPushButton::clicked, this, [this] { stepDays(-1); });
    connect(btnAft, &QPushButton::clicked, this, [this] { stepDays(1); });
    connect(btnToday, &QPushButton::clicked, this, [this] { today(); });
}

QDateTime TStayDateTime::value() const
{
    if (edtDate->isEmpty() || edtTime->isEmpty())
        return QDateTime();
    const QTime t = edtTime->time();
    return QDateTime(edtDate->date(), QTime(t.hour(), t.minute()));
}

void TStayDateTime::setValue(const QDateTime &t)
{
    const QSignalBlocker b1(edtDate);
    const QSignalBlocker b2(edtTime);
    if (!t.isValid()) {
        edtDate->clearDate();
        edtTime->setTime(QTime());
    } else {
        const QDateTime l = t.toLocalTime();
        edtDate->setDate(l.date());
        edtTime->setTime(QTime(l.time().hour(), l.time().minute()));
    }
    showWeekday();
    Q_EMIT changed();
}

void TStayDateTime::stepDays(int days)
{
    if (edtDate->isEmpty())
        return;
    const QSignalBlocker b(edtDate);
    edtDate->setDate(edtDate->date().addDays(days));
    showWeekday();
    Q_EMIT changed();
}

void TStayDateTime::today()
{
    const QSignalBlocker b(edtDate);
    edtDate->setDate(GetServerNow().toLocalTime().date());
    showWeekday();
    Q_EMIT changed();
}

void TStayDateTime::showWeekday()
{
    lblYobi->setText(stay::WeekdayLetter(edtDate->date()));
}

namespace stayform {

void markCorrection(TShadowLabel *title, const QString &caption)
{
    title->setGradient(QColor(255, 0, 0), QColor(128, 0, 0));
    title->setText(caption + QStringLiteral("　【修正】"));
}

bool selectCode(QComboBox *c, int code)
{
    for (int i = 0; i < c->count(); ++i)
        if (c->itemData(i).toInt() == code) {
            c->setCurrentIndex(i);
            return true;
        }
    return false;
}

int currentCode(const QComboBox *c)
{
    return c->currentIndex() < 0 ? 0 : c->currentData().toInt();
}

void fillReasons(QComboBox *c)
{
    c->clear();
    c->addItems({QString(), QStringLiteral("短期滞在"), QStringLiteral("小児患者"), QStringLiteral("産科患者")});
    c->setCurrentIndex(0);
}

QLabel *namedLabel(QWidget *parent, const char *name)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

void guarded(QWidget *parent, const QString &caption, const std::function<void()> &fn)
{
    try {
        fn();
    } catch (const db::DbError &e) {
        dmMAIN->ADOCPOST.rollbackQuietly();
        Ui::error(e.text(), caption, parent);
    } catch (const std::exception &e) {
        dmMAIN->ADOCPOST.rollbackQuietly();
        Ui::error(QString::fromLocal8Bit(e.what()), caption, parent);
    }
}

}  // namespace stayform
