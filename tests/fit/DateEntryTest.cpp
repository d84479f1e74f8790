// Every date field of every screen takes a date typed whole with the
// keyboard, in the forms the date fields read: the field reached, its date
// selected and typed over with real keys, then Enter. A date behind a tick
// box is ticked first with a click; one on another page is shown first.

#include "FitScreens.h"
#include "RealKeys.h"
#include "widgets/plDateEdit.h"

#include <QCheckBox>
#include <QPointer>
#include <QDateTimeEdit>
#include <QStackedWidget>

namespace fittest {
namespace {

class DateEntryTest : public ScreenDbTest, public ::testing::WithParamInterface<ScreenCase> {};

bool isDateField(QWidget *w)
{
    if (qobject_cast<TplDateEdit *>(w))
        return true;
    auto *dt = qobject_cast<QDateTimeEdit *>(w);
    return dt && (dt->displayedSections() & QDateTimeEdit::DateSections_Mask);
}

QDate dateOf(QWidget *w)
{
    if (auto *d = qobject_cast<TplDateEdit *>(w))
        return d->date();
    return static_cast<QDateTimeEdit *>(w)->date();
}

bool readOnly(QWidget *w)
{
    if (auto *d = qobject_cast<TplDateEdit *>(w))
        return d->isReadOnly();
    return static_cast<QDateTimeEdit *>(w)->isReadOnly();
}

QString fullWidth(const QString &s)
{
    QString r;
    for (QChar c : s)
        r += c.unicode() > 0x20 && c.unicode() < 0x7F ? QChar(c.unicode() + 0xFEE0) : c;
    return r;
}

// The forms a person may type for `d`.
QStringList typedForms(const QDate &d)
{
    return {d.toString(QStringLiteral("yyyy/MM/dd")), d.toString(QStringLiteral("yyyyMMdd")),
            jpera::format(d, QStringLiteral("ge.m.d")), jpera::format(d, QStringLiteral("gge年m月d日")),
            fullWidth(d.toString(QStringLiteral("yyyy/M/d"))), d.toString(QStringLiteral("yyyy-M-d"))};
}

// Shows the page of every tab or stack the field lies on.
void reveal(QWidget *field)
{
    for (QWidget *w = field; w && !w->isWindow(); w = w->parentWidget())
        if (auto *stack = qobject_cast<QStackedWidget *>(w->parentWidget()))
            stack->setCurrentWidget(w);
}

// A tick box beside the field that enables it.
QCheckBox *tickOf(QWidget *field)
{
    for (QCheckBox *c : field->parentWidget()->findChildren<QCheckBox *>(QString(), Qt::FindDirectChildrenOnly))
        if (!c->isChecked() && c->isEnabled())
            return c;
    return nullptr;
}

}  // namespace

TEST_P(DateEntryTest, EveryDateFieldTakesADateTypedWhole)
{
    const ScreenCase &sc = GetParam();
    const std::unique_ptr<QWidget> window = openSettled(sc);
    if (!window)
        return;  // nothing shown to look at
    ASSERT_TRUE(testsupport::showActive(window.get())) << sc.name;
    // A screen may build its fields again when a date changes.
    QList<QPointer<QWidget>> fields;
    for (QWidget *w : window->findChildren<QWidget *>())
        if (isDateField(w))
            fields << w;
    for (const QPointer<QWidget> &field : fields) {
        if (!field || readOnly(field))
            continue;
        reveal(field);
        testsupport::settleEvents();
        if (!field->isVisible())
            continue;
        if (!field->isEnabled())
            if (QCheckBox *tick = tickOf(field))
                QTest::mouseClick(tick, Qt::LeftButton);
        if (!field->isEnabled())
            continue;
        const QString name = field->parentWidget()->objectName() + QLatin1Char('/') + field->objectName();
        const QDate shown = dateOf(field);
        const QDate from = shown.isValid() ? shown : QDate(2026, 12, 11);
        for (int i = 0; i < typedForms(from).size() && field; ++i) {
            const QDate want = from.addDays(-1 - i);
            const QString typed = typedForms(want)[i];
            SCOPED_TRACE(QStringLiteral("%1 %2 (%3): \"%4\"")
                             .arg(QString::fromLatin1(sc.name), name,
                                  QString::fromLatin1(field->metaObject()->className()), typed)
                             .toStdString());
            field->setFocus(Qt::MouseFocusReason);
            testsupport::settleEvents();
            ASSERT_EQ(QApplication::focusWidget(), field.data());
            QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
            testsupport::typeText(field, typed);
            QTest::keyClick(field, Qt::Key_Return);
            testsupport::settleEvents();
            // Where Enter keeps the focus, leaving the field ends the entry.
            if (field && QApplication::focusWidget() == field)
                field->clearFocus();
            if (field) {
                EXPECT_EQ(dateOf(field), want);
            }
        }
    }
    window->close();
}

INSTANTIATE_TEST_SUITE_P(Screens, DateEntryTest, ::testing::ValuesIn(screenCases()),
                         [](const ::testing::TestParamInfo<ScreenCase> &i) { return std::string(i.param.name); });

}  // namespace fittest
