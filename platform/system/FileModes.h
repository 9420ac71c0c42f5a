#pragma once

#include <sys/types.h>

#include <functional>

// Files of both programs are for their owner and group only: the protocol files hold call
// stacks with names and telephone numbers, the database holds the password hashes.
//
// A program they start (the browser or mail program behind a link) is the user's, not theirs:
// it gets the file-creation mask the user started them with, so what it saves in the user's
// folders keeps the rights the user gives others.
namespace FileModes {

// Sets the process's file-creation mask to 007, so every file the program creates is at most
// 0660 and every folder 0770, and keeps the mask it replaces as the user's. Called once, first
// thing in each program's main().
void restrictToOwnerAndGroup();

// The mask the program was started with; the one in force when restrictToOwnerAndGroup was
// never called.
mode_t userMask();

// Runs `start`, which starts a program (QProcess::startDetached, QDesktopServices), with the
// user's mask in force, and puts the program's own mask back afterwards. Every program the
// system starts goes through here. Qt 6.4 runs no child modifier for a detached start, and the
// desktop services start theirs out of reach; a child takes the mask in force when it is
// forked, and both programs create files on their main thread only, the thread that starts
// programs, so no file of theirs is made while the user's mask is in force.
bool startWithUserMask(const std::function<bool()> &start);

}
