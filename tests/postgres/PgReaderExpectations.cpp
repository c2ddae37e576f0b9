// What the reader should find in a demo database, made from the builder's
// content: the same expectations the reader tests use for SQLite.
#include "quarexdb/ReaderExpectations.cpp"  // NOLINT(bugprone-suspicious-include)
