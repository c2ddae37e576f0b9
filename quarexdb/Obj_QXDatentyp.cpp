// TQX_Datentyp: typed access to the property bag and the sub-collection.
#include "quarexdb/Obj_QXDatentyp.h"

#include "objects/Collection_BasicObjects.h"
#include "objects/Obj_Properties.h"

TQX_Datentyp::TQX_Datentyp(const QString& ATabDesc, const TDBO_TableStructureEntries* ATabStrDescription)
    : TKUO_BasicObj(ATabDesc, ATabStrDescription)
{
    // A virtual call from the constructor runs this class's own InitRuntime, so every object has
    // its sub-collection before first use.
    InitRuntime();
}

TQX_Datentyp::~TQX_Datentyp()
{
    // In the destructor, too, the call resolves to this class's FreeRuntime, which frees the
    // sub-collection and everything in it.
    FreeRuntime();
}

void TQX_Datentyp::InitRuntime()
{
    AddRuntimeCollection(QStringLiteral("quarex_sys_messtrs"));
}

void TQX_Datentyp::FreeRuntime()
{
    FreeRuntimeCollections();
}

TKUO_BasicObj* TQX_Datentyp::Clone() const
{
    // Clone goes through the protected defaulted copy constructor, so the copy keeps the class
    // TQX_Datentyp.
    return new TQX_Datentyp(*this);
}

QString TQX_Datentyp::DatTyp() const
{
    return Properties()->GetProperty(QStringLiteral("dat_type")).toString();
}

void TQX_Datentyp::SetDatTyp(const QString& AValue)
{
    Properties()->SetProperty(QStringLiteral("dat_type"), AValue);
}

QString TQX_Datentyp::DatName() const
{
    return Properties()->GetProperty(QStringLiteral("dat_name")).toString();
}

void TQX_Datentyp::SetDatName(const QString& AValue)
{
    Properties()->SetProperty(QStringLiteral("dat_name"), AValue);
}

int TQX_Datentyp::DatOpt() const
{
    return Properties()->GetProperty(QStringLiteral("dat_opt")).toInt();
}

void TQX_Datentyp::SetDatOpt(int AValue)
{
    Properties()->SetProperty(QStringLiteral("dat_opt"), AValue);
}

int TQX_Datentyp::MesCount() const
{
    return Properties()->GetProperty(QStringLiteral("mescount")).toInt();
}

void TQX_Datentyp::SetMesCount(int AValue)
{
    Properties()->SetProperty(QStringLiteral("mescount"), AValue);
}

TCollection_BasicObjects* TQX_Datentyp::Struktur() const
{
    // The lookup uses the name registered by InitRuntime; after FreeRuntime there is none left to
    // find.
    return GetCollection(QStringLiteral("quarex_sys_messtrs"));
}
