#pragma once
// The Japanese face names the screens and printed pages ask for, mapped once
// at start onto the IPA fonts, so layouts keep their names and never fall
// back to a Latin face.

#include <QList>
#include <QPair>
#include <QString>

namespace fonts {

// (face name used by the system, installed IPA family)
QList<QPair<QString, QString>> faceSubstitutions();
// Registers every substitution with QFont; safe to call more than once.
void installSubstitutions();

}  // namespace fonts
