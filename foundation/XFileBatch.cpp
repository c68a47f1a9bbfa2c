#include "XFileBatch.h"

#include <set>

#include "XException.h"
#include "XFileSync.h"

void XFileBatch::Add(std::unique_ptr<XFileReplacement> replacement, const XFileSpec& target) {
    entries_.push_back(Entry{std::move(replacement), target});
}

std::vector<XFileBatch::Outcome> XFileBatch::CommitWithoutReplacing() {
    std::vector<Outcome> outcomes(entries_.size());
    // The disk is set to work on every file before the first wait, so that the
    // flushes that follow find most of the data written already.
    for (const Entry& entry : entries_)
        XFileSync::StartFile(XFileSpec::SystemPath(entry.replacement->GetTemporary().GetPath()));
    std::set<std::string> folders;
    for (size_t i = 0; i < entries_.size(); ++i) {
        try {
            if (!entries_[i].replacement->CommitWithoutReplacing(entries_[i].target,
                                                                 XFileReplacement::kFolderFlushedByCaller)) {
                outcomes[i].state = kNameTaken;
                entries_[i].replacement->Discard();
                continue;
            }
            folders.insert(XFileSpec::SystemPath(entries_[i].target.GetParent().GetPath()));
        } catch (const XException& e) {
            outcomes[i].state = kFailed;
            outcomes[i].reason = e.what();
        }
    }
    // A photo missing after a cut is written again by the next full run: a
    // folder that cannot be flushed is only reported.
    for (const std::string& folder : folders) XFileSync::FolderOrReport(folder);
    entries_.clear();
    return outcomes;
}

void XFileBatch::Discard() {
    for (Entry& entry : entries_) entry.replacement->Discard();
    entries_.clear();
}
