// The analyser object, its catalog of store tables and the configuration object.
#include "analyser/Obj_DBAnalyser.h"
#include "analyser/Obj_DatabaseConfig.h"
#include "analyser/Obj_Strukturen.h"
#include "generaldb/GeneralDB.h"
#include "objects/Collection_BasicObjects.h"
#include "objects/Obj_TableStructure.h"
#include "quarexdb/Obj_QXObjekttyp.h"
#include "quarexdb/QuarexDB.h"
#include "quarexdb/QuarexDemoBuilder.h"
#include "quarexdb/QuarexStrukturen.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

QString S(const char* AText) { return QString::fromUtf8(AText); }

// One expected field of the store catalog: its table, field name, type code, first size unit and
// option.
struct TFieldRow {
    const char* Table;
    const char* Field;
    char Typ;
    int Size;
    int Opt;
};

// Lists every field of the six store tables in catalog order. The test walks the catalog and this
// array in step, so adding or moving a field means changing both. Opt 1 marks the single key field
// of _Datenbank, Ergebnis, locprmgr and Document; DocumentDist and FieldConversion have none.
const TFieldRow kStore[] = {
    {"_Datenbank", "IDENT", 'N', 10, 1},
    {"_Datenbank", "DBConnect", 'C', 255, 0},
    {"_Datenbank", "SVZTable", 'C', 50, 0},
    {"_Datenbank", "DBOwner", 'C', 50, 0},
    {"_Datenbank", "DBName", 'C', 100, 0},
    {"Ergebnis", "IDENT", 'N', 10, 1},
    {"Ergebnis", "Ergebnis", 'C', 255, 0},
    {"Ergebnis", "Anzahl", 'N', 10, 0},
    {"locprmgr", "PRJ_ID", 'C', 6, 1},
    {"locprmgr", "PRJ_NAME", 'C', 255, 0},
    {"locprmgr", "PRJ_ALIAS", 'C', 100, 0},
    {"Document", "ADC_ID", 'N', 10, 1},
    {"Document", "INVID", 'C', 16, 0},
    {"Document", "ADC_TYPE", 'C', 100, 0},
    {"Document", "ADC_NAME", 'C', 100, 0},
    {"Document", "ADC_SIZE", 'N', 10, 0},
    {"DocumentDist", "INVID", 'C', 16, 0},
    {"DocumentDist", "ADC_COUNT", 'N', 10, 0},
    {"FieldConversion", "Datentyp", 'C', 16, 0},
    {"FieldConversion", "IntNr", 'N', 10, 0},
    {"FieldConversion", "Projekt", 'C', 255, 0},
    {"FieldConversion", "tab_desc", 'C', 16, 0},
    {"FieldConversion", "field_name", 'C', 16, 0},
    {"FieldConversion", "target_field_name", 'C', 16, 0},
    {"FieldConversion", "field_long", 'C', 255, 0},
    {"FieldConversion", "target_field_long", 'C', 255, 0},
    {"FieldConversion", "field_grp", 'C', 16, 0},
    {"FieldConversion", "target_field_grp", 'C', 16, 0},
    {"FieldConversion", "field_unit", 'C', 255, 0},
    {"FieldConversion", "target_field_unit", 'C', 255, 0},
    {"FieldConversion", "dst_field_name", 'C', 16, 0},
    {"FieldConversion", "chng_field_long", 'B', 1, 0},
    {"FieldConversion", "chng_field_name", 'B', 1, 0},
    {"FieldConversion", "chng_field_grp", 'B', 1, 0},
    {"FieldConversion", "chng_field_unit", 'B', 1, 0},
};

// A new analyser has a six-table store catalog in fixed order and an empty, unnamed configuration
// list. It has no current configuration, and its store and reader exist but are not connected.
TEST(DBAnalyserTest, CreatesCatalogEmptyListUnconnectedStoreAndReader)
{
    TDB_Analyser analyser;
    ASSERT_NE(analyser.Strukturen(), nullptr);
    ASSERT_EQ(analyser.Strukturen()->Count(), 6);
    const QStringList order = {"_Datenbank", "Ergebnis", "locprmgr", "Document", "DocumentDist", "FieldConversion"};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(analyser.Strukturen()->At(i)->DisplayName, order.at(i));
    // FieldConversion has 17 fields, matching its 17 rows in kStore.
    EXPECT_EQ(analyser.Strukturen()->GetTabStr(S("FieldConversion"))->Structure()->Count(), 17);
    ASSERT_NE(analyser.DBConnections(), nullptr);
    EXPECT_EQ(analyser.DBConnections()->Count(), 0);
    EXPECT_EQ(analyser.DBConnections()->Name, QString());
    // No configuration is current until SetDBConnetion is called.
    EXPECT_EQ(analyser.DBConnetion(), nullptr);
    ASSERT_NE(analyser.AnalyserDB, nullptr);
    EXPECT_FALSE(analyser.AnalyserDB->Connected());
    ASSERT_NE(analyser.QuarexDB, nullptr);
    EXPECT_FALSE(analyser.QuarexDB->Connected());
    // The reader carries its own six-table catalog of Quarex system tables, separate from the
    // store catalog.
    EXPECT_EQ(analyser.QuarexDB->Strukturen()->Count(), 6);
}

TEST(DBAnalyserTest, StoreCatalogHasEveryFieldAsDeclared)
{
    TDBA_Strukturen catalog;
    catalog.Init();
    int row = 0;
    for (int t = 0; t < catalog.Count(); ++t) {
        const TDBO_TableStructure* str = catalog.At(t);
        // Every store table uses its name as both descriptor and display name, with the fixed
        // values StrOptions 0, StrTyp 1 and StrTrc 0.
        EXPECT_EQ(str->Descriptor, str->DisplayName);
        EXPECT_EQ(str->StrOptions, 0);
        EXPECT_EQ(str->StrTyp, 1);
        EXPECT_EQ(str->StrTrc, 0);
        // row runs across all tables, so the kStore index advances with every field. If the
        // catalog has more fields than kStore, ASSERT_LT stops the test before reading past the
        // array.
        for (int f = 0; f < str->Structure()->Count(); ++f, ++row) {
            ASSERT_LT(row, static_cast<int>(std::size(kStore)));
            const TFieldRow& want = kStore[row];
            const TDBO_TableStructureField* field = str->Structure()->At(f);
            SCOPED_TRACE(std::string(want.Table) + "." + want.Field);
            EXPECT_EQ(str->DisplayName, S(want.Table));
            EXPECT_EQ(field->FldName, S(want.Field));
            EXPECT_EQ(field->FldLong, field->FldName);
            EXPECT_EQ(field->FldType, QChar::fromLatin1(want.Typ));
            EXPECT_EQ(field->FldUnits1, want.Size);
            EXPECT_EQ(field->FldUnits2, 0);
            EXPECT_EQ(field->FldOpt, want.Opt);
            // A field has an index exactly when its option is 1.
            EXPECT_EQ(field->HasIndex(), want.Opt == 1);
        }
    }
    // This final count also catches a catalog with fewer fields than kStore.
    EXPECT_EQ(row, static_cast<int>(std::size(kStore)));
}

TEST(DBAnalyserTest, ConfigurationReadsAndWritesItsColumns)
{
    TDBA_Strukturen catalog;
    catalog.Init();
    TCA_DatabaseConfig config(S("_Datenbank"), catalog.GetTabStr(S("_Datenbank"))->Structure());
    EXPECT_EQ(config.Ident(), 0);
    config.SetIdent(7);
    config.SetDBConnect(S("Provider=SQLite;Data Source=x.sqlite"));
    config.SetSVZTable(S("S3SNDREG"));
    config.SetDBOwner(S("dbo"));
    // A name with a space and quotes is kept exactly as given.
    config.SetDBName(S("Demo 'Nord'"));
    EXPECT_EQ(config.Ident(), 7);
    // The integer ident is also readable as the string "7" under its column name IDENT.
    EXPECT_EQ(config.GetPropertyByName(S("IDENT")), S("7"));
    EXPECT_EQ(config.DBConnect(), S("Provider=SQLite;Data Source=x.sqlite"));
    EXPECT_EQ(config.SVZTable(), S("S3SNDREG"));
    EXPECT_EQ(config.DBOwner(), S("dbo"));
    EXPECT_EQ(config.DBName(), S("Demo 'Nord'"));
    EXPECT_EQ(config.IdentField(), S("IDENT"));
}

// The structure declares only five names; the others read empty and ignore writes.
TEST(DBAnalyserTest, ConfigurationNamesOutsideTheStructureStayEmpty)
{
    TDBA_Strukturen catalog;
    catalog.Init();
    TCA_DatabaseConfig config(S("_Datenbank"), catalog.GetTabStr(S("_Datenbank"))->Structure());
    using Setter = void (TCA_DatabaseConfig::*)(const QString&);
    using Getter = QString (TCA_DatabaseConfig::*)() const;
    const struct {
        const char* Name;
        Setter Set;
        Getter Get;
    } cases[] = {
        {"Strat", &TCA_DatabaseConfig::SetStrat, &TCA_DatabaseConfig::Strat},
        {"Petro", &TCA_DatabaseConfig::SetPetro, &TCA_DatabaseConfig::Petro},
        {"Farbe", &TCA_DatabaseConfig::SetFarbe, &TCA_DatabaseConfig::Farbe},
        {"Genese", &TCA_DatabaseConfig::SetGenese, &TCA_DatabaseConfig::Genese},
        {"Zusatz", &TCA_DatabaseConfig::SetZusatz, &TCA_DatabaseConfig::Zusatz},
    };
    // A snapshot of all values is taken before the writes. If it is equal afterwards, no write to
    // a name outside the structure changed any stored value.
    const QString before = config.ValueList();
    for (const auto& c : cases) {
        (config.*c.Set)(S("rot"));
        EXPECT_EQ((config.*c.Get)(), QString()) << c.Name;
    }
    EXPECT_EQ(config.ValueList(), before);
}

TEST(DBAnalyserTest, ConfigurationCopiesKeepTheirClass)
{
    TDBA_Strukturen catalog;
    catalog.Init();
    TCA_DatabaseConfig config(S("_Datenbank"), catalog.GetTabStr(S("_Datenbank"))->Structure());
    config.SetDBName(S("Süd"));
    // CreateAssign, called through the base class, returns an object of the configuration's own
    // class carrying its values, so the dynamic_cast succeeds and DBName is still "Süd". The
    // unique_ptr frees the copy.
    std::unique_ptr<TKUO_BasicObj> copy(TKUO_BasicObj::CreateAssign(&config));
    auto* typed = dynamic_cast<TCA_DatabaseConfig*>(copy.get());
    ASSERT_NE(typed, nullptr);
    EXPECT_EQ(typed->DBName(), S("Süd"));
}

// The reader the window works with: open a builder-made database through the
// analyser, list the object types, then let the analyser go without closing
// the store (it closes it itself).
TEST(DBAnalyserTest, ReaderWorksAndIsFreedWithTheAnalyser)
{
    testsupport::TempDir dir;
    const QString file = QString::fromStdString((dir.path() / "demo.sqlite").string());
    TQuarexDemoBuilder::CreateSQLiteFile(file, {5, 12, TQuarexDemoVariant::Level2});
    // The analyser is held on the heap so that reset can end its life in the middle of the test,
    // while config still lives.
    auto analyser = std::make_unique<TDB_Analyser>();
    TDBA_Strukturen catalog;
    catalog.Init();
    TCA_DatabaseConfig config(S("_Datenbank"), catalog.GetTabStr(S("_Datenbank"))->Structure());
    analyser->SetDBConnetion(&config);  // not owned: freed here, after the analyser
    analyser->QuarexDB->OpenDB(TQuarexDemoBuilder::SQLiteConnection(file), QString());
    analyser->QuarexDB->GetLocTypes();
    ASSERT_EQ(analyser->QuarexDB->Objekttypen()->Count(), 4);
    EXPECT_EQ(static_cast<TQX_Objekttyp*>(analyser->QuarexDB->Objekttypen()->At(0))->ObjCount(), 12);
    analyser->QuarexDB->DBClose();
    // The analyser is destroyed with the reader closed and the store never connected. The
    // configuration it was given must stay intact, since it does not own it.
    analyser.reset();
    // DBName was never set, so it is empty. Reading it shows that config is still usable after the
    // analyser is gone.
    EXPECT_EQ(config.DBName(), QString());
}

}  // namespace
