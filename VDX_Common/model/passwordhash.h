#pragma once

#include "vdxcommon_global.h"

#include <QString>

// How operator passwords are kept: a salted, slow PBKDF2-HMAC-SHA256 digest
// of the UTF-8 text, stored as "pbkdf2-sha256$<iterations>$<salt>$<digest>"
// (salt and digest in hexadecimal). Archives written before keep an unsalted
// MD5 digest of the Latin-1 text; such a digest is accepted once and replaced
// at that successful login.
namespace vdx::password {

inline constexpr int kIterations = 200000;

// A new stored form of `password` with a fresh random salt.
VDX_COMMON_EXPORT QString hash(const QString &password);

// Whether `password` matches `stored`, compared in constant time.
// `legacy` tells that the stored form is the old MD5 digest.
VDX_COMMON_EXPORT bool verify(const QString &password, const QString &stored, bool *legacy = nullptr);

// The old digest: MD5 of the Latin-1 text, 32 lower-case hexadecimal digits.
VDX_COMMON_EXPORT QString md5Hex(const QString &text);

VDX_COMMON_EXPORT bool constantTimeEquals(const QByteArray &a, const QByteArray &b);

// Six hexadecimal characters that change whenever the stored password changes
// and reveal nothing of it; empty for an operator without password.
VDX_COMMON_EXPORT QString userCode(const QString &stored);

// The code support computes from a user code: the last four characters of
// the MD5 digest of the user code followed by the installation's secret.
VDX_COMMON_EXPORT QString resetCode(const QString &userCode, const QString &secret);

} // namespace vdx::password
