// The command line of schichtwart-cli: the options before and after the
// command, the command with its database and further arguments, and the
// connection string a database argument stands for. Owns nothing; bad input
// raises ECliError with a German text naming what was wrong.
#pragma once

#include "common/SystemTypes.h"

#include <QString>
#include <QStringList>

// Any error of the command line itself (usage, options, database argument).
class ECliError : public Exception {
public:
    using Exception::Exception;
};

struct TCliArguments {
    bool Help = false;        // --help / -h: print the usage and nothing else
    QString Project;          // --project: the reader's project filter; empty for none
    QString Schema;           // --schema: schema passed to the reader's open
    bool PerLoctype = false;  // --per-loctype: count only rows registered for the type
    QString Command;
    QString Database;         // file path or connection string; for "demo" the file to write
    QStringList Args;         // positional arguments after the database
    QString SortCaption;      // fields --sort: a column caption of the field list
    bool SortDesc = false;    // fields --desc
    int ValueSort = 0;        // values --sort N: 0 value, 1 value desc, 2 count, 3 count desc, other unordered
    bool Backup = false;      // fix --backup
    int Level = 2;            // demo --level 0|1|2
    int Size = 180;           // demo --size N
};

// The usage text printed by --help and after a usage error.
QString CliUsage();

// Parses the arguments (program name excluded). Options may stand anywhere;
// "--" ends them. Checks the command, the number of its arguments and that
// each option belongs to it.
TCliArguments ParseCliArguments(const QStringList& AArgs);

// True when ADatabase is a full connection string (it contains "Provider=").
bool IsConnectionString(const QString& ADatabase);

// True when a file name ends in ".sqlite", ".sqlite3" or ".db" (any letter case).
bool IsSQLiteFileName(const QString& AFileName);

// The connection string for a database argument: a connection string stays as
// it is; a path ending in ".mdb" or ".accdb" (any letter case) gets the
// window's Access string, one ending in ".sqlite", ".sqlite3" or ".db" the
// SQLite one, always with the absolute path (quoted where the connection
// string needs it). Any other ending raises ECliError.
QString CliConnectStr(const QString& ADatabase);

// The connection string the commands open: CliConnectStr of the database
// argument, and for the provider PostgreSQL also the password from the
// environment variable PGPASSWORD when the string has none (so it stays out of
// the shell's history) and, with --schema, the schema as "Search Path" when the
// string names none (so the correction's unprefixed statements reach the same
// tables as the reader's prefixed ones).
QString CliOpenConnectStr(const TCliArguments& AArgs);
// True when the database argument is a connection string for PostgreSQL.
bool IsPostgreSQLDatabase(const QString& ADatabase);

// The file a database argument names: the path itself, or the "Data Source" of
// a connection string.
QString CliDatabaseFile(const QString& ADatabase);
