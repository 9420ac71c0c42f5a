/*
 * Declares a Qt Test class whose private slots QtTest runs in the order they stand here.
 * initTestCase runs once before the tests, while init and cleanup surround every test and every
 * row of its data table. A slot ending in _data fills the table for the slot named without that
 * suffix, so both must be renamed together. The tests share the fixture m_fx.
 */
#pragma once

#include "RosterFixture.h"

#include <QObject>

// The month window, the daily view and the swap dialog as a user drives them, on real
// database files.
class TestRosterWindows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void monthWindowControls();
    void missingDatabaseIsReportedOnce();
    void navigationShowsWholeMonths_data();
    void navigationShowsWholeMonths();
    void periodLabelIsInThePickersFormat_data();
    void periodLabelIsInThePickersFormat();
    void repetitionControls();
    void assigningWritesTheRangeAndRepaints();
    void overwriteQuestion_data();
    void overwriteQuestion();
    void writeLockIsFreeWhileTheQuestionWaits();
    void refusedInputWritesNothing_data();
    void refusedInputWritesNothing();
    void aFailingDayIsReportedAndNothingWritten();
    void clearingNeverAsks();
    void gridShowsHolidaysAndColours();
    void slotColumnsHoldTheWidestNumber_data();
    void slotColumnsHoldTheWidestNumber();
    void dailyView();
    void swapChangesOnlyTheExactNumber();
    void swapRefuses_data();
    void swapRefuses();
    void theWatcherNotifiesTheAssignedPerson_data();
    void theWatcherNotifiesTheAssignedPerson();

private:
    RosterFixture m_fx;
};
