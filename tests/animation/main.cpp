#include "tst_avireader.h"
#include "tst_waitingdialog.h"

#include <QApplication>
#include <QtTest>

// Two test classes in one executable: the AVI reader with its control, and the waiting dialog.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    int failed = 0;
    {
        TestAviReader reader;
        failed |= QTest::qExec(&reader, argc, argv);
    }
    {
        TestWaitingDialog dialog;
        failed |= QTest::qExec(&dialog, argc, argv);
    }
    return failed;
}
