// The PostgreSQL server the tests run against: read from SW_PG_HOST,
// SW_PG_PORT, SW_PG_USER, SW_PG_DATABASE and SW_PG_PASSWORD, which
// scripts/test sets after starting a throw-away server (scripts/pg-server).
// Without them, or when the server does not answer, every test fails with a
// message saying how to start one; nothing is skipped. Also: demo databases
// written into schemas of that server, and dropped again.
#pragma once

#include "quarexdb/ReaderSources.h"  // readable QString values in failure messages (PrintTo)

#include <QString>
#include <QStringList>

enum class TQuarexDemoVariant;

// Empty when the server answers; otherwise what is wrong and how to start one.
QString PgServerProblem();

// Fails the current test (and returns false) when there is no usable server.
#define PG_REQUIRE_SERVER()                                                 \
    do {                                                                    \
        const QString problem_ = PgServerProblem();                         \
        if (!problem_.isEmpty())                                            \
            FAIL() << problem_.toStdString();                               \
    } while (false)

// The password of the test role.
QString PgPassword();
// A connection string for the server. ASearchPath (when given) becomes
// "Search Path"; AWithPassword false leaves the password out.
QString PgConnection(const QString& ASearchPath = QString(), bool AWithPassword = true);

// Runs statements on a connection of their own (raises EGeneralDBError).
void PgExecute(const QStringList& AStatements);
// The first column of the first row of a query, as text (empty without rows).
QString PgValue(const QString& AQuery);

// Writes the demo database of the variant (size ASize, seed 1) into ASchema,
// replacing whatever an earlier run left there: another schema is dropped
// with everything in it, "public" loses the demo's tables only.
void PgWriteDemo(const QString& ASchema, TQuarexDemoVariant AVariant, int ASize = 60);
// Removes what PgWriteDemo wrote into ASchema.
void PgDropDemo(const QString& ASchema);
