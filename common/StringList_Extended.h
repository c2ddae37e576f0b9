// Splitting a text into a list of texts. Pieces are trimmed of blanks, empty
// pieces between two separators stay, an empty last piece is dropped.
#pragma once

#include "common/StringList.h"

#include <QString>

// Empties AList and fills it with the pieces of AText cut at ASep
// ("a; b ;c" -> a, b, c; "a;;b" -> a, "", b; "a;b;" -> a, b; "" -> nothing).
// Does nothing when AList is null.
void SplitText(const QString& AText, const QString& ASep, TStrings* AList);
inline void SplitText(const QString& AText, const QString& ASep, TStrings& AList)
{
    SplitText(AText, ASep, &AList);
}
