/*
 * Starts a solver client against a shell script that stands where the real solver would. The
 * constructor writes the script into a temporary folder, then builds the client with that path and
 * with the port written into the script, so both sides agree on it. State changes are recorded as
 * they are signalled, for tests to compare, and a separate helper builds a complete request.
 */
#pragma once

// A solver client wired to a program in a temporary "Halvex/" folder, on a
// free local port, with the build's generated client pair.
#include "halvexlink.h"
#include "syntheticdiameter.h"
#include "solverclient/halvexclient.h"
#include "solverclient/halvexserver.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QTemporaryDir>

#include <memory>

namespace solverclienttest {

inline const QString certDir = QStringLiteral(VDX_SOLVER_CERT_DIR);

struct ClientFixture
{
    // Declared before the client, so the folder with the program is removed only after the client
    // is gone.
    QTemporaryDir dir;
    quint16 port = halvextest::freeLocalPort();
    std::unique_ptr<HalvexClient> client;
    // The recording slot captures this fixture's address, so the fixture must stay where it was
    // constructed.
    QList<int> states;

    // `script` is the body of the shell program "Halvex/halvex"; $HALVEX is the
    // real solver, $PORT the fixture's port.
    explicit ClientFixture(const QString &script = QStringLiteral("exec \"$HALVEX\" \"$PORT\""))
    {
        makeClient(writeProgram(script));
    }

    QString writeProgram(const QString &script)
    {
        dir.path();
        const QString folder = dir.filePath(QStringLiteral("Halvex"));
        QDir().mkpath(folder);
        const QString path = folder + QStringLiteral("/halvex");
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        // The script is substituted last, so a percent sign followed by a digit inside it is not
        // taken for a placeholder.
        f.write(QStringLiteral("#!/bin/sh\nHALVEX='%1'\nPORT=%2\n%3\n")
                    .arg(QStringLiteral(VDX_HALVEX_PROGRAM))
                    .arg(port)
                    .arg(script)
                    .toUtf8());
        // Must be closed before it is started: the text has to be flushed, and Linux refuses to
        // execute a file that is still open for writing.
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }

    void makeClient(const QString &program)
    {
        // Calling this again replaces the client, for example to try another program, but the
        // recorded states are kept.
        client = std::make_unique<HalvexClient>();
        client->server()->setProgram(program);
        client->setPort(port);
        HalvexClient::TlsSettings tls; // the library's own resources
        tls.keyPassPhrase = QStringLiteral(VDX_SOLVER_CLIENT_KEY_PASSPHRASE);
        client->setTlsSettings(tls);
        QObject::connect(client.get(), &HalvexClient::stateChanged, client.get(),
                         [this] { states.append(int(client->state())); });
    }
};

inline QJsonObject diameterRequest(double seconds = 30.0)
{
    const diametertest::Wave w = diametertest::syntheticDiameter(72, seconds);
    QJsonArray d, t;
    // Diameter and time are appended together, so both arrays have equal length and the same index
    // refers to the same sample.
    for (size_t i = 0; i < w.diameter.size(); ++i) {
        d.append(w.diameter[i]);
        t.append(w.timesMs[i]);
    }
    return QJsonObject{{"sbp", 125},        {"dbp", 78},         {"age", 50},        {"sex", 2},
                       {"height", 168},     {"weight", 64},      {"calibration", 2}, {"bpLocation", 1},
                       {"diameterWave", d}, {"tDiameterWave", t}};
}

} // namespace solverclienttest
