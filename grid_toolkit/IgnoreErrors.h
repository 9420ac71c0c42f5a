#pragma once

// The key routines of the type-ahead classes skip a failing statement and go on with the next.
template <typename Statement>
void ignoringErrors(Statement &&statement)
{
    try {
        statement();
    } catch (...) {
    }
}
