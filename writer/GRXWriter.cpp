#include "GRXWriter.h"

#include <memory>

#include "DataAccessField.h"
#include "XFileReplacement.h"
#include "RowBuffer.h"
#include "ToXString.h"
#include "VirtualObjects.h"
#include "XException.h"
#include "XFile.h"
#include "XTextFile.h"

namespace {

const char* const kSlashRule =
    "///////////////////////////////////////////////////////////////////////////////////////////\r\n";
const char* const kCrLf = "\r\n";
// The date and time at the start of the writer's own log lines.
const char* const kLogStamp = "dd/mm/yyyy|hh:nn:ss";

// A pragma with a value: the keyword, a blank and the value between double quotes.
XString WithValue(const XString& keyword, const XString& value) { return keyword + " " + value.Quoted(); }

XString FieldName(const OutputColumn* column) {
    DataAccessField* field = column->GetField();
    return field != nullptr ? XString(field->GetName()) : XString("**Blank FieldName**");
}

}  // namespace

GRXWriter::GRXWriter()
    : updateMode(false),
      dateFormat("mm/dd/yyyy"),
      timeFormat("HH:NN:SS AA"),
      dateTimeFormat("mm/dd/yyyy HH:NN:SS AA"),
      courseKeyInSectionKey(false),
      verify(false),
      showInfo(false),
      gradesDontCreateSections(false),
      attendanceDoesntCreateDates(true),
      termsAreBins(false),
      maxExpectedTimeSlots(0),
      maxExpectedDays(0),
      maxExpectedPeriods(0),
      maxExpectedTerms(0),
      maxExpectedBins(0),
      attendanceFilterCount(0),
      untestedHeaderWarning(true),
      timeSlotHeaderNames(1, XString::CompareStrings),
      periodHeaderNames(1, XString::CompareStrings),
      addDay(false),
      outputColumns(5),
      currentColumn(nullptr),
      headers(5),
      currentHeader(nullptr) {
    timeSlotHeaderNames.Insert(new XString("AttTimeFrameRef"));
}

GRXWriter::~GRXWriter() {
    PutLog(7, Now().Format(kLogStamp) + " GRX Writer Desctructor start");
    DeleteVirtualObjects(&timeSlotHeaderNames);
    DeleteVirtualObjects(&periodHeaderNames);
    ClearHeaders();
    DeleteOutputColumns(&outputColumns);
    currentColumn = nullptr;
    ReleaseCacheFile();
    PutLog(7, Now().Format(kLogStamp) + " GRX Writer Destructor end");
}

void GRXWriter::ProcessFieldCommand(DataAccessField*) {}

void GRXWriter::FinishExtraction() {
    WriteSchoolConfig();
    ClearHeaders();
    PutLog(5, "Export complete.");
    emit writeProgress(QStringLiteral("bridge_complete"), -1);
}

// ---- Tables, headers and columns --------------------------------------------

SISExpHeader* GRXWriter::BeginTable(const XString& name, const XString& file, bool safe) {
    currentTableName = name;
    currentTableFile = file;
    PutJobText(XString("Reading ") + name + "...");
    currentHeader = headers.Append(new SISExpHeader(name, file, safe));
    return currentHeader;
}

void GRXWriter::EndTable() { PutLog(8, XString("Finished ") + currentTableName + " table/query."); }

void GRXWriter::AddField(const char* headerField, const char* cfName, const char* cfTitle,
                         const char* cfType, const char* cfFourth) {
    if (headerField != nullptr && currentHeader != nullptr) currentHeader->AddField(headerField);
    if (cfName != nullptr) mainCustomFields.AddUnique(cfName, cfTitle, cfType, cfFourth);
}

OutputColumn* GRXWriter::AddColumn(DataAccessField* field, const XString& text, ValueConverter converter,
                                   int32_t command) {
    return outputColumns.Append(new OutputColumn(field, text, converter, command));
}

void GRXWriter::ClearColumns() {
    DeleteOutputColumns(&outputColumns);
    currentColumn = nullptr;
    ClearQuery();
}

void GRXWriter::ClearHeaders() {
    DeleteVirtualObjects(&headers);
    currentHeader = nullptr;
}

void DeleteOutputColumns(XVector<OutputColumn>* columns) { DeleteVirtualObjects(columns); }

// ---- The row loop -----------------------------------------------------------

int GRXWriter::WriteTable(RowFilter filter, XString firstLine) {
    const XString file = currentHeader != nullptr ? currentHeader->GetFile() : currentTableFile;

    // The query. A query that cannot be run yields no rows; writing its table
    // anyway would have the host replace that table's data with nothing.
    PutLog(8, "Opening Table");
    if (!OpenTable(true))
        LogAndThrow(2, XString("Could not open the query of table [") + currentTableName +
                           "], so its file [" + file + "] was not written.");

    // The output and the row count.
    XFile tableFile;
    std::unique_ptr<XFileReplacement> replacement;
    XFile* output = nullptr;
    PutLog(8, XString("Writing ") + file);
    int rows = 0;
    try {
        // Full import: the table's own file, under a temporary name until it
        // is complete. Update mode: the open update file, after the header.
        if (updateMode) {
            PutLog(8, "Writing GRU File");
            output = updateFile;
            currentHeader->WriteComment(output);
            PutLog(8, "Wrote Current Header");
        } else {
            PutLog(8, "Writing GRX File");
            XFileSpec path(grxFolder);
            path.SetName(file);
            replacement.reset(new XFileReplacement(path));
            tableFile.Open(replacement->GetTemporary(), kXFileWrite, false);
            output = &tableFile;
            PutLog(8, "Opened GRX FIle");
        }
        RowBuffer buffer(output);

        // The optional first line, unchanged.
        if (firstLine.Length() > 0) buffer.WriteLine(firstLine);

        // The rows.
        PutLog(8, "Generating GRX Entries");
        bool more = GetFirstRecord();
        while (more) {
            if (filter != nullptr && !(this->*filter)()) {
                more = GetNextRecord();
                continue;
            }
            if (rows == 0) PutLog(8, "Generating First GRX Entry");
            ++rows;
            const bool first = rows == 1;
            if (first) PutLog(8, "Line Passed Filter");

            for (uint32_t i = 0; i < outputColumns.Count(); ++i) {
                OutputColumn* column = outputColumns.At(i);
                currentColumn = column;
                if (first) {
                    PutLog(8, "Getting curColumns field...");
                    PutLog(9, XString("Processing Field = ") + FieldName(column));
                }
                if (ValueConverter converter = column->GetConverter()) {
                    if (first) PutLog(8, "Getting valueStr");
                    XString value = (this->*converter)();
                    if (first) PutLog(8, "Got valueStr");
                    buffer.WriteField(value);
                    if (first) PutLog(9, XString("Wrote = ") + FieldName(column));
                    continue;
                }
                if (first) PutLog(8, "Getting command");
                int32_t command = column->GetCommand();
                if (first) PutLog(8, "Got command");
                if (command == kColumnWriteText)
                    buffer.WriteField(column->GetText());
                else if (command == kColumnEndLine)
                    buffer.EndLine();
                else if (command == kColumnFieldCommand)
                    ProcessFieldCommand(column->GetField());
                if (first) {
                    PutLog(8, XString("Wrote Default Value Command ") + XString(static_cast<int>(command)) +
                                  " for " + FieldName(column));
                    PutLog(8, XString("Wrote the value = ") + column->GetText());
                }
            }
            buffer.EndLine();
            more = GetNextRecord();
        }
        buffer.Flush();

        // The end of the table.
        if (updateMode) {
            PutLog(8, "Writing gru footer");
            SISExpHeader::WriteEnd(output);
            PutLog(8, XString("Finished GRU File. Lines= ") + XString(rows));
        } else {
            PutLog(8, "Closing Table file");
            tableFile.Close();
            replacement->Commit();
            PutLog(8, XString("Closed Table File. Lines= ") + XString(rows));
        }
    } catch (...) {
        XString reason;
        bool known = true;
        try {
            throw;
        } catch (XException& e) {
            reason = e.what();
        } catch (const char* text) {
            reason = text;
        } catch (...) {
            known = false;
        }
        // The file's own failure to close must not hide the reason the row failed.
        if (output != nullptr) {
            try {
                output->Close();
            } catch (...) {
            }
        }
        if (replacement) replacement->Discard();
        PutLog(8, XString("Error writing line= ") + XString(rows));
        XString query = BuildQuery();
        if (known)
            LogAndThrow(2, XString("Failed with error [") + reason + "] while writing file [" + file +
                               "] with query: " + query);
        LogAndThrow(2, XString("Failed with unknown error while writing file [") + file +
                           "] with query: " + query);
    }

    PutLog(8, XString("Wrote ") + file);
    return rows;
}

// ---- The main GRX file ------------------------------------------------------

XString GRXWriter::RunParam(const char* key) const {
    if (runParams == nullptr) return XString();
    return ToXString(runParams->value(QString::fromLatin1(key)));
}

void GRXWriter::StartImport() {
    const char* const method = "GRXWriter::StartImport";
    PutLog(7, "Starting Import", method);
    updateMode = false;
    startTime = Now();
    PutLog(8, "Clear Headers", method);
    ClearHeaders();
    PutLog(8, "Clear Custom Field Lists", method);
    PutLog(8, "Start Import finished", method);
}

void GRXWriter::FinishImport() {
    PutLog(8, "Begin Finish Import", "GRXWriter::FinishImport");
    WriteMainGRXFile();
}

void GRXWriter::WriteMainGRXFile() {
    // The file, written under a temporary name and renamed when complete.
    XFileSpec path(grxFolder);
    path.SetName(RunParam("appShortName_") + ".GRX");
    XFileReplacement replacement(path);
    XFile file;
    file.Open(replacement.GetTemporary(), kXFileWrite, false);

    WriteFileBanner(&file);
    WritePragmaBlock(&file);

    // The custom fields.
    file.Write(kSlashRule);
    file.Write("// Custom Fields \r\n//\r\n\r\n");
    mainCustomFields.WriteFields(&file);
    file.Write(kCrLf);

    // One block per table with fields, in the order the tables were begun.
    WriteImportFilesHeading(&file);
    for (uint32_t i = 0; i < headers.Count(); ++i) headers.At(i)->WriteBlock(&file);

    WriteTimingBlock(&file);
    file.Close();
    replacement.Commit();
}

void GRXWriter::WriteImportFilesHeading(XFile* file) {
    file->Write(kSlashRule);
    file->Write("// Import Files and Headers\r\n//\r\n\r\n");
}

void GRXWriter::WriteFileBanner(XFile* file) {
    XDateTime now = Now();
    XString title = RunParam("appTitle_");
    XString type = RunParam("appType_");

    // A build date without its time of day formats as the empty text, as one
    // that does not parse at all.
    XDateTime built;
    built.Parse("MMM DD YYYY HH:NN:SS", RunParam("appBuildDate_").CStr());
    XString buildDate = built.Format("MMM DD, YYYY");

    XString text(kSlashRule);
    text += XString("// ") + title + kCrLf;
    text += XString("// ") + type + kCrLf;
    text += XString("// ") + RunParam("appVersion_") + kCrLf;
    text += XString("// ") + buildDate + kCrLf;
    text += "// \r\n";
    text += XString("// Generated : ") + now.Format("MMM DD, YYYY HH:NN:SS") + kCrLf;
    text += kSlashRule;
    text += kCrLf;
    text += kSlashRule;
    text += "// WARNING!\r\n";
    text += XString("// This file is generated automatically by the ") + title + "(" + type + ") \r\n";
    text += "//  Do not edit this file directly. \r\n";
    text += kSlashRule;
    text += kCrLf;
    file->Write(text);
}

void GRXWriter::WritePragmaBlock(XFile* file) {
    XString creator = sisName.Length() > 0 ? sisName : RunParam("appAlias_");
    WritePragmaLine(file, "creator",
                    WithValue("#pragma creator", creator) + " " + RunParam("appVersion_").Quoted());
    if (exportSource.Length() > 0)
        WritePragmaLine(file, "exportsource", WithValue("#pragma exportsource", exportSource));
    if (verify) WritePragmaLine(file, "verify", "#pragma verify");
    exportDate = Now();
    WritePragmaLine(file, "exportdate", WithValue("#pragma exportdate", exportDate.date.Format(dateFormat)));
    if (schoolName.Length() > 0) WritePragmaLine(file, "schoolname", WithValue("#pragma schoolname", schoolName));
    if (nameFormat.Length() > 0) WritePragmaLine(file, "nameformat", WithValue("#pragma nameformat", nameFormat));
    WritePragmaLine(file, "dateformat", WithValue("#pragma dateformat", dateFormat));
    WritePragmaLine(file, "timeformat", WithValue("#pragma timeformat", timeFormat));
    WritePragmaLine(file, "datetimeformat", WithValue("#pragma datetimeformat", dateTimeFormat));
    if (gradesDontCreateSections)
        WritePragmaLine(file, "gradesdontcreatesections", "#pragma gradesdontcreatesections");
    if (attendanceDoesntCreateDates)
        WritePragmaLine(file, "attendancedoesntcreatedates", "#pragma attendancedoesntcreatedates");
    if (termsAreBins) WritePragmaLine(file, "termsarebins", "#pragma termsarebins");
    if (courseKeyInSectionKey) LogAndThrow(2, "CrsKeyInSecKey Pragma is deprecated. Do not use!");

    const struct {
        const char* keyword;
        int32_t value;
    } limits[] = {
        {"#pragma maxexpectedtimeslots", maxExpectedTimeSlots}, {"#pragma maxexpecteddays", maxExpectedDays},
        {"#pragma maxexpectedterms", maxExpectedTerms},         {"#pragma maxexpectedperiods", maxExpectedPeriods},
        {"#pragma maxexpectedbins", maxExpectedBins},
    };
    for (const auto& limit : limits)
        if (limit.value != 0) WritePragmaLine(file, limit.keyword, WithValue(limit.keyword, XString(int(limit.value))));

    if (quotes.Length() > 0) WritePragmaLine(file, "quotes", XString("#pragma quotes ") + quotes);
    if (showInfo) WritePragmaLine(file, "showinfo", "#pragma showinfo");
    if (minimumVersion != XVersion())
        WritePragmaLine(file, "minversion", WithValue("#pragma minversion", minimumVersion.ToString(3)));
}

void GRXWriter::WritePragmaLine(XFile* file, const XString&, const XString& text) {
    file->Write(text + "\r\n\r\n");
}

void GRXWriter::WriteTimingBlock(XFile* file) {
    endTime = Now();
    const char* const pattern = "hh:NN:SS";
    XString text("//  Timing \r\n");
    text += XString("//  Start: ") + startTime.time.Format(pattern) + kCrLf;
    text += XString("//  End: ") + endTime.time.Format(pattern) + kCrLf;
    text += XString("//  Difference: ") + (endTime.time - startTime.time).Format(pattern) + kCrLf;
    text += kCrLf;
    file->Write(text);
}

XString GRXWriter::LogTimeStamp() {
    exportDate = Now();
    return exportDate.Format(kLogStamp) + " ";
}
