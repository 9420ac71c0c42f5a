#pragma once

#include <QString>

#include <memory>

class DbConnection;
class clsGridChange;

// Program-wide state of the editors: each editor's connection and change tracker (a load
// replaces the tracker), and the order of the message definitions list.
DbConnection &gcnMess();
std::unique_ptr<clsGridChange> &gGridMess();
DbConnection &gcnStaff();
std::unique_ptr<clsGridChange> &gGridStaff();
DbConnection &gcnPass();
std::unique_ptr<clsGridChange> &gGridPass();

extern QString gOrderBy;    // order clause of the message definitions load
extern qint16 gSortColumn;  // the column the list is sorted by: 1 number, 2 text
extern QString gSortDesc;   // "" or " DESC"
