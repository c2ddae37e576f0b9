// TCA_DatabaseConfig: the data object of one configured database of the
// analyser store (a row of "_Datenbank"), with typed properties over its
// property bag. A name the bag does not hold reads as the empty text (or 0)
// and writes to it change nothing. Copies made by CreateAssign keep this class.
#pragma once

#include "objects/Obj_BasicObj.h"

#include <QString>

class TCA_DatabaseConfig : public TKUO_BasicObj {
public:
    TCA_DatabaseConfig(const QString& ATabDesc, const TDBO_TableStructureEntries* ATabStrDescription);

    TKUO_BasicObj* Clone() const override;

    int Ident() const;  // "IDENT"
    void SetIdent(int AValue);
    QString DBConnect() const;  // "DBConnect"
    void SetDBConnect(const QString& AValue);
    QString SVZTable() const;  // "SVZTable"
    void SetSVZTable(const QString& AValue);
    QString DBOwner() const;  // "DBOwner"
    void SetDBOwner(const QString& AValue);
    QString DBName() const;  // "DBName"
    void SetDBName(const QString& AValue);
    QString Strat() const;  // "Stratigrafie"
    void SetStrat(const QString& AValue);
    QString Petro() const;  // "Petrografie"
    void SetPetro(const QString& AValue);
    QString Farbe() const;  // "Farbe"
    void SetFarbe(const QString& AValue);
    QString Genese() const;  // "Genese"
    void SetGenese(const QString& AValue);
    QString Zusatz() const;  // "Zusatz"
    void SetZusatz(const QString& AValue);

protected:
    TCA_DatabaseConfig(const TCA_DatabaseConfig& ASource) = default;

private:
    QString Text(const char* AName) const;
    void SetText(const char* AName, const QString& AValue);
};
