/*
 * Counts the hand-overs in a function-local static State and throws at the chosen one while armed_
 * is set. Arm and Disarm reset the count and the fired flag.
 */
#include "RowPostFault.h"

#include "XException.h"

#include <string>

namespace {

struct State {
    int64_t calls = 0;
    int64_t n = 0;
    bool fired = false;
};

State& Current() {
    static State state;
    return state;
}

}  // namespace

void RowPostFault::Arm(int64_t n) {
    // Resetting before setting n makes every Arm start at call 1 with fired false.
    Current() = State();
    Current().n = n;
    armed_ = true;
}

void RowPostFault::Disarm() {
    Current() = State();
    armed_ = false;
}

int64_t RowPostFault::Calls() { return Current().calls; }

bool RowPostFault::Fired() { return Current().fired; }

void RowPostFault::Next() {
    State& state = Current();
    const int64_t call = ++state.calls;
    // Only the exact call throws: with Arm(3), calls 1 and 2 pass, call 3 throws, and call 4
    // passes again. With n 0 nothing ever throws.
    if (state.n == 0 || call != state.n) return;
    state.fired = true;
    const std::string text = "[korvath-bridge][fault injection] hand-over " + std::to_string(call) +
                             " of attendance rows to the cache writer failed.";
    throw XException(text.c_str(), 0);
}
