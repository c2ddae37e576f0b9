// Expected reader results (see ReaderExpectations.h).
#include "ReaderExpectations.h"

#include "quarexdb/QuarexDemoBuilder.h"

#include <QSet>

#include <vector>

namespace {

// Turns a UTF-8 literal into a QString, so the tables below can stay plain C strings.
QString S(const char* AText) { return QString::fromUtf8(AText); }

// One table of an object type as the reader should find it, with its
// fields in catalogue order: name, filled rows in all projects and in P1.
struct TFieldCount {
    const char* Name;
    int All;
    int P1;
};
// Type is the object type the table belongs to (the key in TExpect::Tables), Desc is the table's
// short name (the key in Fields and FieldCounts), and Name is its display name. Typ 33 marks a
// table that ExpectFromBuilder reads with the quarex_adc_ prefix.
struct TTableRow {
    const char* Type;
    const char* Desc;
    const char* Name;
    int Typ;
    int Rows;
    int RowsP1;
    int RowsRelatedP1;
    std::vector<TFieldCount> Fields;
};

// Keeps the order of ATables and of each Fields list, so the vector order becomes the expected
// table order per type and the expected field order per table. A field listed twice is appended
// twice, but keeps only the last pair of counts.
void AddTables(TExpect& AExpect, const std::vector<TTableRow>& ATables)
{
    for (const TTableRow& t : ATables) {
        AExpect.Tables[S(t.Type)].append({S(t.Desc), S(t.Name), t.Typ, t.Rows, t.RowsP1, t.RowsRelatedP1});
        QStringList& fields = AExpect.Fields[S(t.Desc)];
        for (const TFieldCount& f : t.Fields) {
            fields << S(f.Name);
            AExpect.FieldCounts[S(t.Desc)][S(f.Name)] = {f.All, f.P1};
        }
    }
}

}  // namespace

// Linear search that returns the first type with that Desc, or nullptr when there is none.
const TExpectType* TExpect::Type(const QString& ADesc) const
{
    for (const TExpectType& t : Types)
        if (t.Desc == ADesc)
            return &t;
    return nullptr;
}

// Searches the lists of all object types in QMap key order, which is alphabetical by type. A table
// Desc that appears under two types resolves to the one under the type that sorts first.
const TExpectTable* TExpect::Table(const QString& ADesc) const
{
    for (const QList<TExpectTable>& list : Tables)
        for (const TExpectTable& t : list)
            if (t.Desc == ADesc)
                return &t;
    return nullptr;
}

// Derives the expectations from the builder's in-memory tables. The SQLite file is made from the
// same options, so the reader's results on it can be compared without fixed numbers. Column
// positions are fixed per catalogue table: locprmgr column 0 is the project, and locreg columns 0
// to 2 are project, locid and type.
TExpect ExpectFromBuilder(const TQuarexDemoBuilder& ABuilder)
{
    TExpect e;
    for (const QVariantList& r : ABuilder.Table(S("locprmgr"))->Rows)
        e.Projects << r.at(0).toString();
    const TQuarexDemoTable* reg = ABuilder.Table(S("quarex_loc_locreg"));
    QMap<QString, QString> typeOf;  // "prj|locid" -> loctype
    for (const QVariantList& r : reg->Rows)
        typeOf.insert(r.at(0).toString() + QLatin1Char('|') + r.at(1).toString(), r.at(2).toString());
    // Maps a table's short name to its display name and Typ, taken from columns 1 and 2 of
    // loctabty.
    QMap<QString, QPair<QString, int>> tabty;
    for (const QVariantList& r : ABuilder.Table(S("quarex_sys_loctabty"))->Rows)
        tabty.insert(r.at(0).toString(), {r.at(1).toString(), r.at(2).toInt()});
    const TQuarexDemoTable* strs = ABuilder.Table(S("quarex_sys_locstrs"));
    for (const QVariantList& t : ABuilder.Table(S("quarex_sys_loctypes"))->Rows) {
        const QString desc = t.at(0).toString();
        TExpectType et{desc, 0, 0};
        // Counts a type's objects by scanning the whole registry once per type; P1 is counted
        // separately for ObjectsP1.
        for (const QVariantList& r : reg->Rows)
            if (r.at(2).toString() == desc) {
                ++et.Objects;
                if (r.at(0).toString() == S("P1"))
                    ++et.ObjectsP1;
            }
        e.Types << et;
        // Only loctabs rows of the current type are kept, in loctabs order, which becomes the
        // table order in Tables[desc].
        for (const QVariantList& lt : ABuilder.Table(S("quarex_sys_loctabs"))->Rows) {
            if (lt.at(0).toString() != desc)
                continue;
            const QString tab = lt.at(1).toString();
            // A table missing from loctabty gets an empty name and Typ 0, so it is read with the
            // quarex_loc_ prefix.
            const auto [name, typ] = tabty.value(tab);
            // For example, S3DOKU with Typ 33 is read from quarex_adc_S3DOKU, and S3SNDREG with
            // Typ 1 from quarex_loc_S3SNDREG.
            const TQuarexDemoTable* data = ABuilder.Table((typ == 33 ? S("quarex_adc_") : S("quarex_loc_")) + tab);
            // Columns are looked up by name because their position differs: document tables start
            // with ADC_ID before PRJ_ID and LOCID.
            const int p = data->ColumnIndex(S("PRJ_ID"));
            const int l = data->ColumnIndex(S("LOCID"));
            TExpectTable et2{tab, name, typ, static_cast<int>(data->Rows.size()), 0, 0};
            for (const QVariantList& r : data->Rows) {
                if (r.at(p).toString() != S("P1"))
                    continue;
                ++et2.RowsP1;
                // A P1 row counts as related only when its project and LOCID are registered under
                // this same type; a LOCID registered under another type is left out.
                if (typeOf.value(r.at(p).toString() + QLatin1Char('|') + r.at(l).toString()) == desc)
                    ++et2.RowsRelatedP1;
            }
            e.Tables[desc] << et2;
            // Fields come from locstrs rows of this table in their stored order, which the
            // expectations treat as catalogue order.
            for (const QVariantList& f : strs->Rows) {
                if (f.at(0).toString() != tab)
                    continue;
                const QString field = f.at(1).toString();
                e.Fields[tab] << field;
                // The first count covers all rows; the second passes P1 as the project.
                e.FieldCounts[tab][field] = {data->NonNullCount(field), data->NonNullCount(field, S("P1"))};
            }
        }
    }
    return e;
}

// In this fixture every registered object has one master row (ABDBSEP3: 180 objects, 120 in P1,
// S3SNDREG 180/120). S3SNDDAT has 1800 rows, ten for each of the 180 objects. LEER has no tables,
// so it appears only in Types. The PGSTAMM field QUAREXGUID is catalogued but empty in every row,
// so it stays in Fields with counts 0/0.
TExpect ExpectDemoFixture()
{
    TExpect e;
    e.Projects = {S("P1"), S("P2")};
    e.Types.append({S("ABDBSEP3"), 180, 120});
    e.Types.append({S("GWMESS"), 45, 23});
    e.Types.append({S("PEGEL"), 6, 6});
    e.Types.append({S("LEER"), 0, 0});
    AddTables(e, {
        {"ABDBSEP3", "S3SNDREG", "Stammdaten Bohrung", 1, 180, 120, 120,
         {{"PRJ_ID", 180, 120}, {"LOCID", 180, 120}, {"SNAME", 180, 120}, {"XCOORD", 180, 120},
          {"YCOORD", 180, 120}, {"ZGELAENDE", 154, 102}, {"BOHRDATUM", 144, 96}, {"ENDTEUFE", 180, 120},
          {"ZWECK", 144, 96}, {"MBERICHT", 135, 90}, {"QUAREXGUID", 150, 120}}},
        {"ABDBSEP3", "S3SNDDAT", "Schichtdaten", 3, 1800, 1200, 1200,
         {{"PRJ_ID", 1800, 1200}, {"LOCID", 1800, 1200}, {"RECID", 1800, 1200}, {"TEUFE", 1800, 1200},
          {"PETRO", 1800, 1200}, {"STRAT", 1800, 1200}, {"FARBE", 1551, 1025}, {"GENESE", 1221, 821},
          {"ZUSATZ", 600, 412}, {"BEMERKUNG", 100, 68}, {"QUAREXGUID", 1625, 1084}}},
        {"ABDBSEP3", "S3DOKU", "Dokumente", 33, 40, 27, 27,
         {{"ADC_ID", 40, 27}, {"PRJ_ID", 40, 27}, {"LOCID", 40, 27}, {"ADC_NAME", 40, 27},
          {"ADC_TYPE", 40, 27}, {"ADC_SIZE", 40, 27}}},
        {"GWMESS", "GWSTAMM", "Stammdaten Messstelle", 1, 45, 23, 23,
         {{"PRJ_ID", 45, 23}, {"LOCID", 45, 23}, {"MSTNAME", 45, 23}, {"FILTEROK", 36, 18},
          {"QUAREXGUID", 33, 11}}},
        {"GWMESS", "GWAUSBAU", "Ausbau", 3, 135, 69, 69,
         {{"PRJ_ID", 135, 69}, {"LOCID", 135, 69}, {"RECID", 135, 69}, {"VON", 135, 69},
          {"BIS", 135, 69}, {"AUSBAU", 135, 69}, {"QUAREXGUID", 90, 46}}},
        {"PEGEL", "PGSTAMM", "Stammdaten Pegel", 1, 6, 6, 6,
         {{"PRJ_ID", 6, 6}, {"LOCID", 6, 6}, {"PGNAME", 6, 6}, {"GEWAESSER", 6, 6},
          {"QUAREXGUID", 0, 0}}},
    });
    return e;
}

// This file has a third project and a fifth type whose names contain an apostrophe; they are
// expected verbatim. MBERICHT is expected in lower case as catalogued there, and the S3 tables of
// this file have no QUAREXGUID field.
TExpect ExpectLevel1Fixture()
{
    TExpect e;
    e.Projects = {S("P1"), S("P2"), S("P'3")};
    e.Types.append({S("ABDBSEP3"), 60, 38});
    e.Types.append({S("GWMESS"), 15, 8});
    e.Types.append({S("PEGEL"), 6, 6});
    e.Types.append({S("LEER"), 0, 0});
    e.Types.append({S("O'TYP"), 0, 0});
    AddTables(e, {
        {"ABDBSEP3", "S3SNDREG", "Stammdaten Bohrung", 1, 60, 38, 38,
         {{"PRJ_ID", 60, 38}, {"LOCID", 60, 38}, {"SNAME", 60, 38}, {"XCOORD", 60, 38},
          {"YCOORD", 60, 38}, {"ZGELAENDE", 51, 32}, {"BOHRDATUM", 48, 30}, {"ENDTEUFE", 60, 38},
          {"ZWECK", 48, 30}, {"mbericht", 45, 29}}},
        {"ABDBSEP3", "S3SNDDAT", "Schichtdaten", 3, 600, 380, 380,
         {{"PRJ_ID", 600, 380}, {"LOCID", 600, 380}, {"RECID", 600, 380}, {"TEUFE", 600, 380},
          {"PETRO", 600, 380}, {"STRAT", 600, 380}, {"FARBE", 513, 327}, {"GENESE", 413, 275},
          {"ZUSATZ", 197, 134}, {"BEMERKUNG", 25, 15}}},
        {"ABDBSEP3", "S3DOKU", "Dokumente", 33, 40, 25, 25,
         {{"ADC_ID", 40, 25}, {"PRJ_ID", 40, 25}, {"LOCID", 40, 25}, {"ADC_NAME", 40, 25},
          {"ADC_TYPE", 40, 25}, {"ADC_SIZE", 40, 25}}},
        {"GWMESS", "GWSTAMM", "Stammdaten Messstelle", 1, 15, 8, 8,
         {{"PRJ_ID", 15, 8}, {"LOCID", 15, 8}, {"MSTNAME", 15, 8}, {"FILTEROK", 12, 6},
          {"QUAREXGUID", 11, 4}}},
        {"GWMESS", "GWAUSBAU", "Ausbau", 3, 45, 24, 24,
         {{"PRJ_ID", 45, 24}, {"LOCID", 45, 24}, {"RECID", 45, 24}, {"VON", 45, 24},
          {"BIS", 45, 24}, {"AUSBAU", 45, 24}, {"QUAREXGUID", 30, 16}}},
        {"PEGEL", "PGSTAMM", "Stammdaten Pegel", 1, 6, 6, 6,
         {{"PRJ_ID", 6, 6}, {"LOCID", 6, 6}, {"PGNAME", 6, 6}, {"GEWAESSER", 6, 6},
          {"QUAREXGUID", 0, 0}}},
    });
    return e;
}

// This file is the smallest: ABDBSEP3 has 30 objects, 19 of them in P1, and S3SNDREG has neither
// MBERICHT nor QUAREXGUID.
TExpect ExpectCleanFixture()
{
    TExpect e;
    e.Projects = {S("P1"), S("P2"), S("P'3")};
    e.Types.append({S("ABDBSEP3"), 30, 19});
    e.Types.append({S("GWMESS"), 8, 4});
    e.Types.append({S("PEGEL"), 6, 6});
    e.Types.append({S("LEER"), 0, 0});
    e.Types.append({S("O'TYP"), 0, 0});
    AddTables(e, {
        {"ABDBSEP3", "S3SNDREG", "Stammdaten Bohrung", 1, 30, 19, 19,
         {{"PRJ_ID", 30, 19}, {"LOCID", 30, 19}, {"SNAME", 30, 19}, {"XCOORD", 30, 19},
          {"YCOORD", 30, 19}, {"ZGELAENDE", 26, 16}, {"BOHRDATUM", 24, 15}, {"ENDTEUFE", 30, 19},
          {"ZWECK", 24, 15}}},
        {"ABDBSEP3", "S3SNDDAT", "Schichtdaten", 3, 300, 190, 190,
         {{"PRJ_ID", 300, 190}, {"LOCID", 300, 190}, {"RECID", 300, 190}, {"TEUFE", 300, 190},
          {"PETRO", 300, 190}, {"STRAT", 300, 190}, {"FARBE", 246, 155}, {"GENESE", 199, 126},
          {"ZUSATZ", 104, 74}, {"BEMERKUNG", 14, 9}}},
        {"ABDBSEP3", "S3DOKU", "Dokumente", 33, 30, 19, 19,
         {{"ADC_ID", 30, 19}, {"PRJ_ID", 30, 19}, {"LOCID", 30, 19}, {"ADC_NAME", 30, 19},
          {"ADC_TYPE", 30, 19}, {"ADC_SIZE", 30, 19}}},
        {"GWMESS", "GWSTAMM", "Stammdaten Messstelle", 1, 8, 4, 4,
         {{"PRJ_ID", 8, 4}, {"LOCID", 8, 4}, {"MSTNAME", 8, 4}, {"FILTEROK", 6, 3},
          {"QUAREXGUID", 6, 2}}},
        {"GWMESS", "GWAUSBAU", "Ausbau", 3, 24, 12, 12,
         {{"PRJ_ID", 24, 12}, {"LOCID", 24, 12}, {"RECID", 24, 12}, {"VON", 24, 12},
          {"BIS", 24, 12}, {"AUSBAU", 24, 12}, {"QUAREXGUID", 16, 8}}},
        {"PEGEL", "PGSTAMM", "Stammdaten Pegel", 1, 6, 6, 6,
         {{"PRJ_ID", 6, 6}, {"LOCID", 6, 6}, {"PGNAME", 6, 6}, {"GEWAESSER", 6, 6},
          {"QUAREXGUID", 0, 0}}},
    });
    return e;
}
