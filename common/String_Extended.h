// Plain text, number, date and bit routines shared by every layer: cutting,
// padding, SQL quoting, splitting, wildcard matching, word wrap, new GUIDs and
// the fixed, locale-independent text forms of numbers ("." as decimal
// separator) and dates (DD.MM.YYYY, DD.MM.YYYY hh:mm:ss:zzz) that the program
// stores. No state; callable from any thread. Positions are 0-based here
// (QString), "blank" means any character with code <= 32.
// Only NewGUIDText and TextToDateTime raise; the other readers turn bad input into 0.
#pragma once

#include "common/SystemTypes.h"

#include <QChar>
#include <QString>
#include <QStringList>

// ---- cutting and padding ----

// Puts AChar in front of (ALeft) or behind AText until it is ALength long; never cuts.
QString PadText(const QString& AText, QChar AChar, int ALength, bool ALeft);
// Decimal text of AValue padded with "0" in front of the whole text (-5, 3 -> "0-5").
QString IntToTextZero(int AValue, int AWidth);
// Text before the first AChar, trailing blanks removed; empty when AChar is absent.
QString TextBeforeChar(const QString& AText, QChar AChar);
// Text after the first AChar (trailing blanks removed when ATrimRight); empty when absent.
QString TextAfterChar(const QString& AText, QChar AChar, bool ATrimRight);
// Text before the first ASubText, trailing blanks removed; empty when not found.
// Case-insensitive search folds only a-z to A-Z.
QString TextBefore(const QString& AText, const QString& ASubText, bool ACaseSensitive);
// Text after the first ASubText, untrimmed; AText unchanged when not found.
QString TextAfter(const QString& AText, const QString& ASubText, bool ACaseSensitive);
// "x (y) z" -> "y"; a text without ")" gives the empty text.
QString TextInBrackets(const QString& AText);
// "(" + AText + ")".
QString InBrackets(const QString& AText);
// AText as an SQL string literal: apostrophes around, inner apostrophes doubled.
QString QuoteText(const QString& AText);
// Every AOld replaced by ANew.
QString ReplaceChar(const QString& AText, QChar AOld, QChar ANew);

// ---- fields ----

// Field number AIndex (from 0) of AText cut at every ASep; empty when there is none.
QString TextField(const QString& AText, QChar ASep, quint16 AIndex);

// ---- matching and wrapping ----

// Wildcard match: AAnyChar = any run (also none), AOneChar = exactly one
// character. Case-insensitive compares both texts upper-cased by the locale's
// full case rules (AnsiUpperCase).
bool MatchWildcard(const QString& AText, const QString& AMask, QChar AAnyChar, QChar AOneChar,
                   bool ACaseSensitive);
// Word-wraps every line of AText to at most AMaxCol characters (breaks after
// blank, tab or hyphen, never inside quotes, long words stay whole); lines
// are joined by CR LF; leading empty lines are dropped.
QString WrapLines(const QString& AText, int AMaxCol);

// ---- identifiers ----

// A new GUID in registry form, upper case: {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}.
// Raises Exception("Error creating GUID") when none can be made.
QString NewGUIDText();

// ---- numbers ----

// AValue fixed-point with ADigits decimals (0..18), at most 15 significant
// digits, "." separator, no grouping; integer parts over 15 digits come out in
// exponent notation (1.5E20). NaN and infinities give "NAN", "INF", "-INF".
QString FloatToTextDot(double AValue, int ADigits);
// "," -> ".", blanks trimmed, then a strict decimal number; anything else gives 0.
double TextToFloat(const QString& AText);
// Leading blanks skipped, no "," replacement; the value of the longest leading
// decimal number, 0 when there is none.
double TextToFloatRaw(const QString& AText);
// Strict signed 32-bit number (decimal, or hexadecimal after $, x, X, 0x, 0X);
// anything else, or out of range, gives 0.
qint32 TextToInt(const QString& AText);

// The same strict number syntax as TextToInt, for callers that must tell a bad
// number from 0: the Try forms give false and leave AValue untouched, the
// plain forms raise EConvertError ("'12a' is not a valid integer value").
// Hexadecimal accepts any 32-bit (64-bit) pattern, read as a signed number.
bool TryStrToInt(const QString& AText, qint32& AValue);
qint32 StrToInt(const QString& AText);
bool TryStrToInt64(const QString& AText, qint64& AValue);
qint64 StrToInt64(const QString& AText);

// ---- dates ----

// DD.MM.YYYY; parts that cannot be split are written as blanks ("  .  .    ").
QString DateToText(TDateTime ADate);
// Reads DD.MM.YYYY at fixed positions; 0 for blanks or an invalid date. Never raises.
TDateTime TextToDate(const QString& AText);
// DD.MM.YYYY hh:mm:ss:zzz; a value that cannot be split gives blanks of the same widths.
QString DateTimeToText(TDateTime AValue);
// Reads DD.MM.YYYY[ hh:mm[:ss[:zzz]]] at fixed positions; the empty text gives 0.
// Raises EConvertError when the parts form no valid date and time.
TDateTime TextToDateTime(const QString& AText);

// ---- bits ----

// Bit ABit (0..31, 0 = least significant) of AValue; false from 32 up.
bool BitIsSet(quint32 AValue, quint8 ABit);
// Bit ABit (0..7) of the lowest byte of AValue; false for other bit numbers.
bool ByteBitIsSet(int AValue, quint8 ABit);

// ---- small shared helpers ----

// The lines of AText, split at CR LF, CR or LF; a final line break adds no
// empty line; the empty text gives no line.
QStringList SplitLines(const QString& AText);

// Blanks (code <= 32) removed at the end / at both ends / at the start.
QString TrimRightBlanks(const QString& AText);
QString TrimBlanks(const QString& AText);
QString TrimLeftBlanks(const QString& AText);
