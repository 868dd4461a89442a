#pragma once
// The notice that tells the ACS server a card changed, and the frame it
// travels in to the server's service. Header only: the listener program
// that stands in for the service builds it without the workstation core.
//
// CardChangedNotice body: 14 bytes, packed, little-endian:
//   offset 0  u16    115 (notice kind: card changed)
//   offset 2  i32    the card's number N in CLITAB
//   offset 6  double 1.0
//
// Send header: four 32-bit fields: 16, the body length, the body length
// again, the body. On the wire a frame is the first three fields as
// little-endian 32-bit integers followed by the body; the service answers
// each frame with one byte: Ack when it took the notice, Refused otherwise.

#include <QByteArray>
#include <QtEndian>

#include <cstring>
#include <optional>

struct CardChangedNotice {
    static constexpr quint16 Kind = 115;
    static constexpr int Size = 14;

    qint32 N = 0;

    QByteArray body() const
    {
        QByteArray b(Size, '\0');
        auto* p = reinterpret_cast<uchar*>(b.data());
        qToLittleEndian<quint16>(Kind, p);
        qToLittleEndian<qint32>(N, p + 2);
        qToLittleEndian<double>(1.0, p + 6);
        return b;
    }

    // The notice of a body, or nothing when the body is not a card notice
    // (wrong length or kind).
    static std::optional<CardChangedNotice> parse(const QByteArray& body)
    {
        if (body.size() != Size)
            return std::nullopt;
        const auto* p = reinterpret_cast<const uchar*>(body.constData());
        if (qFromLittleEndian<quint16>(p) != Kind)
            return std::nullopt;
        return CardChangedNotice{qFromLittleEndian<qint32>(p + 2)};
    }
};

struct SendHeader {
    static constexpr qint32 HeaderSize = 16;
    static constexpr int WireSize = 12; // the three numbers on the wire
    static constexpr int MaxBody = 4096;

    qint32 size = HeaderSize;
    qint32 length = 0;
    qint32 length2 = 0;
    QByteArray body;

    static SendHeader of(const QByteArray& body)
    {
        const auto n = static_cast<qint32>(body.size());
        return {HeaderSize, n, n, body};
    }
    bool valid() const
    {
        return size == HeaderSize && length == length2 && length == body.size() && length <= MaxBody;
    }
    QByteArray frame() const
    {
        QByteArray f(WireSize, '\0');
        auto* p = reinterpret_cast<uchar*>(f.data());
        qToLittleEndian<qint32>(size, p);
        qToLittleEndian<qint32>(length, p + 4);
        qToLittleEndian<qint32>(length2, p + 8);
        return f + body;
    }
    // The three numbers of a frame's first WireSize bytes; the body is left
    // empty.
    static SendHeader readWire(const char* data)
    {
        const auto* p = reinterpret_cast<const uchar*>(data);
        return {qFromLittleEndian<qint32>(p),
                qFromLittleEndian<qint32>(p + 4),
                qFromLittleEndian<qint32>(p + 8),
                {}};
    }
};

namespace noticewire
{
constexpr char Ack = 0x06;
constexpr char Refused = 0x15;
} // namespace noticewire
