// One system call of a run, picked out of strace's record of that run so that
// strace can stop it or make it fail in another run on the same input: the
// call's name, the path it names (relative to the output folder) and its count
// among its thread's calls of that name on that path. strace counts an
// injection's calls per syscall and per thread, and with -P on one path only:
// how often a thread makes a call at all can vary from run to run, how often
// on one file not.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "SyscallRecord.h"

namespace powercut {

struct CallPlan {
    std::string syscall;  // "fsync", "link", ...
    std::string path;     // relative to the folder: "/Attendance", "" for the folder itself
    long when = 0;        // its count among its thread's calls of that name on that path
    std::string text;     // the call as the record printed it, for messages
};

// The index of the first call at or after from that returned and that pick
// accepts; calls.size() when there is none.
size_t FindCall(const SyscallRecord& record, size_t from, const std::function<bool(const TracedCall&)>& pick);

// The plan of the call at index, on its PathWithin folder. False with the reason
// when it names none.
bool PlanCall(const SyscallRecord& record, const std::string& folder, size_t index, CallPlan* plan,
              std::string* why);

// strace's options that trace only the plan's call on its path below folder,
// with action (an inject= action: "error=EIO", "signal=SIGKILL") at it, and
// write what they traced to recordFile.
std::vector<std::string> InjectOptions(const CallPlan& plan, const std::string& folder, const std::string& action,
                                       const std::string& recordFile);

// The first path a call names within folder, as printed; empty when none. A path
// printed with a trailing slash is passed over: strace -P would match it in both
// forms, the count here in one.
std::string PathWithin(const TracedCall& call, const std::string& folder);

// Whether call's name is one of names.
bool NamedOneOf(const TracedCall& call, const std::vector<std::string>& names);

// The path a naming call (rename, link) gives its file; empty for other calls.
std::string NewName(const TracedCall& call);

}  // namespace powercut
