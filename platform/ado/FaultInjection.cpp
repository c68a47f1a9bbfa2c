/*
 * Keeps one process-wide State, reached through Current. Arm resets it and sets the target call;
 * Fails, at each call site, goes through Next to count the call and decide whether it fails;
 * TakePending hands the one made-up record to the diagnostics reader. The armed_ flag gates both
 * counting and handing over, so a disarmed run never touches State.
 */
#include "ado/FaultInjection.h"

namespace ado {

namespace {

struct State {
  int64_t calls[FaultInjection::kKindCount] = {};
  FaultInjection::Kind kind = FaultInjection::kConnect;
  int64_t n = 0;
  std::string sqlState;
  bool fired = false;
  bool pending = false;
  std::string text;
};

State& Current() {
  static State state;
  return state;
}

const char* const kNames[] = {"connect", "execute", "fetch", "getdata", "disconnect"};

}  // namespace

void FaultInjection::Arm(Kind kind, int64_t n, const std::string& sqlState) {
  State& state = Current();
  // Resetting the whole State zeroes the counters and clears any record still pending from an
  // earlier arming.
  state = State();
  state.kind = kind;
  state.n = n;
  state.sqlState = sqlState;
  armed_ = true;
}

void FaultInjection::Disarm() {
  Current() = State();
  armed_ = false;
}

int64_t FaultInjection::Calls(Kind kind) { return kind < kKindCount ? Current().calls[kind] : 0; }

bool FaultInjection::Fired() { return Current().fired; }

const char* FaultInjection::Name(Kind kind) { return kind < kKindCount ? kNames[kind] : ""; }

FaultInjection::Kind FaultInjection::KindNamed(const std::string& name) {
  for (int k = 0; k < kKindCount; ++k)
    if (name == kNames[k]) return static_cast<Kind>(k);
  return kKindCount;
}

bool FaultInjection::Next(Kind kind) {
  State& state = Current();
  const int64_t call = ++state.calls[kind];
  // The count rises before the check, so with Arm(kFetch, 3, ...) the third fetch fails and later
  // fetches go on counting past 3 without failing again.
  if (state.n == 0 || kind != state.kind || call != state.n) return false;
  state.fired = true;
  state.pending = true;
  state.text = std::string("[korvath-bridge][fault injection] ") + kNames[kind] + " call " + std::to_string(call) +
               " failed with SQLSTATE " + state.sqlState + ".";
  return true;
}

bool FaultInjection::TakePending(std::string& sqlState, std::string& text) {
  if (!armed_) return false;
  State& state = Current();
  if (!state.pending) return false;
  state.pending = false;
  sqlState = state.sqlState;
  text = state.text;
  return true;
}

}  // namespace ado
