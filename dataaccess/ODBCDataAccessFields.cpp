// Typed reads of the fields of the current record and the translation of ADO
// values into text and integers.
#include "ODBCDataAccess.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "AdoText.h"
#include "XDateTime.h"
#include "ado/AdoTypes.h"
#include "ado/Fields.h"

namespace {

double DecimalValue(const ado::Decimal& value) {
    double magnitude = static_cast<double>(value.hi32) * 18446744073709551616.0 + static_cast<double>(value.lo64);
    magnitude /= std::pow(10.0, value.scale);
    return (value.sign & ado::Decimal::DECIMAL_NEG) != 0 ? -magnitude : magnitude;
}

// Four decimals, then no trailing zeros and no trailing point.
XString RealText(double value) {
    XString text;
    text.Format(400, "%.4f", value);
    if (text.Find('.') < text.Length()) {
        text.TrimRight("0");
        text.TrimRight(".");
    }
    return text;
}

// A value read as an int that does not fit one is never wrapped or cut at the
// end of the range: the read fails, quoting the value exactly.
[[noreturn]] void NoInt(const XString& value) {
    XThrow(0, "The value %s does not fit a 32-bit integer.", value.CStr());
}

int CheckedInt(int64_t value) {
    if (value < INT_MIN || value > INT_MAX) NoInt(XString(value));
    return static_cast<int>(value);
}

// Toward zero.
int Truncated(double value, const XString& text) {
    if (std::isnan(value)) return 0;
    if (!(value > -2147483649.0 && value < 2147483648.0)) NoInt(text);
    return static_cast<int>(value);
}

// The exact digits of a DECIMAL, its point and scale kept.
XString DecimalText(const ado::Decimal& value) {
    unsigned __int128 magnitude = (static_cast<unsigned __int128>(value.hi32) << 64) | value.lo64;
    std::string digits;
    do {
        digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(magnitude % 10)));
        magnitude /= 10;
    } while (magnitude != 0);
    if (digits.size() <= value.scale) digits.insert(0, value.scale + 1 - digits.size(), '0');
    if (value.scale > 0) digits.insert(digits.size() - value.scale, ".");
    if ((value.sign & ado::Decimal::DECIMAL_NEG) != 0) digits.insert(0, "-");
    return XString(digits.c_str());
}

int DigitsValue(const XString& text) {
    if (text.Length() == 0) return 0;
    errno = 0;
    const long long value = std::strtoll(text.CStr(), nullptr, 10);
    if (errno == ERANGE || value > INT_MAX) NoInt(text);
    return static_cast<int>(value);
}

ODBCField* AsODBCField(DataAccessField* field) { return dynamic_cast<ODBCField*>(field); }

}  // namespace

ado::Field ODBCDataAccess::GetAdoField(ODBCField* field) {
    if (!recordset)
        throw ado::ComError(ado::HResultOf(ado::adErrObjectClosed), u"ADODB.Recordset",
                            u"Operation is not allowed when the object is closed.");
    return recordset->GetFields().GetItem(ado::Variant::I2(static_cast<int16_t>(field->columnIndex)));
}

XString ODBCDataAccess::TranslateText(ado::Variant value) {
    XString text;
    switch (value.vt) {
        case ado::VT_I2: text = XString(static_cast<int>(value.iVal)); break;
        case ado::VT_I4: text = XString(static_cast<int>(value.lVal)); break;
        case ado::VT_INT: text = XString(static_cast<int>(value.intVal)); break;
        case ado::VT_I8: text = XString(static_cast<int64_t>(value.llVal)); break;
        case ado::VT_UI1: text = XString(static_cast<int>(value.bVal)); break;
        case ado::VT_UI2: text = XString(static_cast<int>(value.uiVal)); break;
        case ado::VT_UI4: text = XString(static_cast<int64_t>(value.ulVal)); break;
        case ado::VT_UI8: text.Format(24, "%llu", static_cast<unsigned long long>(value.ullVal)); break;
        case ado::VT_R4: text = RealText(value.fltVal); break;
        case ado::VT_R8: text = RealText(value.dblVal); break;
        case ado::VT_DECIMAL: text = RealText(DecimalValue(value.decVal)); break;
        case ado::VT_DATE: text = XDateTime().FromOleDate(value.date).Format("YYYY/MM/DD HH:NN:SS"); break;
        case ado::VT_BSTR: text = FromAdoText(value.bstrVal); break;
        case ado::VT_BOOL: text = value.boolVal != 0 ? "True" : "False"; break;
        default: break;  // empty, NULL, currency, VT_I1, arrays
    }
    value.Clear();
    return text;
}

int ODBCDataAccess::TranslateInt(ado::Variant value) {
    int result = 0;
    switch (value.vt) {
        case ado::VT_I1: result = value.cVal; break;
        case ado::VT_I2: result = value.iVal; break;
        case ado::VT_UI1: result = value.bVal; break;
        case ado::VT_UI2: result = value.uiVal; break;
        case ado::VT_I4: result = value.lVal; break;
        case ado::VT_INT: result = value.intVal; break;
        case ado::VT_UI4: result = CheckedInt(value.ulVal); break;
        case ado::VT_I8: result = CheckedInt(value.llVal); break;
        case ado::VT_UI8:
            if (value.ullVal > static_cast<uint64_t>(INT_MAX)) {
                XString text;
                text.Format(24, "%llu", static_cast<unsigned long long>(value.ullVal));
                NoInt(text);
            }
            result = static_cast<int>(value.ullVal);
            break;
        case ado::VT_R4: result = Truncated(value.fltVal, RealText(value.fltVal)); break;
        case ado::VT_R8: result = Truncated(value.dblVal, RealText(value.dblVal)); break;
        case ado::VT_DECIMAL: result = Truncated(DecimalValue(value.decVal), DecimalText(value.decVal)); break;
        case ado::VT_BOOL: result = value.boolVal != 0 ? 1 : 0; break;
        case ado::VT_BSTR: {
            XString text = FromAdoText(value.bstrVal);
            result = text.IsDigits() ? DigitsValue(text) : 0;
            break;
        }
        default: break;  // currency, empty, NULL, dates, arrays
    }
    value.Clear();
    return result;
}

XString ODBCDataAccess::GetFieldRawString(DataAccessField* field) {
    ODBCField* odbcField = AsODBCField(field);
    if (odbcField == nullptr) return XString();
    ado::Field adoField = GetAdoField(odbcField);
    try {
        return TranslateText(adoField.GetValue());
    } catch (const ado::ComError& e) {
        throw MakeFieldException(e, adoField);
    }
}

XString ODBCDataAccess::GetFieldString(DataAccessField* field) {
    XString text = GetFieldRawString(field);
    text.Trim();
    text.RemoveChars("\t");
    return text;
}

XDate ODBCDataAccess::GetFieldDate(DataAccessField* field) {
    ODBCField* odbcField = AsODBCField(field);
    if (odbcField == nullptr) return XDate();
    ado::Field adoField = GetAdoField(odbcField);
    try {
        ado::Variant value = adoField.GetValue();
        if (value.vt != ado::VT_DATE) return XDate();
        return XDate().FromOleDate(value.date);
    } catch (const ado::ComError& e) {
        if (adoField.GetStatus() == ado::adFieldDataOverflow) return XDate();
        throw MakeFieldException(e, adoField);
    }
}

XString ODBCDataAccess::DateOutsideCalendar(DataAccessField* field) {
    ODBCField* odbcField = AsODBCField(field);
    if (odbcField == nullptr) return XString();
    ado::Field adoField = GetAdoField(odbcField);
    if (adoField.GetStatus() != ado::adFieldDataOverflow) return XString();
    const int32_t type = adoField.GetType();
    if (type != ado::adDBDate && type != ado::adDBTimeStamp && type != ado::adDate) return XString();
    try {
        adoField.GetValue();
    } catch (const ado::ComError& e) {
        return FromAdoText(e.Description());
    }
    return XString();
}

bool ODBCDataAccess::FieldPassesByteLimit(DataAccessField* field) {
    ODBCField* odbcField = AsODBCField(field);
    return odbcField != nullptr && GetAdoField(odbcField).GetStatus() == ado::adFieldTruncated;
}

int ODBCDataAccess::GetFieldInt(DataAccessField* field) {
    ODBCField* odbcField = AsODBCField(field);
    if (odbcField == nullptr) return 0;
    ado::Field adoField = GetAdoField(odbcField);
    // A value that cannot be read as an int fails the data set, which says
    // where: its name, the column and why.
    const XString where =
        (currentTableName.Length() > 0 ? currentTableName + ", " : XString()) + "column " + odbcField->name + ": ";
    try {
        return TranslateInt(adoField.GetValue());
    } catch (const ado::ComError& e) {
        const XException failure = MakeFieldException(e, adoField);
        throw XException((where + failure.what()).CStr(), failure.Code());
    } catch (const XException& e) {
        throw XException((where + e.what()).CStr(), e.Code());
    }
}

XBuffer ODBCDataAccess::GetFieldBytes(DataAccessField* field) {
    const uint32_t kBlock = 50;
    ODBCField* odbcField = AsODBCField(field);
    if (odbcField == nullptr) return XBuffer(kBlock);
    ado::Field adoField = GetAdoField(odbcField);
    if (adoField.GetStatus() == ado::adFieldTruncated) return XBuffer(kBlock);  // over readByteLimit
    try {
        ado::Variant value;
        if ((adoField.GetAttributes() & ado::adFldLong) != 0) {
            try {
                value = adoField.GetChunk(adoField.GetActualSize());
            } catch (...) {
                PutLog(8, XString("Could not read ByteArray Field value from ") + field->GetName());
                return XBuffer(kBlock);
            }
        } else {
            value = adoField.GetValue();
        }
        if ((value.vt & ado::VT_ARRAY) != 0) {
            size_t size = static_cast<size_t>(std::max<int32_t>(adoField.GetActualSize(), 0));
            if (size > value.parray.size()) size = value.parray.size();
            if (size == 0) return XBuffer(kBlock);
            return XBuffer(value.parray.data(), static_cast<uint32_t>(size), kBlock);
        }
        if (value.vt == ado::VT_BSTR) {
            size_t units = static_cast<size_t>(std::max<int32_t>(adoField.GetActualSize(), 0));
            XString text = FromAdoText(value.bstrVal.substr(0, units));
            if (text.Length() == 0) return XBuffer(kBlock);
            return XBuffer(text.CStr(), text.Length(), kBlock);
        }
        return XBuffer(kBlock);  // NULL and whatever is neither bytes nor text
    } catch (const ado::ComError& e) {
        throw MakeFieldException(e, adoField);
    }
}
