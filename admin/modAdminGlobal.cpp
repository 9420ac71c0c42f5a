/*
 * Defines the program-wide variables; they start as an empty string and false.
 */
#include "modAdminGlobal.h"

QString gConnectionString;
bool gLoginOK = false;
