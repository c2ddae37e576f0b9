// Shared pieces of the data object and collection tests: a small table
// structure, a domain-style class with two sub-collections, an object class
// that counts its destructions, and a fixture that pins a German locale.
#pragma once

#include "common/QtPrinters.h"
#include "common/StringList.h"
#include "objects/Collection_BasicObjects.h"
#include "objects/Obj_BasicObj.h"
#include "objects/Obj_Properties.h"
#include "objects/Obj_TableStructure.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <initializer_list>
#include <memory>
#include <tuple>

namespace objtest {

// One column: name, type code, decimals, option bits, default text.
struct TCol {
    const char* Name;
    char Typ;
    int Dec = 0;
    int Opt = 0;
    const char* Default = "";
};

inline std::unique_ptr<TDBO_TableStructureEntries> MakeStructure(std::initializer_list<TCol> ACols)
{
    auto entries = std::make_unique<TDBO_TableStructureEntries>();
    for (const TCol& c : ACols) {
        auto* f = TDBO_TableStructureField::CreateSimpleLong(QString::fromUtf8(c.Name),
                                                             QStringLiteral("Lang ") + QString::fromUtf8(c.Name),
                                                             QLatin1Char(c.Typ), 10, c.Dec, c.Opt);
        f->FldDefault = QString::fromUtf8(c.Default);
        entries->Insert(f);
    }
    return entries;
}

// The columns most tests use.
inline std::unique_ptr<TDBO_TableStructureEntries> StandardStructure()
{
    return MakeStructure({{"IDENT", 'N', 0, 1},
                          {"KIND", 'C'},
                          {"COUNT", 'N'},
                          {"AMOUNT", 'N', 2},
                          {"DATUM", 'D'},
                          {"STAMP", 'S'},
                          {"FLAG", 'B'}});
}

// Counts constructions (including copies) and destructions of its objects.
struct TCounter {
    int Alive = 0;
    int Destroyed = 0;
};

class TCountedObj : public TKUO_BasicObj {
public:
    TCountedObj(TCounter* ACounter, const TDBO_TableStructureEntries* AStructure)
        : TKUO_BasicObj(QStringLiteral("counted"), AStructure), FCounter(ACounter)
    {
        ++FCounter->Alive;
    }
    TCountedObj(const TCountedObj& ASource) : TKUO_BasicObj(ASource), FCounter(ASource.FCounter)
    {
        ++FCounter->Alive;
    }
    ~TCountedObj() override
    {
        --FCounter->Alive;
        ++FCounter->Destroyed;
    }
    TKUO_BasicObj* Clone() const override { return new TCountedObj(*this); }

private:
    TCounter* FCounter;
};

// A domain-style class: accessors over the bag and two sub-collections made
// in InitRuntime.
class TTestDomain : public TKUO_BasicObj {
public:
    static inline int InitRuntimeCalls = 0;

    TTestDomain(const QString& ATabDesc, const TDBO_TableStructureEntries* AStructure)
        : TKUO_BasicObj(ATabDesc, AStructure)
    {
        InitRuntime();
    }
    TTestDomain(const TTestDomain&) = default;
    TKUO_BasicObj* Clone() const override { return new TTestDomain(*this); }

    void InitRuntime() override
    {
        ++InitRuntimeCalls;
        AddRuntimeCollection(QStringLiteral("kids"));
        AddRuntimeCollection(QStringLiteral("other"));
    }

    QString Kind() const { return GetPropertyByName(QStringLiteral("KIND")); }
    TCollection_BasicObjects* Kids() const { return GetCollection(QStringLiteral("kids")); }
};

// Pins the German locale (number, date and collation) for one test.
class GermanLocale : public ::testing::Test {
protected:
    void SetUp() override
    {
        FSaved = QLocale();
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    }
    void TearDown() override { QLocale::setDefault(FSaved); }

private:
    QLocale FSaved;
};

inline std::unique_ptr<TStringList> Lines(std::initializer_list<const char*> ALines)
{
    auto list = std::make_unique<TStringList>();
    for (const char* l : ALines)
        list->Add(QString::fromUtf8(l));
    return list;
}

}  // namespace objtest
