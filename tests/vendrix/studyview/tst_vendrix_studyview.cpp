// Qt Quick Test runner for the stored-study screens, over the world of
// studyfixture.h.
#include "studyfixture.h"

#include <QtQuickTest/quicktest.h>

namespace {

class Setup : public QObject
{
    Q_OBJECT
public slots:
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        m_world.setUp(engine, this, QStringLiteral(VDX_TEST_DIR), QStringLiteral(VDX_SCREENS_DIR));
    }

private:
    StudyWorld m_world;
};

} // namespace

QUICK_TEST_MAIN_WITH_SETUP(vendrix_studyview, Setup)

#include "tst_vendrix_studyview.moc"
