// Field descriptors, field lists (lookups with A-Z case folding, copies,
// compact descriptions) and table structures.
#include "objects/DBO_CORE.h"
#include "objects/Obj_TableStructure.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// IDENT, NAME, Größe, TIEFE as a catalog would build them.
TDBO_TableStructureEntries* SampleFields()
{
    // Returns a new list the caller owns, and later tests use its positions 0 to 3. IDENT has
    // option 1, and NAME has option 2 and the long name "Bezeichnung". Größe has a non-ASCII name,
    // and TIEFE alone sets every attribute.
    auto* list = new TDBO_TableStructureEntries();
    // CreateSimple takes name, type, two sizes and options; CreateSimpleLong adds the long name
    // right after the name.
    list->Insert(TDBO_TableStructureField::CreateSimple("IDENT", 'N', 10, 0, 1));
    list->Insert(TDBO_TableStructureField::CreateSimpleLong("NAME", "Bezeichnung", 'C', 80, 0, 2));
    list->Insert(TDBO_TableStructureField::CreateSimple(QStringLiteral("Größe"), 'N', 8, 2, 0));
    // The full constructor order is name, type, two sizes, count, options, then FldLong, FldDict,
    // FldGroup, FldUnit, FldFormat, FldDefault and FldBDETyp.
    list->Insert(new TDBO_TableStructureField("TIEFE", 'N', 8, 3, 0, 524288, "Tiefe (m)", "DICT", "GRP", "m",
                                              "0.000", "1.5", ftFloat));
    return list;
}

// Each of the thirteen arguments lands in its own field. The copy starts from blank values, so
// every equality after Assign proves that field was copied.
TEST(TDBO_TableStructureField, CreateSetsEveryField)
{
    TDBO_TableStructureField f("TIEFE", 'N', 8, 3, 7, 524288, "Tiefe (m)", "DICT", "GRP", "m", "0.000", "1.5",
                               ftFloat);
    EXPECT_EQ(f.FldName, "TIEFE");
    EXPECT_EQ(f.FldType, QChar('N'));
    EXPECT_EQ(f.FldUnits1, 8);
    EXPECT_EQ(f.FldUnits2, 3);
    EXPECT_EQ(f.FldCnt, 7);
    EXPECT_EQ(f.FldOpt, 524288);
    EXPECT_EQ(f.FldLong, "Tiefe (m)");
    EXPECT_EQ(f.FldDict, "DICT");
    EXPECT_EQ(f.FldGroup, "GRP");
    EXPECT_EQ(f.FldUnit, "m");
    EXPECT_EQ(f.FldFormat, "0.000");
    EXPECT_EQ(f.FldDefault, "1.5");
    EXPECT_EQ(f.FldBDETyp, ftFloat);

    TDBO_TableStructureField copy("", ' ', 0, 0, 0, 0, "", "", "", "", "", "", ftUnknown);
    copy.Assign(&f);
    EXPECT_EQ(copy.FldName, f.FldName);
    EXPECT_EQ(copy.FldType, f.FldType);
    EXPECT_EQ(copy.FldUnits1, f.FldUnits1);
    EXPECT_EQ(copy.FldUnits2, f.FldUnits2);
    EXPECT_EQ(copy.FldCnt, f.FldCnt);
    EXPECT_EQ(copy.FldOpt, f.FldOpt);
    EXPECT_EQ(copy.FldLong, f.FldLong);
    EXPECT_EQ(copy.FldDict, f.FldDict);
    EXPECT_EQ(copy.FldGroup, f.FldGroup);
    EXPECT_EQ(copy.FldUnit, f.FldUnit);
    EXPECT_EQ(copy.FldFormat, f.FldFormat);
    EXPECT_EQ(copy.FldDefault, f.FldDefault);
    EXPECT_EQ(copy.FldBDETyp, f.FldBDETyp);
}

// CreateSimple repeats the name as the long name and sets count 0. It leaves the five other text
// attributes empty and the field type ftUnknown. CreateSimpleLong differs only in taking its own
// long name.
TEST(TDBO_TableStructureField, SimpleFormsFillTheRest)
{
    std::unique_ptr<TDBO_TableStructureField> f(TDBO_TableStructureField::CreateSimple("DBConnect", 'C', 255, 0, 0));
    EXPECT_EQ(f->FldName, "DBConnect");
    EXPECT_EQ(f->FldLong, "DBConnect");
    EXPECT_EQ(f->FldType, QChar('C'));
    EXPECT_EQ(f->FldUnits1, 255);
    EXPECT_EQ(f->FldCnt, 0);
    EXPECT_TRUE(f->FldDict.isEmpty());
    EXPECT_TRUE(f->FldGroup.isEmpty());
    EXPECT_TRUE(f->FldUnit.isEmpty());
    EXPECT_TRUE(f->FldFormat.isEmpty());
    EXPECT_TRUE(f->FldDefault.isEmpty());
    EXPECT_EQ(f->FldBDETyp, ftUnknown);

    std::unique_ptr<TDBO_TableStructureField> g(
        TDBO_TableStructureField::CreateSimpleLong("NAME", "Bezeichnung", 'C', 80, 0, 2));
    EXPECT_EQ(g->FldName, "NAME");
    EXPECT_EQ(g->FldLong, "Bezeichnung");
    EXPECT_EQ(g->FldOpt, 2);
}

// Sizes and count keep only their low eight bits: 300 becomes 44 (300 minus 256), 258 becomes 2,
// and a count of 257 becomes 1.
TEST(TDBO_TableStructureField, SizesKeepTheirLowEightBits)
{
    std::unique_ptr<TDBO_TableStructureField> f(TDBO_TableStructureField::CreateSimple("X", 'C', 300, 258, 0));
    EXPECT_EQ(f->FldUnits1, 44);
    EXPECT_EQ(f->FldUnits2, 2);
    TDBO_TableStructureField g("X", 'C', 0, 0, 257, 0, "", "", "", "", "", "", ftUnknown);
    EXPECT_EQ(g.FldCnt, 1);
}

// Bit 0 of the options means an index and bit 1 a unique index, each on its own; 524288 has
// neither bit and -1 has both.
TEST(TDBO_TableStructureField, IndexBits)
{
    struct {
        int Opt;
        bool Index;
        bool Unique;
    } const cases[] = {{0, false, false}, {1, true, false}, {2, false, true}, {3, true, true},
                       {524288, false, false}, {-1, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Opt);
        std::unique_ptr<TDBO_TableStructureField> f(TDBO_TableStructureField::CreateSimple("X", 'N', 4, 0, c.Opt));
        EXPECT_EQ(f->HasIndex(), c.Index);
        EXPECT_EQ(f->HasUniqueIndex(), c.Unique);
    }
}

// Lookups fold only A to Z. "GRößE" finds "Größe" because only G, R and E differ in case. "GRÖSSE"
// and "GrÖße" fail because Ö is not folded to ö and ß is not compared as SS. There is no trimming
// and no prefix match, so "IDENT " and "TIEF" fail.
TEST(TDBO_TableStructureEntries, FindFieldFoldsOnlyAsciiLetters)
{
    std::unique_ptr<TDBO_TableStructureEntries> list(SampleFields());
    struct {
        const char16_t* Name;
        int Position;
    } const cases[] = {
        {u"IDENT", 0}, {u"ident", 0}, {u"Ident", 0}, {u"name", 1},
        {u"Größe", 2}, {u"GRößE", 2},  // A-Z folded, ö and ß compared as they are
        {u"GRÖSSE", -1}, {u"GrÖße", -1},
        {u"tiefe", 3}, {u"TIEF", -1}, {u"IDENT ", -1}, {u"", -1},
    };
    for (const auto& c : cases) {
        const QString name = QString::fromUtf16(c.Name);
        SCOPED_TRACE(name.toStdString());
        // The position starts at 99, so the test shows that FindField writes it, using -1 when
        // nothing matches, rather than leaving it alone.
        int position = 99;
        TDBO_TableStructureField* f = list->FindField(name, position);
        EXPECT_EQ(position, c.Position);
        // HasField returns the same position, and the one-argument FindField returns the same
        // pointer.
        EXPECT_EQ(list->HasField(name), c.Position);
        if (c.Position >= 0)
            EXPECT_EQ(f, list->At(c.Position));
        else
            EXPECT_EQ(f, nullptr);
        EXPECT_EQ(list->FindField(name), f);
    }
}

// An empty name matches nothing, not even a field whose own name and long name are empty, and both
// lookups reset the position to -1.
TEST(TDBO_TableStructureEntries, EmptyNameMatchesNothing)
{
    TDBO_TableStructureEntries list;
    list.Insert(TDBO_TableStructureField::CreateSimpleLong("", "", 'C', 10, 0, 0));
    int position = 5;
    EXPECT_EQ(list.FindField("", position), nullptr);
    EXPECT_EQ(position, -1);
    EXPECT_EQ(list.FindLong("", position), nullptr);
    EXPECT_EQ(position, -1);
}

// FindLong applies the same folding to long names only. "tiefe (M)" finds TIEFE, while "NAME"
// fails because that field's long name is "Bezeichnung".
TEST(TDBO_TableStructureEntries, FindLongSearchesTheLongNames)
{
    std::unique_ptr<TDBO_TableStructureEntries> list(SampleFields());
    int position = -5;
    EXPECT_EQ(list->FindLong("BEZEICHNUNG", position), list->At(1));
    EXPECT_EQ(position, 1);
    EXPECT_EQ(list->HasFieldLong("tiefe (M)"), 3);
    EXPECT_EQ(list->HasFieldLong("NAME"), -1);
    EXPECT_EQ(list->FindLong("nothing"), nullptr);
}

// When two names are equal after folding, the first in list order wins.
TEST(TDBO_TableStructureEntries, FindTakesTheFirstMatch)
{
    TDBO_TableStructureEntries list;
    list.Insert(TDBO_TableStructureField::CreateSimple("Wert", 'C', 10, 0, 0));
    list.Insert(TDBO_TableStructureField::CreateSimple("WERT", 'N', 4, 0, 0));
    EXPECT_EQ(list.HasField("WERT"), 0);
}

// Assign drops the target's own entries, so OLD goes. It then fills the target with new copies of
// every source field, all attributes included.
TEST(TDBO_TableStructureEntries, AssignCopiesEveryField)
{
    std::unique_ptr<TDBO_TableStructureEntries> source(SampleFields());
    TDBO_TableStructureEntries target;
    target.Insert(TDBO_TableStructureField::CreateSimple("OLD", 'C', 1, 0, 0));
    target.Assign(source.get());
    ASSERT_EQ(target.Count(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_NE(target.At(i), source->At(i));  // new objects, nothing shared
        EXPECT_EQ(target.At(i)->FldName, source->At(i)->FldName);
    }
    const TDBO_TableStructureField* t = target.At(3);
    EXPECT_EQ(t->FldLong, "Tiefe (m)");
    EXPECT_EQ(t->FldDefault, "1.5");
    EXPECT_EQ(t->FldDict, "DICT");
    EXPECT_EQ(t->FldBDETyp, ftFloat);
    EXPECT_EQ(t->FldOpt, 524288);

    // CreateAssign builds a new list filled the same way.
    std::unique_ptr<TDBO_TableStructureEntries> copy(TDBO_TableStructureEntries::CreateAssign(source.get()));
    EXPECT_EQ(copy->Count(), 4);
    EXPECT_EQ(copy->At(2)->FldName, QStringLiteral("Größe"));

    // Assigning a list to itself leaves it unchanged instead of clearing it first.
    target.Assign(&target);  // from itself: unchanged
    EXPECT_EQ(target.Count(), 4);
    EXPECT_EQ(target.At(0)->FldName, "IDENT");
}

// AssignToDFTabDef replaces the compact description's entries, dropping OLD, with one entry per
// field in list order. Each entry carries the name, type, both sizes, options and field type.
TEST(TDBO_TableStructureEntries, ConvertsToTheCompactDescription)
{
    std::unique_ptr<TDBO_TableStructureEntries> list(SampleFields());
    TQXO_DF_TabDef def;
    def.Insert(new TQXO_DF_FldEntry("OLD", 'C', 1, 0, 0, ftString));
    list->AssignToDFTabDef(&def);
    ASSERT_EQ(def.Count(), 4);
    const TQXO_DF_FldEntry* e = def.At(3);
    EXPECT_EQ(e->FldName, "TIEFE");
    EXPECT_EQ(e->FldType, QChar('N'));
    EXPECT_EQ(e->FldUnits1, 8);
    EXPECT_EQ(e->FldUnits2, 3);
    EXPECT_EQ(e->FldOpt, 524288);
    EXPECT_EQ(e->FldBDETyp, ftFloat);
    EXPECT_EQ(def.At(1)->FldName, "NAME");
}

// AppendFieldsFromDFTabDef skips as many compact entries as the list already holds, counting
// rather than comparing names. So X, Y and Z take the place of A, B and C, and only D and E are
// added.
TEST(TDBO_TableStructureEntries, AppendsTheSurplusOfACompactDescription)
{
    TQXO_DF_TabDef def;
    def.Insert(new TQXO_DF_FldEntry("A", 'C', 10, 0, 0, ftString));
    def.Insert(new TQXO_DF_FldEntry("B", 'C', 10, 0, 0, ftString));
    def.Insert(new TQXO_DF_FldEntry("C", 'C', 10, 0, 0, ftString));
    def.Insert(new TQXO_DF_FldEntry("D", 'N', 10, 2, 3, ftFloat));
    def.Insert(new TQXO_DF_FldEntry("E", 'S', 0, 0, 0, ftDateTime));

    TDBO_TableStructureEntries list;
    list.Insert(TDBO_TableStructureField::CreateSimple("X", 'C', 5, 0, 0));
    list.Insert(TDBO_TableStructureField::CreateSimple("Y", 'C', 5, 0, 0));
    list.Insert(TDBO_TableStructureField::CreateSimple("Z", 'C', 5, 0, 0));
    list.AppendFieldsFromDFTabDef(&def);
    ASSERT_EQ(list.Count(), 5);
    EXPECT_EQ(list.At(0)->FldName, "X");  // the first three are taken as the existing fields
    const TDBO_TableStructureField* d = list.At(3);
    EXPECT_EQ(d->FldName, "D");
    // D and E get the long names EF_1 and EF_2, and counts one past their list positions, 4 and 5;
    // the entry's fifth argument, 3, becomes the options.
    EXPECT_EQ(d->FldLong, "EF_1");
    EXPECT_EQ(d->FldCnt, 4);
    EXPECT_EQ(d->FldType, QChar('N'));
    EXPECT_EQ(d->FldUnits1, 10);
    EXPECT_EQ(d->FldUnits2, 2);
    EXPECT_EQ(d->FldOpt, 3);
    EXPECT_EQ(d->FldBDETyp, ftFloat);
    EXPECT_TRUE(d->FldDefault.isEmpty());
    EXPECT_EQ(list.At(4)->FldLong, "EF_2");
    EXPECT_EQ(list.At(4)->FldCnt, 5);

    // nothing beyond the list's length: nothing appended
    list.AppendFieldsFromDFTabDef(&def);
    // The second call finds five entries for five fields, so nothing more is added; a one-entry
    // description adds nothing either.
    EXPECT_EQ(list.Count(), 5);
    TQXO_DF_TabDef shortDef;
    shortDef.Insert(new TQXO_DF_FldEntry("A", 'C', 10, 0, 0, ftString));
    list.AppendFieldsFromDFTabDef(&shortDef);
    EXPECT_EQ(list.Count(), 5);
}

// GetBDETypesFromDFTabDef pairs fields and entries by position and ignores names; the surplus
// entry is skipped and no field is added.
TEST(TDBO_TableStructureEntries, TakesAccessTypesByPosition)
{
    TDBO_TableStructureEntries list;
    list.Insert(TDBO_TableStructureField::CreateSimple("A", 'C', 5, 0, 0));
    list.Insert(TDBO_TableStructureField::CreateSimple("B", 'N', 5, 0, 0));
    TQXO_DF_TabDef def;
    def.Insert(new TQXO_DF_FldEntry("other", 'C', 50, 0, 0, ftWideString));
    def.Insert(new TQXO_DF_FldEntry("names", 'N', 9, 0, 0, ftInteger));
    def.Insert(new TQXO_DF_FldEntry("surplus", 'N', 9, 0, 0, ftInteger));

    // With false, only the field type is taken and the sizes stay as they were.
    list.GetBDETypesFromDFTabDef(&def, false);
    EXPECT_EQ(list.At(0)->FldBDETyp, ftWideString);
    EXPECT_EQ(list.At(0)->FldUnits1, 5);
    EXPECT_EQ(list.At(1)->FldBDETyp, ftInteger);

    // With true, the 'C' field also takes the entry's length 50, while the 'N' field keeps its own
    // 5.
    list.GetBDETypesFromDFTabDef(&def, true);
    EXPECT_EQ(list.At(0)->FldUnits1, 50);  // text lengths taken
    EXPECT_EQ(list.At(1)->FldUnits1, 5);   // numbers keep theirs
    EXPECT_EQ(list.Count(), 2);
}

// When there are fewer entries than fields, EListError is raised at the first field without an
// entry. Fields before it keep the types already taken, and nothing is undone.
TEST(TDBO_TableStructureEntries, ShorterCompactDescriptionRaisesAtTheFirstGap)
{
    TDBO_TableStructureEntries list;
    list.Insert(TDBO_TableStructureField::CreateSimple("A", 'C', 5, 0, 0));
    list.Insert(TDBO_TableStructureField::CreateSimple("B", 'C', 5, 0, 0));
    TQXO_DF_TabDef def;
    def.Insert(new TQXO_DF_FldEntry("A", 'C', 5, 0, 0, ftString));
    EXPECT_THROW(list.GetBDETypesFromDFTabDef(&def, false), EListError);
    EXPECT_EQ(list.At(0)->FldBDETyp, ftString);  // fields before the gap are updated
    EXPECT_EQ(list.At(1)->FldBDETyp, ftUnknown);
}

// The arguments are descriptor, display name, options, type and StrTrc, then a text not checked
// here, then the field list the structure keeps. StrCheckOK starts false.
TEST(TDBO_TableStructure, CreateTakesTheFieldList)
{
    TDBO_TableStructure s("OBJ", "OBJ", 0, 1, 0, "ignored", SampleFields());
    EXPECT_EQ(s.Descriptor, "OBJ");
    EXPECT_EQ(s.DisplayName, "OBJ");
    EXPECT_EQ(s.StrOptions, 0);
    EXPECT_EQ(s.StrTyp, 1);
    EXPECT_EQ(s.StrTrc, 0);
    EXPECT_FALSE(s.StrCheckOK);
    ASSERT_NE(s.Structure(), nullptr);
    EXPECT_EQ(s.Structure()->Count(), 4);
}

// A null field list makes the constructor raise EObjectError.
TEST(TDBO_TableStructure, CreateWithoutFieldListRaises)
{
    EXPECT_THROW(TDBO_TableStructure("OBJ", "OBJ", 0, 1, 0, "", nullptr), EObjectError);
}

// CreateEmpty still makes an empty field list, so Structure() is not null and can be used at once.
TEST(TDBO_TableStructure, CreateEmpty)
{
    std::unique_ptr<TDBO_TableStructure> s(TDBO_TableStructure::CreateEmpty());
    EXPECT_TRUE(s->Descriptor.isEmpty());
    EXPECT_TRUE(s->DisplayName.isEmpty());
    EXPECT_EQ(s->StrOptions, 0);
    EXPECT_EQ(s->StrTyp, 0);
    EXPECT_FALSE(s->StrCheckOK);
    ASSERT_NE(s->Structure(), nullptr);
    EXPECT_EQ(s->Structure()->Count(), 0);
}

// Assign copies the fields as new objects and copies StrCheckOK. It keeps the target's descriptor,
// display name, options, type and StrTrc.
TEST(TDBO_TableStructure, AssignCopiesFieldsButKeepsTheNames)
{
    TDBO_TableStructure source("SRC", "Quelle", 5, 6, 7, "", SampleFields());
    source.StrCheckOK = true;
    TDBO_TableStructure target("DST", "Ziel", 1, 2, 3, "", new TDBO_TableStructureEntries());
    // OLD is inserted through Structure() into the list handed to the constructor, and Assign then
    // replaces it.
    target.Structure()->Insert(TDBO_TableStructureField::CreateSimple("OLD", 'C', 1, 0, 0));
    target.Assign(&source);
    EXPECT_EQ(target.Descriptor, "DST");
    EXPECT_EQ(target.DisplayName, "Ziel");
    EXPECT_EQ(target.StrOptions, 1);
    EXPECT_EQ(target.StrTyp, 2);
    EXPECT_EQ(target.StrTrc, 3);
    EXPECT_TRUE(target.StrCheckOK);
    ASSERT_EQ(target.Structure()->Count(), 4);
    EXPECT_NE(target.Structure()->At(0), source.Structure()->At(0));
    EXPECT_EQ(target.Structure()->At(3)->FldName, "TIEFE");
    // Self-assignment keeps all four fields.
    target.Assign(&target);
    EXPECT_EQ(target.Structure()->Count(), 4);
}

}  // namespace
