// The data layer's one sequence of table, insert and identity operations
// (generaldb/DataLayerSequence.h) on PostgreSQL, in a schema of its own: the
// same code and the same expected results as for SQLite and the Access files
// (ExpectedSequenceOutcome names where PostgreSQL differs by design).
#include "PgTestServer.h"

#include "generaldb/DataLayerSequence.cpp"  // NOLINT(bugprone-suspicious-include)

#include <gtest/gtest.h>

namespace {

const QString kSchema = QStringLiteral("sequenz");

class PgDataLayerSequenceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        PG_REQUIRE_SERVER();
        PgExecute({QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(kSchema),
                   QStringLiteral("CREATE SCHEMA %1").arg(kSchema)});
    }
    void TearDown() override
    {
        if (PgServerProblem().isEmpty())
            PgExecute({QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(kSchema)});
    }
};

}  // namespace

TEST_F(PgDataLayerSequenceTest, SameResultsAsOnTheOtherDatabases)
{
    const gdbtest::TSequenceOutcome outcome = gdbtest::RunDataLayerSequence(PgConnection(kSchema));
    EXPECT_EQ(outcome, gdbtest::ExpectedSequenceOutcome(gdbtest::TSequenceDatabase::PostgreSQL));

    // The tables are where the search path put them.
    EXPECT_EQ(PgValue(QStringLiteral("SELECT count(*) FROM %1.messung").arg(kSchema)), QString::number(outcome.Rows.size()));
    EXPECT_EQ(PgValue(QStringLiteral("SELECT string_agg(indexname || ' ' || (indexdef LIKE 'CREATE UNIQUE%%'), ', ' "
                                     "ORDER BY indexname) FROM pg_indexes WHERE schemaname='%1' AND tablename='messung'")
                          .arg(kSchema)),
              QStringLiteral("messung_i1 false, messung_i2 true"));
}
