/*
 * Declares the Qt Test cases for reading AVI frames and playing them in a control; Qt Test runs
 * the private slots as cases, and a slot ending in _data fills the table for its namesake.
 */
#pragma once

#include <QObject>

class TestAviReader : public QObject
{
    Q_OBJECT

private slots:
    void uncompressed8BitFramesKeepTheirColoursAndRowOrder();
    void uncompressed24BitFrame();
    void topDownRowsAreReadTopFirst();
    void rle8Commands_data();
    void rle8Commands();
    void rle8FramesDrawOverThePreviousOne();
    void rle8RoundTripThroughTheWriter();
    void frameIntervalComesFromTheFile();
    void malformedFilesAreRefused_data();
    void malformedFilesAreRefused();
    void damagedFilesNeverCrash();
    void controlReportsMissingAndInvalidFiles();
    void controlPlaysAnOpenedFile();
    void generatedSampleAnimationIsPlayable();
};
