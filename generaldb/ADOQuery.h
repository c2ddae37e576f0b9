// The query half of our ADO-like layer: TADOQuery holds a statement as a list
// of lines, recognises its positional parameters, prepares, executes and opens
// it on a TADOConnection. Opening reads the whole result into memory, so the
// record count is exact and the engine's statement is finished at once; the
// rows are then walked with First/Next/Eof and read through TField objects.
#pragma once

#include "common/SystemTypes.h"
#include "generaldb/ADOConnection.h"
#include "objects/FieldTypes.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QSqlQuery;
class TADOQuery;

// The statement lines of a query. The owner is asked before every change (it
// may refuse by raising) and told after it (it closes its result and forgets
// its parameters and preparation).
class TSQLLines {
public:
    TSQLLines(std::function<void()> AOnChanging, std::function<void()> AOnChange)
        : FOnChanging(std::move(AOnChanging)), FOnChange(std::move(AOnChange))
    {
    }

    void Clear();
    void Add(const QString& ALine);
    // Replaces all lines by ALine, kept as one entry exactly as given.
    void SetText(const QString& AText);
    // The lines joined by "\n" (no break after the last).
    QString Text() const { return FLines.join(QLatin1Char('\n')); }
    int Count() const { return static_cast<int>(FLines.size()); }
    QString Strings(int AIndex) const { return FLines.value(AIndex); }
    const QStringList& Lines() const { return FLines; }

private:
    void Changing();
    void Changed();

    QStringList FLines;
    std::function<void()> FOnChanging;
    std::function<void()> FOnChange;
};

// The positional parameters found in a command text.
struct TADOParsedSQL {
    QString EngineText;    // the text with "?" in place of every mark
    QStringList Names;     // the mark's name per parameter ("?", "P0", "1", ...)
};
// A colon followed by a name ("?" alone, or letters, digits and "_") is one
// parameter when it stands outside '...', "..." and [...] and does not follow
// a letter, digit or colon (so 12:30 and "::" stay text). Nothing else changes.
TADOParsedSQL ParseADOParameters(const QString& ACommandText);

class TADOParameter {
public:
    QString Name;   // as written after the colon
    Variant Value;  // null until bound; bound as NULL when still null
};

class TADOParameters {
public:
    int Count() const { return static_cast<int>(FItems.size()); }
    // Raises EGeneralDBError for an index outside 0 .. Count - 1.
    TADOParameter& Items(int AIndex);
    const TADOParameter& Items(int AIndex) const;
    TADOParameter& operator[](int AIndex) { return Items(AIndex); }
    // Sets every value back to null.
    void ClearValues();
    // Values in order, as bound.
    QList<Variant> Values() const;

private:
    friend class TADOQuery;
    std::vector<TADOParameter> FItems;
};

// One column of an open result, read at the query's current row.
class TField : public TObject {
public:
    TField(TADOQuery* AQuery, int AIndex, const QString& AName, TFieldType ADataType);
    ~TField() override;

    const QString& FieldName() const { return FFieldName; }
    TFieldType DataType() const { return FDataType; }
    int Index() const { return FIndex; }

    // The value at the current row: null (a null Variant) for SQL NULL or when
    // there is no current row; dates as QDateTime (local wall-clock time).
    Variant Value() const;
    Variant AsVariant() const { return Value(); }
    bool IsNull() const;
    // Texts as the user reads them: numbers in the locale's form without
    // grouping, dates in the locale's short date (and time when not midnight),
    // Booleans "True"/"False", NULL as the empty text.
    QString AsString() const;
    // Conversions raise EConvertError when the value does not convert; NULL gives 0/false.
    int AsInteger() const;
    qint64 AsLargeInt() const;
    double AsFloat() const;
    TDateTime AsDateTime() const;
    bool AsBoolean() const;

private:
    TADOQuery* FQuery;    // the query whose current row is read (not owned)
    int FIndex;           // column position in the result
    QString FFieldName;
    TFieldType FDataType;
};

class TADOQuery : public TObject, public TADOConnectionClient {
public:
    explicit TADOQuery(TADOConnection* AConnection = nullptr);
    ~TADOQuery() override;
    TADOQuery(const TADOQuery&) = delete;
    TADOQuery& operator=(const TADOQuery&) = delete;

    TADOConnection* Connection() const { return FConnection; }
    // Binds the query to a connection (closes its result first).
    void SetConnection(TADOConnection* AConnection);

    // The statement. Changing it closes the result.
    TSQLLines& SQL() { return FSQL; }
    const TSQLLines& SQL() const { return FSQL; }
    QString CommandText() const { return FSQL.Text(); }
    // The parameters of the current statement (parsed on first use).
    TADOParameters& Parameters();

    // Prepares the statement on the engine; raises EGeneralDBError when it does
    // not compile. Parameters keep their values.
    void Prepare();
    bool Prepared() const { return FPrepared != nullptr; }

    // Runs the statement and reads all its rows. Raises EGeneralDBError; after
    // an error the query is closed and keeps its statement.
    void Open();
    // Runs the statement and hands its rows one by one as they are read,
    // keeping none (for results too large to hold): AOnColumns (when set) gets
    // the column names first, then AOnRow each row (values converted as Open
    // converts those of a declared column type). The query stays closed.
    // Raises EGeneralDBError; rows handed before an error stay handed, and an
    // exception from a callback ends the read and propagates.
    void Stream(const std::function<void(const QStringList& ANames)>& AOnColumns,
                const std::function<void(const std::vector<Variant>& ARow)>& AOnRow);
    // Drops the result (the statement stays).
    void Close();
    bool Active() const { return FActive; }
    // Runs the statement without a result; returns the rows affected.
    qint64 ExecSQL();

    // ---- the open result ----
    int RecordCount() const;  // exact; raises EGeneralDBError when not open
    bool IsEmpty() const { return RecordCount() == 0; }
    int FieldCount() const;
    TField* Fields(int AIndex) const;  // raises EGeneralDBError outside the range
    // Case-insensitive field lookup; FindField gives nullptr, FieldByName raises.
    TField* FindField(const QString& AName) const;
    TField* FieldByName(const QString& AName) const;
    void First();
    void Next();   // on the last row: Eof becomes true, the row stays the last
    void Prior();
    void Last();
    bool Eof() const { return FEof; }
    bool Bof() const { return FBof; }
    int RecNo() const { return FRow + 1; }  // 1-based; 0 without rows

    // A walk over the result (a load with progress events) holds the query:
    // while held, changing the statement, opening, closing, executing or
    // rebinding raises EGeneralDBError, so a read started from inside a
    // progress event cannot pull the result away under the walk.
    void Lock() { ++FLockCount; }
    void Unlock() { --FLockCount; }
    bool Locked() const { return FLockCount > 0; }

    // ---- for TField ----
    // The value of a column at the current row (null when there is none).
    Variant CurrentValue(int AIndex) const;

    // Called by the connection when it closes or goes away.
    void ConnectionClosing() override;
    void ConnectionDestroyed() override;

private:
    void StatementChanged();
    void CheckUnlocked(const QString& AAction) const;
    void ParseParameters();
    void CheckConnection(const QString& AAction) const;
    void CheckActive() const;
    // Closes, checks and traces the statement and runs it on the engine
    // (ASingle holds the statement when it runs unprepared).
    QSqlQuery& Run(const QString& AAction, TADOTraceKind AKind, std::unique_ptr<QSqlQuery>& ASingle);
    // The statement as the connection's provider hands it to its engine.
    QString SessionText() const;
    // Prepares (or reuses) the engine statement and binds the parameters.
    QSqlQuery& PreparedStatement(const QString& AAction);
    void BindParameters(QSqlQuery& AStatement);
    void ReadResult(QSqlQuery& AStatement);
    void ClearResult();
    void DropPrepared();
    // Tells the connection's session that the engine refused a statement.
    void StatementFailed();

    TADOConnection* FConnection = nullptr;  // not owned
    TSQLLines FSQL;
    TADOParameters FParameters;
    bool FParametersParsed = false;  // FParameters matches the current statement
    QString FEngineText;             // the statement as the engine gets it
    std::unique_ptr<QSqlQuery> FPrepared;  // the engine's prepared statement, if any

    bool FActive = false;
    std::vector<std::unique_ptr<TField>> FFields;
    std::vector<std::vector<Variant>> FRows;  // the materialised result
    int FRow = -1;     // current row, -1 without rows
    bool FEof = true;
    bool FBof = true;
    int FLockCount = 0;  // walks holding the result (see Lock)
};
