// The demo database builder: deterministic content, the three variants, and
// what lands in an SQLite file when read back through the access layer.
#include "generaldb/GeneralDB.h"
#include "quarexdb/QuarexDemoBuilder.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>

namespace {

using testsupport::TempDir;

// Joins the temp directory with a relative name; intermediate folders in the name are not created,
// which the unwritable-target test relies on.
QString Path(const TempDir& ADir, const char* AName)
{
    return QString::fromStdString((ADir.path() / AName).string());
}

// The number of rows of a table as the database reports it.
int CountRows(TGeneralDB& ADB, const QString& ATable, const QString& AWhere = QString())
{
    // QUERY_Open takes table, field list, where clause and order; "COUNT(*)" as the field list
    // leaves exactly one field to read.
    ADB.QUERY_Open(ATable, QStringLiteral("COUNT(*)"), AWhere, QString());
    const int n = ADB.Query()->Fields(0)->AsInteger();
    ADB.QUERY_Close();
    return n;
}

// Names come back in the order the connection reports them, and the read-back test compares them
// with the builder's column order, so order matters as well as content.
QStringList Columns(TGeneralDB& ADB, const QString& ATable)
{
    QStringList names;
    ADB.ADOConnection()->GetFieldNames(ATable, names);
    return names;
}

// Seed 7 twice must agree table by table, while seed 8 only has to differ in at least one table; c
// is indexed with a's table count.
TEST(QuarexDemoBuilderTest, SameSeedGivesSameContentOtherSeedOther)
{
    const TQuarexDemoBuilder a({7, 50, TQuarexDemoVariant::Level2});
    const TQuarexDemoBuilder b({7, 50, TQuarexDemoVariant::Level2});
    const TQuarexDemoBuilder c({8, 50, TQuarexDemoVariant::Level2});
    ASSERT_EQ(a.Tables().size(), b.Tables().size());
    bool differs = false;
    for (int t = 0; t < a.Tables().size(); ++t) {
        EXPECT_EQ(a.Tables().at(t).Rows, b.Tables().at(t).Rows) << a.Tables().at(t).Name.toStdString();
        differs = differs || a.Tables().at(t).Rows != c.Tables().at(t).Rows;
    }
    EXPECT_TRUE(differs);
}

// Size 180 gives the row counts of the shared demo file.
TEST(QuarexDemoBuilderTest, DefaultSizeHasTheDemoRowCounts)
{
    // Default options give size 180; several counts are multiples of it, such as 1800 rows for
    // S3SNDDAT, ten times the size.
    const TQuarexDemoBuilder demo(TQuarexDemoOptions{});
    const struct {
        const char* Table;
        int Rows;
    } cases[] = {
        {"quarex_loc_locreg", 231}, {"quarex_loc_S3SNDREG", 180}, {"quarex_loc_S3SNDDAT", 1800},
        {"quarex_adc_S3DOKU", 40},  {"quarex_loc_GWSTAMM", 45},   {"quarex_loc_GWAUSBAU", 135},
        {"quarex_loc_PGSTAMM", 6},  {"quarex_sys_locstrs", 45},   {"locprmgr", 2},
        {"quarex_sys_loctypes", 4}, {"quarex_sys_dattypes", 3},   {"quarex_sys_messtrs", 7},
        {"quarex_mes_mesreg", 720}, {"quarex_mes_GWStab01", 540}, {"quarex_mes_WQAval01", 360},
        {"quarex_mes_WQAtxt01", 180},
    };
    for (const auto& c : cases) {
        const TQuarexDemoTable* t = demo.Table(QString::fromLatin1(c.Table));
        ASSERT_NE(t, nullptr) << c.Table;
        EXPECT_EQ(t->Rows.size(), c.Rows) << c.Table;
    }
    // Only 16 tables are checked by row count; the total of 21 also covers the rest.
    EXPECT_EQ(demo.Tables().size(), 21);
}

struct TVariantCase {
    TQuarexDemoVariant Variant;
    bool MBericht;          // S3SNDREG has the column and its catalogue row
    const char* MBerichtRow;  // how the catalogue row is spelt
    bool Guid;              // QUAREXGUID on S3SNDREG and S3SNDDAT
    bool Apostrophes;       // project P'3 and object type O'TYP
    const char* SepName;    // gen_name of ABDBSEP3
};

class QuarexDemoVariantTest : public ::testing::TestWithParam<TVariantCase> {};

TEST_P(QuarexDemoVariantTest, HasItsColumnsCatalogueRowsAndNames)
{
    const TVariantCase& want = GetParam();
    // Seed 3 and size 40 are small enough to build quickly and still give every variant its
    // special rows.
    const TQuarexDemoBuilder demo({3, 40, want.Variant});
    const TQuarexDemoTable* reg = demo.Table(QStringLiteral("quarex_loc_S3SNDREG"));
    const TQuarexDemoTable* dat = demo.Table(QStringLiteral("quarex_loc_S3SNDDAT"));
    const TQuarexDemoTable* strs = demo.Table(QStringLiteral("quarex_sys_locstrs"));
    EXPECT_EQ(reg->ColumnIndex(QStringLiteral("MBERICHT")) >= 0, want.MBericht);
    EXPECT_EQ(reg->ColumnIndex(QStringLiteral("QUAREXGUID")) >= 0, want.Guid);
    EXPECT_EQ(dat->ColumnIndex(QStringLiteral("QUAREXGUID")) >= 0, want.Guid);

    QStringList regFields;
    QStringList datFields;
    // Column 0 of a catalogue row is the table description and column 1 the field name, as this
    // loop reads them.
    for (const QVariantList& row : strs->Rows) {
        if (row.at(0) == QStringLiteral("S3SNDREG"))
            regFields << row.at(1).toString();
        if (row.at(0) == QStringLiteral("S3SNDDAT"))
            datFields << row.at(1).toString();
    }
    EXPECT_EQ(regFields.contains(QString::fromLatin1(want.MBerichtRow)), want.MBericht);
    EXPECT_EQ(regFields.contains(QStringLiteral("QUAREXGUID")), want.Guid);
    EXPECT_EQ(datFields.contains(QStringLiteral("QUAREXGUID")), want.Guid);
    // The catalogue lists exactly the columns of the table.
    EXPECT_EQ(regFields.size(), reg->Columns.size());
    EXPECT_EQ(datFields.size(), dat->Columns.size());

    const TQuarexDemoTable* types = demo.Table(QStringLiteral("quarex_sys_loctypes"));
    // Only the Corrected variant spells the name with the "3.3.1" suffix; the other two share the
    // older text.
    EXPECT_EQ(types->Rows.at(0).at(1).toString(), QString::fromUtf8(want.SepName));
    // The variants with apostrophes add one object type and one project, hence 5 against 4 and 3
    // against 2.
    EXPECT_EQ(types->Rows.size(), want.Apostrophes ? 5 : 4);
    EXPECT_EQ(demo.Table(QStringLiteral("locprmgr"))->Rows.size(), want.Apostrophes ? 3 : 2);
    const TQuarexDemoTable* locreg = demo.Table(QStringLiteral("quarex_loc_locreg"));
    // Level1 and Corrected expect two locreg rows for the project P'3; Level2 expects none.
    EXPECT_EQ(locreg->NonNullCount(QStringLiteral("LOCID"), QStringLiteral("P'3")), want.Apostrophes ? 2 : 0);
}

// Level1 keeps the MBERICHT column but writes its catalogue row in lower case, which the
// case-insensitive test further down depends on.
INSTANTIATE_TEST_SUITE_P(
    Variants, QuarexDemoVariantTest,
    ::testing::Values(TVariantCase{TQuarexDemoVariant::Level2, true, "MBERICHT", true, false, "Aufschluß Bohrdatenbank SEP 3"},
                      TVariantCase{TQuarexDemoVariant::Level1, true, "mbericht", false, true, "Aufschluß Bohrdatenbank SEP 3"},
                      TVariantCase{TQuarexDemoVariant::Corrected, false, "MBERICHT", false, true,
                                   "Aufschluß Bohrdatenbank SEP 3.3.1"}),
    [](const ::testing::TestParamInfo<TVariantCase>& info) {
        // Test names come from the variant's own text, so a failure names the variant.
        return QuarexDemoVariantText(info.param.Variant).toStdString();
    });

TEST(QuarexDemoBuilderTest, RefusesAnUnusableSize)
{
    // Zero, a negative size and 100001 must all be refused, and the message must contain the
    // refused number.
    for (int size : {0, -1, 100001}) {
        try {
            TQuarexDemoBuilder demo({1, size, TQuarexDemoVariant::Level2});
            // ADD_FAILURE rather than FAIL keeps the loop going, so every size is checked even if
            // one is accepted.
            ADD_FAILURE() << "size " << size << " accepted";
        } catch (const Exception& e) {
            EXPECT_TRUE(e.Message().contains(QString::number(size))) << e.Message().toStdString();
        }
    }
}

TEST(QuarexDemoBuilderTest, VariantNamesRoundTrip)
{
    for (TQuarexDemoVariant v : {TQuarexDemoVariant::Level2, TQuarexDemoVariant::Level1, TQuarexDemoVariant::Corrected}) {
        bool ok = false;
        EXPECT_EQ(QuarexDemoVariantFromText(QuarexDemoVariantText(v), &ok), v);
        EXPECT_TRUE(ok);
    }
    // ok starts true so the test proves the call sets it to false for the unknown name "level3".
    bool ok = true;
    QuarexDemoVariantFromText(QStringLiteral("level3"), &ok);
    EXPECT_FALSE(ok);
}

TEST(QuarexDemoBuilderTest, SQLiteTablesDeclareTextWithoutCase)
{
    const TQuarexDemoBuilder demo({1, 5, TQuarexDemoVariant::Level2});
    // With true every text column gets COLLATE NOCASE and the first statement creates locprmgr;
    // the expected indexes are also checked.
    const QStringList ddl = demo.CreateStatements(true);
    EXPECT_EQ(ddl.first(), QStringLiteral("CREATE TABLE locprmgr (PRJ_ID VARCHAR(6) COLLATE NOCASE, PRJ_NAME VARCHAR(255) "
                                          "COLLATE NOCASE, PRJ_ALIAS VARCHAR(100) COLLATE NOCASE, CONSTRAINT locprmgr_PK "
                                          "PRIMARY KEY (PRJ_ID))"));
    EXPECT_TRUE(ddl.contains(QStringLiteral("CREATE INDEX quarex_loc_locreg_LOCTYPE ON quarex_loc_locreg (LOCTYPE)")));
    EXPECT_TRUE(ddl.contains(QStringLiteral("CREATE INDEX quarex_loc_S3SNDREG_SNAME ON quarex_loc_S3SNDREG (SNAME)")));
    EXPECT_TRUE(ddl.contains(QStringLiteral("CREATE INDEX quarex_loc_S3SNDDAT_STRAT ON quarex_loc_S3SNDDAT (STRAT)")));
    const QStringList access = demo.CreateStatements(false);
    // With false the same table uses TEXT(6) and no collation.
    EXPECT_TRUE(access.first().startsWith(QStringLiteral("CREATE TABLE locprmgr (PRJ_ID TEXT(6), ")));
}

TEST(QuarexDemoBuilderTest, WritesAnSQLiteFileThatReadsBackAsGenerated)
{
    TempDir dir;
    const QString file = Path(dir, "demo.sqlite");
    const TQuarexDemoOptions options{11, 24, TQuarexDemoVariant::Level2};
    // The file and a second builder with the same options are compared; this only works because
    // equal options give equal content.
    TQuarexDemoBuilder::CreateSQLiteFile(file, options);
    const TQuarexDemoBuilder demo(options);

    TGeneralDB db;
    db.DBOpen(TQuarexDemoBuilder::SQLiteConnection(file));
    for (const TQuarexDemoTable& t : demo.Tables()) {
        EXPECT_EQ(CountRows(db, t.Name), t.Rows.size()) << t.Name.toStdString();
        QStringList expected;
        for (const TQuarexDemoColumn& c : t.Columns)
            expected << c.Name;
        EXPECT_EQ(Columns(db, t.Name), expected) << t.Name.toStdString();
    }
    // NULLs stay NULL, memo texts longer than a text column arrive whole.
    const TQuarexDemoTable* reg = demo.Table(QStringLiteral("quarex_loc_S3SNDREG"));
    // Counting non-NULL rows on both sides shows that NULLs were written as NULL and not as empty
    // text.
    EXPECT_EQ(CountRows(db, reg->Name, QStringLiteral("MBERICHT IS NOT NULL")),
              reg->NonNullCount(QStringLiteral("MBERICHT")));
    EXPECT_EQ(CountRows(db, reg->Name, QStringLiteral("ZGELAENDE IS NOT NULL")),
              reg->NonNullCount(QStringLiteral("ZGELAENDE")));
    // A maximum length above 255 shows that memo texts were not cut to a text column's width.
    db.QUERY_Open(reg->Name, QStringLiteral("MAX(LENGTH(MBERICHT))"), QString(), QString());
    EXPECT_GT(db.Query()->Fields(0)->AsInteger(), 255);
    db.QUERY_Close();
    // Dates read back as dates.
    db.QUERY_Open(QStringLiteral("quarex_mes_mesreg"), QStringLiteral("MESDATE"), QStringLiteral("SMPID=1"), QString());
    // Column 3 of the builder's first mesreg row is taken as the date of SMPID 1; the comparison
    // stops at minutes.
    const QDateTime when = demo.Table(QStringLiteral("quarex_mes_mesreg"))->Rows.at(0).at(3).toDateTime();
    EXPECT_EQ(db.Query()->Fields(0)->Value().toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")),
              when.toString(QStringLiteral("yyyy-MM-dd HH:mm")));
    db.QUERY_Close();
    db.DBClose();
}

// The correction statements compare catalogue text without regard to case.
TEST(QuarexDemoBuilderTest, LevelOneCatalogueRowMatchesUpperCaseName)
{
    TempDir dir;
    const QString file = Path(dir, "level1.sqlite");
    // Level1 writes the catalogue row as 'mbericht', so the upper-case WHERE below matches only
    // through the NOCASE collation.
    TQuarexDemoBuilder::CreateSQLiteFile(file, {1, 10, TQuarexDemoVariant::Level1});
    TGeneralDB db;
    db.DBOpen(TQuarexDemoBuilder::SQLiteConnection(file));
    EXPECT_EQ(CountRows(db, QStringLiteral("quarex_sys_locstrs"),
                        QStringLiteral("tab_desc='S3SNDREG' and field_name='MBERICHT'")),
              1);
    // QUERY_ExecuteSQL returns the number of rows affected, so exactly one catalogue row must be
    // deleted.
    EXPECT_EQ(db.QUERY_ExecuteSQL(
                  QStringLiteral("delete from quarex_sys_locstrs where tab_desc='S3SNDREG' and field_name='MBERICHT'")),
              1);
    // The ALTER uses lower-case names, so both table and column are found regardless of case.
    db.QUERY_ExecSQL(QStringLiteral("alter table quarex_loc_s3sndreg drop mbericht"));
    EXPECT_FALSE(Columns(db, QStringLiteral("quarex_loc_S3SNDREG")).contains(QStringLiteral("MBERICHT")));
    db.DBClose();
}

TEST(QuarexDemoBuilderTest, ReplacesAnExistingFile)
{
    TempDir dir;
    const QString file = Path(dir, "again.sqlite");
    // The second call uses a different size and variant; 12 rows afterwards shows the file was
    // replaced and not added to.
    TQuarexDemoBuilder::CreateSQLiteFile(file, {1, 10, TQuarexDemoVariant::Level2});
    TQuarexDemoBuilder::CreateSQLiteFile(file, {1, 12, TQuarexDemoVariant::Corrected});
    TGeneralDB db;
    db.DBOpen(TQuarexDemoBuilder::SQLiteConnection(file));
    EXPECT_EQ(CountRows(db, QStringLiteral("quarex_loc_S3SNDREG")), 12);
    db.DBClose();
}

TEST(QuarexDemoBuilderTest, UnwritableTargetIsReportedByName)
{
    TempDir dir;
    // The folder does not exist, and the error must name the full target path.
    const QString file = Path(dir, "no/such/folder/demo.sqlite");
    try {
        TQuarexDemoBuilder::CreateSQLiteFile(file, {1, 5, TQuarexDemoVariant::Level2});
        FAIL() << "no error";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().contains(file)) << e.Message().toStdString();
    }
}

// Writing into a database that already has the tables fails with the
// engine's error and leaves the existing rows alone.
TEST(QuarexDemoBuilderTest, SecondWriteIntoTheSameDatabaseFails)
{
    TempDir dir;
    const QString file = Path(dir, "twice.sqlite");
    TQuarexDemoBuilder::CreateSQLiteFile(file, {1, 10, TQuarexDemoVariant::Level2});
    TGeneralDB db;
    db.DBOpen(TQuarexDemoBuilder::SQLiteConnection(file));
    const TQuarexDemoBuilder demo({1, 10, TQuarexDemoVariant::Level2});
    // WriteTo without a schema writes into the open database, whose tables already exist; the
    // engine's error must arrive as EGeneralDBError.
    EXPECT_THROW(demo.WriteTo(&db), EGeneralDBError);
    // The count stays at 10, so the failed write added no rows.
    EXPECT_EQ(CountRows(db, QStringLiteral("quarex_loc_S3SNDREG")), 10);
    db.DBClose();
}

}  // namespace
