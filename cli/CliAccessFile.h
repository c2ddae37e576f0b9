// The commands that work on any Access file, without the Quarex catalogue:
// the file's tables with their row counts and kinds, and their definitions as
// SQL in Access's, SQLite's or PostgreSQL's words. They read the file through
// the engine directly and never write it. Errors are ECliError with German
// texts naming the file.
#pragma once

#include <QString>
#include <QStringList>

// The file behind a command's argument, checked: raises ECliError when there
// is nothing of that name or it is a folder, with the data layer's texts, so
// every command says the same.
void CheckDatabaseFile(const QString& AFileName);

// tables FILE: one line per table (tab-separated): name, row count, kind
// ("Tabelle", "verknüpft", "Abfrage", with ASystem also "System"); linked
// tables and queries have no row count.
QStringList AccessTableLines(const QString& AFileName, bool ASystem);

// schema FILE [TABLE]: CREATE TABLE with columns, types, NOT NULL and the
// primary key, CREATE [UNIQUE] INDEX for the other indexes, and the
// relationships as foreign keys, for every user table (or ATable alone).
// ADialect "access" (empty), "sqlite" or "postgresql".
QStringList AccessSchemaLines(const QString& AFileName, const QString& ATable, const QString& ADialect);

// copy FILE DEST: every user table of the Access file with its rows into a new
// SQLite file (.sqlite, .sqlite3, .db; never over an existing one), the
// tables made by AccessSchemaLines' SQLite form, the rows read through the
// engine's SQLite bridge, all in one transaction: on any error no file is
// left. One line per table: name and rows copied.
QStringList CopyAccessToSQLite(const QString& AFileName, const QString& ATarget);
