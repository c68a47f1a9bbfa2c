/*
 * Builds the value type that OdbcDiagnostics fills from each diagnostic record, moving the three
 * strings into its members.
 */
#include "ado/Error.h"

#include <utility>

namespace ado {

Error::Error(HRESULT number, std::u16string description, std::u16string source, std::u16string sqlState,
             int32_t nativeError)
    : number_(number),
      description_(std::move(description)),
      source_(std::move(source)),
      sqlState_(std::move(sqlState)),
      nativeError_(nativeError) {}

}  // namespace ado
