// The pending write of a session and its statements (see SqlTransaction.h).
#include "jet/sql/SqlTransaction.h"

#include "jet/Journal.h"
#include "jet/sql/SqlAttach.h"
#include "jet/sql/SqlTypes.h"


namespace jet::bridge {

namespace {

// File is opened anew (readOnly as asked); tables refresh their definitions
// and the caches built from the old one go.
void Reopen(State& session, bool readOnly) {
    auto fresh = Database::Open(session.Path, readOnly);
    fresh->SetLock(session.FileLocks.get());
    session.Retired.push_back(std::move(session.File));
    session.File = std::move(fresh);
    ++session.Generation;
    session.FilterUses.clear();
    session.Indexes.clear();
    session.FilledCounts.clear();
}

// Before a write: the file must be writable now; a file attached while it was
// not (lock file, read-only on disk) is opened anew for writing.
void OpenForWriting(State& session) {
    CheckWritable(session.Path);
    if (!session.File->ReadOnly()) return;
    Reopen(session, false);
}

// The reserved lock, with the shared lock and a fresh File under it.
void LockForWriting(State& session) {
    FileLock& locks = *session.FileLocks;
    BusyWait wait(locks.BusyTimeout());
    for (;;) {
        BeginRead(session);
        if (locks.TryReserved()) return;
        // Another process writes. Our shared lock keeps it from committing:
        // let go and wait, unless this session's own cursors still read.
        if (session.OpenCursors > 0) locks.Busy("is writing to the file while this connection still reads it");
        locks.Unlock();
        if (!wait.Pause()) locks.Busy("is writing to the file");
    }
}

// The transaction the next write goes into: the open one, or a new one
// (shared with the readers, so later statements see its rows).
WriteTransaction& PendingTransaction(State& session) {
    if (!session.Pending) {
        LockForWriting(session);
        try {
            OpenForWriting(session);
            session.Lock = LockFile::Acquire(session.Path);
        } catch (...) {
            EndRead(session);
            throw;
        }
        try {
            session.Pending = std::make_unique<WriteTransaction>(*session.File);
        } catch (...) {
            session.Lock.reset();
            EndRead(session);
            throw;
        }
        session.Pending->ShareWithReaders();
    }
    return *session.Pending;
}

}  // namespace

void BeginRead(State& session) {
    FileLock& locks = *session.FileLocks;
    if (locks.Level() != LockLevel::None) return;
    locks.LockShared();
    try {
        // A write another process left interrupted is rolled back before
        // anything reads the file; a read-only session refuses such a file.
        if (session.Writable) RecoverJournal(session.Path, locks);
        else CheckNoPendingJournal(session.Path, &locks);
        const FileStamp now = locks.Stamp();
        if (!session.Stamp.Matches(now)) Reopen(session, session.File->ReadOnly());
        session.Stamp = now;
    } catch (...) {
        locks.Unlock();
        throw;
    }
}

void EndRead(State& session) {
    if (session.OpenCursors > 0 || session.Pending || !session.FileLocks) return;
    session.FileLocks->Unlock();
    session.Retired.clear();
}

void DropPending(State& session) {
    session.Pending.reset();
    session.Lock.reset();  // Access's lock file goes before the reserved lock
    if (session.FileLocks) {
        // What this session committed is what File shows.
        if (session.FileLocks->Level() == LockLevel::Exclusive) session.Stamp = session.FileLocks->Stamp();
        session.FileLocks->DowngradeToShared();
    }
    EndRead(session);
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
    ReadScope reading(session);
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
    if (structure) {
        Redeclare(session);
    } else {
        ReadScope reading(session);
        session.File->Reload();
    }
    session.FilterUses.clear();
    session.Indexes.clear();
}

}  // namespace jet::bridge
