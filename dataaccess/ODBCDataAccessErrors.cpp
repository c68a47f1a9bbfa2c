// Error texts of ADO failures.
#include "ODBCDataAccess.h"

#include <cinttypes>

#include "AdoText.h"
#include "ado/AdoTypes.h"
#include "ado/Errors.h"

namespace {

// Maps an ADO field status to its constant name and meaning for MakeFieldException; values with no
// case, such as 1 and 14, give "Undefined field status."
const char* FieldStatusText(int32_t status) {
    switch (status) {
        case 0: return "adFieldOK - OK.";
        case 2: return "adFieldCantConvertValue - The field cannot be retrieved or stored without loss of data.";
        case 3:
            return "adFieldIsNull - The provider returned a VARIANT value of type VT_NULL and that the field is not "
                   "empty.";
        case 4: return "adFieldTruncated - Variable-length data was truncated when reading from the data source.";
        case 5:
            return "adFieldSignMismatch - Data value returned by the provider was signed but the data type of the "
                   "ADO field value was unsigned.";
        case 6:
            return "adFieldDataOverflow - The data returned from the provider overflowed the data type of the "
                   "field.";
        case 7:
            return "adFieldCantCreate - The field could not be added because the provider exceeded a limitation "
                   "(such as the number of fields allowed).";
        case 8:
            return "adFieldUnavailable - The provider could not determine the value when reading from the data "
                   "source. For example, the row was just created, the default value for the column was not "
                   "available, and a new value had not yet been specified.";
        case 9: return "adFieldPermissionDenied - The field cannot be modified because it is defined as read-only.";
        case 10:
            return "adFieldIntegrityViolation - The field cannot be modified because it is a calculated or derived "
                   "entity.";
        case 11: return "adFieldSchemaViolation - The value violated the data source schema constraint for the field.";
        case 12:
            return "adFieldBadStatus - An invalid status value was sent from ADO to the OLE DB provider. Possible "
                   "causes include an OLE DB 1.0 or 1.1 provider, or an improper combination of Value and Status.";
        case 13: return "adFieldDefault - The default value for the field was used when setting data.";
        case 15:
            return "adFieldIgnore - This field was skipped when setting data values in the source. The provider set "
                   "no value.";
        case 16: return "adFieldDoesNotExist - The field specified does not exist.";
        case 17: return "adFieldInvalidURL - The data source URL contains invalid characters.";
        case 18:
            return "adFieldResourceLocked - The provider was unable to perform the operation because the data "
                   "source is locked by one or more other application or process.";
        case 19:
            return "adFieldResourceExists - The provider was unable to perform the operation because an object "
                   "already exists at the destination URL and it is not able to overwrite the object.";
        case 20: return "adFieldCannotComplete - The server of the URL specified by Source could not complete the operation.";
        case 21: return "adFieldVolumeNotFound - The provider is unable to locate the storage volume indicated by the URL.";
        case 22:
            return "adFieldOutOfSpace - The provider is unable to obtain enough storage space to complete a move or "
                   "copy operation.";
        case 23:
            return "adFieldCannotDeleteSource - During a move operation, a tree or subtree was moved to a new "
                   "location, but the source could not be deleted.";
        case 24: return "adFieldReadOnly - The field in the data source is defined as read-only.";
        case 25:
            return "adFieldResourceOutOfScope - A source or destination URL is outside the scope of the current "
                   "record.";
        case 26: return "adFieldAlreadyExists - The specified field already exists.";
        // The pending statuses are single high bits matched exactly, so a status that combines one
        // of them with another bit reads as undefined.
        case 0x10000:
            return "adFieldPendingInsert - The Append operation caused the status to be set. The Field has been "
                   "marked to be added to the Fields collection after the Update method is called.";
        case 0x20000:
            return "adFieldPendingDelete - The Delete operation caused the status to be set. The field has been "
                   "marked for deletion from the Fields collection after the Update method is called.";
        case 0x40000:
            return "adFieldPendingChange - Either the field has been deleted and then re-added, perhaps with a "
                   "different data type, or that the value of the field which previously had a status of adFieldOK "
                   "has changed. The final form of the field will modify the Fields collection after the Update "
                   "method is called.";
        case 0x80000:
            return "adFieldPendingUnknown - The provider cannot determine what operation caused field status to be "
                   "set.";
        case 0x100000:
            return "adFieldPendingUnknownDelete - The provider cannot determine what operation caused field status "
                   "to be set, and that the field will be deleted from the Fields collection after the Update method "
                   "is called.";
        default: return "Undefined field status.";
    }
}

}  // namespace

// A null connection skips the ADO error lines and leaves only the COM line. The text is logged at
// level 8 before it is returned, so each exception built here is also logged when it is made,
// whether or not the caller later shows it.
XString ODBCDataAccess::BuildComErrorText(const std::shared_ptr<ado::Connection>& from, const ado::ComError& error) {
    XString text;
    if (from) {
        const ado::Errors& errors = from->GetErrors();
        // Errors are read by zero-based position, passed as a four-byte integer variant, from the
        // first to GetCount minus one; an empty collection adds no lines.
        for (int32_t i = 0; i < errors.GetCount(); ++i) {
            const ado::Error& item = errors.GetItem(ado::Variant::I4(i));
            XString line;
            // Each error number is printed in lowercase hex without padding, e.g. 0x1F gives "1f",
            // and each line ends with CR LF so the lines stay apart in the log and the message.
            line.Format(1000, "Error number: %" PRIx32 "\t%s\r\n", static_cast<uint32_t>(item.GetNumber()),
                        FromAdoText(item.GetDescription()).CStr());
            text += line;
        }
    }
    XString comLine;
    // Unlike the error lines, the COM code is padded to eight hex digits, e.g. 0x1F gives
    // "0000001f"; the meaning comes from the COM error itself, the source and description from the
    // provider's text.
    comLine.Format(1000, "COM Error Code = %08" PRIx32 ", Code Meaning = %s\r\nSource = %s, Description = %s",
                   static_cast<uint32_t>(error.Error()), error.ErrorMessage().c_str(),
                   FromAdoText(error.Source()).CStr(), FromAdoText(error.Description()).CStr());
    // The COM line has no trailing CR LF, so the text ends with it and MakeFieldException can
    // append the field status on the same line.
    text += comLine;
    PutLog(8, text);
    return text;
}

XException ODBCDataAccess::MakeComException(const ado::ComError& error) {
    // The exception code is 0: the COM code is kept only in the text, whereas MakeFieldException
    // uses the field status as the code.
    return XException(BuildComErrorText(connection, error).CStr(), 0);
}

XException ODBCDataAccess::MakeFieldException(const ado::ComError& error, const ado::Field& field) {
    // The status is read from the field before the message is built; e.g. status 4 appends " Field
    // Status: adFieldTruncated - ..." and gives exception code 4, while an unlisted status such as
    // 14 appends "Undefined field status." and still keeps 14 as the code.
    const int32_t status = field.GetStatus();
    XString text = BuildComErrorText(connection, error) + " Field Status: " + FieldStatusText(status);
    return XException(text.CStr(), static_cast<uint32_t>(status));
}
