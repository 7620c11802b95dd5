// Preloaded into `vendrix` by the start-up tests, as the operator that the
// offscreen platform has no screen for: every message box is answered as
// soon as it shows, with its Cancel button where it has one (else it is
// closed), and its texts are written to standard error first, so that the
// test sees what the operator was told.

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QMessageBox>
#include <QTimer>

#include <cstdio>

namespace {

class Operator : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *box = event->type() == QEvent::Show ? qobject_cast<QMessageBox *>(watched) : nullptr;
        if (box) {
            std::fprintf(stderr, "Message box: %s %s\n", qPrintable(box->text()), qPrintable(box->informativeText()));
            std::fflush(stderr);
            QTimer::singleShot(0, box, [box] {
                if (QAbstractButton *cancel = box->button(QMessageBox::Cancel))
                    cancel->click();
                else
                    box->reject();
            });
        }
        return false;
    }
};

void watchMessageBoxes()
{
    QCoreApplication::instance()->installEventFilter(new Operator(QCoreApplication::instance()));
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(watchMessageBoxes)
