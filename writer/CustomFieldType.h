// The keywords of a custom-field definition line: the type keyword tells the
// host where it shows the field, the format hint how it formats the value.
// The data sets pass them to GRXWriter::AddField as they are.
#pragma once

namespace CustomFieldType {

constexpr const char* kBasic = "#custombasicfield";              // the ID tab
constexpr const char* kSchool = "#customschoolfield";            // the School tab
constexpr const char* kContact = "#customcomfield";              // the Contact tab
constexpr const char* kGrade = "#customgradefield";              // a Grade column
constexpr const char* kConductOutcome = "#customcndoutfield";    // the Conduct Outcomes section
constexpr const char* kConductIncident = "#customcndinfield";    // the Conduct Incident section
constexpr const char* kMedical = "#custommedfield";              // the Medical section
constexpr const char* kHidden = "#customhiddenfield";            // shown nowhere

}  // namespace CustomFieldType

namespace CustomFieldFormat {

constexpr const char* kNone = "noformat";
constexpr const char* kEmail = "email";
constexpr const char* kPhone = "phone";

}  // namespace CustomFieldFormat
