// Catalog of the analyser store's tables (see Obj_Strukturen.h).
#include "analyser/Obj_Strukturen.h"

#include "objects/Obj_TableStructure.h"

#include <initializer_list>

namespace {

// One column of a table layout: its name, a one-letter type code, its size and its option.
struct TFieldDef {
    const char* Name;
    char Typ;
    int Size;
    int Opt;  // 1: identity field with an index
};

// Fields are inserted in the order the list gives them, and 0 is passed for CreateSimple's fourth
// argument. The structure takes AName as both of its first two arguments.
TDBO_TableStructure* MakeTable(const QString& AName, std::initializer_list<TFieldDef> AFields)
{
    auto* entries = new TDBO_TableStructureEntries();
    for (const TFieldDef& f : AFields)
        entries->Insert(TDBO_TableStructureField::CreateSimple(QString::fromLatin1(f.Name), QChar::fromLatin1(f.Typ),
                                                               f.Size, 0, f.Opt));
    return new TDBO_TableStructure(AName, AName, 0, 1, 0, QString(), entries);
}

}  // namespace

// Every call appends the six layouts again. TDB_Analyser creates the catalog and calls Init once,
// right after construction.
void TDBA_Strukturen::Init()
{
    // TDB_Analyser::Open looks up this layout by the exact name "_Datenbank". IDENT is its only
    // field with option 1.
    Insert(MakeTable(QStringLiteral("_Datenbank"), {
                                                       {"IDENT", 'N', 10, 1},
                                                       {"DBConnect", 'C', 255, 0},
                                                       {"SVZTable", 'C', 50, 0},
                                                       {"DBOwner", 'C', 50, 0},
                                                       {"DBName", 'C', 100, 0},
                                                   }));
    // Open prepares "Ergebnis" in the store but writes no rows to it.
    Insert(MakeTable(QStringLiteral("Ergebnis"), {
                                                     {"IDENT", 'N', 10, 1},
                                                     {"Ergebnis", 'C', 255, 0},
                                                     {"Anzahl", 'N', 10, 0},
                                                 }));
    // Here the option-1 field PRJ_ID is a six-character text, not a number.
    Insert(MakeTable(QStringLiteral("locprmgr"), {
                                                     {"PRJ_ID", 'C', 6, 1},
                                                     {"PRJ_NAME", 'C', 255, 0},
                                                     {"PRJ_ALIAS", 'C', 100, 0},
                                                 }));
    // INVID is 16 characters wide here, the same width as in "DocumentDist".
    Insert(MakeTable(QStringLiteral("Document"), {
                                                     {"ADC_ID", 'N', 10, 1},
                                                     {"INVID", 'C', 16, 0},
                                                     {"ADC_TYPE", 'C', 100, 0},
                                                     {"ADC_NAME", 'C', 100, 0},
                                                     {"ADC_SIZE", 'N', 10, 0},
                                                 }));
    // No field carries option 1, so this layout has no identity field.
    Insert(MakeTable(QStringLiteral("DocumentDist"), {
                                                         {"INVID", 'C', 16, 0},
                                                         {"ADC_COUNT", 'N', 10, 0},
                                                     }));
    // No field carries option 1. The columns pair each source value with a target_ value, and the
    // four one-wide 'B' columns cover long name, name, group and unit.
    Insert(MakeTable(QStringLiteral("FieldConversion"), {
                                                            {"Datentyp", 'C', 16, 0},
                                                            {"IntNr", 'N', 10, 0},
                                                            {"Projekt", 'C', 255, 0},
                                                            {"tab_desc", 'C', 16, 0},
                                                            {"field_name", 'C', 16, 0},
                                                            {"target_field_name", 'C', 16, 0},
                                                            {"field_long", 'C', 255, 0},
                                                            {"target_field_long", 'C', 255, 0},
                                                            {"field_grp", 'C', 16, 0},
                                                            {"target_field_grp", 'C', 16, 0},
                                                            {"field_unit", 'C', 255, 0},
                                                            {"target_field_unit", 'C', 255, 0},
                                                            {"dst_field_name", 'C', 16, 0},
                                                            {"chng_field_long", 'B', 1, 0},
                                                            {"chng_field_name", 'B', 1, 0},
                                                            {"chng_field_grp", 'B', 1, 0},
                                                            {"chng_field_unit", 'B', 1, 0},
                                                        }));
}
