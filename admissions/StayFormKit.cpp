/*
 * Builds the parts the stay input dialogs share: a date-and-time editor with a weekday label and
 * day-step buttons, a two-column form grid that places captions and widgets row by row, the
 * patient header labels, and the handlers for registering and for the exclusion reason.
 * TStayDateTime emits changed after each edit, including changes made through setValue and the
 * buttons. In those cases it blocks the editors' own signals, so each change is signalled once.
 * Register validates, saves only when something changed, and closes the dialog. guarded rolls back
 * the main connection and shows the error when its function throws.
 */
#include "StayFormKit.h"

#include "CommonU.h"
#include "DmMainU.h"
#include "EvalRulesU.h"
#include "FrmOBaseU.h"
#include "ui/Ui.h"
#include "TimeEditU.h"
#include "widgets/ShadowLabel.h"
#include "widgets/plDateEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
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
    // Not auto-default, so pressing Enter in the dialog does not press a day button.
    for (QPushButton *b : {btnBef, btnToday, btnAft})
        b->setAutoDefault(false);
    l->addWidget(edtDate);
    l->addWidget(lblYobi);
    l->addWidget(edtTime);
    l->addWidget(btnBef);
    l->addWidget(btnToday);
    l->addWidget(btnAft);
    // A date edit by the user updates the weekday and signals a change.
    connect(edtDate, &TplDateEdit::dateChanged, this, [this] { showWeekday(); Q_EMIT changed(); });
    connect(edtTime, &TTimeEdit::timeChanged, this, [this] { Q_EMIT changed(); });
    connect(btnBef, &QPushButton::clicked, this, [this] { stepDays(-1); });
    connect(btnAft, &QPushButton::clicked, this, [this] { stepDays(1); });
    connect(btnToday, &QPushButton::clicked, this, [this] { today(); });
}

QDateTime TStayDateTime::value() const
{
    // If either part is empty, the result is an invalid QDateTime.
    if (edtDate->isEmpty() || edtTime->isEmpty())
        return QDateTime();
    const QTime t = edtTime->time();
    // Seconds and milliseconds are dropped; 10:15:42 gives 10:15.
    return QDateTime(edtDate->date(), QTime(t.hour(), t.minute()));
}

void TStayDateTime::setValue(const QDateTime &t)
{
    // The editors' own signals are blocked so that the single changed at the end is the only
    // signal sent.
    const QSignalBlocker b1(edtDate);
    const QSignalBlocker b2(edtTime);
    if (!t.isValid()) {
        edtDate->clearDate();
        edtTime->setTime(QTime());
    } else {
        // Stored times are shown in local time.
        const QDateTime l = t.toLocalTime();
        edtDate->setDate(l.date());
        edtTime->setTime(QTime(l.time().hour(), l.time().minute()));
    }
    showWeekday();
    Q_EMIT changed();
}

void TStayDateTime::stepDays(int days)
{
    // With no date, the day buttons do nothing and no change is signalled.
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
    // Today comes from the server clock, not from the local machine.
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
    // No selection reads as code 0.
    return c->currentIndex() < 0 ? 0 : c->currentData().toInt();
}

void fillReasons(QComboBox *c)
{
    c->clear();
    // Index 0 is the blank entry for no reason; ExclusionClick selects among these entries by
    // index.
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
        // Database errors and other standard exceptions both roll back the main connection before
        // the message; exceptions of other types pass through.
        dmMAIN->ADOCPOST.rollbackQuietly();
        Ui::error(e.text(), caption, parent);
    } catch (const std::exception &e) {
        dmMAIN->ADOCPOST.rollbackQuietly();
        Ui::error(QString::fromLocal8Bit(e.what()), caption, parent);
    }
}

void TStretchLabels::show(const stay::TStretchHeader &h, qint64 ID, const QDateTime &entered, int BKSYU,
                          bool jogai) const
{
    lblID->setText(QString::number(ID));
    lblKANNM->setText(h.NAME);
    lblANKNM->setText(h.KANA);
    lblSEX->setText(stay::SexLabel(h.SEX));
    lblBIRTH->setText(stay::BirthLabel(h.BIRTH));
    // The age is computed against the server clock; without a birth date it stays blank.
    lblAGE->setText(h.BIRTH.isValid() ? QString::number(CalcAge(h.BIRTH, GetServerNow())) : QString());
    lblKA->setText(h.KANM);
    // Shows the admission time of the stay, while 現在入室 shows `entered`.
    lblNDTM->setText(h.stayNYUDTM.toLocalTime().toString(QStringLiteral("yyyy/MM/dd HH:mm")));
    lblGDTM->setText(entered.toLocalTime().toString(QStringLiteral("yyyy/MM/dd HH:mm")));
    lblBYO->setText(h.BYONM);
    lblROOM->setText(h.ROOMNM);
    lblBIKO->setText(h.row.BIKO);
    lblBKSYU->setText(stay::KindLabel(BKSYU));
    lblJOGAI->setVisible(jogai);
}

// The layout is installed on `parent`, and m_row counts the rows as they are added from the top
// down.
TStayGrid::TStayGrid(QWidget *parent) : m_parent(parent), m_g(new QGridLayout(parent)) {}

void TStayGrid::caption(const QString &text)
{
    // Does not advance the row, so the next add places its widget beside this caption.
    m_g->addWidget(new QLabel(text, m_parent), m_row, 0);
}

void TStayGrid::add(const QString &text, QWidget *w)
{
    caption(text);
    add(w);
}

void TStayGrid::add(QWidget *w)
{
    // Puts the widget in column 1, then moves to the next row.
    m_g->addWidget(w, m_row++, 1);
}

void TStayGrid::add(QLayout *l)
{
    m_g->addLayout(l, m_row++, 1);
}

QComboBox *TStayGrid::combo(const char *name, const QString &text)
{
    caption(text);
    auto *c = new QComboBox(m_parent);
    c->setObjectName(QString::fromLatin1(name));
    add(c);
    return c;
}

TStretchLabels TStayGrid::stretchLabels()
{
    TStretchLabels l;
    auto header = [&](const QString &text, QLabel *&label, const char *name) {
        label = namedLabel(m_parent, name);
        add(text, label);
    };
    header(QStringLiteral("患者番号"), l.lblID, "lblID");
    header(QStringLiteral("患者氏名"), l.lblKANNM, "lblKANNM");
    // No caption: the kana reading sits on its own row under the name.
    header(QString(), l.lblANKNM, "lblANKNM");
    header(QStringLiteral("性別"), l.lblSEX, "lblSEX");
    // The age follows the birth date: "31 才".
    l.lblBIRTH = namedLabel(m_parent, "lblBIRTH");
    l.lblAGE = namedLabel(m_parent, "lblAGE");
    auto *birth = new QHBoxLayout;
    birth->addWidget(l.lblBIRTH);
    birth->addWidget(l.lblAGE);
    birth->addWidget(new QLabel(QStringLiteral("才"), m_parent));
    birth->addStretch(1);
    caption(QStringLiteral("生年月日"));
    add(birth);
    header(QStringLiteral("診療科"), l.lblKA, "lblKA");
    header(QStringLiteral("入院日時"), l.lblNDTM, "lblNDTM");
    header(QStringLiteral("現在入室"), l.lblGDTM, "lblGDTM");
    header(QStringLiteral("病　棟"), l.lblBYO, "lblBYO");
    header(QStringLiteral("病　室"), l.lblROOM, "lblROOM");
    header(QStringLiteral("評価"), l.lblBKSYU, "lblBKSYU");
    header(QStringLiteral("備　考"), l.lblBIKO, "lblBIKO");
    l.lblJOGAI = namedLabel(m_parent, "lblJOGAI");
    l.lblJOGAI->setText(QStringLiteral("評価集計除外"));
    // Hidden until show() is told that the stretch is excluded.
    l.lblJOGAI->hide();
    add(l.lblJOGAI);
    return l;
}

void TStayGrid::exclusion(QCheckBox *&cbJOGAI, QComboBox *&cmbJRIYU)
{
    cbJOGAI = new QCheckBox(QStringLiteral("評価集計除外患者はチェック"), m_parent);
    cbJOGAI->setObjectName(QStringLiteral("cbJOGAI"));
    add(cbJOGAI);
    // combo places its caption and box on the row after the tick box.
    cmbJRIYU = combo("cmbJRIYU", QStringLiteral("除外理由"));
    fillReasons(cmbJRIYU);
}

QLineEdit *TStayGrid::remarks()
{
    auto *e = new QLineEdit(m_parent);
    e->setObjectName(QStringLiteral("edtBIKO"));
    e->setMaxLength(64);
    add(QStringLiteral("備　考"), e);
    return e;
}

void TStayGrid::buttons(QLabel *&lblUPD, QPushButton *&bbtnUpdate, QPushButton *&bbtnClose)
{
    lblUPD = namedLabel(m_parent, "lblUPD");
    lblUPD->setText(QStringLiteral("修正"));
    lblUPD->hide();
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(lblUPD);
    bottom->addStretch(1);
    bbtnUpdate = obase::bottomButton(QStringLiteral("　登　録"), "bbtnUpdate", QString(), m_parent);
    bbtnClose = obase::bottomButton(QStringLiteral("キャンセル"), "bbtnClose", QString(), m_parent);
    bottom->addWidget(bbtnUpdate);
    bottom->addWidget(bbtnClose);
    // The button row spans both columns.
    m_g->addLayout(bottom, m_row++, 0, 1, 2);
}

void Register(QDialog *dialog, const std::function<bool()> &validate, const std::function<bool()> &changed,
              const std::function<bool()> &save)
{
    if (!validate())
        return;
    // A failed save leaves the dialog open. With no change, the main connection's transaction is
    // rolled back and the dialog still closes as accepted.
    if (changed()) {
        if (!save())
            return;
    } else {
        dmMAIN->ADOCPOST.rollbackQuietly();
    }
    dialog->done(QDialog::Accepted);
}

void ExclusionClick(QCheckBox *cbJOGAI, QComboBox *cmbJRIYU, const QString &ageText, const QString &kaName,
                    const QDateTime &when, bool methodTwo)
{
    if (!cbJOGAI->isChecked()) {
        // Unticking resets the reason to the blank entry and disables the choice.
        cmbJRIYU->setCurrentIndex(0);
        cmbJRIYU->setEnabled(false);
        return;
    }
    cmbJRIYU->setEnabled(true);
    bool ok = false;
    // An age that is not a number, such as empty text when there is no birth date, is passed as
    // 99.
    const int age = ageText.toInt(&ok);
    // Without a valid time the revision index is 0.
    const int rev = when.isValid() ? GetRevisionIndex(when) : 0;
    cmbJRIYU->setCurrentIndex(stay::DefaultExclusionReason(ok ? age : 99, kaName, rev, methodTwo));
}

}  // namespace stayform
