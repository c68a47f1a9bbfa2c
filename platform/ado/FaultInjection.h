// For tests only: makes the N-th ODBC call of one kind fail as a driver fails
// it, with a chosen SQLSTATE (08S01 a lost connection, HYT00 a time-out, 42000
// a rejected statement, ...), so that every error path of the program above the
// ADO stand-in can be walked through on a healthy data source.
//
// Off until a test arms it: a normal run makes no other call here than the one
// test of a flag per ODBC call, and nothing is read from the environment, logged
// or kept. Armed, it counts the calls of every kind; the call chosen is not
// made, it returns SQL_ERROR, and the next read of diagnostics (OdbcDiagnostics)
// gives one record with the SQLSTATE, native error 0 and a text that says it
// was injected. One thread; no locks.
#pragma once

#include <cstdint>
#include <string>

namespace ado {

class FaultInjection {
 public:
  // The calls counted: SQLDriverConnect, SQLExecDirect, SQLFetch, SQLGetData
  // (each piece of a long value counts) and SQLDisconnect.
  enum Kind { kConnect, kExecute, kFetch, kGetData, kDisconnect, kKindCount };

  // Counts from 0 again and arms: the n-th call (from 1) of kind fails with
  // sqlState; n 0 only counts.
  static void Arm(Kind kind, int64_t n, const std::string& sqlState);
  // Counts from 0 again without failing any call.
  static void Count() { Arm(kConnect, 0, std::string()); }
  // Off: nothing is counted or failed any more.
  static void Disarm();

  // The calls of kind made since Arm.
  static int64_t Calls(Kind kind);
  // Whether the chosen call has been failed since Arm.
  static bool Fired();

  // "connect", "execute", "fetch", "getdata", "disconnect"; kKindCount for a
  // name that is none of them.
  static const char* Name(Kind kind);
  static Kind KindNamed(const std::string& name);

  // At each counted call site, before the ODBC call: true when this call is
  // the one to fail (the caller then acts as on SQL_ERROR).
  static bool Fails(Kind kind) { return armed_ && Next(kind); }

  // For OdbcDiagnostics: the record of a call just failed here, once.
  static bool TakePending(std::string& sqlState, std::string& text);

 private:
  static bool Next(Kind kind);
  static inline bool armed_ = false;
};

}  // namespace ado
