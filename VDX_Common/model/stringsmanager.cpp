#include "model/stringsmanager.h"

#include <QQmlContext>

namespace {
StringsManager *g_strings = nullptr;
}

StringsManager::StringsManager(QObject *parent) : QObject(parent) {}

StringsManager::~StringsManager()
{
    if (g_strings == this)
        g_strings = nullptr;
}

void StringsManager::init(QObject *parent, QQmlContext *context)
{
    uninit();
    g_strings = new StringsManager(parent);
    if (context)
        context->setContextProperty(QStringLiteral("stringsManager"), g_strings);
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
