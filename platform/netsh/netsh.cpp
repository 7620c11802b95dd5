// The WLAN tool stand-in: answers the commands of the Wi-Fi join with the
// tool's English output, from simulated networks kept in a small state file.
// It never touches a real network adapter.
//
// State: the JSON file named by VDX_NETSH_STATE, else
// ~/.local/state/vendrix/netsh.json (made on first use, owner-only):
//   adapter      the wireless adapter's name; empty: no wireless adapter
//   connected    the network the adapter is joined to; empty: none
//   networks     [{ssid, keySha256 | anyKey}] visible networks and the key
//                each accepts (a hex SHA-256 of it, or any key at all)
//   profiles     {ssid: {keySha256}} saved profiles; keys only as digests
//   addFails, connectFails   the next adds or joins fail
//   delayMs      {verb: ms} answers of that verb come late
// Each call appends its arguments to the file named by VDX_NETSH_LOG, if set;
// an added profile also logs its file's and folder's permissions.

#include <QtCore/QCoreApplication>
#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QLockFile>
#include <QtCore/QSaveFile>
#include <QtCore/QThread>
#include <QtCore/QXmlStreamReader>

#include <cstdio>

namespace {

// A variable that is set but empty counts as unset.
QString statePath()
{
    const QByteArray env = qgetenv("VDX_NETSH_STATE");
    if (!env.isEmpty())
        return QString::fromLocal8Bit(env);
    return QDir::homePath() + QStringLiteral("/.local/state/vendrix/netsh.json");
}

// Stands in for a state file that is missing or unreadable. It reaches the disk only when a
// command that may change the state saves it.
QJsonObject defaultState()
{
    // One simulated probe network that takes any key, as a scanner whose
    // key the operator knows.
    QJsonObject probe{{"ssid", "DIRECT-vx-HD3-5828"}, {"anyKey", true}};
    return QJsonObject{{"adapter", "Wi-Fi"}, {"connected", ""}, {"networks", QJsonArray{probe}},
                       {"profiles", QJsonObject{}}};
}

QJsonObject load(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return defaultState();
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll());
    // A damaged file acts like a missing one, and the next save replaces it.
    return doc.isObject() ? doc.object() : defaultState();
}

// A failure here is silent: the old file stays and the command's answer is printed all the same.
void save(const QString& path, const QJsonObject& state)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    // The content goes to a temporary file that replaces the old one on commit, so an interrupted
    // write cannot leave half a state.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return;
    // Restricted before anything is written, so the key digests are not exposed even for a moment.
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    f.write(QJsonDocument(state).toJson());
    f.commit();
}

void callLog(const QString& line)
{
    const QByteArray path = qgetenv("VDX_NETSH_LOG");
    if (path.isEmpty())
        return;
    QFile f(QString::fromLocal8Bit(path));
    if (f.open(QIODevice::WriteOnly | QIODevice::Append))
        f.write(line.toUtf8() + '\n');
}

// Returns the text between the quotes: name="Office" has 13 characters, the prefix takes 6 and the
// closing quote 1, leaving the 6 of Office. The quotes must be part of the argument itself. A
// malformed argument gives the same empty string as an empty value, and the commands report both
// as not found.
QString unquote(const QString& arg, const QString& key)
{
    const QString prefix = key + QStringLiteral("=\"");
    // The size test keeps the opening quote from also counting as the closing one.
    if (!arg.startsWith(prefix) || !arg.endsWith(QLatin1Char('"')) || arg.size() < prefix.size() + 1)
        return QString();
    return arg.mid(prefix.size(), arg.size() - prefix.size() - 1);
}

// Gives lower-case hex. connectTo() compares digests as plain strings, so those written by hand
// into the state file must be lower-case too.
QString digest(const QString& key)
{
    return QString::fromLatin1(QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256).toHex());
}

// Owner read and write give 0400 | 0200, printed as 0600. A file that does not exist has no
// permissions and shows as 0000.
QString octal(QFileDevice::Permissions p)
{
    int mode = 0;
    if (p & QFileDevice::ReadOwner) mode |= 0400;
    if (p & QFileDevice::WriteOwner) mode |= 0200;
    if (p & QFileDevice::ExeOwner) mode |= 0100;
    if (p & QFileDevice::ReadGroup) mode |= 040;
    if (p & QFileDevice::WriteGroup) mode |= 020;
    if (p & QFileDevice::ExeGroup) mode |= 010;
    if (p & QFileDevice::ReadOther) mode |= 04;
    if (p & QFileDevice::WriteOther) mode |= 02;
    if (p & QFileDevice::ExeOther) mode |= 01;
    return QStringLiteral("%1").arg(mode, 4, 8, QLatin1Char('0'));
}

// What a command produces: main() prints `out` to standard output and `err` to standard error,
// then exits with `code`.
struct Answer
{
    QString out;
    QString err;
    int code = 0;
};

// The comparison is exact, including case, and the first match wins. An empty object means that
// the network is not in range.
QJsonObject visible(const QJsonObject& state, const QString& ssid)
{
    for (const QJsonValue& v : state.value("networks").toArray())
        if (v.toObject().value("ssid").toString() == ssid)
            return v.toObject();
    return {};
}

// A missing adapter is an error here, with exit code 1, while showInterfaces() prints the same
// sentence with code 0.
Answer showNetworks(const QJsonObject& state)
{
    const QString adapter = state.value("adapter").toString();
    if (adapter.isEmpty())
        return {QStringLiteral("There is no wireless interface on the system.\n"), {}, 1};
    const QJsonArray networks = state.value("networks").toArray();
    QString out = QStringLiteral("\nInterface name : %1 \nThere are %2 networks currently visible.\n\n")
                      .arg(adapter).arg(networks.size());
    int n = 0;
    for (const QJsonValue& v : networks) {
        out += QStringLiteral("SSID %1 : %2\n").arg(++n).arg(v.toObject().value("ssid").toString());
        // Each network is listed as WPA2, whatever key rule its state entry has.
        out += QStringLiteral("    Network type            : Infrastructure\n"
                              "    Authentication          : WPA2-Personal\n"
                              "    Encryption              : CCMP \n\n");
    }
    return {out, {}, 0};
}

// Having no adapter is a valid answer to this question, hence exit code 0.
Answer showInterfaces(const QJsonObject& state)
{
    const QString adapter = state.value("adapter").toString();
    if (adapter.isEmpty())
        return {QStringLiteral("There is no wireless interface on the system.\n"), {}, 0};
    const QString joined = state.value("connected").toString();
    QString out = QStringLiteral("\nThere is 1 interface on the system: \n\n"
                                 "    Name                   : %1\n"
                                 "    Description            : Simulated wireless adapter\n"
                                 "    GUID                   : 00000000-0000-0000-0000-00000000c1a5\n"
                                 "    Physical address       : 02:00:00:00:c1:a5\n")
                      .arg(adapter);
    if (joined.isEmpty()) {
        out += QStringLiteral("    State                  : disconnected\n");
    } else {
        // The joined name fills both SSID and Profile, because connectTo() joins a network only
        // through the profile of the same name.
        out += QStringLiteral("    State                  : connected\n"
                              "    SSID                   : %1\n"
                              "    BSSID                  : 02:00:00:00:5c:28\n"
                              "    Network type           : Infrastructure\n"
                              "    Authentication         : WPA2-Personal\n"
                              "    Cipher                 : CCMP\n"
                              "    Profile                : %1\n")
                   .arg(joined);
    }
    out += QStringLiteral("\n    Hosted network status  : Not available\n");
    return {out, {}, 0};
}

// Without an adapter the table has its heading but no row, still with exit code 0.
Answer showAdapters(const QJsonObject& state)
{
    QString out = QStringLiteral("\nAdmin State    State          Type             Interface Name\n"
                                 "-------------------------------------------------------------------------\n");
    const QString adapter = state.value("adapter").toString();
    if (!adapter.isEmpty()) {
        const bool joined = !state.value("connected").toString().isEmpty();
        // Both state texts are padded to 15 characters so that the Type column stays aligned.
        out += QStringLiteral("Enabled        %1Dedicated        %2\n")
                   .arg(joined ? QStringLiteral("Connected      ") : QStringLiteral("Disconnected   "), adapter);
    }
    return {out + QLatin1Char('\n'), {}, 0};
}

// Expects the bare adapter name, not the key="value" form the profile commands take. It succeeds
// even when nothing was joined.
Answer disconnect(QJsonObject& state, const QString& adapter)
{
    // The empty test matters: a missing argument would otherwise equal the empty name that stands
    // for having no adapter.
    if (adapter.isEmpty() || adapter != state.value("adapter").toString())
        return {QStringLiteral("There is no such wireless interface on the system.\n"), {}, 1};
    state["connected"] = QString();
    return {QStringLiteral("Disconnection request was completed successfully for interface \"%1\".\n").arg(adapter),
            {}, 0};
}

// Tells only whether the profile has a key. The key itself cannot be shown, as the state keeps
// just its digest.
Answer showProfile(const QJsonObject& state, const QString& name)
{
    const QJsonObject profiles = state.value("profiles").toObject();
    if (name.isEmpty() || !profiles.contains(name))
        return {QStringLiteral("Profile \"%1\" is not found on the system.\n").arg(name), {}, 1};
    const bool key = !profiles.value(name).toObject().value("keySha256").toString().isEmpty();
    // The 11 spaces bring "Security key" to the 23 columns of the other labels.
    const QString out = QStringLiteral("\nProfile %1 on interface %2: \n"
                                       "=======================================================================\n\n"
                                       "Profile information \n------------------- \n"
                                       "    Type                   : Wireless LAN\n"
                                       "    Name                   : %1\n\n"
                                       "Security settings\n-----------------\n"
                                       "    Authentication         : WPA2-Personal\n"
                                       "    Cipher                 : CCMP\n"
                                       "    Security key%3: %4\n")
                            .arg(name, state.value("adapter").toString(), QString(11, QLatin1Char(' ')),
                                 key ? QStringLiteral("Present") : QStringLiteral("Absent"));
    return {out, {}, 0};
}

// Reads a WLAN profile as the tool would: the document must be well formed,
// in the profile schema, and name the network twice alike.
bool readProfile(const QByteArray& bytes, QString& name, QString& key)
{
    // `path` holds the names of the open elements, so each piece of text can be placed by its full
    // path. Both output strings must come in empty, since text is appended to them.
    QXmlStreamReader xml(bytes);
    QString ssid;
    QStringList path;
    bool schema = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            // An empty path means this is the root element, the only one whose name and namespace
            // are checked.
            if (path.isEmpty())
                schema = xml.name() == QLatin1String("WLANProfile")
                    && xml.namespaceUri() == QLatin1String("http://www.microsoft.com/networking/WLAN/profile/v1");
            path << xml.name().toString();
        } else if (xml.isEndElement()) {
            path.removeLast();
        } else if (xml.isCharacters()) {
            // The reader may deliver one element's text in several pieces, so the branches append
            // instead of assigning. Whitespace between elements arrives here too but matches none
            // of the paths.
            const QString where = path.join(QLatin1Char('/'));
            if (where == QLatin1String("WLANProfile/name"))
                name += xml.text();
            else if (where == QLatin1String("WLANProfile/SSIDConfig/SSID/name"))
                ssid += xml.text();
            else if (where == QLatin1String("WLANProfile/MSM/security/sharedKey/keyMaterial"))
                key += xml.text();
        }
    }
    // A truncated document ends the loop with an error and is refused here. An empty key is
    // accepted, as a profile may have none.
    return !xml.hasError() && schema && !name.isEmpty() && name == ssid;
}

// Checks the file, then its content, and only then the simulated failure, so a bad profile gets
// its own message even with addFails set. These errors go to standard error, unlike those of the
// other commands.
Answer addProfile(QJsonObject& state, const QString& file)
{
    QFile f(file);
    if (file.isEmpty() || !f.open(QIODevice::ReadOnly))
        return {{}, QStringLiteral("The system cannot find the file specified.\n"), 1};
    QString name;
    QString key;
    if (!readProfile(f.readAll(), name, key))
        return {{}, QStringLiteral("Profile format error 0x80420011:\nThe network connection profile is corrupted.\n"), 1};
    if (state.value("addFails").toBool())
        return {{}, QStringLiteral("The profile could not be added to the interface.\n"), 1};
    // Qt's JSON objects are values: this is a copy, and the change would be lost without storing
    // it back into the state below.
    QJsonObject profiles = state.value("profiles").toObject();
    QJsonObject profile;
    // Without a key the stored profile stays empty, which showProfile() reports as Absent. Adding
    // a name again replaces its old profile, key included.
    if (!key.isEmpty())
        profile["keySha256"] = digest(key);
    profiles[name] = profile;
    state["profiles"] = profiles;
    return {QStringLiteral("Profile %1 is added on interface %2.\n").arg(name, state.value("adapter").toString()),
            {}, 0};
}

// Joining needs an adapter, a saved profile and a visible network of the same name, checked in
// that order, each with its own message.
Answer connectTo(QJsonObject& state, const QString& name)
{
    if (state.value("adapter").toString().isEmpty())
        return {QStringLiteral("There is no wireless interface on the system.\n"), {}, 1};
    const QJsonObject profiles = state.value("profiles").toObject();
    if (name.isEmpty() || !profiles.contains(name))
        return {QStringLiteral("There is no profile \"%1\" assigned to the specified interface.\n").arg(name), {}, 1};
    const QJsonObject network = visible(state, name);
    if (network.isEmpty())
        return {QStringLiteral("The network specified by profile \"%1\" is not available to connect.\n").arg(name), {},
                1};
    const QString key = profiles.value(name).toObject().value("keySha256").toString();
    // A network with anyKey still refuses a profile without a key. Otherwise the digests must be
    // equal, so a network with neither field accepts only a profile without a key.
    const bool accepted = network.value("anyKey").toBool() ? !key.isEmpty()
                                                            : key == network.value("keySha256").toString();
    // A wrong key and a simulated failure give the same answer. `connected` is left alone, so an
    // earlier connection survives a failed attempt.
    if (!accepted || state.value("connectFails").toBool())
        return {QStringLiteral("The network connection to \"%1\" failed.\n").arg(name), {}, 1};
    state["connected"] = name;
    return {QStringLiteral("Connection request was completed successfully.\n"), {}, 0};
}

} // namespace

// Runs one command per process: log the call, load the state under a lock, answer, save if needed.
// The exit code is the command's own.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    callLog(args.join(QStringLiteral(" | ")));

    const QString path = statePath();
    // The lock file lies beside the state file, so the folder must exist before locking.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QLockFile lock(path + QStringLiteral(".lock"));
    // Held until main() returns, from loading to saving, so that two calls at once cannot
    // overwrite each other's changes.
    lock.lock();
    QJsonObject state = load(path);

    // Missing arguments read as empty strings, so short command lines need no length check.
    // Connect and disconnect have a parameter as their third word and are therefore matched on the
    // first two alone.
    const QString verb = args.value(0) + QLatin1Char(' ') + args.value(1) + QLatin1Char(' ') + args.value(2);
    // The key into delayMs is the word after "show", otherwise the second word: "wlan show
    // networks" looks up "networks", "wlan add profile" looks up "add".
    const QString delayed = args.value(1) == QLatin1String("show") ? args.value(2) : args.value(1);
    const int delay = state.value("delayMs").toObject().value(delayed).toInt();
    // The wait happens with the lock held, so other calls on the same state file queue behind a
    // delayed one.
    if (delay > 0)
        QThread::msleep(static_cast<unsigned long>(delay));

    Answer a;
    // Set by the commands that may alter the state, even when they fail; saving then writes the
    // loaded state back, and creates the file if there was none.
    bool changed = false;
    if (verb == QLatin1String("wlan show networks")) {
        a = showNetworks(state);
    } else if (verb == QLatin1String("wlan show interfaces")) {
        a = showInterfaces(state);
    } else if (verb == QLatin1String("interface show interface")) {
        a = showAdapters(state);
    } else if (args.value(0) == QLatin1String("wlan") && args.value(1) == QLatin1String("disconnect")) {
        a = disconnect(state, args.value(2));
        changed = true;
    } else if (verb == QLatin1String("wlan show profile")) {
        a = showProfile(state, unquote(args.value(3), QStringLiteral("name")));
    } else if (verb == QLatin1String("wlan add profile")) {
        const QString file = unquote(args.value(3), QStringLiteral("filename"));
        const QFileInfo info(file);
        // Logged before the profile is read, so the permissions are on record even when the
        // profile is refused.
        callLog(QStringLiteral("profile file %1 folder %2")
                    .arg(octal(info.permissions()), octal(QFileInfo(info.absolutePath()).permissions())));
        a = addProfile(state, file);
        changed = true;
    } else if (args.value(0) == QLatin1String("wlan") && args.value(1) == QLatin1String("connect")) {
        a = connectTo(state, unquote(args.value(2), QStringLiteral("name")));
        changed = true;
    } else {
        a = {QStringLiteral("The following command was not found: %1.\n").arg(args.join(QLatin1Char(' '))), {}, 1};
    }
    // Saved before the answer is printed, so a caller that acts on the output finds the new state
    // already written.
    if (changed)
        save(path, state);
    std::fputs(a.out.toUtf8().constData(), stdout);
    std::fputs(a.err.toUtf8().constData(), stderr);
    return a.code;
}
