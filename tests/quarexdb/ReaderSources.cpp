// Test databases for the reader (see ReaderSources.h).
#include "ReaderSources.h"

#include "generaldb/GeneralDB.h"
#include "quarexdb/QuarexDemoBuilder.h"

#include <QMap>

#include <memory>

namespace {

// Building the files and ExpectDemoSQLite both use these values, so a built file and its
// expectations always agree.
constexpr int kDemoSize = 60;
constexpr quint64 kDemoSeed = 1;

TQuarexDemoOptions DemoOptions(TQuarexDemoVariant AVariant) { return TQuarexDemoOptions{kDemoSeed, kDemoSize, AVariant}; }

// One built file per variant for the whole test run.
std::filesystem::path BuiltFile(TQuarexDemoVariant AVariant)
{
    // Both are static, so each variant is built only on its first request. The folder and the
    // built files stay until the program ends.
    static testsupport::TempDir store;
    static QMap<int, std::filesystem::path> built;
    const int key = static_cast<int>(AVariant);
    if (!built.contains(key)) {
        const std::filesystem::path file =
            store.path() / ("demo_" + QuarexDemoVariantText(AVariant).toStdString() + ".sqlite");
        // Tests never open this file itself; PrepareDemoSQLite copies it first, so one test's
        // changes cannot reach another.
        TQuarexDemoBuilder::CreateSQLiteFile(QString::fromStdString(file.string()), DemoOptions(AVariant));
        built.insert(key, file);
    }
    return built.value(key);
}

TReaderSource SQLiteSource(TQuarexDemoVariant AVariant)
{
    // The lambdas capture the variant by value, so the source stays usable after this call
    // returns.
    return TReaderSource{"SQLite_" + QuarexDemoVariantText(AVariant).toStdString(),
                         [AVariant](const testsupport::TempDir& ADir) { return PrepareDemoSQLite(ADir, AVariant); },
                         [AVariant] { return ExpectDemoSQLite(AVariant); }};
}

TReaderSource AccessSource(const std::string& AName, const std::string& AFile, std::function<TExpect()> AExpect)
{
    return TReaderSource{AName,
                         [AFile](const testsupport::TempDir& ADir) { return PrepareAccessCopy(ADir, AFile); },
                         std::move(AExpect)};
}

}  // namespace

QString PrepareAccessCopy(const testsupport::TempDir& ADir, const std::string& AFile)
{
    const std::filesystem::path copy = ADir.Copy(testsupport::SharedFile("fixtures/" + AFile));
    // The .accdb extension selects the ACE provider; any other extension selects Jet.
    const bool accdb = copy.extension() == ".accdb";
    return (accdb ? QStringLiteral("Provider=Microsoft.ACE.OLEDB.12.0;Data Source=")
                  : QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=")) +
           QString::fromStdString(copy.string());
}

QString PrepareDemoSQLite(const testsupport::TempDir& ADir, TQuarexDemoVariant AVariant, QString* AFile)
{
    const std::filesystem::path copy = ADir.Copy(BuiltFile(AVariant));
    const QString file = QString::fromStdString(copy.string());
    // AFile is optional; it is filled only when the caller asks for the copy's path.
    if (AFile)
        *AFile = file;
    return TQuarexDemoBuilder::SQLiteConnection(file);
}

TExpect ExpectDemoSQLite(TQuarexDemoVariant AVariant)
{
    // Builds the content again in memory from the same options instead of reading the file.
    return ExpectFromBuilder(TQuarexDemoBuilder(DemoOptions(AVariant)));
}

// Every Prepare makes a new copy, so the shared list of all sources serves tests that change data.
std::vector<TReaderSource> ListedValueSources() { return ReaderSources(); }  // fresh copies every time

std::vector<TReaderSource> ReaderSources()
{
    return {
        SQLiteSource(TQuarexDemoVariant::Level2),
        SQLiteSource(TQuarexDemoVariant::Level1),
        SQLiteSource(TQuarexDemoVariant::Corrected),
        AccessSource("Access_demo_v2000", "quarex_demo_v2000.mdb", ExpectDemoFixture),
        AccessSource("Access_demo_v2007", "quarex_demo_v2007.accdb", ExpectDemoFixture),
        AccessSource("Access_level1_v2003", "quarex_level1_v2003.mdb", ExpectLevel1Fixture),
        AccessSource("Access_clean_v2010", "quarex_clean_v2010.accdb", ExpectCleanFixture),
    };
}

void TraceStatements(TGeneralDB& ADB, QStringList& AStatements)
{
    // The lambda keeps AStatements by reference, so the list must outlive the traced connection.
    // Trace kinds other than Open and Execute are ignored.
    ADB.ADOConnection()->OnTrace = [&AStatements](const TADOStatementTrace& ATrace) {
        if (ATrace.Kind == TADOTraceKind::Open || ATrace.Kind == TADOTraceKind::Execute)
            AStatements << ATrace.CommandText;
    };
}

std::vector<TReaderSource> AccessReaderSources()
{
    std::vector<TReaderSource> result;
    for (const TReaderSource& s : ReaderSources())
        if (s.Name.rfind("Access_", 0) == 0)
            result.push_back(s);
    return result;
}
