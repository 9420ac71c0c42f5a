#pragma once

#include <QString>

// Asks for the password of `strSession` through the login dialog; True only after a match.
bool CheckLogin(const QString &strSession);
