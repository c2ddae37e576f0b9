// TQX_TabellenFeld: typed access to the property bag and the sub-collection.
#include "quarexdb/Obj_QXTabellenFeld.h"

#include "objects/Collection_BasicObjects.h"
#include "objects/Obj_Properties.h"

TQX_TabellenFeld::TQX_TabellenFeld(const QString& ATabDesc, const TDBO_TableStructureEntries* ATabStrDescription)
    : TKUO_BasicObj(ATabDesc, ATabStrDescription)
{
    // A virtual call from the constructor reaches this class's own InitRuntime, so the
    // sub-collection exists right after construction.
    InitRuntime();
}

TQX_TabellenFeld::~TQX_TabellenFeld()
{
    // The destructor frees the sub-collection and its contents through FreeRuntime.
    FreeRuntime();
}

void TQX_TabellenFeld::InitRuntime()
{
    AddRuntimeCollection(QStringLiteral("quarex_sys_loctabs"));
}

void TQX_TabellenFeld::FreeRuntime()
{
    FreeRuntimeCollections();
}

TKUO_BasicObj* TQX_TabellenFeld::Clone() const
{
    // Clone uses the protected defaulted copy constructor, so the copy keeps the class
    // TQX_TabellenFeld.
    return new TQX_TabellenFeld(*this);
}

QString TQX_TabellenFeld::TabDesc() const
{
    return Properties()->GetProperty(QStringLiteral("tab_desc")).toString();
}

void TQX_TabellenFeld::SetTabDesc(const QString& AValue)
{
    Properties()->SetProperty(QStringLiteral("tab_desc"), AValue);
}

QString TQX_TabellenFeld::FeldTyp() const
{
    return Properties()->GetProperty(QStringLiteral("field_type")).toString();
}

void TQX_TabellenFeld::SetFeldTyp(const QString& AValue)
{
    Properties()->SetProperty(QStringLiteral("field_type"), AValue);
}

QString TQX_TabellenFeld::FeldName() const
{
    return Properties()->GetProperty(QStringLiteral("field_name")).toString();
}

void TQX_TabellenFeld::SetFeldName(const QString& AValue)
{
    Properties()->SetProperty(QStringLiteral("field_name"), AValue);
}

QString TQX_TabellenFeld::FeldLong() const
{
    return Properties()->GetProperty(QStringLiteral("field_long")).toString();
}

void TQX_TabellenFeld::SetFeldLong(const QString& AValue)
{
    Properties()->SetProperty(QStringLiteral("field_long"), AValue);
}

QString TQX_TabellenFeld::FeldDict() const
{
    return Properties()->GetProperty(QStringLiteral("field_dic")).toString();
}

void TQX_TabellenFeld::SetFeldDict(const QString& AValue)
{
    Properties()->SetProperty(QStringLiteral("field_dic"), AValue);
}

int TQX_TabellenFeld::FeldLen() const
{
    // The three integer properties (length, count and options) read their entries as integers,
    // while the other properties read text. Each setter writes under the same key its getter
    // reads.
    return Properties()->GetProperty(QStringLiteral("field_len")).toInt();
}

void TQX_TabellenFeld::SetFeldLen(int AValue)
{
    Properties()->SetProperty(QStringLiteral("field_len"), AValue);
}

int TQX_TabellenFeld::FeldCount() const
{
    return Properties()->GetProperty(QStringLiteral("fieldcount")).toInt();
}

void TQX_TabellenFeld::SetFeldCount(int AValue)
{
    Properties()->SetProperty(QStringLiteral("fieldcount"), AValue);
}

int TQX_TabellenFeld::FeldOpt() const
{
    return Properties()->GetProperty(QStringLiteral("field_opt")).toInt();
}

void TQX_TabellenFeld::SetFeldOpt(int AValue)
{
    // SetFeldOpt writes the entry that FeldOpt reads back.
    Properties()->SetProperty(QStringLiteral("field_opt"), AValue);
}

TCollection_BasicObjects* TQX_TabellenFeld::FeldInhalt() const
{
    // This returns the sub-collection registered by InitRuntime, found under the same name; after
    // FreeRuntime the lookup finds none.
    return GetCollection(QStringLiteral("quarex_sys_loctabs"));
}
