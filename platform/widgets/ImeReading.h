#pragma once
// Reading capture of a typed name: the Windows input method handed over the
// reading of each committed conversion; on Linux the reading is the last
// all-kana pre-edit text seen before the commit. One event filter serves
// every name edit that fills a reading field; the reading field stays an
// ordinary editable field, since not every input method shows its pre-edit.

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class QLineEdit;

namespace widgets {

// True when `s` is not empty and consists of kana only (hiragana, katakana,
// half-width katakana, prolonged sound and voicing marks).
bool IsAllKana(const QString &s);

// What one input-method event does to the reading. `kana` is the reading
// kept from this composition so far (the last all-kana pre-edit; updated
// here). Returns the text to append to the reading field: the kept reading
// when the event commits text after it, one blank when a blank is committed,
// and nothing otherwise (a commit without a kana pre-edit has no reading).
QString ImeReadingStep(QString &kana, const QString &preedit, const QString &commit);

// Watches `nameEdit` and appends each committed reading to `readingEdit`,
// passed through `form` when given (e.g. to the half-width katakana the
// Windows input method delivered).
class TImeReadingFilter : public QObject {
    Q_OBJECT
public:
    TImeReadingFilter(QLineEdit *nameEdit, QLineEdit *readingEdit,
                      std::function<QString(const QString &)> form = {});
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    QPointer<QLineEdit> m_reading;
    std::function<QString(const QString &)> m_form;
    QString m_kana;
};

}  // namespace widgets
