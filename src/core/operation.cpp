#include "core/operation.h"

bool OperationToken::Take(DimMode mode) {
    if (busy_) return false;
    busy_ = true;
    mode_ = mode;
    buttons_.SetButtonsDimmed(mode, true);
    return true;
}

void OperationToken::Give() {
    busy_ = false;
    buttons_.SetButtonsDimmed(mode_, false);
}
