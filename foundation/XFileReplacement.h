// Replacing an import file only once its new content is complete.
//
// The host imports whatever it finds under the names it knows, so a file cut
// short by a crash or a full disk would be imported as if it were whole. The
// writers therefore write to "<name>.tmp" in the same folder and rename it over
// the old file when they are done; until then the previous file stays intact.
// A replacement that is never committed removes its temporary file.
//
// A name given is a promise the disk must keep after a power cut: the
// temporary file's data is flushed before it gets the name, and the folder
// after (XFileSync). A file that cannot be flushed never gets its name and
// fails as a write that failed: "Error writing to file: <target> (<reason>)".
// One thread; no locks.
#pragma once

#include "XFileSpec.h"

class XFileReplacement {
public:
    explicit XFileReplacement(const XFileSpec& target);
    // A replacement whose temporary file is there already, under its own name.
    XFileReplacement(const XFileSpec& target, const XFileSpec& temporary);
    ~XFileReplacement();

    XFileReplacement(const XFileReplacement&) = delete;
    XFileReplacement& operator=(const XFileReplacement&) = delete;

    // Where the new content is written.
    const XFileSpec& GetTemporary() const { return temporary_; }

    // Whether the folder that takes the name is flushed by the call that names
    // the file, or by the caller once for many files (XFileBatch).
    enum FolderFlush { kFlushFolder, kFolderFlushedByCaller };

    // Flushes the temporary file (closed by its writer) and renames it over the
    // target. Throws XException naming the target when the flush or the rename
    // fails (the temporary file is then removed).
    void Commit();

    // Gives the temporary file the name of target only while no file has that
    // name (letter case ignored, as the system finds names): an existing file
    // is never replaced. False when the name is taken; the temporary file then
    // stays for another name. Throws XException naming target when the flush
    // or the rename fails otherwise; the temporary file goes when the
    // replacement does.
    bool CommitWithoutReplacing(const XFileSpec& target, FolderFlush folder = kFlushFolder);

    // Flushes the temporary file and gives it another temporary name in the
    // same folder (the folder flushed after), from which the commit goes on.
    // Throws XException naming to when the flush or the rename fails.
    void RenameTemporary(const XFileSpec& to);

    // Removes the temporary file now; nothing is thrown.
    void Discard();
    // Leaves the temporary file where it is for good: another run names it.
    void Keep() { done_ = true; }

private:
    // Flushes the temporary file once; 0, or the system's reason.
    int FlushTemporary();
    // Throws the failed flush of the file to be named target.
    void FlushOrThrow(const XFileSpec& target);

    // done_: named or discarded, nothing left to do. flushed_: the temporary
    // file's data is on the disk.
    XFileSpec target_;
    XFileSpec temporary_;
    bool done_ = false;
    bool flushed_ = false;
};
