#pragma once

#include "DbConnection.h"

#include <QStringList>

// The alarm database as both programs find it at start.
namespace AlarmDatabase {

// The tables delivered with the database (database/schema.sql); no program creates them.
QStringList tables();

// What a program's start asks of the file before its first connection touches it: the system's
// tables, and leave to write the file and its folder. A file that fails is refused as a missing
// one is.
DbConnection::Requirements startRequirements();

}
