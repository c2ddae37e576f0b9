#include "generaldb/DataLayerSequence.h"
#include "generaldb/TableStructureSpec.h"

#include "common/StringList.h"
#include "generaldb/GeneralDB.h"
#include "objects/Collection_BasicObjects.h"
#include "objects/FieldTypes.h"
#include "objects/Obj_BasicObj.h"
#include "objects/Obj_TableStructure.h"

#include <QDateTime>

#include <functional>
#include <initializer_list>
#include <memory>

namespace gdbtest {

namespace {

QString S(const char* AText) { return QString::fromUtf8(AText); }

// The measurement table as it first is (identity with an index, a name with a
// unique index, a real), as it grows (a small integer, a date, a time stamp,
// a memo) and what a later ALTER adds (a short text and a picture).
constexpr TFieldSpec kIdent{"IDENT", u'N', 10, 0, 1};
constexpr TFieldSpec kName{"NAME", u'C', 40, 0, 3};
constexpr TFieldSpec kWert{"WERT", u'N', 8, 2, 0};
constexpr TFieldSpec kAnz{"ANZ", u'N', 4, 0, 0};
constexpr TFieldSpec kDatum{"DATUM", u'D', 0, 0, 0};
constexpr TFieldSpec kZeit{"ZEIT", u'S', 0, 0, 0};
constexpr TFieldSpec kNotiz{"NOTIZ", u'M', 0, 0, 0};
constexpr TFieldSpec kKlasse{"KLASSE", u'C', 10, 0, 0};
constexpr TFieldSpec kBild{"BILD", u'B', 0, 0, 0};

// The rows of a statement, columns joined by ";".
QStringList ListOf(TGeneralDB& ADB, const QString& AStatement)
{
    TStringList list;
    ADB.FIELD_GetList(AStatement, S(";"), &list);
    return list.ToStringList();
}

// The bulk table's names, padded so that an index page holds few of them,
// and the place in the name order of the row inserted i-th.
constexpr int kSeriesRows = 150;
QString SeriesName(int APlace) { return S("Serie %1 ").arg(APlace, 3, 10, QLatin1Char('0')) + QString(28, QLatin1Char('x')); }
int SeriesPlace(int AInsertIndex) { return (AInsertIndex * 37) % kSeriesRows; }

QStringList Columns(TGeneralDB& ADB, const QString& ATable)
{
    TStringList list;
    ADB.TABLE_GetFields(ATable, &list);
    return list.ToStringList();
}

TStringList* Lines(TStringList& AList, const QStringList& ALines)
{
    AList.Clear();
    AList.AddStrings(ALines);
    return &AList;
}

// A memo longer than a text column may be, so it goes to long-value pages.
QString LongNote() { return QString(S("Schicht %1; ")).repeated(40).arg(S("Ton")); }

// Runs AWrite, which the table's indexes or column types must refuse or accept.
void Attempt(QStringList& AChecks, const char* AWhat, const std::function<void()>& AWrite)
{
    bool refused = false;
    try {
        AWrite();
    } catch (const EGeneralDBError&) {
        refused = true;
    }
    AChecks << S(AWhat) + (refused ? S(": refused") : S(": accepted"));
}

QString KindName(TFieldType AType)
{
    switch (AType) {
    case ftSmallint: return S("Smallint");
    case ftInteger: return S("Integer");
    case ftLargeint: return S("Largeint");
    case ftFloat: return S("Float");
    case ftDateTime: return S("DateTime");
    case ftWideString: return S("WideString");
    case ftWideMemo: return S("WideMemo");
    case ftBlob: return S("Blob");
    case ftBoolean: return S("Boolean");
    default: return QString::number(static_cast<int>(AType));
    }
}

// One text form for a value, whatever the engine handed back.
QString ValueText(const Variant& AValue)
{
    if (AValue.isNull())
        return S("<null>");
    switch (AValue.typeId()) {
    case QMetaType::QDateTime:
        return AValue.toDateTime().toString(S("yyyy-MM-dd HH:mm:ss"));
    case QMetaType::QDate:
        return AValue.toDate().toString(S("yyyy-MM-dd")) + S(" 00:00:00");
    case QMetaType::Double:
    case QMetaType::Float:
        return QString::number(AValue.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QMetaType::QByteArray:
        return S("0x") + QString::fromLatin1(AValue.toByteArray().toHex());
    default:
        return AValue.toString();
    }
}

}  // namespace

void PrintTo(const TSequenceOutcome& AOutcome, std::ostream* AOut)
{
    const auto list = [AOut](const char* AName, const QStringList& AList) {
        *AOut << "\n  " << AName << ": {" << AList.join(QStringLiteral(" | ")).toStdString() << '}';
    };
    *AOut << "\n  ExistedBefore: " << AOutcome.ExistedBefore;
    list("ColumnsCreated", AOutcome.ColumnsCreated);
    list("ColumnsPrepared", AOutcome.ColumnsPrepared);
    list("ColumnsAltered", AOutcome.ColumnsAltered);
    list("IndexChecks", AOutcome.IndexChecks);
    list("TypeChecks", AOutcome.TypeChecks);
    list("Identities", AOutcome.Identities);
    list("Counts", AOutcome.Counts);
    list("LastNotes", AOutcome.LastNotes);
    list("Series", AOutcome.Series);
    list("ColumnsDropped", AOutcome.ColumnsDropped);
    list("SourceColumns", AOutcome.SourceColumns);
    *AOut << "\n  SourceGoneBeforeReopen: " << AOutcome.SourceGoneBeforeReopen;
    list("TablesAfterReopen", AOutcome.TablesAfterReopen);
    list("Types", AOutcome.Types);
    list("Rows", AOutcome.Rows);
    *AOut << "\n  LastIdentAfterReopen: " << AOutcome.LastIdentAfterReopen;
    list("SeriesAfterReopen", AOutcome.SeriesAfterReopen);
    *AOut << '\n';
}

TSequenceOutcome RunDataLayerSequence(const QString& AConnection,
                                      const std::function<void(const QString&)>& ABeforeStatement)
{
    TSequenceOutcome out;
    const QString table = kSequenceTable;
    const auto first = Structure(table, {kIdent, kName, kWert});
    const auto grown = Structure(table, {kIdent, kName, kWert, kAnz, kDatum, kZeit, kNotiz});
    const auto altered = Structure(table, {kIdent, kName, kWert, kAnz, kDatum, kZeit, kNotiz, kKlasse, kBild});
    const auto source = Structure(kSequenceSource, {{"NR", u'N', 10, 0, 1}, {"TXT", u'C', 20, 0, 0}});

    TGeneralDB db;
    if (ABeforeStatement)
        db.ADOConnection()->OnTrace = [&ABeforeStatement](const TADOStatementTrace& ATrace) {
            ABeforeStatement(ATrace.EngineText);
        };
    db.DBOpen(AConnection);

    // Structure: create with indexes, extend, alter; a second CREATE is swallowed.
    out.ExistedBefore = db.TABLE_Exist(table);
    db.TABLE_PrepareTable(table, first.get());
    out.ColumnsCreated = Columns(db, table);
    db.TABLE_PrepareTable(table, grown.get());
    out.ColumnsPrepared = Columns(db, table);
    db.TABLE_AlterTable(table, altered.get());
    db.TABLE_CreateTable(table, first.get());
    out.ColumnsAltered = Columns(db, table);
    db.TABLE_CreateTable(kSequenceSource, source.get());

    // Every insert operation. The collection numbers from the empty table.
    // The picture column takes no value from a data object: its "B" property
    // is a Yes/No value, which no picture column stores alike everywhere.
    const auto withoutPicture = Structure(table, {kIdent, kName, kWert, kAnz, kDatum, kZeit, kNotiz, kKlasse});
    const struct {
        const char* Name;
        const char* Wert;
        const char* Anz;
        const char* Datum;
        const char* Zeit;
    } objects[] = {
        {"c", "1.25", "3", "01.02.2015", "01.02.2015 13:05:09:000"},
        {"a", "-2.5", "-7", "29.02.2016", "31.12.1999 23:59:59:000"},
        {"b", "1000000.5", "32767", "30.12.1899", "01.01.2000 00:00:00:000"},
    };
    TCollection_BasicObjects objectsToInsert(S("Messungen"));
    for (const auto& o : objects) {
        auto* object = new TKUO_BasicObj(table, withoutPicture->Structure());
        object->SetPropertyByName(S("NAME"), S(o.Name));
        object->SetPropertyByName(S("WERT"), S(o.Wert));
        object->SetPropertyByName(S("ANZ"), S(o.Anz));
        object->SetPropertyByName(S("DATUM"), S(o.Datum));
        object->SetPropertyByName(S("ZEIT"), S(o.Zeit));
        object->SetPropertyByName(S("NOTIZ"), LongNote());
        object->SetPropertyByName(S("KLASSE"), S("obj"));
        objectsToInsert.Insert(object);
    }
    db.QUERY_InsertObjectCollection(table, &objectsToInsert);
    for (int i = 0; i < objectsToInsert.Count(); ++i)
        out.Identities << S("collection ") + objectsToInsert.At(i)->GetPropertyByName(S("IDENT"));

    TStringList lines;
    db.TABLE_InsertCSV(table, Lines(lines, {S("IDENT;NAME;WERT;ANZ;DATUM;KLASSE"), S("10 ; csv ; 3.5 ; 12 ; 2016-03-04 ; csv"),
                                            S("11;Grün;0;0;2016-03-05 12:30:00;csv"),
                                            S("13;weg;1;1;2016-03-06;csv")}));
    db.QUERY_InsertValueList(table, Lines(lines, {S("12"), S("werte"), S("0.125"), S("5"), S("2017-01-02"),
                                                  S("2017-01-02 03:04:05"), S("Zeile 1\nZeile 2"), S("liste"), QString()}));

    TKUO_BasicObj single(table, withoutPicture->Structure());
    single.SetPropertyByName(S("IDENT"), S("20"));
    single.SetPropertyByName(S("NAME"), S("zwanzig"));
    single.SetPropertyByName(S("NOTIZ"), S("eins\nzwei"));
    db.QUERY_InsertObject(table, &single, false);
    out.Identities << S("own ") + single.GetPropertyByName(S("IDENT"));

    // A row without an identity: the next one still follows the highest.
    db.QUERY_ExecSQL(S("INSERT INTO ") + table + S(" (NAME, KLASSE) VALUES ('ohne', 'sql')"));
    out.Identities << S("last %1").arg(db.TABLE_GetLastIdent(table, S("IDENT")));
    single.SetPropertyByName(S("NAME"), S("einundzwanzig"));
    single.SetPropertyByName(S("NOTIZ"), S("drei\nvier"));
    db.QUERY_InsertObject(table, &single, true);
    out.Identities << S("new ") + single.GetPropertyByName(S("IDENT"));
    TStringList notes;
    db.FIELD_GetLast(table, S("IDENT"), S("NOTIZ"), &notes);
    out.LastNotes = notes.ToStringList();

    // A row of another query, with a constant column.
    db.QUERY_ExecSQL(S("INSERT INTO ") + kSequenceSource + S(" (NR, TXT) VALUES (30, 'kopie')"));
    {
        TADOQuery from(db.ADOConnection());
        from.SQL().SetText(S("SELECT NR, TXT FROM ") + kSequenceSource);
        from.Open();
        db.QUERY_InsertQueryConfig(table, S("IDENT,NAME"), S(":?,:?"), Lines(lines, {S("KLASSE = 'kopiert'")}), &from);
        from.Close();
    }
    out.Identities << S("last %1").arg(db.TABLE_GetLastIdent(table, S("IDENT")));

    // The unique index on NAME refuses a second "c" by every insert path; the
    // plain index on IDENT takes a second 12.
    Attempt(out.IndexChecks, "object with a taken name", [&] {
        TKUO_BasicObj twin(table, withoutPicture->Structure());
        twin.SetPropertyByName(S("NAME"), S("c"));
        db.QUERY_InsertObject(table, &twin, true);
    });
    Attempt(out.IndexChecks, "csv line with a taken name", [&] {
        db.TABLE_InsertCSV(table, Lines(lines, {S("IDENT;NAME"), S("40;b")}));
    });
    Attempt(out.IndexChecks, "value list with a taken identity", [&] {
        db.QUERY_InsertValueList(table, Lines(lines, {S("12"), S("zwölf"), S("1"), S("1"), S("2017-01-02"),
                                                      S("2017-01-02 00:00:00"), S("x"), S("liste"), QString()}));
    });
    out.Identities << S("last %1").arg(db.TABLE_GetLastIdent(table, S("IDENT")));

    // Values the columns cannot hold; whatever a database took goes again.
    Attempt(out.TypeChecks, "object with a Yes/No value for the picture", [&] {
        TKUO_BasicObj pictured(table, altered->Structure());
        pictured.SetPropertyByName(S("IDENT"), S("41"));
        pictured.SetPropertyByName(S("NAME"), S("bild"));
        pictured.SetPropertyByName(S("BILD"), S("true"));
        db.QUERY_InsertObject(table, &pictured, false);
    });
    Attempt(out.TypeChecks, "value list with a text for a number", [&] {
        db.QUERY_InsertValueList(table, Lines(lines, {S("42"), S("zahl"), S("keine Zahl"), S("1"), S("2017-01-02"),
                                                      S("2017-01-02 00:00:00"), S("x"), S("liste"), QString()}));
    });
    Attempt(out.TypeChecks, "csv line with a text longer than its column", [&] {
        db.TABLE_InsertCSV(table, Lines(lines, {S("IDENT;NAME"), S("43;") + QString(41, QLatin1Char('x'))}));
    });
    // A unique index takes any number of rows without a value.
    Attempt(out.IndexChecks, "two rows without a name", [&] {
        db.QUERY_ExecSQL(S("INSERT INTO ") + table + S(" (IDENT) VALUES (44)"));
        db.QUERY_ExecSQL(S("INSERT INTO ") + table + S(" (IDENT) VALUES (45)"));
    });
    db.TABLE_DeleteFrom(table, S("IDENT>=40"));

    // Changes to the rows.
    db.QUERY_UpdateValueList(table, Lines(lines, {S("ANZ=9"), S("KLASSE=geändert")}), S("IDENT=2"));
    db.QUERY_UpdateField(table, S("WERT"), S("7.75"), S("NAME"), S("werte"));
    db.FIELD_Update(table, S("KLASSE"), S("IDENT=10"), S("feld"));
    single.SetPropertyByName(S("ANZ"), S("21"));
    db.QUERY_SaveObject(table, &single);
    TKUO_BasicObj gone(table, withoutPicture->Structure());
    gone.SetPropertyByName(S("IDENT"), S("13"));
    db.QUERY_DeleteObject(table, &gone);
    Attempt(out.IndexChecks, "update to a taken name", [&] {
        db.QUERY_UpdateField(table, S("NAME"), S("a"), S("IDENT"), S("3"));
    });

    for (const char* value : {"c", "csv", "C", "nichts"})
        out.Counts << S("%1=%2").arg(S(value)).arg(db.QUERY_CountContent(table, S("NAME"), S(value)));

    // Enough rows for new data pages and split index pages, numbered by the
    // collection insert; the names go in out of their order.
    const auto series = Structure(kSequenceSeries, {kIdent, kName, kNotiz});
    db.TABLE_CreateTable(kSequenceSeries, series.get());
    TCollection_BasicObjects many(S("Serie"));
    for (int i = 0; i < kSeriesRows; ++i) {
        auto* object = new TKUO_BasicObj(kSequenceSeries, series->Structure());
        object->SetPropertyByName(S("NAME"), SeriesName(SeriesPlace(i)));
        object->SetPropertyByName(S("NOTIZ"), i % 10 == 0 ? LongNote() : S("kurz %1").arg(i));
        many.Insert(object);
    }
    db.QUERY_InsertObjectCollection(kSequenceSeries, &many);
    out.Series = ListOf(db, S("SELECT COUNT(*), MIN(IDENT), MAX(IDENT), MIN(NAME), MAX(NAME) FROM ") + kSequenceSeries);
    out.Series += ListOf(db, S("SELECT IDENT FROM ") + kSequenceSeries + S(" WHERE NAME='") + SeriesName(74) + S("'"));

    // Dropping columns and a table.
    TStringList drop;
    drop.Add(S("BILD"));
    drop.Add(S("KLASSE"));
    db.TABLE_DropFields(table, &drop);
    out.ColumnsDropped = Columns(db, table);
    TStringList indexed;
    indexed.Add(S("NR"));
    db.TABLE_DropFields(kSequenceSource, &indexed);
    out.SourceColumns = Columns(db, kSequenceSource);
    db.TABLE_DropTable(kSequenceSource);
    out.SourceGoneBeforeReopen = !db.TABLE_Exist(kSequenceSource);
    db.DBClose();

    // Everything again from the database itself.
    db.DBOpen(AConnection);
    for (const QString& t : {table, kSequenceSource})
        out.TablesAfterReopen << t + (db.TABLE_Exist(t) ? S("=true") : S("=false"));
    db.QUERY_Open(table, S("*"), QString(), S("IDENT, NAME"));
    TADOQuery* q = db.Query();
    for (int i = 0; i < q->FieldCount(); ++i)
        out.Types << q->Fields(i)->FieldName().toUpper() + S(":") + KindName(q->Fields(i)->DataType());
    while (!q->Eof()) {
        QStringList values;
        for (int i = 0; i < q->FieldCount(); ++i) {
            QString text = ValueText(q->Fields(i)->Value());
            if (text == LongNote())
                text = S("<long note>");
            values << text.replace(QLatin1Char('\n'), S("\\n"));
        }
        out.Rows << values.join(QLatin1Char('|'));
        q->Next();
    }
    db.QUERY_Close();
    out.LastIdentAfterReopen = db.TABLE_GetLastIdent(table, S("IDENT"));
    out.SeriesAfterReopen = ListOf(db, S("SELECT COUNT(*), MAX(IDENT) FROM ") + kSequenceSeries + S(" WHERE NOTIZ LIKE 'Schicht%'"));
    out.SeriesAfterReopen << QString::number(db.TABLE_GetLastIdent(kSequenceSeries, S("IDENT")));
    db.DBClose();
    return out;
}

TSequenceOutcome ExpectedSequenceOutcome(TSequenceDatabase ADatabase)
{
    TSequenceOutcome want;
    want.ExistedBefore = false;
    want.ColumnsCreated = {S("IDENT"), S("NAME"), S("WERT")};
    want.ColumnsPrepared = want.ColumnsCreated + QStringList{S("ANZ"), S("DATUM"), S("ZEIT"), S("NOTIZ")};
    want.ColumnsAltered = want.ColumnsPrepared + QStringList{S("KLASSE"), S("BILD")};
    want.IndexChecks = {S("object with a taken name: refused"), S("csv line with a taken name: refused"),
                        S("value list with a taken identity: accepted"), S("two rows without a name: accepted"),
                        S("update to a taken name: refused")};
    // The refused object had taken 31 before its insert failed; nothing holds it.
    // SQLite keeps any value in any column (its columns have affinities, not
    // types); Access and PostgreSQL refuse what does not fit.
    const char* fits = ADatabase == TSequenceDatabase::SQLite ? ": accepted" : ": refused";
    want.TypeChecks = {S("object with a Yes/No value for the picture") + S(fits),
                       S("value list with a text for a number") + S(fits),
                       S("csv line with a text longer than its column") + S(fits)};
    want.Identities = {S("collection 1"), S("collection 2"), S("collection 3"), S("own 20"), S("last 20"),
                       S("new 21"),       S("last 30"),      S("last 30")};
    // Access compares text without regard to letter case (as the PostgreSQL
    // demo's citext columns do); SQLite and PostgreSQL's VARCHAR do not.
    want.Counts = {S("c=1"), S("csv=1"), S(ADatabase == TSequenceDatabase::Access ? "C=1" : "C=0"), S("nichts=0")};
    want.LastNotes = {S("drei"), S("vier")};
    want.ColumnsDropped = want.ColumnsPrepared;
    // A column in an index cannot be dropped in SQLite and Access (the error
    // is swallowed, the column stays); PostgreSQL drops its index with it.
    want.SourceColumns = {S("NR"), S("TXT")};
    if (ADatabase == TSequenceDatabase::PostgreSQL)
        want.SourceColumns = {S("txt")};
    want.SourceGoneBeforeReopen = true;
    want.TablesAfterReopen = {S("Messung=true"), S("Quelle=false")};
    want.Types = {S("IDENT:Integer"),   S("NAME:WideString"), S("WERT:Float"),    S("ANZ:Smallint"),
                  S("DATUM:DateTime"), S("ZEIT:DateTime"),   S("NOTIZ:WideMemo")};
    // Empty number and date properties of a data object go in as 0 and as
    // day 0 (30.12.1899), the typed values of their empty texts.
    want.Rows = {
        S("1|c|1.25|3|2015-02-01 00:00:00|2015-02-01 13:05:09|<long note>"),
        S("2|a|-2.5|9|2016-02-29 00:00:00|1999-12-31 23:59:59|<long note>"),
        S("3|b|1000000.5|32767|1899-12-30 00:00:00|2000-01-01 00:00:00|<long note>"),
        S("10|csv|3.5|12|2016-03-04 00:00:00|<null>|<null>"),
        S("11|Grün|0|0|2016-03-05 12:30:00|<null>|<null>"),
        S("12|werte|7.75|5|2017-01-02 00:00:00|2017-01-02 03:04:05|Zeile 1\\nZeile 2"),
        S("12|zwölf|1|1|2017-01-02 00:00:00|2017-01-02 00:00:00|x"),
        S("20|zwanzig|0|0|1899-12-30 00:00:00|1899-12-30 00:00:00|eins\\nzwei"),
        S("21|einundzwanzig|0|21|1899-12-30 00:00:00|1899-12-30 00:00:00|drei\\nvier"),
        S("30|kopie|<null>|<null>|<null>|<null>|<null>"),
    };
    // The row without an identity: SQLite and Access sort NULL first,
    // PostgreSQL last.
    const QString withoutIdent = S("<null>|ohne|<null>|<null>|<null>|<null>|<null>");
    if (ADatabase == TSequenceDatabase::PostgreSQL)
        want.Rows.append(withoutIdent);
    else
        want.Rows.prepend(withoutIdent);
    want.LastIdentAfterReopen = 30;
    int identOf74 = 0;
    for (int i = 0; i < kSeriesRows; ++i)
        if (SeriesPlace(i) == 74)
            identOf74 = i + 1;
    want.Series = {S("150;1;150;") + SeriesName(0) + S(";") + SeriesName(149), QString::number(identOf74)};
    // Every tenth row has the long note, the first of them identity 1.
    want.SeriesAfterReopen = {S("15;141"), S("150")};
    if (ADatabase == TSequenceDatabase::PostgreSQL) {
        // PostgreSQL folds the unquoted names of CREATE and ALTER TABLE to
        // lower case; the layer finds them in any case.
        for (QStringList* columns : {&want.ColumnsCreated, &want.ColumnsPrepared, &want.ColumnsAltered, &want.ColumnsDropped})
            for (QString& column : *columns)
                column = column.toLower();
        // A memo is a citext there, as every text column of the demo: the
        // server does not tell it from a short text.
        want.Types.last() = S("NOTIZ:WideString");
    }
    return want;
}

}  // namespace gdbtest
