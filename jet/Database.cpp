// Opening a database: header, format, catalogue; table definitions on demand.
#include "jet/Database.h"

#include "jet/Format.h"
#include "jet/Header.h"
#include "jet/JetError.h"
#include "jet/PageChannel.h"
#include "jet/TableDefReader.h"
#include "jet/TableReader.h"
#include "jet/TextCodec.h"

namespace jet {

namespace {

// OpenFile refuses any file whose page count does not exceed this page number, so ReadCatalog can
// always read this page.
constexpr uint32_t CatalogDefinitionPage = 2;  // MSysObjects' definition always starts here
constexpr char CatalogTableName[] = "MSysObjects";
// A table entry with any of these bits set in its Flags is listed as a system table rather than a
// user table.
constexpr uint32_t CatalogSystemFlags = 0x80000002;

}  // namespace

Database::~Database() = default;

// If ReadCatalog throws, the unique_ptr frees the half-built Database, so a caller only ever
// receives one with its catalogue read.
std::unique_ptr<Database> Database::Open(const std::string& path, bool readOnly) {
    std::unique_ptr<Database> db = OpenFile(path, readOnly);
    db->ReadCatalog();
    return db;
}

// The returned Database is writable but has an empty catalogue and no cached definitions until
// Reload reads MSysObjects.
std::unique_ptr<Database> Database::OpenUncatalogued(const std::string& path) { return OpenFile(path, false); }

std::unique_ptr<Database> Database::OpenFile(const std::string& path, bool readOnly) {
    std::unique_ptr<Database> db(new Database());
    db->FPath = path;
    db->FReadOnly = readOnly;
    // The channel is opened for writing exactly when readOnly is false.
    db->FChannel = std::make_unique<PageChannel>(path, !readOnly);
    // The header is read before the page size is set, because the format it names fixes the page
    // size that SetPageSize applies below.
    DatabaseHeader header = DatabaseHeader::Read(*db->FChannel);
    db->FVersion = header.Version;
    db->FFormat = &FormatFor(header.Version);
    // Jet 3 files whose header gives code page 0 fall back to 1252. Unicode formats keep 0, as
    // CodePage() documents.
    db->FCodePage = db->FFormat->UnicodeText ? 0 : (header.CodePage ? header.CodePage : 1252);
    db->FChannel->SetPageSize(db->FFormat->PageSize);
    // This runs after SetPageSize, so the page count is in real pages. For example, a file of only
    // pages 0 and 1 fails here.
    if (db->FChannel->PageCount() <= CatalogDefinitionPage)
        throw JetError("not an Access database: no catalogue page", ErrorContext{path, {}, {}, -1});
    return db;
}

// Every enumerator has a case, so "unknown" is returned only for a value outside the enumeration.
std::string Database::VersionName() const {
    switch (FVersion) {
    case FormatVersion::Jet3: return "Jet3";
    case FormatVersion::Jet4: return "Jet4";
    case FormatVersion::Ace12: return "ACE12";
    case FormatVersion::Ace14: return "ACE14";
    case FormatVersion::Ace15: return "ACE15";
    case FormatVersion::Ace16: return "ACE16";
    case FormatVersion::Ace17: return "ACE17";
    }
    return "unknown";
}

uint32_t Database::PageSize() const { return FChannel->PageSize(); }
uint32_t Database::PageCount() const { return FChannel->PageCount(); }

// Cached definitions are shared_ptr, so clearing the map does not free those still held elsewhere.
// FRowCountsChecked is not cleared, so the row-count check still happens once per table per open
// file.
void Database::Reload() {
    FCatalog.clear();
    FTables.clear();
    ReadCatalog();
}

// MSysObjects' own definition is read straight from its fixed page and cached under its folded
// name. FindTable can then return it even when no catalogue entry names it.
void Database::ReadCatalog() {
    auto def = std::make_shared<const TableDef>(
        ReadTableDef(*FChannel, *FFormat, CatalogDefinitionPage, CatalogTableName, FCodePage));
    FTables[FoldName(CatalogTableName)] = def;
    // The order here fixes the indexes used by valueOf below: 0 Id, 1 ParentId, 2 Name, 3 Type, 4
    // Flags, 5 Database, 6 ForeignName, 7 Connect.
    const char* names[] = {"Id", "ParentId", "Name", "Type", "Flags", "Database", "ForeignName", "Connect"};
    std::vector<int> projection;
    for (const char* name : names) projection.push_back(def->ColumnPosition(name));
    // Only the first five, Id through Flags, are required. Database, ForeignName and Connect may
    // be absent.
    for (size_t i = 0; i < 5; ++i)
        if (projection[i] < 0)
            throw JetError(std::string("damaged catalogue: column ") + names[i] + " missing",
                           ErrorContext{FPath, CatalogTableName, {}, int64_t(CatalogDefinitionPage)});
    // The reader decodes only the columns that exist. projection still maps each name to its
    // TableDef position, and that position is what reader.Column takes.
    std::vector<int> present;
    for (int p : projection)
        if (p >= 0) present.push_back(p);
    TableReader reader(*this, def, present);
    // An absent optional column yields Null instead of an error.
    auto valueOf = [&](size_t which) -> Value {
        if (projection[which] < 0) return Value::Null();
        return reader.Column(projection[which]);
    };
    std::vector<CatalogEntry> all;
    int32_t tablesContainer = -1;
    bool containerFound = false;
    while (reader.Next()) {
        CatalogEntry entry;
        entry.Id = int32_t(valueOf(0).AsInt());
        entry.ParentId = int32_t(valueOf(1).AsInt());
        entry.Name = valueOf(2).AsText();
        entry.Type = int16_t(valueOf(3).AsInt());
        entry.Flags = uint32_t(valueOf(4).AsInt());
        entry.LinkedDatabase = valueOf(5).AsText();
        entry.ForeignName = valueOf(6).AsText();
        // Connect fills LinkedDatabase only when the Database column gave empty text.
        if (entry.LinkedDatabase.empty()) entry.LinkedDatabase = valueOf(7).AsText();
        // Only the first container with this name is used; any later duplicate is treated as an
        // ordinary entry.
        if (entry.Type == CatalogTypeContainer && entry.Name == TablesContainerName && !containerFound) {
            tablesContainer = entry.Id;
            containerFound = true;
        }
        all.push_back(std::move(entry));
    }
    // This is a second pass because the container row may come after its children in storage
    // order. When no container was found, entries are kept whatever their parent. Types other than
    // the four below are dropped.
    for (CatalogEntry& entry : all) {
        if (containerFound && entry.ParentId != tablesContainer) continue;
        switch (entry.Type) {
        case CatalogTypeTable:
            // This is a bit test, not an equality test. For example, Flags 0x2 alone already makes
            // a system table.
            entry.Kind = (entry.Flags & CatalogSystemFlags) ? ObjectKind::SystemTable : ObjectKind::Table;
            break;
        case CatalogTypeLinked: entry.Kind = ObjectKind::LinkedTable; break;
        case CatalogTypeLinkedOdbc: entry.Kind = ObjectKind::LinkedOdbc; break;
        case CatalogTypeQuery: entry.Kind = ObjectKind::Query; break;
        default: continue;
        }
        FCatalog.push_back(std::move(entry));
    }
}

// The result keeps catalogue order, which is the order ReadCatalog pushed entries.
std::vector<std::string> Database::TableNames(bool includeSystem) const {
    std::vector<std::string> names;
    for (const CatalogEntry& entry : FCatalog)
        if (entry.Kind == ObjectKind::Table || (includeSystem && entry.Kind == ObjectKind::SystemTable))
            names.push_back(entry.Name);
    return names;
}

std::vector<std::string> Database::QueryNames() const {
    std::vector<std::string> names;
    for (const CatalogEntry& entry : FCatalog)
        if (entry.Kind == ObjectKind::Query) names.push_back(entry.Name);
    return names;
}

std::vector<std::string> Database::LinkedTableNames() const {
    std::vector<std::string> names;
    for (const CatalogEntry& entry : FCatalog)
        if (entry.Kind == ObjectKind::LinkedTable || entry.Kind == ObjectKind::LinkedOdbc) names.push_back(entry.Name);
    return names;
}

// An exact match wins over a case-insensitive one. Otherwise the first case-insensitive match in
// catalogue order is returned.
const CatalogEntry* Database::FindEntry(const std::string& name) const {
    for (const CatalogEntry& entry : FCatalog)
        if (entry.Name == name) return &entry;
    std::string folded = FoldName(name);
    for (const CatalogEntry& entry : FCatalog)
        if (FoldName(entry.Name) == folded) return &entry;
    return nullptr;
}

// Queries and linked tables give false.
bool Database::HasTable(const std::string& name) const {
    const CatalogEntry* entry = FindEntry(name);
    return entry && (entry->Kind == ObjectKind::Table || entry->Kind == ObjectKind::SystemTable);
}

// The cache key is the folded name, so differently cased spellings share one definition. Page 0
// and pages beyond the file are refused before anything is read.
std::shared_ptr<const TableDef> Database::LoadTable(const CatalogEntry& entry) {
    std::string key = FoldName(entry.Name);
    auto found = FTables.find(key);
    if (found != FTables.end()) return found->second;
    uint32_t page = entry.DefinitionPage();
    if (page == 0 || page >= FChannel->PageCount())
        throw JetError("damaged catalogue: table definition page " + std::to_string(page) + " outside the file",
                       ErrorContext{FPath, entry.Name, {}, int64_t(page)});
    auto def = std::make_shared<const TableDef>(ReadTableDef(*FChannel, *FFormat, page, entry.Name, FCodePage));
    FTables[key] = def;
    return def;
}

std::shared_ptr<const TableDef> Database::FindTable(const std::string& name) {
    const CatalogEntry* entry = FindEntry(name);
    if (!entry) {
        // MSysObjects resolves from the definition ReadCatalog cached, even though no catalogue
        // entry names it.
        if (SameName(name, CatalogTableName)) return FTables[FoldName(CatalogTableName)];
        return nullptr;
    }
    // Linked tables and queries give nullptr here. Table tells them apart with its own error
    // messages.
    if (entry->Kind != ObjectKind::Table && entry->Kind != ObjectKind::SystemTable) return nullptr;
    return LoadTable(*entry);
}

// The entry's kind is checked before FindTable, so queries and linked tables get specific errors.
// Only a truly unknown name reaches "no such table".
std::shared_ptr<const TableDef> Database::Table(const std::string& name) {
    const CatalogEntry* entry = FindEntry(name);
    if (entry && entry->Kind == ObjectKind::Query)
        throw JetError("'" + name + "' is a query, not a table", ErrorContext{FPath, name, {}, -1});
    if (entry && (entry->Kind == ObjectKind::LinkedTable || entry->Kind == ObjectKind::LinkedOdbc))
        throw JetError("'" + name + "' is a linked table; its data lives in " +
                           (entry->LinkedDatabase.empty() ? std::string("another database") : entry->LinkedDatabase),
                       ErrorContext{FPath, name, {}, -1});
    auto def = FindTable(name);
    if (!def) throw JetError("no such table", ErrorContext{FPath, name, {}, -1});
    return def;
}

std::unique_ptr<TableReader> Database::OpenReader(const std::string& table, const std::vector<int>& projection) {
    return std::make_unique<TableReader>(*this, Table(table), projection);
}

std::unique_ptr<TableReader> Database::OpenReader(const std::string& table) {
    auto def = Table(table);
    std::vector<int> all;
    // The projection is every definition index from 0 to Columns.size()-1, in definition order.
    for (size_t i = 0; i < def->Columns.size(); ++i) all.push_back(int(i));
    return std::make_unique<TableReader>(*this, def, all);
}

uint64_t Database::CountRows(const std::string& table) {
    // With an empty projection no column is decoded; only Next is called to count rows.
    TableReader reader(*this, Table(table), {});
    uint64_t count = 0;
    while (reader.Next()) ++count;
    return count;
}

std::vector<std::shared_ptr<const TableDef>> Database::AllTables() {
    std::vector<std::shared_ptr<const TableDef>> tables;
    // Each Table call loads and caches the definition if needed, so one damaged table makes the
    // whole call throw.
    for (const std::string& name : TableNames(true)) tables.push_back(Table(name));
    return tables;
}

}  // namespace jet
