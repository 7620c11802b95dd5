/*
 * Holds the process-wide factory lookup in an atomic pointer, so that one thread can set it while
 * others ask objects for their factory.
 */
#include "model/studydocumentfactory.h"

#include <atomic>

namespace vdx {

namespace {
std::atomic<StudyDocumentFactoryLookup> g_lookup{nullptr};
}

void setStudyDocumentFactoryLookup(StudyDocumentFactoryLookup lookup)
{
    g_lookup.store(lookup, std::memory_order_release);
}

const StudyDocumentFactory *studyDocumentFactory(QObject *object)
{
    const StudyDocumentFactoryLookup lookup = g_lookup.load(std::memory_order_acquire);
    return object && lookup ? lookup(object) : nullptr;
}

} // namespace vdx
