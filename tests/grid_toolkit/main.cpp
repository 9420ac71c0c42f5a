#include <QApplication>
#include <QtTest>

#include "tst_classes.h"

// The keystroke filters and type-ahead classes, of text boxes, combos and grid cells, in one
// executable.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    int failed = 0;
    failed |= runTextboxTests(argc, argv);
    failed |= runIntelliComboTests(argc, argv);
    failed |= runGridEditTests(argc, argv);
    failed |= runGridDropDownTests(argc, argv);
    return failed;
}
