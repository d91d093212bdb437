/*
 * Keeps the token's busy, breakable and mode state, and dims or undims the command buttons on each
 * change.
 */
#include "core/operation.h"

bool OperationToken::Take(DimMode mode) {
    if (busy_) return false;
    busy_ = true;
    breakable_ = false;
    mode_ = mode;
    buttons_.SetButtonsDimmed(mode, true);
    return true;
}

void OperationToken::SetBreakable(bool breakable) {
    breakable_ = breakable;
    // Redims in the held mode, so the buttons can follow the new breakable state; while free, only
    // the flag changes.
    if (busy_) buttons_.SetButtonsDimmed(mode_, true);
}

void OperationToken::Give() {
    busy_ = false;
    breakable_ = false;
    buttons_.SetButtonsDimmed(mode_, false);
}
