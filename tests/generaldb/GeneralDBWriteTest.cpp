// TGeneralDB row writes: statement lines and bound values as they reach the
// engine, identities, CSV import, counts, and filling a list view.
#include "GeneralDBTestSupport.h"

#include "common/ListViewIntf.h"
#include "common/StringList.h"
#include "objects/Collection_BasicObjects.h"
#include "objects/Obj_BasicObj.h"
#include "objects/Obj_Properties.h"
#include "objects/Obj_TableStructure.h"

#include <gtest/gtest.h>

#include <QDateTime>

using namespace gdbtest;

namespace {

// IDENT takes the option AIdentOpt: with 1 it is the identity that object writes allocate and key
// on; with 0 the object has no identity field, and insert, save and delete send nothing.
std::unique_ptr<TDBO_TableStructureEntries> ErgebnisFields(int AIdentOpt = 1)
{
    auto fields = std::make_unique<TDBO_TableStructureEntries>();
    fields->Insert(TDBO_TableStructureField::CreateSimple(QStringLiteral("IDENT"), u'N', 10, 0, AIdentOpt));
    fields->Insert(TDBO_TableStructureField::CreateSimple(QStringLiteral("Ergebnis"), u'C', 255, 0, 0));
    fields->Insert(TDBO_TableStructureField::CreateSimple(QStringLiteral("Anzahl"), u'N', 10, 0, 0));
    fields->Insert(TDBO_TableStructureField::CreateSimple(QStringLiteral("Datum"), u'D', 0, 0, 0));
    return fields;
}

// Creates the Ergebnis table untraced and clears the trace, so each test sees only its own
// statements.
struct TErgebnisDB : TOpenDB {
    TErgebnisDB()
    {
        Exec(QStringLiteral("CREATE TABLE Ergebnis (IDENT INTEGER, Ergebnis VARCHAR(255), Anzahl INTEGER, Datum DATE)"));
        Trace->Clear();
    }
    // Walks the traces from the newest back and returns the latest one of the given kind.
    const TADOStatementTrace& Last(TADOTraceKind AKind) const
    {
        for (auto it = Trace->Traces.crbegin(); it != Trace->Traces.crend(); ++it)
            if (it->Kind == AKind)
                return *it;
        // A static empty trace keeps the returned reference valid after ADD_FAILURE, which records
        // the failure without ending the test.
        static const TADOStatementTrace none;
        ADD_FAILURE() << "no statement of that kind";
        return none;
    }
};

// Refills the reused list with the given lines and returns its address, so it can be passed
// straight to the calls.
TStringList* Lines(TStringList& AList, const QStringList& ALines)
{
    AList.Clear();
    AList.AddStrings(ALines);
    return &AList;
}

}  // namespace

TEST(GeneralDBWrites, DeleteFrom)
{
    TErgebnisDB db;
    db.Exec(QStringLiteral("INSERT INTO Ergebnis (IDENT) VALUES (1),(2),(3)"));
    db.DB.TABLE_DeleteFrom(QStringLiteral("Ergebnis"), QStringLiteral("IDENT=2"));
    // The condition goes on its own line after WHERE; with an empty condition no WHERE is added
    // and every row is deleted.
    EXPECT_EQ(db.Last(TADOTraceKind::Execute).CommandText, QStringLiteral("DELETE FROM Ergebnis\n WHERE IDENT=2"));
    EXPECT_EQ(db.Rows(QStringLiteral("SELECT IDENT FROM Ergebnis")), (QStringList{"1", "3"}));
    db.DB.TABLE_DeleteFrom(QStringLiteral("Ergebnis"), QString());
    EXPECT_EQ(db.Last(TADOTraceKind::Execute).CommandText, QStringLiteral("DELETE FROM Ergebnis"));
    EXPECT_TRUE(db.Rows(QStringLiteral("SELECT IDENT FROM Ergebnis")).isEmpty());
    // An unknown table raises EGeneralDBError instead of being skipped.
    EXPECT_THROW(db.DB.TABLE_DeleteFrom(QStringLiteral("Nirgends"), QString()), EGeneralDBError);
}

TEST(GeneralDBWrites, LastIdent)
{
    TErgebnisDB db;
    // An empty table yields 0, read from a descending SELECT of the identity column.
    EXPECT_EQ(db.DB.TABLE_GetLastIdent(QStringLiteral("Ergebnis"), QStringLiteral("IDENT")), 0);
    EXPECT_EQ(db.Last(TADOTraceKind::Open).CommandText,
              QStringLiteral("SELECT IDENT\n FROM Ergebnis\n ORDER BY IDENT DESC"));
    db.Exec(QStringLiteral("INSERT INTO Ergebnis (IDENT) VALUES (3),(7),(5)"));
    // The first row in descending order is the highest, 7, whatever the insertion order 3, 7, 5.
    EXPECT_EQ(db.DB.TABLE_GetLastIdent(QStringLiteral("Ergebnis"), QStringLiteral("IDENT")), 7);
    // A row without an identity hands out nothing.
    db.Exec(QStringLiteral("INSERT INTO Ergebnis (IDENT) VALUES (NULL)"));
    // SQLite sorts NULL lowest, so descending order still puts 7 first.
    EXPECT_EQ(db.DB.TABLE_GetLastIdent(QStringLiteral("Ergebnis"), QStringLiteral("IDENT")), 7);
    EXPECT_THROW(db.DB.TABLE_GetLastIdent(QStringLiteral("Nirgends"), QStringLiteral("IDENT")), EGeneralDBError);
}

TEST(GeneralDBWrites, InsertObjectAllocatesTheNextIdentityAndBindsTypedValues)
{
    TErgebnisDB db;
    db.Exec(QStringLiteral("INSERT INTO Ergebnis (IDENT) VALUES (3),(7),(5)"));
    const auto fields = ErgebnisFields();
    TKUO_BasicObj object(QStringLiteral("Ergebnis"), fields.get());
    object.SetPropertyByName(QStringLiteral("Ergebnis"), QStringLiteral("it's: fine"));
    object.SetPropertyByName(QStringLiteral("Anzahl"), QStringLiteral("42"));
    // The values are set as texts; the insert binds them by field type, as the typed parameters
    // below show.
    object.SetPropertyByName(QStringLiteral("Datum"), QStringLiteral("01.02.2015"));
    // A result open in the main query is left alone by object writes.
    db.DB.QUERY_Open(QStringLiteral("SELECT IDENT FROM Ergebnis ORDER BY IDENT"));
    // With true the next identity is taken: the highest is 7, so the object gets 8 written back
    // into its IDENT.
    db.DB.QUERY_InsertObject(QStringLiteral("Ergebnis"), &object, true);
    EXPECT_EQ(object.GetPropertyByName(QStringLiteral("IDENT")), QStringLiteral("8"));
    const TADOStatementTrace& insert = db.Last(TADOTraceKind::Execute);
    EXPECT_EQ(insert.CommandText,
              QStringLiteral("INSERT INTO Ergebnis\n(IDENT, Ergebnis, Anzahl, Datum)\nVALUES \n(:?, :?, :?, :?)"));
    ASSERT_EQ(insert.Params.size(), 4);
    // IDENT and Anzahl are bound as integers and Datum as QDateTime, so the engine stores Anzahl
    // with type integer and the date as 2015-02-01 00:00:00; the apostrophe and colon in the text
    // survive because the value is bound, not inlined.
    EXPECT_EQ(insert.Params[0], Variant(8));
    EXPECT_EQ(insert.Params[2], Variant(42));
    EXPECT_EQ(insert.Params[3].typeId(), QMetaType::QDateTime);
    EXPECT_EQ(db.Rows(QStringLiteral("SELECT IDENT, Ergebnis, Anzahl, typeof(Anzahl), CAST(Datum AS TEXT) FROM Ergebnis "
                                     "WHERE IDENT=8")),
              QStringList{"8|it's: fine|42|integer|2015-02-01 00:00:00"});
    // The main query still holds its three rows, so the insert ran through another statement.
    EXPECT_TRUE(db.DB.Query()->Active());
    EXPECT_EQ(db.DB.Query()->RecordCount(), 3);

    // Without a new identity the object's own one is written.
    object.SetPropertyByName(QStringLiteral("IDENT"), QStringLiteral("20"));
    // With false no identity is allocated; IDENT 20 is written and is then the highest.
    db.DB.QUERY_InsertObject(QStringLiteral("Ergebnis"), &object, false);
    EXPECT_EQ(db.DB.TABLE_GetLastIdent(QStringLiteral("Ergebnis"), QStringLiteral("IDENT")), 20);
}

TEST(GeneralDBWrites, ObjectWithoutIdentityFieldIsNeitherInsertedSavedNorDeleted)
{
    TErgebnisDB db;
    const auto fields = ErgebnisFields(0);
    TKUO_BasicObj object(QStringLiteral("Ergebnis"), fields.get());
    db.DB.QUERY_InsertObject(QStringLiteral("Ergebnis"), &object, true);
    db.DB.QUERY_SaveObject(QStringLiteral("Ergebnis"), &object);
    db.DB.QUERY_DeleteObject(QStringLiteral("Ergebnis"), &object);
    // Not one statement of any kind was traced, not even the identity lookup, and IDENT stays
    // empty.
    EXPECT_TRUE(db.Trace->Traces.isEmpty());
    EXPECT_EQ(object.GetPropertyByName(QStringLiteral("IDENT")), QString());
}

TEST(GeneralDBWrites, InsertCollectionNumbersInCollectionOrder)
{
    TErgebnisDB db;
    const auto fields = ErgebnisFields();
    TCollection_BasicObjects collection(QStringLiteral("Ergebnisse"));
    for (const char* text : {"c", "a", "b"}) {
        auto* object = new TKUO_BasicObj(QStringLiteral("Ergebnis"), fields.get());
        object->SetPropertyByName(QStringLiteral("Ergebnis"), QString::fromUtf8(text));
        collection.Insert(object);
    }
    // The table is empty, so numbering starts after 0 and follows the collection's order c, a, b,
    // not the order of their texts.
    db.DB.QUERY_InsertObjectCollection(QStringLiteral("Ergebnis"), &collection);
    EXPECT_EQ(db.Rows(QStringLiteral("SELECT IDENT, Ergebnis FROM Ergebnis ORDER BY IDENT")),
              (QStringList{"1|c", "2|a", "3|b"}));
    // Each object gets its identity written back; the third one holds 3.
    EXPECT_EQ(collection.At(2)->GetPropertyByName(QStringLiteral("IDENT")), QStringLiteral("3"));
}

TEST(GeneralDBWrites, SaveAndDeleteObject)
{
    TErgebnisDB db;
    db.Exec(QStringLiteral("INSERT INTO Ergebnis VALUES (4, 'alt', 1, NULL), (5, 'bleibt', 2, NULL)"));
    const auto fields = ErgebnisFields();
    TKUO_BasicObj object(QStringLiteral("Ergebnis"), fields.get());
    object.SetPropertyByName(QStringLiteral("IDENT"), QStringLiteral("4"));
    object.SetPropertyByName(QStringLiteral("Ergebnis"), QStringLiteral("neu"));
    object.SetPropertyByName(QStringLiteral("Anzahl"), QStringLiteral("9"));
    object.SetPropertyByName(QStringLiteral("Datum"), QStringLiteral("01.02.2015"));
    db.DB.QUERY_SaveObject(QStringLiteral("Ergebnis"), &object);
    // The update sets every field, IDENT included, through bound marks, and keys on the object's
    // IDENT inlined as 4.
    EXPECT_EQ(db.Last(TADOTraceKind::Execute).CommandText,
              QStringLiteral("UPDATE Ergebnis SET \nIDENT=:?, Ergebnis=:?, Anzahl=:?, Datum=:?\n WHERE IDENT=4"));
    // Row 5 is untouched, so only the keyed row changed.
    EXPECT_EQ(db.Rows(QStringLiteral("SELECT IDENT, Ergebnis, Anzahl, CAST(Datum AS TEXT) FROM Ergebnis ORDER BY IDENT")),
              (QStringList{"4|neu|9|2015-02-01 00:00:00", "5|bleibt|2|<null>"}));
    db.DB.QUERY_DeleteObject(QStringLiteral("Ergebnis"), &object);
    // The delete also keys on the inlined IDENT.
    EXPECT_EQ(db.Last(TADOTraceKind::Execute).CommandText, QStringLiteral("DELETE FROM Ergebnis\n WHERE IDENT=4"));
    EXPECT_EQ(db.Rows(QStringLiteral("SELECT IDENT FROM Ergebnis")), QStringList{"5"});
}

TEST(GeneralDBWrites, InsertCSV)
{
    TErgebnisDB db;
    TStringList csv;
    // The header line names the columns, split at ';' and trimmed; each later line is split the
    // same way, and its pieces are trimmed and bound to :P0, :P1, :P2.
    db.DB.TABLE_InsertCSV(QStringLiteral("Ergebnis"), Lines(csv, {"IDENT; Ergebnis ;Anzahl", "1;a;10", " 2 ; b ",
                                                                  "3;;30", "", "5;e;50"}));
    // The insert statement stays in the main query after the import. An empty piece, as in 3;;30,
    // is stored as empty text, and an empty line still inserts a row of NULLs.
    EXPECT_EQ(db.DB.Query()->SQL().Lines(),
              (QStringList{"INSERT INTO Ergebnis", "(IDENT,Ergebnis,Anzahl)", "VALUES (:P0,:P1,:P2)"}));
    // A short line leaves its missing columns NULL (not the previous line's values).
    EXPECT_EQ(db.Rows(QStringLiteral("SELECT IDENT, Ergebnis, Anzahl FROM Ergebnis ORDER BY rowid")),
              (QStringList{"1|a|10", "2|b|<null>", "3||30", "<null>|<null>|<null>", "5|e|50"}));

    // Only a header: the statement is set up, nothing is inserted.
    db.Exec(QStringLiteral("DELETE FROM Ergebnis"));
    db.Trace->Clear();
    // The header need not match the table: only the statement is built, and no trace shows that it
    // was prepared or run.
    db.DB.TABLE_InsertCSV(QStringLiteral("Ergebnis"), Lines(csv, {"Name;Wert"}));
    EXPECT_EQ(db.DB.Query()->SQL().Lines(), (QStringList{"INSERT INTO Ergebnis", "(Name,Wert)", "VALUES (:P0,:P1)"}));
    EXPECT_TRUE(db.Trace->Traces.isEmpty());

    // An empty first line: nothing at all.
    db.DB.QUERY_Close();
    // An empty first line builds no statement, leaving the main query's SQL empty, and nothing is
    // sent.
    db.DB.TABLE_InsertCSV(QStringLiteral("Ergebnis"), Lines(csv, {"", "1;a"}));
    EXPECT_EQ(db.DB.Query()->SQL().Count(), 0);
    EXPECT_TRUE(db.Trace->Traces.isEmpty());
    // An empty list likewise sends nothing.
    db.DB.TABLE_InsertCSV(QStringLiteral("Ergebnis"), Lines(csv, {}));
    EXPECT_TRUE(db.Trace->Traces.isEmpty());
}

TEST(GeneralDBWrites, InsertCSVStopsAtALineWithTooManyPieces)
{
    TErgebnisDB db;
    TStringList csv;
    try {
        // The third line has three pieces for two parameters; the error names Parameterindex 2,
        // the first piece past :P1.
        db.DB.TABLE_InsertCSV(QStringLiteral("Ergebnis"), Lines(csv, {"IDENT;Ergebnis", "1;a", "2;b;surplus", "3;c"}));
        FAIL() << "no error";
    } catch (const EGeneralDBError& error) {
        EXPECT_TRUE(error.Message().contains(QStringLiteral("Parameterindex 2")));
    }
    // The row inserted before the bad line stays, and the line after it is never reached.
    EXPECT_EQ(db.Rows(QStringLiteral("SELECT IDENT, Ergebnis FROM Ergebnis")), QStringList{"1|a"});
}

TEST(GeneralDBWrites, ValueListInsertAndUpdates)
{
    TErgebnisDB db;
    TStringList values;
    // Without a column list the values fill the table's columns in order, each bound as text to
    // its own :? mark.
    db.DB.QUERY_InsertValueList(QStringLiteral("Ergebnis"), Lines(values, {"4", "x", "3", "2015-02-01 00:00:00"}));
    const TADOStatementTrace& insert = db.Last(TADOTraceKind::Execute);
    EXPECT_EQ(insert.CommandText, QStringLiteral("INSERT INTO Ergebnis\nVALUES (:?,:?,:?,:?)"));
    EXPECT_EQ(insert.Params.value(1), Variant(QStringLiteral("x")));

    // Each line is name=value; the names go into the SET list with a mark, and the values are
    // bound as texts, so Anzahl gets the text 3.
    db.DB.QUERY_UpdateValueList(QStringLiteral("Ergebnis"), Lines(values, {"Ergebnis=rot", "Anzahl=3"}),
                                QStringLiteral("IDENT=4"));
    const TADOStatementTrace& update = db.Last(TADOTraceKind::Execute);
    EXPECT_EQ(update.CommandText, QStringLiteral("UPDATE Ergebnis SET \nErgebnis=:?,Anzahl=:?\n WHERE IDENT=4"));
    EXPECT_EQ(update.Params, (QList<Variant>{QStringLiteral("rot"), QStringLiteral("3")}));
    EXPECT_EQ(db.Rows(QStringLiteral("SELECT IDENT, Ergebnis, Anzahl FROM Ergebnis")), QStringList{"4|rot|3"});

    // The single-text form splits lines at CR LF and each line at its first '=', so the value
    // keeps the later '=' as a=b.
    db.DB.QUERY_UpdateValueList(QStringLiteral("Ergebnis"), QStringLiteral("Ergebnis=a=b\r\nAnzahl=5"),
                                QStringLiteral("IDENT=4"));
    EXPECT_EQ(db.Rows(QStringLiteral("SELECT Ergebnis, Anzahl FROM Ergebnis")), QStringList{"a=b|5"});

    // The condition is always added, even when empty.
    try {
        // The empty condition leaves a bare WHERE, the engine refuses it, and the error carries
        // the statement as sent.
        db.DB.QUERY_UpdateValueList(QStringLiteral("Ergebnis"), Lines(values, {"Anzahl=1"}), QString());
        FAIL() << "no error";
    } catch (const EGeneralDBError& error) {
        EXPECT_EQ(error.Statement(), QStringLiteral("UPDATE Ergebnis SET \nAnzahl=:?\n WHERE "));
    }

    // Both the new value and the key value are bound, the key as a second mark after WHERE IDENT.
    db.DB.QUERY_UpdateField(QStringLiteral("Ergebnis"), QStringLiteral("Ergebnis"), QStringLiteral("grün"),
                            QStringLiteral("IDENT"), QStringLiteral("4"));
    const TADOStatementTrace& field = db.Last(TADOTraceKind::Execute);
    EXPECT_EQ(field.CommandText, QStringLiteral("UPDATE Ergebnis SET \nErgebnis=:?\n WHERE IDENT=:?"));
    EXPECT_EQ(field.Params, (QList<Variant>{QStringLiteral("grün"), QStringLiteral("4")}));
    EXPECT_EQ(db.Rows(QStringLiteral("SELECT Ergebnis FROM Ergebnis")), QStringList{"grün"});
}

TEST(GeneralDBWrites, FieldUpdateBindsTheValueToTheOneMark)
{
    TErgebnisDB db;
    db.Exec(QStringLiteral("INSERT INTO Ergebnis (IDENT, Ergebnis) VALUES (1, 'B 1000''a'), (2, 'x:y')"));
    // The condition is inlined as given and the new value is bound to :1; the engine text shows
    // only that mark turned into ?, leaving the quoted '' and the colons untouched, and neu:1 is
    // stored literally.
    db.DB.FIELD_Update(QStringLiteral("Ergebnis"), QStringLiteral("Ergebnis"), QStringLiteral("Ergebnis='B 1000''a'"),
                       QStringLiteral("neu:1"));
    const TADOStatementTrace& update = db.Last(TADOTraceKind::Execute);
    EXPECT_EQ(update.CommandText, QStringLiteral("UPDATE Ergebnis SET Ergebnis=:1 WHERE Ergebnis='B 1000''a'"));
    EXPECT_EQ(update.EngineText, QStringLiteral("UPDATE Ergebnis SET Ergebnis=? WHERE Ergebnis='B 1000''a'"));
    EXPECT_EQ(db.Rows(QStringLiteral("SELECT Ergebnis FROM Ergebnis ORDER BY IDENT")), (QStringList{"neu:1", "x:y"}));
}

TEST(GeneralDBWrites, CountContentClosesTheQueryInEveryCase)
{
    TErgebnisDB db;
    db.Exec(QStringLiteral("INSERT INTO Ergebnis (IDENT, Ergebnis) VALUES (1, 'a'), (2, 'b'), (3, 'a')"));
    // Counts the rows of a SELECT * with the value bound; 'a' occurs in two rows.
    EXPECT_EQ(db.DB.QUERY_CountContent(QStringLiteral("Ergebnis"), QStringLiteral("Ergebnis"), QStringLiteral("a")), 2);
    EXPECT_EQ(db.Last(TADOTraceKind::Open).CommandText, QStringLiteral("SELECT * \n FROM Ergebnis\n WHERE Ergebnis=:?"));
    // The main query is closed after counting, after a zero count too, and after the error from an
    // unknown table.
    EXPECT_FALSE(db.DB.Query()->Active());
    EXPECT_EQ(db.DB.QUERY_CountContent(QStringLiteral("Ergebnis"), QStringLiteral("Ergebnis"), QStringLiteral("z")), 0);
    EXPECT_THROW(db.DB.QUERY_CountContent(QStringLiteral("Nirgends"), QStringLiteral("x"), QStringLiteral("z")),
                 EGeneralDBError);
    EXPECT_FALSE(db.DB.Query()->Active());
}

TEST(GeneralDBWrites, FieldGetLastReadsTheNewestRowsLines)
{
    TErgebnisDB db;
    TStringList list;
    list.Add(QStringLiteral("stale"));
    // The list is cleared first, even when nothing is found; on an empty table the last identity 0
    // is inlined into the WHERE.
    db.DB.FIELD_GetLast(QStringLiteral("Ergebnis"), QStringLiteral("IDENT"), QStringLiteral("Ergebnis"), &list);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(db.Last(TADOTraceKind::Open).CommandText, QStringLiteral("SELECT Ergebnis\n FROM Ergebnis\n WHERE IDENT=0"));
    db.Exec(QStringLiteral("INSERT INTO Ergebnis (IDENT, Ergebnis) VALUES (1, 'alt'), (2, 'eins' || char(13,10) || "
                           "'zwei' || char(10) || 'drei')"));
    // The newest row by IDENT is 2; its text is split at CR LF and at a lone LF into three lines.
    db.DB.FIELD_GetLast(QStringLiteral("Ergebnis"), QStringLiteral("IDENT"), QStringLiteral("Ergebnis"), &list);
    EXPECT_EQ(list.ToStringList(), (QStringList{"eins", "zwei", "drei"}));
    // Unlike counting, this leaves the main query open.
    EXPECT_TRUE(db.DB.Query()->Active());
}

TEST(GeneralDBWrites, InsertQueryConfigCopiesTheSourceRowWithConstants)
{
    TErgebnisDB db;
    db.Exec(QStringLiteral("CREATE TABLE Quelle (Nr INTEGER, Text VARCHAR(20))"));
    db.Exec(QStringLiteral("INSERT INTO Quelle VALUES (7, 'sieben')"));
    TADOQuery source(db.DB.ADOConnection());
    source.SQL().SetText(QStringLiteral("SELECT Nr, Text FROM Quelle"));
    source.Open();
    TStringList additionals;
    // Spaces around each additional name and at the end of its value are dropped, but the space
    // before the date value survives into VALUES; these columns and their inlined values come
    // first, then the given field list, whose marks are filled from the source's current row, 7
    // and sieben.
    db.DB.QUERY_InsertQueryConfig(QStringLiteral("Ergebnis"), QStringLiteral("IDENT,Ergebnis"), QStringLiteral(":?,:?"),
                                  Lines(additionals, {"Anzahl  =99  ", "Datum= '2015-02-01'"}), &source);
    EXPECT_EQ(db.Last(TADOTraceKind::Execute).CommandText,
              QStringLiteral("INSERT INTO Ergebnis\n(Anzahl,Datum,IDENT,Ergebnis)\nVALUES (99, '2015-02-01',:?,:?)"));
    // The DATE column reads back through AsString in the locale's short date format.
    EXPECT_EQ(db.Rows(QStringLiteral("SELECT IDENT, Ergebnis, Anzahl, Datum FROM Ergebnis")),
              QStringList{QStringLiteral("7|sieben|99|") + QLocale().toString(QDate(2015, 2, 1), QLocale::ShortFormat)});
}

TEST(GeneralDBWrites, FieldInsertOnlySetsTheStatement)
{
    TErgebnisDB db;
    TStringList list;
    // Only the statement's first line is set; the identity lookup is the only statement sent.
    db.DB.FIELD_Insert(QStringLiteral("Ergebnis"), QStringLiteral("Ergebnis"), QStringLiteral("IDENT"), &list);
    EXPECT_EQ(db.DB.Query()->SQL().Lines(), QStringList{"INSERT INTO Ergebnis"});
    EXPECT_EQ(db.Trace->Texts(), QStringList{"SELECT IDENT\n FROM Ergebnis\n ORDER BY IDENT DESC"});
}

TEST(GeneralDBWrites, ListviewFromTheOpenResult)
{
    TErgebnisDB db;
    db.Exec(QStringLiteral("CREATE TABLE L (IDENT INTEGER, Name VARCHAR(20), Anzahl SMALLINT, Wert FLOAT)"));
    db.Exec(QStringLiteral("INSERT INTO L VALUES (1, 'a', 10, 1.5), (2, 'b', 20, 2.5), (3, 'c', NULL, 3), "
                           "(4, 'd', 40, 4)"));
    TMemoryListView view;
    // The first caption picks the item caption (Name); the empty caption and Fehlt, which is no
    // column, add no sub-item.
    for (const char* caption : {"Name", "", "Fehlt", "Anzahl", "IDENT", "Wert"})
        view.AddColumn(QString::fromUtf8(caption), 50);
    // This row must be gone afterwards, since the view ends with exactly the four result rows.
    view.AddRow(QStringLiteral("old row"));

    struct TCase {
        int SummaryIndex;
        int Expected;
    };
    // The summary is the sum of the column at that caption index and always overwrites the -5:
    // index 3 is Anzahl, 10+20+40 = 70 with the NULL adding nothing; index 4 is IDENT, 1+2+3+4 =
    // 10; -1, the text column at 0 and Wert at 5 give 0.
    const TCase cases[] = {{3, 70}, {4, 10}, {-1, 0}, {0, 0}, {5, 0}};
    for (const TCase& c : cases) {
        QList<int> progress;
        // Progress comes once per row as index*100/count, giving 0, 25, 50, 75 for four rows;
        // setting cancel stops nothing, so every row is still listed.
        db.DB.OnDBProgress = [&](TObject*, int p, bool& cancel) {
            progress.append(p);
            cancel = true;  // not honoured
        };
        // Reopened each round because the listing starts at the current row, not at the first.
        db.DB.QUERY_Open(QStringLiteral("L"), QStringLiteral("*"), QString(), QStringLiteral("IDENT"));
        int summary = -5;
        db.DB.QUERY_GetListview(&view, c.SummaryIndex, summary);
        EXPECT_EQ(summary, c.Expected) << c.SummaryIndex;
        EXPECT_EQ(progress, (QList<int>{0, 25, 50, 75}));
        db.DB.OnDBProgress = nullptr;
    }
    ASSERT_EQ(view.ItemCount(), 4);
    EXPECT_EQ(view.ItemCaption(0), QStringLiteral("a"));
    // Empty and unknown captions add no sub-item: the later ones move left.
    ASSERT_EQ(view.SubItemCount(0), 3);
    EXPECT_EQ(view.SubItem(0, 0), QStringLiteral("10"));
    EXPECT_EQ(view.SubItem(0, 1), QStringLiteral("1"));
    EXPECT_EQ(view.SubItem(2, 0), QString());  // NULL reads as the empty text
    // The view's update count is back at 0, so no update is left open.
    EXPECT_EQ(view.UpdateCount(), 0);

    // Starts at the current row and walks exactly the row count.
    db.DB.QUERY_Open(QStringLiteral("L"), QStringLiteral("*"), QString(), QStringLiteral("IDENT"));
    // After moving to the second row, the listing starts there yet still adds four items, with b
    // first and d fourth.
    db.DB.Query()->Next();
    int summary = 0;
    db.DB.QUERY_GetListview(&view, 3, summary);
    EXPECT_EQ(view.ItemCount(), 4);
    EXPECT_EQ(view.ItemCaption(0), QStringLiteral("b"));
    EXPECT_EQ(view.ItemCaption(3), QStringLiteral("d"));

    db.DB.QUERY_Close();
    // A closed main query raises EGeneralDBError, and the view's update count is still back at 0.
    EXPECT_THROW(db.DB.QUERY_GetListview(&view, 3, summary), EGeneralDBError);
    EXPECT_EQ(view.UpdateCount(), 0);
}
