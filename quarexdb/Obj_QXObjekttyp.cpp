// TQX_Objekttyp: typed access to the property bag and the sub-collection.
#include "quarexdb/Obj_QXObjekttyp.h"

#include "objects/Collection_BasicObjects.h"
#include "objects/Obj_Properties.h"

TQX_Objekttyp::TQX_Objekttyp(const QString& ATabDesc, const TDBO_TableStructureEntries* ATabStrDescription)
    : TKUO_BasicObj(ATabDesc, ATabStrDescription)
{
    // A virtual call made in the constructor resolves to this class's own InitRuntime, so
    // "quarex_sys_loctabs" exists as soon as construction ends.
    InitRuntime();
}

TQX_Objekttyp::~TQX_Objekttyp()
{
    // The destructor releases the sub-collection and all objects in it through this class's
    // FreeRuntime.
    FreeRuntime();
}

void TQX_Objekttyp::InitRuntime()
{
    AddRuntimeCollection(QStringLiteral("quarex_sys_loctabs"));
}

void TQX_Objekttyp::FreeRuntime()
{
    FreeRuntimeCollections();
}

TKUO_BasicObj* TQX_Objekttyp::Clone() const
{
    // Clone uses the protected defaulted copy constructor, so the result keeps the class
    // TQX_Objekttyp.
    return new TQX_Objekttyp(*this);
}

QString TQX_Objekttyp::ObjTyp() const
{
    return Properties()->GetProperty(QStringLiteral("gen_desc")).toString();
}

void TQX_Objekttyp::SetObjTyp(const QString& AValue)
{
    Properties()->SetProperty(QStringLiteral("gen_desc"), AValue);
}

QString TQX_Objekttyp::ObjName() const
{
    return Properties()->GetProperty(QStringLiteral("gen_name")).toString();
}

void TQX_Objekttyp::SetObjName(const QString& AValue)
{
    Properties()->SetProperty(QStringLiteral("gen_name"), AValue);
}

int TQX_Objekttyp::ObjOpt() const
{
    return Properties()->GetProperty(QStringLiteral("gen_opt")).toInt();
}

void TQX_Objekttyp::SetObjOpt(int AValue)
{
    Properties()->SetProperty(QStringLiteral("gen_opt"), AValue);
}

int TQX_Objekttyp::ObjCount() const
{
    return Properties()->GetProperty(QStringLiteral("objcount")).toInt();
}

void TQX_Objekttyp::SetObjCount(int AValue)
{
    Properties()->SetProperty(QStringLiteral("objcount"), AValue);
}

TCollection_BasicObjects* TQX_Objekttyp::ObjektTabellen() const
{
    // The name looked up is the one that InitRuntime registers; once FreeRuntime has run, nothing
    // matches it.
    return GetCollection(QStringLiteral("quarex_sys_loctabs"));
}
