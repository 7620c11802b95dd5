# Which sub-folder of VDX_Common may include which: the one table of the
# library's layers, read by the include check (cmake/VdxCheckLayers.cmake, run
# by CTest as tst_layers) and by anyone placing a new file.
#
# One entry per level, bottom first. A file may include headers of its own
# folder and of every folder on a lower level; folders on the same level never
# include each other, and nothing includes a folder above its own. A header
# that several levels read (a leaf) goes down to the lowest level among its
# readers instead of being reached upwards.
#
#   storage       the archive, its files and folders, the installation's
#                 configuration and version texts
#   model         entities, lists and filters over the archive; it learns the
#                 logged operator and makes plug-in documents only through
#                 interfaces of its own that the levels above fill in
#   services      the logged operator, settings, names, presets, dialogs
#   video graphics solverclient dicom reports
#                 the subsystems built on the model and services
#   plugin        what a plug-in is given and what it implements
#   acquisition   probes, grabbers and players, which feed plug-ins
#   core          the library's start-up, which publishes all of them to QML
set(VDX_LAYERS
    "storage"
    "model"
    "services"
    "video graphics solverclient dicom reports"
    "plugin"
    "acquisition"
    "core")
