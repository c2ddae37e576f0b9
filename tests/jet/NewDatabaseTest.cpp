// New, empty Access files made by the engine (Access 2000 .mdb, Access 2007
// .accdb): header fields, system tables and catalogue rows compared with the
// Access-made samples, read by mdbtools and the consistency checkers, then
// filled through the SQL bridge and read back after reopening; files that
// exist are refused and left alone.
#include "jet/Database.h"
#include "jet/Header.h"
#include "jet/NewDatabase.h"
#include "jet/PageChannel.h"
#include "jet/Properties.h"
#include "jet/TableReader.h"
#include "support/TestSupport.h"
#include "WriteSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace writetest;

namespace {

struct Kind {
    jet::FormatVersion Version;
    const char* Name;    // file name of the new file
    const char* Sample;  // an Access-made file of the same format
    std::vector<std::string> SystemTables;
    uint32_t SameLayoutPages;  // pages 0 .. n-1 have the sample's kind and owner (ACE; Jet 4 packs its maps differently)
};

const Kind Kinds[] = {
    {jet::FormatVersion::Jet4, "new.mdb", "jet-samples/testV2000.mdb",
     {"MSysObjects", "MSysACEs", "MSysQueries", "MSysRelationships"},
     0},
    {jet::FormatVersion::Ace12, "new.accdb", "jet-samples/testV2007.accdb",
     {"MSysObjects", "MSysACEs", "MSysQueries", "MSysRelationships", "MSysComplexColumns",
      "MSysComplexType_UnsignedByte", "MSysComplexType_Short", "MSysComplexType_Long", "MSysComplexType_IEEESingle",
      "MSysComplexType_IEEEDouble", "MSysComplexType_GUID", "MSysComplexType_Decimal", "MSysComplexType_Text",
      "MSysComplexType_Attachment"},
     42},
};

// Catalogue rows by name: "id parent type flags" for the rows the new file has.
std::map<std::string, std::string> CatalogRows(jet::Database& db) {
    auto catalog = db.Table("MSysObjects");
    std::vector<int> columns;
    for (const char* name : {"Name", "Id", "ParentId", "Type", "Flags"}) columns.push_back(catalog->ColumnPosition(name));
    jet::TableReader reader(db, catalog, columns);
    std::map<std::string, std::string> rows;
    while (reader.Next())
        rows[reader.Get(0).AsText()] = std::to_string(reader.Get(1).AsInt()) + " " + std::to_string(reader.Get(2).AsInt()) +
                                       " " + std::to_string(reader.Get(3).AsInt()) + " " +
                                       std::to_string(reader.Get(4).AsInt());
    return rows;
}

std::string DatabaseProperty(jet::Database& db, const std::string& name) {
    auto catalog = db.Table("MSysObjects");
    jet::TableReader reader(db, catalog, {catalog->ColumnPosition("Name"), catalog->ColumnPosition("LvProp")});
    while (reader.Next()) {
        if (reader.Get(0).AsText() != "MSysDb") continue;
        const jet::TableProperties properties = jet::ParseProperties(reader.Get(1).AsBytes());
        auto object = properties.Objects.find("");
        if (object == properties.Objects.end()) return "no properties";
        const jet::Value* value = object->second.Find(name);
        return value ? value->AsText() : "missing " + name;
    }
    return "no MSysDb row";
}

std::string Hex(const std::vector<uint8_t>& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (uint8_t b : bytes) text += {digits[b >> 4], digits[b & 15]};
    return text;
}

// The security entries decoded with the file's own mask: the owner of
// MSysObjects is always 0203 (the engine), so its stored bytes give the mask's
// first two bytes, which decode every two-byte id; 102-byte ids (the Admins
// group's) are kept as stored. One line per owner and per MSysACEs row.
std::vector<std::string> SecurityEntries(jet::Database& db) {
    auto catalog = db.Table("MSysObjects");
    std::map<int64_t, std::string> names;
    std::map<std::string, std::vector<uint8_t>> owners;
    jet::TableReader objects(db, catalog, {catalog->ColumnPosition("Id"), catalog->ColumnPosition("Name"),
                                           catalog->ColumnPosition("Owner")});
    while (objects.Next()) {
        names[objects.Get(0).AsInt()] = objects.Get(1).AsText();
        owners[objects.Get(1).AsText()] = objects.Get(2).AsBytes();
    }
    const std::vector<uint8_t>& engine = owners["MSysObjects"];
    if (engine.size() != 2) return {"MSysObjects has no two-byte owner"};
    const uint8_t mask[2] = {uint8_t(engine[0] ^ 0x02), uint8_t(engine[1] ^ 0x03)};
    auto decode = [&](const std::vector<uint8_t>& id) {
        if (id.empty()) return std::string("none");
        if (id.size() != 2) return "long " + Hex(id);
        return Hex({uint8_t(id[0] ^ mask[0]), uint8_t(id[1] ^ mask[1])});
    };
    std::vector<std::string> entries;
    for (const auto& [name, owner] : owners) entries.push_back(name + " owner " + decode(owner));
    auto aces = db.Table("MSysACEs");
    jet::TableReader rows(db, aces, {aces->ColumnPosition("ObjectId"), aces->ColumnPosition("SID"),
                                     aces->ColumnPosition("ACM"), aces->ColumnPosition("FInheritable")});
    while (rows.Next())
        entries.push_back(names[rows.Get(0).AsInt()] + " " + decode(rows.Get(1).AsBytes()) + " " +
                          std::to_string(rows.Get(2).AsInt()) + (rows.Get(3).AsBool() ? " inheritable" : ""));
    std::sort(entries.begin(), entries.end());
    return entries;
}

}  // namespace

// Every system table of the new file has the columns, indexes and table type
// of the same table in the Access-made sample; header fields and the catalogue
// rows of the containers, the database object and the system tables agree.
TEST(NewDatabaseTest, EmptyFilesMatchTheAccessMadeSamples) {
    for (const Kind& kind : Kinds) {
        SCOPED_TRACE(kind.Name);
        testsupport::TempDir dir;
        const fs::path file = dir.path() / kind.Name;
        jet::CreateDatabase(file.string(), kind.Version);
        // Nothing but the file itself is left in the folder (no temporary file, journal or lock file).
        std::vector<std::string> left;
        for (const auto& entry : fs::directory_iterator(dir.path())) left.push_back(entry.path().filename().string());
        EXPECT_EQ(std::vector<std::string>{kind.Name}, left);
        EXPECT_EQ("", Problems(file));

        auto sample = jet::Database::Open(testsupport::SharedFile(kind.Sample).string(), true);
        auto made = jet::Database::Open(file.string(), true);
        EXPECT_EQ(sample->Version(), made->Version());
        const jet::DatabaseHeader theirs = jet::DatabaseHeader::Read(sample->Channel());
        const jet::DatabaseHeader ours = jet::DatabaseHeader::Read(made->Channel());
        EXPECT_EQ(theirs.VersionCode, ours.VersionCode);
        EXPECT_EQ(theirs.CodePage, ours.CodePage);
        EXPECT_EQ(theirs.SortOrder, ours.SortOrder);
        EXPECT_EQ(0u, ours.DbKey);
        EXPECT_FALSE(ours.HasPassword);
        EXPECT_EQ(theirs.CreationDate, ours.CreationDate);  // see SecurityEntriesAreTheSamples
        EXPECT_EQ(0, std::memcmp(sample->Channel().Bytes(0, 0x18), made->Channel().Bytes(0, 0x18), 0x18));

        EXPECT_EQ(kind.SystemTables, made->TableNames(true));
        for (const std::string& name : kind.SystemTables) {
            SCOPED_TRACE(name);
            auto expected = sample->Table(name);
            auto actual = made->Table(name);
            EXPECT_EQ(expected->TableType, actual->TableType);
            EXPECT_EQ(expected->VarColumnCount, actual->VarColumnCount);
            EXPECT_EQ(expected->MaxColumns, actual->MaxColumns);
            ASSERT_EQ(expected->Columns.size(), actual->Columns.size());
            for (size_t i = 0; i < expected->Columns.size(); ++i) {
                EXPECT_EQ(Describe(expected->Columns[i]), Describe(actual->Columns[i]));
                EXPECT_EQ(expected->Columns[i].ExtFlags, actual->Columns[i].ExtFlags) << expected->Columns[i].Name;
                EXPECT_EQ(expected->Columns[i].Precision, actual->Columns[i].Precision) << expected->Columns[i].Name;
                EXPECT_EQ(expected->Columns[i].Scale, actual->Columns[i].Scale) << expected->Columns[i].Name;
            }
            ASSERT_EQ(expected->Indexes.size(), actual->Indexes.size());
            for (size_t i = 0; i < expected->Indexes.size(); ++i) {
                EXPECT_EQ(Describe(expected->Indexes[i]), Describe(actual->Indexes[i]));
                EXPECT_EQ(expected->Indexes[i].Number, actual->Indexes[i].Number);
                EXPECT_EQ(expected->Indexes[i].DataNumber, actual->Indexes[i].DataNumber);
            }
        }
        const auto expectedRows = CatalogRows(*sample);
        const auto actualRows = CatalogRows(*made);
        EXPECT_EQ(kind.SystemTables.size() + 4, actualRows.size());
        for (const auto& [name, row] : actualRows) {
            auto found = expectedRows.find(name);
            ASSERT_NE(expectedRows.end(), found) << name;
            EXPECT_EQ(found->second, row) << name;
        }
        EXPECT_EQ(DatabaseProperty(*sample, "AccessVersion"), DatabaseProperty(*made, "AccessVersion"));
        // Every page where Access puts it: definitions, maps, index roots, the catalogue's rows.
        if (kind.SameLayoutPages) {
            ASSERT_EQ(kind.SameLayoutPages, made->Channel().PageCount());
        }
        // Page 1, the map of free pages, names itself as its owner.
        EXPECT_EQ(0, std::memcmp(sample->Channel().Bytes(4096 + 4, 4), made->Channel().Bytes(4096 + 4, 4), 4));
        for (uint32_t page = 2; page < kind.SameLayoutPages; ++page) {
            SCOPED_TRACE("page " + std::to_string(page));
            const uint8_t* theirs = sample->Channel().Bytes(uint64_t(page) * 4096, 8);
            const uint8_t* ours = made->Channel().Bytes(uint64_t(page) * 4096, 8);
            EXPECT_EQ(theirs[0], ours[0]);  // kind of page
            EXPECT_EQ(0, std::memcmp(theirs + 4, ours + 4, 4));  // owner / next definition page
        }

        // mdbtools reads the same list of tables and every catalogue row.
        std::string tables;
        for (const std::string& name : kind.SystemTables) tables += name + "\n";
        EXPECT_EQ(tables, Shell("mdb-tables -S -1 '" + file.string() + "' 2>&1"));
        EXPECT_EQ(std::to_string(actualRows.size()) + "\n", Shell("mdb-count '" + file.string() + "' MSysObjects 2>&1"));
        EXPECT_NE(std::string::npos, Export(file, "MSysObjects").find("\"MSysRelationships\",1,"));
    }
}

// Owners and rights of the new file's objects are those of the Access-made
// sample, id by id: the new file has the sample's creation date and so the
// sample's mask (the masked header area is the sample's byte for byte).
TEST(NewDatabaseTest, SecurityEntriesAreTheSamples) {
    for (const Kind& kind : Kinds) {
        SCOPED_TRACE(kind.Name);
        testsupport::TempDir dir;
        const fs::path file = dir.path() / kind.Name;
        jet::CreateDatabase(file.string(), kind.Version);
        auto sample = jet::Database::Open(testsupport::SharedFile(kind.Sample).string(), true);
        auto made = jet::Database::Open(file.string(), true);
        EXPECT_EQ(0, std::memcmp(sample->Channel().Bytes(0, 0x98), made->Channel().Bytes(0, 0x98), 0x98));

        std::vector<std::string> names = made->TableNames(true);
        for (const char* container : {"Tables", "Databases", "Relationships", "MSysDb"}) names.push_back(container);
        std::vector<std::string> expected;
        for (const std::string& entry : SecurityEntries(*sample)) {
            const std::string object = entry.substr(0, entry.find(' '));
            if (std::find(names.begin(), names.end(), object) != names.end()) expected.push_back(entry);
        }
        const std::vector<std::string> actual = SecurityEntries(*made);
        EXPECT_EQ(expected, actual);
        // Spot checks of the decoded ids: the engine owns the catalogue, the Admin user the database object.
        EXPECT_NE(actual.end(), std::find(actual.begin(), actual.end(), "MSysObjects owner 0203"));
        EXPECT_NE(actual.end(), std::find(actual.begin(), actual.end(), "MSysDb owner 0301"));
        EXPECT_NE(actual.end(), std::find(actual.begin(), actual.end(), "Tables 0204 983294 inheritable"));

        EXPECT_EQ("", Problems(file));
        auto isRight = [](const std::string& e) { return e.find(" owner ") == std::string::npos; };
        const size_t rights = size_t(std::count_if(actual.begin(), actual.end(), isRight));
        EXPECT_EQ(std::to_string(rights) + "\n", Shell("mdb-count '" + file.string() + "' MSysACEs 2>&1"));
        EXPECT_NE(std::string::npos, Export(file, "MSysACEs").find(",983294,1"));
    }
}

// A new file takes tables, indexes and rows like any other, and keeps them.
TEST(NewDatabaseTest, NewFilesTakeTablesAndRows) {
    for (const Kind& kind : Kinds) {
        SCOPED_TRACE(kind.Name);
        testsupport::TempDir dir;
        const fs::path file = dir.path() / kind.Name;
        jet::CreateDatabase(file.string(), kind.Version);
        {
            Session session(file);
            ASSERT_EQ("", session.Execute("CREATE TABLE Orte (Id COUNTER PRIMARY KEY, Name VARCHAR(40) NOT NULL, "
                                          "Tiefe DOUBLE, Notiz MEMO, Am DATETIME)"));
            ASSERT_EQ("", session.Execute("CREATE UNIQUE INDEX OrteName ON Orte (Name)"));
            ASSERT_EQ("", session.Execute("INSERT INTO Orte (Name, Tiefe, Notiz, Am) VALUES ('Bohrung Süd', 12.5, "
                                          "'kurz', '2024-03-01 10:00:00'), ('Bohrung Nord', NULL, NULL, NULL)"));
            EXPECT_NE("", session.Execute("INSERT INTO Orte (Name) VALUES ('bohrung süd')"));
            EXPECT_EQ("1|2", session.Values("SELECT Id FROM Orte ORDER BY Id"));
        }
        EXPECT_EQ("", Problems(file));
        {
            Session session(file, true);
            EXPECT_EQ("Bohrung Nord|Bohrung Süd", session.Values("SELECT Name FROM Orte ORDER BY Name"));
        }
        const std::string exported = Export(file, "Orte");
        EXPECT_NE(std::string::npos, exported.find("\"Bohrung Süd\",12.5")) << exported;
        EXPECT_EQ("2\n", Shell("mdb-count '" + file.string() + "' Orte 2>&1"));
        EXPECT_NE(std::string::npos, SchemaOf(file, "Orte").find("[name]")) << SchemaOf(file, "Orte");
        auto db = jet::Database::Open(file.string(), true);
        EXPECT_EQ(std::vector<std::string>{"Orte"}, db->TableNames());
    }
}

// A path that exists (a file, a link, a folder) is refused and left as it
// was; a folder that cannot be written leaves nothing behind; only the two
// formats are made.
TEST(NewDatabaseTest, ExistingPathsAndOtherFormatsAreRefused) {
    testsupport::TempDir dir;
    const fs::path existing = dir.path() / "da.mdb";
    { std::ofstream(existing) << "keep"; }
    const fs::path link = dir.path() / "link.accdb";
    fs::create_symlink(dir.path() / "nowhere.accdb", link);
    const struct {
        fs::path Path;
        jet::FormatVersion Version;
        const char* Message;
    } cases[] = {
        {existing, jet::FormatVersion::Jet4, "exists already"},
        {link, jet::FormatVersion::Ace12, "exists already"},
        {dir.path(), jet::FormatVersion::Jet4, "exists already"},
        {dir.path() / "missing" / "x.mdb", jet::FormatVersion::Jet4, "cannot create the database"},
        {dir.path() / "alt.mdb", jet::FormatVersion::Jet3, "Access 2000 (.mdb) or Access 2007 (.accdb)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Path.string());
        try {
            jet::CreateDatabase(c.Path.string(), c.Version);
            ADD_FAILURE() << "no error";
        } catch (const std::exception& e) {
            EXPECT_NE(std::string::npos, std::string(e.what()).find(c.Message)) << e.what();
        }
    }
    std::ifstream in(existing);
    std::string text;
    in >> text;
    EXPECT_EQ("keep", text);
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(dir.path())) left.push_back(entry.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ((std::vector<std::string>{"da.mdb", "link.accdb"}), left);
}

// A new table gets the owner and rights Access gives one: those of the file's
// other tables, or in a file without any (a new file) what the tables'
// container hands down, which are again those of the sample's first table.
// DROP TABLE takes them away again.
TEST(NewDatabaseTest, NewTablesGetTheRightsAccessGivesThem) {
    auto entriesOf = [](jet::Database& db, const std::string& table) {
        std::vector<std::string> out;
        for (const std::string& entry : SecurityEntries(db))
            if (entry.compare(0, table.size() + 1, table + " ") == 0) out.push_back(entry.substr(table.size()));
        return out;
    };
    struct Case {
        const char* Sample;  // whose Table1 has the rights expected
        bool NewFile;        // a new file of the sample's format, else a copy of the sample
    };
    const Case cases[] = {{"jet-samples/testV2000.mdb", true},
                          {"jet-samples/testV2007.accdb", true},
                          {"jet-samples/testV2000.mdb", false},
                          {"jet-samples/testV2007.accdb", false},
                          {"jet-samples/testV1997.mdb", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Sample) + (c.NewFile ? " (new file)" : ""));
        testsupport::TempDir dir;
        fs::path file;
        if (c.NewFile) {
            const Kind* kind = std::find_if(std::begin(Kinds), std::end(Kinds),
                                            [&](const Kind& k) { return std::string(k.Sample) == c.Sample; });
            ASSERT_NE(std::end(Kinds), kind);
            file = dir.path() / kind->Name;
            jet::CreateDatabase(file.string(), kind->Version);
        } else {
            file = dir.Copy(testsupport::SharedFile(c.Sample));
        }
        auto sample = jet::Database::Open(testsupport::SharedFile(c.Sample).string(), true);
        const std::vector<std::string> expected = entriesOf(*sample, "Table1");
        ASSERT_EQ(4u, expected.size());  // the owner and three rights
        std::vector<std::string> before;
        {
            auto db = jet::Database::Open(file.string(), true);
            before = SecurityEntries(*db);
        }
        {
            Session session(file);
            ASSERT_EQ("", session.Execute("CREATE TABLE zz (a LONG, b TEXT(20))"));
        }
        {
            auto db = jet::Database::Open(file.string(), true);
            EXPECT_EQ(expected, entriesOf(*db, "zz"));
        }
        EXPECT_EQ("", Problems(file));
        {
            Session session(file);
            ASSERT_EQ("", session.Execute("DROP TABLE zz"));
        }
        auto db = jet::Database::Open(file.string(), true);
        EXPECT_EQ(before, SecurityEntries(*db));
    }
}
