#pragma once

int runTextboxTests(int argc, char **argv);
int runIntelliComboTests(int argc, char **argv);
int runGridEditTests(int argc, char **argv);
int runGridDropDownTests(int argc, char **argv);
