// The pending write of a session and its statements (see SqlTransaction.h).
#include "jet/sql/SqlTransaction.h"

#include "jet/Journal.h"
#include "jet/sql/SqlAttach.h"
#include "jet/sql/SqlTypes.h"

namespace jet::bridge {

namespace {

// Before a write: the file must be writable now; a file attached while it was
// not (lock file, read-only on disk) is opened anew for writing.
void OpenForWriting(State& session) {
    CheckWritable(session.Path);
    if (!session.File->ReadOnly()) return;
    session.Retired.push_back(std::move(session.File));
    session.File = Database::Open(session.Path, false);
}

// The transaction the next write goes into: the open one, or a new one
// (shared with the readers, so later statements see its rows).
WriteTransaction& PendingTransaction(State& session) {
    if (!session.Pending) {
        OpenForWriting(session);
        session.Lock = LockFile::Acquire(session.Path);
        try {
            session.Pending = std::make_unique<WriteTransaction>(*session.File);
        } catch (...) {
            session.Lock.reset();
            throw;
        }
        session.Pending->ShareWithReaders();
    }
    return *session.Pending;
}

}  // namespace

void DropPending(State& session) {
    session.Pending.reset();
    session.Lock.reset();
}

void StartStatement(State& session) {
    WriteTransaction& transaction = PendingTransaction(session);
    if (session.StatementOpen) return;
    transaction.BeginStatement();
    session.StatementOpen = true;
}

void FailStatement(State& session) {
    if (session.Pending && session.StatementOpen && session.UserTransaction) session.Pending->RollbackStatement();
    else if (!session.UserTransaction) DropPending(session);
    session.StatementOpen = false;
    session.FilterUses.clear();
    session.Indexes.clear();
    session.FilledCounts.clear();
}

void FinishStatement(State& session) {
    if (!session.Pending) return;
    if (session.StatementOpen) session.Pending->EndStatement();
    session.StatementOpen = false;
    session.FilterUses.clear();
    session.Indexes.clear();
    session.FilledCounts.clear();
    if (!session.UserTransaction) session.Pending->Commit();
}

void Redeclare(State& session) {
    session.File->Reload();
    session.FilterUses.clear();
    session.Indexes.clear();
    session.FilledCounts.clear();
    std::string error = UndeclareUserTables(session);
    if (error.empty()) {
        session.UserTables = session.File->TableNames(false);
        error = DeclareUserTables(session);
    }
    if (!error.empty())
        throw JetError("The Access file was changed, but its tables could not be declared again: " + error,
                       ErrorContext{session.Path, {}, {}, -1});
}

void RunStructureStatement(State& session, const std::function<void(WriteTransaction&)>& work) {
    StartStatement(session);
    try {
        work(*session.Pending);
        FinishStatement(session);
    } catch (...) {
        // Inside a transaction only this statement's pages go back; the
        // statements before it stay pending for COMMIT. Outside one, the
        // pending pages (and a failed commit) are dropped by FailStatement.
        FailStatement(session);
        if (!session.UserTransaction) DropPending(session);
        Redeclare(session);
        throw;
    }
    if (session.UserTransaction) session.StructureChanged = true;
    else DropPending(session);
    Redeclare(session);
}

void BeginTransaction(State& session, const ErrorContext& where) {
    if (session.UserTransaction) throw JetError("a transaction is open already; nothing was changed", where);
    session.UserTransaction = true;
    session.StructureChanged = false;
}

void CommitTransaction(State& session, const ErrorContext& where) {
    if (!session.UserTransaction) throw JetError("COMMIT without an open transaction; nothing was changed", where);
    session.UserTransaction = false;
    const bool structure = session.StructureChanged;
    session.StructureChanged = false;
    try {
        if (session.Pending) session.Pending->Commit();
    } catch (...) {
        DropPending(session);
        Redeclare(session);
        throw;
    }
    DropPending(session);
    if (structure) Redeclare(session);
}

void RollbackTransaction(State& session, const ErrorContext& where) {
    if (!session.UserTransaction) throw JetError("ROLLBACK without an open transaction; nothing was changed", where);
    session.UserTransaction = false;
    DropPending(session);
    session.StatementOpen = false;
    const bool structure = session.StructureChanged;
    session.StructureChanged = false;
    if (structure) Redeclare(session);
    else session.File->Reload();
    session.FilterUses.clear();
    session.Indexes.clear();
}

}  // namespace jet::bridge
