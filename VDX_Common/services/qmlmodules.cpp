#include "services/qmlmodules.h"

// Written by the build from the modules' declarations (cmake/VdxQml.cmake).
void qml_register_types_Velan();
void qml_register_types_ROIs();
void qml_register_types_VideoUtilities();

namespace vdx {

void registerQmlModules()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    qml_register_types_Velan();
    qml_register_types_ROIs();
    qml_register_types_VideoUtilities();
}

} // namespace vdx
