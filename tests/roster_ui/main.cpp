#include "tst_rosterinput.h"
#include "tst_rosterrange.h"
#include "tst_rosterwindows.h"

#include <QApplication>
#include <QtTest>

// Range logic and painting without widgets, then the windows, then the windows worked by
// keyboard, paste and assistive technology.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    int failed = 0;
    {
        TestRosterRange range;
        failed |= QTest::qExec(&range, argc, argv);
    }
    {
        TestRosterWindows windows;
        failed |= QTest::qExec(&windows, argc, argv);
    }
    {
        TestRosterInput input;
        failed |= QTest::qExec(&input, argc, argv);
    }
    return failed;
}
