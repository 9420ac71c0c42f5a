#include "modAdminGlobal.h"

QString gConnectionString;
QString gSession;
bool gLoginOK = false;
