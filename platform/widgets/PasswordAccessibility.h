#pragma once

// Qt hands assistive technology the text of a field in password mode in its text-changed
// events: every typed character, and the whole password when the field is cleared or set.
// Installed once, before the first window, every such event goes on with each character of its
// text replaced by "*": the field still announces that (and where) it changed, the password
// never leaves the program. Other events pass unchanged, each once. An update handler installed
// before this one gets the events after it; without one they go straight to the platform's
// accessibility (Qt has already applied them to its own accessible objects by then).
namespace PasswordAccessibility {
void install();
}
