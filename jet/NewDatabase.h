// New, empty Access databases: an Access 2000 file (.mdb, Jet 4) or an Access
// 2007 file (.accdb, ACE 12) made as the database engine makes one: the header
// page, the map of free pages, the catalogue MSysObjects with its containers,
// the database object and its properties, and the system tables MSysACEs,
// MSysQueries and MSysRelationships (ACE: MSysComplexColumns and the empty
// MSysComplexType_* templates of complex columns too), with the owners and
// rights of these objects as an Access-made file has them (the header takes
// that file's creation date, which the security ids depend on). The file is
// made under a temporary name beside it and given its name only when that is
// still free; on any failure nothing is left behind.
#pragma once

#include <string>

namespace jet {

enum class FormatVersion;

// Creates the file. Only FormatVersion::Jet4 and FormatVersion::Ace12 are
// made. Throws JetError when the path exists already (a file, a link or
// anything else), cannot be created or written; nothing is left behind then.
void CreateDatabase(const std::string& path, FormatVersion version);

}  // namespace jet
