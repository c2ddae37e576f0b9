// The catalogue (MSysObjects) as the engine sees it: the values of its Type
// column, the entry of one object, and the workgroup security ids its Owner
// column and the rights table (MSysACEs) store. Reading the catalogue is the
// Database's, writing rows into it CatalogWriter's; both use these names.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace jet {

// Values of the catalogue's (MSysObjects') Type column, and the container
// that parents the tables.
constexpr int16_t CatalogTypeTable = 1;
constexpr int16_t CatalogTypeDatabase = 2;
constexpr int16_t CatalogTypeContainer = 3;
constexpr int16_t CatalogTypeLinkedOdbc = 4;
constexpr int16_t CatalogTypeQuery = 5;
constexpr int16_t CatalogTypeLinked = 6;
constexpr char TablesContainerName[] = "Tables";

// Built-in workgroup security ids (MSysObjects.Owner, MSysACEs.SID): the engine,
// which owns the system objects, the Admin user, the Users group and the creator
// of an object. Files since Access 2000 store every id XOR a mask of the file's
// own (Access 97 files store them plain), so ids stored alike differ as the
// plain ids do.
constexpr uint16_t SecurityIdEngine = 0x0203;
constexpr uint16_t SecurityIdAdmin = 0x0301;
constexpr uint16_t SecurityIdUsers = 0x0201;
constexpr uint16_t SecurityIdCreator = 0x0204;
// How a file whose engine id is stored as `storedEngine` (two bytes) stores `id`.
std::vector<uint8_t> StoredSecurityId(const std::vector<uint8_t>& storedEngine, uint16_t id);

// Kind of a catalogue entry.
enum class ObjectKind {
    Table,          // user table
    SystemTable,    // MSys* and other system tables (hidden from lists, readable by name)
    LinkedTable,    // table linked from another Access file
    LinkedOdbc,     // table linked through ODBC
    Query,
    Other           // forms, reports, relationships, ...
};

struct CatalogEntry {
    std::string Name;
    ObjectKind Kind = ObjectKind::Other;
    int32_t Id = 0;              // object id; low 24 bits = definition page for tables
    int32_t ParentId = 0;
    int16_t Type = 0;            // raw catalogue type (1 table, 4 ODBC link, 5 query, 6 link)
    uint32_t Flags = 0;          // raw catalogue flags
    std::string LinkedDatabase;  // linked tables: source file / connection
    std::string ForeignName;     // linked tables: name in the source
    uint32_t DefinitionPage() const { return uint32_t(Id) & 0x00FFFFFFu; }
};

}  // namespace jet
