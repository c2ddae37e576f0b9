// The catalog of table structures: lookup by display name, ownership.
#include "objects/DBStrukturen.h"

#include <gtest/gtest.h>

namespace {

TDBO_TableStructure* Structure(const QString& AName)
{
    auto* fields = new TDBO_TableStructureEntries();
    fields->Insert(TDBO_TableStructureField::CreateSimple("IDENT", 'N', 10, 0, 1));
    return new TDBO_TableStructure(AName, AName, 0, 1, 0, "", fields);
}

// A catalog that fills itself, as the catalogs of the readers do.
class TSampleStrukturen : public TDB_Strukturen {
public:
    void Init() override
    {
        Insert(Structure("Ergebnis"));
        Insert(Structure("Document"));
        Insert(Structure("Ergebnis"));
    }
};

TEST(TDB_Strukturen, BaseInitAddsNothing)
{
    TDB_Strukturen catalog;
    catalog.Init();
    EXPECT_EQ(catalog.Count(), 0);
    EXPECT_EQ(catalog.GetTabStr("Ergebnis"), nullptr);
}

TEST(TDB_Strukturen, GetTabStrComparesExactly)
{
    TSampleStrukturen catalog;
    TDB_Strukturen& base = catalog;
    base.Init();  // the override runs
    ASSERT_EQ(catalog.Count(), 3);
    EXPECT_EQ(catalog.GetTabStr("Ergebnis"), catalog.At(0));  // the first of two
    EXPECT_EQ(catalog.GetTabStr("Document"), catalog.At(1));
    EXPECT_EQ(catalog.GetTabStr("ergebnis"), nullptr);
    EXPECT_EQ(catalog.GetTabStr("DOCUMENT"), nullptr);
    EXPECT_EQ(catalog.GetTabStr("Ergebnis "), nullptr);
    EXPECT_EQ(catalog.GetTabStr(""), nullptr);
    EXPECT_EQ(catalog.GetTabStr("Document")->Structure()->HasField("ident"), 0);
}

}  // namespace
