// Typed reads of the fields of the current record and the translation of ADO
// values into text and integers.
#include "ODBCDataAccess.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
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
    throw XException((XString("The value ") + value + " does not fit a 32-bit integer.").CStr(), 0);
}

int CheckedInt(int64_t value) {
    if (value < INT_MIN || value > INT_MAX) NoInt(XString(value));
    return static_cast<int>(value);
}

// A fraction is dropped toward zero, and the range is that of what is left:
// 2147483647.5 reads as 2147483647, -2147483648.9 as -2147483648.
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

// A whole decimal with all its digits (a double would write numeric
// 9223372036854775807 as ...808); one with a fraction to four decimals.
XString DecimalWriting(const ado::Decimal& value) {
    unsigned __int128 magnitude = (static_cast<unsigned __int128>(value.hi32) << 64) | value.lo64;
    unsigned __int128 scale = 1;
    for (int i = 0; i < value.scale; ++i) scale *= 10;
    if (magnitude % scale != 0) return RealText(DecimalValue(value));
    ado::Decimal whole = value;
    magnitude /= scale;
    whole.scale = 0;
    whole.hi32 = static_cast<uint32_t>(magnitude >> 64);
    whole.lo64 = static_cast<uint64_t>(magnitude);
    if (magnitude == 0) whole.sign = 0;
    return DecimalText(whole);
}

// A decimal toward zero on its exact digits: a double would make
// 2147483647.9999999999 the 2147483648 it does not reach.
int DecimalInt(const ado::Decimal& value) {
    unsigned __int128 magnitude = (static_cast<unsigned __int128>(value.hi32) << 64) | value.lo64;
    for (int i = 0; i < value.scale; ++i) magnitude /= 10;
    const bool negative = (value.sign & ado::Decimal::DECIMAL_NEG) != 0;
    if (magnitude > (negative ? 2147483648u : 2147483647u)) NoInt(DecimalText(value));
    return negative ? static_cast<int>(-static_cast<int64_t>(magnitude)) : static_cast<int>(magnitude);
}

// Text read as an int: blanks around it are ignored and a sign is honoured;
// a fraction is dropped as a real's is and an exponent applies (" -12.7 " is
// -12, "1e3" 1000). Empty or blank text is 0, as it always read. Text that is
// no number is never made one ("12a" is not 12): the read fails, as one out of
// the range does.
int TextInt(const XString& text) {
    const std::string all(text.CStr(), text.Length());
    size_t i = 0, n = all.size();
    const auto blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    while (i < n && blank(all[i])) ++i;
    while (n > i && blank(all[n - 1])) --n;
    if (i == n) return 0;
    const XString shown(all.substr(i, n - i).c_str());
    const auto notANumber = [&text]() {
        throw XException((XString("The value \"") + text + "\" is not a number.").CStr(), 0);
    };
    bool negative = false;
    if (all[i] == '+' || all[i] == '-') negative = all[i++] == '-';
    std::string digits;  // before and after the point
    size_t whole = 0;    // how many are before it
    for (; i < n && digit(all[i]); ++i) digits += all[i];
    whole = digits.size();
    if (i < n && all[i] == '.')
        for (++i; i < n && digit(all[i]); ++i) digits += all[i];
    if (digits.empty()) notANumber();
    long long exponent = 0;
    if (i < n && (all[i] == 'e' || all[i] == 'E')) {
        ++i;
        bool negativeExponent = false;
        if (i < n && (all[i] == '+' || all[i] == '-')) negativeExponent = all[i++] == '-';
        if (i == n || !digit(all[i])) notANumber();
        for (; i < n && digit(all[i]); ++i)
            if (exponent < 1000000) exponent = exponent * 10 + (all[i] - '0');
        if (negativeExponent) exponent = -exponent;
    }
    if (i != n) notANumber();
    // The digits before the point once the exponent has moved it; zeros past
    // the last digit.
    const long long count = static_cast<long long>(whole) + exponent;
    unsigned long long magnitude = 0;
    for (long long k = 0; k < count; ++k) {
        const unsigned d = k < static_cast<long long>(digits.size()) ? static_cast<unsigned>(digits[k] - '0') : 0;
        if (magnitude == 0 && d == 0) {
            if (k >= static_cast<long long>(digits.size())) break;  // nothing but zeros
            continue;
        }
        magnitude = magnitude * 10 + d;
        if (magnitude > 2147483648ull) NoInt(shown);
    }
    if (magnitude > (negative ? 2147483648ull : 2147483647ull)) NoInt(shown);
    return negative ? static_cast<int>(-static_cast<long long>(magnitude)) : static_cast<int>(magnitude);
}

ODBCField* AsODBCField(DataAccessField* field) { return dynamic_cast<ODBCField*>(field); }

// A value that cannot be read fails the data set, which says where: its name,
// the column and why.
XException InField(const XString& table, const ODBCField& field, const XException& failure) {
    const XString where = (table.Length() > 0 ? table + ", " : XString()) + "column " + field.name + ": ";
    return XException((where + failure.what()).CStr(), failure.Code());
}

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
        case ado::VT_DECIMAL: text = DecimalWriting(value.decVal); break;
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
        case ado::VT_DECIMAL: result = DecimalInt(value.decVal); break;
        case ado::VT_BOOL: result = value.boolVal != 0 ? 1 : 0; break;
        case ado::VT_BSTR: result = TextInt(FromAdoText(value.bstrVal)); break;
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
        throw InField(currentTableName, *odbcField, MakeFieldException(e, adoField));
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
    try {
        return TranslateInt(adoField.GetValue());
    } catch (const ado::ComError& e) {
        throw InField(currentTableName, *odbcField, MakeFieldException(e, adoField));
    } catch (const XException& e) {
        throw InField(currentTableName, *odbcField, e);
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
