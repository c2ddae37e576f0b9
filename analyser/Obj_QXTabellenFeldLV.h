// Presenter of the field list: one row per field of a reader collection
// (long name, name, filled-row count, type and length, dictionary, options),
// the option text of a field, and the counts of a count pass kept across a
// re-read of the same fields. Works on any list view behind TListViewIntf;
// knows no widgets.
#pragma once

#include <QHash>
#include <QString>

class TCollection_BasicObjects;
class TListViewIntf;

// Adds one row per TQX_TabellenFeld of ACollection: FeldLong, FeldName,
// FeldCount, FeldTyp "|" FeldLen, FeldDict, and the options (FeldOptToText
// when the field has a dictionary, else the number). The view is not emptied
// first; a null collection adds nothing.
void FillFeldListView(TListViewIntf* AListView, TCollection_BasicObjects* ACollection);

// The option text of a field: the tests run in a fixed order (0; then bit
// masks, each holding when all its bits are set) and the last one that holds
// decides; empty when none holds.
QString FeldOptToText(int AOpt);

// Field name -> filled-row count of every field in ACollection (after a count
// pass); empty for a null collection.
QHash<QString, int> FeldCountsOf(TCollection_BasicObjects* ACollection);
// Gives each field of ACollection the count ACounts holds for its name (exact
// match); fields not in ACounts keep theirs. Used after the fields are read
// again in another order, which brings them back without counts.
void KeepFeldCounts(TCollection_BasicObjects* ACollection, const QHash<QString, int>& ACounts);
