#pragma once

// Files of both programs are for their owner and group only: the protocol files hold call
// stacks with names and telephone numbers, the database holds the password hashes.
namespace FileModes {

// Sets the process's file-creation mask to 007, so every file the program creates is at most
// 0660 and every folder 0770. Called first thing in each program's main().
void restrictToOwnerAndGroup();

}
