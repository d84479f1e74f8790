/*
 * Turns the input-method events of a name edit into reading text. ImeReadingStep keeps the last
 * all-kana pre-edit of the current composition in a string the caller owns, and returns it when
 * text is committed. TImeReadingFilter holds one such string for its name edit and appends each
 * returned piece to the reading field.
 */
#include "widgets/ImeReading.h"

#include <QInputMethodEvent>
#include <QLineEdit>
#include <QRegularExpression>

namespace widgets {

bool IsAllKana(const QString &s)
{
    if (s.isEmpty())
        return false;
    for (const QChar c : s) {
        const ushort u = c.unicode();
        const bool kana = (u >= 0x3041 && u <= 0x3096) ||  // hiragana
                          (u >= 0x309B && u <= 0x309E) ||  // voicing marks, iteration
                          (u >= 0x30A1 && u <= 0x30FE) ||  // katakana, ・, ー
                          (u >= 0xFF66 && u <= 0xFF9F);    // half-width katakana
        if (!kana)
            return false;
    }
    return true;
}

QString ImeReadingStep(QString &kana, const QString &preedit, const QString &commit)
{
    QString piece;
    // Example: the pre-edit "やまだ" is kept in kana; a later commit of "山田" with an empty pre-edit
    // returns "やまだ" and clears kana. A commit made only of blanks, with nothing kept, returns one
    // half-width blank. The piece is taken before kana is cleared and the new pre-edit is read, so
    // a commit that starts the next composition keeps that composition's kana.
    if (!commit.isEmpty()) {
        static const QRegularExpression blanks(QStringLiteral("^[ \\x{3000}]+$"));
        if (!kana.isEmpty())
            piece = kana;
        else if (blanks.match(commit).hasMatch())
            piece = QStringLiteral(" ");  // a typed blank
        kana.clear();
    }
    if (IsAllKana(preedit))
        kana = preedit;
    else if (preedit.isEmpty() && commit.isEmpty())
        kana.clear();  // the composition was abandoned
    return piece;
}

TImeReadingFilter::TImeReadingFilter(QLineEdit *nameEdit, QLineEdit *readingEdit,
                                     std::function<QString(const QString &)> form)
    : QObject(nameEdit), m_reading(readingEdit), m_form(std::move(form))
{
    nameEdit->installEventFilter(this);
}

bool TImeReadingFilter::eventFilter(QObject *o, QEvent *e)
{
    if (e->type() == QEvent::InputMethod && m_reading) {
        const auto *ime = static_cast<QInputMethodEvent *>(e);
        const QString piece = ImeReadingStep(m_kana, ime->preeditString(), ime->commitString());
        if (!piece.isEmpty())
            m_reading->setText(m_reading->text() + (m_form ? m_form(piece) : piece));
    }
    return QObject::eventFilter(o, e);
}

}  // namespace widgets
