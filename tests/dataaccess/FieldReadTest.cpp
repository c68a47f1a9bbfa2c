// Typed reads of the fixture's column types (through the real driver), the value
// translators on VARIANTs the SQLite driver cannot deliver, the output-column
// converters, and the error texts of failed ADO calls.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "DataAccessFixture.h"
#include "OutputColumn.h"
#include "XException.h"

using datest::TestAccess;

namespace {

// Each test connects anew and opens a query on vals over all six columns, ordered by id. Access
// uses options 1.
class FieldReadTest : public ::testing::Test {
protected:
    void SetUp() override {
        access.Connect(datest::kConnectionString);
        // Table alias V. The columns are added in the listed order, so fields.At(0) is id, which
        // AddOrder then uses.
        ODBCTable* v = access.AddODBCTable("vals", "V", true);
        for (const char* column : {"id", "num", "big", "txt", "dt", "bl"}) access.AddField(v, column, true);
        access.AddOrder(access.fields.At(0), false);
        // If the query fails to open, the ASSERT stops the test before any read.
        ASSERT_TRUE(access.OpenQuery());
    }

    // Moves to the row with that id.
    void Row(int id) {
        // Always starts from the first record, so Row can be called for ids in any order, as the
        // tests do (5, 6, 7, then 4). If no row has the id, the loop ends with more false and the
        // assertion names the id.
        bool more = access.GetFirstRecord();
        while (more && access.GetFieldInt(Field("id")) != id) more = access.GetNextRecord();
        ASSERT_TRUE(more) << id;
    }
    // A linear search by field name. An unknown name gives nullptr, which the reads treat as a
    // null field.
    ODBCField* Field(const char* name) {
        for (uint32_t i = 0; i < access.fields.Count(); ++i)
            if (access.fields.At(i)->name == name) return access.fields.At(i);
        return nullptr;
    }
    // A converter's text for the column of that field in the current row.
    XString Convert(XString (DataAccessBase::*converter)(), const char* name) {
        // The converters take their column from access.currentColumn. The pointer is set only for
        // this call and reset before the local column goes out of scope.
        OutputColumn column(Field(name), name, nullptr, 0);
        access.currentColumn = &column;
        XString text = (access.*converter)();
        access.currentColumn = nullptr;
        return text;
    }

    // Exists only to fix options 1 and make currentColumn reachable by the helpers.
    struct Access : TestAccess {
        Access() : TestAccess(1) {}
        using GRXWriter::currentColumn;
    } access;
};

}  // namespace

// Row 2 holds NULL in every column except id.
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
        // On a null value, the GetInt converter writes "0", while GetText and GetDate write empty
        // text.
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
    // The text read writes the full 64-bit value. The int read of the same value throws with a
    // message prefixed by the column name.
    EXPECT_STREQ("5000000000", access.GetFieldString(Field("big")).CStr());
    try {
        access.GetFieldInt(Field("big"));
        ADD_FAILURE() << "5000000000 was read as an int";
    } catch (const XException& e) {
        EXPECT_STREQ("column big: The value 5000000000 does not fit a 32-bit integer.", e.what());
    }
    // The raw read keeps the outer blanks and the CR LF, and the plain string read trims only the
    // ends. The GetText converter then turns CR and LF into one blank each, which gives "a  b".
    EXPECT_STREQ("  a\r\nb  ", access.GetFieldRawString(Field("txt")).CStr());
    EXPECT_STREQ("a\r\nb", access.GetFieldString(Field("txt")).CStr());
    // The hour is not padded: the time pattern pads only before a letter.
    EXPECT_STREQ("2013/08/26 0:00:00", access.GetFieldRawString(Field("dt")).CStr());
    // The date read drops the time part, so midnight compares equal to the bare date.
    EXPECT_EQ(XDate().SetYMD(2013, 8, 26), access.GetFieldDate(Field("dt")));
    XBuffer bytes = access.GetFieldBytes(Field("bl"));
    ASSERT_EQ(3u, bytes.Size());
    EXPECT_EQ(0x00, bytes.Data()[0]);
    EXPECT_EQ(0xFF, bytes.Data()[1]);
    EXPECT_EQ(0x10, bytes.Data()[2]);

    Row(3);
    // A stored time is kept in the raw text, while the date read still gives only the day.
    EXPECT_STREQ("2013/10/01 14:05:09", access.GetFieldRawString(Field("dt")).CStr());
    EXPECT_EQ(XDate().SetYMD(2013, 10, 1), access.GetFieldDate(Field("dt")));
    EXPECT_EQ(-5, access.GetFieldInt(Field("num")));

    Row(5);  // Windows-1252 text
    EXPECT_STREQ("Zo\xEB \xC5ngstr\xF6m \x80", access.GetFieldString(Field("txt")).CStr());
    Row(6);
    // Row 6 stores "  ab", a tab, and "c  ". The read drops the inner tab as well as the outer
    // blanks.
    EXPECT_STREQ("abc", access.GetFieldString(Field("txt")).CStr());
    Row(7);
    // A text column holding digits reads as an int: "12" gives 12, and "-5" in row 4 gives -5.
    EXPECT_EQ(12, access.GetFieldInt(Field("txt")));
    Row(4);
    EXPECT_EQ(-5, access.GetFieldInt(Field("txt")));

    Row(9);  // a BLOB over 8 KB, read whole
    // The buffer from row 1 is replaced whole by the 9000-byte value.
    bytes = access.GetFieldBytes(Field("bl"));
    ASSERT_EQ(9000u, bytes.Size());
    EXPECT_EQ(std::string(9000, 'k'), std::string(reinterpret_cast<const char*>(bytes.Data()), bytes.Size()));
}

TEST_F(FieldReadTest, ConvertersOnTheCurrentRow) {
    Row(1);
    EXPECT_STREQ("a  b", Convert(&DataAccessBase::GetText, "txt").CStr());
    EXPECT_STREQ("a  b", Convert(&DataAccessBase::GetTextOneLine, "txt").CStr());
    // The date converter writes month/day/year, so 2013-08-26 becomes "08/26/2013".
    EXPECT_STREQ("08/26/2013", Convert(&DataAccessBase::GetDate, "dt").CStr());
    EXPECT_STREQ("42", Convert(&DataAccessBase::GetInt, "num").CStr());
    Row(3);
    // As rows 3, 8 and 4 show, only text that trims to exactly "0" is blanked: "00" and "-5" are
    // kept, so the check is on the text and not on its numeric value.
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
// fails naming the column, with the driver's error, the COM error and the
// field's status, which is also the exception's code.
TEST_F(FieldReadTest, AValueThatCannotBeReadFailsWithTheFieldStatus) {
    Row(10);
    EXPECT_TRUE(access.GetFieldDate(Field("dt")).IsNull());
    try {
        access.GetFieldRawString(Field("dt"));
        FAIL() << "a date outside the OLE range was read as text";
    } catch (const XException& e) {
        EXPECT_EQ(6u, e.Code());
        EXPECT_STREQ(
            "column dt: Error number: 80040e57\tThe date 0050-01-01 is outside the range of an OLE date.\r\n"
            "COM Error Code = 80040e57, Code Meaning = IDispatch error #3159\r\n"
            "Source = ODBC, Description = The date 0050-01-01 is outside the range of an OLE date. Field Status: "
            "adFieldDataOverflow - The data returned from the provider overflowed the data type of the field.",
            e.what());
    }
    // The int read of the same out-of-range date fails too.
    EXPECT_THROW(access.GetFieldInt(Field("dt")), XException);
}

// Each case gives the text and int translation of one VARIANT. Some types translate to empty text
// and still have an int: I1(-3) gives "" and -3, and a date gives its text and 0. Doubles are
// written to four decimals, so -3.14159 gives "-3.1416", and ints drop any fraction toward zero,
// so 2.5 gives 2. A decimal's fields are read here as scale, sign, high and low, so price is 1250
// at scale 2, written "12.5" without trailing zeros.
TEST_F(FieldReadTest, TranslatorsOnEveryVariantType) {
    using ado::Variant;
    ado::Decimal price{2, 0, 0, 1250};            // 12.50
    ado::Decimal loss{2, ado::Decimal::DECIMAL_NEG, 0, 725};  // -7.25
    ado::Decimal hundred{2, 0, 0, 10000};         // 100.00
    ado::Decimal zero{2, 0, 0, 0};
    ado::Decimal justBelow{10, 0, 1, 0x2A05F1FFFFFFFFFFull};  // 2147483647.9999999999
    struct Case {
        Variant value;
        const char* text;
        int number;
    };
    // Bools read as "True" or "False" and 1 or 0. Bytes, Currency, empty and Null each give empty
    // text and 0.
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
        {Variant::Dec(justBelow), "2147483648", INT32_MAX},  // the text rounds; the int read does not
        {Variant::Currency(125000), "", 0},
        {Variant::Date(41548.58691), "2013/10/01 14:05:09", 0},
        {Variant::Bool(true), "True", 1},
        {Variant::Bool(false), "False", 0},
        {Variant::Bstr(u"12"), "12", 12},
        {Variant::Bstr(u"12.5"), "12.5", 12},
        {Variant::Bstr(u" 7"), " 7", 7},
        {Variant::Bstr(u"-5"), "-5", -5},
        {Variant::Bstr(u"1e3"), "1e3", 1000},
        {Variant::Bstr(u""), "", 0},
        {Variant::Bytes({1, 2}), "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_STREQ(c.text, access.TranslateText(c.value).CStr());
        // TranslateInt keeps BSTR and int rules together: " 7" keeps its blank in the text but
        // reads as 7, and "1e3" reads as 1000.
        EXPECT_EQ(c.number, access.TranslateInt(c.value));
    }
    // A whole decimal is written with all its digits, beyond what a double holds.
    EXPECT_STREQ("9223372036854775807",
                 access.TranslateText(Variant::Dec(ado::Decimal{0, 0, 0, 9223372036854775807ull})).CStr());
    // A scaled decimal whose value is whole is also written without a fraction.
    EXPECT_STREQ("-9223372036854775807",
                 access.TranslateText(Variant::Dec(ado::Decimal{3, ado::Decimal::DECIMAL_NEG, 0x1F3,
                                                                0xFFFFFFFFFFFFFC18ull}))
                     .CStr());
    // Text that is no number keeps its text and is no int.
    const Variant word = Variant::Bstr(u"Zo\u00EB \u20AC");
    // The UTF-16 text is converted to the same single-byte code page as the row 5 read.
    EXPECT_STREQ("Zo\xEB \x80", access.TranslateText(word).CStr());
    try {
        access.TranslateInt(word);
        ADD_FAILURE() << "read as an int";
    } catch (const XException& e) {
        // A non-number is quoted in double quotes, unlike the range message, which writes its
        // value bare.
        EXPECT_STREQ("The value \"Zo\xEB \x80\" is not a number.", e.what());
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
        {Variant::Bstr(u" -2147483649 "), "-2147483649"},
        {Variant::Bstr(u"1e30"), "1e30"},
        {Variant::Dec(ado::Decimal{0, 0, 0, 2147483648ull}), "2147483648"},
    };
    // Every case must throw, so a returned value is itself a failure.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        try {
            access.TranslateInt(c.value);
            ADD_FAILURE() << "read as an int";
        } catch (const XException& e) {
            // The value is written in full with no fraction or exponent where the source holds
            // none: -1e20 as twenty-one digits and 3e9f as "3000000000". Text is trimmed, but its
            // exponent form stays as written.
            EXPECT_EQ(std::string("The value ") + c.shown + " does not fit a 32-bit integer.", e.what());
        }
    }
}

TEST_F(FieldReadTest, ComErrorTexts) {
    // Cleared first, so the comparison at the log sees only BuildComErrorText's entry.
    access.ClearLog();
    const ado::ComError fail(ado::E_FAIL, u"ADODB.Recordset", u"Something went wrong");
    const std::string alone =
        "COM Error Code = 80004005, Code Meaning = Unspecified error\r\n"
        "Source = ADODB.Recordset, Description = Something went wrong";
    // Two lines joined by CR LF. The first gives the code as eight lower-case hex digits with its
    // meaning, and the second gives the source and description.
    EXPECT_EQ(alone, access.BuildComErrorText(nullptr, fail).CStr());
    // The same text is logged at level 8 with an empty method.
    EXPECT_EQ(std::vector<std::string>{"8|" + alone + "|"}, access.log);
    // A small code is padded to eight digits; no source or description: empty.
    EXPECT_STREQ("COM Error Code = 00000001, Code Meaning = Unknown error 0x1\r\nSource = , Description = ",
                 access.BuildComErrorText(nullptr, ado::ComError(1, u"", u"")).CStr());
    // A code with no known meaning names itself in upper-case hex in the meaning.
    EXPECT_STREQ("COM Error Code = 800a0bcd, Code Meaning = Unknown error 0x800A0BCD\r\nSource = x, Description = y",
                 access.BuildComErrorText(nullptr, ado::ComError(ado::HResultOf(ado::adErrNoCurrentRecord), u"x", u"y"))
                     .CStr());
    // The connection's errors come first, one line each.
    XException exception = access.MakeComException(fail);
    // Unlike a field failure, which carries the field status, this exception's code is 0.
    EXPECT_EQ(0u, exception.Code());
    EXPECT_STREQ(alone.c_str(), exception.what());  // the connection holds no errors
}

// A read without a current record is an ADO error that is not turned into an
// XException: the execution wrapper logs its own text before its generic one.
TEST_F(FieldReadTest, AFieldPastTheResultIsAnAdoError) {
    // Column index 17 lies past the six columns of the query. Both reads throw the raw
    // ado::ComError, on a current row and after the query is closed.
    ODBCField beyond(access.tables.At(0), "nothing", 17);
    Row(1);
    EXPECT_THROW(access.GetFieldString(&beyond), ado::ComError);
    access.CloseQuery();
    EXPECT_THROW(access.GetFieldInt(&beyond), ado::ComError);
}

// Numbers as the SIS holds them, read through the real SQLite driver and the
// ADO layer as text and as an int. SQLite keeps any 64-bit integer, and any
// value at all, whatever a column's declared type. A text read writes the
// value as held; an int read fails only where the value does not fit 32 bits
// or is no number, naming the data set, the column and the value as held.
// Text holding a number reads as that number (blanks around it ignored, a
// sign honoured, an exponent applied); a fraction is dropped toward zero on
// every column type alike and the range is that of what is left.
TEST(IntegerRead, EachValueReadsAsTheSisHoldsIt) {
    const int kFails = 0x7fff0000;  // a marker: `failure` is what the int read says
    struct Case {
        const char* column;
        const char* stored;  // SQL literal
        const char* text;    // GetFieldString
        // When a case expects failure, its int is never compared, because the read throws first.
        int number;          // GetFieldInt, or kFails
        const char* failure;
    };
    const char* const notNumber = "\" is not a number.";
    // Each case becomes one row whose id is the case index, and only its named column is set, so
    // every other column in that row is NULL.
    const Case cases[] = {
        {"i", "5000000001", "5000000001", kFails, "The value 5000000001 does not fit a 32-bit integer."},
        {"i", "-2147483648", "-2147483648", INT32_MIN, nullptr},
        {"i", "2147483647", "2147483647", INT32_MAX, nullptr},
        {"i", "9223372036854775807", "9223372036854775807", kFails,
         "The value 9223372036854775807 does not fit a 32-bit integer."},
        {"i", "-9223372036854775808", "-9223372036854775808", kFails,
         "The value -9223372036854775808 does not fit a 32-bit integer."},
        {"i", "'-12'", "-12", -12, nullptr},
        {"i", "' 7 '", "7", 7, nullptr},
        {"i", "12.7", "12.7", 12, nullptr},
        {"i", "-12.7", "-12.7", -12, nullptr},
        {"i", "2147483647.5", "2147483647.5", INT32_MAX, nullptr},
        {"i", "-2147483648.9", "-2147483648.9", INT32_MIN, nullptr},
        {"i", "2147483648.5", "2147483648.5", kFails, "The value 2147483648.5 does not fit a 32-bit integer."},
        {"i", "1e30", "1.0e+30", kFails, "The value 1.0e+30 does not fit a 32-bit integer."},
        {"i", "'99999999999999999999'", "1.0e+20", kFails, "The value 1.0e+20 does not fit a 32-bit integer."},
        {"i", "''", "", 0, nullptr},
        {"i", "'  '", "", 0, nullptr},
        {"i", "'12a'", "12a", kFails, "12a"},
        {"i", "'4294967297a'", "4294967297a", kFails, "4294967297a"},
        {"i", "'2147483648x'", "2147483648x", kFails, "2147483648x"},
        {"i", "'99999999999999999999a'", "99999999999999999999a", kFails, "99999999999999999999a"},
        {"si", "70000", "70000", 70000, nullptr},
        {"si", "-70000", "-70000", -70000, nullptr},
        {"ti", "300", "300", 300, nullptr},
        {"ti", "-5", "-5", -5, nullptr},
        {"bi", "5000000001", "5000000001", kFails, "The value 5000000001 does not fit a 32-bit integer."},
        {"bi", "-7", "-7", -7, nullptr},
        {"n", "9223372036854775807", "9223372036854775807", kFails,
         "The value 9223372036854775807 does not fit a 32-bit integer."},
        {"n", "2147483647.5", "2147483647.5", INT32_MAX, nullptr},
        {"n", "-12.7", "-12.7", -12, nullptr},
        {"n", "'12a'", "12a", kFails, "12a"},
        {"r", "2147483647.5", "2147483647.5", INT32_MAX, nullptr},
        {"r", "-2147483648.9", "-2147483648.9", INT32_MIN, nullptr},
        {"r", "2147483648.5", "2147483648.5", kFails, "The value 2147483648.5 does not fit a 32-bit integer."},
        {"vc", "'-12'", "-12", -12, nullptr},
        {"vc", "'-2147483648'", "-2147483648", INT32_MIN, nullptr},
        {"vc", "' 12'", "12", 12, nullptr},
        {"vc", "' 7 '", "7", 7, nullptr},
        {"vc", "'+7'", "+7", 7, nullptr},
        {"vc", "'007'", "007", 7, nullptr},
        {"vc", "'12.7'", "12.7", 12, nullptr},
        {"vc", "'-12.7'", "-12.7", -12, nullptr},
        {"vc", "'2147483647.9999999999'", "2147483647.9999999999", INT32_MAX, nullptr},
        {"vc", "'-0.5'", "-0.5", 0, nullptr},
        {"vc", "'.5'", ".5", 0, nullptr},
        {"vc", "'1e3'", "1e3", 1000, nullptr},
        {"vc", "'1.5E3'", "1.5E3", 1500, nullptr},
        {"vc", "'-2147483648e0'", "-2147483648e0", INT32_MIN, nullptr},
        {"vc", "'21474836470e-1'", "21474836470e-1", INT32_MAX, nullptr},
        {"vc", "'1e-3'", "1e-3", 0, nullptr},
        {"vc", "'0e999999'", "0e999999", 0, nullptr},
        {"vc", "'1e30'", "1e30", kFails, "The value 1e30 does not fit a 32-bit integer."},
        {"vc", "'1e999999999999'", "1e999999999999", kFails,
         "The value 1e999999999999 does not fit a 32-bit integer."},
        {"vc", "'2147483648'", "2147483648", kFails, "The value 2147483648 does not fit a 32-bit integer."},
        {"vc", "' -2147483649 '", "-2147483649", kFails, "The value -2147483649 does not fit a 32-bit integer."},
        {"vc", "'99999999999999999999'", "99999999999999999999", kFails,
         "The value 99999999999999999999 does not fit a 32-bit integer."},
        {"vc", "''", "", 0, nullptr},
        {"vc", "'   '", "", 0, nullptr},
        {"vc", "'abc'", "abc", kFails, "abc"},
        {"vc", "'12a'", "12a", kFails, "12a"},
        {"vc", "'- 12'", "- 12", kFails, "- 12"},
        {"vc", "'1 2'", "1 2", kFails, "1 2"},
        {"vc", "' 1e'", "1e", kFails, " 1e"},
        {"vc", "'.'", ".", kFails, "."},
        {"vc", "'0x10'", "0x10", kFails, "0x10"},
    };
    const size_t count = sizeof cases / sizeof cases[0];
    // DROP IF EXISTS lets the script run even when nums is already there. There is one column per
    // declared type the cases name.
    std::string sql = "DROP TABLE IF EXISTS nums;\nCREATE TABLE nums (id INTEGER, i INTEGER, si SMALLINT, ti TINYINT, "
                      "bi BIGINT, n NUMERIC, r REAL, vc VARCHAR(40));\n";
    for (size_t k = 0; k < count; ++k)
        sql += std::string("INSERT INTO nums (id, ") + cases[k].column + ") VALUES (" + std::to_string(k) + ", " +
               cases[k].stored + ");\n";
    // Because the shell runs with -bail, any insert that fails makes this assertion fail.
    ASSERT_TRUE(datest::SisShell(sql));

    struct Access : TestAccess {
        Access() : TestAccess(1) {}
        using GRXWriter::currentTableName;
    } access;
    access.Connect(datest::kConnectionString);
    ODBCTable* table = access.AddODBCTable("nums", "N", true);
    for (const char* column : {"id", "i", "si", "ti", "bi", "n", "r", "vc"}) access.AddField(table, column, true);
    access.AddOrder(access.fields.At(0), false);
    ASSERT_TRUE(access.OpenQuery());
    // Gives the data-set name that prefixes every failure, as in "Numbers, column vc: ".
    access.currentTableName = "Numbers";
    const auto field = [&access](const char* name) {
        for (uint32_t i = 0; i < access.fields.Count(); ++i)
            if (access.fields.At(i)->name == name) return access.fields.At(i);
        // The cast gives both return statements the same type, which the lambda's deduced return
        // type requires.
        return static_cast<ODBCField*>(nullptr);
    };
    size_t rows = 0;
    // rows grows in the loop's step, so each visited record counts once, and the last check
    // confirms every case was read back.
    for (bool more = access.GetFirstRecord(); more; more = access.GetNextRecord(), ++rows) {
        // The id is the case index, so the case is found whatever order the rows arrive in.
        const Case& c = cases[access.GetFieldInt(field("id"))];
        SCOPED_TRACE(std::string(c.column) + " holding " + c.stored);
        try {
            // A text read should never throw; if it does, the failure is recorded and the int read
            // is still checked.
            EXPECT_STREQ(c.text, access.GetFieldString(field(c.column)).CStr());
        } catch (const XException& e) {
            ADD_FAILURE() << "the text read failed: " << e.what();
        }
        std::string failure;
        // A failure starting "The value " is used as it stands. Any other is raw text that gets
        // quoted with the not-a-number ending, so '12a' expects `Numbers, column vc: The value
        // "12a" is not a number.`. The ' 1e' case keeps its leading blank in the message even
        // though its text read trims it.
        if (c.failure != nullptr)
            failure = std::string("Numbers, column ") + c.column + ": " +
                      (std::strncmp(c.failure, "The value ", 10) == 0 ? std::string(c.failure)
                                                                     : "The value \"" + std::string(c.failure) + notNumber);
        try {
            // A returned value must match and have no expected failure, while a thrown one must
            // match the built message exactly.
            const int number = access.GetFieldInt(field(c.column));
            EXPECT_EQ(c.number, number);
            EXPECT_EQ("", failure) << "read as " << number;
        } catch (const XException& e) {
            EXPECT_EQ(failure, e.what());
        }
    }
    EXPECT_EQ(count, rows);
    access.CloseQuery();
    // Drops nums so the SIS is left as the fixture built it.
    ASSERT_TRUE(datest::SisShell("DROP TABLE nums;"));
}
