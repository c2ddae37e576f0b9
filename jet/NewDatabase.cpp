// A new file in three steps: the header, the map of free pages and reserved
// definition pages are written directly; the catalogue's definition is then
// made by the table writer on its reserved page; last its rows and the other
// system tables go in through the ordinary write paths (each step one
// transaction through the journal).
#include "jet/NewDatabase.h"

#include "jet/Bytes.h"
#include "jet/CatalogWriter.h"
#include "jet/DataPage.h"
#include "jet/Database.h"
#include "jet/Format.h"
#include "jet/Header.h"
#include "jet/JetError.h"
#include "jet/TableDefWriter.h"
#include "jet/TextCodec.h"
#include "jet/WriteTransaction.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace jet {

namespace {

constexpr uint32_t SignatureOffset = 4;
constexpr char JetSignature[] = "Standard Jet DB";
constexpr char AceSignature[] = "Standard ACE DB";
constexpr uint16_t DefaultCodePage = 1252;
constexpr uint16_t GeneralSortOrder = 0x0409;
// The first bytes of the masked area, as Access writes them in every file.
constexpr uint8_t MaskedAreaStart[] = {0, 1, 0, 0, 1, 1, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0, 5, 0, 0, 0};
// A field behind the password that Access fills per format (meaning not documented).
constexpr uint32_t HeaderFormatFieldOffset = 0x6A;
constexpr uint16_t Jet4FormatField = 0x21AA;
constexpr uint16_t AceFormatField = 0x11A6;
// Behind the masked area: a number and the text "4.0", in every file Access makes.
constexpr uint32_t HeaderTrailerOffset = 0x98;
constexpr uint32_t HeaderTrailerValue = 0x0654;
constexpr char HeaderTrailerText[] = "4.0";

constexpr uint32_t DefinitionPages[] = {2, 3, 4, 5};  // MSysObjects, MSysACEs, MSysQueries, MSysRelationships
constexpr uint32_t FirstFreePage = 6;
constexpr size_t InlineMapSize = 69;  // kind, start page, 64 bytes of bits

// Catalogue ids and types.
constexpr int32_t RootId = 0x0F000000;
constexpr int32_t TablesContainerId = 0x0F000001;
constexpr int32_t DatabasesContainerId = 0x0F000002;
constexpr int32_t RelationshipsContainerId = 0x0F000003;
constexpr int32_t DatabaseObjectId = 0x10000000;
constexpr uint32_t SystemObjectFlags = 0x80000000;
constexpr uint32_t ComplexTemplateFlags = 0x80030000;  // catalogue flags of the complex-type templates

// Column flag bits Access sets on the columns of its system tables.
constexpr uint8_t SystemColumn = 0x10;
constexpr uint8_t SystemIdColumn = 0x30;  // the security id columns (Owner, SID)
// Extended column flag Access sets on every column of the attachment template.
constexpr uint8_t AttachmentColumnExtFlag = 0x10;

// Workgroup security ids (MSysObjects.Owner, MSysACEs.SID). Access stores every
// id XOR a 102-byte mask of the file's own that follows the header's creation
// date (how it is derived is not known). So a new file takes the creation date
// of an Access-made file (testV2000.mdb for .mdb, testV2007.accdb for .accdb)
// and with it that file's mask; the ids are that file's stored bytes: the
// engine's (the other built-in ids follow from it) and the Admins group's
// 102-byte id (the .accdb's complex-type tables name the Admins group of
// another workgroup, as in that file).
struct SecurityIds {
    uint64_t CreationDate;  // the header's creation date (bits of the double)
    uint8_t Engine[2];      // the engine's id as the file stores it
    const char* Admins;         // hex
    const char* ComplexAdmins;  // hex; .accdb only
};
constexpr SecurityIds Jet4Ids{
    0x40E29EF7B32F9559ull, {0xE4, 0xA1},
    "E7679ABB2F41E089DAF77CCBEB25B1F3C4AA0786529EB144FAC186B6C644F625EA4DD44C2FB9AFCCB8988993219F914DF9AA5940A44C0A6E"
    "FE4711B664D1EDAB20263D424BE7618EA3E4DB4E0B2159966514C04A7913A56344B3CAA11EE7FAF9A294E2DB0C4E",
    ""};
constexpr SecurityIds AceIds{
    0x40E3A651908289BBull, {0x27, 0x19},
    "24DF1F2F4B25F00C27872070B5DBABF790C4DBFD1E3592CBC2EFD6DBBF14B92EE3648BBA267F7D620339272DF224A830A107C5EEB8F5EB09"
    "8DD8A17DB291A23DDC82A70A807B3E010202449F9116407C74F5A8C566BB7AA5A013B8669FA803364ED18D0A7961",
    "24C1CC8E28C6BD2304872070B5DBABF79049399649E2A67C8056147A656DFA8849648BBA267F7D620339272DF224A830A107C5EEB8F5EB09"
    "8D07AEB9EA2DB26B78B7C2B3320DB1B18502449F9116407C74F5A8C566BB7AA5A013B8669FA803364ED18D0A7961"};

const SecurityIds& IdsFor(FormatVersion version) { return version == FormatVersion::Jet4 ? Jet4Ids : AceIds; }

enum class Role { Engine, Admin, Users, Creator, Admins, ComplexAdmins };

std::vector<uint8_t> IdBytes(const SecurityIds& ids, Role role) {
    const std::vector<uint8_t> engine{ids.Engine[0], ids.Engine[1]};
    auto hex = [](const char* text) {
        std::vector<uint8_t> out;
        for (size_t i = 0; text[i] && text[i + 1]; i += 2)
            out.push_back(uint8_t(std::stoi(std::string(text + i, 2), nullptr, 16)));
        return out;
    };
    switch (role) {
    case Role::Engine: return engine;
    case Role::Admin: return StoredSecurityId(engine, SecurityIdAdmin);
    case Role::Users: return StoredSecurityId(engine, SecurityIdUsers);
    case Role::Creator: return StoredSecurityId(engine, SecurityIdCreator);
    case Role::Admins: return hex(ids.Admins);
    case Role::ComplexAdmins: return hex(ids.ComplexAdmins);
    }
    return {};
}

// The rights Access grants on the catalogue's first objects (MSysACEs rows).
struct Right {
    int32_t Object;
    Role Who;
    int32_t Acm;
    bool Inheritable;
};
// The system tables' catalogue ids (their definition pages).
constexpr int32_t ObjectsTableId = 2, AcesTableId = 3, QueriesTableId = 4, RelationshipsTableId = 5;
constexpr Right SystemRights[] = {
    {TablesContainerId, Role::Admin, 0xFFEFF, true}, {TablesContainerId, Role::Admins, 0xFFEFF, true},
    {TablesContainerId, Role::Creator, 0xF00FE, true}, {TablesContainerId, Role::Users, 0xFFEFF, true},
    {DatabasesContainerId, Role::Admin, 0x60000, false}, {RelationshipsContainerId, Role::Admin, 0x60001, false},
    {RelationshipsContainerId, Role::Admins, 0xFFFFF, true}, {RelationshipsContainerId, Role::Creator, 0xF00FE, true},
    {RelationshipsContainerId, Role::Users, 0xFFFFF, true}, {DatabaseObjectId, Role::Admin, 0x6000E, false},
    {DatabaseObjectId, Role::Admins, 0x6000E, false}, {DatabaseObjectId, Role::Users, 0xE, false},
    {ObjectsTableId, Role::Admin, 0x60000, false}, {ObjectsTableId, Role::Admins, 0x60054, false},
    {ObjectsTableId, Role::Users, 0x14, false}, {AcesTableId, Role::Admin, 0x60000, false},
    {AcesTableId, Role::Admins, 0x60054, false}, {QueriesTableId, Role::Admin, 0x60000, false},
    {QueriesTableId, Role::Admins, 0x60014, false}, {QueriesTableId, Role::Users, 0x14, false},
    {RelationshipsTableId, Role::Admin, 0xE0000, false}, {RelationshipsTableId, Role::Admins, 0x60014, false},
    {RelationshipsTableId, Role::Users, 0x14, false}};
// On the complex-column table and each complex-type template (.accdb).
constexpr Right ComplexRights[] = {
    {0, Role::Admin, 0x60000, false}, {0, Role::ComplexAdmins, 0x60014, false}, {0, Role::Users, 0x14, false}};

void AddRight(WriteTransaction& tx, const SecurityIds& ids, const Right& right, int32_t object) {
    InsertRight(tx, *tx.Db().Table("MSysACEs"), object, Value::Binary(IdBytes(ids, right.Who)), Value::Integer(right.Acm),
                Value::Boolean(right.Inheritable));
}

[[noreturn]] void Fail(const std::string& what, const std::string& path) {
    throw JetError(what, ErrorContext{path, {}, {}, -1});
}

// The local time as Access stores a date: days since 30.12.1899.
double LocalDays() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const double seconds = double(now) + double(local.tm_gmtoff);
    constexpr double UnixEpochDays = 25569.0;  // 01.01.1970
    return UnixEpochDays + seconds / 86400.0;
}

std::vector<uint8_t> HeaderPage(const Format& f, FormatVersion version, double created) {
    std::vector<uint8_t> page(f.PageSize, 0);
    page[1] = 0x01;
    const bool ace = version != FormatVersion::Jet4;
    std::memcpy(page.data() + SignatureOffset, ace ? AceSignature : JetSignature, sizeof JetSignature);
    page[f.HeaderVersionOffset] = ace ? 0x02 : 0x01;

    // The masked area in plain form, then masked (the mask is its own inverse).
    std::vector<uint8_t> area(f.HeaderMaskedLength, 0);
    auto field = [&](uint32_t offset) { return area.data() + (offset - f.HeaderMaskedOffset); };
    std::memcpy(area.data(), MaskedAreaStart, sizeof MaskedAreaStart);
    WriteU16(field(f.HeaderCodePageOffset), DefaultCodePage);
    WriteU32(field(f.HeaderDbKeyOffset), 0);
    // No password: the password field holds the mask the creation date gives.
    uint8_t mask[4];
    WriteU32(mask, uint32_t(int32_t(created)));
    for (uint32_t i = 0; i < f.HeaderPasswordLength; ++i) field(f.HeaderPasswordOffset)[i] = mask[i % 4];
    WriteU16(field(HeaderFormatFieldOffset), ace ? AceFormatField : Jet4FormatField);
    WriteU16(field(f.HeaderSortOrderOffset), GeneralSortOrder);
    WriteF64(field(f.HeaderCreationDateOffset), created);
    const std::vector<uint8_t> masked = DatabaseHeader::Unmask(area.data(), f.HeaderMaskedLength);
    std::memcpy(page.data() + f.HeaderMaskedOffset, masked.data(), masked.size());

    WriteU32(page.data() + HeaderTrailerOffset, HeaderTrailerValue);
    std::memcpy(page.data() + HeaderTrailerOffset + 4, HeaderTrailerText, sizeof HeaderTrailerText);
    return page;
}

// Page 1: the database's map of free pages (row 0) and a second, empty map
// row, both inline and empty, on a data page that names itself as its owner
// (as in every Access-made file).
std::vector<uint8_t> FreeMapPage(const Format& f) {
    std::vector<uint8_t> page(f.PageSize, 0);
    page[0] = f.PageTypeData;
    page[1] = 0x01;
    WriteU32(page.data() + f.DataOwnerOffset, 1);
    WriteU16(page.data() + f.DataFreeSpaceOffset, uint16_t(f.PageSize - f.DataRowTableOffset));
    PageRows rows = ReadRows(page.data(), f);
    AddRow(rows, std::vector<uint8_t>(InlineMapSize, 0), 0, f);
    AddRow(rows, std::vector<uint8_t>(InlineMapSize, 0), 0, f);
    WriteRows(rows, page.data(), f);
    return page;
}

// Writes a file that must not exist yet; errors name `shown`, the file the caller asked for.
void WriteNewFile(const std::string& path, const std::vector<uint8_t>& bytes, const std::string& shown) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
        const int error = errno;
        if (error == EEXIST) Fail("cannot create the database: the file exists already", shown);
        Fail(std::string("cannot create the database: ") + std::strerror(error), shown);
    }
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            const int error = errno;
            ::close(fd);
            ::unlink(path.c_str());
            Fail(std::string("cannot write the new database: ") + std::strerror(error), shown);
        }
        done += size_t(n);
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        ::unlink(path.c_str());
        Fail("cannot write the new database", shown);
    }
}

// A column of a system table as the table writer takes it.
ColumnSpec Column(const char* name, const char* type, int size = -1, uint8_t flags = SystemColumn) {
    ColumnSpec c;
    c.Name = name;
    c.TypeName = type;
    c.Size = size;
    c.ExtraFlags = flags;
    return c;
}

IndexSpec Index(const char* name, std::vector<const char*> columns) {
    IndexSpec index;
    index.Name = name;
    for (const char* c : columns) index.Columns.push_back({c, true});
    return index;
}

struct SystemTable {
    const char* Name;
    std::vector<ColumnSpec> Columns;
    std::vector<IndexSpec> Indexes;
};

SystemTable Catalog() {
    IndexSpec parentName = Index("ParentIdName", {"ParentId", "Name"});
    parentName.Unique = true;
    IndexSpec id = Index("Id", {"Id"});
    id.Primary = true;
    return {"MSysObjects",
            {Column("Id", "LONG"), Column("ParentId", "LONG"), Column("Name", "TEXT", 255), Column("Type", "SHORT"),
             Column("DateCreate", "DATETIME"), Column("DateUpdate", "DATETIME"),
             Column("Owner", "BINARY", 510, SystemIdColumn), Column("Flags", "LONG"), Column("Database", "MEMO"),
             Column("Connect", "MEMO"), Column("ForeignName", "TEXT", 255), Column("RmtInfoShort", "BINARY", 510),
             Column("RmtInfoLong", "LONGBINARY"), Column("Lv", "LONGBINARY"), Column("LvProp", "LONGBINARY"),
             Column("LvModule", "LONGBINARY"), Column("LvExtra", "LONGBINARY")},
            {parentName, id}};
}

std::vector<SystemTable> OtherSystemTables() {
    IndexSpec objectId = Index("ObjectId", {"ObjectId"});
    objectId.DisallowNull = true;
    IndexSpec query = Index("ObjectIdAttribute", {"ObjectId", "Attribute", "Order"});
    query.Primary = true;
    std::vector<IndexSpec> relationships;
    for (const char* name : {"szRelationship", "szObject", "szReferencedObject"}) {
        relationships.push_back(Index(name, {name}));
        relationships.back().IgnoreNull = true;
    }
    return {{"MSysACEs",
             {Column("ObjectId", "LONG"), Column("SID", "BINARY", 510, SystemIdColumn), Column("ACM", "LONG"),
              Column("FInheritable", "BIT")},
             {objectId}},
            {"MSysQueries",
             {Column("ObjectId", "LONG"), Column("Attribute", "BYTE"), Column("Order", "BINARY", 510),
              Column("Name1", "TEXT", 255), Column("Name2", "TEXT", 255), Column("Expression", "MEMO"),
              Column("Flag", "SHORT"), Column("LvExtra", "LONG")},
             {query}},
            {"MSysRelationships",
             {Column("szRelationship", "TEXT", 255), Column("grbit", "LONG"), Column("ccolumn", "LONG"),
              Column("icolumn", "LONG"), Column("szObject", "TEXT", 255), Column("szColumn", "TEXT", 255),
              Column("szReferencedObject", "TEXT", 255), Column("szReferencedColumn", "TEXT", 255)},
             relationships}};
}

// The table of complex columns (attachments, multi-value fields) every ACE file has.
SystemTable ComplexColumns() {
    IndexSpec id = Index("IdxID", {"ComplexID"});
    id.Primary = true;
    id.IgnoreNull = true;
    std::vector<IndexSpec> indexes{id};
    for (const char* column : {"ConceptualTableID", "FlatTableID"}) {
        indexes.push_back(Index((std::string("Idx") + column).c_str(), {column}));
        indexes.back().Name = std::string("Idx") + column;
        indexes.back().IgnoreNull = true;
        indexes.back().DisallowNull = true;
    }
    return {"MSysComplexColumns",
            {Column("ColumnName", "TEXT", 255), Column("ComplexTypeObjectID", "LONG"), Column("FlatTableID", "LONG"),
             Column("ConceptualTableID", "LONG"), Column("ComplexID", "COUNTER")},
            indexes};
}

// The empty templates of ACE files, one per kind of complex column (the values
// of a multi-value field, the parts of an attachment), as Access makes them.
std::vector<SystemTable> ComplexTypeTemplates() {
    auto value = [](const char* type, int size = -1) { return Column("Value", type, size, 0); };
    ColumnSpec decimal = value("DECIMAL", 18);
    decimal.Scale = 0;
    decimal.VariableLength = 9;  // kept with the variable-length values, as Access keeps this one
    std::vector<ColumnSpec> attachment{Column("FileURL", "MEMO", -1, 0),         Column("FileName", "TEXT", 255, 0),
                                       Column("FileType", "TEXT", 255, 0),       Column("FileData", "LONGBINARY", -1, 0),
                                       Column("FileTimeStamp", "DATETIME", -1, 0), Column("FileFlags", "LONG", -1, 0)};
    for (ColumnSpec& c : attachment) c.ExtraExtFlags = AttachmentColumnExtFlag;
    return {{"MSysComplexType_UnsignedByte", {value("BYTE")}, {}},
            {"MSysComplexType_Short", {value("SHORT")}, {}},
            {"MSysComplexType_Long", {value("LONG")}, {}},
            {"MSysComplexType_IEEESingle", {value("SINGLE")}, {}},
            {"MSysComplexType_IEEEDouble", {value("DOUBLE")}, {}},
            {"MSysComplexType_GUID", {value("GUID")}, {}},
            {"MSysComplexType_Decimal", {decimal}, {}},
            {"MSysComplexType_Text", {value("TEXT", 255)}, {}},
            {"MSysComplexType_Attachment", attachment, {}}};
}

// The property blob of the database object: the Access version the file is made for.
std::vector<uint8_t> DatabaseProperties(FormatVersion version) {
    const bool ace = version != FormatVersion::Jet4;
    auto u16 = [](std::vector<uint8_t>& out, uint32_t v) {
        out.push_back(uint8_t(v));
        out.push_back(uint8_t(v >> 8));
    };
    auto u32 = [&](std::vector<uint8_t>& out, uint32_t v) {
        u16(out, v & 0xFFFF);
        u16(out, v >> 16);
    };
    auto text = [](const char* s) {
        std::vector<uint8_t> out;
        Utf8ToUtf16(s, out);
        return out;
    };
    auto block = [&](uint16_t kind, const std::vector<uint8_t>& body) {
        std::vector<uint8_t> out;
        u32(out, uint32_t(6 + body.size()));
        u16(out, kind);
        out.insert(out.end(), body.begin(), body.end());
        return out;
    };
    std::vector<uint8_t> names;
    for (const char* name : {"AccessVersion", "Build"}) {
        const std::vector<uint8_t> n = text(name);
        u16(names, uint32_t(n.size()));
        names.insert(names.end(), n.begin(), n.end());
    }
    auto entry = [&](std::vector<uint8_t>& out, ColumnType type, uint16_t nameIndex, const std::vector<uint8_t>& value) {
        u16(out, uint32_t(8 + value.size()));
        out.push_back(0);  // not a DDL property
        out.push_back(uint8_t(type));
        u16(out, nameIndex);
        u16(out, uint32_t(value.size()));
        out.insert(out.end(), value.begin(), value.end());
    };
    std::vector<uint8_t> object;
    u32(object, 6);  // the name part: its own length and an empty name (the object itself)
    u16(object, 0);
    entry(object, ColumnType::Text, 0, text(ace ? "09.50" : "08.50"));
    std::vector<uint8_t> build;
    u32(build, ace ? 1150 : 6620);
    entry(object, ColumnType::Long, 1, build);
    std::vector<uint8_t> blob{'M', 'R', '2', 0};
    for (const auto& part : {block(0x80, names), block(0x00, object)}) blob.insert(blob.end(), part.begin(), part.end());
    return blob;
}

// The catalogue's first rows: the containers, the database object and the system tables.
void AddCatalogRows(WriteTransaction& tx, FormatVersion version, double created) {
    const SecurityIds& ids = IdsFor(version);
    auto row = [&](int32_t id, int32_t parent, const char* name, int16_t type, Role owner,
                   Value properties = Value::Null()) {
        InsertCatalogRow(tx, NewCatalogRow{id, parent, name, type, created, SystemObjectFlags,
                                           Value::Binary(IdBytes(ids, owner)), std::move(properties)});
    };
    row(TablesContainerId, RootId, "Tables", CatalogTypeContainer, Role::Engine);
    row(DatabasesContainerId, RootId, "Databases", CatalogTypeContainer, Role::Engine);
    row(RelationshipsContainerId, RootId, "Relationships", CatalogTypeContainer, Role::Engine);
    row(DatabaseObjectId, DatabasesContainerId, "MSysDb", CatalogTypeDatabase, Role::Admin,
        Value::Binary(DatabaseProperties(version)));
    row(int32_t(DefinitionPages[0]), TablesContainerId, "MSysObjects", CatalogTypeTable, Role::Engine);
    const std::vector<SystemTable> tables = OtherSystemTables();
    for (size_t i = 0; i < tables.size(); ++i)
        row(int32_t(DefinitionPages[i + 1]), TablesContainerId, tables[i].Name, CatalogTypeTable, Role::Engine);
}

// The catalogue and the system tables, into the file the header was written to.
void MakeSystemTables(const std::string& path, FormatVersion version, double created) {
    NewTableOptions system;
    system.SystemTable = true;
    system.SortOrder = GeneralSortOrder;
    system.CatalogFlags = SystemObjectFlags;
    system.CompressText = false;
    {
        // The four system tables first, their catalogue rows after them (on
        // the page behind their index pages, where Access puts them).
        auto db = Database::OpenUncatalogued(path);
        WriteTransaction tx(*db);
        std::vector<SystemTable> tables = OtherSystemTables();
        tables.insert(tables.begin(), Catalog());
        for (size_t i = 0; i < tables.size(); ++i) {
            NewTableOptions options = system;
            options.DefinitionPage = DefinitionPages[i];
            options.CatalogRow = false;
            CreateTable(tx, tables[i].Name, tables[i].Columns, tables[i].Indexes, options);
        }
        tx.Commit();
    }
    auto db = Database::Open(path, false);
    {
        WriteTransaction tx(*db);
        AddCatalogRows(tx, version, created);
        tx.Commit();
    }
    db->Reload();
    WriteTransaction tx(*db);
    if (version != FormatVersion::Jet4) {
        // A user table by its definition, a system object in the catalogue, as Access keeps it.
        const SystemTable complex = ComplexColumns();
        NewTableOptions options;
        options.SortOrder = GeneralSortOrder;
        options.CatalogFlags = SystemObjectFlags;
        options.CompressText = false;
        CreateTable(tx, complex.Name, complex.Columns, complex.Indexes, options);
        options.CatalogFlags = ComplexTemplateFlags;
        for (const SystemTable& table : ComplexTypeTemplates())
            CreateTable(tx, table.Name, table.Columns, table.Indexes, options);
    }
    tx.Commit();

    // The rights last (in an .accdb on the page behind the templates, as Access puts them).
    db->Reload();
    WriteTransaction rights(*db);
    for (const Right& right : SystemRights) AddRight(rights, IdsFor(version), right, right.Object);
    if (version != FormatVersion::Jet4) {
        std::vector<std::string> names{ComplexColumns().Name};
        for (const SystemTable& table : ComplexTypeTemplates()) names.push_back(table.Name);
        for (const std::string& name : names) {
            // A table's catalogue id is its definition page.
            const auto id = int32_t(rights.Db().Table(name)->DefinitionPage);
            for (const Right& right : ComplexRights) AddRight(rights, IdsFor(version), right, id);
        }
    }
    rights.Commit();
}

}  // namespace

void CreateDatabase(const std::string& path, FormatVersion version) {
    if (version != FormatVersion::Jet4 && version != FormatVersion::Ace12)
        Fail("new databases are made as Access 2000 (.mdb) or Access 2007 (.accdb) files only", path);
    struct stat info {};
    if (::lstat(path.c_str(), &info) == 0) Fail("cannot create the database: the file exists already", path);
    const Format& f = FormatFor(version);
    const double created = LocalDays();
    // The header's creation date is the one that gives the security ids' mask.
    double headerDate = 0;
    std::memcpy(&headerDate, &IdsFor(version).CreationDate, sizeof headerDate);
    std::vector<uint8_t> bytes = HeaderPage(f, version, headerDate);
    const std::vector<uint8_t> freeMap = FreeMapPage(f);
    bytes.insert(bytes.end(), freeMap.begin(), freeMap.end());
    bytes.resize(size_t(FirstFreePage) * f.PageSize, 0);  // the reserved definition pages

    // Made complete under a name of its own beside the target, then given the
    // target's name: the name shows a whole new file or none.
    static std::atomic<unsigned> counter{0};
    const std::string temporary =
        path + ".new" + std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1));
    WriteNewFile(temporary, bytes, path);
    try {
        MakeSystemTables(temporary, version, created);
    } catch (...) {
        ::unlink(temporary.c_str());  // the file this call made, and nothing else
        throw;
    }
    // link() refuses a name taken meanwhile; where the file system has no
    // hard links (FAT, some network shares) the name is taken when still free.
    int error = ::link(temporary.c_str(), path.c_str()) == 0 ? 0 : errno;
    if (error == EPERM || error == ENOTSUP || error == EOPNOTSUPP || error == EXDEV) {
        error = ::lstat(path.c_str(), &info) == 0 ? EEXIST : ::rename(temporary.c_str(), path.c_str()) == 0 ? 0 : errno;
    }
    ::unlink(temporary.c_str());
    if (error == EEXIST) Fail("cannot create the database: the file exists already", path);
    if (error != 0) Fail(std::string("cannot create the database: ") + std::strerror(error), path);
}

}  // namespace jet
