// Quarex demo databases (see QuarexDemoBuilder.h). The generator uses its
// own small random number generator (splitmix64) so that the content is the
// same on every platform and standard library.
#include "quarexdb/QuarexDemoBuilder.h"

#include "generaldb/ADOAccessProvider.h"
#include "generaldb/ADOConnection.h"
#include "generaldb/ADOPostgreSQLProvider.h"
#include "generaldb/ADOQuery.h"
#include "generaldb/GeneralDB.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTime>

#include <algorithm>
#include <cmath>

namespace {

using Kind = TQuarexDemoColumnKind;

// splitmix64: small, fast, fully specified.
class TDemoRandom {
public:
    // The seed is the whole state, so two generators built with the same seed give the same
    // sequence of numbers.
    explicit TDemoRandom(quint64 ASeed) : FState(ASeed) {}
    // Each call first advances the state by a fixed odd step and then mixes a copy of it, so the
    // state itself is a plain counter that wraps around modulo 2^64.
    quint64 Next()
    {
        // The addition works on unsigned 64-bit values, so overflow wraps and is well defined; the
        // new state is both kept and used as the input of the mixing.
        quint64 z = (FState += 0x9E3779B97F4A7C15ULL);
        // Two rounds of xor with a right shift and a multiplication, then a last xor-shift, turn
        // the counter value into the output; none of these steps touches FState.
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // 0 .. AMax - 1
    int Below(int AMax) { return static_cast<int>(Next() % static_cast<quint64>(AMax)); }
    // true with probability 1 / AOneIn
    bool OneIn(int AOneIn) { return Below(AOneIn) == 0; }
    // AFrom .. ATo with ADecimals decimal places
    double Real(double AFrom, double ATo, int ADecimals)
    {
        // The range is cut into steps of 10^-ADecimals. For Real(3420000, 3480000, 2), scale is
        // 100 and steps is 6000000, so the result is 3420000 plus 0 to 6000000 hundredths, with
        // both ends reachable.
        const double scale = std::pow(10.0, ADecimals);
        // llround keeps binary error from losing a step: Real(0.3, 6, 2) gives 570 steps, results
        // 0.30 to 6.00; Real(6, 8.5, 1) gives 25 steps, results 6.0 to 8.5.
        const auto steps = static_cast<quint64>(std::llround((ATo - AFrom) * scale));
        const double v = AFrom + static_cast<double>(Next() % (steps + 1)) / scale;
        // A second rounding to the same grid removes the binary error left by the division and the
        // addition, so the value prints with at most ADecimals places.
        return std::round(v * scale) / scale;
    }
    // Chooses an element with equal chance through Below, using one random draw.
    QString Pick(const QStringList& AList) { return AList.at(Below(static_cast<int>(AList.size()))); }
    // Uses two draws, so every GUID moves the sequence on by two and changes all the numbers that
    // follow it.
    QString Guid()
    {
        const quint64 a = Next();
        const quint64 b = Next();
        // Both numbers become 16 hex digits each, padded with zeros, giving 32 upper-case digits.
        const QString hex = QStringLiteral("%1%2").arg(a, 16, 16, QChar('0')).arg(b, 16, 16, QChar('0')).toUpper();
        // The 32 digits are split 8-4-4-4-12 and put in braces, 38 characters in all, which is the
        // length given to the QUAREXGUID columns.
        return QStringLiteral("{%1-%2-%3-%4-%5}")
            .arg(hex.mid(0, 8), hex.mid(8, 4), hex.mid(12, 4), hex.mid(16, 4), hex.mid(20, 12));
    }

private:
    // The splitmix64 counter; it only changes in Next.
    quint64 FState;
};

// ALength is only meaningful for text columns; the other kinds keep the default 0.
TQuarexDemoColumn Col(const char* AName, Kind AKind, int ALength = 0)
{
    return TQuarexDemoColumn{QString::fromLatin1(AName), AKind, ALength};
}

// An invalid QVariant; NonNullCount counts such a value as null.
QVariant Null() { return QVariant(); }

// Both arguments are evaluated before the call, so the random draws for AValue happen even when
// the result is null, and the sequence does not depend on which case is chosen.
QVariant NullOr(bool AIsNull, const QVariant& AValue) { return AIsNull ? QVariant() : AValue; }

// Hour and minute default to midnight; the time is in UTC, so the value does not depend on the
// local time zone.
QDateTime At(const QDate& ADate, int AHour = 0, int AMinute = 0)
{
    return QDateTime(ADate, QTime(AHour, AMinute), Qt::UTC);
}

// Used where a cell value is built into a text, such as the document file names.
QString Text(const QVariant& AValue) { return AValue.toString(); }

// One row of the field catalogue (quarex_sys_locstrs / quarex_sys_messtrs).
QVariantList FieldRow(const QString& ATab, const QString& AName, const QString& AType, int ALen, int AOpt,
                      const QString& ALong, const QString& ADic, const QString& AUnit, int ACnt)
{
    // Nine values in the order of FieldCatalogueColumns; an empty dictionary or unit becomes null,
    // not an empty text.
    return {ATab, AName, AType, ALen, AOpt, ALong, ADic.isEmpty() ? Null() : QVariant(ADic),
            AUnit.isEmpty() ? Null() : QVariant(AUnit), ACnt};
}

// Shared by the object field catalogue and the measurement field catalogue, so both tables have
// the same layout.
QList<TQuarexDemoColumn> FieldCatalogueColumns()
{
    return {Col("TAB_DESC", Kind::Text, 10),    Col("FIELD_NAME", Kind::Text, 50), Col("FIELD_TYPE", Kind::Text, 10),
            Col("FIELD_LEN", Kind::Long),       Col("FIELD_OPT", Kind::Long),      Col("FIELD_LONG", Kind::Text, 255),
            Col("FIELD_DIC", Kind::Text, 255),  Col("FIELD_UNIT", Kind::Text, 255), Col("FIELD_CNT", Kind::Long)};
}

}  // namespace

// The text is trimmed and lower-cased before the comparison, so " Level1 " gives Level1. Unknown
// text, the empty text included, gives Level2 with *Ok set to false.
TQuarexDemoVariant QuarexDemoVariantFromText(const QString& AText, bool* Ok)
{
    const QString t = AText.trimmed().toLower();
    bool ok = true;
    TQuarexDemoVariant v = TQuarexDemoVariant::Level2;
    // Only "level1" and "corrected" choose another variant; "level2" only keeps ok true.
    if (t == QLatin1String("level1"))
        v = TQuarexDemoVariant::Level1;
    else if (t == QLatin1String("corrected"))
        v = TQuarexDemoVariant::Corrected;
    else if (t != QLatin1String("level2"))
        ok = false;
    // Ok may be null when the caller does not need to know whether the text was recognised.
    if (Ok)
        *Ok = ok;
    return v;
}

// The inverse of QuarexDemoVariantFromText: each text it returns is read back as the same variant.
QString QuarexDemoVariantText(TQuarexDemoVariant AVariant)
{
    switch (AVariant) {
    case TQuarexDemoVariant::Level1: return QStringLiteral("level1");
    case TQuarexDemoVariant::Corrected: return QStringLiteral("corrected");
    // Level2 leaves the switch and reaches the final return, as does any value outside the enum.
    case TQuarexDemoVariant::Level2: break;
    }
    return QStringLiteral("level2");
}

// Linear search without regard to case; the first match wins and -1 means no such column.
int TQuarexDemoTable::ColumnIndex(const QString& AColumn) const
{
    for (int i = 0; i < Columns.size(); ++i)
        if (Columns.at(i).Name.compare(AColumn, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Gives -1 for an unknown column. An empty APrjId counts every row; otherwise only rows whose
// PRJ_ID text equals it exactly, so a table without PRJ_ID counts 0 under a project filter.
int TQuarexDemoTable::NonNullCount(const QString& AColumn, const QString& APrjId) const
{
    const int c = ColumnIndex(AColumn);
    if (c < 0)
        return -1;
    const int p = ColumnIndex(QStringLiteral("PRJ_ID"));
    int n = 0;
    for (const QVariantList& row : Rows) {
        // The project test runs before the null test, so rows of other projects are never counted,
        // even when their value is set.
        if (!APrjId.isEmpty() && (p < 0 || row.at(p).toString() != APrjId))
            continue;
        if (!row.at(c).isNull())
            ++n;
    }
    return n;
}

// All content is generated in the constructor, so a builder that exists always holds its full set
// of tables and rows.
TQuarexDemoBuilder::TQuarexDemoBuilder(const TQuarexDemoOptions& AOptions) : FOptions(AOptions)
{
    // The size is checked before any random number is drawn; sizes 1 to 100000 pass and anything
    // else raises Exception.
    if (FOptions.Size < 1 || FOptions.Size > 100000)
        throw Exception(QStringLiteral("Demo-Datenbank: Größe %1 ist ungültig (erlaubt 1 bis 100000)")
                            .arg(FOptions.Size));
    Generate();
}

// Finds a table by name without regard to case; the pointer points into FTables and stays valid as
// long as the builder does, and is null for an unknown name.
const TQuarexDemoTable* TQuarexDemoBuilder::Table(const QString& AName) const
{
    for (const TQuarexDemoTable& t : FTables)
        if (t.Name.compare(AName, Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

namespace {

// What the variant and the size decide, for the four parts of a demo database.
struct TDemoShape {
    bool Level1 = false;           // only MBERICHT to add
    bool Corrected = false;        // the correction has run already
    bool Level2 = false;           // the full correction is needed
    bool HasMBericht = false;      // MBERICHT on S3SNDREG
    bool HasGuid = false;          // QUAREXGUID on S3SNDREG and S3SNDDAT
    bool WithApostrophes = false;  // project P'3 and object type O'TYP
    // Object counts set by Generate: Boreholes is the size, the rest are derived from it.
    int Boreholes = 0;
    int Stations = 0;
    int Gauges = 0;
    int Documents = 0;
};

// The system tables: projects, object types, their tables and table types.
QList<TQuarexDemoTable> DemoSystemTables(const TDemoShape& AShape)
{
    // The corrected variant differs here only in the name of the borehole object type.
    const bool corrected = AShape.Corrected;
    const bool withApostrophes = AShape.WithApostrophes;
    // The project table has the rows P1 and P2, plus P'3 when the variant has apostrophes.
    TQuarexDemoTable projects{QStringLiteral("locprmgr"),
                              {Col("PRJ_ID", Kind::Text, 6), Col("PRJ_NAME", Kind::Text, 255),
                               Col("PRJ_ALIAS", Kind::Text, 100)},
                              {QStringLiteral("PRJ_ID")},
                              {},
                              {}};
    projects.Rows << QVariantList{QStringLiteral("P1"), QStringLiteral("Testprojekt Nord"), QStringLiteral("Nord")}
                  << QVariantList{QStringLiteral("P2"), QStringLiteral("Testprojekt Süd"), QStringLiteral("Süd")};
    if (withApostrophes)
        projects.Rows << QVariantList{QStringLiteral("P'3"), QStringLiteral("Projekt mit Apostroph"),
                                      QStringLiteral("O'Neil")};

    // LEER is an object type with no row in quarex_sys_loctabs, and O'TYP likewise, so both are
    // object types without tables.
    TQuarexDemoTable loctypes{QStringLiteral("quarex_sys_loctypes"),
                              {Col("GEN_DESC", Kind::Text, 10), Col("GEN_NAME", Kind::Text, 255),
                               Col("GEN_OPT", Kind::Long)},
                              {QStringLiteral("GEN_DESC")},
                              {},
                              {}};
    loctypes.Rows << QVariantList{QStringLiteral("ABDBSEP3"),
                                  corrected ? QStringLiteral("Aufschluß Bohrdatenbank SEP 3.3.1")
                                            : QStringLiteral("Aufschluß Bohrdatenbank SEP 3"),
                                  1}
                  << QVariantList{QStringLiteral("GWMESS"), QStringLiteral("Grundwassermessstelle"), 2}
                  << QVariantList{QStringLiteral("PEGEL"), QStringLiteral("Pegel"), 0}
                  << QVariantList{QStringLiteral("LEER"), QStringLiteral("Objektart ohne Tabellen"), 0};
    if (withApostrophes)
        loctypes.Rows << QVariantList{QStringLiteral("O'TYP"), QStringLiteral("Objektart mit Apostroph"), 0};

    // Links each object type to its tables with their order; GWMESS has two tables, PEGEL one and
    // ABDBSEP3 three.
    TQuarexDemoTable loctabs{QStringLiteral("quarex_sys_loctabs"),
                             {Col("GEN_DESC", Kind::Text, 10), Col("TAB_DESC", Kind::Text, 10),
                              Col("TAB_ORDER", Kind::Long)},
                             {QStringLiteral("GEN_DESC"), QStringLiteral("TAB_DESC")},
                             {},
                             {}};
    loctabs.Rows << QVariantList{QStringLiteral("ABDBSEP3"), QStringLiteral("S3SNDREG"), 1}
                 << QVariantList{QStringLiteral("ABDBSEP3"), QStringLiteral("S3SNDDAT"), 2}
                 << QVariantList{QStringLiteral("ABDBSEP3"), QStringLiteral("S3DOKU"), 3}
                 << QVariantList{QStringLiteral("GWMESS"), QStringLiteral("GWSTAMM"), 1}
                 << QVariantList{QStringLiteral("GWMESS"), QStringLiteral("GWAUSBAU"), 2}
                 << QVariantList{QStringLiteral("PEGEL"), QStringLiteral("PGSTAMM"), 1};

    // Each TAB_DESC here also appears in quarex_sys_loctabs and as the suffix of an object table
    // name created in DemoObjectTables.
    TQuarexDemoTable loctabty{QStringLiteral("quarex_sys_loctabty"),
                              {Col("TAB_DESC", Kind::Text, 10), Col("TAB_NAME", Kind::Text, 255),
                               Col("TAB_TYPE", Kind::Long)},
                              {QStringLiteral("TAB_DESC")},
                              {},
                              {}};
    loctabty.Rows << QVariantList{QStringLiteral("S3SNDREG"), QStringLiteral("Stammdaten Bohrung"), 1}
                  << QVariantList{QStringLiteral("S3SNDDAT"), QStringLiteral("Schichtdaten"), 3}
                  << QVariantList{QStringLiteral("S3DOKU"), QStringLiteral("Dokumente"), 33}
                  << QVariantList{QStringLiteral("GWSTAMM"), QStringLiteral("Stammdaten Messstelle"), 1}
                  << QVariantList{QStringLiteral("GWAUSBAU"), QStringLiteral("Ausbau"), 3}
                  << QVariantList{QStringLiteral("PGSTAMM"), QStringLiteral("Stammdaten Pegel"), 1};
    return {projects, loctypes, loctabs, loctabty};
}

// The field catalogue, in field_cnt order per table.
TQuarexDemoTable DemoFieldCatalogue(const TDemoShape& AShape)
{
    // Draws no random numbers, so the field catalogue depends only on the variant.
    const bool level1 = AShape.Level1;
    const bool hasMBericht = AShape.HasMBericht;
    const bool hasGuid = AShape.HasGuid;
    TQuarexDemoTable locstrs{QStringLiteral("quarex_sys_locstrs"), FieldCatalogueColumns(),
                             {QStringLiteral("TAB_DESC"), QStringLiteral("FIELD_NAME")}, {}, {}};
    {
        // Gives each table its own FIELD_CNT numbering from 1 in list order. Each entry holds
        // name, type code, length, option, long name, dictionary and unit at positions 0 to 6.
        auto add = [&](const QString& tab, const QList<QVariantList>& fields) {
            int cnt = 0;
            for (const QVariantList& f : fields)
                locstrs.Rows << FieldRow(tab, f[0].toString(), f[1].toString(), f[2].toInt(), f[3].toInt(),
                                         f[4].toString(), f[5].toString(), f[6].toString(), ++cnt);
        };
        // An empty text, which FieldRow stores as null for the dictionary and the unit.
        const QString none;
        QList<QVariantList> reg = {
            {"PRJ_ID", "C", 6, 0, "Projekt", none, none},
            {"LOCID", "N", 10, 0, "Objektnummer", none, none},
            {"SNAME", "C", 40, 0, "Bezeichnung", none, none},
            {"XCOORD", "N", 12, 0, "Rechtswert", none, "m"},
            {"YCOORD", "N", 12, 0, "Hochwert", none, "m"},
            {"ZGELAENDE", "N", 8, 0, QStringLiteral("Geländehöhe"), none, "m NN"},
            {"BOHRDATUM", "D", 10, 0, "Bohrdatum", none, none},
            {"ENDTEUFE", "N", 8, 0, "Endteufe", none, "m"},
            {"ZWECK", "C", 10, 160, "Bohrzweck", "SEP3_ZWECK", none},
        };
        // In Level1 the catalogue spells the field in lower case, while the object table column
        // stays MBERICHT; the other variants use the same spelling in both places.
        if (hasMBericht)
            reg << QVariantList{level1 ? "mbericht" : "MBERICHT", "M", 0, 64, "Bohrbericht", none, none};
        // The borehole tables list QUAREXGUID only in Level2; the station and gauge tables always
        // list it.
        if (hasGuid)
            reg << QVariantList{"QUAREXGUID", "C", 38, 0, "GUID", none, none};
        add(QStringLiteral("S3SNDREG"), reg);
        QList<QVariantList> dat = {
            {"PRJ_ID", "C", 6, 0, "Projekt", none, none},
            {"LOCID", "N", 10, 0, "Objektnummer", none, none},
            {"RECID", "N", 10, 0, "Schicht", none, none},
            {"TEUFE", "N", 8, 0, "Schichtunterkante", none, "m"},
            {"PETRO", "C", 255, 132, "Petrographie", "SEP3_PETRO", none},
            {"STRAT", "C", 50, 136, "Stratigraphie", "SEP3_STRAT", none},
            {"FARBE", "C", 50, 144, "Farbe", "SEP3_FARBE", none},
            {"GENESE", "C", 50, 128, "Genese", "SEP3_GENESE", none},
            {"ZUSATZ", "C", 100, 960, "Zusatz", "SEP3_ZUSATZ", none},
            {"BEMERKUNG", "M", 0, 256, "Bemerkung", none, none},
        };
        if (hasGuid)
            dat << QVariantList{"QUAREXGUID", "C", 38, 0, "GUID", none, none};
        add(QStringLiteral("S3SNDDAT"), dat);
        // The document table begins with its own number ADC_ID, not with PRJ_ID.
        add(QStringLiteral("S3DOKU"), {
                                          {"ADC_ID", "N", 10, 0, "Dokumentnummer", none, none},
                                          {"PRJ_ID", "C", 6, 0, "Projekt", none, none},
                                          {"LOCID", "N", 10, 0, "Objektnummer", none, none},
                                          {"ADC_NAME", "C", 100, 0, "Dateiname", none, none},
                                          {"ADC_TYPE", "C", 20, 0, "Dateityp", none, none},
                                          {"ADC_SIZE", "N", 10, 0, QStringLiteral("Dateigröße"), none, "Byte"},
                                      });
        add(QStringLiteral("GWSTAMM"), {
                                           {"PRJ_ID", "C", 6, 0, "Projekt", none, none},
                                           {"LOCID", "N", 10, 0, "Objektnummer", none, none},
                                           {"MSTNAME", "C", 50, 0, "Messstellenname", none, none},
                                           {"FILTEROK", "N", 8, 0, "Filteroberkante", none, "m"},
                                           {"QUAREXGUID", "C", 38, 0, "GUID", none, none},
                                       });
        add(QStringLiteral("GWAUSBAU"), {
                                            {"PRJ_ID", "C", 6, 0, "Projekt", none, none},
                                            {"LOCID", "N", 10, 0, "Objektnummer", none, none},
                                            {"RECID", "N", 10, 0, "Abschnitt", none, none},
                                            {"VON", "N", 8, 0, "von", none, "m"},
                                            {"BIS", "N", 8, 0, "bis", none, "m"},
                                            {"AUSBAU", "C", 50, 128, "Ausbauart", "GW_AUSBAU", none},
                                            {"QUAREXGUID", "C", 38, 0, "GUID", none, none},
                                        });
        add(QStringLiteral("PGSTAMM"), {
                                           {"PRJ_ID", "C", 6, 0, "Projekt", none, none},
                                           {"LOCID", "N", 10, 0, "Objektnummer", none, none},
                                           {"PGNAME", "C", 50, 0, "Pegelname", none, none},
                                           {"GEWAESSER", "C", 50, 0, QStringLiteral("Gewässer"), none, none},
                                           {"QUAREXGUID", "C", 38, 0, "GUID", none, none},
                                       });
    }
    return locstrs;
}

// The register and the object tables; the stations' inventory ids in AStationInvids.
QList<TQuarexDemoTable> DemoObjectTables(const TDemoShape& AShape, TDemoRandom& rnd, QStringList& AStationInvids)
{
    // Both the row values and the columns below follow these flags, so rows and columns always
    // have the same length.
    const bool hasMBericht = AShape.HasMBericht;
    const bool hasGuid = AShape.HasGuid;
    const bool withApostrophes = AShape.WithApostrophes;
    const int boreholes = AShape.Boreholes;
    const int stations = AShape.Stations;
    const int gauges = AShape.Gauges;
    const int documents = AShape.Documents;
    // The register of every object of all three types: boreholes first, then stations, then
    // gauges, in one ascending LOCID sequence.
    TQuarexDemoTable locreg{QStringLiteral("quarex_loc_locreg"),
                            {Col("PRJ_ID", Kind::Text, 6), Col("LOCID", Kind::Long), Col("LOCTYPE", Kind::Text, 10),
                             Col("INVID", Kind::Text, 20), Col("LOCNAME", Kind::Text, 100)},
                            {QStringLiteral("PRJ_ID"), QStringLiteral("LOCID")},
                            {QStringLiteral("LOCTYPE")},
                            {}};
    // Pads the object number to at least four digits: P1 and 7 give "P10007G1L000", while 12345
    // gives "P112345G1L000", with no cut-off.
    auto invid = [](const QString& prj, int locid) {
        return prj + QStringLiteral("%1").arg(locid, 4, 10, QChar('0')) + QStringLiteral("G1L000");
    };

    // The values of each row are stored by position, so this column order must match the order of
    // the values built in the borehole loop, including the two optional columns at the end.
    QList<TQuarexDemoColumn> regCols = {Col("PRJ_ID", Kind::Text, 6), Col("LOCID", Kind::Long),
                                        Col("SNAME", Kind::Text, 40), Col("XCOORD", Kind::Double),
                                        Col("YCOORD", Kind::Double),  Col("ZGELAENDE", Kind::Double),
                                        Col("BOHRDATUM", Kind::DateTime), Col("ENDTEUFE", Kind::Double),
                                        Col("ZWECK", Kind::Text, 10)};
    if (hasMBericht)
        regCols << Col("MBERICHT", Kind::Memo);
    if (hasGuid)
        regCols << Col("QUAREXGUID", Kind::Text, 38);
    TQuarexDemoTable s3reg{QStringLiteral("quarex_loc_S3SNDREG"), regCols,
                           {QStringLiteral("PRJ_ID"), QStringLiteral("LOCID")}, {QStringLiteral("SNAME")}, {}};

    // Positional as well: these columns match the layer values built in the inner loop.
    QList<TQuarexDemoColumn> datCols = {Col("PRJ_ID", Kind::Text, 6), Col("LOCID", Kind::Long),
                                        Col("RECID", Kind::Long),     Col("TEUFE", Kind::Double),
                                        Col("PETRO", Kind::Text, 255), Col("STRAT", Kind::Text, 50),
                                        Col("FARBE", Kind::Text, 50), Col("GENESE", Kind::Text, 50),
                                        Col("ZUSATZ", Kind::Text, 100), Col("BEMERKUNG", Kind::Memo)};
    if (hasGuid)
        datCols << Col("QUAREXGUID", Kind::Text, 38);
    TQuarexDemoTable s3dat{QStringLiteral("quarex_loc_S3SNDDAT"), datCols,
                           {QStringLiteral("PRJ_ID"), QStringLiteral("LOCID"), QStringLiteral("RECID")},
                           {QStringLiteral("STRAT")}, {}};

    // The document table takes the prefix quarex_adc_, not quarex_loc_.
    TQuarexDemoTable s3doku{QStringLiteral("quarex_adc_S3DOKU"),
                            {Col("ADC_ID", Kind::Long), Col("PRJ_ID", Kind::Text, 6), Col("LOCID", Kind::Long),
                             Col("ADC_NAME", Kind::Text, 100), Col("ADC_TYPE", Kind::Text, 20),
                             Col("ADC_SIZE", Kind::Long)},
                            {QStringLiteral("ADC_ID")},
                            {},
                            {}};

    const QStringList zwecke = {"GW", "BAU", "ERK", "ROH"};
    const QStringList petro = {"Sand", "Kies", "Ton", "Schluff", "Mergel", "Kalkstein", "Mutterboden",
                               "Schluff, schluffig", "Sand, kiesig"};
    const QStringList strat = {"qh", "qe", "qs", "qw", "tol", "tmi"};
    const QStringList farben = {"braun", "weiß", "rotbraun", "dunkelgrau", "grün", "gelb"};
    const QStringList genesen = {"glazial", "marin", "fluviatil", "äolisch"};
    const QStringList words = {"kiesig", "Sand", "Geröll", "Wasser", "stark", "schwach", "über", "Ton",
                               "humos", "mittel", "grob", "fein", "Kernverlust"};

    // LOCID runs from 1 to the number of boreholes; each borehole gets one register row, one
    // S3SNDREG row and ten S3SNDDAT rows.
    for (int i = 0; i < boreholes; ++i) {
        const int locid = i + 1;
        // Every third object goes to P2. With apostrophes every twentieth goes to P'3, which takes
        // precedence, so LOCID 60 is P'3 and not P2.
        QString prj = (locid % 3 == 0) ? QStringLiteral("P2") : QStringLiteral("P1");
        if (withApostrophes && locid % 20 == 0)
            prj = QStringLiteral("P'3");
        // Every 176th name gets an apostrophe, in every variant: i = 0 gives "B 1000'a" and i =
        // 176 gives "B 1176'a".
        const QString sname = QStringLiteral("B %1").arg(1000 + i) + (i % 176 == 0 ? QStringLiteral("'a") : QString());
        locreg.Rows << QVariantList{prj, locid, QStringLiteral("ABDBSEP3"), invid(prj, locid), sname};

        // The elements of a braced list are evaluated from left to right, so the draws always
        // follow the column order. BOHRDATUM lies 0 to 21999 days after 1 January 1960.
        QVariantList row = {prj,
                            locid,
                            sname,
                            rnd.Real(3420000, 3480000, 2),
                            rnd.Real(5800000, 5900000, 2),
                            NullOr(rnd.OneIn(10), rnd.Real(30, 90, 2)),
                            NullOr(rnd.OneIn(10), At(QDate(1960, 1, 1).addDays(rnd.Below(22000)))),
                            rnd.Real(20, 200, 1),
                            NullOr(rnd.OneIn(8), rnd.Pick(zwecke))};
        if (hasMBericht) {
            QString bericht = QStringLiteral("Bohrbericht zur Bohrung %1. Die Bohrung wurde im "
                                             "Trockenbohrverfahren abgeteuft; Grundwasser angetroffen bei %2 m. ")
                                  .arg(sname)
                                  .arg(1 + rnd.Below(30));
            // Turns the report into four copies of itself.
            if (rnd.OneIn(4))  // now and then a report longer than a text column could hold
                bericht += bericht + bericht + bericht;
            // The null test is drawn after the report text, so a null report still takes up the
            // draws of its text.
            row << NullOr(rnd.OneIn(5), bericht);
        }
        if (hasGuid)
            row << NullOr(rnd.OneIn(10), rnd.Guid());
        s3reg.Rows << row;

        // The depth adds up per borehole: each of the ten layers lies 0.30 to 6.00 m below the one
        // before, rounded to centimetres, so depths rise strictly and stay at or below 60 m.
        double teufe = 0;
        for (int r = 1; r <= 10; ++r) {
            teufe = std::round((teufe + rnd.Real(0.3, 6, 2)) * 100) / 100;
            QString bem;
            // One layer in five has a remark of 3 to 52 words, each followed by a space, so the
            // text ends in a space.
            if (rnd.OneIn(5)) {
                bem = QStringLiteral("Bemerkung: ");
                const int n = 3 + rnd.Below(50);
                for (int w = 0; w < n; ++w)
                    bem += rnd.Pick(words) + QLatin1Char(' ');
            }
            QVariantList d = {prj,
                              locid,
                              r,
                              teufe,
                              rnd.Pick(petro),
                              rnd.Pick(strat),
                              rnd.Pick(farben),
                              NullOr(rnd.OneIn(3), rnd.Pick(genesen)),
                              NullOr(rnd.OneIn(3), QStringLiteral("Zusatz %1").arg(rnd.Below(30))),
                              NullOr(bem.isEmpty(), bem)};
            // Only Level2 layers get a GUID column; one in eight of them stays null.
            if (hasGuid)
                d << NullOr(rnd.OneIn(8), rnd.Guid());
            s3dat.Rows << d;
        }
    }
    // Documents belong to the first boreholes in order; their count is at most the number of
    // boreholes, so each index exists in s3reg.
    for (int k = 0; k < documents; ++k) {
        // A reference into s3reg.Rows; it stays valid because s3reg does not change in this loop.
        const QVariantList& reg = s3reg.Rows.at(k);
        s3doku.Rows << QVariantList{k + 1, reg.at(0), reg.at(1),
                                    QStringLiteral("Schichtenverzeichnis_%1.pdf").arg(Text(reg.at(2))),
                                    QStringLiteral("pdf"), 10000 + rnd.Below(990000)};
    }

    TQuarexDemoTable gwstamm{QStringLiteral("quarex_loc_GWSTAMM"),
                             {Col("PRJ_ID", Kind::Text, 6), Col("LOCID", Kind::Long), Col("MSTNAME", Kind::Text, 50),
                              Col("FILTEROK", Kind::Double), Col("QUAREXGUID", Kind::Text, 38)},
                             {QStringLiteral("PRJ_ID"), QStringLiteral("LOCID")},
                             {},
                             {}};
    TQuarexDemoTable gwausbau{QStringLiteral("quarex_loc_GWAUSBAU"),
                              {Col("PRJ_ID", Kind::Text, 6), Col("LOCID", Kind::Long), Col("RECID", Kind::Long),
                               Col("VON", Kind::Double), Col("BIS", Kind::Double), Col("AUSBAU", Kind::Text, 50),
                               Col("QUAREXGUID", Kind::Text, 38)},
                              {QStringLiteral("PRJ_ID"), QStringLiteral("LOCID"), QStringLiteral("RECID")},
                              {},
                              {}};
    // Filled in station order; DemoMeasurementTables reads it by the same index, so both must see
    // the same number of stations.
    AStationInvids.clear();
    for (int g = 0; g < stations; ++g) {
        // Station numbers follow the boreholes: with size 10, boreholes get 1 to 10, the three
        // stations 11 to 13 and the gauges 14 to 19.
        const int locid = boreholes + g + 1;
        const QString prj = (g % 2 == 0) ? QStringLiteral("P1") : QStringLiteral("P2");
        const QString name = QStringLiteral("GWM %1").arg(g);
        AStationInvids << invid(prj, locid);
        locreg.Rows << QVariantList{prj, locid, QStringLiteral("GWMESS"), AStationInvids.last(), name};
        // FILTEROK is null for about one station in six and the GUID for about one in five.
        gwstamm.Rows << QVariantList{prj, locid, name, NullOr(rnd.OneIn(6), rnd.Real(5, 25, 1)),
                                     NullOr(rnd.OneIn(5), rnd.Guid())};
        const QStringList ausbau = {"Vollrohr", "Filterrohr", "Sumpfrohr"};
        // Three sections per station, 0-5, 5-10 and 10-15 m, each with its own GUID chance of two
        // in three.
        for (int r = 0; r < 3; ++r)
            gwausbau.Rows << QVariantList{prj, locid, r + 1, 5.0 * r, 5.0 * (r + 1), ausbau.at(r),
                                          NullOr(rnd.OneIn(3), rnd.Guid())};
    }

    TQuarexDemoTable pgstamm{QStringLiteral("quarex_loc_PGSTAMM"),
                             {Col("PRJ_ID", Kind::Text, 6), Col("LOCID", Kind::Long), Col("PGNAME", Kind::Text, 50),
                              Col("GEWAESSER", Kind::Text, 50), Col("QUAREXGUID", Kind::Text, 38)},
                             {QStringLiteral("PRJ_ID"), QStringLiteral("LOCID")},
                             {},
                             {}};
    // Gauges are all in P1 and draw no random numbers; GEWAESSER alternates and QUAREXGUID is null
    // in every row.
    for (int p = 0; p < gauges; ++p) {
        const int locid = boreholes + stations + p + 1;
        const QString name = QStringLiteral("Pegel %1").arg(p);
        locreg.Rows << QVariantList{QStringLiteral("P1"), locid, QStringLiteral("PEGEL"),
                                    invid(QStringLiteral("P1"), locid), name};
        pgstamm.Rows << QVariantList{QStringLiteral("P1"), locid, name,
                                     p % 2 == 0 ? QStringLiteral("Elbe") : QStringLiteral("Havel"), Null()};
    }
    // The order of the tables here is the order in which WriteTo creates and fills them.
    return {locreg, s3reg, s3dat, s3doku, gwstamm, gwausbau, pgstamm};
}

// The measurement data of the stations in AStationInvids.
QList<TQuarexDemoTable> DemoMeasurementTables(const TDemoShape& AShape, TDemoRandom& rnd,
                                              const QStringList& AStationInvids)
{
    const int stations = AShape.Stations;
    TQuarexDemoTable dattypes{QStringLiteral("quarex_sys_dattypes"),
                              {Col("DAT_TYPE", Kind::Text, 3), Col("DAT_NAME", Kind::Text, 255),
                               Col("DAT_OPT", Kind::Long)},
                              {QStringLiteral("DAT_TYPE")},
                              {},
                              {}};
    // LER has no row in quarex_sys_messtrs, so it is a data type without fields.
    dattypes.Rows << QVariantList{QStringLiteral("GWS"), QStringLiteral("Grundwasserstand"), 1}
                  << QVariantList{QStringLiteral("WQA"), QStringLiteral("Wasserqualität"), 2}
                  << QVariantList{QStringLiteral("LER"), QStringLiteral("Datentyp ohne Felder"), 0};

    TQuarexDemoTable messtrs{QStringLiteral("quarex_sys_messtrs"), FieldCatalogueColumns(),
                             {QStringLiteral("TAB_DESC"), QStringLiteral("FIELD_NAME")}, {}, {}};
    const QString none;
    // TAB_DESC holds the parameter code that reappears as PARAM_DESC in the value tables, and
    // FIELD_NAME the column of the GWStab01 table; WQA has no such table.
    messtrs.Rows << FieldRow("GWSABST", "ABSTICH", "N", 8, 0, "Abstich", none, "m u. MP", 1)
                 << FieldRow("GWSWSP", "WSPNN", "N", 8, 0, "Wasserspiegel", none, "m NN", 2)
                 << FieldRow("GWSBEM", "BEMERK", "C", 100, 0, "Bemerkung", none, none, 3)
                 << FieldRow("GWSMDAT", "MESSDAT", "D", 10, 0, "Messdatum", none, none, 4)
                 << FieldRow("WQANO3", "NITRAT", "N", 8, 0, "Nitrat", none, "mg/l", 1)
                 << FieldRow("WQAPH", "PH", "N", 8, 0, "pH-Wert", none, none, 2)
                 << FieldRow("WQAGER", "GERUCH", "C", 50, 0, "Geruch", none, none, 3);

    // One row per sample, keyed by SMPID, linking data type, station and time.
    TQuarexDemoTable mesreg{QStringLiteral("quarex_mes_mesreg"),
                            {Col("SMPID", Kind::Long), Col("DAT_TYPE", Kind::Text, 3), Col("INVID", Kind::Text, 20),
                             Col("MESDATE", Kind::DateTime)},
                            {QStringLiteral("SMPID")},
                            {},
                            {}};
    // One wide row per GWS sample, with no primary key and no index.
    TQuarexDemoTable gwstab{QStringLiteral("quarex_mes_GWStab01"),
                            {Col("SMPID", Kind::Long), Col("INVID", Kind::Text, 20), Col("ABSTICH", Kind::Double),
                             Col("WSPNN", Kind::Double), Col("BEMERK", Kind::Text, 100),
                             Col("MESSDAT", Kind::DateTime)},
                            {},
                            {},
                            {}};
    // Narrow tables, one row per sample and parameter, indexed on PARAM_DESC, with no primary key.
    auto valueTable = [](const char* name, const char* valueCol, Kind kind, int len) {
        return TQuarexDemoTable{QString::fromLatin1(name),
                                {Col("SMPID", Kind::Long), Col("INVID", Kind::Text, 20),
                                 Col("PARAM_DESC", Kind::Text, 10), Col(valueCol, kind, len)},
                                {},
                                {QStringLiteral("PARAM_DESC")},
                                {}};
    };
    // GWS gets numeric, text and date value tables; WQA only numeric and text ones.
    TQuarexDemoTable gwsval = valueTable("quarex_mes_GWSval01", "MESVALUE", Kind::Double, 0);
    TQuarexDemoTable gwstxt = valueTable("quarex_mes_GWStxt01", "MESTEXT", Kind::Text, 100);
    TQuarexDemoTable gwsdat = valueTable("quarex_mes_GWSdat01", "MESDATE", Kind::DateTime, 0);
    TQuarexDemoTable wqaval = valueTable("quarex_mes_WQAval01", "MESVALUE", Kind::Double, 0);
    TQuarexDemoTable wqatxt = valueTable("quarex_mes_WQAtxt01", "MESTEXT", Kind::Text, 100);
    const QStringList bemerk = {"Messung ok", "trocken", "Pumpe lief"};
    // One counter across all stations and both data types: per station 12 GWS samples, then 4 WQA
    // samples, so station 0 has 1 to 12 and 13 to 16.
    int smpid = 0;
    for (int g = 0; g < stations; ++g) {
        const QString inv = AStationInvids.at(g);
        // Each station starts again on 1 January 2015; after eleven steps of two months the last
        // sample falls in November 2016, 0 to 19 days after the first of the month, between 8:00
        // and 16:59.
        QDate day(2015, 1, 1);
        for (int m = 0; m < 12; ++m) {
            const QDateTime when = At(day.addDays(rnd.Below(20)), 8 + rnd.Below(9), rnd.Below(60));
            day = day.addMonths(2);
            ++smpid;
            mesreg.Rows << QVariantList{smpid, QStringLiteral("GWS"), inv, when};
            const double abstich = rnd.Real(5, 35, 1);
            // The water level is 30 minus the depth, rounded to 0.1; since the depth lies from 5
            // to 35, it lies from -5 to 25, and one sample in four leaves it null.
            const QVariant wsp = NullOr(rnd.OneIn(4), std::round((30.0 - abstich) * 10) / 10);
            const QVariant bem = NullOr(rnd.OneIn(4), rnd.Pick(bemerk));
            gwstab.Rows << QVariantList{smpid, inv, abstich, wsp, bem, when};
            // Depth and date are always written to the value tables, level and remark only when
            // set, so each value table holds exactly the non-null values of the matching GWStab01
            // column.
            gwsval.Rows << QVariantList{smpid, inv, QStringLiteral("GWSABST"), abstich};
            if (!wsp.isNull())
                gwsval.Rows << QVariantList{smpid, inv, QStringLiteral("GWSWSP"), wsp};
            if (!bem.isNull())
                gwstxt.Rows << QVariantList{smpid, inv, QStringLiteral("GWSBEM"), bem};
            gwsdat.Rows << QVariantList{smpid, inv, QStringLiteral("GWSMDAT"), when};
        }
        for (int q = 0; q < 4; ++q) {
            // Quarterly in 2016 (February, May, August, November), on day 1 to 28, so the date is
            // valid even in February, between 9:00 and 16:59.
            const QDateTime when = At(QDate(2016, 3 * q + 2, 1 + rnd.Below(28)), 9 + rnd.Below(8), rnd.Below(60));
            ++smpid;
            mesreg.Rows << QVariantList{smpid, QStringLiteral("WQA"), inv, when};
            // Nitrate is a whole number from 5 to 50, stored as a double to fit the MESVALUE
            // column.
            wqaval.Rows << QVariantList{smpid, inv, QStringLiteral("WQANO3"), static_cast<double>(5 + rnd.Below(46))};
            wqaval.Rows << QVariantList{smpid, inv, QStringLiteral("WQAPH"), rnd.Real(6, 8.5, 1)};
            wqatxt.Rows << QVariantList{smpid, inv, QStringLiteral("WQAGER"),
                                        rnd.OneIn(2) ? QStringLiteral("ohne") : QStringLiteral("faulig")};
        }
    }
    return {dattypes, messtrs, mesreg, gwstab, gwsval, gwstxt, gwsdat, wqaval, wqatxt};
}

}  // namespace

// Each builder starts its own generator from the seed, so the same options always give the same
// tables.
void TQuarexDemoBuilder::Generate()
{
    TDemoRandom rnd(FOptions.Seed);
    TDemoShape shape;
    shape.Level1 = FOptions.Variant == TQuarexDemoVariant::Level1;
    shape.Corrected = FOptions.Variant == TQuarexDemoVariant::Corrected;
    shape.Level2 = FOptions.Variant == TQuarexDemoVariant::Level2;
    // Level1 and Level2 keep MBERICHT, Corrected drops it; only Level2 has GUID columns on the
    // borehole tables; only Level2 has no apostrophe project and type.
    shape.HasMBericht = !shape.Corrected;
    shape.HasGuid = shape.Level2;
    shape.WithApostrophes = !shape.Level2;
    shape.Boreholes = FOptions.Size;
    // One station per four boreholes, rounded up: size 10 gives 3, size 1 gives 1.
    shape.Stations = (shape.Boreholes + 3) / 4;
    shape.Gauges = 6;
    shape.Documents = std::min(40, shape.Boreholes);

    // The random numbers are drawn in this order: objects, then measurements.
    QStringList stationInvids;
    // The system tables and the field catalogue draw no numbers; swapping the two later calls
    // would change the content for the same seed.
    FTables = DemoSystemTables(shape);
    FTables << DemoFieldCatalogue(shape);
    FTables << DemoObjectTables(shape, rnd, stationInvids);
    FTables << DemoMeasurementTables(shape, rnd, stationInvids);
}

namespace {

// PostgreSQL folds unquoted names to lower case; the tables are created so
// that the reader's unquoted names of any letter case find them.
QString PgName(const QString& AName) { return AName.toLower(); }

// The schema prefix for PostgreSQL statements ("public." when none is given).
QString PgPrefix(const QString& ASchema)
{
    // An empty schema means the PostgreSQL default schema; any other name is first passed through
    // PostgreSQLFoldedName.
    const QString schema = ASchema.isEmpty() ? QStringLiteral("public")
                                             : PostgreSQLFoldedName(ASchema, QStringLiteral("Das Schema"));
    return QuotePostgreSQLIdentifier(schema) + QLatin1Char('.');
}

}  // namespace

// Without a schema, for the SQLite or the Access dialect.
QStringList TQuarexDemoBuilder::CreateStatements(bool ASQLite) const
{
    return CreateStatements(ASQLite ? TQuarexDemoDialect::SQLite : TQuarexDemoDialect::Access);
}

// Per table: one CREATE TABLE with its columns and, if it has a key, a key constraint; then one
// CREATE INDEX per indexed column. The prefix and lower-cased names apply only for PostgreSQL.
QStringList TQuarexDemoBuilder::CreateStatements(TQuarexDemoDialect ADialect, const QString& ASchema) const
{
    const bool sqlite = ADialect == TQuarexDemoDialect::SQLite;
    const bool pg = ADialect == TQuarexDemoDialect::PostgreSQL;
    const QString prefix = pg ? PgPrefix(ASchema) : QString();
    QStringList result;
    for (const TQuarexDemoTable& t : FTables) {
        const QString name = pg ? PgName(t.Name) : t.Name;
        QStringList parts;
        for (const TQuarexDemoColumn& c : t.Columns) {
            QString type;
            switch (c.Kind) {
            case Kind::Text:
                // A text column of length 6 becomes "VARCHAR(6) COLLATE NOCASE" in SQLite and
                // "TEXT(6)" in Access; PostgreSQL uses citext, which has no length.
                type = pg       ? QStringLiteral("citext")
                       : sqlite ? QStringLiteral("VARCHAR(%1) COLLATE NOCASE").arg(c.Length)
                                : QStringLiteral("TEXT(%1)").arg(c.Length);
                break;
            case Kind::Memo:
                type = pg ? QStringLiteral("citext") : sqlite ? QStringLiteral("TEXT COLLATE NOCASE") : QStringLiteral("MEMO");
                break;
            case Kind::Long:
                type = pg ? QStringLiteral("integer") : sqlite ? QStringLiteral("INTEGER") : QStringLiteral("LONG");
                break;
            // SQLite and Access share DOUBLE and DATETIME; only PostgreSQL gets its own names.
            case Kind::Double: type = pg ? QStringLiteral("double precision") : QStringLiteral("DOUBLE"); break;
            case Kind::DateTime: type = pg ? QStringLiteral("timestamp") : QStringLiteral("DATETIME"); break;
            }
            parts << (pg ? PgName(c.Name) : c.Name) + QLatin1Char(' ') + type;
        }
        // Tables with an empty key list, such as GWStab01 and the value tables, get no constraint.
        // The constraint is named after the table, e.g. "quarex_loc_locreg_PK".
        if (!t.PrimaryKey.isEmpty()) {
            const QString key = t.PrimaryKey.join(QStringLiteral(", "));
            parts << (pg ? QStringLiteral("CONSTRAINT %1_pk PRIMARY KEY (%2)").arg(name, PgName(key))
                         : QStringLiteral("CONSTRAINT %1_PK PRIMARY KEY (%2)").arg(name, key));
        }
        // Outside PostgreSQL the prefix is empty and the table name is used as it stands.
        result << QStringLiteral("CREATE TABLE %1%2 (%3)").arg(prefix, name, parts.join(QStringLiteral(", ")));
        for (const QString& col : t.Indexes) {
            const QString column = pg ? PgName(col) : col;
            // The index is named table, underscore, column: the register gives "CREATE INDEX
            // quarex_loc_locreg_LOCTYPE ON quarex_loc_locreg (LOCTYPE)" outside PostgreSQL.
            result << QStringLiteral("CREATE INDEX %1_%2 ON %3%1 (%2)").arg(name, column, prefix);
        }
    }
    return result;
}

QString TQuarexDemoBuilder::InsertStatement(const TQuarexDemoTable& ATable)
{
    // The one-argument form always uses the SQLite dialect without a schema.
    return InsertStatement(ATable, TQuarexDemoDialect::SQLite);
}

// One ":?" mark per column in column order, e.g. "INSERT INTO locprmgr (PRJ_ID, PRJ_NAME,
// PRJ_ALIAS) VALUES (:?, :?, :?)"; WriteTo fills the parameters by position from the row values.
QString TQuarexDemoBuilder::InsertStatement(const TQuarexDemoTable& ATable, TQuarexDemoDialect ADialect,
                                            const QString& ASchema)
{
    const bool pg = ADialect == TQuarexDemoDialect::PostgreSQL;
    QStringList names;
    QStringList marks;
    for (const TQuarexDemoColumn& c : ATable.Columns) {
        names << (pg ? PgName(c.Name) : c.Name);
        marks << QStringLiteral(":?");
    }
    return QStringLiteral("INSERT INTO %1%2 (%3) VALUES (%4)")
        .arg(pg ? PgPrefix(ASchema) : QString(), pg ? PgName(ATable.Name) : ATable.Name,
             names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
}

// The dialect follows the Provider of the open connection: SQLite, a PostgreSQL provider, or
// Access for any other name.
void TQuarexDemoBuilder::WriteTo(TGeneralDB* ADB, const QString& ASchema) const
{
    const QString provider = TADOConnectionString::Parse(ADB->Connection()).Value(QStringLiteral("Provider"));
    const bool sqlite = provider.compare(QLatin1String("SQLite"), Qt::CaseInsensitive) == 0;
    const bool pg = IsPostgreSQLProviderName(provider);
    const TQuarexDemoDialect dialect =
        sqlite ? TQuarexDemoDialect::SQLite : pg ? TQuarexDemoDialect::PostgreSQL : TQuarexDemoDialect::Access;
    const QStringList creates = CreateStatements(dialect, ASchema);  // checks the schema name first
    // Everything goes in one transaction (on Access files the engine's, through
    // its journal): fast, and a failure leaves the database as it was.
    ADB->QUERY_ExecSQL(sqlite ? QStringLiteral("BEGIN TRANSACTION") : QStringLiteral("BEGIN"));
    try {
        // Looks the schema up by its folded name through a parameter, inside the same transaction
        // as the tables.
        if (pg) {
            // Only a missing schema is created: CREATE SCHEMA needs a right
            // that a user of an existing schema may well lack.
            const QString schema = ASchema.isEmpty() ? QStringLiteral("public")
                                                     : PostgreSQLFoldedName(ASchema, QStringLiteral("Das Schema"));
            TADOQuery* probe = ADB->Query();
            probe->SQL().SetText(QStringLiteral("SELECT nspname FROM pg_namespace WHERE nspname = :?"));
            probe->Parameters()[0].Value = schema;
            probe->Open();
            // Any row in pg_namespace means the schema is already there.
            const bool exists = probe->RecordCount() > 0;
            probe->Close();
            if (!exists)
                ADB->QUERY_ExecSQL(QStringLiteral("CREATE SCHEMA ") + QuotePostgreSQLIdentifier(schema));
        }
        // All tables and indexes are created before the first row is inserted.
        for (const QString& statement : creates)
            ADB->QUERY_ExecSQL(statement);
        TADOQuery* query = ADB->Query();
        for (const TQuarexDemoTable& t : FTables) {
            query->SQL().SetText(InsertStatement(t, dialect, ASchema));
            // Prepared once per table and then run once per row with new parameter values.
            query->Prepare();
            for (const QVariantList& row : t.Rows) {
                TADOParameters& params = query->Parameters();
                // Each row has as many values as the table has columns, in the same order, so
                // index i matches the i-th mark of the statement.
                for (int i = 0; i < row.size(); ++i)
                    params[i].Value = row.at(i);
                query->ExecSQL();
            }
            // Cleared before the next table sets its own statement.
            query->SQL().Clear();
            // Fresh statistics, so that the planner reads these small tables
            // in the order their rows were written.
            if (pg)
                ADB->QUERY_ExecSQL(QStringLiteral("ANALYZE ") + PgPrefix(ASchema) + PgName(t.Name));
        }
    } catch (...) {
        // The rollback has its own try, so that its failure does not replace the error that caused
        // it.
        try {
            ADB->QUERY_ExecSQL(QStringLiteral("ROLLBACK"));
        } catch (...) {
            // the original error is the one worth reporting
        }
        // Rethrows the first error unchanged after the rollback.
        throw;
    }
    // Only reached when every statement has succeeded.
    ADB->QUERY_ExecSQL(QStringLiteral("COMMIT"));
}

// Builds the content, creates a new Access file, opens it and writes the tables; on any error the
// connection is closed and the file named by "Data Source" is deleted before the error goes on.
void TQuarexDemoBuilder::CreateAccessFile(const QString& AConnection, const TQuarexDemoOptions& AOptions)
{
    // Built before the file exists, so invalid options raise before anything is written to disk.
    const TQuarexDemoBuilder builder(AOptions);
    CreateAccessDatabase(AConnection);  // refuses an existing file or link
    TGeneralDB db;
    try {
        db.DBOpen(AConnection);
        builder.WriteTo(&db);
    } catch (...) {
        db.DBClose();
        // Removes the file named in the connection string; the connection is already closed at
        // this point.
        QFile::remove(TADOConnectionString::Parse(AConnection).Value(QStringLiteral("Data Source")));
        throw;
    }
    db.DBClose();
}

// The file name is appended as it stands, with no quoting.
QString TQuarexDemoBuilder::SQLiteConnection(const QString& AFileName)
{
    return QStringLiteral("Provider=SQLite;Data Source=") + AFileName;
}

// Builds the content, makes an empty file at AFileName, opens it with the SQLite provider and
// writes the tables in one transaction.
void TQuarexDemoBuilder::CreateSQLiteFile(const QString& AFileName, const TQuarexDemoOptions& AOptions, bool AOnlyNew)
{
    const TQuarexDemoBuilder builder(AOptions);
    // A link of that name (even one pointing nowhere) is never followed; with
    // AOnlyNew the file is created anew (O_EXCL) or not at all.
    QFile file(AFileName);
    // NewOnly fails for an existing file; without AOnlyNew, Truncate empties an existing file
    // before the database is written into it.
    if (QFileInfo(AFileName).isSymLink() ||
        !file.open(QIODevice::WriteOnly | (AOnlyNew ? QIODevice::NewOnly : QIODevice::Truncate)))
        throw Exception(QStringLiteral("Die Demo-Datenbank \"%1\" kann nicht angelegt werden: %2")
                            .arg(AFileName, QFileInfo(AFileName).isSymLink() || QFileInfo::exists(AFileName)
                                                ? QStringLiteral("die Datei oder ein Verweis dieses Namens gibt es schon")
                                                : file.errorString()));
    // Closed at once, so that the SQLite connection opens the empty file itself.
    file.close();
    TGeneralDB db;
    // Opened outside the try, so a failed open leaves nothing to close.
    db.DBOpen(SQLiteConnection(AFileName));
    try {
        builder.WriteTo(&db);
    } catch (...) {
        db.DBClose();
        throw;
    }
    db.DBClose();
}
