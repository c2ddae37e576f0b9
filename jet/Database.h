// An open Access database file (Jet 3, Jet 4, ACE): the entry point of the
// engine. Owns the page channel, the format description and the catalogue;
// reads table definitions on demand and caches them. Lookups by name are
// case-insensitive. Not thread-safe: one thread uses one Database.
#pragma once

#include "jet/RowLocation.h"
#include "jet/TableDef.h"
#include "jet/Value.h"

#include <cstdint>
#include <map>
#include <memory>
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

class PageChannel;
struct Format;
class TableReader;

enum class FormatVersion { Jet3, Jet4, Ace12, Ace14, Ace15, Ace16, Ace17 };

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

class Database {
public:
    // Opens a file. Throws JetError when it cannot be read, is not an Access
    // file, is encrypted or password protected, or the catalogue is damaged.
    // readOnly=false opens the file for later writes.
    static std::unique_ptr<Database> Open(const std::string& path, bool readOnly = true);
    // Opens a file for writing whose catalogue is not made yet (a new file
    // while NewDatabase builds it): nothing of MSysObjects is read.
    static std::unique_ptr<Database> OpenUncatalogued(const std::string& path);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    const std::string& Path() const { return FPath; }
    FormatVersion Version() const { return FVersion; }
    // "Jet3", "Jet4", "ACE12", ...
    std::string VersionName() const;
    uint32_t PageSize() const;
    uint32_t PageCount() const;
    bool ReadOnly() const { return FReadOnly; }
    // Code page of Jet 3 text (from the header); 0 for Jet 4 / ACE.
    uint16_t CodePage() const { return FCodePage; }

    // Names of tables in catalogue order; system tables only if asked for.
    std::vector<std::string> TableNames(bool includeSystem = false) const;
    // Names of queries / linked tables.
    std::vector<std::string> QueryNames() const;
    std::vector<std::string> LinkedTableNames() const;
    // Every catalogue entry under the "Tables" container plus queries.
    const std::vector<CatalogEntry>& Catalog() const { return FCatalog; }
    // Case-insensitive; nullptr when unknown.
    const CatalogEntry* FindEntry(const std::string& name) const;
    bool HasTable(const std::string& name) const;

    // The definition of a local table (user or system), read on first use.
    // Throws JetError when unknown, linked, a query, or damaged.
    std::shared_ptr<const TableDef> Table(const std::string& name);
    // Same, nullptr when there is no such local table (still throws on damage).
    std::shared_ptr<const TableDef> FindTable(const std::string& name);

    // A cursor over a table's rows in storage order, decoding only the columns
    // at the given positions (TableDef::Columns indexes). An empty projection
    // decodes nothing (counting).
    std::unique_ptr<TableReader> OpenReader(const std::string& table, const std::vector<int>& projection);
    // All columns.
    std::unique_ptr<TableReader> OpenReader(const std::string& table);

    // Forgets the catalogue and every cached definition and reads the
    // catalogue again (after a statement changed tables or indexes). Earlier
    // definitions stay valid for whoever still holds them.
    void Reload();

    // Row count by scanning data pages (live rows only).
    uint64_t CountRows(const std::string& table);

    // Lower layers, for readers and (later) writers inside the engine.
    PageChannel& Channel() { return *FChannel; }
    const Format& GetFormat() const { return *FFormat; }

private:
    Database() = default;
    static std::unique_ptr<Database> OpenFile(const std::string& path, bool readOnly);
    void ReadCatalog();
    std::shared_ptr<const TableDef> LoadTable(const CatalogEntry& entry);

    std::string FPath;
    FormatVersion FVersion = FormatVersion::Jet4;
    bool FReadOnly = true;
    uint16_t FCodePage = 0;
    std::unique_ptr<PageChannel> FChannel;
    const Format* FFormat = nullptr;  // static description of FVersion
    std::vector<CatalogEntry> FCatalog;
    std::map<std::string, std::shared_ptr<const TableDef>> FTables;  // by lower-case name
};

}  // namespace jet
