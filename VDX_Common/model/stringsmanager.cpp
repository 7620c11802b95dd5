/*
 * Holds the single name table behind stringsManager(). init() drops an existing instance first, so
 * entries must be added again after a second call.
 */
#include "model/stringsmanager.h"

namespace {
StringsManager *g_strings = nullptr;
}

StringsManager::StringsManager(QObject *parent) : QObject(parent) {}

StringsManager::~StringsManager()
{
    // A parent may delete the instance; clearing the pointer keeps uninit() from deleting it
    // again.
    if (g_strings == this)
        g_strings = nullptr;
}

void StringsManager::init(QObject *parent)
{
    uninit();
    g_strings = new StringsManager(parent);
}

void StringsManager::uninit()
{
    if (g_strings)
        g_strings->m_table.clear();
    delete g_strings;
    g_strings = nullptr;
}

void StringsManager::addConversionEntry(const QString &name0, const QString &name1)
{
    m_table.insert(name0, name1);
}

QString StringsManager::getFriendlyName(const QString &name) const
{
    const QString friendly = m_table.value(name);
    return friendly.isEmpty() ? QStringLiteral("--UNDEFINED--") : friendly;
}

StringsManager *stringsManager()
{
    return g_strings;
}
