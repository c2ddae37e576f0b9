// The commands of schichtwart-cli on top of the analyser and its reader: each
// opens the database through TQuarexDB, does what the window does for the same
// request and returns its output lines; nothing is printed here, so a command
// that fails has printed nothing. Only sql hands its rows out as it reads them. Errors surface as exceptions (Exception and
// its kinds) with the texts the window shows.
#pragma once

#include "cli/CliArguments.h"
#include "common/SystemTypes.h"

#include <QString>
#include <QStringList>

#include <functional>

enum class TSQLDialect;

class TDB_Analyser;
class TQuarexDB;

// Raised when the user cancels a long read (Ctrl-C).
class ECliCancelled : public Exception {
public:
    using Exception::Exception;
};

class TCliCommands : public TObject {
public:
    // AProgress (when set) gets a label and 0..100 while fields are counted.
    explicit TCliCommands(std::function<void(const QString& ALabel, int APercent)> AProgress = {});
    ~TCliCommands() override;
    TCliCommands(const TCliCommands&) = delete;
    TCliCommands& operator=(const TCliCommands&) = delete;

    // Runs the command of AArgs; returns its output lines (unescaped parts
    // already joined and escaped). Raises on every error.
    QStringList Run(const TCliArguments& AArgs);
    // The exit status of a command that succeeded: 0, or 1 for check --status
    // when a correction is due.
    int ExitStatus() const { return FExitStatus; }
    // The sql command: opens the database (any one, no Quarex catalogue
    // needed) and runs the statement; a statement that returns rows hands the
    // header line and then each row line to AWriteLine as it is read.
    // Also export (a SELECT of the table), statements from standard input
    // ("-") and scripts (--script, split by SplitSqlScript, one transaction
    // unless the script holds its own BEGIN/COMMIT). AReport (when set) gets
    // "N Zeilen geändert" after each statement that returns no rows.
    void Sql(const TCliArguments& AArgs, const std::function<void(const QString& ALine)>& AWriteLine,
             const std::function<void(const QString& AText)>& AReport);

private:
    void Open(const TCliArguments& AArgs);
    QStringList Types();
    QStringList Tables(const TCliArguments& AArgs);
    QStringList Fields(const TCliArguments& AArgs);
    QStringList Check(const TCliArguments& AArgs);
    QStringList Fix(const TCliArguments& AArgs);
    QStringList Demo(const TCliArguments& AArgs);
    QStringList Values(const TCliArguments& AArgs);
    QStringList DatTypes();
    QStringList MesFields(const TCliArguments& AArgs);
    QStringList Verify(const TCliArguments& AArgs);
    // Reads the object types and makes the tables of ALocType current; returns
    // the type's descriptor as the database spells it. Raises for an unknown type.
    QString SelectLocType(const QString& ALocType, bool APerLoctype);
    // Reads the object types and the tables of "ABDBSEP3" and runs the check.
    int CheckSEP3(bool APerLoctype, QStringList& AReport);

    TDB_Analyser* FAnalyser;  // owns the reader, owned
    TQuarexDB* FQuarexDB;     // the analyser's reader
    std::function<void(const QString&, int)> FProgress;
    bool FCounting = false;   // progress shown and Ctrl-C honoured (field count pass)
    bool FPerLoctype = false;
    bool FHeader = false;     // --header: a line of column captions first
    int FExitStatus = 0;      // see ExitStatus
};

// Copies the Access or SQLite file AFileName to "<name>.bak<ext>" beside it
// (when that name is taken: "<name>.bak2<ext>", ".bak3", ...) and returns the
// copy's name. Raises ECliError when the file is missing or copying fails.
QString BackupDatabaseFile(const QString& AFileName);

// Raises ECliError when the correction could not write AFileName: an Access
// file in use by Access (its lock file beside it), a file or folder that is
// read-only.
void CheckCorrectable(const QString& AFileName);

// Raised by verify when the Access file has problems; the message holds one
// line per problem and a closing count.
class ECliVerifyFailed : public Exception {
public:
    using Exception::Exception;
};

// The sort column of the field list for a column caption ("Name" field_long,
// "Deskriptor" field_name, "Anz" field_cnt, "Typ" field_type, "WB" field_dic,
// "OPT" field_opt), in any letter case; empty for any other caption.
QString FieldSortColumn(const QString& ACaption);

// The statements of a script: cut at every ";" outside quotes and comments
// (the data layer's one tokenizer), blank or comment-only pieces dropped.
QStringList SplitSqlScript(const QString& AScript, TSQLDialect ADialect);

// Interrupts the statement sql or export is running on an SQLite connection
// (Access or SQLite database; sqlite3_interrupt): it ends with an error soon
// after. Safe to call from a signal handler; does nothing when none runs.
void InterruptRunningStatement();
