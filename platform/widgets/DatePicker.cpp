#include "widgets/DatePicker.h"

#include "widgets/FieldExit.h"
#include "widgets/plDateEdit.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTextCharFormat>
#include <QValidator>

#include <functional>

namespace widgets {

namespace {

// Sets `calendar` out as a Japanese wall calendar: the week starts on
// Sunday, Saturdays blue and Sundays red. It keeps the normal faces: the
// pop-up would otherwise take the focus colour of its field.
void setJapaneseCalendar(QCalendarWidget *calendar)
{
    QWidget *popup = calendar->window();
    QPalette normal = QApplication::palette(popup);
    normal.setResolveMask(~QPalette::ResolveMask(0));
    popup->setPalette(normal);
    calendar->setFirstDayOfWeek(Qt::Sunday);
    QTextCharFormat saturday = calendar->weekdayTextFormat(Qt::Saturday);
    saturday.setForeground(QColor(Qt::blue));
    calendar->setWeekdayTextFormat(Qt::Saturday, saturday);
    QTextCharFormat sunday = calendar->weekdayTextFormat(Qt::Sunday);
    sunday.setForeground(QColor(Qt::red));
    calendar->setWeekdayTextFormat(Qt::Sunday, sunday);
}

// The free entry of a date edit. The edit's own section editor reads keys
// against its display format, where "2027/03/31" typed over "2026年12月15日"
// is refused key by key and over "2026/12/15" lands in the wrong sections.
// While a free entry lasts, its keys go to the inner line edit as to any
// line edit: the section check is set aside and the edit's reactions to the
// text are held back, until the entry ends and is read as a whole.
class TypedDateEntry : public QObject {
public:
    TypedDateEntry(QDateTimeEdit *box, QLineEdit *edit, std::function<void(const QString &)> refused,
                   std::function<void()> exited)
        : QObject(box), m_box(box), m_edit(edit), m_refused(std::move(refused)), m_exited(std::move(exited))
    {
        box->installEventFilter(this);
        // A date set while an entry lasts (by the calendar or the screen)
        // replaces it.
        connect(box, &QDateTimeEdit::dateTimeChanged, this, [this] {
            if (m_typing && !m_committing)
                end();
        });
    }

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (o != m_box)
            return false;
        switch (e->type()) {
        case QEvent::KeyPress:
            return key(static_cast<QKeyEvent *>(e));
        case QEvent::InputMethod: {
            auto *im = static_cast<QInputMethodEvent *>(e);
            if (m_box->isReadOnly() || (!m_typing && im->commitString().isEmpty()))
                return false;
            begin();
            static_cast<QObject *>(m_edit)->event(e);
            return true;
        }
        case QEvent::FocusIn: {
            const Qt::FocusReason r = static_cast<QFocusEvent *>(e)->reason();
            if (r != Qt::TabFocusReason && r != Qt::BacktabFocusReason && r != Qt::ShortcutFocusReason)
                return false;
            // As every line edit: entered by the keyboard, the whole date
            // is selected and typing replaces it.
            static_cast<QObject *>(m_box)->event(e);
            m_box->selectAll();
            return true;
        }
        case QEvent::MouseButtonPress:
            prepareCalendar();
            commit();
            return false;
        case QEvent::FocusOut:
            commit();
            if (changesField(static_cast<QFocusEvent *>(e)))
                m_exited();
            return false;
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::Hide:
        case QEvent::EnabledChange:
        case QEvent::ReadOnlyChange:
            commit();
            return false;
        default:
            return false;
        }
    }

private:
    // The calendar opens on a click: set out as ours the first time (made
    // earlier, it would stand among the form's controls).
    void prepareCalendar()
    {
        if (!m_calendarSet && m_box->calendarPopup()) {
            m_calendarSet = true;
            setJapaneseCalendar(m_box->calendarWidget());
        }
    }

    // Keys that type, delete or paste.
    static bool changesText(const QKeyEvent *k)
    {
        if (k->matches(QKeySequence::Paste) || k->matches(QKeySequence::Cut))
            return true;
        if (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
            return false;
        if (k->key() == Qt::Key_Backspace || k->key() == Qt::Key_Delete)
            return true;
        const QString t = k->text();
        return !t.isEmpty() && t.at(0).isPrint();
    }

    // Keys a line edit moves, selects or undoes with inside its text.
    static bool editsText(const QKeyEvent *k)
    {
        if (k->matches(QKeySequence::SelectAll) || k->matches(QKeySequence::Copy) || k->matches(QKeySequence::Undo) ||
            k->matches(QKeySequence::Redo))
            return true;
        if (k->modifiers() & (Qt::AltModifier | Qt::MetaModifier))
            return false;
        switch (k->key()) {
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Home:
        case Qt::Key_End:
            return true;
        default:
            return false;
        }
    }

    bool key(QKeyEvent *k)
    {
        if (m_box->isReadOnly())
            return false;
        if (!m_typing) {
            if (!changesText(k))
                return false;
            begin();
        } else if (!changesText(k) && !editsText(k)) {
            // Enter, Tab, arrows up or down, the calendar's keys: the
            // entry is read first, then the key does what it always does.
            commit();
            // Tab after a whole date leaves the field rather than moving
            // to the date's next section.
            if (k->key() == Qt::Key_Tab && !(k->modifiers() & Qt::ShiftModifier))
                m_box->setCurrentSectionIndex(m_box->sectionCount() - 1);
            else if (k->key() == Qt::Key_Backtab || k->key() == Qt::Key_Tab)
                m_box->setCurrentSectionIndex(0);
            return false;
        }
        static_cast<QObject *>(m_edit)->event(k);
        k->accept();
        return true;
    }

    void begin()
    {
        if (m_typing)
            return;
        m_typing = true;
        m_before = m_edit->text();
        m_selStart = m_edit->hasSelectedText() ? m_edit->selectionStart() : m_edit->cursorPosition();
        m_selLength = m_edit->selectedText().size();
        m_validator = m_edit->validator();
        m_edit->setValidator(nullptr);
        m_wasBlocked = m_edit->blockSignals(true);
    }

    void end()
    {
        if (!m_typing)
            return;
        m_typing = false;
        m_edit->blockSignals(m_wasBlocked);
        m_edit->setValidator(m_validator);
    }

    // The date and time `text` gives, null when it gives none within range.
    QDateTime read(const QString &text) const
    {
        const bool withTime = m_box->displayedSections() & QDateTimeEdit::TimeSections_Mask;
        const QTime time = withTime ? m_box->time() : QTime(0, 0);
        const QDateTime v = jpera::parseDateTime(text, time);
        if (!v.isValid() || (!withTime && v.time() != time))  // a time typed where none is shown
            return QDateTime();
        return v.date() >= m_box->minimumDate() && v.date() <= m_box->maximumDate() ? v : QDateTime();
    }

    // Reads the entry; false when it was refused and the last date is shown again.
    bool commit()
    {
        if (!m_typing)
            return true;
        const QString text = m_edit->text();
        end();
        QDateTime v = read(text);
        // A whole date typed over the one section the field had selected
        // (entered by a click or with the window) is read alone.
        const QString head = m_before.left(m_selStart), tail = m_before.mid(m_selStart + m_selLength);
        if (!v.isValid() && m_selLength > 0 && text.size() > head.size() + tail.size() && text.startsWith(head) &&
            text.endsWith(tail))
            v = read(text.mid(head.size(), text.size() - head.size() - tail.size()));
        const bool ok = v.isValid();
        m_committing = true;
        // Also shows the date again in the display format when it did not change.
        m_box->setDateTime(ok ? QDateTime(v.date(), v.time(), m_box->timeSpec()) : m_box->dateTime());
        m_committing = false;
        if (!ok && m_refused)
            m_refused(text);
        return ok;
    }

    QDateTimeEdit *m_box;
    QLineEdit *m_edit;
    std::function<void(const QString &)> m_refused;
    std::function<void()> m_exited;
    const QValidator *m_validator = nullptr;
    QString m_before;  // the text when the entry began, and its selection
    int m_selStart = 0;
    int m_selLength = 0;
    bool m_typing = false;
    bool m_committing = false;
    bool m_wasBlocked = false;
    bool m_calendarSet = false;
};

template <class Picker>
void setUp(Picker *p, QLineEdit *edit)
{
    p->setCalendarPopup(true);
    new TypedDateEntry(p, edit, [p](const QString &t) { Q_EMIT p->entryRefused(t); }, [p] { Q_EMIT p->exited(); });
}

}  // namespace

}  // namespace widgets

TDatePicker::TDatePicker(QWidget *parent) : QDateEdit(parent) { widgets::setUp(this, lineEdit()); }

TDatePicker::TDatePicker(const QDate &date, QWidget *parent) : QDateEdit(date, parent)
{
    widgets::setUp(this, lineEdit());
}

TDateTimePicker::TDateTimePicker(QWidget *parent) : QDateTimeEdit(parent) { widgets::setUp(this, lineEdit()); }
