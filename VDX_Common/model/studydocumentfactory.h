#pragma once

#include "vdxcommon_global.h"

#include <QString>

class QObject;
class StudyDocument;

namespace vdx {

// Makes the empty document of a stored document type: what the model needs
// from a plug-in to load and copy a study's documents. Plug-ins implement it;
// the plug-in layer tells the model how to find it on a plug-in object.
class VDX_COMMON_EXPORT StudyDocumentFactory
{
public:
    virtual ~StudyDocumentFactory() = default;

    // A new document of `type` without parent; null for a type the factory
    // does not know.
    virtual StudyDocument *createPluginStudyDocument(const QString &type) const = 0;
};

// Finds the factory an object offers; null when it offers none.
using StudyDocumentFactoryLookup = const StudyDocumentFactory *(*)(QObject *object);

// Set once by the plug-in layer when the library is loaded.
VDX_COMMON_EXPORT void setStudyDocumentFactoryLookup(StudyDocumentFactoryLookup lookup);

// The factory `object` offers; null for a null object, one that offers none,
// or while no lookup is set.
VDX_COMMON_EXPORT const StudyDocumentFactory *studyDocumentFactory(QObject *object);

} // namespace vdx
