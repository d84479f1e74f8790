/*
 * Maps the four Japanese face names onto IPA families through QFont's substitution table. Each
 * pair is inserted only when that family is not already a substitute.
 */
#include "Fonts.h"

#include <QFont>

namespace fonts {

QList<QPair<QString, QString>> faceSubstitutions()
{
    return {
        {QStringLiteral("ＭＳ 明朝"), QStringLiteral("IPAMincho")},
        {QStringLiteral("ＭＳ Ｐ明朝"), QStringLiteral("IPAPMincho")},
        {QStringLiteral("ＭＳ ゴシック"), QStringLiteral("IPAGothic")},
        {QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("IPAPGothic")},
    };
}

void installSubstitutions()
{
    for (const auto &s : faceSubstitutions()) {
        // Qt keeps substitutes in lower case.
        if (!QFont::substitutes(s.first).contains(s.second, Qt::CaseInsensitive))
            QFont::insertSubstitution(s.first, s.second);
    }
}

}  // namespace fonts
