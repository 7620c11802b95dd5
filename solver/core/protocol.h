#pragma once

#include <QByteArray>
#include <QList>
#include <QtGlobal>

// The solver link protocol: constants and the socket-free request framer.
namespace halvex {

inline constexpr qint16 kProtocolVersion = 2;
// A body beyond this is refused like text that is not JSON, so a bad length
// can never make the solver allocate without bound.
inline constexpr qint64 kMaxBodyLength = 4 * 1024 * 1024;
// A client starts its handshake as soon as it is connected: a peer that has
// sent nothing within this time is dropped. Until its first bytes it costs a
// descriptor and nothing more, so many idle peers fit beside the clients.
inline constexpr int kFirstBytesTimeoutMs = 1000;
// The whole handshake (TLS and version) of a connection must be done within
// this time from its first bytes; a peer that stalls is dropped.
inline constexpr int kHandshakeTimeoutMs = 4000;
inline constexpr int kWrongVersionLingerMs = 1000;
// A client sends its version the moment its TLS handshake is done. A peer
// that has shown the client's certificate (which ships with every
// installation) and said nothing for this long may be turned out like any
// other stalled peer when a newcomer needs its place.
inline constexpr int kVersionGraceMs = 1000;
// Within this time of showing it, such a peer may still be a client whose
// version is on its way; later, it goes before a peer still in its TLS
// handshake, which may be the client on a busy machine.
inline constexpr int kVersionPromptMs = 100;
// Bytes of a peer held during its handshake: more than a TLS handshake
// sends at a time, so that stalled peers cost a bounded amount each.
inline constexpr qint64 kHandshakeReadBufferBytes = 64 * 1024;
// Connections in their handshake at once, and connections served at once.
// A connection beyond the served ones is closed as soon as it is accepted; one
// beyond the handshakes takes the place of a handshake that has come least far.
inline constexpr int kMaxHandshakes = 256;
inline constexpr int kMaxConnections = 32;
// Connections the system may hold for the solver before it accepts them (it
// caps this with its own limit). With a short queue a flood of local peers
// keeps it full, and the system then ignores the client's connection attempts
// for seconds at a time; queued, the client is accepted with the flood and
// gets its place.
inline constexpr int kListenBacklog = 4096;
// Connections accepted in one go before the handshakes under way get their
// turn: the peers of a flood come back as fast as they are let go, and
// accepting until none is left would then never end.
inline constexpr int kAcceptsPerTurn = 16;

namespace SolverRequestType {
enum : qint8 {
    Quit = 0,
    Info = 1,
    Pressure = 2,
    Diameter = 3,
    PressureEncrypted = 5,
};
} // namespace SolverRequestType

namespace ServerError {
enum : qint8 {
    NoError = 0,
    AlgorithmError = -1,
    // Known to the client as "general error"; sent when the version image
    // cannot be read, so a missing image is never reported as success.
    GeneralError = -2,
    WrongProtocolVersion = -3,
    NoValidJson = -4,
    BadRequest = -5,
    EncryptionKeyError = -7,
};
} // namespace ServerError

bool isBodyRequestType(qint8 type);

// One thing the framer found in the byte stream.
struct FrameEvent
{
    enum Kind {
        Request,   // a complete request of a body type: type and body
        Quit,      // the quit request; nothing behind it is looked at
        Unknown,   // an unknown type; everything buffered behind it was dropped
        Oversized, // a body length beyond kMaxBodyLength; the body is skipped
    };
    Kind kind;
    qint8 type;
    QByteArray body;
};

// Splits the request stream into requests. State survives between calls, so
// requests may arrive in any number of pieces.
class RequestFramer
{
public:
    // Consumes from `buffer` every complete request and appends what it found
    // to `events`; bytes of an incomplete request stay in `buffer`.
    void feed(QByteArray &buffer, QList<FrameEvent> &events);

    qint8 pendingType() const { return m_pendingType; }
    qint64 expectedLength() const { return m_expectedLength; }
    bool quitSeen() const { return m_quit; }

private:
    qint8 m_pendingType = 0;      // type whose length or body is awaited, 0 = none
    qint64 m_expectedLength = -1; // body length, -1 while not read
    qint64 m_skipRemaining = 0;   // bytes of a refused oversized body still to drop
    bool m_quit = false;
};

// Reply bytes: type, status and, when given, the payload as a serialised byte
// array (a null array is written as the length 0xFFFFFFFF).
QByteArray buildReply(qint8 type, qint8 status);
QByteArray buildReply(qint8 type, qint8 status, const QByteArray &payload);

} // namespace halvex
