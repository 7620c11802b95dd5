#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <QtGlobal>

// What the solver does with one complete request. Socket-free, so the same
// code serves connections, tests and the fuzz target.
namespace halvex {

// The whole reply (type, status, payload) to a request of type 1, 2, 3 or 5;
// an empty array for any other type.
QByteArray replyToRequest(qint8 type, const QJsonDocument &doc);

// The analysis handlers: `status` is NoError on entry; the result is the reply
// body, empty when nothing is to be sent.
QByteArray handleDiameterRequest(const QJsonDocument &doc, qint8 &status);
QByteArray handlePressureRequest(const QJsonDocument &doc, qint8 &status);
QByteArray handlePressureEncryptedRequest(const QJsonDocument &doc, qint8 &status);

// The device-information record as indented JSON.
QByteArray deviceInfoJson();

} // namespace halvex
