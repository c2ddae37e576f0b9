// What the reader should find in a Quarex database: projects, object types
// with their object counts, tables with row counts and fields with the
// number of rows holding a value. Made from the builder's generated content
// for SQLite databases, and fixed (read once with an independent tool) for
// the shared Access files.
#pragma once

#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>

class TQuarexDemoBuilder;

struct TExpectType {
    QString Desc;
    int Objects;    // registered objects, all projects
    int ObjectsP1;  // registered objects of project P1
};

struct TExpectTable {
    QString Desc;
    QString Name;
    int Typ;
    int Rows;            // all rows
    int RowsP1;          // rows of project P1
    int RowsRelatedP1;   // rows registered with their own object type in project P1
};

struct TExpect {
    QStringList Projects;                    // prj_id in table order
    QList<TExpectType> Types;                // in table order
    QMap<QString, QList<TExpectTable>> Tables;  // per object type, in table order
    QMap<QString, QStringList> Fields;       // per table, field names by field_cnt (as catalogued)
    QMap<QString, QMap<QString, QPair<int, int>>> FieldCounts;  // per table and field: filled rows, all / P1

    const TExpectType* Type(const QString& ADesc) const;
    const TExpectTable* Table(const QString& ADesc) const;
};

TExpect ExpectFromBuilder(const TQuarexDemoBuilder& ABuilder);
TExpect ExpectDemoFixture();    // quarex_demo_v2000.mdb and quarex_demo_v2007.accdb
TExpect ExpectLevel1Fixture();  // quarex_level1_v2003.mdb
TExpect ExpectCleanFixture();   // quarex_clean_v2010.accdb
