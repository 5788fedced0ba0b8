// The system's own words for an error code: the one place every file takes them from.
#pragma once

#include <string>

// Whose numbering a code is in: the C library's (errno, which the file opener gives on every system),
// or the system's own (on Windows GetLastError's, Winsock's and SSPI's; elsewhere errno's too).
enum class ErrorCodes { Library, System };

// The system's words for code, without the line end or the blanks after them; empty for 0, which is
// no error (its words, "Success" or "The operation completed successfully", would call a failure the
// opposite of what it is), and for a code the system has no words for.
std::string ErrorWords(int code, ErrorCodes codes = ErrorCodes::Library);
