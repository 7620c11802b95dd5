#pragma once

// Registers the three carotid documents as QML types of module "Velan" 1.0
// (VDXCarotidDocumentStiffnessAndIMT, VDXCarotidDocumentIMT,
// VDXCarotidDocumentPlaque) together with the graphics value types they
// store, and makes their report templates available under ":/VDX_Tamsel/".
// Safe to call more than once.
namespace vdx {
void registerCarotidDocumentTypes();
}
