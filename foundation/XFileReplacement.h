// Replacing an import file only once its new content is complete.
//
// The host imports whatever it finds under the names it knows, so a file cut
// short by a crash or a full disk would be imported as if it were whole. The
// writers therefore write to "<name>.tmp" in the same folder and rename it over
// the old file when they are done; until then the previous file stays intact.
// A replacement that is never committed removes its temporary file.
// One thread; no locks.
#pragma once

#include "XFileSpec.h"

class XFileReplacement {
public:
    explicit XFileReplacement(const XFileSpec& target);
    ~XFileReplacement();

    XFileReplacement(const XFileReplacement&) = delete;
    XFileReplacement& operator=(const XFileReplacement&) = delete;

    // Where the new content is written.
    const XFileSpec& GetTemporary() const { return temporary_; }

    // Renames the temporary file over the target. Throws XException naming the
    // target when the rename fails (the temporary file is then removed).
    void Commit();

    // Gives the temporary file the name of target only while no file has that
    // name (letter case ignored, as the system finds names): an existing file
    // is never replaced. False when the name is taken; the temporary file then
    // stays for another name. Throws XException naming target when the rename
    // fails otherwise; the temporary file goes when the replacement does.
    bool CommitWithoutReplacing(const XFileSpec& target);

    // Removes the temporary file now; nothing is thrown.
    void Discard();

private:
    XFileSpec target_;
    XFileSpec temporary_;
    bool done_ = false;
};
