// An open Access database file (Jet 3, Jet 4, ACE): the entry point of the
// engine. Owns the page channel, the format description and the catalogue;
// reads table definitions on demand and caches them. Lookups by name are
// case-insensitive. Not thread-safe: one thread uses one Database.
#pragma once

#include "jet/Catalog.h"
#include "jet/Format.h"
#include "jet/PageFile.h"
#include "jet/RowLocation.h"
#include "jet/TableDef.h"
#include "jet/Value.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace jet {

class PageChannel;
class TableReader;

class Database : public PageFile {
public:
    // Path(), ReadOnly(), Channel() and GetFormat(): the file as the page layer sees it (PageFile.h).
    // Opens a file. Throws JetError when it cannot be read, is not an Access
    // file, is encrypted or password protected, or the catalogue is damaged.
    // readOnly=false opens the file for later writes.
    static std::unique_ptr<Database> Open(const std::string& path, bool readOnly = true);
    // Opens a file for writing whose catalogue is not made yet (a new file
    // while NewDatabase builds it): nothing of MSysObjects is read.
    static std::unique_ptr<Database> OpenUncatalogued(const std::string& path);
    ~Database() override;
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    FormatVersion Version() const { return FVersion; }
    // "Jet3", "Jet4", "ACE12", ...
    std::string VersionName() const;
    uint32_t PageSize() const;
    uint32_t PageCount() const;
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

    // True the first time it is asked for a table (by definition page) since
    // the file was opened: a write then checks the row count the definition
    // records against the live rows once (Access leaves a wrong count now and
    // then) and counts on from there.
    bool FirstRowCountCheck(uint32_t definitionPage) { return FRowCountsChecked.insert(definitionPage).second; }

    // Every local table's definition in catalogue order, system tables included.
    std::vector<std::shared_ptr<const TableDef>> AllTables() override;


private:
    Database() { FOwner = this; }
    static std::unique_ptr<Database> OpenFile(const std::string& path, bool readOnly);
    void ReadCatalog();
    std::shared_ptr<const TableDef> LoadTable(const CatalogEntry& entry);

    FormatVersion FVersion = FormatVersion::Jet4;
    uint16_t FCodePage = 0;
    std::vector<CatalogEntry> FCatalog;
    std::map<std::string, std::shared_ptr<const TableDef>> FTables;  // by lower-case name
    std::set<uint32_t> FRowCountsChecked;                             // definition pages
};

}  // namespace jet
