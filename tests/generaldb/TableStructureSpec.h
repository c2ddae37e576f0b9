// Table structures for tests, written as a list of fields: name, type code,
// size, decimal places and option bits, each made with CreateSimple.
#pragma once

#include "objects/Obj_TableStructure.h"

#include <QString>

#include <initializer_list>
#include <memory>

namespace gdbtest {

// One field of a table structure made for a test.
struct TFieldSpec {
    const char* Name;
    char16_t Type;
    int Size;
    int Decimals;
    int Opt;
};

// A table structure named AName with the fields, in order.
inline std::unique_ptr<TDBO_TableStructure> Structure(const QString& AName, std::initializer_list<TFieldSpec> AFields)
{
    auto entries = new TDBO_TableStructureEntries;
    for (const TFieldSpec& f : AFields)
        entries->Insert(
            TDBO_TableStructureField::CreateSimple(QString::fromUtf8(f.Name), QChar(f.Type), f.Size, f.Decimals, f.Opt));
    return std::make_unique<TDBO_TableStructure>(AName, AName, 0, 1, 0, QString(), entries);
}

}  // namespace gdbtest
