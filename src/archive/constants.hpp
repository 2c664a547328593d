#pragma once

// Capacities in characters (each buffer has one more byte for the end).
inline constexpr unsigned long LST = 75; // one token of an archive file
inline constexpr unsigned long LNF = 13; // the name of a QSO file
