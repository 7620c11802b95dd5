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
    qmlRegisterType<VDXCarotidDocumentStiffnessAndIMT>("Velan", 1, 0, "VDXCarotidDocumentStiffnessAndIMT");
    qmlRegisterType<VDXCarotidDocumentIMT>("Velan", 1, 0, "VDXCarotidDocumentIMT");
    qmlRegisterType<VDXCarotidDocumentPlaque>("Velan", 1, 0, "VDXCarotidDocumentPlaque");
}

} // namespace vdx
