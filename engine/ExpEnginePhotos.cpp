// The two photo sets: the students' and the staff's pictures, written as JPEG
// files under "Extracted Photos" in the GRX folder, one per person, named by
// the person's identifier (the key when the identifier is blank).
//
// The sets declare a query like any data set but write no table: they walk the
// rows themselves and hand each photo to PhotoWriter (ExtractPhoto). A photo
// file is never replaced, so what an earlier run wrote stays. Every photo that
// is not written is logged with its reason, a file name that two people share
// is logged as a warning, and each set ends with its counts, so that no photo
// goes missing without a trace in the log.
//
// The rows are read forward, one at a time: a school's photos together can be
// larger than the memory of the machine. They come in key order, so that of
// two people whose photos map to one file name the smaller key is written,
// whatever order the server would return the rows in.
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "ExpEngine.h"
#include "ODBCField.h"
#include "ODBCTable.h"
#include "XBuffer.h"
#include "XException.h"
#include "XFileBatch.h"
#include "XFileSpec.h"

namespace {

const int kStudentPhotoKind = 0;
const int kStaffPhotoKind = 1;

// The first three columns of a photo query: the key (the engine's key field),
// the identifier and the photo bytes.
const size_t kIdentColumn = 1;
const size_t kPhotoColumn = 2;

// A text from the SIS made fit for one log line.
XString LogText(XString text)
{
    for (uint32_t i = 0; i < text.Length(); ++i)
        if (static_cast<unsigned char>(text[i]) < 0x20 || text[i] == 0x7F) text[i] = '?';
    return text;
}

// File names are looked up without regard to ASCII letter case, so two names
// that differ only in case are one file.
std::string FoldedName(const XString& fileName)
{
    std::string folded(fileName.CStr());
    for (char& c : folded)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return folded;
}

}  // namespace

XString ExpEngine::PhotoKindFolder(int kind)
{
    switch (kind) {
    case kStudentPhotoKind: return XString("Students");
    case kStaffPhotoKind: return XString("Staff");
    default: return XString();
    }
}

XFileSpec ExpEngine::PhotoFolder(const XFileSpec& grxFolder, int kind)
{
    XFileSpec folder(grxFolder);
    folder.SetFolder("Extracted Photos");
    const XString kindFolder = PhotoKindFolder(kind);
    if (kindFolder.Length() > 0) folder.SetFolder(kindFolder);
    return folder;
}

PhotoWriter::Result ExpEngine::ExtractPhoto(const XBuffer& photo, const XString& name, const XFileSpec& grxFolder,
                                            int kind, XFileBatch* batch)
{
    PhotoWriter::Result result;
    try {
        return PhotoWriter::Write(photo, name, PhotoFolder(grxFolder, kind), batch);
    } catch (const std::exception& e) {
        // The folder's path would pass the length limit.
        result.outcome = PhotoWriter::kNotWritten;
        result.fileName = PhotoWriter::FileName(name);
        result.reason = XString("not written: ") + XString(e.what());
    }
    return result;
}

void ExpEngine::ExportStudentPhotos()
{
    DataSetDefinition photos;
    photos.displayName = "Student Photos";
    photos.tables = {{"S", "studemo"}, {"P", "stuphoto"}, {"E", "stustat"}, {"C", "track"}, {"SCH", "school"}};
    photos.columns = {
        HiddenColumn("S", "suniq").As(FieldRole::Key),
        HiddenColumn("S", "ident", false),
        HiddenColumn("P", "stuphoto"),
    };
    for (const DataSetColumn& hidden : RuleHiddenColumns()) photos.columns.push_back(hidden);
    EnrolmentForm form;
    form.beforeEntryDate = {Join("S", "suniq", "P", "suniq"), Join("SCH", "schyear", "P", "schyear"),
                            Compare("AND", "P", "stuphoto", "IS NOT", "NULL")};
    photos.conditions = EnrolmentRule(form);
    photos.orders = {{"S", "suniq"}};
    ExportPhotos(photos, kStudentPhotoKind);
}

void ExpEngine::ExportStaffPhotos()
{
    DataSetDefinition photos;
    photos.displayName = "Staff Photos";
    photos.tables = {{"F", "facdemo"}, {"P", "facphoto"}, {"E", "facstat"}, {"C", "track"}, {"SCH", "school"}};
    photos.columns = {
        HiddenColumn("F", "facuniq").As(FieldRole::Key),
        HiddenColumn("F", "ident", false),
        HiddenColumn("P", "facphoto"),
    };
    for (const DataSetColumn& hidden : RuleHiddenColumns()) photos.columns.push_back(hidden);
    StaffForm form;
    form.beforeEntryDate = {Join("E", "facuniq", "F", "facuniq"), Join("P", "funiq", "F", "funiq"),
                            Join("SCH", "schyear", "P", "schyear"), Compare("AND", "P", "facphoto", "IS NOT", "NULL")};
    photos.conditions = StaffSelectionRule(form);
    photos.orders = {{"F", "facuniq"}};
    ExportPhotos(photos, kStaffPhotoKind);
}

void ExpEngine::ExportPhotos(const DataSetDefinition& photos, int kind)
{
    const XString method = XString("ExpEngine::") + (kind == kStudentPhotoKind ? "ExportStudentPhotos"
                                                                                : "ExportStaffPhotos");
    BeginQueryTable(photos.displayName, XString(), false);
    DeclareQuery(photos);

    // The selected field of a declared column; null for an optional column the
    // SIS lacks (its reads then give empty text).
    auto selected = [this](const DataSetColumn& column) -> ODBCField* {
        XVectorIterator<ODBCField> it(fields);
        while (ODBCField* field = it.Next())
            if (field->table != nullptr && field->table->alias == column.alias && field->name == column.column)
                return field;
        return nullptr;
    };
    ODBCField* key = keyField;
    ODBCField* ident = selected(photos.columns[kIdentColumn]);
    ODBCField* photoField = selected(photos.columns[kPhotoColumn]);

    // File names handed out in this run (letter case folded), with the key of
    // the person they were first made for and whether the file was written.
    struct Claim {
        XString key;
        bool written;
    };
    std::map<std::string, Claim> claims;
    // The photos written take their names together at the end of the set: a
    // school's thousands of photos then wait for the disk a few times, not once
    // each. What a killed run left under temporary names goes first.
    XFileBatch batch;
    std::vector<std::pair<XString, XString>> batched;  // key and file name, in the batch's order
    try {
        PhotoFolder(GetGRXFolder(), kind).DeleteFiles("*.jpg.tmp");
    } catch (const XException&) {
        // No folder yet, or a path past the limit: the photos say so one by one.
    }
    int written = 0;
    int skipped = 0;
    const XString folder = PhotoKindFolder(kind);
    auto skip = [&](const XString& keyText, const XString& fileName, const XString& reason) {
        ++skipped;
        PutLog(7, XString("Photo skipped (") + folder + ", key " + LogText(keyText) + ", file \"" + fileName +
                      "\"): " + reason + ".", method);
    };

    // Only this query is read forward, and a photo over the size limit is
    // read no further than its length; the settings outlive the query model.
    struct ForwardRead {
        bool& flag;
        size_t& limit;
        ForwardRead(bool& f, size_t& l) : flag(f), limit(l)
        {
            flag = true;
            limit = PhotoWriter::kMaxPhotoBytes;
        }
        ~ForwardRead()
        {
            flag = false;
            limit = 0;
        }
    } forward(readForward, readByteLimit);
    // A query that cannot be opened would pass for a school without photos.
    if (!OpenTable(true))
        LogAndThrow(2, XString("Photo query ") + photos.displayName + " could not be opened; no photo was written.",
                    method);
    if (GetFirstRecord()) {
        do {
            const XString keyText = GetFieldString(key);
            if (kind == kStudentPhotoKind && !IsIncludedStudent()) {
                skip(keyText, XString(), "not an included student");
                continue;
            }
            XString name = GetFieldString(ident);
            const bool tooLarge = FieldPassesByteLimit(photoField);
            const XBuffer photo = tooLarge ? XBuffer(1) : GetFieldBytes(photoField);
            name.Trim();
            if (name.Length() == 0) name = keyText;

            const XString fileName = PhotoWriter::FileName(name);
            if (fileName.Length() > 0) {
                auto claim = claims.find(FoldedName(fileName));
                if (claim == claims.end()) {
                    claims[FoldedName(fileName)] = Claim{keyText, false};
                } else if (claim->second.key != keyText) {
                    PutLog(4, XString("Photo file name \"") + fileName + "\" in " + folder + " belongs to key " +
                                  LogText(claim->second.key) + " and to key " + LogText(keyText) +
                                  "; only the first photo written under it is kept.", method);
                    // Still waiting in the batch under that name.
                    if (claim->second.written) {
                        skip(keyText, fileName, PhotoWriter::kNameTakenReason);
                        continue;
                    }
                } else if (claim->second.written) {
                    // A second status row of the same person: the photo is there.
                    skip(keyText, fileName, "written for the same person earlier in this run");
                    continue;
                }
            }

            const PhotoWriter::Result result =
                tooLarge ? PhotoWriter::Oversized(name) : ExtractPhoto(photo, name, GetGRXFolder(), kind, &batch);
            if (result.outcome == PhotoWriter::kWritten) {
                ++written;
                claims[FoldedName(fileName)].written = true;
                batched.emplace_back(keyText, result.fileName);
            } else {
                skip(keyText, result.fileName, result.reason);
            }
        } while (GetNextRecord());
    }
    const std::vector<XFileBatch::Outcome> named = batch.CommitWithoutReplacing();
    for (size_t i = 0; i < named.size(); ++i) {
        if (named[i].state == XFileBatch::kNamed) continue;
        --written;
        skip(batched[i].first, batched[i].second,
             named[i].state == XFileBatch::kNameTaken ? XString(PhotoWriter::kNameTakenReason)
                                                      : XString("not written: ") + named[i].reason.c_str());
    }
    PutLog(7, photos.displayName + ": " + XString(written) + " written, " + XString(skipped) + " skipped.", method);
    EndQueryTable();
}
