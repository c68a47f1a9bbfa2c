/*
 * Keeps the test's pause handler in a function-local static; Set records in armed_ whether one is
 * present, and At reaches Call only then.
 */
#include "CachePause.h"

namespace {

std::function<void(CachePause::Point)>& Handler() {
    static std::function<void(CachePause::Point)> handler;
    return handler;
}

}  // namespace

void CachePause::Set(std::function<void(Point)> handler) {
    // Tested before the move, because the moved-from handler's state is unspecified.
    armed_ = static_cast<bool>(handler);
    Handler() = std::move(handler);
}

const char* CachePause::Name(Point point) { return point == kAtOpen ? "open" : "export"; }

void CachePause::Call(Point point) { Handler()(point); }
