// Typed reads of the fixture's column types (through the real driver), the value
// translators on VARIANTs the SQLite driver cannot deliver, the output-column
// converters, and the error texts of failed ADO calls.
#include <gtest/gtest.h>

#include "DataAccessFixture.h"
#include "OutputColumn.h"
#include "XException.h"

using datest::TestAccess;

namespace {

class FieldReadTest : public ::testing::Test {
protected:
    void SetUp() override {
        access.Connect(datest::kConnectionString);
        ODBCTable* v = access.AddODBCTable("vals", "V", true);
        for (const char* column : {"id", "num", "big", "txt", "dt", "bl"}) access.AddField(v, column, true);
        access.AddOrder(access.fields.At(0), false);
        ASSERT_TRUE(access.OpenQuery());
    }

    // Moves to the row with that id.
    void Row(int id) {
        bool more = access.GetFirstRecord();
        while (more && access.GetFieldInt(Field("id")) != id) more = access.GetNextRecord();
        ASSERT_TRUE(more) << id;
    }
    ODBCField* Field(const char* name) {
        for (uint32_t i = 0; i < access.fields.Count(); ++i)
            if (access.fields.At(i)->name == name) return access.fields.At(i);
        return nullptr;
    }
    // A converter's text for the column of that field in the current row.
    XString Convert(XString (DataAccessBase::*converter)(), const char* name) {
        OutputColumn column(Field(name), name, nullptr, 0);
        access.currentColumn = &column;
        XString text = (access.*converter)();
        access.currentColumn = nullptr;
        return text;
    }

    struct Access : TestAccess {
        Access() : TestAccess(1) {}
        using GRXWriter::currentColumn;
    } access;
};

}  // namespace

TEST_F(FieldReadTest, NullReadsAsEmptyZeroAndNullDate) {
    Row(2);
    for (const char* name : {"num", "big", "txt", "dt", "bl"}) {
        SCOPED_TRACE(name);
        EXPECT_STREQ("", access.GetFieldRawString(Field(name)).CStr());
        EXPECT_STREQ("", access.GetFieldString(Field(name)).CStr());
        EXPECT_EQ(0, access.GetFieldInt(Field(name)));
        EXPECT_TRUE(access.GetFieldDate(Field(name)).IsNull());
        EXPECT_EQ(0u, access.GetFieldBytes(Field(name)).Size());
        EXPECT_STREQ("", Convert(&DataAccessBase::GetText, name).CStr());
        EXPECT_STREQ("", Convert(&DataAccessBase::GetDate, name).CStr());
        EXPECT_STREQ("0", Convert(&DataAccessBase::GetInt, name).CStr());
    }
    // A null field reads as nothing.
    EXPECT_STREQ("", access.GetFieldString(nullptr).CStr());
    EXPECT_EQ(0, access.GetFieldInt(nullptr));
    EXPECT_TRUE(access.GetFieldDate(nullptr).IsNull());
    EXPECT_EQ(0u, access.GetFieldBytes(nullptr).Size());
}

TEST_F(FieldReadTest, IntegersTextsDatesAndBytesOfEachColumnType) {
    Row(1);
    EXPECT_STREQ("42", access.GetFieldRawString(Field("num")).CStr());
    EXPECT_STREQ("5000000000", access.GetFieldString(Field("big")).CStr());
    try {
        access.GetFieldInt(Field("big"));
        ADD_FAILURE() << "5000000000 was read as an int";
    } catch (const XException& e) {
        EXPECT_STREQ("column big: The value 5000000000 does not fit a 32-bit integer.", e.what());
    }
    EXPECT_STREQ("  a\r\nb  ", access.GetFieldRawString(Field("txt")).CStr());
    EXPECT_STREQ("a\r\nb", access.GetFieldString(Field("txt")).CStr());
    // The hour is not padded: the time pattern pads only before a letter.
    EXPECT_STREQ("2013/08/26 0:00:00", access.GetFieldRawString(Field("dt")).CStr());
    EXPECT_EQ(XDate().SetYMD(2013, 8, 26), access.GetFieldDate(Field("dt")));
    XBuffer bytes = access.GetFieldBytes(Field("bl"));
    ASSERT_EQ(3u, bytes.Size());
    EXPECT_EQ(0x00, bytes.Data()[0]);
    EXPECT_EQ(0xFF, bytes.Data()[1]);
    EXPECT_EQ(0x10, bytes.Data()[2]);

    Row(3);
    EXPECT_STREQ("2013/10/01 14:05:09", access.GetFieldRawString(Field("dt")).CStr());
    EXPECT_EQ(XDate().SetYMD(2013, 10, 1), access.GetFieldDate(Field("dt")));
    EXPECT_EQ(-5, access.GetFieldInt(Field("num")));

    Row(5);  // Windows-1252 text
    EXPECT_STREQ("Zo\xEB \xC5ngstr\xF6m \x80", access.GetFieldString(Field("txt")).CStr());
    Row(6);
    EXPECT_STREQ("abc", access.GetFieldString(Field("txt")).CStr());
    Row(7);
    EXPECT_EQ(12, access.GetFieldInt(Field("txt")));
    Row(4);
    EXPECT_EQ(0, access.GetFieldInt(Field("txt")));  // "-5" is not digits

    Row(9);  // a BLOB over 8 KB, read whole
    bytes = access.GetFieldBytes(Field("bl"));
    ASSERT_EQ(9000u, bytes.Size());
    EXPECT_EQ(std::string(9000, 'k'), std::string(reinterpret_cast<const char*>(bytes.Data()), bytes.Size()));
}

TEST_F(FieldReadTest, ConvertersOnTheCurrentRow) {
    Row(1);
    EXPECT_STREQ("a  b", Convert(&DataAccessBase::GetText, "txt").CStr());
    EXPECT_STREQ("a  b", Convert(&DataAccessBase::GetTextOneLine, "txt").CStr());
    EXPECT_STREQ("08/26/2013", Convert(&DataAccessBase::GetDate, "dt").CStr());
    EXPECT_STREQ("42", Convert(&DataAccessBase::GetInt, "num").CStr());
    Row(3);
    EXPECT_STREQ("", Convert(&DataAccessBase::GetTextNoZero, "txt").CStr());  // " 0 "
    EXPECT_STREQ("-5", Convert(&DataAccessBase::GetInt, "num").CStr());
    EXPECT_STREQ("10/01/2013", Convert(&DataAccessBase::GetDate, "dt").CStr());
    Row(8);
    EXPECT_STREQ("00", Convert(&DataAccessBase::GetTextNoZero, "txt").CStr());
    Row(4);
    EXPECT_STREQ("-5", Convert(&DataAccessBase::GetTextNoZero, "txt").CStr());
    // Without a current column: empty text, but ConstYes.
    EXPECT_STREQ("", access.GetText().CStr());
    EXPECT_STREQ("", access.GetDate().CStr());
    EXPECT_STREQ("", access.GetInt().CStr());
    EXPECT_STREQ("Yes", access.ConstYes().CStr());
}

// A date before the OLE range: the date read gives the null date; the text read
// fails with the driver's error, the COM error and the field's status, which
// is also the exception's code.
TEST_F(FieldReadTest, AValueThatCannotBeReadFailsWithTheFieldStatus) {
    Row(10);
    EXPECT_TRUE(access.GetFieldDate(Field("dt")).IsNull());
    try {
        access.GetFieldRawString(Field("dt"));
        FAIL() << "a date outside the OLE range was read as text";
    } catch (const XException& e) {
        EXPECT_EQ(6u, e.Code());
        EXPECT_STREQ(
            "Error number: 80040e57\tThe date 0050-01-01 is outside the range of an OLE date.\r\n"
            "COM Error Code = 80040e57, Code Meaning = IDispatch error #3159\r\n"
            "Source = ODBC, Description = The date 0050-01-01 is outside the range of an OLE date. Field Status: "
            "adFieldDataOverflow - The data returned from the provider overflowed the data type of the field.",
            e.what());
    }
    EXPECT_THROW(access.GetFieldInt(Field("dt")), XException);
}

TEST_F(FieldReadTest, TranslatorsOnEveryVariantType) {
    using ado::Variant;
    ado::Decimal price{2, 0, 0, 1250};            // 12.50
    ado::Decimal loss{2, ado::Decimal::DECIMAL_NEG, 0, 725};  // -7.25
    ado::Decimal hundred{2, 0, 0, 10000};         // 100.00
    ado::Decimal zero{2, 0, 0, 0};
    struct Case {
        Variant value;
        const char* text;
        int number;
    };
    const Case cases[] = {
        {Variant(), "", 0},
        {Variant::Null(), "", 0},
        {Variant::I1(-3), "", -3},
        {Variant::I2(-32768), "-32768", -32768},
        {Variant::I4(2147483647), "2147483647", 2147483647},
        {Variant::Int(-9), "-9", -9},
        {Variant::I8(2147483647LL), "2147483647", 2147483647},
        {Variant::I8(-2147483648LL), "-2147483648", INT32_MIN},
        {Variant::UI1(200), "200", 200},
        {Variant::UI2(65535), "65535", 65535},
        {Variant::UI4(2147483647u), "2147483647", 2147483647},
        {Variant::UI8(7), "7", 7},
        {Variant::R4(2.5f), "2.5", 2},
        {Variant::R8(-3.14159), "-3.1416", -3},
        {Variant::R8(100.0), "100", 100},
        {Variant::R8(0.0), "0", 0},
        {Variant::R8(-2147483648.9), "-2147483648.9", INT32_MIN},
        {Variant::Dec(price), "12.5", 12},
        {Variant::Dec(loss), "-7.25", -7},
        {Variant::Dec(hundred), "100", 100},
        {Variant::Dec(zero), "0", 0},
        {Variant::Currency(125000), "", 0},
        {Variant::Date(41548.58691), "2013/10/01 14:05:09", 0},
        {Variant::Bool(true), "True", 1},
        {Variant::Bool(false), "False", 0},
        {Variant::Bstr(u"12"), "12", 12},
        {Variant::Bstr(u"12.5"), "12.5", 0},
        {Variant::Bstr(u" 7"), " 7", 0},
        {Variant::Bstr(u"1e3"), "1e3", 0},
        {Variant::Bstr(u""), "", 0},
        {Variant::Bstr(u"Zo\u00EB \u20AC"), "Zo\xEB \x80", 0},
        {Variant::Bytes({1, 2}), "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_STREQ(c.text, access.TranslateText(c.value).CStr());
        EXPECT_EQ(c.number, access.TranslateInt(c.value));
    }
}

// A value beyond the int range is never wrapped to its low bits or stopped at
// the end of the range: the read fails and quotes the value exactly.
TEST_F(FieldReadTest, AnIntegerReadOfAValueBeyondTheIntRangeFails) {
    using ado::Variant;
    const ado::Decimal below{1, ado::Decimal::DECIMAL_NEG, 0x36, 0x35C9ADC5DE9FFFFFull};  // -99999999999999999999.9
    const struct {
        Variant value;
        const char* shown;
    } cases[] = {
        {Variant::I8(9223372036854775807LL), "9223372036854775807"},
        {Variant::I8(4294967297LL), "4294967297"},
        {Variant::I8(-2147483649LL), "-2147483649"},
        {Variant::UI4(2147483648u), "2147483648"},
        {Variant::UI8(18446744073709551615ull), "18446744073709551615"},
        {Variant::R8(2147483648.0), "2147483648"},
        {Variant::R8(-1e20), "-100000000000000000000"},
        {Variant::R4(3e9f), "3000000000"},
        {Variant::Dec(below), "-99999999999999999999.9"},
        {Variant::Bstr(u"2147483648"), "2147483648"},
        {Variant::Bstr(u"99999999999999999999"), "99999999999999999999"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        try {
            access.TranslateInt(c.value);
            ADD_FAILURE() << "read as an int";
        } catch (const XException& e) {
            EXPECT_EQ(std::string("The value ") + c.shown + " does not fit a 32-bit integer.", e.what());
        }
    }
}

TEST_F(FieldReadTest, ComErrorTexts) {
    access.ClearLog();
    const ado::ComError fail(ado::E_FAIL, u"ADODB.Recordset", u"Something went wrong");
    const std::string alone =
        "COM Error Code = 80004005, Code Meaning = Unspecified error\r\n"
        "Source = ADODB.Recordset, Description = Something went wrong";
    EXPECT_EQ(alone, access.BuildComErrorText(nullptr, fail).CStr());
    EXPECT_EQ(std::vector<std::string>{"8|" + alone + "|"}, access.log);
    // A small code is padded to eight digits; no source or description: empty.
    EXPECT_STREQ("COM Error Code = 00000001, Code Meaning = Unknown error 0x1\r\nSource = , Description = ",
                 access.BuildComErrorText(nullptr, ado::ComError(1, u"", u"")).CStr());
    EXPECT_STREQ("COM Error Code = 800a0bcd, Code Meaning = Unknown error 0x800A0BCD\r\nSource = x, Description = y",
                 access.BuildComErrorText(nullptr, ado::ComError(ado::HResultOf(ado::adErrNoCurrentRecord), u"x", u"y"))
                     .CStr());
    // The connection's errors come first, one line each.
    XException exception = access.MakeComException(fail);
    EXPECT_EQ(0u, exception.Code());
    EXPECT_STREQ(alone.c_str(), exception.what());  // the connection holds no errors
}

// A read without a current record is an ADO error that is not turned into an
// XException: the execution wrapper logs its own text before its generic one.
TEST_F(FieldReadTest, AFieldPastTheResultIsAnAdoError) {
    ODBCField beyond(access.tables.At(0), "nothing", 17);
    Row(1);
    EXPECT_THROW(access.GetFieldString(&beyond), ado::ComError);
    access.CloseQuery();
    EXPECT_THROW(access.GetFieldInt(&beyond), ado::ComError);
}
