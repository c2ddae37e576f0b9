#include "objects/Obj_Properties.h"

#include "objects/DBO_CORE.h"
#include "objects/Obj_TableDataRecord.h"
#include "objects/Obj_TableStructure.h"

QString TKUO_Properties::ValueList() const { return QString(); }
TKUO_Property* TKUO_Properties::FindProperty(int AOption) const { return FindByOption(AOption); }
TKUO_Property* TKUO_Properties::FindProperty(const QString& ADesc) const { return FindByDesc(ADesc); }
Variant TKUO_Properties::GetProperty(const QString&) const { return Variant(QString()); }
bool TKUO_Properties::SetProperty(const QString&, const Variant&) { return false; }
bool TKUO_Properties::PropertyHasValue(const QString&) const { return false; }
Variant TKUO_Properties::GetValueVariant(int Index) const { return At(Index)->ValueVariant(); }
void TKUO_Properties::Clear() {}
void TKUO_Properties::Reduce2NotEmpty() {}
void TKUO_Properties::Assign(const TKUO_Properties*) {}
bool TKUO_Properties::HasChanges(const TKUO_Properties*) const { return false; }
void TKUO_Properties::SetObj2Liste(const TDBO_TableStructureEntries*, TQXO_DF_DataRecord*) const {}
void TKUO_Properties::SetListe2Obj(const TDBO_TableStructureEntries*, const TDBO_TableDataRecord*) {}
TKUO_Property* TKUO_Properties::FindByDesc(const QString&) const { return nullptr; }
TKUO_Property* TKUO_Properties::FindByOption(int) const { return nullptr; }
