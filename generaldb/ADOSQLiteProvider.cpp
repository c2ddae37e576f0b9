#include "generaldb/ADOSQLiteProvider.h"

#include "generaldb/ADOProviderRegistry.h"
#include "generaldb/GeneralDBError.h"
#include "generaldb/SQLiteHandleSession.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// Embedded double quotes are doubled so the result is one identifier: a"b becomes "a""b".
QString QuoteIdentifier(const QString& AName)
{
    QString inner = AName;
    inner.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

// Cuts a column list at the commas that stand outside parentheses and quotes.
QStringList SplitTopLevel(const QString& AText)
{
    // Example: "a INT, b NUMERIC(10,2), c TEXT DEFAULT 'x,y'" gives "a INT", "b NUMERIC(10,2)" and
    // "c TEXT DEFAULT 'x,y'".
    QStringList parts;
    int depth = 0;
    QChar quote;
    QString current;
    for (const QChar c : AText) {
        // Inside quotes every character is copied until the same quote comes again; a doubled ''
        // closes and reopens, so the text is still kept whole.
        if (!quote.isNull()) {
            current += c;
            if (c == quote)
                quote = QChar();
            continue;
        }
        // "[" waits for "]", so a bracketed name that contains a comma stays in one part.
        if (c == QLatin1Char('\'') || c == QLatin1Char('"'))
            quote = c;
        else if (c == QLatin1Char('['))
            quote = QLatin1Char(']');
        else if (c == QLatin1Char('('))
            ++depth;
        else if (c == QLatin1Char(')'))
            --depth;
        else if (c == QLatin1Char(',') && depth == 0) {
            parts.append(current.trimmed());
            current.clear();
            continue;
        }
        current += c;
    }
    // The last part is always appended, so text without a top-level comma gives one element.
    parts.append(current.trimmed());
    return parts;
}

class TSQLiteSession : public TSQLiteHandleSession {
public:
    using TSQLiteHandleSession::TSQLiteHandleSession;

    bool TryExecuteNative(const TADOStatementTracer& ATrace, const QString& ASQL, qint64& ARowsAffected) override
    {
        // An empty split means the statement is not a multi-column ADD or DROP; false reports that
        // nothing was run here.
        const QStringList parts = SplitMultiColumnAlter(ASQL);
        if (parts.isEmpty())
            return false;
        QSqlDatabase db = Database();
        // The savepoint covers all parts, so a failing column undoes the columns changed before
        // it.
        ExecuteOnDatabase(db, QStringLiteral("SAVEPOINT sw_alter_columns"));
        try {
            for (const QString& part : parts) {
                TADOStatementTrace trace;
                trace.Kind = TADOTraceKind::Split;
                trace.CommandText = part;
                trace.EngineText = part;
                ATrace(trace);
                ExecuteOnDatabase(db, part);
            }
        } catch (const EGeneralDBError& error) {
            // Rolling back to the savepoint undoes the parts already run, and releasing it removes
            // it; errors from either step are swallowed.
            try {
                ExecuteOnDatabase(db, QStringLiteral("ROLLBACK TO sw_alter_columns"));
                ExecuteOnDatabase(db, QStringLiteral("RELEASE sw_alter_columns"));
            } catch (const EGeneralDBError&) {
                // the first error is the one that tells the user what went wrong
            }
            throw EGeneralDBError(
                QStringLiteral("Die SQL-Anweisung konnte nicht ausgeführt werden (Spalte für Spalte, nichts wurde "
                               "geändert): %1\nAnweisung: %2")
                    .arg(ShortStatementText(error.EngineText()), ShortStatementText(ASQL)),
                error.EngineText(), ASQL);
        }
        ExecuteOnDatabase(db, QStringLiteral("RELEASE sw_alter_columns"));
        ARowsAffected = 0;
        return true;
    }

    // "_" is escaped so that only names literally starting with "sqlite_" are left out; unescaped
    // it would match any character.
    QStringList TableNames(bool AIncludeSystem) override
    {
        QString sql = QStringLiteral("SELECT name FROM sqlite_master WHERE type IN ('table','view')");
        if (!AIncludeSystem)
            sql += QStringLiteral(" AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'");
        sql += QStringLiteral(" ORDER BY name COLLATE NOCASE");
        return ReadColumn(sql, 0);
    }

    QStringList ColumnNames(const QString& ATable) override
    {
        return ReadColumn(QStringLiteral("PRAGMA table_info(%1)").arg(QuoteIdentifier(ATable)), 1);
    }

    // PRAGMA index_list names each index and where it comes from ("c": made
    // by CREATE INDEX, the only kind DROP INDEX removes).
    QList<TADOIndexInfo> Indexes(const QString& ATable) override
    {
        QList<TADOIndexInfo> result;
        const QStringList names = ReadColumn(QStringLiteral("PRAGMA index_list(%1)").arg(QuoteIdentifier(ATable)), 1);
        const QStringList origins = ReadColumn(QStringLiteral("PRAGMA index_list(%1)").arg(QuoteIdentifier(ATable)), 3);
        for (int i = 0; i < names.size(); ++i) {
            TADOIndexInfo index;
            index.Name = names[i];
            index.Columns = ReadColumn(QStringLiteral("PRAGMA index_info(%1)").arg(QuoteIdentifier(names[i])), 2);
            if (origins.value(i) == QLatin1String("c"))
                index.DropStatement = QStringLiteral("DROP INDEX %1").arg(QuoteIdentifier(names[i]));
            result.append(index);
        }
        return result;
    }

private:
    QStringList ReadColumn(const QString& ASQL, int AColumn)
    {
        QSqlDatabase db = Database();
        QSqlQuery query(db);
        query.setForwardOnly(true);
        if (!query.exec(ASQL))
            throw EGeneralDBError(
                QStringLiteral("Der Katalog der Datenbank konnte nicht gelesen werden: %1").arg(EngineErrorText(query.lastError())),
                EngineErrorText(query.lastError()), ASQL);
        QStringList result;
        while (query.next())
            result.append(query.value(AColumn).toString());
        return result;
    }
};

std::unique_ptr<TADOProviderSession> OpenSQLite(const TADOConnectionString& AParams, const QString& AQtName)
{
    const QString source = DataSourceFile(AParams, true);
    {
        // The block ends the local database and query handles before the session is built on the
        // connection name.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), AQtName);
        db.setDatabaseName(source);
        if (AParams.Value(QStringLiteral("Mode")).compare(QLatin1String("Read"), Qt::CaseInsensitive) == 0)
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (!db.open())
            throw EGeneralDBError(QStringLiteral("Die Datenbank \"%1\" konnte nicht geöffnet werden: %2")
                                      .arg(source, EngineErrorText(db.lastError())),
                                  EngineErrorText(db.lastError()));
        // SQLite opens any file lazily; read its catalogue once so that a file
        // that is no SQLite database is refused here, with the engine's text.
        QSqlQuery probe(db);
        if (!probe.exec(QStringLiteral("SELECT count(*) FROM sqlite_master"))) {
            const QString engine = EngineErrorText(probe.lastError());
            throw EGeneralDBError(
                QStringLiteral("Die Datei \"%1\" ist keine lesbare SQLite-Datenbank: %2").arg(source, engine), engine);
        }
    }
    return std::make_unique<TSQLiteSession>(AQtName);
}

}  // namespace

QStringList SplitMultiColumnAlter(const QString& ASQL)
{
    // Example: "ALTER TABLE t ADD a INT, b TEXT;" gives "ALTER TABLE t ADD COLUMN a INT" and
    // "ALTER TABLE t ADD COLUMN b TEXT". The table name is kept as written, whether bare,
    // [bracketed] or "quoted".
    static const QRegularExpression pattern(
        QStringLiteral(R"(^\s*ALTER\s+TABLE\s+(\[[^\]]*\]|"(?:[^"]|"")*"|\S+)\s+(ADD|DROP)(\s+COLUMN)?\s+(.*?)\s*;?\s*$)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = pattern.match(ASQL);
    if (!match.hasMatch())
        return {};
    const QString table = match.captured(1);
    const QString action = match.captured(2).toUpper();
    const QString rest = match.captured(4);
    static const QRegularExpression constraint(QStringLiteral(R"(^(CONSTRAINT|PRIMARY|UNIQUE|FOREIGN|CHECK)\b)"),
                                               QRegularExpression::CaseInsensitiveOption);
    // A table constraint after ADD is not a column list, so it is left whole.
    if (constraint.match(rest).hasMatch())
        return {};
    const QStringList columns = SplitTopLevel(rest);
    if (columns.size() < 2)
        return {};
    QStringList statements;
    for (const QString& column : columns)
        statements.append(QStringLiteral("ALTER TABLE %1 %2 COLUMN %3").arg(table, action, column));
    return statements;
}

void RegisterSQLiteProvider() { RegisterADOProvider(QStringLiteral("SQLite"), OpenSQLite); }
