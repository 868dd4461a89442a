/*
 * Turns text into hex digits and back in two layers: the outer functions convert between QString
 * and CP1251 bytes and supply the built-in key, the inner ones xor the bytes with a key they are
 * given. Xor undoes itself, so both directions must use the same key from its first byte.
 */
#include "shared/codec.h"

#include "shared/db.h"

#ifndef VELCORA_CODEC_KEY
#error "VELCORA_CODEC_KEY is set by the build"
#endif

namespace
{
constexpr char kCodecKey[] = VELCORA_CODEC_KEY;

constexpr bool lettersOnly(const char* s)
{
    for (; *s; ++s)
        if (!((*s >= 'A' && *s <= 'Z') || (*s >= 'a' && *s <= 'z')))
            return false;
    return true;
}
// sizeof counts the closing zero, so 13 means 12 letters, the number codecKey() copies.
static_assert(sizeof kCodecKey == 13 && lettersOnly(kCodecKey), "the codec key is 12 ASCII letters");
} // namespace

QByteArray codecKey()
{
    return QByteArray(kCodecKey, 12);
}

QString XorEncode(const QByteArray& key, const QByteArray& source)
{
    QString out;
    out.reserve(source.size() * 2);
    static const char digits[] = "0123456789abcdef";
    for (qsizetype i = 0; i < source.size(); ++i) {
        unsigned char b = static_cast<unsigned char>(source[i]);
        // Byte 0x41 under key byte 0x61 gives 0x20, written "20"; an empty key leaves the bytes as
        // they are and must not reach the modulo.
        if (!key.isEmpty())
            b ^= static_cast<unsigned char>(key[i % key.size()]);
        out += QLatin1Char(digits[b >> 4]);
        out += QLatin1Char(digits[b & 15]);
    }
    return out;
}

namespace
{
int hexDigit(QChar c)
{
    const ushort u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}
} // namespace

QByteArray XorDecode(const QByteArray& key, const QString& source)
{
    QByteArray out;
    for (qsizetype i = 0; i + 1 < source.size(); i += 2) {
        const int hi = hexDigit(source[i]), lo = hexDigit(source[i + 1]);
        // The 32 of an invalid pair is xored like any other value: under key byte 0x41 it comes
        // out as 0x61.
        int v = (hi < 0 || lo < 0) ? 32 : hi * 16 + lo;
        if (!key.isEmpty())
            v = (v ^ static_cast<unsigned char>(key[(i / 2) % key.size()])) & 0xFF;
        out += static_cast<char>(v);
    }
    return out;
}

QString XorEncodeText(const QString& source)
{
    QByteArray bytes;
    try {
        bytes = db::toCp1251(source);
    } catch (const db::Error& e) {
        // The refusal quotes the text: a password is not shown.
        throw db::Error(QStringLiteral("Пароль содержит символы, которых нет в кодировке Windows-1251."),
                        e.codes());
    }
    return XorEncode(codecKey(), bytes);
}

QString XorDecodeText(const QString& source)
{
    return db::fromCp1251(XorDecode(codecKey(), source));
}
