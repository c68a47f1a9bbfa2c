// The published ADO enumeration values and COM result codes that the data-access
// layer passes to and reads from the ADO stand-in. The numbers are ADO's and
// COM's own, so code written against ADO reads the same here.
#pragma once

#include <cstdint>

namespace ado {

// A COM result code: negative (top bit set) for a failure.
using HRESULT = int32_t;

constexpr HRESULT MakeHResult(uint32_t bits) { return static_cast<HRESULT>(bits); }

constexpr HRESULT S_OK = 0;
constexpr HRESULT E_FAIL = MakeHResult(0x80004005u);
constexpr HRESULT E_UNEXPECTED = MakeHResult(0x8000FFFFu);
constexpr HRESULT E_OUTOFMEMORY = MakeHResult(0x8007000Eu);
// OLE DB errors, in the range that COM reports as "IDispatch error #n".
constexpr HRESULT DB_E_CANTCONVERTVALUE = MakeHResult(0x80040E07u);
constexpr HRESULT DB_E_ERRORSINCOMMAND = MakeHResult(0x80040E14u);
constexpr HRESULT DB_E_ERRORSOCCURRED = MakeHResult(0x80040E21u);
constexpr HRESULT DB_E_ABORTLIMITREACHED = MakeHResult(0x80040E31u);
constexpr HRESULT DB_E_NOTABLE = MakeHResult(0x80040E37u);
constexpr HRESULT DB_SEC_E_AUTH_FAILED = MakeHResult(0x80040E4Du);
constexpr HRESULT DB_E_DATAOVERFLOW = MakeHResult(0x80040E57u);
constexpr HRESULT DB_E_BADINITSTRING = MakeHResult(0x80040E73u);

// ErrorValueEnum: the errors ADO raises itself, reported as 0x800A0000 + number.
enum ErrorValue : int32_t {
  adErrInvalidArgument = 3001,
  adErrNoCurrentRecord = 3021,
  adErrIllegalOperation = 3219,
  adErrItemNotFound = 3265,
  adErrObjectClosed = 3704,
  adErrObjectOpen = 3705,
  adErrInvalidConnection = 3709,
};
constexpr HRESULT HResultOf(ErrorValue e) { return MakeHResult(0x800A0000u + static_cast<uint32_t>(e)); }

enum ObjectState : int32_t { adStateClosed = 0, adStateOpen = 1 };

enum ConnectMode : int32_t { adModeUnknown = 0, adModeRead = 1, adModeWrite = 2, adModeReadWrite = 3 };

enum CursorLocation : int32_t { adUseServer = 2, adUseClient = 3 };

enum CursorType : int32_t {
  adOpenUnspecified = -1,
  adOpenForwardOnly = 0,
  adOpenKeyset = 1,
  adOpenDynamic = 2,
  adOpenStatic = 3,
};

enum LockType : int32_t { adLockUnspecified = -1, adLockReadOnly = 1 };

enum CommandType : int32_t { adCmdUnspecified = -1, adCmdText = 1, adCmdUnknown = 8 };

// DataTypeEnum: what Field::GetType reports.
enum DataType : int32_t {
  adEmpty = 0,
  adSmallInt = 2,
  adInteger = 3,
  adSingle = 4,
  adDouble = 5,
  adCurrency = 6,
  adDate = 7,
  adBSTR = 8,
  adIDispatch = 9,
  adError = 10,
  adBoolean = 11,
  adVariant = 12,
  adIUnknown = 13,
  adDecimal = 14,
  adTinyInt = 16,
  adUnsignedTinyInt = 17,
  adUnsignedSmallInt = 18,
  adUnsignedInt = 19,
  adBigInt = 20,
  adUnsignedBigInt = 21,
  adFileTime = 64,
  adGUID = 72,
  adBinary = 128,
  adChar = 129,
  adWChar = 130,
  adNumeric = 131,
  adUserDefined = 132,
  adDBDate = 133,
  adDBTime = 134,
  adDBTimeStamp = 135,
  adChapter = 136,
  adPropVariant = 138,
  adVarNumeric = 139,
  adVarChar = 200,
  adLongVarChar = 201,
  adVarWChar = 202,
  adLongVarWChar = 203,
  adVarBinary = 204,
  adLongVarBinary = 205,
  adArray = 0x2000,
};

// FieldAttributeEnum bits of Field::GetAttributes.
enum FieldAttribute : int32_t {
  adFldFixed = 0x10,
  adFldIsNullable = 0x20,
  adFldMayBeNull = 0x40,
  adFldLong = 0x80,
};

// FieldStatusEnum. Field::GetStatus sets only adFieldOK, adFieldCantConvertValue
// and adFieldDataOverflow; the others are ADO's, for code that names them.
enum FieldStatus : int32_t {
  adFieldOK = 0,
  adFieldCantConvertValue = 2,
  adFieldIsNull = 3,
  adFieldTruncated = 4,
  adFieldSignMismatch = 5,
  adFieldDataOverflow = 6,
  adFieldCantCreate = 7,
  adFieldUnavailable = 8,
  adFieldPermissionDenied = 9,
  adFieldIntegrityViolation = 10,
  adFieldSchemaViolation = 11,
  adFieldBadStatus = 12,
  adFieldDefault = 13,
  adFieldIgnore = 15,
  adFieldDoesNotExist = 16,
  adFieldInvalidURL = 17,
  adFieldResourceLocked = 18,
  adFieldResourceExists = 19,
  adFieldCannotComplete = 20,
  adFieldVolumeNotFound = 21,
  adFieldOutOfSpace = 22,
  adFieldCannotDeleteSource = 23,
  adFieldReadOnly = 24,
  adFieldResourceOutOfScope = 25,
  adFieldAlreadyExists = 26,
  adFieldPendingInsert = 0x10000,
  adFieldPendingDelete = 0x20000,
  adFieldPendingChange = 0x40000,
  adFieldPendingUnknown = 0x80000,
  adFieldPendingUnknownDelete = 0x100000,
};

}  // namespace ado
