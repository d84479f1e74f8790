#include "widgets/DatePicker.h"

#include "widgets/EntryGuard.h"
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
        sync();
        switch (e->type()) {
        case QEvent::KeyPress:
            return key(static_cast<QKeyEvent *>(e));
        case QEvent::InputMethod: {
            auto *im = static_cast<QInputMethodEvent *>(e);
            if (m_box->isReadOnly() || (!m_typing && im->commitString().isEmpty()))
                return false;
            begin();
            type(e);
            return true;
        }
        case QEvent::FocusIn: {
            const Qt::FocusReason r = static_cast<QFocusEvent *>(e)->reason();
            const bool byKeys = r == Qt::TabFocusReason || r == Qt::BacktabFocusReason || r == Qt::ShortcutFocusReason;
            if (!byKeys && !m_typing)
                return false;
            // The box shows its date again as it takes the focus: an entry
            // still being typed (one refused) stays as it is.
            keepEntry([&] { static_cast<QObject *>(m_box)->event(e); });
            // As every line edit: entered by the keyboard, the whole date
            // is selected and typing replaces it.
            if (byKeys)
                m_box->selectAll();
            return true;
        }
        case QEvent::MouseButtonPress:
            prepareCalendar();
            commit();
            return false;
        case QEvent::FocusOut: {
            const bool ok = commit();
            keepEntry([&] { static_cast<QObject *>(m_box)->event(e); });
            if (ok && changesField(static_cast<QFocusEvent *>(e)))
                m_exited();
            return true;
        }
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::Hide:
            commit();
            return false;
        case QEvent::EnabledChange:
        case QEvent::ReadOnlyChange:
            // The program takes the box over: an entry refused goes.
            if (!commit())
                abandon();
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

    static bool isModifier(int key)
    {
        switch (key) {
        case Qt::Key_Shift:
        case Qt::Key_Control:
        case Qt::Key_Alt:
        case Qt::Key_AltGr:
        case Qt::Key_Meta:
        case Qt::Key_CapsLock:
        case Qt::Key_NumLock:
            return true;
        default:
            return false;
        }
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
        // A modifier pressed alone (Shift before Shift+Tab or a capital)
        // neither starts nor ends an entry.
        if (m_box->isReadOnly() || isModifier(k->key()))
            return false;
        if (!m_typing) {
            if (!changesText(k))
                return false;
            begin();
        } else if (!changesText(k) && !editsText(k)) {
            // Enter, Tab, arrows up or down, the calendar's keys: the
            // entry is read first, then the key does what it always does;
            // Esc still closes the window. An entry refused stays.
            if (!commit() && k->key() != Qt::Key_Escape) {
                k->accept();
                return true;
            }
            // Tab or Shift+Tab after a whole date leaves the field rather
            // than moving to the date's next or previous section.
            const bool back = k->key() == Qt::Key_Backtab ||
                              (k->key() == Qt::Key_Tab && (k->modifiers() & Qt::ShiftModifier));
            if (back || k->key() == Qt::Key_Tab)
                m_box->setCurrentSectionIndex(back ? 0 : m_box->sectionCount() - 1);
            return false;
        }
        type(k);
        k->accept();
        return true;
    }

    // Hands a typed key or input to the inner edit, which asks the box about
    // the input method meanwhile.
    void type(QEvent *e)
    {
        m_boxWork = true;
        static_cast<QObject *>(m_edit)->event(e);
        m_boxWork = false;
        m_typed = m_edit->text();
    }

    void begin()
    {
        if (m_typing)
            return;
        m_typing = true;
        m_before = m_typed = m_edit->text();
        m_selStart = m_edit->hasSelectedText() ? m_edit->selectionStart() : m_edit->cursorPosition();
        m_selLength = m_edit->selectedText().size();
        m_validator = m_edit->validator();
        m_edit->setValidator(nullptr);
        m_wasBlocked = m_edit->blockSignals(true);
    }

    // A text the program set while an entry lasted (a date set to the one
    // the box had, which it does not signal) ends the entry.
    void sync()
    {
        if (m_typing && !m_boxWork && m_edit->text() != m_typed)
            end();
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

    // What the entry gives, null when it cannot be read.
    QDateTime readEntry() const
    {
        const QString text = m_edit->text();
        QDateTime v = read(text);
        // A whole date typed over the one section the field had selected
        // (entered by a click or with the window) is read alone.
        const QString head = m_before.left(m_selStart), tail = m_before.mid(m_selStart + m_selLength);
        if (!v.isValid() && m_selLength > 0 && text.size() > head.size() + tail.size() && text.startsWith(head) &&
            text.endsWith(tail))
            v = read(text.mid(head.size(), text.size() - head.size() - tail.size()));
        return v;
    }

public:
    // The warning for the entry; empty when there is none or it can be read.
    QString refusal() const
    {
        if (!m_typing || m_edit->text() != m_typed || readEntry().isValid())
            return QString();
        const bool withTime = m_box->displayedSections() & QDateTimeEdit::TimeSections_Mask;
        if (m_edit->text().trimmed().isEmpty())
            return withTime ? QStringLiteral("日時を入力してください。") : QStringLiteral("日付を入力してください。");
        return withTime ? QStringLiteral("日時が正しくありません。") : QStringLiteral("日付が正しくありません。");
    }

    // Reads the entry; false when it was refused: it then stays as typed
    // and the date is the last one.
    bool commit()
    {
        sync();
        if (!m_typing)
            return true;
        const QDateTime v = readEntry();
        if (!v.isValid()) {
            if (m_refused)
                m_refused(m_edit->text());
            return false;
        }
        end();
        m_committing = true;
        // Also shows the date again in the display format when it did not change.
        m_box->setDateTime(QDateTime(v.date(), v.time(), m_box->timeSpec()));
        m_committing = false;
        return true;
    }

private:
    // Drops the entry: the box shows its date again.
    void abandon()
    {
        end();
        m_committing = true;
        m_box->setDateTime(m_box->dateTime());
        m_committing = false;
    }

    // Runs `boxWork` (the box's own handling of an event), after which an
    // entry still being typed is shown as it was.
    template <class F>
    void keepEntry(F boxWork)
    {
        if (!m_typing) {
            boxWork();
            return;
        }
        const QString text = m_edit->text();
        const int cursor = m_edit->cursorPosition();
        // What the box shows meanwhile (its date) is not the entry.
        const bool outer = m_boxWork;
        m_boxWork = true;
        boxWork();
        m_boxWork = outer;
        if (m_typing && m_edit->text() != text) {
            m_edit->setText(text);
            m_edit->setCursorPosition(cursor);
        }
    }

    QDateTimeEdit *m_box;
    QLineEdit *m_edit;
    std::function<void(const QString &)> m_refused;
    std::function<void()> m_exited;
    const QValidator *m_validator = nullptr;
    QString m_before;  // the text when the entry began, and its selection
    QString m_typed;   // the text as typed so far
    int m_selStart = 0;
    int m_selLength = 0;
    bool m_typing = false;
    bool m_committing = false;
    bool m_boxWork = false;  // the box or its edit at work: what it shows is not typed
    bool m_wasBlocked = false;
    bool m_calendarSet = false;
};

template <class Picker>
void setUp(Picker *p, QLineEdit *edit)
{
    p->setCalendarPopup(true);
    auto *entry =
        new TypedDateEntry(p, edit, [p](const QString &t) { Q_EMIT p->entryRefused(t); }, [p] { Q_EMIT p->exited(); });
    guardEntry(p, [entry] { return entry->commit(); }, [entry] { return entry->refusal(); });
}

}  // namespace

}  // namespace widgets

TDatePicker::TDatePicker(QWidget *parent) : QDateEdit(parent) { widgets::setUp(this, lineEdit()); }

TDatePicker::TDatePicker(const QDate &date, QWidget *parent) : QDateEdit(date, parent)
{
    widgets::setUp(this, lineEdit());
}

TDatePicker::~TDatePicker() { widgets::unguardEntry(this); }

TDateTimePicker::TDateTimePicker(QWidget *parent) : QDateTimeEdit(parent) { widgets::setUp(this, lineEdit()); }

TDateTimePicker::~TDateTimePicker() { widgets::unguardEntry(this); }
