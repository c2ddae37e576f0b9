// The reader's source-independent cases (the reader test and the expectations
// made from the demo builder) compiled once more, here against demo databases
// that the builder wrote into schemas of the PostgreSQL server, one schema per
// variant. The reader sees plain table names: the connection's search path
// leads to the schema, as a server's default schema does.
#include "quarexdb/ReaderSources.h"

#include "PgTestServer.h"

#include "generaldb/GeneralDB.h"
#include "quarexdb/QuarexDemoBuilder.h"

#include <gtest/gtest.h>

#include <QMap>

namespace {

constexpr int kDemoSize = 60;

// The schema of a variant, written once per test run.
QString VariantSchema(TQuarexDemoVariant AVariant)
{
    static QMap<int, QString> written;
    const int key = static_cast<int>(AVariant);
    if (!written.contains(key)) {
        const QString schema = QStringLiteral("reader_") + QuarexDemoVariantText(AVariant);
        PgWriteDemo(schema, AVariant, kDemoSize);
        written.insert(key, schema);
    }
    return written.value(key);
}

TReaderSource PgSource(TQuarexDemoVariant AVariant)
{
    return TReaderSource{"PostgreSQL_" + QuarexDemoVariantText(AVariant).toStdString(),
                         [AVariant](const testsupport::TempDir&) {
                             const QString problem = PgServerProblem();
                             if (!problem.isEmpty())
                                 throw std::runtime_error(problem.toStdString());
                             return PgConnection(VariantSchema(AVariant));
                         },
                         [AVariant] {
                             return ExpectFromBuilder(TQuarexDemoBuilder(TQuarexDemoOptions{1, kDemoSize, AVariant}));
                         }};
}

}  // namespace

// Demo databases written afresh for each test that changes them.
std::vector<TReaderSource> ListedValueSources()
{
    std::vector<TReaderSource> sources;
    for (TQuarexDemoVariant variant :
         {TQuarexDemoVariant::Level2, TQuarexDemoVariant::Level1, TQuarexDemoVariant::Corrected}) {
        TReaderSource source = PgSource(variant);
        source.Prepare = [variant](const testsupport::TempDir&) {
            const QString problem = PgServerProblem();
            if (!problem.isEmpty())
                throw std::runtime_error(problem.toStdString());
            const QString schema = QStringLiteral("changed_") + QuarexDemoVariantText(variant);
            PgWriteDemo(schema, variant, kDemoSize);
            return PgConnection(schema);
        };
        sources.push_back(source);
    }
    return sources;
}

std::vector<TReaderSource> ReaderSources()
{
    return {PgSource(TQuarexDemoVariant::Level2), PgSource(TQuarexDemoVariant::Level1),
            PgSource(TQuarexDemoVariant::Corrected)};
}

void TraceStatements(TGeneralDB& ADB, QStringList& AStatements)
{
    ADB.ADOConnection()->OnTrace = [&AStatements](const TADOStatementTrace& ATrace) {
        if (ATrace.Kind == TADOTraceKind::Open || ATrace.Kind == TADOTraceKind::Execute)
            AStatements << ATrace.CommandText;
    };
}
