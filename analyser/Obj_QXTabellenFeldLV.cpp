// Presenter of the field list (see header).
#include "analyser/Obj_QXTabellenFeldLV.h"

#include "common/ListViewIntf.h"
#include "objects/Collection_BasicObjects.h"
#include "quarexdb/Obj_QXTabellenFeld.h"

QString FeldOptToText(int AOpt)
{
    struct TOptTest {
        int Mask;
        const char* Text;
    };
    // Every test is run in this order, and a later match replaces an earlier text. For example,
    // 0x84 matches 0x80 ("C"), then 0x84 ("C"), then 0x4, so it ends as "CSP". 0xC0 ends as "EDT".
    static const TOptTest tests[] = {
        {0x80, "C"},     {0x40, "TXT"},    {0xA0, "PC"}, {0xC0, "EDT"}, {0x84, "C"},
        {0x340, "TXT"},  {0x380, "C"},     {0x3C0, "EDT"}, {0x20040, "C"}, {0x20380, "C"},
        {0x4, "CSP"},    {0x8, "CSS"},     {0x10, "CST"},
    };
    // No mask is zero, so 0 matches no test and keeps "C". Any other value that matches nothing
    // gives the empty text.
    QString text = AOpt == 0 ? QStringLiteral("C") : QString();
    for (const TOptTest& test : tests)
        if ((AOpt & test.Mask) == test.Mask)
            text = QString::fromLatin1(test.Text);
    return text;
}

void FillFeldListView(TListViewIntf* AListView, TCollection_BasicObjects* ACollection)
{
    // A null collection returns before the hold, so the view is not touched at all.
    if (!ACollection)
        return;
    TListViewUpdateHold hold(*AListView);
    for (int i = 0; i < ACollection->Count(); ++i) {
        auto* feld = static_cast<TQX_TabellenFeld*>(ACollection->At(i));
        // A field without a dictionary shows its raw option number instead of the option text.
        const QString opt = feld->FeldDict().isEmpty() ? QString::number(feld->FeldOpt()) : FeldOptToText(feld->FeldOpt());
        AListView->AddRow(feld->FeldLong(),
                          {feld->FeldName(), QString::number(feld->FeldCount()),
                           feld->FeldTyp() + QLatin1Char('|') + QString::number(feld->FeldLen()), feld->FeldDict(), opt});
    }
}

QHash<QString, int> FeldCountsOf(TCollection_BasicObjects* ACollection)
{
    QHash<QString, int> counts;
    if (!ACollection)
        return counts;
    for (int i = 0; i < ACollection->Count(); ++i) {
        auto* feld = static_cast<TQX_TabellenFeld*>(ACollection->At(i));
        // With duplicate field names, insert overwrites, so the last field's count wins.
        counts.insert(feld->FeldName(), feld->FeldCount());
    }
    return counts;
}

void KeepFeldCounts(TCollection_BasicObjects* ACollection, const QHash<QString, int>& ACounts)
{
    if (!ACollection)
        return;
    for (int i = 0; i < ACollection->Count(); ++i) {
        auto* feld = static_cast<TQX_TabellenFeld*>(ACollection->At(i));
        // The lookup is exact and case-sensitive; "Name" and "NAME" are different keys.
        const auto found = ACounts.constFind(feld->FeldName());
        if (found != ACounts.cend())
            feld->SetFeldCount(found.value());
    }
}
