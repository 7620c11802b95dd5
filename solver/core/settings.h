#pragma once

#include <QJsonObject>
#include <QString>

// The solver's settings: an INI file "Halvex.ini" in the user's configuration
// folder (group "Vendrix"). Every value has a default, so the file is optional.
// Each getter reads the file afresh: nothing is cached between requests.
namespace halvex::settings {

// The solver's private key (PEM, encrypted PKCS#8); a relative path is taken
// from the program's folder.
QString keyFile();
// The key's pass phrase: the user's "tls/keyPassPhrase" when set, else the
// same key in "halvex.ini" beside the program, a file only its owner can
// read, written with the key when the solver is built. Never in the program.
QString keyPassPhrase();
// Base64 text of the 32-byte key of scrambled pressure requests; empty unless set.
QString signalKey();
// The eleven device-information texts under their reply keys.
QJsonObject deviceInfo();

} // namespace halvex::settings
