/*
 * Turns ADO's own error numbers into the ComError that an ADO call throws, and reads a collection
 * index out of a VARIANT. Raise pairs HResultOf(error), which is 0x800A0000 plus the number, with
 * the text that TextOf picks. For example, adErrObjectClosed (3704) becomes 0x800A0E78 with
 * "Operation is not allowed when the object is closed."
 */
#include "ado/AdoError.h"

#include "ado/ComError.h"

namespace ado {

namespace {

const char16_t* TextOf(ErrorValue error) {
  switch (error) {
    case adErrInvalidArgument:
      return u"Arguments are of the wrong type, are out of acceptable range, or are in conflict with one another.";
    case adErrNoCurrentRecord:
      return u"Either BOF or EOF is True, or the current record has been deleted. Requested operation requires a "
             u"current record.";
    case adErrIllegalOperation: return u"Operation is not allowed in this context.";
    case adErrItemNotFound: return u"Item cannot be found in the collection corresponding to the requested name or ordinal.";
    case adErrObjectClosed: return u"Operation is not allowed when the object is closed.";
    case adErrObjectOpen: return u"Operation is not allowed when the object is open.";
    case adErrInvalidConnection:
      return u"The connection cannot be used to perform this operation. It is either closed or invalid in this context.";
  }
  // A value outside the enumeration gets the empty description, and Raise still throws with its
  // HRESULT.
  return u"";
}

}  // namespace

void AdoError::Raise(ErrorValue error, const char16_t* source) {
  throw ComError(HResultOf(error), source, TextOf(error));
}

// Each listed integer type fits int64_t unchanged, so a VT_UI4 above 2^31 stays positive. Any
// other type leaves ordinal untouched and returns false.
bool AdoError::Ordinal(const Variant& index, int64_t& ordinal) {
  switch (index.vt) {
    case VT_I1: ordinal = index.cVal; return true;
    case VT_UI1: ordinal = index.bVal; return true;
    case VT_I2: ordinal = index.iVal; return true;
    case VT_UI2: ordinal = index.uiVal; return true;
    case VT_I4: ordinal = index.lVal; return true;
    case VT_INT: ordinal = index.intVal; return true;
    case VT_UI4: ordinal = index.ulVal; return true;
    case VT_I8: ordinal = index.llVal; return true;
    default: return false;
  }
}

}  // namespace ado
