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
// A folder that cannot be flushed after the name was given fails too ("Error
// flushing the folder of file: <target> (<reason>)") and removes nothing: the
// name may or may not be on the disk.
//
// A temporary file can be made the caller's to keep (RenameTemporary, Kept):
// a file whose content another record vouches for (the update file whose rows
// the attendance cache marks as sent) must outlive every failure, so that a
// later run can name it.
//
// Names are looked up as the replacement was made (XFileSpec::Lookup): a file
// the run keeps its own state in looks them up kChecked, so that a folder
// that cannot be listed never passes for one where the name is free.
// One thread; no locks.
#pragma once

#include <memory>
#include <string>

#include "XFileSpec.h"

class XFileReplacement {
public:
    explicit XFileReplacement(const XFileSpec& target, XFileSpec::Lookup lookup = XFileSpec::kLenient);
    ~XFileReplacement();

    XFileReplacement(const XFileReplacement&) = delete;
    XFileReplacement& operator=(const XFileReplacement&) = delete;

    // A file that an earlier run flushed and then gave its own temporary name
    // (RenameTemporary), to be named target. Naming it flushes only the folder,
    // and nothing this replacement does removes it.
    static std::unique_ptr<XFileReplacement> Kept(const XFileSpec& target, const XFileSpec& temporary,
                                                  XFileSpec::Lookup lookup = XFileSpec::kLenient);

    // Where the new content is written.
    const XFileSpec& GetTemporary() const { return temporary_; }

    // Whether the folder that takes the name is flushed by the call that names
    // the file, or by the caller once for many files (XFileBatch).
    enum FolderFlush { kFlushFolder, kFolderFlushedByCaller };

    // Flushes the temporary file (closed by its writer) and renames it over the
    // target. Throws XException naming the target when the flush or the rename
    // fails (the temporary file is then removed), or when the folder cannot be
    // flushed after the rename.
    void Commit();

    // Gives the temporary file the name of target only while no file has that
    // name (letter case ignored, as the system finds names): an existing file
    // is never replaced. False when the name is taken; the temporary file then
    // stays for another name. Throws XException naming target when the flush
    // or the naming fails otherwise; the temporary file goes when the
    // replacement does, unless it is kept. When the folder cannot be flushed
    // after the file took the name, the exception leaves both names.
    bool CommitWithoutReplacing(const XFileSpec& target, FolderFlush folder = kFlushFolder);

    // Flushes the temporary file and gives it another temporary name in the
    // same folder (the folder flushed after), from which the commit goes on.
    // From the rename on, the file is kept: no failure, Discard or destructor
    // removes it. Throws XException naming to when the flush, the rename or
    // the folder's flush fails (a file that could not be flushed is removed).
    void RenameTemporary(const XFileSpec& to);

    // Removes the temporary file now, unless it is kept; nothing is thrown.
    void Discard();

private:
    XFileReplacement(const XFileSpec& target, const XFileSpec& temporary, XFileSpec::Lookup lookup);

    // The system path of file, looked up as the replacement looks names up.
    std::string SystemPath(const XFileSpec& file) const;

    // Flushes the temporary file once; 0, or the system's reason.
    int FlushTemporary();
    // Throws the failed flush of the file to be named target.
    void FlushOrThrow(const XFileSpec& target);
    // Flushes the folder that took name (a system path); throws, naming
    // target, when that fails.
    static void FlushFolderOrThrow(const std::string& name, const XFileSpec& target);

    // done_: named or discarded, nothing left to do. flushed_: the temporary
    // file's data is on the disk. kept_: the temporary file is never removed.
    XFileSpec target_;
    XFileSpec temporary_;
    XFileSpec::Lookup lookup_;
    bool done_ = false;
    bool flushed_ = false;
    bool kept_ = false;
};
