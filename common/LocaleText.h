// Locale-aware text comparison and case mapping, the counterparts of the
// platform's Ansi* text routines. "The locale" is the application's default
// QLocale (QLocale::system() unless a test or the program pinned another with
// QLocale::setDefault). Comparison uses QCollator on that locale; the C locale
// compares by UTF-16 code units (case folded where case is ignored).
#pragma once

#include <QString>

// Compares two texts by the locale's collation, ignoring case.
// Result < 0, 0 or > 0 (like AnsiCompareText).
int AnsiCompareText(const QString& S1, const QString& S2);

// Compares two texts by the locale's collation, case-sensitive
// (like AnsiCompareStr).
int AnsiCompareStr(const QString& S1, const QString& S2);

// True when AnsiCompareText gives 0.
bool AnsiSameText(const QString& S1, const QString& S2);

// Upper-/lower-cases a text with the locale's full case rules (umlauts
// included; the German sharp s becomes "SS").
QString AnsiUpperCase(const QString& S);
QString AnsiLowerCase(const QString& S);
