// A throw-away SIS for the ADO tests: an SQLite database made by the sample
// script from the schema and data below, with its own odbcinst.ini and odbc.ini
// (data source "TestSIS"), reached through the real driver manager and the
// real SQLite ODBC driver. One per test program run (the driver manager keeps
// what it read of the ini files for the life of the process).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ado/ComError.h"
#include "ado/Connection.h"

class SisDatabase : public ::testing::Test {
 protected:
  // An open connection to TestSIS.
  static std::shared_ptr<ado::Connection> Connect();
};

// UTF-16 as UTF-8, for readable failure messages.
std::string Utf8(const std::u16string& text);

// The HRESULT that a call raises, or S_OK.
template <typename Call>
ado::HRESULT Raised(Call call) {
  try {
    call();
  } catch (const ado::ComError& e) {
    return e.Error();
  }
  return ado::S_OK;
}
