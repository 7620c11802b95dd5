#pragma once

// The program brought up as `vendrix` does, for a Qt Quick Test runner that
// walks its real window: step by step and in the same order (application
// object, palette, graphics back end, data root, log, fonts and style,
// translation, the library's singletons, the library's start-up, the plug-in
// manager over the program's own folder, the memory release; the plug-ins are
// loaded at once, as the program does for an automatic login, rather than
// after the first frame of a window the walks make later), over the data
// root of the run's own HOME, which it empties first (unless
// VDX_ROAD_RESTART is set): each walk starts on a machine that never ran the
// suite. Only the single-instance lock is left out: it lives in a folder
// shared by every run on the machine.

#include "vdxinit.h"

#include <QObject>
#include <QTranslator>

#include <functional>

class QQmlEngine;

class RoadSetup : public QObject
{
    Q_OBJECT
public:
    RoadSetup();

    // Where a runner publishes context objects of its own beside the walks'.
    std::function<void(QQmlEngine *)> extra;

public slots:
    void qmlEngineAvailable(QQmlEngine *engine);
    void cleanupTestCase();

private:
    VDXInit m_init;
    QTranslator m_translator;
};

// The walks of `sourceDir` (or those named by -input) in the program's real
// window; `publish` adds context objects of the runner's own.
int runRoads(int argc, char **argv, const char *name, const char *sourceDir,
             const std::function<void(QQmlEngine *)> &publish = {});
