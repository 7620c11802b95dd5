/*
 * Turns a password into a text that carries its own iteration count and salt, and checks passwords
 * against such texts. verify derives with the stored values, not the current constants, so raising
 * kIterations leaves existing rows valid. The older digest has no scheme prefix and is told apart
 * by its shape first. The reset codes build on the stored text: userCode digests it, and resetCode
 * mixes that result with a secret.
 */
#include "model/passwordhash.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QStringList>

namespace vdx::password {

namespace {

const QString kScheme = QStringLiteral("pbkdf2-sha256");
constexpr int kSaltBytes = 16;
constexpr int kDigestBytes = 32;

QByteArray derive(const QString &password, const QByteArray &salt, int iterations)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt, iterations,
                                              kDigestBytes);
}

// Upper-case digits are refused: md5Hex gives lower case and verify compares the texts as they
// stand.
bool isLegacyDigest(const QString &stored)
{
    if (stored.size() != 32)
        return false;
    for (const QChar ch : stored)
        if (!((ch >= QLatin1Char('0') && ch <= QLatin1Char('9')) || (ch >= QLatin1Char('a') && ch <= QLatin1Char('f'))))
            return false;
    return true;
}

} // namespace

QString hash(const QString &password)
{
    QByteArray salt(kSaltBytes, Qt::Uninitialized);
    // Written as four 32-bit words (16 / 4); kSaltBytes must stay a multiple of 4, or the last
    // bytes remain uninitialized.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(salt.data()), kSaltBytes / 4);
    return QStringList{kScheme, QString::number(kIterations), QString::fromLatin1(salt.toHex()),
                       QString::fromLatin1(derive(password, salt, kIterations).toHex())}
        .join(QLatin1Char('$'));
}

bool constantTimeEquals(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    // Differences gather without an early exit, so the time does not tell where the first one
    // lies.
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a.at(i) ^ b.at(i));
    return diff == 0;
}

bool verify(const QString &password, const QString &stored, bool *legacy)
{
    if (legacy)
        *legacy = false;
    if (isLegacyDigest(stored)) {
        if (legacy)
            *legacy = true;
        return constantTimeEquals(md5Hex(password).toLatin1(), stored.toLatin1());
    }
    const QStringList parts = stored.split(QLatin1Char('$'));
    if (parts.size() != 4 || parts.at(0) != kScheme)
        return false;
    bool ok = false;
    const int iterations = parts.at(1).toInt(&ok);
    // Bounds keep a damaged row from stalling the login.
    if (!ok || iterations < 1000 || iterations > 10000000)
        return false;
    const QByteArray salt = QByteArray::fromHex(parts.at(2).toLatin1());
    const QByteArray expected = QByteArray::fromHex(parts.at(3).toLatin1());
    // fromHex skips characters that are not hexadecimal, so the decoded length is what counts: 64
    // digits give the 32 bytes.
    if (salt.isEmpty() || expected.size() != kDigestBytes)
        return false;
    return constantTimeEquals(derive(password, salt, iterations), expected);
}

QString md5Hex(const QString &text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toLatin1(), QCryptographicHash::Md5).toHex());
}

QString userCode(const QString &stored)
{
    if (stored.isEmpty())
        return QString();
    const QByteArray digest = QCryptographicHash::hash(stored.toUtf8(), QCryptographicHash::Sha256).toHex();
    // hash salts afresh, so even setting the same password again changes this code.
    return QString::fromLatin1(digest.right(6));
}

QString resetCode(const QString &userCode, const QString &secret)
{
    if (userCode.isEmpty() || secret.isEmpty())
        return QString();
    return md5Hex(userCode + secret).right(4);
}

} // namespace vdx::password
