/*
 * Turns one call in a parsed strace record into a plan that a second strace run can hit again, and
 * builds that run's options. FindCall locates a candidate call. PlanCall takes the call's first
 * path within the output folder and counts the calls of the same thread and name on that path, up
 * to and including this one. InjectOptions passes that count as strace's when= value, so the
 * injection lands on the same occurrence. NamedOneOf and NewName help callers choose which calls
 * to plan.
 */
#include "CallPlan.h"

#include <algorithm>

namespace powercut {

namespace {

bool IsNaming(const std::string& name) {
    // These calls print the file's new name as their second path.
    return name == "rename" || name == "renameat" || name == "renameat2" || name == "link" || name == "linkat";
}

}  // namespace

std::string PathWithin(const TracedCall& call, const std::string& folder) {
    for (const std::string& raw : call.rawPaths)
        if (Within(raw, folder) && raw.back() != '/') return raw;
    return std::string();
}

size_t FindCall(const SyscallRecord& record, size_t from, const std::function<bool(const TracedCall&)>& pick) {
    for (size_t i = from; i < record.calls.size(); ++i)
        if (record.calls[i].returned && pick(record.calls[i])) return i;
    return record.calls.size();
}

bool PlanCall(const SyscallRecord& record, const std::string& folder, size_t index, CallPlan* plan,
              std::string* why) {
    const std::vector<TracedCall>& calls = record.calls;
    if (index >= calls.size()) {
        *why = "the record holds no such call";
        return false;
    }
    const TracedCall& target = calls[index];
    const std::string path = PathWithin(target, folder);
    if (path.empty()) {
        *why = "the call names no path in the folder: " + target.text;
        return false;
    }
    plan->syscall = target.name;
    // For example, folder "/tmp/out" with path "/tmp/out/Attendance" gives "/Attendance".
    plan->path = path.substr(folder.size());
    plan->text = target.text;
    plan->when = 0;
    // The target matches itself, so when is at least 1. If the target is the thread's third fsync
    // on that path, when is 3.
    for (size_t i = 0; i <= index; ++i) {
        const std::vector<std::string>& raw = calls[i].rawPaths;
        if (calls[i].tid == target.tid && calls[i].name == plan->syscall &&
            std::find(raw.begin(), raw.end(), path) != raw.end())
            ++plan->when;
    }
    return true;
}

std::vector<std::string> InjectOptions(const CallPlan& plan, const std::string& folder, const std::string& action,
                                       const std::string& recordFile) {
    // -f follows child processes, and -P limits tracing to the full path folder+plan.path, so
    // when= counts the same calls that PlanCall counted.
    return {"-f", "-qq", "-y", "-o", recordFile, "-P", folder + plan.path, "-e", "trace=" + plan.syscall,
            "-e", "inject=" + plan.syscall + ":" + action + ":when=" + std::to_string(plan.when)};
}

bool NamedOneOf(const TracedCall& call, const std::vector<std::string>& names) {
    return std::find(names.begin(), names.end(), call.name) != names.end();
}

std::string NewName(const TracedCall& call) {
    return IsNaming(call.name) && call.paths.size() >= 2 ? call.paths[1] : std::string();
}

}  // namespace powercut
