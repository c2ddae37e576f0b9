// Catalog of the Quarex system tables (see QuarexStrukturen.h).
#include "quarexdb/QuarexStrukturen.h"

#include "objects/Obj_TableStructure.h"

#include <initializer_list>

namespace {

// One column of a system table: name, one-letter type code, two size units and the option value,
// all passed unchanged to CreateSimple.
struct TColumnDef {
    const char* Name;
    char Typ;
    int Units1;
    int Units2;
    int Opt;  // 1: index and identity field
};

// Builds one table structure whose fields are in the order given. The entries container is created
// here and handed to the structure's constructor, and AName is passed as both of its first two
// arguments. Every table made here gets the same fixed values 0, 1, 0 and an empty string for the
// remaining arguments.
TDBO_TableStructure* MakeTable(const QString& AName, std::initializer_list<TColumnDef> AColumns)
{
    auto* entries = new TDBO_TableStructureEntries();
    // Column names and type codes are read as Latin-1, so only single-byte text belongs in a
    // TColumnDef.
    for (const TColumnDef& c : AColumns)
        entries->Insert(TDBO_TableStructureField::CreateSimple(QString::fromLatin1(c.Name), QChar::fromLatin1(c.Typ),
                                                               c.Units1, c.Units2, c.Opt));
    return new TDBO_TableStructure(AName, AName, 0, 1, 0, QString(), entries);
}

}  // namespace

// Six new structures are passed to Insert in this order, with the project table first and the
// field-content table last. Each table has exactly one column with Opt 1, except
// quarex_met_fieldcontent, which has none.
void TQX_Strukturen::Init()
{
    Insert(MakeTable(QStringLiteral("locprmgr"), {
                                                     {"prj_id", 'C', 6, 0, 1},
                                                     {"prj_name", 'C', 255, 0, 0},
                                                     {"prj_alias", 'C', 100, 0, 0},
                                                 }));
    Insert(MakeTable(QStringLiteral("quarex_sys_dattypes"), {
                                                                {"dat_type", 'C', 3, 0, 1},
                                                                {"dat_name", 'C', 255, 0, 0},
                                                                {"dat_opt", 'N', 10, 0, 0},
                                                                {"mescount", 'N', 10, 0, 0},
                                                            }));
    // These four column names are the ones the analyser's object type report table carries
    // (gen_desc, gen_name, gen_opt, objcount).
    Insert(MakeTable(QStringLiteral("quarex_sys_loctypes"), {
                                                                {"gen_desc", 'C', 10, 0, 1},
                                                                {"gen_name", 'C', 255, 0, 0},
                                                                {"gen_opt", 'N', 10, 0, 0},
                                                                {"objcount", 'N', 10, 0, 0},
                                                            }));
    // The key column of a table object is its type, not its descriptor.
    Insert(MakeTable(QStringLiteral("quarex_sys_loctabty"), {
                                                                {"tab_desc", 'C', 10, 0, 0},
                                                                {"tab_name", 'C', 255, 0, 0},
                                                                {"tab_type", 'N', 10, 0, 1},
                                                                {"tabcount", 'N', 10, 0, 0},
                                                            }));
    // Likewise the key column of a field object is its field type.
    Insert(MakeTable(QStringLiteral("quarex_sys_locstrs"), {
                                                               {"tab_desc", 'C', 10, 0, 0},
                                                               {"field_name", 'C', 255, 0, 0},
                                                               {"field_type", 'C', 10, 0, 1},
                                                               {"field_len", 'N', 10, 0, 0},
                                                               {"field_opt", 'N', 10, 0, 0},
                                                               {"field_long", 'C', 255, 0, 0},
                                                               {"field_dic", 'C', 255, 0, 0},
                                                               {"field_unit", 'C', 255, 0, 0},
                                                               {"fieldcount", 'N', 10, 0, 0},
                                                           }));
    // No column here has Opt 1, so this table has no index and identity field.
    Insert(MakeTable(QStringLiteral("quarex_met_fieldcontent"), {
                                                                    {"field_cont", 'C', 255, 0, 0},
                                                                    {"contcount", 'N', 10, 0, 0},
                                                                }));
}
