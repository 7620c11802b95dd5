#include "shellsingletons.h"

// Written by the build from the module's declaration (shellsingletons.h).
void qml_register_types_VendrixShell();

void registerShellQmlTypes()
{
    static const bool registered = (qml_register_types_VendrixShell(), true);
    Q_UNUSED(registered)
}
