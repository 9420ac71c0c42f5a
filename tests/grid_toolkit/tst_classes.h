/*
 * Declares the two test runners whose results main combines.
 */
#pragma once

int runTextboxTests(int argc, char **argv);
int runIntelliComboTests(int argc, char **argv);
