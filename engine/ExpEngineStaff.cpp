// The staff data sets: demographics, phones, contacts and their phones. Each
// selects the staff of the run's school with ExpEngine::StaffSelectionRule.
#include "ExpEngine.h"

void ExpEngine::ExportStaffDemographics() { DataSetNotBuilt("Staff Demographics"); }
void ExpEngine::ExportStaffPhone() { DataSetNotBuilt("Staff Phone"); }
void ExpEngine::ExportStaffContacts() { DataSetNotBuilt("Staff Contacts"); }
void ExpEngine::ExportStaffContactPhone() { DataSetNotBuilt("Staff Contact Phone"); }
