// The staff data sets: demographics, phones, contacts and their phones. Each
// selects the staff of the run's school with ExpEngine::StaffSelectionRule: a
// status row (facstat) of a track of the school row's code and year, with an
// entry date, and a leave date that is empty or not before the cut-off (today
// without one). Every qualifying status row gives its own lines.
//
// The staff key is not the same column everywhere: the staff file names the
// member by facdemo's facuniq (and carries funiq beside it), the phone and
// contact files by the funiq of their link tables, as the host's import maps
// them.
#include "ExpEngine.h"

void ExpEngine::ExportStaffDemographics()
{
    DataSetDefinition staff;
    staff.displayName = "Staff Demographics";
    staff.fileName = "Staff.grt";
    staff.tables = {{"F", "facdemo"}, {"E", "facstat"}, {"C", "track"}, {"SCH", "school"}};
    staff.columns = WithRuleColumns({
        Column("StaffKey", "F", "facuniq", &ExpEngine::GetText, true).As(FieldRole::Key),
        Column("funiq", "F", "funiq", &ExpEngine::GetText, true),
        Column("StaffNum", "F", "ident", &ExpEngine::GetText, false),
        Column("StaffSalutation", "F", "title", &ExpEngine::GetText, false),
        Column("StaffFirstName", "F", "firstname", &ExpEngine::GetText, false),
        Column("StaffMidName", "F", "middlename", &ExpEngine::GetText, false),
        Column("StaffLastName", "F", "lastname", &ExpEngine::GetText, false),
        Column("StaffSex", "F", "genderc", &ExpEngine::LookupGender, false),
        Column("StaffEthnicity", "F", "ethnicc", &ExpEngine::LookupEthnic, false),
        Column("StaffBirthDate", "F", "birthdate", &ExpEngine::GetDate, false),
        Column("StaffEnterDate", "E", "edate", &ExpEngine::GetDate, false),
        Column("StaffLeaveDate", "E", "xdate", &ExpEngine::GetDate, false),
        CustomColumn("StaffEduLvl", "F", "edulvlc", &ExpEngine::LookupEduLvl, false,
                     "EduLvl", "Edu Lvl", "#customschoolfield", "noformat"),
        CustomColumn("StaffBarUnit", "F", "barunitc", &ExpEngine::LookupBarUnit, false,
                     "BarUnit", "Bar Unit", "#customschoolfield", "noformat"),
        Column("StaffPosition", "E", "jobc", &ExpEngine::LookupJob, false),
        CustomColumn("StaffSupervise", "E", "sprvisec", &ExpEngine::LookupSupervise, false,
                     "Supervise", "Supervise", "#customschoolfield", "noformat"),
        Column("StaffAddress1", "F", "homeaddr1", &ExpEngine::GetText, false),
        Column("StaffAddress2", "F", "homeaddr2", &ExpEngine::GetText, false),
        Column("StaffCity", "F", "homecity", &ExpEngine::GetText, false),
        Column("StaffState", "F", "homestate", &ExpEngine::GetText, false),
        Column("StaffZip", "F", "homezip", &ExpEngine::GetText, false),
        CustomColumn("StaffAddrVerif", "F", "addrverif", &ExpEngine::GetText, false,
                     "AddrVerif", "Addr Verif", "#customcomfield", "noformat"),
        CustomColumn("StaffAddrUnlist", "F", "unlistaddr", &ExpEngine::GetText, false,
                     "AddrUnlist", "Addr Unlist", "#customcomfield", "noformat"),
        Column("StaffMailAddress1", "F", "mailaddr1", &ExpEngine::GetText, false),
        Column("StaffMailAddress2", "F", "mailaddr2", &ExpEngine::GetText, false),
        Column("StaffMailCity", "F", "mailcity", &ExpEngine::GetText, false),
        Column("StaffMailState", "F", "mailstate", &ExpEngine::GetText, false),
        Column("StaffMailZip", "F", "mailzip", &ExpEngine::GetText, false),
        CustomColumn("StaffEmail", "F", "emailaddr", &ExpEngine::GetText, false,
                     "Email", "Email", "#customcomfield", "email"),
        CustomColumn("StaffURL", "F", "url", &ExpEngine::GetText, false,
                     "URL", "URL", "#customcomfield", "noformat"),
        CustomColumn("StaffCitizen", "F", "citizenc", &ExpEngine::LookupCitizenship, false,
                     "Citizen", "Citizenship", "#custombasicfield", "noformat"),
        CustomColumn("StaffCountryOrigin", "F", "countryc", &ExpEngine::LookupCountry, false,
                     "CountryOrigin", "Country Origin", "#customcomfield", "noformat"),
        CustomColumn("StaffMarital", "F", "maritalc", &ExpEngine::LookupMaritalStatus, false,
                     "Marital", "Marital", "#custombasicfield", "noformat"),
        Column("StaffNote", "F", "stunotes", &ExpEngine::GetTextOneLine, false),
        Column("StaffCalRef", "E", "trkuniq", &ExpEngine::GetText, false),
    });
    staff.conditions = StaffSelectionRule();
    ExportDataSet(staff);
}

void ExpEngine::ExportStaffPhone()
{
    DataSetDefinition phones;
    phones.displayName = "Staff Phone";
    phones.fileName = "StaffPhones.grt";
    phones.tables = {{"FP", "facphone"}, {"P", "phones"}, {"E", "facstat"}, {"C", "track"}, {"SCH", "school"}};
    // The extension is declared after the number it belongs to; its field is
    // kept when it is declared, before any row is read.
    phones.columns = WithRuleColumns({
        Column("StaffKey", "FP", "funiq", &ExpEngine::GetText, true).As(FieldRole::Key),
        Column("StaffComKind", "P", "phntypec", &ExpEngine::LookupPhoneType, false),
        Column("StaffComValue", "P", "phnnumber", &ExpEngine::PhoneWithExtension, false),
        HiddenColumn("FP", "phnextn", false).As(FieldRole::PhoneExtension),
        Column("StaffComValType", "P", "phnnumber", &ExpEngine::ConstPhone, false),
    });
    StaffForm form;
    form.staffAlias = "FP";
    form.afterSchool = {Join("FP", "phnnumber", "P", "phnnumber")};
    phones.conditions = StaffSelectionRule(form);
    ExportDataSet(phones);
}

void ExpEngine::ExportStaffContacts()
{
    DataSetDefinition contacts;
    contacts.displayName = "Staff Contacts";
    contacts.fileName = "StaffCon.grt";
    contacts.tables = {{"FC", "faccon"}, {"CON", "contacts"}, {"E", "facstat"}, {"C", "track"}, {"SCH", "school"}};
    std::vector<DataSetColumn> columns{
        Column("ConStaffRef", "FC", "funiq", &ExpEngine::GetText, true).As(FieldRole::Key),
        Column("ConKey", "CON", "conuniq", &ExpEngine::GetText, true),
        Column("ConType", "FC", "contypec", &ExpEngine::LookupContactType, false),
        Column("ConRelationship", "FC", "relatec", &ExpEngine::LookupRelate, false),
    };
    const std::vector<DataSetColumn> person = ContactPersonColumns();
    columns.insert(columns.end(), person.begin(), person.end());
    contacts.columns = WithRuleColumns(std::move(columns));
    StaffForm form;
    form.staffAlias = "FC";
    form.afterSchool = {Join("FC", "conuniq", "CON", "conuniq")};
    contacts.conditions = StaffSelectionRule(form);
    ExportDataSet(contacts);
}

void ExpEngine::ExportStaffContactPhone()
{
    DataSetDefinition phones;
    phones.displayName = "Staff Contact Phone";
    phones.fileName = "StaffConPhone.grt";
    phones.tables = {{"FC", "faccon"},   {"CPHN", "conphone"}, {"P", "phones"},
                     {"E", "facstat"},   {"C", "track"},       {"SCH", "school"}};
    // The contact key comes from the link table here; the joins make it equal
    // to the contacts table's key that the contacts file carries.
    phones.columns = WithRuleColumns({
        Column("ConStaffRef", "FC", "funiq", &ExpEngine::GetText, true).As(FieldRole::Key),
        Column("ConKey", "FC", "conuniq", &ExpEngine::GetText, true),
        Column("ConComKind", "P", "phntypec", &ExpEngine::LookupPhoneType, false),
        Column("ConComValue", "P", "phnnumber", &ExpEngine::PhoneWithExtension, false),
        HiddenColumn("CPHN", "phnextn", false).As(FieldRole::PhoneExtension),
        Column("ConComValType", "P", "phnnumber", &ExpEngine::ConstPhone, false),
    });
    StaffForm form;
    form.staffAlias = "FC";
    form.afterSchool = {Join("FC", "conuniq", "CPHN", "conuniq"), Join("CPHN", "phnnumber", "P", "phnnumber")};
    phones.conditions = StaffSelectionRule(form);
    ExportDataSet(phones);
}
