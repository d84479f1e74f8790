#include "Codec.h"

#include "TextFile.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace codec {

EncodeResult toCp932(const QString &text)
{
    EncodeResult r;
    QStringEncoder enc("CP932", QStringConverter::Flag::Stateless);
    if (!enc.isValid()) {
        r.ok = false;
        r.badChars = text;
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
