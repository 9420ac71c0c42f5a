/*
 * Holds compile-time constants in two groups and no logic. ErrorNumber uses long, as RuntimeError
 * does, while TcpError uses int, as the number TcpClient hands out with its error signal does.
 * RuntimeError accepts any long, so it can also carry numbers not listed here, such as SQLite's
 * own codes from SqliteStatement.
 */
#pragma once

// Every error number the system raises, with its familiar meaning. RuntimeError carries them.
namespace ErrorNumber {
constexpr long InvalidProcedureCall = 5;
constexpr long Overflow = 6;
constexpr long OutOfMemory = 7;
constexpr long SubscriptOutOfRange = 9;
constexpr long TypeMismatch = 13;
constexpr long InternalError = 51;
constexpr long FileNotFound = 53;
constexpr long DiskFull = 61;
constexpr long PathFileAccessError = 75;
constexpr long ObjectNotSet = 91;
constexpr long InvalidUseOfNull = 94;
constexpr long InvalidPropertyValue = 380;
constexpr long CannotCreateObject = 429;
constexpr long NotSupportedByObject = 438;
constexpr long InvalidArgument = 3001;
constexpr long NoCurrentRecord = 3021;
constexpr long NotSupported = 3251;
constexpr long ItemNotFound = 3265;
constexpr long ObjectClosed = 3704;
constexpr long ObjectOpen = 3705;
constexpr long ConnectionUnusable = 3709;
}

// The socket control's numbers (an invalid port is ErrorNumber::InvalidPropertyValue).
namespace TcpError {
constexpr int ConnectionAborted = 10053;
constexpr int ConnectionReset = 10054;
constexpr int TimedOut = 10060;
constexpr int ConnectionRefused = 10061;
constexpr int HostNotFound = 11001;
constexpr int WrongState = 40006;
constexpr int InvalidOperation = 40020;
// The fallback for socket errors that translate() in TcpClient has no case for.
constexpr int Unspecified = 40000;
}
