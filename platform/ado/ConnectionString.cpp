/*
 * Converts an ADO connection string to an ODBC one in two passes. Parse walks the UTF-16 text into
 * keyword and value pairs that are already renamed to ODBC keywords. ToOdbc checks each keyword
 * and writes each value through OdbcValue. Quote applies Parse's value rules in reverse, for
 * building ADO text, and the helpers in the unnamed namespace serve both directions.
 */
#include "ado/ConnectionString.h"

#include <QString>
#include <algorithm>
#include <cctype>

namespace ado {

namespace {

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

std::string ToUtf8(const std::u16string& text) {
  return QString::fromUtf16(text.data(), static_cast<int>(text.size())).toUtf8().toStdString();
}

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// The ODBC keyword for an ADO key, or "" for a key that ODBC never sees.
std::string OdbcKey(const std::string& key) {
  // Matching uses the lowered text, but a key that is not renamed comes back with its original
  // spelling.
  const std::string k = Lower(key);
  if (k == "data source") return "DSN";
  if (k == "database" || k == "initial catalog") return "DATABASE";
  if (k == "user id" || k == "uid") return "UID";
  if (k == "password" || k == "pwd") return "PWD";
  if (k == "provider" || k == "persist security info") return "";
  return key;
}

}  // namespace

bool ConnectionString::Parse(const std::u16string& text, std::vector<std::pair<std::string, std::string>>& pairs) {
  pairs.clear();
  size_t i = 0;
  const size_t n = text.size();
  while (i < n) {
    while (i < n && (IsBlank(text[i]) || text[i] == u';')) ++i;
    if (i == n) break;
    // Key, up to a single "=".
    std::u16string key;
    for (;;) {
      // A ";" or the end of the text before any "=" means a key without a value, and that fails
      // the whole parse rather than being skipped.
      if (i == n || text[i] == u';') return false;
      if (text[i] == u'=') {
        // For example, "a==b=1" gives the key "a=b" and the value "1".
        if (i + 1 < n && text[i + 1] == u'=') {
          key += u'=';
          i += 2;
          continue;
        }
        ++i;
        break;
      }
      key += text[i++];
    }
    while (!key.empty() && IsBlank(key.back())) key.pop_back();
    if (key.empty()) return false;
    // Value: quoted, or up to the next ";".
    while (i < n && IsBlank(text[i])) ++i;
    std::u16string value;
    // Only a quote right after the skipped blanks opens a quoted value; a quote later in an
    // unquoted value is kept as an ordinary character.
    if (i < n && (text[i] == u'"' || text[i] == u'\'')) {
      const char16_t quote = text[i++];
      for (;;) {
        if (i == n) return false;
        if (text[i] == quote) {
          // For example, 'it''s' reads as it's.
          if (i + 1 < n && text[i + 1] == quote) {
            value += quote;
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        value += text[i++];
      }
      while (i < n && IsBlank(text[i])) ++i;
      // After the closing quote only blanks may come before the ";", so "x"y fails.
      if (i < n && text[i] != u';') return false;
    } else {
      while (i < n && text[i] != u';') value += text[i++];
      while (!value.empty() && IsBlank(value.back())) value.pop_back();
    }
    const std::string odbcKey = OdbcKey(ToUtf8(key));
    // A dropped key must still parse, so a malformed Provider value fails the whole string.
    if (odbcKey.empty()) continue;
    // The comparison ignores case, so "DSN=a;Data Source=b" yields one pair, DSN=b, kept at the
    // first pair's place and in its spelling.
    auto same = std::find_if(pairs.begin(), pairs.end(),
                             [&](const auto& p) { return Lower(p.first) == Lower(odbcKey); });
    if (same != pairs.end())
      same->second = ToUtf8(value);
    else
      pairs.emplace_back(odbcKey, ToUtf8(value));
  }
  return true;
}

bool ConnectionString::ToOdbc(const std::u16string& text, std::string& odbc) {
  std::vector<std::pair<std::string, std::string>> pairs;
  if (!Parse(text, pairs)) return false;
  odbc.clear();
  for (const auto& [key, value] : pairs) {
    // Characters that ODBC reserves cannot stand in a keyword.
    if (key.find_first_of("[]{}(),;?*=!@") != std::string::npos) return false;
    odbc += key;
    odbc += '=';
    odbc += OdbcValue(value);
    odbc += ';';
  }
  return true;
}

std::u16string ConnectionString::Quote(const std::u16string& value) {
  // A leading "=" would be read as the second half of an "==" in the key.
  const bool needs = value.find_first_of(u";\"'") != std::u16string::npos ||
                     (!value.empty() && (IsBlank(value.front()) || IsBlank(value.back()) || value.front() == u'='));
  if (!needs) return value;
  // Only double quotes are used and doubled, so a single quote inside the value needs no escaping.
  std::u16string quoted = u"\"";
  for (char16_t c : value) {
    quoted += c;
    if (c == u'"') quoted += c;
  }
  quoted += u'"';
  return quoted;
}

std::string ConnectionString::OdbcValue(const std::string& value) {
  const bool needs = value.find_first_of(";{}=") != std::string::npos ||
                     (!value.empty() && (std::isspace(static_cast<unsigned char>(value.front())) ||
                                         std::isspace(static_cast<unsigned char>(value.back()))));
  // For example, the value a;b} becomes {a;b}}}.
  if (!needs) return value;
  std::string braced = "{";
  for (char c : value) {
    braced += c;
    if (c == '}') braced += c;
  }
  braced += '}';
  return braced;
}

}  // namespace ado
