// The write state of a session: the pending WriteTransaction and the lock file
// held with it, statements inside it (each undone alone when it fails),
// BEGIN / COMMIT / ROLLBACK, and declaring the tables anew after a structure
// change. Promises: outside BEGIN a statement reaches the file when it
// succeeds and leaves nothing behind when it fails.
#pragma once

#include "jet/sql/SqlSessionState.h"

#include <functional>

namespace jet::bridge {

// Reading: before a statement reads the file (a cursor opens, a table is
// declared) the session takes the shared lock, rolls back a write another
// process left interrupted, and opens the file anew when another process
// committed since File read it. Throws JetError when the lock is not granted
// within the busy timeout or the file cannot be read.
void BeginRead(State& session);
// Lets go of the locks when no cursor is open and nothing is pending.
void EndRead(State& session);
// For the time of a scope: reading as above.
struct ReadScope {
    explicit ReadScope(State& session) : Session(session) { BeginRead(session); }
    ~ReadScope() { EndRead(Session); }
    ReadScope(const ReadScope&) = delete;
    ReadScope& operator=(const ReadScope&) = delete;
    State& Session;
};

// The pending changes go (written or dropped); so does the lock file.
void DropPending(State& session);
// A write statement starts: opens the pending transaction (and the file for
// writing) when there is none; its changes can be undone alone from here on.
// The transaction holds the reserved lock, so one process writes at a time: a
// session waits for it up to the busy timeout, and fails at once when it must
// keep reading meanwhile (cursors of its own are open), as waiting could then
// never end.
void StartStatement(State& session);
// A write statement failed: inside a transaction only its own changes go,
// otherwise everything pending.
void FailStatement(State& session);
// A write statement succeeded: outside a transaction its pages go to the file now.
void FinishStatement(State& session);
// Declares the file's user tables anew after its tables or their columns
// changed (or a transaction that changed them was rolled back).
void Redeclare(State& session);
// Runs one change of tables or indexes as a statement of the pending
// transaction: undone alone when it fails, written at once outside a transaction.
void RunStructureStatement(State& session, const std::function<void(WriteTransaction&)>& work);

// BEGIN, COMMIT and ROLLBACK; each throws JetError (with where) when the
// session's transaction state does not allow it.
void BeginTransaction(State& session, const ErrorContext& where);
void CommitTransaction(State& session, const ErrorContext& where);
void RollbackTransaction(State& session, const ErrorContext& where);

}  // namespace jet::bridge
