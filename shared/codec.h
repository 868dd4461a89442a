#pragma once
// The XOR-hex codec that protects the stored database password and the
// operators' passwords and rights.

#include <QByteArray>
#include <QString>

// The codec key every program shares: a constant built in (the build option
// VELCORA_CODEC_KEY, 12 ASCII letters), never changed at run time.
QByteArray codecKey();

// Each byte xor the key byte (cyclic), as two lower-case hex digits.
QString XorEncode(const QByteArray& key, const QByteArray& source);
// Pairs of hex digits back to bytes; a last odd character is ignored, an
// invalid pair counts as 32.
QByteArray XorDecode(const QByteArray& key, const QString& source);

// Texts go through CP1251; a text with a character outside it is refused
// (db::Error, isUnfitText) without being quoted.
QString XorEncodeText(const QString& source);
QString XorDecodeText(const QString& source);
