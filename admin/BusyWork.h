#pragma once

#include <functional>

// Runs work that takes a noticeable moment (a password hash) on a thread of its own while the
// pointer shows busy, and returns when it is done; an exception it throws is thrown here. The
// event loop runs meanwhile, so windows repaint and input arrives as it is made: the caller
// disables whatever must not start the work again or act on it half done.
namespace BusyWork {
void run(const std::function<void()> &work);
}
