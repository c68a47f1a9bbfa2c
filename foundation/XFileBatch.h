// Many new files named at once, each flushed to the disk before it gets its
// name, at the cost of few waits for the disk.
//
// A school's photos are thousands of small files. Flushed and named one by one,
// each would wait for the disk on its own, and its folder once more. A batch
// takes the files written under their temporary names, starts the disk on all
// of them, then flushes and names each one (never replacing a file that has its
// name) and flushes each folder once. A file that cannot be flushed is never
// named: its temporary file goes, and the outcome says why.
//
// One thread; no locks.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "XFileReplacement.h"
#include "XFileSpec.h"

class XFileBatch {
public:
    enum State {
        kNamed,      // the file has its name, on the disk
        kNameTaken,  // a file had the name already; nothing was named
        kFailed,     // the file could not be flushed or named (reason)
    };
    struct Outcome {
        State state = kNamed;
        std::string reason;  // for kFailed: the system's reason, as XException gives it
    };

    XFileBatch() = default;
    XFileBatch(const XFileBatch&) = delete;
    XFileBatch& operator=(const XFileBatch&) = delete;

    // Takes a replacement whose temporary file is written and closed, to be
    // named target when the batch commits; its outcome comes in the order added.
    void Add(std::unique_ptr<XFileReplacement> replacement, const XFileSpec& target);
    size_t Count() const { return entries_.size(); }

    // Names every file of the batch, in the order added; an outcome per file.
    // The batch is empty afterwards.
    std::vector<Outcome> CommitWithoutReplacing();

    // Removes every temporary file of the batch; nothing is named.
    void Discard();

private:
    struct Entry {
        std::unique_ptr<XFileReplacement> replacement;
        XFileSpec target;
    };
    std::vector<Entry> entries_;
};
