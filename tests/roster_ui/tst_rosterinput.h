#pragma once

#include "RosterFixture.h"

#include <QObject>

// The month window and the swap dialog worked by keyboard, paste and assistive technology:
// every input reachable, every choice taken from what the window shows, weekends readable.
class TestRosterInput : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void inputsByKeyAndAssistiveTechnology_data();
    void inputsByKeyAndAssistiveTechnology();
    void tabFollowsTheEye();
    void repetitionRuleRunsHoweverTheBoxChanges_data();
    void repetitionRuleRunsHoweverTheBoxChanges();
    void personCombosShowEveryColumn();
    void monthPersonIsTheNameShown_data();
    void monthPersonIsTheNameShown();
    void swapPersonIsTheNameShown_data();
    void swapPersonIsTheNameShown();
    void datePickerTakesTheDateTyped_data();
    void datePickerTakesTheDateTyped();
    void datePickerCalendarStaysOnTheScreen_data();
    void datePickerCalendarStaysOnTheScreen();
    void weekendCellsShowThePersonAsWeekdaysDo();

private:
    RosterFixture m_fx;
};
