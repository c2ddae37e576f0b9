// The property bag: lookups, SetProperty with its conversions and rounding,
// Clear, Reduce2NotEmpty, copies, change tests and the exchange with records.
#include "objects/DBO_CORE.h"
#include "objects/Obj_Properties.h"
#include "objects/Obj_TableDataRecord.h"
#include "objects/Obj_TableStructure.h"

#include "common/DateUtils.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QLocale>

#include <cstdlib>
#include <limits>
#include <optional>

namespace {

// Builds a property whose long name is Desc plus "_lang"; the helper's argument order (Desc, Typ,
// Dec, Value, Opt) differs from the constructor's (Desc, Name, Typ, Value, Dec, Opt).
TKUO_Property* NewProp(const QString& ADesc, const QString& ATyp, int ADec = 0, const QString& AValue = {},
                       int AOpt = 0)
{
    return new TKUO_Property(ADesc, ADesc + "_lang", ATyp, AValue, ADec, AOpt);
}

// A bag with one property "P" of the given type.
struct OneProperty {
    // Bag with the single property "P", so Value reads position 0.
    OneProperty(const QString& ATyp, int ADec, const QString& AValue) { Bag.Insert(NewProp("P", ATyp, ADec, AValue)); }
    QString Value() const { return Bag.At(0)->Value; }
    TKUO_Properties Bag;
};

// Pins the user's locale for one test (Qt reads the default locale; the
// variables cover code that asks the system).
class PinnedLocale {
public:
    // Sets Qt's default locale and the LC_ALL and LANG variables to the locale name plus ".UTF-8",
    // such as "de_DE.UTF-8"; the old values are saved first so the destructor can put them back.
    explicit PinnedLocale(const QLocale& ALocale) : FOld(QLocale())
    {
        Remember("LC_ALL", FOldAll);
        Remember("LANG", FOldLang);
        QLocale::setDefault(ALocale);
        const QByteArray name = ALocale.name().toLatin1() + ".UTF-8";
        setenv("LC_ALL", name.constData(), 1);
        setenv("LANG", name.constData(), 1);
    }
    ~PinnedLocale()
    {
        // Undoes the constructor: the Qt default first, then both variables.
        QLocale::setDefault(FOld);
        Restore("LC_ALL", FOldAll);
        Restore("LANG", FOldLang);
    }

private:
    static void Remember(const char* AName, std::optional<QByteArray>& AValue)
    {
        // Only a variable that is set is remembered; the optional stays empty otherwise.
        if (const char* v = std::getenv(AName))
            AValue = QByteArray(v);
    }
    static void Restore(const char* AName, const std::optional<QByteArray>& AValue)
    {
        // A variable that was unset before is unset again rather than set to an empty text.
        if (AValue)
            setenv(AName, AValue->constData(), 1);
        else
            unsetenv(AName);
    }

    QLocale FOld;
    std::optional<QByteArray> FOldAll, FOldLang;
};

// One SetProperty row: type code and decimals of "P", its starting text, the value to set, the
// text expected afterwards and the expected return value.
struct SetCase {
    const char* Typ;
    int Dec;
    const char* Old;
    Variant Value;
    const char* Expected;
    // SetProperty returns true only when the stored text actually changed.
    bool Changed;
};

void RunSetCases(const std::vector<SetCase>& Cases)
{
    for (const SetCase& c : Cases) {
        // Labels failures with the row's type, decimals, old text, value and Variant type name.
        SCOPED_TRACE(QStringLiteral("%1/%2 old \"%3\" set %4 (%5)")
                         .arg(c.Typ)
                         .arg(c.Dec)
                         .arg(c.Old, c.Value.toString(), QString::fromLatin1(c.Value.typeName()))
                         .toStdString());
        OneProperty p(c.Typ, c.Dec, c.Old);
        EXPECT_EQ(p.Bag.SetProperty("P", c.Value), c.Changed);
        EXPECT_EQ(p.Value(), QString::fromUtf8(c.Expected));
    }
}

TEST(TKUO_Properties, SetNumbers)
{
    // N stores text with exactly Dec decimals and a point, accepting a comma and spaces in text.
    // At Dec 0 halves round to even: 2.5 gives "2", 3.5 "4", -2.5 "-2", "2,5" "2".
    // 9007199254740993 survives exactly from qint64 and from text. An invalid or typed-null
    // Variant keeps the old text and returns false.
    RunSetCases({
        {"N", 2, "", 3.14159, "3.14", true},
        {"N", 2, "3.14", 3.14, "3.14", false},
        {"N", 2, "3.14", 2, "2.00", true},
        {"N", 2, "", -0.5, "-0.50", true},
        {"N", 2, "", QStringLiteral("1,5"), "1.50", true},
        {"N", 2, "", QStringLiteral(" 1.25 "), "1.25", true},
        {"N", 3, "", 1234567.0, "1234567.000", true},
        {"N", 1, "", true, "1.0", true},
        {"N", 20, "", 0.5, "0.50000000000000000000", true},
        {"N", 2, "7.00", Variant(), "7.00", false},
        {"N", 0, "", 2.5, "2", true},
        {"N", 0, "", 3.5, "4", true},
        {"N", 0, "", -2.5, "-2", true},
        {"N", 0, "", 2.4999, "2", true},
        {"N", 0, "", 2.6, "3", true},
        {"N", 0, "", 17, "17", true},
        {"N", 0, "17", QStringLiteral("17"), "17", false},
        {"N", 0, "", QStringLiteral("-3"), "-3", true},
        {"N", 0, "", QStringLiteral("2,5"), "2", true},
        {"N", 0, "", Variant(qint64(9007199254740993LL)), "9007199254740993", true},
        {"N", 0, "", Variant(QStringLiteral("9007199254740993")), "9007199254740993", true},
        {"N", 0, "", false, "0", true},
        {"N", 0, "5", Variant(), "5", false},
        {"N", 0, "5", Variant(QMetaType::fromType<int>()), "5", false},  // SQL null
    });
}

TEST(TKUO_Properties, SetTexts)
{
    // C and M store the value's text; an invalid or null Variant keeps the old text, while an
    // empty string clears it and counts as a change; a QDate is stored as dd.MM.yyyy.
    RunSetCases({
        {"C", 0, "alt", QStringLiteral("neu"), "neu", true},
        {"C", 0, "alt", Variant(), "alt", false},
        {"C", 0, "alt", Variant(QMetaType::fromType<QString>()), "alt", false},
        {"C", 0, "alt", QStringLiteral(""), "", true},
        {"M", 0, "", QStringLiteral("Zeile 1\r\nZeile 2"), "Zeile 1\r\nZeile 2", true},
        {"C", 0, "", 12, "12", true},
        {"C", 0, "", 2.5, "2.5", true},
        {"C", 0, "", true, "true", true},
        {"C", 0, "", QDate(2015, 2, 1), "01.02.2015", true},
    });
}

TEST(TKUO_Properties, SetDates)
{
    const TDateTime day = EncodeDate(2015, 2, 1);
    // D stores dd.MM.yyyy and drops any time, so day + 0.99 is still 1 February; ISO text is read
    // too. Zero, a negative number, an invalid Variant and empty text clear the date, and clearing
    // an empty date returns false. S stores "dd.MM.yyyy hh:mm:ss:zzz" with a colon before the
    // milliseconds; half a day gives 12:00.
    RunSetCases({
        {"D", 0, "", QDate(2015, 2, 1), "01.02.2015", true},
        {"D", 0, "", QDateTime(QDate(2015, 2, 1), QTime(13, 5)), "01.02.2015", true},
        {"D", 0, "", day, "01.02.2015", true},
        {"D", 0, "", day + 0.99, "01.02.2015", true},
        {"D", 0, "", QStringLiteral("01.02.2015"), "01.02.2015", true},
        {"D", 0, "", QStringLiteral("2015-02-01"), "01.02.2015", true},
        {"D", 0, "01.02.2015", 0, "", true},
        {"D", 0, "01.02.2015", -1.5, "", true},
        {"D", 0, "01.02.2015", Variant(), "", true},
        {"D", 0, "01.02.2015", QStringLiteral(""), "", true},
        {"D", 0, "", Variant(), "", false},
        {"S", 0, "", QDateTime(QDate(2015, 2, 1), QTime(13, 5, 9, 7)), "01.02.2015 13:05:09:007", true},
        {"S", 0, "", day + 0.5, "01.02.2015 12:00:00:000", true},
        {"S", 0, "", QDate(2015, 2, 1), "01.02.2015 00:00:00:000", true},
        {"S", 0, "01.02.2015 12:00:00:000", 0, "", true},
        {"S", 0, "01.02.2015 12:00:00:000", Variant(), "", true},
    });
}

TEST(TKUO_Properties, SetBooleansAndUnknownTypes)
{
    // B stores "true" or "false"; 0 is false and -1 true; text is read without regard to case and
    // "1" is true. An unknown type code, including lowercase "n", keeps the value and returns
    // false.
    RunSetCases({
        {"B", 0, "", true, "true", true},
        {"B", 0, "true", true, "true", false},
        {"B", 0, "true", false, "false", true},
        {"B", 0, "", 0, "false", true},
        {"B", 0, "", -1, "true", true},
        {"B", 0, "", QStringLiteral("TRUE"), "true", true},
        {"B", 0, "", QStringLiteral("False"), "false", true},
        {"B", 0, "", QStringLiteral("1"), "true", true},
        {"X", 0, "bleibt", QStringLiteral("neu"), "bleibt", false},
        {"n", 0, "bleibt", 5, "bleibt", false},
    });
}

TEST(TKUO_Properties, ConversionFailuresLeaveTheBagUnchanged)
{
    struct {
        const char* Typ;
        int Dec;
        Variant Value;
    } const cases[] = {
        {"B", 0, Variant()},
        {"B", 0, Variant(QMetaType::fromType<bool>())},
        {"B", 0, QStringLiteral("ja")},
        {"N", 0, QStringLiteral("abc")},
        {"N", 0, QStringLiteral("")},
        {"N", 2, QStringLiteral("1.5x")},
        {"N", 0, 1e300},
        {"N", 2, std::numeric_limits<double>::quiet_NaN()},
        {"N", 0, Variant(std::numeric_limits<quint64>::max())},
        {"D", 0, QStringLiteral("gestern")},
        {"S", 0, QStringLiteral("31.02.2015 10:00:00:000")},
    };
    // Each failure raises EVariantError and keeps "vorher"; an invalid Variant is an error for B
    // although N, C and D accept it, and empty text is an error for N although it clears a date.
    // Out-of-range numbers such as 1e300 at Dec 0, NaN and the largest quint64 fail too.
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1/%2 %3").arg(c.Typ).arg(c.Dec).arg(c.Value.toString()).toStdString());
        OneProperty p(c.Typ, c.Dec, "vorher");
        try {
            p.Bag.SetProperty("P", c.Value);
            ADD_FAILURE() << "no error";
        } catch (const EVariantError& e) {
            // The message must contain the property's Desc in double quotes.
            EXPECT_TRUE(e.Message().contains("\"P\"")) << e.what();
        }
        // A failed conversion must not touch the stored text.
        EXPECT_EQ(p.Value(), "vorher");
    }
}

TEST(TKUO_Properties, StoredFormsDoNotFollowTheLocale)
{
    // Both locales give the same stored forms: a point as decimal separator, a comma accepted on
    // input, and dd.MM.yyyy dates.
    for (const QLocale& locale : {QLocale(QLocale::German, QLocale::Germany), QLocale::c()}) {
        SCOPED_TRACE(locale.name().toStdString());
        PinnedLocale pin(locale);
        RunSetCases({
            {"N", 2, "", 1234.5, "1234.50", true},
            {"N", 2, "", QStringLiteral("1234,5"), "1234.50", true},
            {"N", 2, "", QStringLiteral("1234.5"), "1234.50", true},
            {"D", 0, "", QDate(2015, 2, 1), "01.02.2015", true},
            {"C", 0, "", 0.25, "0.25", true},
        });
        OneProperty p("N", 2, "3,5");
        // GetProperty reads a stored comma as decimal separator, giving 3.5 under either locale.
        EXPECT_DOUBLE_EQ(p.Bag.GetProperty("P").toDouble(), 3.5);
    }
}

TEST(TKUO_Properties, UnknownDescIsNoError)
{
    OneProperty p("C", 0, "x");
    // Desc lookup is exact, so "Q" and "p" both miss; a miss returns false and stores nothing.
    EXPECT_FALSE(p.Bag.SetProperty("Q", QStringLiteral("y")));
    EXPECT_FALSE(p.Bag.SetProperty("p", QStringLiteral("y")));  // exact comparison
    EXPECT_EQ(p.Value(), "x");
    EXPECT_FALSE(p.Bag.PropertyHasValue("Q"));
    EXPECT_EQ(p.Bag.FindProperty("Q"), nullptr);
    // A miss in GetProperty yields a valid, non-null, empty QString Variant rather than an invalid
    // one.
    const Variant v = p.Bag.GetProperty("Q");
    EXPECT_EQ(v.typeId(), QMetaType::QString);
    EXPECT_FALSE(v.isNull());
    EXPECT_EQ(v.toString(), "");
}

TEST(TKUO_Properties, GetPropertyOfAnUnknownTypeIsTheEmptyText)
{
    OneProperty p("X", 0, "abc");
    // For an unknown type code GetProperty gives empty text, while GetValueVariant gives an
    // invalid Variant.
    const Variant v = p.Bag.GetProperty("P");
    EXPECT_EQ(v.typeId(), QMetaType::QString);
    EXPECT_EQ(v.toString(), "");
    EXPECT_FALSE(p.Bag.GetValueVariant(0).isValid());
}

TEST(TKUO_Properties, LookupsTakeTheFirstMatch)
{
    TKUO_Properties bag;
    // Two properties share the Desc "NAME"; the Opt values 2, 1 and 3 drive the lookup by number
    // below.
    bag.Insert(NewProp("NAME", "C", 0, "erste", 2));
    bag.Insert(NewProp("IDENT", "N", 0, "7", 1));
    bag.Insert(NewProp("NAME", "C", 0, "zweite", 3));
    EXPECT_EQ(bag.FindProperty("NAME"), bag.At(0));
    // A number argument does not select by position: 0 yields IDENT (Opt 1) at position 1, and 1
    // yields the first NAME (Opt 2); 19 finds nothing.
    EXPECT_EQ(bag.FindProperty(0), bag.At(1));
    EXPECT_EQ(bag.FindProperty(1), bag.At(0));
    EXPECT_EQ(bag.FindProperty(19), nullptr);
    EXPECT_EQ(bag.GetProperty("NAME").toString(), "erste");
    EXPECT_EQ(bag.GetProperty("IDENT").toInt(), 7);
    // SetProperty changes only the first NAME; the second keeps "zweite".
    EXPECT_TRUE(bag.SetProperty("NAME", QStringLiteral("neu")));
    EXPECT_EQ(bag.At(0)->Value, "neu");
    EXPECT_EQ(bag.At(2)->Value, "zweite");
    EXPECT_TRUE(bag.PropertyHasValue("IDENT"));
}

TEST(TKUO_Properties, GetValueVariantByPosition)
{
    TKUO_Properties bag;
    bag.Insert(NewProp("A", "N", 0, "12"));
    bag.Insert(NewProp("B", "B", 0, "true"));
    // GetValueVariant converts by type: N as an integer, B as a boolean.
    EXPECT_EQ(bag.GetValueVariant(0).toInt(), 12);
    EXPECT_EQ(bag.GetValueVariant(1).toBool(), true);
    // Position 2 is one past the end of a two-property bag.
    EXPECT_THROW(bag.GetValueVariant(2), EListError);
    EXPECT_THROW(bag.GetValueVariant(-1), EListError);
    bag.At(0)->Value = "12a";
    // A stored number that cannot be read raises EConvertError by position and by name.
    EXPECT_THROW(bag.GetValueVariant(0), EConvertError);
    EXPECT_THROW(bag.GetProperty("A"), EConvertError);
}

TEST(TKUO_Properties, ClearResetsByType)
{
    TKUO_Properties bag;
    const char* types[] = {"C", "M", "N", "N", "D", "S", "B", "X"};
    for (const char* t : types)
        bag.Insert(NewProp(t, t, QString::fromLatin1(t) == "N" && bag.Count() == 3 ? 2 : 0, "wert"));
    bag.Clear();
    QStringList values;
    for (int i = 0; i < bag.Count(); ++i)
        values << bag.At(i)->Value;
    // Text types become empty; N and D become "0", even the N with two decimals; S, B and the
    // unknown X keep their text. The count stays 8.
    EXPECT_EQ(values, (QStringList{"", "", "0", "0", "0", "wert", "wert", "wert"}));
    EXPECT_EQ(bag.Count(), 8);
}

TEST(TKUO_Properties, Reduce2NotEmptyKeepsTheOrder)
{
    TKUO_Properties bag;
    bag.Insert(NewProp("A", "C", 0, ""));
    bag.Insert(NewProp("B", "N", 0, "0"));
    bag.Insert(NewProp("C", "C", 0, ""));
    bag.Insert(NewProp("D", "C", 0, " "));
    bag.Insert(NewProp("E", "C", 0, ""));
    // Only empty values are removed: "0" and a single space stay, and the remaining order is kept.
    bag.Reduce2NotEmpty();
    ASSERT_EQ(bag.Count(), 2);
    EXPECT_EQ(bag.At(0)->Desc, "B");
    EXPECT_EQ(bag.At(1)->Desc, "D");
}

TEST(TKUO_Properties, ValueListLines)
{
    TKUO_Properties bag;
    // An empty bag gives empty text; lines join with CRLF and carry no trailing separator.
    EXPECT_EQ(bag.ValueList(), "");
    bag.Insert(NewProp("A", "N", 0, "1"));
    EXPECT_EQ(bag.ValueList(), "A=1");
    bag.Insert(NewProp("B", "C", 0, ""));
    EXPECT_EQ(bag.ValueList(), "A=1\r\nB=");
}

TEST(TKUO_Properties, AssignMakesNewCopies)
{
    TKUO_Properties source;
    source.Insert(NewProp("IDENT", "N", 0, "7", 1));
    source.Insert(NewProp("TIEFE", "N", 2, "1.50"));
    TKUO_Properties bag;
    bag.Insert(NewProp("OLD", "C"));
    // Assign replaces the previous properties, so OLD disappears, and inserts new copies carrying
    // Desc, Name, Opt, Dec and Value.
    bag.Assign(&source);
    ASSERT_EQ(bag.Count(), 2);
    EXPECT_NE(bag.At(0), source.At(0));
    EXPECT_EQ(bag.At(0)->Desc, "IDENT");
    EXPECT_EQ(bag.At(0)->Name, "IDENT_lang");
    EXPECT_EQ(bag.At(0)->Opt, 1);
    EXPECT_EQ(bag.At(1)->Dec, 2);
    EXPECT_EQ(bag.At(1)->Value, "1.50");
    source.At(1)->Value = "9.00";
    // A later edit of the source does not reach the copy.
    EXPECT_EQ(bag.At(1)->Value, "1.50");
    // Assigning a bag to itself keeps its contents.
    bag.Assign(&bag);
    EXPECT_EQ(bag.Count(), 2);
    EXPECT_EQ(bag.At(0)->Desc, "IDENT");
}

TEST(TKUO_Properties, HasChangesComparesValuesByDesc)
{
    TKUO_Properties a, b;
    a.Insert(NewProp("X", "C", 0, "1"));
    a.Insert(NewProp("Y", "C", 0, "2"));
    // Each own property is looked up by Desc in the other bag and only values are compared; order,
    // type and decimals do not count.
    b.Insert(NewProp("Y", "N", 3, "2"));  // other order and type: only values count
    b.Insert(NewProp("X", "C", 0, "1"));
    EXPECT_FALSE(a.HasChanges(&b));
    b.At(0)->Value = "3";
    EXPECT_TRUE(a.HasChanges(&b));
    b.At(0)->Value = "2";
    b.Insert(NewProp("Z", "C", 0, "nur in b"));
    // Z exists only in b, and a walks only its own properties, so a sees no change.
    EXPECT_FALSE(a.HasChanges(&b));  // only the own properties are walked
    // From b, Z has no counterpart in a, which counts as a change.
    EXPECT_TRUE(b.HasChanges(&a));   // Z is missing from a: counts as a change
    // A null bag to compare with counts as a change.
    EXPECT_TRUE(a.HasChanges(nullptr));
    TKUO_Properties empty;
    // An empty bag has nothing to walk and reports no change.
    EXPECT_FALSE(empty.HasChanges(&a));
}

// IDENT, NAME, Größe, TIEFE
TDBO_TableStructureEntries* Fields()
{
    // The caller owns the returned list; column positions are IDENT 0, NAME 1, Größe 2, TIEFE 3.
    auto* list = new TDBO_TableStructureEntries();
    list->Insert(TDBO_TableStructureField::CreateSimple("IDENT", 'N', 10, 0, 1));
    list->Insert(TDBO_TableStructureField::CreateSimple("NAME", 'C', 80, 0, 2));
    list->Insert(TDBO_TableStructureField::CreateSimple(QStringLiteral("Größe"), 'N', 8, 2, 0));
    list->Insert(TDBO_TableStructureField::CreateSimple("TIEFE", 'N', 8, 3, 0));
    return list;
}

TEST(TKUO_Properties, SetObj2ListeWritesTheValuesByColumn)
{
    std::unique_ptr<TDBO_TableStructureEntries> fields(Fields());
    TKUO_Properties bag;
    bag.Insert(NewProp("TIEFE", "N", 3, "1.500"));
    bag.Insert(NewProp("NAME", "C", 0, ""));      // no value: no entry
    bag.Insert(NewProp("EXTRA", "C", 0, "x"));    // no field: no entry
    bag.Insert(NewProp("ident", "N", 0, "7"));    // field found without regard to case
    TQXO_DF_DataRecord record(4);
    record.SetValue(1, "alt");
    record.SetValue(9, "alt");
    // Properties are written in bag order, each under the index of the column found by name
    // without regard to case; empty values and names without a column are skipped. The old entries
    // at 1 and 9 are discarded, but RecID stays 4.
    bag.SetObj2Liste(fields.get(), &record);
    EXPECT_EQ(record.RecID, 4);
    ASSERT_EQ(record.Data()->Count(), 2);
    // TIEFE comes first because it is first in the bag, at column 3.
    EXPECT_EQ(record.Value(0)->Idx, 3);
    EXPECT_EQ(record.Value(0)->HDat, "1.500");
    EXPECT_EQ(record.Value(1)->Idx, 0);
    EXPECT_EQ(record.Value(1)->HDat, "7");
    EXPECT_EQ(record.GetStringValue(1), "");
}

TEST(TKUO_Properties, SetListe2ObjReadsTheValuesByColumn)
{
    std::unique_ptr<TDBO_TableStructureEntries> fields(Fields());
    TKUO_Properties bag;
    bag.Insert(NewProp("IDENT", "N", 0, "1"));
    bag.Insert(NewProp("NAME", "C", 0, "alt"));
    bag.Insert(NewProp("TIEFE", "N", 3, "9.000"));
    bag.Insert(NewProp("EXTRA", "C", 0, "bleibt"));
    TDBO_TableDataRecord record;
    record.SetStringValue(3, "2.500");
    record.SetStringValue(0, "42");
    // Each property with a column takes the record's text at that index, or "" when the record has
    // none there; a property without a column keeps its value.
    bag.SetListe2Obj(fields.get(), &record);
    EXPECT_EQ(bag.At(0)->Value, "42");
    EXPECT_EQ(bag.At(1)->Value, "");  // no value at its column
    EXPECT_EQ(bag.At(2)->Value, "2.500");
    EXPECT_EQ(bag.At(3)->Value, "bleibt");
}

TEST(TKUO_Properties, RecordRoundTrip)
{
    std::unique_ptr<TDBO_TableStructureEntries> fields(Fields());
    TKUO_Properties bag;
    for (int i = 0; i < fields->Count(); ++i) {
        const TDBO_TableStructureField* f = fields->At(i);
        // One property per column, with decimals from FldUnits2 and option bits from FldOpt.
        bag.Insert(new TKUO_Property(f->FldName, f->FldLong, QString(f->FldType), QString(), f->FldUnits2, f->FldOpt));
    }
    bag.SetProperty("IDENT", 17);
    bag.SetProperty("NAME", QStringLiteral("Bohrung 1"));
    // With two decimals 12.345 is stored as "12.35".
    bag.SetProperty(QStringLiteral("Größe"), 12.345);
    TQXO_DF_DataRecord compact(1);
    bag.SetObj2Liste(fields.get(), &compact);
    TDBO_TableDataRecord record;
    for (int i = 0; i < compact.Data()->Count(); ++i)
        record.SetStringValue(compact.Value(i)->Idx, compact.Value(i)->HDat);
    TKUO_Properties copy;
    copy.Assign(&bag);
    // Clear sets TIEFE to "0"; the read back then sets it to "" since the record has no entry at
    // its column, so it matches the original empty text.
    copy.Clear();
    copy.SetListe2Obj(fields.get(), &record);
    // The refilled copy must equal the original value for value.
    EXPECT_FALSE(copy.HasChanges(&bag));
    EXPECT_EQ(copy.ValueList(), QStringLiteral("IDENT=17\r\nNAME=Bohrung 1\r\nGröße=12.35\r\nTIEFE="));
}

}  // namespace
