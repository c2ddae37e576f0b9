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
    bool Help = false;        // --help / -h / help: print the usage and nothing else
    QString HelpCommand;      // help COMMAND / COMMAND --help: that command's help
    bool Version = false;     // --version: print the version and nothing else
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
    bool DropIndex = false;   // fix --drop-index: indexes in the correction's way are removed first
    bool Status = false;      // check --status: exit status 1 when a correction is due
    int Level = 2;            // demo --level 0|1|2
    int Size = 180;           // demo --size N
    bool System = false;      // tables FILE --system: the system tables as well
    QString Dialect;          // schema --dialect access|sqlite|postgresql (empty: access)
    QString Format;           // sql/export --format plain|csv|tsv|json (empty: the command's own)
    int Header = -1;          // --header 1, --no-header 0, -1 the format's default
    QString Delimiter;        // --delimiter C: the field separator of csv
    QString Script;           // sql --script F: a file of statements ("-": standard input)
    int BusyTimeout = -1;     // --busy-timeout MS: how long to wait for another program on the file (-1: the engine's)
};

// The usage text printed by --help: every command with a line on what it does,
// the global options, output and exit status.
QString CliUsage();
// The help of one command (help COMMAND): synopsis, description, options.
// Raises ECliError for an unknown command.
QString CliCommandHelp(const QString& ACommand);
// The version line printed by --version.
QString CliVersion();

// Parses the arguments (program name excluded). Options may stand anywhere;
// "--" ends them. Checks the command, the number of its arguments and that
// each option belongs to it.
TCliArguments ParseCliArguments(const QStringList& AArgs);

// True when ADatabase is a full connection string: it starts with "Provider="
// and no directory entry has that name (a file, folder or link of that name,
// even a dangling link, is always a file).
bool IsConnectionString(const QString& ADatabase);
// True for the commands that only read the database (opened with Mode=Read).
bool IsReadingCommand(const QString& ACommand);

// True when a file name ends in ".sqlite", ".sqlite3" or ".db" (any letter case).
bool IsSQLiteFileName(const QString& AFileName);

// The connection string for a database argument: a connection string stays as
// it is; a path ending in ".mdb" or ".accdb" (any letter case) gets the
// window's Access string, one ending in ".sqlite", ".sqlite3" or ".db" the
// SQLite one, always with the absolute path (quoted where the connection
// string needs it). Any other ending raises ECliError.
QString CliConnectStr(const QString& ADatabase);

// The connection string the commands open: CliConnectStr of the database
// argument, with "Mode=Read" for a reading command, and for a PostgreSQL
// connection string the user wrote also the password from the environment
// variable PGPASSWORD when the string has none (so it stays out of the shell's
// history) and, with --schema, the schema as "Search Path" when the string
// names none (so the correction's unprefixed statements reach the same tables
// as the reader's prefixed ones). --schema must be a plain name and, when the
// string has a "Search Path", its first schema; ECliError or EGeneralDBError
// otherwise.
QString CliOpenConnectStr(const TCliArguments& AArgs);
// True when the database argument is a connection string for PostgreSQL.
bool IsPostgreSQLDatabase(const QString& ADatabase);

// The file a database argument names: the path itself, or the "Data Source" of
// a connection string.
QString CliDatabaseFile(const QString& ADatabase);
