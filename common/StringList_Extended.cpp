/*
 * Cuts a text at each occurrence of a separator into a TStrings list, under one update hold so
 * observers see the refill as a single change.
 */
#include "common/StringList_Extended.h"

#include "common/String_Extended.h"

void SplitText(const QString& AText, const QString& ASep, TStrings* AList)
{
    if (!AList)
        return;
    TStringsUpdateHold hold(*AList);
    AList->Clear();
    QString rest = AText;
    while (!ASep.isEmpty() && rest.contains(ASep, Qt::CaseSensitive)) {
        AList->Add(TrimBlanks(TextBefore(rest, ASep, false)));
        rest = TextAfter(rest, ASep, false);
    }
    if (!rest.isEmpty())
        AList->Add(TrimBlanks(rest));
}
