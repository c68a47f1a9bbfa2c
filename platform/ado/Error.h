// One entry of a connection's Errors collection: what the driver reported about
// the last failing operation (one ODBC diagnostic record). Plain value type.
#pragma once

#include <cstdint>
#include <string>

#include "ado/AdoTypes.h"

namespace ado {

class Error {
 public:
  Error(HRESULT number, std::u16string description, std::u16string source, std::u16string sqlState,
        int32_t nativeError);

  // The HRESULT of the failed operation.
  HRESULT GetNumber() const { return number_; }
  // The driver's own message.
  const std::u16string& GetDescription() const { return description_; }
  const std::u16string& GetSource() const { return source_; }
  // The five-character SQLSTATE.
  const std::u16string& GetSQLState() const { return sqlState_; }
  // The database's own error number.
  int32_t GetNativeError() const { return nativeError_; }

 private:
  HRESULT number_;
  std::u16string description_;
  std::u16string source_;
  std::u16string sqlState_;
  int32_t nativeError_;
};

}  // namespace ado
