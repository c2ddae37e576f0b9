// Database files as the window and the command line both name them: the
// extension of a file name, the connection string a file gets by its ending,
// and the backup beside a file before a correction. No widgets; owns nothing.
#pragma once

#include <QString>

// The extension of a file name: from the last dot of its last path component,
// dot included; empty when that component has no dot.
QString ExtractFileExt(const QString& AFileName);
// The connection string for a database file, chosen by its extension (from the
// last dot of the file name, in any letter case): ".mdb" and ".accdb" get their
// provider strings, anything else an empty text. A name the connection string
// would cut (";", leading quote or blank) stands in double quotes.
QString ConnectStrForFile(const QString& AFileName);

// The backup of a database file: "<name>.bak<ext>" beside it, or with
// ANumber from 2 on "<name>.bak<ANumber><ext>" (absolute path).
QString BackupFilePath(const QString& AFileName, int ANumber = 1);
// The backup file beside a database file: "<name>.bak<ext>".
QString SEP3BackupPath(const QString& AFileName);
// Copies the file to its backup path; refuses (Exception) when that exists or
// the copy fails, so no backup is ever overwritten. Returns the backup path.
QString SEP3MakeBackup(const QString& AFileName);
