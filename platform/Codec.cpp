#include "Codec.h"

#include "TextFile.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace codec {

namespace {

// Linux input methods type the JIS forms of these characters; Windows types
// (and its code page holds) the forms on the right, which Windows also writes
// for the JIS forms.
constexpr char16_t kWindowsForms[][2] = {
    {u'\u301C', u'\uFF5E'},  // WAVE DASH -> FULLWIDTH TILDE
    {u'\u2016', u'\u2225'},  // DOUBLE VERTICAL LINE -> PARALLEL TO
    {u'\u2212', u'\uFF0D'},  // MINUS SIGN -> FULLWIDTH HYPHEN-MINUS
    {u'\u2014', u'\u2015'},  // EM DASH -> HORIZONTAL BAR
    {u'\u00A2', u'\uFFE0'},  // CENT SIGN -> FULLWIDTH CENT SIGN
    {u'\u00A3', u'\uFFE1'},  // POUND SIGN -> FULLWIDTH POUND SIGN
    {u'\u00AC', u'\uFFE2'},  // NOT SIGN -> FULLWIDTH NOT SIGN
};

QString toWindowsForms(QString text)
{
    for (const auto &m : kWindowsForms)
        text.replace(QChar(m[0]), QChar(m[1]));
    return text;
}

}  // namespace

EncodeResult toCp932(const QString &source)
{
    EncodeResult r;
    const QString text = toWindowsForms(source);
    QStringEncoder enc("CP932", QStringConverter::Flag::Stateless);
    if (!enc.isValid()) {
        r.ok = false;
        r.badChars = source;
        return r;
    }
    r.bytes = enc.encode(text);
    if (enc.hasError()) {
        r.ok = false;
        // Find the characters that do not survive, for the message.
        for (qsizetype i = 0; i < text.size(); ++i) {
            const qsizetype len = (text[i].isHighSurrogate() && i + 1 < text.size()) ? 2 : 1;
            const QString ch = text.mid(i, len);
            QStringEncoder one("CP932", QStringConverter::Flag::Stateless);
            const QByteArray probe = one.encode(ch);
            Q_UNUSED(probe);
            if (one.hasError() && !r.badChars.contains(ch))
                r.badChars += ch;
            i += len - 1;
        }
    }
    return r;
}

bool fromCp932(const QByteArray &bytes, QString &text)
{
    QStringDecoder dec("CP932", QStringConverter::Flag::Stateless);
    if (!dec.isValid())
        return false;
    text = dec.decode(bytes);
    return !dec.hasError();
}

EncodeResult linesToCp932(const QStringList &lines)
{
    QString all;
    for (const QString &l : lines)
        all += l + QStringLiteral("\r\n");
    return toCp932(all);
}

bool cp932ToLines(const QByteArray &bytes, QStringList &lines)
{
    QString text;
    if (!fromCp932(bytes, text))
        return false;
    lines = textfile::splitLines(text);
    return true;
}

QString cutToCp932Bytes(const QString &text, int maxBytes)
{
    if (maxBytes <= 0)
        return QString();
    int used = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype len = (text[i].isHighSurrogate() && i + 1 < text.size()) ? 2 : 1;
        int bytes = 2;
        if (len == 1 && text[i].unicode() < 0x80) {
            bytes = 1;
        } else {
            QStringEncoder one("CP932", QStringConverter::Flag::Stateless);
            const QByteArray b = one.encode(text.mid(i, len));
            if (!one.hasError() && !b.isEmpty())
                bytes = int(b.size());
        }
        if (used + bytes > maxBytes)
            break;
        used += bytes;
        i += len;
    }
    return text.left(i);
}

}  // namespace codec
