// Expected reader results (see ReaderExpectations.h).
#include "ReaderExpectations.h"

#include "quarexdb/QuarexDemoBuilder.h"

#include <QSet>

namespace {

QString S(const char* AText) { return QString::fromUtf8(AText); }

}  // namespace

const TExpectType* TExpect::Type(const QString& ADesc) const
{
    for (const TExpectType& t : Types)
        if (t.Desc == ADesc)
            return &t;
    return nullptr;
}

const TExpectTable* TExpect::Table(const QString& ADesc) const
{
    for (const QList<TExpectTable>& list : Tables)
        for (const TExpectTable& t : list)
            if (t.Desc == ADesc)
                return &t;
    return nullptr;
}

TExpect ExpectFromBuilder(const TQuarexDemoBuilder& ABuilder)
{
    TExpect e;
    for (const QVariantList& r : ABuilder.Table(S("locprmgr"))->Rows)
        e.Projects << r.at(0).toString();
    const TQuarexDemoTable* reg = ABuilder.Table(S("quarex_loc_locreg"));
    QMap<QString, QString> typeOf;  // "prj|locid" -> loctype
    for (const QVariantList& r : reg->Rows)
        typeOf.insert(r.at(0).toString() + QLatin1Char('|') + r.at(1).toString(), r.at(2).toString());
    QMap<QString, QPair<QString, int>> tabty;
    for (const QVariantList& r : ABuilder.Table(S("quarex_sys_loctabty"))->Rows)
        tabty.insert(r.at(0).toString(), {r.at(1).toString(), r.at(2).toInt()});
    const TQuarexDemoTable* strs = ABuilder.Table(S("quarex_sys_locstrs"));
    for (const QVariantList& t : ABuilder.Table(S("quarex_sys_loctypes"))->Rows) {
        const QString desc = t.at(0).toString();
        TExpectType et{desc, 0, 0};
        for (const QVariantList& r : reg->Rows)
            if (r.at(2).toString() == desc) {
                ++et.Objects;
                if (r.at(0).toString() == S("P1"))
                    ++et.ObjectsP1;
            }
        e.Types << et;
        for (const QVariantList& lt : ABuilder.Table(S("quarex_sys_loctabs"))->Rows) {
            if (lt.at(0).toString() != desc)
                continue;
            const QString tab = lt.at(1).toString();
            const auto [name, typ] = tabty.value(tab);
            const TQuarexDemoTable* data = ABuilder.Table((typ == 33 ? S("quarex_adc_") : S("quarex_loc_")) + tab);
            const int p = data->ColumnIndex(S("PRJ_ID"));
            const int l = data->ColumnIndex(S("LOCID"));
            TExpectTable et2{tab, name, typ, static_cast<int>(data->Rows.size()), 0, 0};
            for (const QVariantList& r : data->Rows) {
                if (r.at(p).toString() != S("P1"))
                    continue;
                ++et2.RowsP1;
                if (typeOf.value(r.at(p).toString() + QLatin1Char('|') + r.at(l).toString()) == desc)
                    ++et2.RowsRelatedP1;
            }
            e.Tables[desc] << et2;
            for (const QVariantList& f : strs->Rows) {
                if (f.at(0).toString() != tab)
                    continue;
                const QString field = f.at(1).toString();
                e.Fields[tab] << field;
                e.FieldCounts[tab][field] = {data->NonNullCount(field), data->NonNullCount(field, S("P1"))};
            }
        }
    }
    return e;
}

TExpect ExpectDemoFixture()
{
    TExpect e;
    e.Projects = {S("P1"), S("P2")};
    e.Types.append({S("ABDBSEP3"), 180, 120});
    e.Types.append({S("GWMESS"), 45, 23});
    e.Types.append({S("PEGEL"), 6, 6});
    e.Types.append({S("LEER"), 0, 0});
    e.Tables[S("ABDBSEP3")].append({S("S3SNDREG"), S("Stammdaten Bohrung"), 1, 180, 120, 120});
    e.Fields[S("S3SNDREG")] = {S("PRJ_ID"), S("LOCID"), S("SNAME"), S("XCOORD"), S("YCOORD"), S("ZGELAENDE"), S("BOHRDATUM"), S("ENDTEUFE"), S("ZWECK"), S("MBERICHT"), S("QUAREXGUID")};
    e.FieldCounts[S("S3SNDREG")][S("PRJ_ID")] = {180, 120};
    e.FieldCounts[S("S3SNDREG")][S("LOCID")] = {180, 120};
    e.FieldCounts[S("S3SNDREG")][S("SNAME")] = {180, 120};
    e.FieldCounts[S("S3SNDREG")][S("XCOORD")] = {180, 120};
    e.FieldCounts[S("S3SNDREG")][S("YCOORD")] = {180, 120};
    e.FieldCounts[S("S3SNDREG")][S("ZGELAENDE")] = {154, 102};
    e.FieldCounts[S("S3SNDREG")][S("BOHRDATUM")] = {144, 96};
    e.FieldCounts[S("S3SNDREG")][S("ENDTEUFE")] = {180, 120};
    e.FieldCounts[S("S3SNDREG")][S("ZWECK")] = {144, 96};
    e.FieldCounts[S("S3SNDREG")][S("MBERICHT")] = {135, 90};
    e.FieldCounts[S("S3SNDREG")][S("QUAREXGUID")] = {150, 120};
    e.Tables[S("ABDBSEP3")].append({S("S3SNDDAT"), S("Schichtdaten"), 3, 1800, 1200, 1200});
    e.Fields[S("S3SNDDAT")] = {S("PRJ_ID"), S("LOCID"), S("RECID"), S("TEUFE"), S("PETRO"), S("STRAT"), S("FARBE"), S("GENESE"), S("ZUSATZ"), S("BEMERKUNG"), S("QUAREXGUID")};
    e.FieldCounts[S("S3SNDDAT")][S("PRJ_ID")] = {1800, 1200};
    e.FieldCounts[S("S3SNDDAT")][S("LOCID")] = {1800, 1200};
    e.FieldCounts[S("S3SNDDAT")][S("RECID")] = {1800, 1200};
    e.FieldCounts[S("S3SNDDAT")][S("TEUFE")] = {1800, 1200};
    e.FieldCounts[S("S3SNDDAT")][S("PETRO")] = {1800, 1200};
    e.FieldCounts[S("S3SNDDAT")][S("STRAT")] = {1800, 1200};
    e.FieldCounts[S("S3SNDDAT")][S("FARBE")] = {1551, 1025};
    e.FieldCounts[S("S3SNDDAT")][S("GENESE")] = {1221, 821};
    e.FieldCounts[S("S3SNDDAT")][S("ZUSATZ")] = {600, 412};
    e.FieldCounts[S("S3SNDDAT")][S("BEMERKUNG")] = {100, 68};
    e.FieldCounts[S("S3SNDDAT")][S("QUAREXGUID")] = {1625, 1084};
    e.Tables[S("ABDBSEP3")].append({S("S3DOKU"), S("Dokumente"), 33, 40, 27, 27});
    e.Fields[S("S3DOKU")] = {S("ADC_ID"), S("PRJ_ID"), S("LOCID"), S("ADC_NAME"), S("ADC_TYPE"), S("ADC_SIZE")};
    e.FieldCounts[S("S3DOKU")][S("ADC_ID")] = {40, 27};
    e.FieldCounts[S("S3DOKU")][S("PRJ_ID")] = {40, 27};
    e.FieldCounts[S("S3DOKU")][S("LOCID")] = {40, 27};
    e.FieldCounts[S("S3DOKU")][S("ADC_NAME")] = {40, 27};
    e.FieldCounts[S("S3DOKU")][S("ADC_TYPE")] = {40, 27};
    e.FieldCounts[S("S3DOKU")][S("ADC_SIZE")] = {40, 27};
    e.Tables[S("GWMESS")].append({S("GWSTAMM"), S("Stammdaten Messstelle"), 1, 45, 23, 23});
    e.Fields[S("GWSTAMM")] = {S("PRJ_ID"), S("LOCID"), S("MSTNAME"), S("FILTEROK"), S("QUAREXGUID")};
    e.FieldCounts[S("GWSTAMM")][S("PRJ_ID")] = {45, 23};
    e.FieldCounts[S("GWSTAMM")][S("LOCID")] = {45, 23};
    e.FieldCounts[S("GWSTAMM")][S("MSTNAME")] = {45, 23};
    e.FieldCounts[S("GWSTAMM")][S("FILTEROK")] = {36, 18};
    e.FieldCounts[S("GWSTAMM")][S("QUAREXGUID")] = {33, 11};
    e.Tables[S("GWMESS")].append({S("GWAUSBAU"), S("Ausbau"), 3, 135, 69, 69});
    e.Fields[S("GWAUSBAU")] = {S("PRJ_ID"), S("LOCID"), S("RECID"), S("VON"), S("BIS"), S("AUSBAU"), S("QUAREXGUID")};
    e.FieldCounts[S("GWAUSBAU")][S("PRJ_ID")] = {135, 69};
    e.FieldCounts[S("GWAUSBAU")][S("LOCID")] = {135, 69};
    e.FieldCounts[S("GWAUSBAU")][S("RECID")] = {135, 69};
    e.FieldCounts[S("GWAUSBAU")][S("VON")] = {135, 69};
    e.FieldCounts[S("GWAUSBAU")][S("BIS")] = {135, 69};
    e.FieldCounts[S("GWAUSBAU")][S("AUSBAU")] = {135, 69};
    e.FieldCounts[S("GWAUSBAU")][S("QUAREXGUID")] = {90, 46};
    e.Tables[S("PEGEL")].append({S("PGSTAMM"), S("Stammdaten Pegel"), 1, 6, 6, 6});
    e.Fields[S("PGSTAMM")] = {S("PRJ_ID"), S("LOCID"), S("PGNAME"), S("GEWAESSER"), S("QUAREXGUID")};
    e.FieldCounts[S("PGSTAMM")][S("PRJ_ID")] = {6, 6};
    e.FieldCounts[S("PGSTAMM")][S("LOCID")] = {6, 6};
    e.FieldCounts[S("PGSTAMM")][S("PGNAME")] = {6, 6};
    e.FieldCounts[S("PGSTAMM")][S("GEWAESSER")] = {6, 6};
    e.FieldCounts[S("PGSTAMM")][S("QUAREXGUID")] = {0, 0};
    return e;
}

TExpect ExpectLevel1Fixture()
{
    TExpect e;
    e.Projects = {S("P1"), S("P2"), S("P'3")};
    e.Types.append({S("ABDBSEP3"), 60, 38});
    e.Types.append({S("GWMESS"), 15, 8});
    e.Types.append({S("PEGEL"), 6, 6});
    e.Types.append({S("LEER"), 0, 0});
    e.Types.append({S("O'TYP"), 0, 0});
    e.Tables[S("ABDBSEP3")].append({S("S3SNDREG"), S("Stammdaten Bohrung"), 1, 60, 38, 38});
    e.Fields[S("S3SNDREG")] = {S("PRJ_ID"), S("LOCID"), S("SNAME"), S("XCOORD"), S("YCOORD"), S("ZGELAENDE"), S("BOHRDATUM"), S("ENDTEUFE"), S("ZWECK"), S("mbericht")};
    e.FieldCounts[S("S3SNDREG")][S("PRJ_ID")] = {60, 38};
    e.FieldCounts[S("S3SNDREG")][S("LOCID")] = {60, 38};
    e.FieldCounts[S("S3SNDREG")][S("SNAME")] = {60, 38};
    e.FieldCounts[S("S3SNDREG")][S("XCOORD")] = {60, 38};
    e.FieldCounts[S("S3SNDREG")][S("YCOORD")] = {60, 38};
    e.FieldCounts[S("S3SNDREG")][S("ZGELAENDE")] = {51, 32};
    e.FieldCounts[S("S3SNDREG")][S("BOHRDATUM")] = {48, 30};
    e.FieldCounts[S("S3SNDREG")][S("ENDTEUFE")] = {60, 38};
    e.FieldCounts[S("S3SNDREG")][S("ZWECK")] = {48, 30};
    e.FieldCounts[S("S3SNDREG")][S("mbericht")] = {45, 29};
    e.Tables[S("ABDBSEP3")].append({S("S3SNDDAT"), S("Schichtdaten"), 3, 600, 380, 380});
    e.Fields[S("S3SNDDAT")] = {S("PRJ_ID"), S("LOCID"), S("RECID"), S("TEUFE"), S("PETRO"), S("STRAT"), S("FARBE"), S("GENESE"), S("ZUSATZ"), S("BEMERKUNG")};
    e.FieldCounts[S("S3SNDDAT")][S("PRJ_ID")] = {600, 380};
    e.FieldCounts[S("S3SNDDAT")][S("LOCID")] = {600, 380};
    e.FieldCounts[S("S3SNDDAT")][S("RECID")] = {600, 380};
    e.FieldCounts[S("S3SNDDAT")][S("TEUFE")] = {600, 380};
    e.FieldCounts[S("S3SNDDAT")][S("PETRO")] = {600, 380};
    e.FieldCounts[S("S3SNDDAT")][S("STRAT")] = {600, 380};
    e.FieldCounts[S("S3SNDDAT")][S("FARBE")] = {513, 327};
    e.FieldCounts[S("S3SNDDAT")][S("GENESE")] = {413, 275};
    e.FieldCounts[S("S3SNDDAT")][S("ZUSATZ")] = {197, 134};
    e.FieldCounts[S("S3SNDDAT")][S("BEMERKUNG")] = {25, 15};
    e.Tables[S("ABDBSEP3")].append({S("S3DOKU"), S("Dokumente"), 33, 40, 25, 25});
    e.Fields[S("S3DOKU")] = {S("ADC_ID"), S("PRJ_ID"), S("LOCID"), S("ADC_NAME"), S("ADC_TYPE"), S("ADC_SIZE")};
    e.FieldCounts[S("S3DOKU")][S("ADC_ID")] = {40, 25};
    e.FieldCounts[S("S3DOKU")][S("PRJ_ID")] = {40, 25};
    e.FieldCounts[S("S3DOKU")][S("LOCID")] = {40, 25};
    e.FieldCounts[S("S3DOKU")][S("ADC_NAME")] = {40, 25};
    e.FieldCounts[S("S3DOKU")][S("ADC_TYPE")] = {40, 25};
    e.FieldCounts[S("S3DOKU")][S("ADC_SIZE")] = {40, 25};
    e.Tables[S("GWMESS")].append({S("GWSTAMM"), S("Stammdaten Messstelle"), 1, 15, 8, 8});
    e.Fields[S("GWSTAMM")] = {S("PRJ_ID"), S("LOCID"), S("MSTNAME"), S("FILTEROK"), S("QUAREXGUID")};
    e.FieldCounts[S("GWSTAMM")][S("PRJ_ID")] = {15, 8};
    e.FieldCounts[S("GWSTAMM")][S("LOCID")] = {15, 8};
    e.FieldCounts[S("GWSTAMM")][S("MSTNAME")] = {15, 8};
    e.FieldCounts[S("GWSTAMM")][S("FILTEROK")] = {12, 6};
    e.FieldCounts[S("GWSTAMM")][S("QUAREXGUID")] = {11, 4};
    e.Tables[S("GWMESS")].append({S("GWAUSBAU"), S("Ausbau"), 3, 45, 24, 24});
    e.Fields[S("GWAUSBAU")] = {S("PRJ_ID"), S("LOCID"), S("RECID"), S("VON"), S("BIS"), S("AUSBAU"), S("QUAREXGUID")};
    e.FieldCounts[S("GWAUSBAU")][S("PRJ_ID")] = {45, 24};
    e.FieldCounts[S("GWAUSBAU")][S("LOCID")] = {45, 24};
    e.FieldCounts[S("GWAUSBAU")][S("RECID")] = {45, 24};
    e.FieldCounts[S("GWAUSBAU")][S("VON")] = {45, 24};
    e.FieldCounts[S("GWAUSBAU")][S("BIS")] = {45, 24};
    e.FieldCounts[S("GWAUSBAU")][S("AUSBAU")] = {45, 24};
    e.FieldCounts[S("GWAUSBAU")][S("QUAREXGUID")] = {30, 16};
    e.Tables[S("PEGEL")].append({S("PGSTAMM"), S("Stammdaten Pegel"), 1, 6, 6, 6});
    e.Fields[S("PGSTAMM")] = {S("PRJ_ID"), S("LOCID"), S("PGNAME"), S("GEWAESSER"), S("QUAREXGUID")};
    e.FieldCounts[S("PGSTAMM")][S("PRJ_ID")] = {6, 6};
    e.FieldCounts[S("PGSTAMM")][S("LOCID")] = {6, 6};
    e.FieldCounts[S("PGSTAMM")][S("PGNAME")] = {6, 6};
    e.FieldCounts[S("PGSTAMM")][S("GEWAESSER")] = {6, 6};
    e.FieldCounts[S("PGSTAMM")][S("QUAREXGUID")] = {0, 0};
    return e;
}

TExpect ExpectCleanFixture()
{
    TExpect e;
    e.Projects = {S("P1"), S("P2"), S("P'3")};
    e.Types.append({S("ABDBSEP3"), 30, 19});
    e.Types.append({S("GWMESS"), 8, 4});
    e.Types.append({S("PEGEL"), 6, 6});
    e.Types.append({S("LEER"), 0, 0});
    e.Types.append({S("O'TYP"), 0, 0});
    e.Tables[S("ABDBSEP3")].append({S("S3SNDREG"), S("Stammdaten Bohrung"), 1, 30, 19, 19});
    e.Fields[S("S3SNDREG")] = {S("PRJ_ID"), S("LOCID"), S("SNAME"), S("XCOORD"), S("YCOORD"), S("ZGELAENDE"), S("BOHRDATUM"), S("ENDTEUFE"), S("ZWECK")};
    e.FieldCounts[S("S3SNDREG")][S("PRJ_ID")] = {30, 19};
    e.FieldCounts[S("S3SNDREG")][S("LOCID")] = {30, 19};
    e.FieldCounts[S("S3SNDREG")][S("SNAME")] = {30, 19};
    e.FieldCounts[S("S3SNDREG")][S("XCOORD")] = {30, 19};
    e.FieldCounts[S("S3SNDREG")][S("YCOORD")] = {30, 19};
    e.FieldCounts[S("S3SNDREG")][S("ZGELAENDE")] = {26, 16};
    e.FieldCounts[S("S3SNDREG")][S("BOHRDATUM")] = {24, 15};
    e.FieldCounts[S("S3SNDREG")][S("ENDTEUFE")] = {30, 19};
    e.FieldCounts[S("S3SNDREG")][S("ZWECK")] = {24, 15};
    e.Tables[S("ABDBSEP3")].append({S("S3SNDDAT"), S("Schichtdaten"), 3, 300, 190, 190});
    e.Fields[S("S3SNDDAT")] = {S("PRJ_ID"), S("LOCID"), S("RECID"), S("TEUFE"), S("PETRO"), S("STRAT"), S("FARBE"), S("GENESE"), S("ZUSATZ"), S("BEMERKUNG")};
    e.FieldCounts[S("S3SNDDAT")][S("PRJ_ID")] = {300, 190};
    e.FieldCounts[S("S3SNDDAT")][S("LOCID")] = {300, 190};
    e.FieldCounts[S("S3SNDDAT")][S("RECID")] = {300, 190};
    e.FieldCounts[S("S3SNDDAT")][S("TEUFE")] = {300, 190};
    e.FieldCounts[S("S3SNDDAT")][S("PETRO")] = {300, 190};
    e.FieldCounts[S("S3SNDDAT")][S("STRAT")] = {300, 190};
    e.FieldCounts[S("S3SNDDAT")][S("FARBE")] = {246, 155};
    e.FieldCounts[S("S3SNDDAT")][S("GENESE")] = {199, 126};
    e.FieldCounts[S("S3SNDDAT")][S("ZUSATZ")] = {104, 74};
    e.FieldCounts[S("S3SNDDAT")][S("BEMERKUNG")] = {14, 9};
    e.Tables[S("ABDBSEP3")].append({S("S3DOKU"), S("Dokumente"), 33, 30, 19, 19});
    e.Fields[S("S3DOKU")] = {S("ADC_ID"), S("PRJ_ID"), S("LOCID"), S("ADC_NAME"), S("ADC_TYPE"), S("ADC_SIZE")};
    e.FieldCounts[S("S3DOKU")][S("ADC_ID")] = {30, 19};
    e.FieldCounts[S("S3DOKU")][S("PRJ_ID")] = {30, 19};
    e.FieldCounts[S("S3DOKU")][S("LOCID")] = {30, 19};
    e.FieldCounts[S("S3DOKU")][S("ADC_NAME")] = {30, 19};
    e.FieldCounts[S("S3DOKU")][S("ADC_TYPE")] = {30, 19};
    e.FieldCounts[S("S3DOKU")][S("ADC_SIZE")] = {30, 19};
    e.Tables[S("GWMESS")].append({S("GWSTAMM"), S("Stammdaten Messstelle"), 1, 8, 4, 4});
    e.Fields[S("GWSTAMM")] = {S("PRJ_ID"), S("LOCID"), S("MSTNAME"), S("FILTEROK"), S("QUAREXGUID")};
    e.FieldCounts[S("GWSTAMM")][S("PRJ_ID")] = {8, 4};
    e.FieldCounts[S("GWSTAMM")][S("LOCID")] = {8, 4};
    e.FieldCounts[S("GWSTAMM")][S("MSTNAME")] = {8, 4};
    e.FieldCounts[S("GWSTAMM")][S("FILTEROK")] = {6, 3};
    e.FieldCounts[S("GWSTAMM")][S("QUAREXGUID")] = {6, 2};
    e.Tables[S("GWMESS")].append({S("GWAUSBAU"), S("Ausbau"), 3, 24, 12, 12});
    e.Fields[S("GWAUSBAU")] = {S("PRJ_ID"), S("LOCID"), S("RECID"), S("VON"), S("BIS"), S("AUSBAU"), S("QUAREXGUID")};
    e.FieldCounts[S("GWAUSBAU")][S("PRJ_ID")] = {24, 12};
    e.FieldCounts[S("GWAUSBAU")][S("LOCID")] = {24, 12};
    e.FieldCounts[S("GWAUSBAU")][S("RECID")] = {24, 12};
    e.FieldCounts[S("GWAUSBAU")][S("VON")] = {24, 12};
    e.FieldCounts[S("GWAUSBAU")][S("BIS")] = {24, 12};
    e.FieldCounts[S("GWAUSBAU")][S("AUSBAU")] = {24, 12};
    e.FieldCounts[S("GWAUSBAU")][S("QUAREXGUID")] = {16, 8};
    e.Tables[S("PEGEL")].append({S("PGSTAMM"), S("Stammdaten Pegel"), 1, 6, 6, 6});
    e.Fields[S("PGSTAMM")] = {S("PRJ_ID"), S("LOCID"), S("PGNAME"), S("GEWAESSER"), S("QUAREXGUID")};
    e.FieldCounts[S("PGSTAMM")][S("PRJ_ID")] = {6, 6};
    e.FieldCounts[S("PGSTAMM")][S("LOCID")] = {6, 6};
    e.FieldCounts[S("PGSTAMM")][S("PGNAME")] = {6, 6};
    e.FieldCounts[S("PGSTAMM")][S("GEWAESSER")] = {6, 6};
    e.FieldCounts[S("PGSTAMM")][S("QUAREXGUID")] = {0, 0};
    return e;
}
