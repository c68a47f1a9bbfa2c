// The schema's own value converters (constant texts, key prefixes, track-scoped
// keys, time order, flags, the attendance-code key, phones with extension) and
// the included-student row filter.
#include "ExpEngine.h"

#include "JoinNonEmpty.h"
#include "ODBCField.h"
#include "OutputColumn.h"
#include "StringPair.h"

XString ExpEngine::ConstContact() { return "Contact"; }
XString ExpEngine::ConstPhone() { return "phone"; }
XString ExpEngine::ConstDoctor() { return "Doctor"; }
XString ExpEngine::ConstDentist() { return "Dentist"; }
XString ExpEngine::ConstHealth() { return "Health"; }
XString ExpEngine::ConstExam() { return "EXAM"; }
XString ExpEngine::ConstImmun() { return "IMMUN"; }

XString ExpEngine::PrefixedText(const char* prefix) { return XString(prefix) + GetText(); }
XString ExpEngine::GradeCommentKey() { return PrefixedText("ZGRD-"); }
XString ExpEngine::HealthHistoryKey() { return PrefixedText("H-His-"); }
XString ExpEngine::OfficeVisitKey() { return PrefixedText("H-Ex-"); }
XString ExpEngine::ImmunizationKey() { return PrefixedText("IMM-"); }

XString ExpEngine::TrackScopedCurrent(bool zeroIsEmpty)
{
    const XString text = GetText();
    if (zeroIsEmpty && text == "0") return XString();
    return GetFieldString(trackField) + "-" + text;
}

XString ExpEngine::DayKey() { return TrackScopedCurrent(true); }

XString ExpEngine::GetDate()
{
    const XString date = ODBCExpEngineBase::GetDate();
    const OutputColumn* column = GetCurrentColumn();
    if (date.Length() > 0 || column == nullptr) return date;
    XString why = DateOutsideCalendar(column->GetField());
    why.TrimRight(".");
    if (why.Length() == 0) return date;
    if (emptyDates++ < 5) {
        // The row's key is its first column (not every data set has a key field).
        const OutputColumn* first = outputColumns.At(0);
        const XString key = first->GetField() != nullptr ? GetFieldString(first->GetField()) : XString();
        emptyDateSamples += XString(emptyDateSamples.Length() > 0 ? "; " : "") + "key " + key + " " +
                            column->GetField()->GetName() + ": " + why;
    }
    return date;
}

XString ExpEngine::CalendarDate()
{
    // Not through GetDate: a date outside the calendar the program keeps is
    // one that cannot be read too, and goes on the calendar's one line with
    // the others, named by its track.
    const XString date = ODBCExpEngineBase::GetDate();
    if (date.Length() > 0) return date;
    const OutputColumn* column = GetCurrentColumn();
    XString why = column != nullptr ? DateOutsideCalendar(column->GetField()) : XString();
    why.TrimRight(".");
    if (why.Length() == 0) {
        // No value at all is a missing date, written empty as any missing value is;
        // only a value that is there and names no date cannot be read.
        const XString text = GetCurrentFieldText();
        if (text.Length() == 0) return date;
        why = XString("\"") + text + "\"";
    }
    if (calendarUnreadable++ < 5)
        calendarUnreadableSamples += XString(calendarUnreadableSamples.Length() > 0 ? "; " : "") + "track " +
                                     GetFieldString(trackField) + ": " + why;
    return date;
}
XString ExpEngine::TumbleKey() { return TrackScopedCurrent(true); }
XString ExpEngine::BellKey() { return TrackScopedCurrent(true); }

XString ExpEngine::PeriodKey()
{
    const OutputColumn* column = GetCurrentColumn();
    return TrackScopedKey(column == nullptr ? nullptr : dynamic_cast<ODBCField*>(column->GetField()));
}

XString ExpEngine::TrackScopedKey(ODBCField* field)
{
    return GetFieldString(trackField) + "-" + GetFieldString(field);
}

XString ExpEngine::TimeOrder()
{
    XString text = GetText();
    text.RemoveChars(":- ");
    return text;
}

XString ExpEngine::ZeroOneFlag() { return GetInt() == "0" ? "0" : "1"; }

XString ExpEngine::AttendanceCodeKey()
{
    const XString text = GetText();
    return text == "*" ? XString("_*___") : text;
}

XString ExpEngine::PhoneWithExtension()
{
    const XString number = GetText();
    const XString extension = phoneExtensionField != nullptr ? GetFieldString(phoneExtensionField) : XString();
    return FormatPhoneWithExtension(number, extension);
}

bool ExpEngine::IsIncludedStudent()
{
    return FindInStore(kIncludedStudents, GetFieldString(keyField)) != nullptr;
}
