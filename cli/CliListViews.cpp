// The catalogue lists as memory list views (see header).
#include "cli/CliListViews.h"

#include "common/ListViewIntf.h"
#include "objects/Collection_BasicObjects.h"
#include "quarexdb/Obj_QXObjekttyp.h"
#include "quarexdb/Obj_QXTabellenFeld.h"
#include "quarexdb/Obj_QXTabellenStruktur.h"

namespace {

// Option text of a field with a dictionary: the last test that holds decides.
QString OptionText(int AOpt)
{
    struct TTest {
        int Mask;
        const char* Text;
    };
    static const TTest tests[] = {
        {0x80, "C"},    {0x40, "TXT"},     {0xA0, "PC"},      {0xC0, "EDT"}, {0x84, "C"},
        {0x340, "TXT"}, {0x380, "C"},      {0x3C0, "EDT"},    {0x20040, "C"}, {0x20380, "C"},
        {0x4, "CSP"},   {0x8, "CSS"},      {0x10, "CST"},
    };
    QString text = AOpt == 0 ? QStringLiteral("C") : QString();
    for (const TTest& test : tests)
        if ((AOpt & test.Mask) == test.Mask)
            text = QString::fromLatin1(test.Text);
    return text;
}

}  // namespace

void AddObjekttypColumns(TListViewIntf* AListView)
{
    AListView->AddColumn(QStringLiteral("Name"), 200);
    AListView->AddColumn(QStringLiteral("Deskriptor"), 90);
    AListView->AddColumn(QStringLiteral("Anz"), 40);
}

void AddTabellenColumns(TListViewIntf* AListView)
{
    AListView->AddColumn(QStringLiteral("Name"), 200);
    AListView->AddColumn(QStringLiteral("Deskriptor"), 90);
    AListView->AddColumn(QStringLiteral("Anz"), 60);
    AListView->AddColumn(QStringLiteral("Typ"), 40);
}

void AddFeldColumns(TListViewIntf* AListView)
{
    AListView->AddColumn(QStringLiteral("Name"), 132);
    AListView->AddColumn(QStringLiteral("Deskriptor"), 78);
    AListView->AddColumn(QStringLiteral("Anz"), 52);
    AListView->AddColumn(QStringLiteral("Typ"), 43);
    AListView->AddColumn(QStringLiteral("WB"), 65);
    AListView->AddColumn(QStringLiteral("OPT"), 38);
}

void ShowObjekttypen(TListViewIntf* AListView, TCollection_BasicObjects* ACollection)
{
    AListView->Clear();
    if (!ACollection)
        return;
    for (int i = 0; i < ACollection->Count(); ++i) {
        auto* type = static_cast<TQX_Objekttyp*>(ACollection->At(i));
        AListView->AddRow(type->ObjName(), {type->ObjTyp(), QString::number(type->ObjCount())});
    }
}

void ShowTabellen(TListViewIntf* AListView, TCollection_BasicObjects* ACollection)
{
    if (!ACollection)
        return;
    for (int i = 0; i < ACollection->Count(); ++i) {
        auto* table = static_cast<TQX_TabellenStruktur*>(ACollection->At(i));
        AListView->AddRow(table->TabName(),
                          {table->TabDesc(), QString::number(table->TabCount()), QString::number(table->TabTyp())});
    }
}

void ShowFelder(TListViewIntf* AListView, TCollection_BasicObjects* ACollection)
{
    if (!ACollection)
        return;
    for (int i = 0; i < ACollection->Count(); ++i) {
        auto* field = static_cast<TQX_TabellenFeld*>(ACollection->At(i));
        const QString opt = field->FeldDict().isEmpty() ? QString::number(field->FeldOpt()) : OptionText(field->FeldOpt());
        AListView->AddRow(field->FeldLong(),
                          {field->FeldName(), QString::number(field->FeldCount()),
                           field->FeldTyp() + QLatin1Char('|') + QString::number(field->FeldLen()), field->FeldDict(),
                           opt});
    }
}
