#include "generaldb/ADOPostgreSQLProvider.h"

#include "generaldb/ADOProviderRegistry.h"
#include "generaldb/ADOSQLiteProvider.h"
#include "generaldb/GeneralDBError.h"
#include "generaldb/SQLTokenizer.h"

#include <QHash>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

namespace {

const QString kProviderName = QStringLiteral("PostgreSQL");

// The keys a PostgreSQL connection string may carry besides Provider.
const QStringList& KnownKeys()
{
    static const QStringList keys = {QStringLiteral("Provider"), QStringLiteral("Host"),     QStringLiteral("Port"),
                                     QStringLiteral("Database"), QStringLiteral("User ID"),  QStringLiteral("Password"),
                                     QStringLiteral("Search Path"), QStringLiteral("Mode")};
    return keys;
}

// The engine's text with the password cut out, should a server ever echo it.
QString WithoutPassword(QString AText, const QString& APassword)
{
    if (APassword.size() >= 3)
        AText.replace(APassword, QStringLiteral("***"));
    return AText;
}

// ---------------------------------------------------------------------------
// Access column types in PostgreSQL's words

// Index of the next token that is neither blank nor a comment, from AFrom on; -1 at the end.
int NextSignificant(const TSQLTokens& ATokens, int AFrom)
{
    for (int i = AFrom; i < static_cast<int>(ATokens.size()); ++i)
        if (ATokens[i].Significant())
            return i;
    return -1;
}

}  // namespace

QString PostgreSQLColumnTypes(const QString& ASQL)
{
    static const QRegularExpression statement(QStringLiteral(R"(^\s*(CREATE\s+TABLE|ALTER\s+TABLE)\b)"),
                                              QRegularExpression::CaseInsensitiveOption);
    if (!statement.match(ASQL).hasMatch())
        return ASQL;
    static const QHash<QString, QString> plain = {
        {QStringLiteral("MEMO"), QStringLiteral("citext")},          {QStringLiteral("LONGTEXT"), QStringLiteral("citext")},
        {QStringLiteral("LONGCHAR"), QStringLiteral("citext")},      {QStringLiteral("NOTE"), QStringLiteral("citext")},
        {QStringLiteral("GUID"), QStringLiteral("citext")},          {QStringLiteral("LONG"), QStringLiteral("integer")},
        {QStringLiteral("SHORT"), QStringLiteral("smallint")},       {QStringLiteral("BYTE"), QStringLiteral("smallint")},
        {QStringLiteral("SINGLE"), QStringLiteral("real")},          {QStringLiteral("CURRENCY"), QStringLiteral("numeric(19,4)")},
        {QStringLiteral("DATETIME"), QStringLiteral("timestamp")},   {QStringLiteral("YESNO"), QStringLiteral("boolean")},
        // Access's DATE holds a time of day too; PostgreSQL's date would drop it.
        {QStringLiteral("DATE"), QStringLiteral("timestamp")},
        {QStringLiteral("IMAGE"), QStringLiteral("bytea")},          {QStringLiteral("LONGBINARY"), QStringLiteral("bytea")},
        {QStringLiteral("OLEOBJECT"), QStringLiteral("bytea")},      {QStringLiteral("GENERAL"), QStringLiteral("bytea")},
        {QStringLiteral("COUNTER"), QStringLiteral("serial")},       {QStringLiteral("AUTOINCREMENT"), QStringLiteral("serial")},
    };
    TSQLTokens tokens = TokenizeSQL(ASQL, TSQLDialect::PostgreSQL);
    bool changed = false;
    // A type stands right after a column name, which follows "(", ",", ADD or COLUMN.
    int before2 = -1;
    int before1 = -1;
    for (int i = 0; i < static_cast<int>(tokens.size()); ++i) {
        if (!tokens[i].Significant())
            continue;
        const bool namePosition =
            before1 >= 0 && (tokens[before1].Kind == TSQLTokenKind::Word || tokens[before1].Kind == TSQLTokenKind::Name) &&
            tokens[before1].Text.compare(QLatin1String("COLUMN"), Qt::CaseInsensitive) != 0 && before2 >= 0 &&
            (tokens[before2].Text == QLatin1String("(") || tokens[before2].Text == QLatin1String(",") ||
             tokens[before2].Text.compare(QLatin1String("ADD"), Qt::CaseInsensitive) == 0 ||
             tokens[before2].Text.compare(QLatin1String("COLUMN"), Qt::CaseInsensitive) == 0);
        if (namePosition && tokens[i].Kind == TSQLTokenKind::Word) {
            const QString word = tokens[i].Text.toUpper();
            const int next = NextSignificant(tokens, i + 1);
            if (plain.contains(word)) {
                tokens[i].Text = plain.value(word);
                changed = true;
            } else if (word == QLatin1String("DOUBLE") &&
                       (next < 0 || tokens[next].Text.compare(QLatin1String("PRECISION"), Qt::CaseInsensitive) != 0)) {
                tokens[i].Text = QStringLiteral("double precision");
                changed = true;
            } else if (word == QLatin1String("TEXT") && next >= 0 && tokens[next].Text == QLatin1String("(")) {
                // TEXT(n): PostgreSQL's text has no length
                int close = next;
                while (close < static_cast<int>(tokens.size()) && tokens[close].Text != QLatin1String(")"))
                    ++close;
                if (close < static_cast<int>(tokens.size())) {
                    tokens[i].Text = QStringLiteral("citext");
                    for (int k = i + 1; k <= close; ++k)
                        tokens[k].Text.clear();
                    changed = true;
                }
            }
        }
        before2 = before1;
        before1 = i;
    }
    if (!changed)
        return ASQL;
    return JoinSQLTokens(tokens);
}

QString PostgreSQLFoldedName(const QString& AName, const QString& AWhat)
{
    static const QRegularExpression form(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,62}$"));
    if (!form.match(AName).hasMatch())
        throw EGeneralDBError(QStringLiteral("%1 \"%2\" ist für PostgreSQL ungültig: erlaubt sind Buchstaben A-Z, "
                                             "Ziffern und \"_\" (am Anfang keine Ziffer), höchstens 63 Zeichen.")
                                  .arg(AWhat, AName));
    return AName.toLower();
}

QString QuotePostgreSQLIdentifier(const QString& AName)
{
    QString inner = AName;
    inner.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

bool IsPostgreSQLProviderName(const QString& AName) { return AName.compare(kProviderName, Qt::CaseInsensitive) == 0; }

namespace {

class TPostgreSQLSession : public TADOProviderSession {
public:
    // AReadOnly: the session runs inside one READ ONLY transaction.
    TPostgreSQLSession(const QString& AQtConnectionName, bool AReadOnly)
        : TADOProviderSession(AQtConnectionName), FReadOnly(AReadOnly)
    {
    }

    // A refused statement aborts the transaction it ran in: a reading session
    // rolls it back (it changed nothing) and goes on in a new READ ONLY one.
    void StatementFailed() override
    {
        if (!FReadOnly)
            return;
        QSqlDatabase db = Database();
        ExecuteOnDatabase(db, QStringLiteral("ROLLBACK"));
        ExecuteOnDatabase(db, QStringLiteral("START TRANSACTION READ ONLY"));
    }

    // A reading session keeps its READ ONLY transaction: no statement may end it.
    void CheckStatement(const QString& AEngineText) const override
    {
        if (!FReadOnly)
            return;
        QStringList words;
        for (const TSQLToken& token : TokenizeSQL(AEngineText, TSQLDialect::PostgreSQL)) {
            if (token.Significant())
                words << token.Text.toUpper();
            if (words.size() == 2)
                break;
        }
        static const QStringList ending = {QStringLiteral("BEGIN"),    QStringLiteral("START"),
                                           QStringLiteral("COMMIT"),   QStringLiteral("END"),
                                           QStringLiteral("ROLLBACK"), QStringLiteral("ABORT")};
        const bool prepared = words.value(0) == QLatin1String("PREPARE") && words.value(1) == QLatin1String("TRANSACTION");
        if (prepared || ending.contains(words.value(0)))
            throw EGeneralDBError(QStringLiteral("Die Anweisung wurde nicht ausgeführt: eine lesende Sitzung läuft in "
                                                 "einer schreibgeschützten Transaktion, die keine Anweisung beenden "
                                                 "darf.\nAnweisung: %1")
                                      .arg(ShortStatementText(AEngineText)),
                                  QString(), AEngineText);
    }

    TSQLDialect Dialect() const override { return TSQLDialect::PostgreSQL; }

    bool TryExecuteNative(const TADOStatementTracer& ATrace, const QString& ASQL, qint64& ARowsAffected) override
    {
        QString rewritten = ASQL;
        // "ALTER TABLE t DROP a,b": PostgreSQL wants the action before every column.
        const QStringList parts = SplitMultiColumnAlter(ASQL);
        if (!parts.isEmpty()) {
            static const QRegularExpression head(QStringLiteral(R"(^(ALTER TABLE .*?) ((?:ADD|DROP) COLUMN .*)$)"),
                                                 QRegularExpression::DotMatchesEverythingOption);
            QStringList actions;
            QString table;
            for (const QString& part : parts) {
                const QRegularExpressionMatch m = head.match(part);
                if (!m.hasMatch())
                    return false;
                table = m.captured(1);
                actions << m.captured(2);
            }
            rewritten = table + QLatin1Char(' ') + actions.join(QStringLiteral(", "));
        }
        rewritten = PostgreSQLColumnTypes(rewritten);
        if (rewritten == ASQL)
            return false;
        TADOStatementTrace trace;
        trace.Kind = TADOTraceKind::Split;
        trace.CommandText = rewritten;
        trace.EngineText = rewritten;
        ATrace(trace);
        ARowsAffected = Execute(rewritten);
        return true;
    }

    // Tables and views of the schemas on the search path by their plain
    // names, those of other schemas as "schema.table"; system schemas only
    // when asked for.
    QStringList TableNames(bool AIncludeSystem) override
    {
        QString sql = QStringLiteral(
            "SELECT CASE WHEN n.nspname = ANY (current_schemas(false)) THEN c.relname "
            "ELSE n.nspname || '.' || c.relname END AS name "
            "FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
            "WHERE c.relkind IN ('r', 'v', 'p', 'm', 'f')");
        if (!AIncludeSystem)
            sql += QStringLiteral(" AND n.nspname NOT IN ('pg_catalog', 'information_schema') "
                                  "AND n.nspname NOT LIKE 'pg\\_toast%' AND n.nspname NOT LIKE 'pg\\_temp\\_%'");
        sql += QStringLiteral(" ORDER BY 1");
        return ReadColumn(sql, {});
    }

    // The table is found the way a statement naming it finds it (unquoted
    // names fold to lower case, an unqualified name goes by the search path).
    QStringList ColumnNames(const QString& ATable) override
    {
        return ReadColumn(QStringLiteral("SELECT attname FROM pg_attribute WHERE attrelid = to_regclass(?) "
                                         "AND attnum > 0 AND NOT attisdropped ORDER BY attnum"),
                          {ATable});
    }

    // Every index on the table, one row per indexed column; an index behind a
    // PRIMARY KEY or UNIQUE constraint goes with its constraint.
    QList<TADOIndexInfo> Indexes(const QString& ATable) override
    {
        const QVariantList table = {ATable};
        const QString from = QStringLiteral(
            " FROM pg_index x JOIN pg_class i ON i.oid = x.indexrelid JOIN pg_namespace n ON n.oid = i.relnamespace "
            "JOIN pg_attribute a ON a.attrelid = x.indrelid AND a.attnum = ANY (x.indkey) "
            "LEFT JOIN pg_constraint c ON c.conindid = x.indexrelid AND c.conrelid = x.indrelid "
            "WHERE x.indrelid = to_regclass(?) ORDER BY i.relname, array_position(x.indkey::int2[], a.attnum)");
        const QStringList names = ReadColumn(QStringLiteral("SELECT i.relname") + from, table);
        const QStringList columns = ReadColumn(QStringLiteral("SELECT a.attname") + from, table);
        const QStringList drops = ReadColumn(
            QStringLiteral("SELECT CASE WHEN c.oid IS NULL THEN 'DROP INDEX ' || quote_ident(n.nspname) || '.' || "
                           "quote_ident(i.relname) ELSE 'ALTER TABLE ' || x.indrelid::regclass::text || "
                           "' DROP CONSTRAINT ' || quote_ident(c.conname) END") + from,
            table);
        QList<TADOIndexInfo> result;
        for (int r = 0; r < names.size() && r < columns.size() && r < drops.size(); ++r) {
            if (result.isEmpty() || result.last().Name != names[r])
                result.append(TADOIndexInfo{names[r], {}, drops[r]});
            result.last().Columns.append(columns[r]);
        }
        return result;
    }

    QStringList ReadColumn(const QString& ASQL, const QVariantList& AValues)
    {
        QSqlDatabase db = Database();
        QSqlQuery query(db);
        query.setForwardOnly(true);
        bool ok = query.prepare(ASQL);
        for (int i = 0; ok && i < AValues.size(); ++i)
            query.bindValue(i, AValues.at(i));
        ok = ok && query.exec();
        if (!ok) {
            const QString engine = EngineErrorText(query.lastError());
            StatementFailed();
            throw EGeneralDBError(QStringLiteral("Der Katalog der PostgreSQL-Datenbank konnte nicht gelesen werden: %1").arg(engine),
                                  engine, ASQL);
        }
        QStringList result;
        while (query.next())
            result.append(query.value(0).toString());
        return result;
    }

private:
    bool FReadOnly = false;  // inside one READ ONLY transaction (Mode=Read)
};

// The schema of the citext extension, which must stay on the search path so
// that its case-blind operators are found; empty when it is not installed.
// Every name in this and the next query is qualified: they run before the
// check below has cleared the search path.
QString CitextSchema(QSqlDatabase& ADatabase)
{
    QSqlQuery query(ADatabase);
    if (query.exec(QStringLiteral("SELECT n.nspname FROM pg_catalog.pg_extension e JOIN pg_catalog.pg_namespace n "
                                  "ON n.oid OPERATOR(pg_catalog.=) e.extnamespace "
                                  "WHERE e.extname OPERATOR(pg_catalog.=) 'citext'::pg_catalog.name")) &&
        query.next())
        return query.value(0).toString();
    return QString();
}

// Functions and operators that an unqualified name in our statements could
// resolve to and that nobody vouches for: in a schema on the search path
// (pg_catalog aside), not part of an extension (pg_depend), and named like a
// function or operator of pg_catalog or of an extension, or the function
// behind such an operator. Whoever can create objects in such a schema could
// have them run in place of the built-in ones, under the reader's name, on
// any type. Given as "schema.name" (operators) and "schema.name()"
// (functions), sorted; empty when there are none.
QStringList ForeignRoutines(QSqlDatabase& ADatabase)
{
    // Every name is qualified and no operator is left to the search path:
    // the query runs before anything on that path has been cleared.
    static const QString sql = QStringLiteral(
        "WITH path AS (SELECT s.nsp FROM pg_catalog.unnest(pg_catalog.current_schemas(true)) AS s(nsp) "
        "  WHERE s.nsp OPERATOR(pg_catalog.<>) 'pg_catalog'::pg_catalog.name), "
        "ext AS (SELECT d.classid, d.objid FROM pg_catalog.pg_depend d "
        "  WHERE d.deptype OPERATOR(pg_catalog.=) 'e'::pg_catalog.\"char\"), "
        "procs AS (SELECT p.oid, p.proname, p.pronamespace, EXISTS (SELECT 1 FROM ext "
        "  WHERE ext.classid OPERATOR(pg_catalog.=) 'pg_catalog.pg_proc'::pg_catalog.regclass "
        "  AND ext.objid OPERATOR(pg_catalog.=) p.oid) AS member FROM pg_catalog.pg_proc p), "
        "oprs AS (SELECT o.oid, o.oprname, o.oprnamespace, o.oprcode, EXISTS (SELECT 1 FROM ext "
        "  WHERE ext.classid OPERATOR(pg_catalog.=) 'pg_catalog.pg_operator'::pg_catalog.regclass "
        "  AND ext.objid OPERATOR(pg_catalog.=) o.oid) AS member FROM pg_catalog.pg_operator o), "
        "known AS (SELECT proname AS name FROM procs WHERE member "
        "  OR pronamespace OPERATOR(pg_catalog.=) 'pg_catalog'::pg_catalog.regnamespace "
        "  UNION SELECT oprname FROM oprs WHERE member "
        "  OR oprnamespace OPERATOR(pg_catalog.=) 'pg_catalog'::pg_catalog.regnamespace), "
        "foreign_oprs AS (SELECT n.nspname, o.oprname, o.oprcode FROM oprs o "
        "  JOIN pg_catalog.pg_namespace n ON n.oid OPERATOR(pg_catalog.=) o.oprnamespace "
        "  WHERE NOT o.member "
        "  AND EXISTS (SELECT 1 FROM path WHERE path.nsp OPERATOR(pg_catalog.=) n.nspname) "
        "  AND EXISTS (SELECT 1 FROM known WHERE known.name OPERATOR(pg_catalog.=) o.oprname)) "
        "SELECT nspname OPERATOR(pg_catalog.||) '.' OPERATOR(pg_catalog.||) oprname FROM foreign_oprs "
        "UNION SELECT n.nspname OPERATOR(pg_catalog.||) '.' OPERATOR(pg_catalog.||) p.proname "
        "  OPERATOR(pg_catalog.||) '()' FROM procs p "
        "  JOIN pg_catalog.pg_namespace n ON n.oid OPERATOR(pg_catalog.=) p.pronamespace "
        "  WHERE NOT p.member "
        "  AND EXISTS (SELECT 1 FROM path WHERE path.nsp OPERATOR(pg_catalog.=) n.nspname) "
        "  AND (EXISTS (SELECT 1 FROM known WHERE known.name OPERATOR(pg_catalog.=) p.proname) "
        "  OR EXISTS (SELECT 1 FROM foreign_oprs f WHERE f.oprcode::pg_catalog.oid OPERATOR(pg_catalog.=) p.oid))");
    QSqlQuery query(ADatabase);
    if (!query.exec(sql))
        throw EGeneralDBError(QStringLiteral("Die Funktionen und Operatoren der PostgreSQL-Datenbank konnten nicht "
                                             "geprüft werden: %1")
                                  .arg(EngineErrorText(query.lastError())),
                              EngineErrorText(query.lastError()));
    QStringList result;
    while (query.next())
        result << query.value(0).toString();
    result.sort();
    return result;
}

std::unique_ptr<TADOProviderSession> OpenPostgreSQL(const TADOConnectionString& AParams, const QString& AQtName)
{
    for (const auto& item : AParams.Items()) {
        bool known = false;
        for (const QString& key : KnownKeys())
            known = known || item.first.compare(key, Qt::CaseInsensitive) == 0;
        if (!known)
            throw EGeneralDBError(QStringLiteral("Die Verbindung kann nicht geöffnet werden: der Schlüssel \"%1\" ist "
                                                 "für den Provider PostgreSQL unbekannt (möglich: %2).")
                                      .arg(item.first, KnownKeys().mid(1).join(QStringLiteral(", "))));
    }
    const QString host = AParams.Value(QStringLiteral("Host"));
    const QString portText = AParams.Value(QStringLiteral("Port"));
    const QString database = AParams.Value(QStringLiteral("Database"));
    const QString user = AParams.Value(QStringLiteral("User ID"));
    const QString password = AParams.Value(QStringLiteral("Password"));
    int port = -1;
    if (!portText.isEmpty()) {
        bool ok = false;
        port = portText.toInt(&ok);
        if (!ok || port < 1 || port > 65535)
            throw EGeneralDBError(QStringLiteral("Die Verbindung kann nicht geöffnet werden: der Port \"%1\" ist keine "
                                                 "Zahl von 1 bis 65535.")
                                      .arg(portText));
    }
    QStringList searchPath;
    for (const QString& name : AParams.Value(QStringLiteral("Search Path")).split(QLatin1Char(','), Qt::SkipEmptyParts))
        searchPath << PostgreSQLFoldedName(name.trimmed(), QStringLiteral("Das Schema"));

    const QString where = QStringLiteral("\"%1\" auf %2%3 (Benutzer %4)")
                              .arg(database.isEmpty() ? QStringLiteral("(Standard)") : database,
                                   host.isEmpty() ? QStringLiteral("(Standard)") : host,
                                   port > 0 ? QStringLiteral(":") + QString::number(port) : QString(),
                                   user.isEmpty() ? QStringLiteral("(Standard)") : user);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), AQtName);
    if (!db.isValid())
        throw EGeneralDBError(QStringLiteral("Die PostgreSQL-Datenbank %1 kann nicht geöffnet werden: der PostgreSQL-"
                                             "Treiber von Qt (QPSQL, Debian-Paket libqt6sql6-psql) ist nicht installiert.")
                                  .arg(where));
    db.setHostName(host);
    if (port > 0)
        db.setPort(port);
    db.setDatabaseName(database);
    db.setUserName(user);
    db.setPassword(password);
    // A server that does not answer ends the attempt instead of hanging.
    db.setConnectOptions(QStringLiteral("connect_timeout=10;application_name=schichtwart"));
    if (!db.open()) {
        const QString engine = WithoutPassword(EngineErrorText(db.lastError()).trimmed(), password);
        throw EGeneralDBError(QStringLiteral("Die PostgreSQL-Datenbank %1 konnte nicht geöffnet werden: %2").arg(where, engine),
                              engine);
    }
    // Notices ("... does not exist, skipping") are no business of our users;
    // a backslash in '...' is an ordinary character, as the one-statement
    // check reads it.
    try {
        ExecuteOnDatabase(db, QStringLiteral("SET client_min_messages TO warning"));
        ExecuteOnDatabase(db, QStringLiteral("SET standard_conforming_strings TO on"));
    } catch (const EGeneralDBError& error) {
        throw EGeneralDBError(QStringLiteral("Die PostgreSQL-Datenbank %1 nimmt keine Sitzungseinstellung an: %2")
                                  .arg(where, error.EngineText()),
                              error.EngineText());
    }
    if (!searchPath.isEmpty()) {
        const QString citext = CitextSchema(db);
        if (!citext.isEmpty() && !searchPath.contains(citext))
            searchPath << citext;
        QStringList quoted;
        for (const QString& name : searchPath)
            quoted << QuotePostgreSQLIdentifier(name);
        try {
            ExecuteOnDatabase(db, QStringLiteral("SET search_path TO ") + quoted.join(QStringLiteral(", ")));
        } catch (const EGeneralDBError& error) {
            throw EGeneralDBError(QStringLiteral("Der Suchpfad %1 der PostgreSQL-Datenbank %2 lässt sich nicht setzen: %3")
                                      .arg(quoted.join(QStringLiteral(", ")), where, error.EngineText()),
                                  error.EngineText());
        }
    }
    const QStringList foreign = ForeignRoutines(db);
    if (!foreign.isEmpty())
        throw EGeneralDBError(QStringLiteral("Die PostgreSQL-Datenbank %1 wird nicht geöffnet: auf ihrem Suchpfad stehen "
                                             "Funktionen oder Operatoren mit den Namen eingebauter, die weder zu "
                                             "PostgreSQL (pg_catalog) noch zu einer Erweiterung gehören (%2). Wer sie "
                                             "angelegt hat, könnte Code unter Ihrem Namen ausführen lassen, sobald "
                                             "eine Anweisung sie statt der eingebauten findet; entfernen Sie sie oder "
                                             "wählen Sie mit \"Search Path\" Schemas ohne sie.")
                                  .arg(where, foreign.join(QStringLiteral(", "))));
    // Mode=Read: the whole session is one READ ONLY transaction, which no
    // function can make writable (a setting like default_transaction_read_only
    // could be switched back by any function for the transactions after it).
    const bool readOnly = AParams.Value(QStringLiteral("Mode")).compare(QLatin1String("Read"), Qt::CaseInsensitive) == 0;
    if (readOnly) {
        ExecuteOnDatabase(db, QStringLiteral("SET default_transaction_read_only TO on"));
        ExecuteOnDatabase(db, QStringLiteral("START TRANSACTION READ ONLY"));
    }
    return std::make_unique<TPostgreSQLSession>(AQtName, readOnly);
}

}  // namespace

void RegisterPostgreSQLProvider() { RegisterADOProvider(kProviderName, OpenPostgreSQL); }
