// Listed value forms and FieldUpdate with them against PostgreSQL demo
// databases written afresh for the test (ListedValueSources in
// PgReaderSources.cpp): the same test code as for SQLite and the Access files.
#include "quarexdb/QuarexListedValuesTest.cpp"  // NOLINT(bugprone-suspicious-include)
