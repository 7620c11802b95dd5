#include "documentregistration.h"

#include "graphics/graphicstypes.h"
#include "vdxcarotiddocumentimt.h"
#include "vdxcarotiddocumentplaque.h"
#include "vdxcarotiddocumentstiffnessandimt.h"

#include <QQmlEngine>

// Outside any namespace, as the resource initialiser requires.
static void initCarotidReportResources()
{
    Q_INIT_RESOURCE(tamsel_reports);
}

namespace vdx {

void registerCarotidDocumentTypes()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    initCarotidReportResources();
    registerGraphicsTypes();
    // Into the library's module, under the names their headers declare.
    qmlRegisterTypesAndRevisions<VDXCarotidDocumentStiffnessAndIMT>("Velan", 1);
    qmlRegisterTypesAndRevisions<VDXCarotidDocumentIMT>("Velan", 1);
    qmlRegisterTypesAndRevisions<VDXCarotidDocumentPlaque>("Velan", 1);
}

} // namespace vdx
