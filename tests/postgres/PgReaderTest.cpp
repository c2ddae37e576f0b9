// The reader's cases (object types, tables and fields with their counts, the
// caches, statement texts, project filter, progress) against the PostgreSQL
// demo databases of PgReaderSources.cpp: the same test code as for SQLite
// and the Access files, compiled into this suite.
#include "quarexdb/QuarexReaderTest.cpp"  // NOLINT(bugprone-suspicious-include)
