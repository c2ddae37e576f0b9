// The analyser store operations (analyser/AnalyserStoreSequence.h) with the
// store in a PostgreSQL schema of its own: the same code and the same expected
// results as for SQLite and the Access files.
#include "PgTestServer.h"

#include "analyser/AnalyserStoreSequence.cpp"  // NOLINT(bugprone-suspicious-include)
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

const QString kStoreSchema = QStringLiteral("analysestore");

}  // namespace

TEST(PgAnalyserStoreTest, OpenAndReportKeepTheirTablesAndRows)
{
    PG_REQUIRE_SERVER();
    PgExecute({QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(kStoreSchema),
               QStringLiteral("CREATE SCHEMA %1").arg(kStoreSchema)});
    testsupport::TempDir dir;
    const analysertest::TStoreOutcome outcome = analysertest::RunAnalyserStoreSequence(
        PgConnection(kStoreSchema), QString::fromStdString((dir.path() / "geo.sqlite").string()));
    EXPECT_EQ(outcome, analysertest::ExpectedStoreOutcome(true));
    EXPECT_EQ(PgValue(QStringLiteral("SELECT string_agg(indexname, ', ' ORDER BY indexname) FROM pg_indexes "
                                     "WHERE schemaname='%1'")
                          .arg(kStoreSchema)),
              QStringLiteral("_datenbank_i1, ergebnis_i1, objektarten_i1"));
    PgExecute({QStringLiteral("DROP SCHEMA %1 CASCADE").arg(kStoreSchema)});
}
