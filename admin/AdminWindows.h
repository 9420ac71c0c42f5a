#pragma once

// Registers every child window the program has with ChildWindowRegistry. Called once by main()
// (and by tests) before the main window loads; each window's library adds its line here.
void registerAdminWindows();
