#pragma once

// Registers the settings windows and the administrator password dialog with the main window's
// ChildWindowRegistry; call it beside registerAdminWindows(), before the main window loads.
void registerSettingsWindows();
