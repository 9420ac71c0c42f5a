#include <QApplication>
#include <QtTest>

#include "tst_classes.h"

// The text-box filter and the combo type-ahead in one executable.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    int failed = 0;
    failed |= runTextboxTests(argc, argv);
    failed |= runIntelliComboTests(argc, argv);
    return failed;
}
