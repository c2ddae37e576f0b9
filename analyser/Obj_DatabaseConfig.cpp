// TCA_DatabaseConfig: typed access to one configured database (see the header).
#include "analyser/Obj_DatabaseConfig.h"

#include "objects/Obj_Properties.h"

// The constructor only passes the table descriptor and the column list to the base class; this
// class adds no fields.
TCA_DatabaseConfig::TCA_DatabaseConfig(const QString& ATabDesc,
                                       const TDBO_TableStructureEntries* ATabStrDescription)
    : TKUO_BasicObj(ATabDesc, ATabStrDescription)
{
}

// Clone uses the protected copy constructor, so the copy keeps the type TCA_DatabaseConfig and not
// just TKUO_BasicObj.
TKUO_BasicObj* TCA_DatabaseConfig::Clone() const { return new TCA_DatabaseConfig(*this); }

// The property name is turned into a QString from Latin-1 and its value is read back as text. The
// accessors below pass only ASCII literals.
QString TCA_DatabaseConfig::Text(const char* AName) const
{
    return Properties()->GetProperty(QString::fromLatin1(AName)).toString();
}

// The value is written straight into the property bag under the same Latin-1 name that Text reads.
void TCA_DatabaseConfig::SetText(const char* AName, const QString& AValue)
{
    Properties()->SetProperty(QString::fromLatin1(AName), AValue);
}

// IDENT is the identity column of "_Datenbank", and TDB_Analyser::Open loads these rows ordered by
// it.
int TCA_DatabaseConfig::Ident() const { return Properties()->GetProperty(QStringLiteral("IDENT")).toInt(); }
void TCA_DatabaseConfig::SetIdent(int AValue) { Properties()->SetProperty(QStringLiteral("IDENT"), AValue); }

// DBConnect, SVZTable, DBOwner and DBName are the text columns that TDBA_Strukturen::Init gives
// "_Datenbank".
QString TCA_DatabaseConfig::DBConnect() const { return Text("DBConnect"); }
void TCA_DatabaseConfig::SetDBConnect(const QString& AValue) { SetText("DBConnect", AValue); }
QString TCA_DatabaseConfig::SVZTable() const { return Text("SVZTable"); }
void TCA_DatabaseConfig::SetSVZTable(const QString& AValue) { SetText("SVZTable", AValue); }
QString TCA_DatabaseConfig::DBOwner() const { return Text("DBOwner"); }
void TCA_DatabaseConfig::SetDBOwner(const QString& AValue) { SetText("DBOwner", AValue); }
QString TCA_DatabaseConfig::DBName() const { return Text("DBName"); }
void TCA_DatabaseConfig::SetDBName(const QString& AValue) { SetText("DBName", AValue); }
// The properties from here down use names that the "_Datenbank" layout in TDBA_Strukturen::Init
// does not list. Strat and Petro read and write "Stratigrafie" and "Petrografie", which differ
// from the accessor names.
QString TCA_DatabaseConfig::Strat() const { return Text("Stratigrafie"); }
void TCA_DatabaseConfig::SetStrat(const QString& AValue) { SetText("Stratigrafie", AValue); }
QString TCA_DatabaseConfig::Petro() const { return Text("Petrografie"); }
void TCA_DatabaseConfig::SetPetro(const QString& AValue) { SetText("Petrografie", AValue); }
QString TCA_DatabaseConfig::Farbe() const { return Text("Farbe"); }
void TCA_DatabaseConfig::SetFarbe(const QString& AValue) { SetText("Farbe", AValue); }
QString TCA_DatabaseConfig::Genese() const { return Text("Genese"); }
void TCA_DatabaseConfig::SetGenese(const QString& AValue) { SetText("Genese", AValue); }
QString TCA_DatabaseConfig::Zusatz() const { return Text("Zusatz"); }
void TCA_DatabaseConfig::SetZusatz(const QString& AValue) { SetText("Zusatz", AValue); }
