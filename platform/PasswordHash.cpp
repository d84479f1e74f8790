/*
 * Creates and checks password records. hash draws a random salt and stores the iteration count,
 * the salt and PBKDF2-SHA256 of the UTF-8 password. verify re-derives the key with the stored
 * count and salt and compares it byte by byte without an early exit. A value that is not in the
 * hash form is compared as plain text.
 */
#include "PasswordHash.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QStringList>

namespace pwhash {

namespace {
constexpr int kIterations = 60000;
constexpr int kKeyLength = 32;
const QLatin1String kPrefix("pbkdf2-sha256");

QByteArray derive(const QString &password, const QByteArray &salt, int iterations)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt, iterations,
                                              kKeyLength);
}

bool constantTimeEqual(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    // ORs every byte difference, so the time does not depend on where the first mismatch lies;
    // only the sizes are compared up front.
    unsigned char d = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        d |= static_cast<unsigned char>(a[i] ^ b[i]);
    return d == 0;
}
}  // namespace

QString hash(const QString &password)
{
    QByteArray salt(16, Qt::Uninitialized);
    // The 16 salt bytes are filled as four 32-bit words.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(salt.data()), salt.size() / 4);
    return QStringList{kPrefix, QString::number(kIterations), QString::fromLatin1(salt.toBase64()),
                       QString::fromLatin1(derive(password, salt, kIterations).toBase64())}
        .join(QLatin1Char('$'));
}

bool isHash(const QString &stored)
{
    // Exactly three '$' give four fields, so parts[1] through parts[3] exist in verify.
    return stored.startsWith(kPrefix + QLatin1Char('$')) && stored.count(QLatin1Char('$')) == 3;
}

bool verify(const QString &entry, const QString &stored, bool *wasPlain)
{
    if (wasPlain)
        *wasPlain = false;
    if (!isHash(stored)) {
        if (wasPlain)
            *wasPlain = true;
        // An empty stored value never matches, not even an empty entry.
        return !stored.isEmpty() && entry == stored;
    }
    const QStringList parts = stored.split(QLatin1Char('$'));
    bool ok = false;
    const int iterations = parts[1].toInt(&ok);
    // A count that is not a number, or that is zero or negative, fails the check without deriving
    // a key.
    if (!ok || iterations <= 0)
        return false;
    const QByteArray salt = QByteArray::fromBase64(parts[2].toLatin1());
    const QByteArray expected = QByteArray::fromBase64(parts[3].toLatin1());
    return constantTimeEqual(derive(entry, salt, iterations), expected);
}

}  // namespace pwhash
