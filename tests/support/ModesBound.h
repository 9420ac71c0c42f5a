#pragma once

#include <QString>

// File modes do not bind root: a file of mode 0440 stays writable for it. A test of a file the
// programs may not write runs where the modes bind: in this process when they bind it already,
// else once more in a child that stays root but loses CAP_DAC_OVERRIDE (setpriv), so that it
// reads everything yet writes only what the modes allow, as an operator's account would.
namespace ModesBound {

// True when this process may write `path` in spite of its modes (asked as the programs ask).
bool ignoredFor(const QString &path);

// Runs the current test function of this program (with `dataTag`, if any) in such a child and
// makes its outcome this test's: pass, fail with the child's output, or skip when no such child
// can run. Call as `return ModesBound::rerunCurrentTest();` from the test function.
void rerunCurrentTest();

}
