#pragma once

#include <string>

// The log file `DebugLog`: "Tavrik.log" in the folder
// "Halvord Q580RGB-PRO PT MECHANICAL GAMING KEYBOARD" directly under the local
// application-data folder. The program never creates that folder: where it is
// missing nothing is logged.

// Where the log file lies (a program path).
std::wstring DebugLogPath();

// The size past which the log is started afresh before the next line.
inline constexpr long kDebugLogLimit = 4194304;

// Appends one line "YYYY-MM-DD-hh-mm-ss:" + text + CR LF (local time, the text's
// bytes unchanged). A file larger than kDebugLogLimit is emptied first. When the
// file cannot be opened the line is dropped and "unable to open log file" goes
// to the standard output. Callable from any thread; calls do not interleave.
void WriteLog(const std::string& text);

// A condition of this port's own that whoever runs the program needs to see
// (a watch that cannot be set up, a worker past its stop bound, an updater
// that does not start): the line goes to the log as WriteLog writes it, and
// to the standard error as the platform's own conditions go there, as the
// log's folder is missing on an ordinary install. The program's other log
// lines go to the log only.
void WriteDiagnostic(const std::string& text);
