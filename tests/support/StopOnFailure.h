#pragma once

#include <QTest>

// Calls a helper that checks with QVERIFY/QCOMPARE and ends the calling test function when the
// helper failed: QtTest's macros return only from the helper, and the test would go on from a
// state the helper did not make.
#define STOP_ON_FAILURE(call)                                                                         \
    do {                                                                                               \
        call;                                                                                          \
        if (QTest::currentTestFailed())                                                                \
            return;                                                                                    \
    } while (false)
