// The program's exit statuses.
#pragma once

inline constexpr int kExitSuccess = 0;
inline constexpr int kExitBadCommandLine = 1;
inline constexpr int kExitNoLogName = 2;
inline constexpr int kExitFileFailed = 3;  // the log or pav.dat: open, read or write
inline constexpr int kExitTableFull = 4;   // success, but attempts were not counted
inline constexpr int kExitReportFailed = 5;  // pav.dat written, PAV.DLY not
inline constexpr int kExitOutputFailed = 6;  // both files written, standard output not
