#pragma once

// What the exchange benchmarks share: a stored study with a video and
// documents, the machine's load, and the median of a run's rounds.

#include "../../../tests/VDX_Common/archivefixture/archivefixture.h"
#include "../../../tests/VDX_Common/fakes/testplugin.h"

#include "model/studyentity.h"
#include "model/studyfile.h"

#include <QFile>
#include <QRandomGenerator>

#include <algorithm>
#include <memory>

namespace exchangebench {

inline QString loadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll().trimmed()) : QStringLiteral("?");
}

inline double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n == 0 ? 0 : n % 2 ? values.at(n / 2) : (values.at(n / 2 - 1) + values.at(n / 2)) / 2;
}

// A fresh archive with an operator logged in, a patient and the test
// plug-in, for the studies of a benchmark.
struct BenchArchive
{
    BenchArchive() { vdxtest::Archive::logAs(15, op); }
    bool ok() const { return archive.ok && op > 0 && patient > 0; }

    // A stored study with a video of `megabytes` of random bytes (from
    // `seed`) and `documents` documents linked to it; null when a step fails.
    std::unique_ptr<StudyEntity> videoStudy(int megabytes, int documents, quint32 seed)
    {
        auto study = std::make_unique<StudyEntity>();
        study->setPluginUUID(plugin.getPluginUUID().toString());
        study->setStudyType(plugin.getPluginType());
        study->setCreatorId(op);
        study->setPatientId(patient);
        if (!study->save())
            return nullptr;
        StudyFile *video = study->addStudyFile(QStringLiteral("video.mp4"));
        {
            QFile f(study->filePath(video->computePath()));
            if (!f.open(QIODevice::WriteOnly))
                return nullptr;
            QByteArray block(1 << 20, Qt::Uninitialized);
            QRandomGenerator gen(seed);
            for (int i = 0; i < megabytes; ++i) {
                gen.fillRange(reinterpret_cast<quint32 *>(block.data()), block.size() / 4);
                if (f.write(block) != block.size())
                    return nullptr;
            }
        }
        if (!study->save())
            return nullptr;
        for (int i = 0; i < documents; ++i) {
            auto *d = new AlphaDocument();
            d->m_value = i;
            study->addDocument(d);
            d->addFile(video);
            if (!d->save())
                return nullptr;
        }
        return study;
    }

    vdxtest::Archive archive;
    int op = vdxtest::Archive::addOperator(QStringLiteral("bench"), QStringLiteral("Ben"), QStringLiteral("Ch"));
    int patient = vdxtest::Archive::addPatient(QStringLiteral("P1"), QStringLiteral("A"), QStringLiteral("B"));
    TestPlugin plugin;
};

} // namespace exchangebench
