/*
 * Declares the cases for the waiting dialog. Qt Test calls init() before and cleanup() after each
 * case, or each row of a _data table, so the members below are built afresh every time.
 */
#pragma once

#include <QObject>
#include <QTemporaryDir>

#include <memory>

#include <QWidget>

class TestWaitingDialog : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void initialValuesShowOnlyTheCancelButton();
    void layoutFollowsTheWantedParts_data();
    void layoutFollowsTheWantedParts();
    void everyPartShownWithAPlayingAnimation();
    void emptyAnimationNameKeepsAnEmptyArea();
    void percentagesRoundHalfToEven();
    void intervalSkipsSmallSteps();
    void equalBoundsNeverDrawNorProcessEvents();
    void percentagesOutsideTheRangeAreClamped();
    void cancelIsTakenDuringActualAndStays();
    void gaugeShowsTheCoveredPartInverted();
    void overflowGoesToTheTrap();
    void membersRecordTheirEntries();
    void destroyingWithoutActivateReportsNothing();
    void mainWindowGoneBeforeTheEnd();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    /* Handed to Activate as the main window; a case may destroy it early. */
    std::unique_ptr<QWidget> m_main;
};
