// A forward cursor over a table's rows in storage order (data pages in the
// order of the table's usage map, rows in page order). Skips deleted rows,
// follows overflow pointers (their targets stay flagged deleted on their own
// page, so no row is read twice), and decodes only the projected columns.
// Gives each row's location and raw bytes for writers.
#pragma once

#include "jet/RowLocation.h"
#include "jet/TableDef.h"
#include "jet/Value.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace jet {

class Database;
class RowDecoder;

class TableReader {
public:
    // projection: positions in def->Columns to decode, in the order Values() gives them.
    TableReader(Database& db, std::shared_ptr<const TableDef> def, std::vector<int> projection);
    ~TableReader();
    TableReader(const TableReader&) = delete;
    TableReader& operator=(const TableReader&) = delete;

    // Moves to the next live row; false at the end. Throws JetError on damage.
    bool Next();
    // Starts over at the first row.
    void Rewind();
    // Positions on the row at a location; false when it is deleted or not a
    // live row of this table.
    bool Seek(const RowLocation& location);

    // Current row (valid after Next()/Seek() returned true).
    const RowLocation& Location() const { return FLocation; }
    // Decoded values in projection order.
    const std::vector<Value>& Values() const { return FValues; }
    const Value& Get(size_t projectionIndex) const { return FValues.at(projectionIndex); }
    // The row's stored bytes (after following an overflow pointer).
    std::vector<uint8_t> RawRow() const;
    // Where the row's bytes actually are (differs from Location() for overflow rows).
    const RowLocation& StoredLocation() const { return FStored; }

    const TableDef& Definition() const { return *FDef; }
    const std::vector<int>& Projection() const { return FProjection; }
    // Decodes one more column of the current row by position (not only projected ones).
    Value Column(int position) const;
    // A memo or OLE column of the current row read through without keeping
    // its value (its pages checked as a read would); its length in bytes.
    uint64_t CheckLongColumn(int position) const;

private:
    bool LoadRow(const RowLocation& location);

    Database& FDb;
    std::shared_ptr<const TableDef> FDef;
    std::vector<int> FProjection;
    std::unique_ptr<RowDecoder> FDecoder;
    std::vector<uint32_t> FPages;   // data pages of the table, in usage-map order
    size_t FPageIndex = 0;          // index into FPages of the page being scanned
    int FRowIndex = -1;             // row number on that page last returned
    bool FPagesLoaded = false;
    RowLocation FLocation;          // location of the current row
    RowLocation FStored;            // where the current row's bytes are
    const uint8_t* FRowData = nullptr;  // current row bytes (inside a cached page)
    size_t FRowSize = 0;
    std::vector<Value> FValues;
};

}  // namespace jet
