/*
 * Replays a recorded trace of file-system calls against a model of one output folder, to find
 * points where a power cut could leave names and contents on disk that contradict each other.
 * Replay builds a tree of Node entries from a FolderSnapshot taken before the run and follows each
 * thread's descriptors. For every folder it tracks the current entries, the entries last flushed
 * and every binding made since. After each call that changes the model, Check applies rules a to
 * e, with f for folders on the way, and keeps the first breach of each rule. TakeSnapshot runs
 * before the traced program, CheckDurability replays the record afterwards, and Describe turns the
 * report into text.
 */
#include "DurabilityModel.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <set>

namespace fs = std::filesystem;

namespace powercut {

namespace {

// Also returned by FolderAt, NodeAt and NodeOfFd for a path or descriptor outside the model, and
// stored in Node::since to record an unlink.
const int kNone = -1;  // no file: a name unbound
// Paths relative to the output folder; a successful unlink of the journal is what FindMilestones
// takes as a commit of the cache.
const char* const kJournal = "Attendance/Attendance.db-journal";
const char* const kCache = "Attendance/Attendance.db";
// The status files a run removes when it starts, and every status file.
const std::vector<std::string> kRemovedAtStart = {"Data ExtractorStatus.tmp", "finished_bridge.tmp",
                                                  "finished.tmp"};
// Rule d searches any of these for Succeeded, while rule e checks only those in kRemovedAtStart.
const std::vector<std::string> kStatusFiles = {"Data ExtractorStatus.tmp", "finished_bridge.tmp",
                                               "finished.tmp", "ZazozaDtatus.tmp"};

// Role decides which checks a name takes part in: rule a skips Other, IsImport picks the names
// that count as imports, and Status marks the files rule d reads.
enum class Role { Other, Table, MainFile, Update, Config, Photo, Status };

// False when suffix is longer than text, which keeps the compare offset from going below zero.
bool EndsWith(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// What a path below the output folder is to the host.
Role RoleOf(const std::string& relative) {
    // Only top-level names can be tables, the main file, update, config or status files; a name in
    // a subfolder is a photo or Other.
    if (relative.find('/') == std::string::npos) {
        if (EndsWith(relative, ".grt"))
            return Role::Table;
        if (relative == "Korvath.GRX")
            return Role::MainFile;
        // "Update 3.GRU" is an Update; "Update 3.GRU.17.tmp" ends in .tmp, so it is Other here and
        // IsPendingUpdate picks it up instead.
        if (relative.rfind("Update ", 0) == 0 && EndsWith(relative, ".GRU"))
            return Role::Update;
        if (relative == "SchoolConfig.xml")
            return Role::Config;
        if (std::find(kStatusFiles.begin(), kStatusFiles.end(), relative) != kStatusFiles.end())
            return Role::Status;
        return Role::Other;
    }
    // A photo must sit directly in one of these two folders with a lower-case .jpg suffix:
    // "Extracted Photos/Staff/a.jpg" is a photo, while "Extracted Photos/Staff/x/a.jpg" and
    // "Extracted Photos/Staff/a.JPG" are Other.
    for (const char* folder : {"Extracted Photos/Students/", "Extracted Photos/Staff/"}) {
        const std::string prefix = folder;
        if (relative.rfind(prefix, 0) == 0 &&
            relative.find('/', prefix.size()) == std::string::npos && EndsWith(relative, ".jpg"))
            return Role::Photo;
    }
    return Role::Other;
}

// "Update ....GRU.<generation>.tmp": an update file whose rows the cache's next
// commit marks, waiting whole for its name.
bool IsPendingUpdate(const std::string& relative) {
    if (relative.find('/') != std::string::npos || relative.rfind("Update ", 0) != 0 || !EndsWith(relative, ".tmp"))
        return false;
    const size_t gru = relative.find(".GRU.");
    if (gru == std::string::npos)
        return false;
    // Takes the text between ".GRU." and the final ".tmp": for "Update 3.GRU.17.tmp" (19 chars)
    // gru is 8, so it takes 19-4-13 = 2 chars from 13, giving "17".
    const std::string generation = relative.substr(gru + 5, relative.size() - 4 - gru - 5);
    // An empty or non-numeric generation, as in "Update 3.GRU.x.tmp", is not pending.
    return !generation.empty() && generation.find_first_not_of("0123456789") == std::string::npos;
}

// Status and Other names are not imports, so binding one sets neither firstImport_ nor named_.
bool IsImport(Role role) {
    return role == Role::Table || role == Role::MainFile || role == Role::Update ||
           role == Role::Config || role == Role::Photo;
}

// One file or folder, identified by its index in nodes_. Names map to such indices, so a file
// linked under two names is one Node whose content counts once.
struct Node {
    bool folder = false;
    // A folder's path relative to the output folder ("" for it, ".." for its parent).
    std::string path;
    long changes = 0;      // changes to the content
    long flushed = 0;      // changes known to be on the disk
    std::string head;      // the first bytes this run wrote, to read a status file's word
    bool fromRun = false;  // made by this run
    size_t made = 0;       // the line of the mkdir that made a folder
    // Flush copies entries into durable and clears since, so since only holds bindings not yet on
    // the disk; a file's Node leaves all three maps empty.
    std::map<std::string, int> entries;          // a folder's entries now
    std::map<std::string, int> durable;          // as last flushed
    std::map<std::string, std::set<int>> since;  // bindings made since (kNone: unlinked)
};

using FdTable = std::map<int, int>;

// Run does not reset nodes_, first_ or report_, so one object serves one replay of one record.
class Replay {
public:
    Replay(const SyscallRecord& record, const std::string& folder, const FolderSnapshot& before)
        : record_(record),
          folder_(folder),
          parent_(fs::path(folder).parent_path().string()),
          folderName_(fs::path(folder).filename().string()) {
        // Node 0 stands for the parent of the output folder; its only modelled entry is the output
        // folder itself, so creating or renaming the folder can be followed.
        nodes_.push_back(Node{});
        nodes_[0].folder = true;
        nodes_[0].path = "..";
        // A folder absent before the run leaves node 0 empty, and FolderAt returns kNone until a
        // mkdir of the folder binds it.
        if (before.exists) {
            const int top = NewNode(true, "", false);
            // Settle writes each binding to both entries and durable, so everything present before
            // the run counts as already on the disk.
            Settle(0, folderName_, top);
            for (const auto& [relative, isFolder] : before.entries) {
                const fs::path p(relative);
                // The snapshot is sorted, so a folder is settled before its entries; an entry
                // whose folder cannot be found is skipped.
                const int dir = FolderAt(p.parent_path().string());
                if (dir == kNone)
                    continue;
                Settle(dir, p.filename().string(), NewNode(isFolder, relative, false));
            }
            // Remembers the node of each status file that existed before the run, so rule e can
            // tell whether that old file may still be there after a cut.
            for (const std::string& name : kRemovedAtStart) {
                const auto old = nodes_[top].entries.find(name);
                if (old != nodes_[top].entries.end())
                    oldStatus_[name] = old->second;
            }
        }
        // The scan runs before any call is applied, so rule b knows namesUpdate_ even while the
        // update file has no name yet.
        FindMilestones();
    }

    DurabilityReport Run() {
        for (const TracedCall& call : record_.calls) {
            // changed_ is set only by Bind, Flush and Change; a call that touches nothing modelled
            // skips Check, whose verdicts could not have changed.
            changed_ = false;
            Apply(call);
            if (changed_)
                Check(call);
        }
        // first_ holds at most one violation per rule, from the first call after which it could be
        // seen; these are then ordered by that call's line.
        for (auto& [rule, violation] : first_)
            report_.violations.push_back(violation);
        std::sort(report_.violations.begin(), report_.violations.end(),
                  [](const Violation& a, const Violation& b) { return a.line < b.line; });
        return report_;
    }

private:
    // The last commit of the cache and the last naming of SchoolConfig.xml.
    void FindMilestones() {
        // Each match overwrites the last, so commitLine_ and configLine_ end at the last
        // successful call of their kind; only calls that returned 0 count.
        for (const TracedCall& call : record_.calls) {
            if (!call.returned || call.value != 0)
                continue;
            if ((call.name == "unlink" || call.name == "unlinkat") && !call.paths.empty() &&
                call.paths[0] == folder_ + "/" + kJournal)
                commitLine_ = call.line;
            if (IsNaming(call.name) && call.paths.size() >= 2 &&
                call.paths[1] == folder_ + "/SchoolConfig.xml")
                configLine_ = call.line;
            // Set by any successful naming whose target is a top-level "Update *.GRU" name in the
            // folder.
            if (IsNaming(call.name) && call.paths.size() >= 2 && Within(call.paths[1], folder_) &&
                call.paths[1] != folder_ && RoleOf(Relative(call.paths[1])) == Role::Update)
                namesUpdate_ = true;
        }
        report_.cacheCommitted = commitLine_;
        report_.configNamed = configLine_;
    }

    // rename and link both bind a target name, so either can give SchoolConfig.xml or an update
    // file its name.
    static bool IsNaming(const std::string& name) {
        return name == "rename" || name == "renameat" || name == "renameat2" || name == "link" ||
               name == "linkat";
    }

    // Returns the new node's index; nodes are never removed, so indices stay valid in every map
    // that holds them.
    int NewNode(bool folder, const std::string& path, bool fromRun) {
        Node node;
        node.folder = folder;
        node.path = path;
        node.fromRun = fromRun;
        nodes_.push_back(node);
        return static_cast<int>(nodes_.size()) - 1;
    }

    // A binding as it stood before the run: on the disk.
    void Settle(int dir, const std::string& name, int node) {
        nodes_[dir].entries[name] = node;
        nodes_[dir].durable[name] = node;
    }

    // The folder node at a path relative to the output folder ("" for it).
    int FolderAt(const std::string& relative) const {
        const auto top = nodes_[0].entries.find(folderName_);
        if (top == nodes_[0].entries.end())
            return kNone;
        int at = top->second;
        if (relative.empty())
            return at;
        // Walks one component at a time; a component that is absent or bound to a file ends the
        // walk with kNone.
        for (const auto& part : fs::path(relative)) {
            const auto next = nodes_[at].entries.find(part.string());
            if (next == nodes_[at].entries.end() || !nodes_[next->second].folder)
                return kNone;
            at = next->second;
        }
        return at;
    }

    // An empty path, as PathArg gives for a call printed without one, is never in scope.
    bool InScope(const std::string& path) const { return !path.empty() && Within(path, folder_); }

    std::string Relative(const std::string& path) const {
        // Strips the folder and the slash after it: for folder /out,
        // "/out/Attendance/Attendance.db" gives "Attendance/Attendance.db", so callers must
        // already know the path is within the folder.
        return path == folder_ ? std::string() : path.substr(folder_.size() + 1);
    }

    // The folder that holds path and the name in it; false (and an error) when a
    // folder on the way is not in the model.
    bool Locate(const std::string& path, const TracedCall& call, int* dir, std::string* name) {
        // The folder itself is the one entry of node 0 that is modelled.
        if (path == folder_) {
            *dir = 0;
            *name = folderName_;
            return true;
        }
        const fs::path relative(Relative(path));
        *dir = FolderAt(relative.parent_path().string());
        *name = relative.filename().string();
        if (*dir == kNone)
            Error(call, "a folder on the way to " + path + " is not there");
        return *dir != kNone;
    }

    // Unlike Locate, it returns kNone quietly when a folder on the way is absent; the parent path
    // maps to node 0, so a descriptor opened on it can be flushed.
    int NodeAt(const std::string& path) const {
        if (path == parent_)
            return 0;
        if (path == folder_) {
            const auto top = nodes_[0].entries.find(folderName_);
            return top == nodes_[0].entries.end() ? kNone : top->second;
        }
        const fs::path relative(Relative(path));
        const int dir = FolderAt(relative.parent_path().string());
        if (dir == kNone)
            return kNone;
        const auto it = nodes_[dir].entries.find(relative.filename().string());
        return it == nodes_[dir].entries.end() ? kNone : it->second;
    }

    // Gives the path that rules and roles use, relative to the output folder: for the top node
    // (path "") and "finished.tmp" it gives "finished.tmp". The folder's own binding in node 0
    // gives the folder's full path.
    std::string PathOf(int dir, const std::string& name) const {
        if (dir == 0)
            return folder_;
        return nodes_[dir].path.empty() ? name : nodes_[dir].path + "/" + name;
    }

    // Errors are calls the model cannot follow; they are kept apart from violations and are never
    // deduplicated.
    void Error(const TracedCall& call, const std::string& why) {
        report_.errors.push_back("line " + std::to_string(call.line) + ": " + why + ": " +
                                 call.text);
    }

    FdTable& Table(int tid) {
        const auto found = tables_.find(tid);
        if (found != tables_.end())
            return *found->second;
        // A thread met before its parent's clone returned: the clone says
        // whether it shares the descriptors or has a copy.
        std::shared_ptr<FdTable> table;
        // Finds the clone, fork or vfork that returned this tid in another thread. CLONE_FILES in
        // its printed text means both threads share one table object; otherwise the child gets a
        // copy of the parent's table as it stands now.
        for (const TracedCall& call : record_.calls) {
            if ((call.name == "clone" || call.name == "clone3" || call.name == "fork" ||
                 call.name == "vfork") &&
                call.returned && call.value == tid && call.tid != tid) {
                FdTable& parent = Table(call.tid);
                table = call.text.find("CLONE_FILES") != std::string::npos
                            ? tables_[call.tid]
                            : std::make_shared<FdTable>(parent);
                break;
            }
        }
        // A thread with no such call, such as the first one traced, starts with an empty table.
        if (!table)
            table = std::make_shared<FdTable>();
        tables_[tid] = table;
        return *table;
    }

    // The call's i-th path; empty for a call printed without it.
    static const std::string& PathArg(const TracedCall& call, size_t i) {
        // A function-local static gives a lasting empty string to return by reference.
        static const std::string none;
        return i < call.paths.size() ? call.paths[i] : none;
    }

    // "3</out/finished.tmp>" gives 3; text without leading digits gives -1, which is never a key
    // because only calls returning zero or more add keys.
    static int LeadingNumber(const std::string& printed) {
        char* end = nullptr;
        const long value = std::strtol(printed.c_str(), &end, 10);
        return end == printed.c_str() ? -1 : static_cast<int>(value);
    }

    // The node behind a descriptor argument; kNone for a file outside the model.
    int NodeOfFd(const TracedCall& call, const std::string& printed) {
        // A descriptor missing from the table is outside the model. An error is raised only when
        // its printed path lies in the folder or is its parent, because then a modelled file was
        // opened where the record does not show it.
        const int fd = LeadingNumber(printed);
        FdTable& table = Table(call.tid);
        const auto it = table.find(fd);
        if (it != table.end())
            return it->second;
        int number = 0;
        std::string path;
        if (ParseDescriptor(printed, &number, &path) &&
            (InScope(NormalPath(path)) || NormalPath(path) == parent_))
            Error(call, "a descriptor of " + path + " whose opening the record does not show");
        return kNone;
    }

    // kNone unbinds the name. Every binding, removals included, goes into since, so Possible keeps
    // it as an outcome until the folder is flushed.
    void Bind(int dir, const std::string& name, int node, size_t line) {
        if (dir == 0 && name != folderName_)
            return;  // the parent's other entries are not modelled
        Node& d = nodes_[dir];
        if (node == kNone)
            d.entries.erase(name);
        else
            d.entries[name] = node;
        d.since[name].insert(node);
        changed_ = true;
        // Role bookkeeping applies only to new bindings inside the folder, never to removals.
        if (node == kNone || dir == 0)
            return;
        const std::string relative = PathOf(dir, name);
        const Role role = RoleOf(relative);
        if (IsImport(role)) {
            // firstImport_ keeps the first import line, while named_ is overwritten, so the latest
            // node bound at each path wins.
            if (firstImport_ == 0)
                firstImport_ = line;
            named_[relative] = node;
            ++report_.importsNamed;
        }
        // update_ follows the last update name bound, while updateNamed keeps the line of the
        // first.
        if (role == Role::Update) {
            update_ = relative;
            if (report_.updateNamed == 0)
                report_.updateNamed = line;
        }
        // Only the latest pending name is kept; rule b accepts it in place of the final name.
        if (IsPendingUpdate(relative)) {
            pending_ = relative;
            pendingNode_ = node;
        }
    }

    // A folder flush makes all its current entries durable; a file flush makes its content durable
    // but not its name, which needs its folder flushed.
    void Flush(int node) {
        Node& n = nodes_[node];
        if (n.folder) {
            n.durable = n.entries;
            n.since.clear();
        } else {
            n.flushed = n.changes;
        }
        changed_ = true;
    }

    void Change(int node, const std::string& bytes) {
        Node& n = nodes_[node];
        ++n.changes;
        // head gathers only this run's written bytes and stops growing once it holds 256 (the last
        // append may go past that); rule d searches it for Succeeded.
        if (n.head.size() < 256)
            n.head += bytes;
        changed_ = true;
    }

    void Open(const TracedCall& call, const std::string& flags) {
        const std::string& path = PathArg(call, 0);
        // Opens outside the folder add no mapping, so later calls on those descriptors fall
        // through NodeOfFd as outside the model.
        if (path.empty() || !(InScope(path) || path == parent_))
            return;
        int node = kNone;
        // An O_TMPFILE node has no binding; only a later link can give it a name, and until then
        // no rule sees it.
        if (flags.find("O_TMPFILE") != std::string::npos) {
            node = NewNode(false, "", true);  // nameless until a link gives it one
        } else {
            node = NodeAt(path);
            if (node == kNone) {
                int dir = 0;
                std::string name;
                // Without O_CREAT, a successful open of an unknown name means the model's tree
                // differs from the disk, so it is an error rather than a new file.
                if (flags.find("O_CREAT") == std::string::npos) {
                    Error(call, "opened a file the model does not hold");
                    return;
                }
                if (!Locate(path, call, &dir, &name))
                    return;
                node = NewNode(false, "", true);
                Bind(dir, name, node, call.line);
            } else if (flags.find("O_TRUNC") != std::string::npos && !nodes_[node].folder) {
                Change(node, std::string());
            }
        }
        // The returned descriptor maps to the node, replacing any old mapping at that number in
        // this thread's table.
        Table(call.tid)[static_cast<int>(call.value)] = node;
    }

    void Apply(const TracedCall& call) {
        const std::string& n = call.name;
        const std::vector<std::string>& a = call.args;
        // Clones are handled before the failure check: a returned child tid gets its table at
        // once, copied from or shared with the parent's table as it is at the clone.
        if (n == "clone" || n == "clone3" || n == "fork" || n == "vfork") {
            if (call.returned && call.value > 0)
                Table(static_cast<int>(call.value));
            return;
        }
        // Failed calls and calls that never returned change nothing in the model.
        if (!call.returned || call.value < 0)
            return;
        // sync flushes every node, folders and files alike, so the whole current tree becomes
        // durable.
        if (n == "sync") {
            for (size_t i = 0; i < nodes_.size(); ++i)
                Flush(static_cast<int>(i));
            return;
        }
        if (a.empty())
            return;  // every other call the model follows names a file or a descriptor
        // The flags are the second argument of open and the third of openat and openat2; the path
        // for both is the first in call.paths.
        if (n == "open" && a.size() >= 2)
            return Open(call, a[1]);
        if ((n == "openat" || n == "openat2") && a.size() >= 3)
            return Open(call, a[2]);
        // creat behaves as open with O_CREAT|O_TRUNC.
        if (n == "creat")
            return Open(call, "O_CREAT|O_TRUNC");
        if (n == "close" && !a.empty()) {
            Table(call.tid).erase(LeadingNumber(a[0]));
            return;
        }
        if (n == "close_range" && a.size() >= 2) {
            FdTable& table = Table(call.tid);
            // The range is inclusive at both ends: close_range(3, 5, 0) erases descriptors 3, 4
            // and 5 from this thread's table.
            const long long last = std::strtoll(a[1].c_str(), nullptr, 0);
            for (auto it = table.lower_bound(LeadingNumber(a[0]));
                 it != table.end() && it->first <= last;)
                it = table.erase(it);
            return;
        }
        if (n == "dup" || n == "dup2" || n == "dup3" ||
            (n == "fcntl" && a.size() >= 2 && a[1].rfind("F_DUPFD", 0) == 0)) {
            FdTable& table = Table(call.tid);
            const auto from = table.find(LeadingNumber(a[0]));
            // When the source is not modelled, the target number is erased so an old mapping there
            // does not outlive the dup.
            if (from != table.end())
                table[static_cast<int>(call.value)] = from->second;
            else
                table.erase(static_cast<int>(call.value));
            return;
        }
        if (n == "write" || n == "pwrite64" || n == "writev" || n == "pwritev" || n == "pwritev2" ||
            n == "sendfile" || n == "copy_file_range" || n == "ftruncate" || n == "fallocate") {
            // copy_file_range writes to its third argument, after the input descriptor and its
            // offset.
            const std::string& target = n == "copy_file_range" && a.size() >= 3 ? a[2] : a[0];
            const int node = NodeOfFd(call, target);
            // A write counts only when it moved at least one byte; ftruncate and fallocate return
            // 0 on success and always count.
            const bool wrote = call.value > 0 || n == "ftruncate" || n == "fallocate";
            std::string bytes;
            // Only plain writes carry their bytes into head; vector and copy writes count as
            // changes with no bytes.
            if (n == "write" || n == "pwrite64")
                Unquote(a.size() > 1 ? a[1] : "", &bytes);
            if (node != kNone && wrote)
                Change(node, bytes);
            return;
        }
        if (n == "truncate") {
            const int node = InScope(PathArg(call, 0)) ? NodeAt(PathArg(call, 0)) : kNone;
            if (node != kNone)
                Change(node, std::string());
            return;
        }
        // fdatasync is modelled like fsync; on a folder's descriptor it flushes that folder's
        // entries.
        if (n == "fsync" || n == "fdatasync") {
            const int node = NodeOfFd(call, a[0]);
            if (node != kNone)
                Flush(node);
            return;
        }
        if (n == "syncfs") {
            for (size_t i = 0; i < nodes_.size(); ++i)
                Flush(static_cast<int>(i));
            return;
        }
        if (n == "rename" || n == "renameat" || n == "renameat2")
            return Rename(call);
        if (n == "link" || n == "linkat")
            return Link(call);
        // Removal drops only the name; the node stays in nodes_ and in any durable binding, so an
        // unflushed removal can be undone by a cut.
        if (n == "unlink" || n == "unlinkat" || n == "rmdir") {
            int dir = 0;
            std::string name;
            if (InScope(PathArg(call, 0)) && Locate(PathArg(call, 0), call, &dir, &name))
                Bind(dir, name, kNone, call.line);
            return;
        }
        if (n == "mkdir" || n == "mkdirat") {
            int dir = 0;
            std::string name;
            if (!InScope(PathArg(call, 0)) || !Locate(PathArg(call, 0), call, &dir, &name))
                return;
            // The new folder's path is relative to the output folder, and PathOf prefixes it to
            // its entries' names; made feeds rule f's message.
            const int node = NewNode(true, Relative(PathArg(call, 0)), true);
            nodes_[node].made = call.line;
            ++report_.foldersMade;
            Bind(dir, name, node, call.line);
            return;
        }
        // These make files the model has no node kind for, so they are reported rather than
        // followed.
        if ((n == "symlink" || n == "symlinkat" || n == "mknod" || n == "mknodat") &&
            InScope(PathArg(call, 0)))
            Error(call, "a kind of file the model does not follow");
    }

    void Rename(const TracedCall& call) {
        const std::string& from = PathArg(call, 0);
        const std::string& to = PathArg(call, 1);
        if (!InScope(from) && !InScope(to))
            return;
        // RENAME_EXCHANGE in the fifth argument (renameat2's flags) swaps two names, which this
        // one-way binding cannot express.
        if (call.args.size() >= 5 && call.args[4].find("RENAME_EXCHANGE") != std::string::npos) {
            Error(call, "an exchange the model does not follow");
            return;
        }
        // A file moved in from outside has no node to bind, so the target cannot be modelled.
        if (!InScope(from)) {
            Error(call, "a file moved in from outside the folder");
            return;
        }
        const int node = NodeAt(from);
        int fromDir = 0, toDir = 0;
        std::string fromName, toName;
        if (node == kNone || !Locate(from, call, &fromDir, &fromName)) {
            if (node == kNone)
                Error(call, "renamed a file the model does not hold");
            return;
        }
        // A target outside the folder only removes the source name, taking the file out of the
        // model. Both bindings go into since, so until both folders are flushed either name may
        // survive.
        if (InScope(to) && Locate(to, call, &toDir, &toName))
            Bind(toDir, toName, node, call.line);
        Bind(fromDir, fromName, kNone, call.line);
    }

    void Link(const TracedCall& call) {
        const std::string& to = PathArg(call, 1);
        if (!InScope(to))
            return;
        int node = kNone;
        const std::string& source = PathArg(call, 0);
        // AT_EMPTY_PATH in the fifth argument means the source is the descriptor in the first
        // argument itself.
        const bool emptyPath =
            call.args.size() >= 5 && call.args[4].find("AT_EMPTY_PATH") != std::string::npos;
        const size_t fdAt = source.find("/fd/");
        if (emptyPath) {
            node = NodeOfFd(call, call.args[0]);
        } else if (source.rfind("/proc/", 0) == 0 && fdAt != std::string::npos) {
            node = NodeOfFd(call, source.substr(fdAt + 4));
        } else if (InScope(source)) {
            node = NodeAt(source);
        }
        if (node == kNone) {
            Error(call, "linked a file the model does not hold");
            return;
        }
        int dir = 0;
        std::string name;
        // A link adds a name without removing any, which is how an O_TMPFILE node gets its first
        // name.
        if (Locate(to, call, &dir, &name))
            Bind(dir, name, node, call.line);
    }

    // The names a binding may have after a cut: as last flushed, or any bound since.
    std::set<int> Possible(int dir, const std::string& name) const {
        // For a name durably bound to node 5 and then renamed over by node 9 it gives {5, 9}, and
        // {9} once the folder is flushed; a name never flushed and never bound gives {kNone}.
        const Node& d = nodes_[dir];
        std::set<int> possible;
        const auto durable = d.durable.find(name);
        possible.insert(durable == d.durable.end() ? kNone : durable->second);
        const auto since = d.since.find(name);
        if (since != d.since.end())
            possible.insert(since->second.begin(), since->second.end());
        return possible;
    }

    bool Certain(int dir, const std::string& name, int node) const {
        // Pass kNone to ask whether a removal is certain.
        return Possible(dir, name) == std::set<int>{node};
    }

    // Why path (relative, bound to node) is not certain to survive whole, vouched
    // for by rule because...: a breach of rule f for a folder on the way that may
    // be missing, of rule for the file's own name or content.
    std::vector<Violation> Doubts(const std::string& relative, int node, char rule,
                                  const std::string& because) const {
        std::vector<Violation> doubts;
        // An empty relative means update_ is still empty because no update file has a name yet, so
        // the final name is reported as a pattern.
        if (relative.empty()) {
            doubts.push_back(Violation{rule, 0, folder_ + "/Update *.GRU",
                                       "no update file has its name yet " + because, ""});
            return doubts;
        }
        // For "Extracted Photos/Staff/a.jpg" the parts are the folder's name, "Extracted Photos",
        // "Staff" and "a.jpg", each checked in the folder before it, starting at node 0.
        std::vector<std::string> parts{folderName_};
        for (const auto& part : fs::path(relative))
            parts.push_back(part.string());
        int dir = 0;
        std::string walked = folder_;
        for (size_t i = 0; i < parts.size(); ++i) {
            const bool last = i + 1 == parts.size();
            if (i > 0)
                walked += "/" + parts[i];
            const auto now = nodes_[dir].entries.find(parts[i]);
            const int child =
                last ? node : (now == nodes_[dir].entries.end() ? kNone : now->second);
            // An uncertain folder on the way yields an f doubt and the walk goes on; the file's
            // own uncertain name ends the walk, with its content state folded into the message.
            if (!Certain(dir, parts[i], child)) {
                if (!last) {
                    std::string what =
                        "the folder may be missing after a cut: its parent was not flushed since ";
                    what += child != kNone && nodes_[child].fromRun
                                ? "it was made (line " + std::to_string(nodes_[child].made) + ")"
                                : "it changed";
                    doubts.push_back(Violation{
                        'f', 0, walked,
                        what + "; it holds " + relative + ", vouched for " + because, ""});
                } else {
                    std::string what =
                        node == kNone ? "has no name yet" : "its name is not flushed in its folder";
                    if (node != kNone && nodes_[node].changes != nodes_[node].flushed)
                        what += " and its content is not flushed";
                    doubts.push_back(Violation{rule, 0, walked, what + " " + because, ""});
                    return doubts;
                }
            }
            if (!last) {
                // A folder on the way that is absent now leaves nothing deeper to walk, but the
                // content check below still runs.
                if (child == kNone)
                    break;
                dir = child;
            }
        }
        // A certain name still needs flushed content for the file to survive whole.
        if (node != kNone && nodes_[node].changes != nodes_[node].flushed)
            doubts.push_back(Violation{rule, 0, folder_ + "/" + relative,
                                       "its content is not flushed " + because, ""});
        return doubts;
    }

    void Report(const TracedCall& call, Violation violation) {
        // Only the first breach of each rule is kept; later ones are dropped even when they name
        // other paths.
        if (first_.count(violation.rule))
            return;
        violation.line = call.line;
        violation.call = call.text;
        first_[violation.rule] = violation;
    }

    void Check(const TracedCall& call) {
        // a: a final name that may survive points at flushed content.
        if (!first_.count('a')) {
            // Starts at 1 to skip node 0, whose only entry is the folder itself and has no role.
            for (size_t dir = 1; dir < nodes_.size(); ++dir) {
                const Node& d = nodes_[dir];
                if (!d.folder)
                    continue;
                // Merging durable and since covers names that exist now, that existed at the last
                // flush, and that were removed since.
                std::set<std::string> names;
                for (const auto& entry : d.durable)
                    names.insert(entry.first);
                for (const auto& entry : d.since)
                    names.insert(entry.first);
                for (const std::string& name : names) {
                    const std::string relative = PathOf(static_cast<int>(dir), name);
                    if (RoleOf(relative) == Role::Other)
                        continue;
                    for (int node : Possible(static_cast<int>(dir), name)) {
                        // Folders, and files whose content is fully flushed, pass; a kNone outcome
                        // means the name is simply absent after a cut.
                        if (node == kNone || nodes_[node].folder ||
                            nodes_[node].changes == nodes_[node].flushed)
                            continue;
                        Report(call,
                               Violation{
                                   'a', 0, folder_ + "/" + relative,
                                   "may survive a cut under its final name with content that was "
                                   "not flushed (a 0-byte or partial file)",
                                   ""});
                    }
                }
            }
        }
        const auto updateNode = named_.find(update_);
        // update is kNone while update_ names nothing in named_, as before any update file is
        // named.
        const int update = updateNode == named_.end() ? kNone : updateNode->second;
        auto vouch = [&](const std::string& relative, int node, char rule,
                         const std::string& because) {
            for (const Violation& doubt : Doubts(relative, node, rule, because))
                Report(call, doubt);
        };
        // b: the cache's last commit vouches for the update file, under its
        // final name or under the pending name the run gave it before the commit.
        if (commitLine_ != 0 && call.line >= commitLine_ && namesUpdate_) {
            // Rule b applies from the commit's line on, and only if some call in the record names
            // an update file.
            const std::string because =
                "once the cache's last commit (line " + std::to_string(commitLine_) + ") may survive";
            const std::vector<Violation> final = Doubts(update_, update, 'b', because);
            // The breach is reported only when neither name is sure to survive: the final name has
            // doubts, and either there is no pending name or it has doubts too.
            if (!final.empty() && (pending_.empty() || !Doubts(pending_, pendingNode_, 'b', because).empty()))
                for (const Violation& doubt : final)
                    Report(call, doubt);
        }
        // c: the new SchoolConfig.xml vouches for the update file and the cache's commit.
        if (configLine_ != 0 && call.line >= configLine_) {
            const std::string because = "once the new SchoolConfig.xml (line " +
                                        std::to_string(configLine_) + ") may survive";
            if (namesUpdate_)
                vouch(update_, update, 'c', because);
            // The cache and the journal's removal are checked only if the record has a commit at
            // all.
            if (commitLine_ != 0) {
                vouch(kCache, NodeAt(folder_ + "/" + kCache), 'c', because);
                const int attendance = FolderAt("Attendance");
                // The journal's name must certainly be unbound, so that no cut can bring the
                // journal back.
                if (attendance != kNone && !Certain(attendance, "Attendance.db-journal", kNone))
                    Report(call, Violation{'c', 0, folder_ + "/" + kJournal,
                                           "its removal, the cache's last commit (line " +
                                               std::to_string(commitLine_) + "), is not flushed " +
                                               because,
                                           ""});
            }
        }
        const int top = FolderAt("");
        // Without the folder in the model, rules d and e have nowhere to look.
        if (top == kNone)
            return;
        // d: a status file saying Succeeded vouches for every table, the main file and photo.
        for (const std::string& status : kStatusFiles) {
            // Any possible outcome counts, so a status file written but not yet flushed already
            // vouches for the imports.
            for (int node : Possible(top, status)) {
                // head holds this run's writes only: an old Succeeded is rule e's.
                if (node == kNone || nodes_[node].head.find("Succeeded") == std::string::npos)
                    continue;
                // succeeded keeps the first call at which a Succeeded status may survive.
                if (report_.succeeded == 0)
                    report_.succeeded = call.line;
                for (const auto& [relative, file] : named_) {
                    const Role role = RoleOf(relative);
                    // Config and update files are not vouched for by a status file; rules b and c
                    // cover them.
                    if (role == Role::Table || role == Role::MainFile || role == Role::Photo)
                        vouch(relative, file, 'd',
                              "once " + status + " saying Succeeded may survive");
                }
            }
        }
        // e: the old status files are gone for certain before a new import name may survive.
        if (firstImport_ != 0) {
            // oldStatus_ holds only status files that existed before the run; if one's old node is
            // still an outcome, a cut could show it beside new data.
            for (const auto& [status, old] : oldStatus_) {
                if (Possible(top, status).count(old))
                    Report(
                        call,
                        Violation{
                            'e', 0, folder_ + "/" + status,
                            "the old status file may survive beside the new import name of line " +
                                std::to_string(firstImport_) + " (its removal is not flushed)",
                            ""});
            }
        }
    }

    // Held by reference, so the record must outlive the Replay.
    const SyscallRecord& record_;
    const std::string folder_;
    const std::string parent_;
    const std::string folderName_;
    std::vector<Node> nodes_;  // [0] is the parent of the output folder
    // Keyed by thread id; threads that share descriptors through CLONE_FILES share one table
    // object.
    std::map<int, std::shared_ptr<FdTable>> tables_;
    std::map<std::string, int> oldStatus_;  // status files from before the run
    std::map<std::string, int> named_;      // import files the run named, by relative path
    std::string update_;                    // the update file the run named last
    std::string pending_;                   // the name the update file waited under for the cache's commit
    // The node bound under pending_; -1 (kNone) while no pending name has been bound.
    int pendingNode_ = -1;
    // Line of the first import name bound, 0 while there is none.
    size_t firstImport_ = 0;
    // Set by FindMilestones; 0 when the record has no such call, which turns rules b and c off.
    size_t commitLine_ = 0;
    size_t configLine_ = 0;
    bool namesUpdate_ = false;  // the run names an update file somewhere
    // Set by Bind, Flush and Change while one call is applied.
    bool changed_ = false;
    // First violation per rule letter, f for folders on the way included.
    std::map<char, Violation> first_;
    DurabilityReport report_;
};

}  // namespace

// Errors go into error rather than being thrown, so a missing or unreadable folder gives exists
// false.
FolderSnapshot TakeSnapshot(const std::string& folder) {
    FolderSnapshot snapshot;
    std::error_code error;
    snapshot.exists = fs::is_directory(folder, error);
    if (!snapshot.exists)
        return snapshot;
    // Each entry is a path relative to the folder plus whether it is a folder; a string sorts
    // before its extensions, so "Attendance" comes before "Attendance/Attendance.db".
    for (auto it = fs::recursive_directory_iterator(folder, error);
         it != fs::recursive_directory_iterator(); it.increment(error))
        snapshot.entries.emplace_back(fs::relative(it->path(), folder).string(),
                                      it->is_directory());
    // Parents before children, as the model builds them.
    std::sort(snapshot.entries.begin(), snapshot.entries.end());
    return snapshot;
}

DurabilityReport CheckDurability(const SyscallRecord& record, const std::string& folder,
                                 const FolderSnapshot& before) {
    // The folder goes through NormalPath so it compares with the record's paths; the record's own
    // errors are placed before the model's.
    DurabilityReport report = Replay(record, NormalPath(folder), before).Run();
    report.errors.insert(report.errors.begin(), record.errors.begin(), record.errors.end());
    return report;
}

// One line per violation, giving its rule, the call after which a cut breaks it, the path and why,
// then one line per error.
std::string Describe(const DurabilityReport& report) {
    std::string text;
    for (const Violation& v : report.violations)
        text += std::string("rule ") + v.rule + ", cut after line " + std::to_string(v.line) +
                " [" + v.call + "]: " + v.path + ": " + v.what + "\n";
    for (const std::string& error : report.errors)
        text += "cannot follow: " + error + "\n";
    return text;
}

}  // namespace powercut
