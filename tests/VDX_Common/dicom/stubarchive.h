#pragma once

// A stand-in archive server for the replies a real one will not give: it
// answers each HTTP request with whatever `reply` returns for its method and
// path (an empty answer: it never answers), and counts the requests with
// their headers. Given a TLS configuration it speaks HTTPS only; with
// `dripMs` it sends its answers one byte at a time, one byte every `dripMs`.

#include <QHash>
#include <QPointer>
#include <QSslServer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <functional>
#include <memory>

namespace vdxtest {

class StubArchive : public QObject
{
public:
    using Handler = std::function<QByteArray(const QByteArray &method, const QByteArray &path, const QByteArray &body)>;

    explicit StubArchive(Handler reply, const QSslConfiguration *tls = nullptr) : m_reply(std::move(reply))
    {
        if (tls) {
            auto *server = new QSslServer;
            server->setSslConfiguration(*tls);
            connect(server, &QSslServer::startedEncryptionHandshake, this, [this] { ++connections; });
            m_server.reset(server);
        } else {
            m_server = std::make_unique<QTcpServer>();
            connect(m_server.get(), &QTcpServer::newConnection, this, [this] { ++connections; });
        }
        m_server->listen(QHostAddress::LocalHost, 0);
        // Emitted once a connection is usable: for TLS, after its handshake.
        connect(m_server.get(), &QTcpServer::pendingConnectionAvailable, this, [this] {
            while (QTcpSocket *s = m_server->nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, this, [this, s] { serve(s); });
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }

    int port() const { return m_server->serverPort(); }
    QList<QByteArray> requests; // "METHOD path"
    QList<QByteArray> bodies;
    QList<QByteArray> headers; // each request's header lines, as sent
    int dripMs = 0;
    int tlsAttempts = 0; // TLS handshakes a plain-HTTP stub refused
    int connections = 0; // accepted, whether or not a request followed

    static QByteArray answer(int status, const QByteArray &body, qint64 contentLength = -1)
    {
        return "HTTP/1.1 " + QByteArray::number(status) + " X\r\nContent-Type: application/json\r\nContent-Length: "
               + QByteArray::number(contentLength < 0 ? body.size() : contentLength) + "\r\nConnection: close\r\n\r\n"
               + body;
    }
    // An answer without Content-Length, ended by closing the connection.
    static QByteArray answerUntilClose(int status, const QByteArray &body)
    {
        return "HTTP/1.1 " + QByteArray::number(status)
               + " X\r\nContent-Type: application/dicom\r\nConnection: close\r\n\r\n" + body;
    }
    // The value of header `name` in request `i`, empty when it has none.
    QByteArray header(int i, const QByteArray &name) const
    {
        for (const QByteArray &line : headers.value(i).split('\n'))
            if (line.toLower().startsWith(name.toLower() + ':'))
                return line.mid(name.size() + 1).trimmed();
        return {};
    }

private:
    void serve(QTcpSocket *s)
    {
        QByteArray &buf = m_buffers[s];
        buf += s->readAll();
        if (buf.startsWith('\x16')) { // a TLS handshake: this server speaks plain HTTP only
            ++tlsAttempts;
            m_buffers.remove(s);
            s->abort();
            return;
        }
        const qsizetype end = buf.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        qint64 length = 0;
        for (const QByteArray &line : buf.left(end).split('\n'))
            if (line.toLower().startsWith("content-length:"))
                length = line.mid(15).trimmed().toLongLong();
        if (buf.size() < end + 4 + length)
            return;
        const QList<QByteArray> first = buf.left(buf.indexOf("\r\n")).split(' ');
        const QByteArray body = buf.mid(end + 4, length);
        const QByteArray head = buf.left(end);
        m_buffers.remove(s);
        requests << first.value(0) + ' ' + first.value(1);
        bodies << body;
        headers << head;
        const QByteArray out = m_reply(first.value(0), first.value(1), body);
        if (out.isEmpty())
            return; // never answers
        if (dripMs <= 0) {
            s->write(out);
            s->flush();
            s->disconnectFromHost();
            return;
        }
        auto *drip = new QTimer(s);
        QPointer<QTcpSocket> socket(s);
        auto sent = std::make_shared<qsizetype>(0);
        connect(drip, &QTimer::timeout, s, [socket, drip, out, sent] {
            if (!socket)
                return;
            if (*sent >= out.size()) {
                drip->stop();
                socket->disconnectFromHost();
                return;
            }
            socket->write(out.mid((*sent)++, 1));
            socket->flush();
        });
        drip->start(dripMs);
    }

    std::unique_ptr<QTcpServer> m_server;
    Handler m_reply;
    QHash<QTcpSocket *, QByteArray> m_buffers;
};

} // namespace vdxtest
