#pragma once

// A fresh archive with an operator who may read and write, the test plug-in
// and a few helpers shared by the study and document tests.

#include "../archivefixture/archivefixture.h"
#include "../fakes/testplugin.h"
#include "model/studyentity.h"
#include "model/studyfile.h"
#include "storage/datadirs.h"

#include <memory>

namespace vdxtest {

struct StudyWorld
{
    StudyWorld()
    {
        op = Archive::addOperator(QStringLiteral("tester"), QStringLiteral("Tess"), QStringLiteral("Ter"));
        Archive::logAs(15, op);
    }
    StudyEntity *newStudy()
    {
        auto *s = new StudyEntity();
        s->setPluginUUID(plugin.getPluginUUID().toString());
        s->setStudyType(plugin.getPluginType());
        s->setCreatorId(op);
        return s;
    }
    // The id of a new stored study, -1 when it cannot be saved.
    int storedStudy()
    {
        std::unique_ptr<StudyEntity> study(newStudy());
        return study->save() ? study->id() : -1;
    }
    static int count(const QString &sql) { return Archive::scalar(sql).toInt(); }

    Archive archive;
    TestPlugin plugin;
    int op = -1;
};

} // namespace vdxtest
