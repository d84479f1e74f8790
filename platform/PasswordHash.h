#pragma once
// User passwords are kept as salted PBKDF2-SHA256 hashes in the text form
// "pbkdf2-sha256$<iterations>$<salt base64>$<hash base64>".

#include <QString>

namespace pwhash {

QString hash(const QString &password);
bool isHash(const QString &stored);
// True when `entry` matches `stored`. A stored value that is not a hash (an
// older database) is compared as plain text; `wasPlain` tells the caller to
// rewrite it as a hash.
bool verify(const QString &entry, const QString &stored, bool *wasPlain = nullptr);

}  // namespace pwhash
