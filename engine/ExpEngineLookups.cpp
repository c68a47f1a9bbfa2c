// The look-up tables: the table of the 26 stores and their loaders, the
// included-students store of the enrolment rule, the term-date store, and the
// converters that read the stores.
#include "ExpEngine.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "ODBCField.h"
#include "ODBCTable.h"
#include "OutputColumn.h"
#include "StringPair.h"

namespace {

typedef std::vector<std::unique_ptr<StringPair>> ReadPairs;

// Which pair of the rows read with one key a store keeps.
enum class Keep {
    kFirstRead,      // the first row read (the query orders the rows)
    kSmallestValue,  // the smallest value, byte-wise, whatever the order of the rows
};

// Puts one pair per key into the empty store, in key order. The pairs are
// sorted once rather than inserted one by one: an insert walks the run of
// pairs with its key, and a code repeated on every row made the load quadratic.
void FillStore(LookupStore* store, ReadPairs& read, Keep keep)
{
    std::stable_sort(read.begin(), read.end(), [](const std::unique_ptr<StringPair>& a,
                                                  const std::unique_ptr<StringPair>& b) {
        return CompareRecordKeys(a.get(), b.get()) < 0;
    });
    for (size_t first = 0; first < read.size();) {
        size_t kept = first;
        size_t next = first + 1;
        for (; next < read.size() && CompareRecordKeys(read[next].get(), read[first].get()) == 0; ++next)
            if (keep == Keep::kSmallestValue && read[next]->value.Compare(read[kept]->value.CStr()) < 0) kept = next;
        store->Append(read[kept].get());
        read[kept].release();
        first = next;
    }
    read.clear();
}

}  // namespace

const ExpEngine::LookupTable ExpEngine::kLookupTables[kStoreCount] = {
    {kIncludedStudents, "Included Students LUT", "studemo", "suniq", nullptr, &ExpEngine::LoadIncludedStudentsLUT},
    {kGender, "Gender LUT", "zgender", "genderc", "descript", &ExpEngine::LoadCodeDescriptionLUT},
    {kEthnic, "Ethnic LUT", "zethnic", "ethnicc", "descript", &ExpEngine::LoadCodeDescriptionLUT},
    {kLanguage, "Language LUT", "zlang", "langc", "descript", &ExpEngine::LoadCodeDescriptionLUT},
    {kGradeLevel, "Grade Level LUT", "zgrade", "gradec", "descript", &ExpEngine::LoadCodeDescriptionLUT},
    {kCitizenship, "Citizenship LUT", "zcitizen", "citizenc", "descript", &ExpEngine::LoadCodeDescriptionLUT},
    {kCountry, "Country LUT", "zcountry", "countryc", "descript", &ExpEngine::LoadCodeDescriptionLUT},
    {kInfoRel, "Info Rel LUT", "zinforel", "inforelc", "descript", &ExpEngine::LoadCodeDescriptionLUT},
    {kMaritalStatus, "Marital Status LUT", "zmarital", "maritalc", "descript", &ExpEngine::LoadCodeDescriptionLUT},
    {kContactType, "Contact Type LUT", "zcontype", "contypec", "descript", &ExpEngine::LoadCodeDescriptionLUT},
    {kRelate, "Relate LUT", "zrelate", "relatec", "descript", &ExpEngine::LoadCodeDescriptionLUT},
    {kPhoneType, "Phone Type LUT", "zphntype", "phntypec", "descript", &ExpEngine::LoadCodeDescriptionLUT},
    {kDepartment, "Department LUT", "zdept", "deptc", "descript", &ExpEngine::LoadCodeDescriptionLUT},
    {kEduLvl, "Edu Lvl LUT", "zedulvl", "edulvlc", "descript", &ExpEngine::LoadCodeDescriptionLUT},
    {kJob, "Job LUT", "zjob", "jobc", "descript", &ExpEngine::LoadCodeDescriptionLUT},
    {kSupervise, "Supervise LUT", "zsprvise", "sprvisec", "descript", &ExpEngine::LoadCodeDescriptionLUT},
    {kBarUnit, "Bar Unit LUT", "zbarunit", "barunitc", "descript", &ExpEngine::LoadCodeDescriptionLUT},
    {kHealthCode, "Health Code LUT", "zhlticd", "hlticdc", "descript", &ExpEngine::LoadCodeDescriptionLUT},
    {kHealthTreat, "Health Treat LUT", "zhlttrt", "hlttrtc", "descript", &ExpEngine::LoadCodeDescriptionLUT},
    {kHealthService, "Health Service LUT", "zhltserv", "hltservc", "descript", &ExpEngine::LoadCodeDescriptionLUT},
    {kImmunizationType, "Immunization Type LUT", "zimmtype", "immtypec", "descript",
     &ExpEngine::LoadCodeDescriptionLUT},
    {kSchoolLocation, "School Location LUT", "schlocat", "locatuniq", "descript", &ExpEngine::LoadCodeDescriptionLUT},
    {kBehavior, "Behavior LUT", "zbehave", "behavec", "descript", &ExpEngine::LoadCodeDescriptionLUT},
    {kBehaviorAction, "Behavior Action LUT", "zbhvact", "bhvactc", "descript", &ExpEngine::LoadCodeDescriptionLUT},
    {kInvolvement, "Involvement LUT", "zinvolve", "involvec", "descript", &ExpEngine::LoadCodeDescriptionLUT},
    {kTermDate, "Term Date LUT", "trkcal", "termnum", "ddate", &ExpEngine::LoadTermDateLUT},
};

void ExpEngine::LoadLUTs()
{
    ClearLUTs();
    for (const LookupTable& lut : kLookupTables) (this->*lut.loader)(lut);
}

void ExpEngine::ClearLUTs()
{
    for (int i = 0; i < kStoreCount; ++i) DeleteStringPairs(stores[i]);
}

const StringPair* ExpEngine::FindInStore(Store store, const XString& key) const
{
    // The loaders keep one pair per key.
    const StringPair probe(key, XString());
    return stores[store]->BinarySearch(&probe);
}

void ExpEngine::OpenLookupTable()
{
    // An empty store would not fail anything later: every code would stay a
    // code and, for the included students, every student would be left out
    // of a run that reports success.
    if (!OpenTable(true))
        LogAndThrow(2, XString("Look-up table ") + GetTableName() + " could not be opened.",
                    "ExpEngine::LoadLUTs");
}

void ExpEngine::LoadCodeDescriptionLUT(const LookupTable& lut)
{
    BeginQueryTable(XString(lut.displayName), XString(), false);
    ODBCTable* table = AddODBCTable(TableName(lut.table), XString("T"), true, XString());
    ODBCField* code = AddODBCField(table, XString(lut.keyColumn), nullptr, nullptr, true, kColumnHidden);
    ODBCField* description = AddODBCField(table, XString(lut.valueColumn), nullptr, nullptr, true, kColumnHidden);
    OpenLookupTable();
    LookupStore* store = stores[lut.store];
    DeleteStringPairs(store);
    // A code stored twice keeps its smallest description, so that a server
    // that returns the rows in another order gives the same files.
    ReadPairs read;
    for (bool more = GetFirstRecord(); more; more = GetNextRecord()) {
        const XString text = GetFieldString(description);
        read.emplace_back(new StringPair(GetFieldString(code), text));
    }
    FillStore(store, read, Keep::kSmallestValue);
    EndQueryTable();
}

void ExpEngine::LoadIncludedStudentsLUT(const LookupTable& lut)
{
    DataSetDefinition included;
    included.displayName = lut.displayName;
    included.tables = {{"S", "studemo"}, {"E", "stustat"}, {"C", "track"}, {"SCH", "school"}};
    included.columns = {HiddenColumn("S", "suniq").As(FieldRole::Key), HiddenColumn("SCH", "schuniq"),
                        HiddenColumn("E", "edate"), HiddenColumn("E", "xdate")};
    included.conditions = EnrolmentRule();

    BeginQueryTable(included.displayName, XString(), false);
    DeclareQuery(included);
    OpenLookupTable();
    LookupStore* store = stores[lut.store];
    DeleteStringPairs(store);
    // A student with several status rows is read once per row.
    ReadPairs read;
    for (bool more = GetFirstRecord(); more; more = GetNextRecord())
        read.emplace_back(new StringPair(GetFieldString(keyField), XString()));
    FillStore(store, read, Keep::kFirstRead);
    EndQueryTable();
}

void ExpEngine::LoadTermDateLUT(const LookupTable& lut)
{
    // Only the calendars of the run's school in the school row's year, the scope
    // of the Terms data set that reads the store: term numbers repeat across
    // schools and years. Equal days are ordered by track and date so that the
    // store never depends on the order in which the database returns rows.
    DataSetDefinition termDates;
    termDates.displayName = lut.displayName;
    termDates.tables = {{"T", "trkcal"}, {"C", "track"}, {"S", "school"}};
    termDates.columns = {HiddenColumn("T", "ddate"), HiddenColumn("T", "termnum")};
    termDates.conditions = TrackScope({Join("C", "trkuniq", "T", "trkuniq")});
    termDates.orders = {{"T", "yearday", true}, {"T", "trkuniq", false}, {"T", "ddate", true}};

    BeginQueryTable(termDates.displayName, XString(), false);
    DeclareQuery(termDates);
    ODBCField* day = DeclaredField(0);
    ODBCField* termNumber = DeclaredField(1);
    OpenLookupTable();
    LookupStore* store = stores[lut.store];
    DeleteStringPairs(store);
    // A term number's date is that of its first row in this order. Most days
    // carry no term number; they make no pair, else a term whose start or end
    // number is missing would find the date of some unnumbered day.
    ReadPairs read;
    XString previous;
    for (bool more = GetFirstRecord(); more; more = GetNextRecord()) {
        const XString term = GetFieldString(termNumber);
        if (term.Length() > 0 && term != previous)
            read.emplace_back(new StringPair(term, GetFieldDate(day).Format(dateFormat)));
        previous = term;
    }
    FillStore(store, read, Keep::kFirstRead);
    EndQueryTable();
}

// ---- Converters ------------------------------------------------------------------

XString ExpEngine::LookupCurrent(Store store)
{
    const XString key = GetText();
    const StringPair* pair = FindInStore(store, key);
    return pair != nullptr ? pair->value : key;
}

XString ExpEngine::LookupField(Store store, ODBCField* field)
{
    XString text = GetFieldString(field);
    const StringPair* pair = FindInStore(store, text);
    if (pair != nullptr) return pair->value;
    text.Trim();
    text.Replace('\t', ' ').Replace('\r', ' ').Replace('\n', ' ');
    return text;
}

namespace {
ODBCField* currentField(const OutputColumn* column)
{
    return column == nullptr ? nullptr : dynamic_cast<ODBCField*>(column->GetField());
}
}  // namespace

XString ExpEngine::LookupGender() { return LookupCurrent(kGender); }
XString ExpEngine::LookupEthnic() { return LookupCurrent(kEthnic); }
XString ExpEngine::LookupLanguage() { return LookupCurrent(kLanguage); }
XString ExpEngine::LookupGradeLevel() { return LookupCurrent(kGradeLevel); }
XString ExpEngine::LookupCitizenship() { return LookupCurrent(kCitizenship); }
XString ExpEngine::LookupCountry() { return LookupCurrent(kCountry); }
XString ExpEngine::LookupInfoRel() { return LookupCurrent(kInfoRel); }
XString ExpEngine::LookupMaritalStatus() { return LookupCurrent(kMaritalStatus); }
XString ExpEngine::LookupContactType() { return LookupCurrent(kContactType); }
XString ExpEngine::LookupRelate() { return LookupCurrent(kRelate); }
XString ExpEngine::LookupPhoneType() { return LookupCurrent(kPhoneType); }
XString ExpEngine::LookupDepartment() { return LookupCurrent(kDepartment); }
XString ExpEngine::LookupEduLvl() { return LookupCurrent(kEduLvl); }
XString ExpEngine::LookupJob() { return LookupCurrent(kJob); }
XString ExpEngine::LookupSupervise() { return LookupCurrent(kSupervise); }
XString ExpEngine::LookupBarUnit() { return LookupCurrent(kBarUnit); }

XString ExpEngine::LookupHealthCodeOfField(ODBCField* field) { return LookupField(kHealthCode, field); }
XString ExpEngine::LookupHealthTreatOfField(ODBCField* field) { return LookupField(kHealthTreat, field); }
XString ExpEngine::LookupHealthServiceOfField(ODBCField* field) { return LookupField(kHealthService, field); }
XString ExpEngine::LookupImmunizationTypeOfField(ODBCField* field) { return LookupField(kImmunizationType, field); }
XString ExpEngine::LookupSchoolLocationOfField(ODBCField* field) { return LookupField(kSchoolLocation, field); }
XString ExpEngine::LookupBehaviorOfField(ODBCField* field) { return LookupField(kBehavior, field); }
XString ExpEngine::LookupBehaviorActionOfField(ODBCField* field) { return LookupField(kBehaviorAction, field); }
XString ExpEngine::LookupInvolvementOfField(ODBCField* field) { return LookupField(kInvolvement, field); }

XString ExpEngine::LookupHealthCode() { return LookupHealthCodeOfField(currentField(GetCurrentColumn())); }
XString ExpEngine::LookupHealthService() { return LookupHealthServiceOfField(currentField(GetCurrentColumn())); }
XString ExpEngine::LookupImmunizationType()
{
    return LookupImmunizationTypeOfField(currentField(GetCurrentColumn()));
}
XString ExpEngine::LookupSchoolLocation() { return LookupSchoolLocationOfField(currentField(GetCurrentColumn())); }
XString ExpEngine::LookupBehavior() { return LookupBehaviorOfField(currentField(GetCurrentColumn())); }
XString ExpEngine::LookupBehaviorAction() { return LookupBehaviorActionOfField(currentField(GetCurrentColumn())); }
XString ExpEngine::LookupInvolvement() { return LookupInvolvementOfField(currentField(GetCurrentColumn())); }

XString ExpEngine::TermStartDate()
{
    const XString key = GetText();
    const StringPair* pair = FindInStore(kTermDate, key);
    return pair != nullptr ? pair->value : key;
}

XString ExpEngine::TermEndDate()
{
    const XString key = GetText();
    const StringPair* pair = FindInStore(kTermDate, key);
    if (pair == nullptr) return key;
    XDate last(dateFormat.CStr(), pair->value.CStr());
    if (last.IsNull()) return pair->value;  // a calendar row without a date: nothing to count back from
    last.Subtract(0, 0, 1);
    return last.Format(dateFormat);
}

XString ExpEngine::HealthHistoryTypeRef()
{
    return LookupHealthCode() + " " + LookupHealthTreatOfField(healthTreatmentField);
}
