// The translation of an ADO connection string into the ODBC one. The input up to
// its first NUL byte is a connection string (UTF-8), the rest one value given
// apart (a user name or password, as Open appends them).
//
// Besides crashes: the ODBC string must carry exactly the pairs that were read,
// values unchanged, so that no value can add or change a keyword; and a value
// appended quoted reads back unchanged, as the one value of its key.
#include "ado/ConnectionString.h"

#include <QString>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

[[noreturn]] void Fail(const char* what, const std::string& detail) {
    fprintf(stderr, "%s: %s\n", what, detail.c_str());
    std::abort();
}

// Reads an ODBC connection string as a driver manager does: "key=value;" pairs, a
// value in braces may hold anything, "}}" standing for "}".
bool ReadOdbc(const std::string& text, Pairs& pairs) {
    size_t i = 0;
    while (i < text.size()) {
        const size_t equals = text.find('=', i);
        if (equals == std::string::npos)
            return false;
        std::string key = text.substr(i, equals - i);
        if (key.find_first_of(";{}") != std::string::npos)
            return false;
        i = equals + 1;
        std::string value;
        if (i < text.size() && text[i] == '{') {
            for (++i;; ++i) {
                if (i >= text.size())
                    return false;
                if (text[i] == '}') {
                    if (i + 1 < text.size() && text[i + 1] == '}') {
                        value += '}';
                        ++i;
                        continue;
                    }
                    ++i;
                    break;
                }
                value += text[i];
            }
            if (i >= text.size() || text[i] != ';')
                return false;
        } else {
            const size_t end = text.find(';', i);
            if (end == std::string::npos)
                return false;
            value = text.substr(i, end - i);
            if (value.find_first_of("{}=") != std::string::npos)
                return false;
            i = end;
        }
        ++i;  // the ";"
        pairs.emplace_back(key, value);
    }
    return true;
}

std::string Utf8(const std::u16string& text) {
    return QString::fromStdU16String(text).toUtf8().toStdString();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const size_t nul = bytes.find('\0');
    const std::u16string text = QString::fromUtf8(bytes.substr(0, nul).c_str()).toStdU16String();
    const std::u16string given =
        nul == std::string::npos ? std::u16string() : QString::fromUtf8(bytes.substr(nul + 1).c_str()).toStdU16String();

    Pairs pairs;
    const bool parsed = ado::ConnectionString::Parse(text, pairs);
    std::string odbc;
    if (ado::ConnectionString::ToOdbc(text, odbc)) {
        if (!parsed)
            Fail("translated but not well formed", odbc);
        Pairs read;
        if (!ReadOdbc(odbc, read))
            Fail("ODBC string not readable", odbc);
        if (read != pairs)
            Fail("ODBC string carries other pairs", odbc);
    }

    // A value given apart, appended the way the connection appends a user name.
    const std::u16string appended = u"Data Source=x;User ID=" + ado::ConnectionString::Quote(given);
    Pairs withUser;
    if (!ado::ConnectionString::Parse(appended, withUser))
        Fail("quoted value not well formed", Utf8(appended));
    const Pairs expected{{"DSN", "x"}, {"UID", Utf8(given)}};
    if (withUser != expected)
        Fail("quoted value read back differently", Utf8(appended));
    return 0;
}
