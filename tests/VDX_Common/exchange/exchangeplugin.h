#pragma once

// The test plug-in of the exchange tests: it also knows the document class
// that version-1 folders of carotid studies carry.

#include "../fakes/testplugin.h"

class LegacyCarotidDocument : public AlphaDocument
{
    Q_OBJECT
    Q_INTERFACES(StudyDocument)
public:
    using AlphaDocument::AlphaDocument;
    quint32 getClassMagic() const override { return 0x1502BA35; }
    QString getDocumentType() const override { return QStringLiteral("Legacy"); }
};

class ExchangePlugin : public TestPlugin
{
    Q_OBJECT
    Q_INTERFACES(VDXPluginInterface)
public:
    StudyDocument *createPluginStudyDocument(const QString &type) const override
    {
        if (type == QLatin1String("Legacy"))
            return new LegacyCarotidDocument();
        return TestPlugin::createPluginStudyDocument(type);
    }
    StudyDocument *createPluginStudyDocument(quint32 magic) const override
    {
        if (magic == 0x1502BA35)
            return new LegacyCarotidDocument();
        return TestPlugin::createPluginStudyDocument(magic);
    }
};
