/*
 * Declares the Qt Test class whose private slots the runner finds by name: initTestCase once, init
 * and cleanup around each run of a test, data rows included, and a slot ending in _data ahead of
 * the test it feeds.
 */
#pragma once

#include "RosterFixture.h"

#include <QObject>

// Range planning and writing, and what the grids show, on real database files; no widgets.
class TestRosterRange : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void timesAreReadAsTimes_data();
    void timesAreReadAsTimes();
    void rangesArePlanned_data();
    void rangesArePlanned();
    void refusedRangesSayWhy_data();
    void refusedRangesSayWhy();
    void writingCreatesEveryMonthTouched_data();
    void writingCreatesEveryMonthTouched();
    void freeOnlyKeepsOccupiedSlots();
    void aFailingDayLeavesNothingWritten();
    void monthIsPaintedBySlotTime_data();
    void monthIsPaintedBySlotTime();
    void coloursAndFallback();
    void staffRowTexts();
    void staffWithoutNobody();

private:
    RosterFixture m_fx;
};
