#include "core/version.h"

#include <QtTest>

class TestCore : public QObject
{
    Q_OBJECT
private slots:
    void versionTextStartsWithDataRootDigit()
    {
        const QString v = vdx::softwareVersion();
        QCOMPARE(v, QStringLiteral("5.0.2.130"));
        QCOMPARE(v.left(1), QStringLiteral("5"));
    }
};

QTEST_GUILESS_MAIN(TestCore)
#include "tst_core.moc"
