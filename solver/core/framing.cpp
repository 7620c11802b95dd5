/*
 * Cuts a byte stream into typed requests and builds the replies. The framer turns complete frames
 * into events, removes the bytes it used from the buffer and leaves an incomplete rest for the
 * next call. Its place within a frame is kept in members between calls, so one framer must see a
 * stream's bytes in order.
 */
#include "protocol.h"

#include <QDataStream>
#include <QIODevice>
#include <QtEndian>

namespace halvex {

bool isBodyRequestType(qint8 type)
{
    return type == SolverRequestType::Info || type == SolverRequestType::Pressure || type == SolverRequestType::Diameter
           || type == SolverRequestType::PressureEncrypted;
}

void RequestFramer::feed(QByteArray &buffer, QList<FrameEvent> &events)
{
    qsizetype pos = 0;
    while (!m_quit) {
        const qsizetype available = buffer.size() - pos;
        if (m_skipRemaining > 0) {
            const qint64 n = qMin<qint64>(m_skipRemaining, available);
            pos += n;
            m_skipRemaining -= n;
            if (m_skipRemaining > 0)
                break;
            continue;
        }
        // A negative m_expectedLength means the type was read but the length was not. With three
        // of the four length bytes buffered, nothing is taken.
        if (m_pendingType != 0 && m_expectedLength < 0) {
            if (available < 4)
                break;
            m_expectedLength = qFromBigEndian<quint32>(buffer.constData() + pos);
            pos += 4;
            if (m_expectedLength > kMaxBodyLength) {
                events.append({FrameEvent::Oversized, m_pendingType, {}});
                // The oversized body is discarded as it arrives: with 10 bytes to skip and 4
                // buffered, 6 remain for the next call.
                m_skipRemaining = m_expectedLength;
                m_pendingType = 0;
                m_expectedLength = -1;
            }
            continue;
        }
        if (m_pendingType != 0) {
            // A length of zero passes at once and gives an empty body.
            if (available < m_expectedLength)
                break;
            events.append({FrameEvent::Request, m_pendingType, buffer.mid(pos, m_expectedLength)});
            pos += m_expectedLength;
            m_pendingType = 0;
            m_expectedLength = -1;
            continue;
        }
        if (available == 0)
            break;
        const qint8 type = qint8(buffer.at(pos));
        ++pos;
        if (type == SolverRequestType::Quit) {
            events.append({FrameEvent::Quit, type, {}});
            m_quit = true;
            break;
        }
        if (isBodyRequestType(type)) {
            m_pendingType = type;
            continue;
        }
        // An unknown type leaves no way to find the next request in what is
        // buffered, so all of it is dropped; later data is framed afresh.
        events.append({FrameEvent::Unknown, type, {}});
        pos = buffer.size();
        break;
    }
    buffer.remove(0, pos);
}

namespace {
QDataStream &prepare(QDataStream &s)
{
    s.setVersion(QDataStream::Qt_6_0);
    s.setByteOrder(QDataStream::BigEndian);
    return s;
}
} // namespace

QByteArray buildReply(qint8 type, qint8 status)
{
    QByteArray out;
    QDataStream s(&out, QIODevice::WriteOnly);
    prepare(s) << type << status;
    return out;
}

// QDataStream writes a 32-bit length before the payload, so 3 payload bytes make a 9-byte reply.
QByteArray buildReply(qint8 type, qint8 status, const QByteArray &payload)
{
    QByteArray out;
    QDataStream s(&out, QIODevice::WriteOnly);
    prepare(s) << type << status << payload;
    return out;
}

} // namespace halvex
