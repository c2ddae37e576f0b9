#include "objects/Obj_Property.h"

TKUO_Property::TKUO_Property(const QString& ADesc, const QString& AName, const QString& ATyp,
                             const QString& AValue, int ADec, int AOpt)
    : Desc(ADesc), Name(AName), Typ(ATyp), Value(AValue), Dec(ADec), Opt(AOpt)
{
}

void TKUO_Property::Assign(const TKUO_Property* AProperty)
{
    if (!AProperty)
        return;
    Desc = AProperty->Desc;
    Name = AProperty->Name;
    Typ = AProperty->Typ;
    Value = AProperty->Value;
    Dec = AProperty->Dec;
    Opt = AProperty->Opt;
}

Variant TKUO_Property::ValueVariant() const { return Variant(); }
bool TKUO_Property::IsNumeric() const { return Typ == QLatin1String("N"); }
bool TKUO_Property::IsInteger() const { return IsNumeric() && Dec == 0; }
bool TKUO_Property::IsReal() const { return IsNumeric() && Dec > 0; }
bool TKUO_Property::IsDate() const { return Typ == QLatin1String("D"); }
bool TKUO_Property::IsString() const { return Typ == QLatin1String("C") || Typ == QLatin1String("M"); }
bool TKUO_Property::OptBit(int ABit) const { return ABit >= 0 && ABit < 32 && ((static_cast<quint32>(Opt) >> ABit) & 1u); }

Variant DateTimeToVariant(TDateTime) { return Variant(); }
TDateTime VariantToDateTime(const Variant&, bool* Ok) { if (Ok) *Ok = false; return 0; }
