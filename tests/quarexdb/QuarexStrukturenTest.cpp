// The reader's catalog of system tables and the domain classes built on it.
#include "objects/COLL_OBJ.h"
#include "objects/Collection_BasicObjects.h"
#include "objects/Obj_Properties.h"
#include "objects/Obj_TableStructure.h"
#include "quarexdb/Obj_FeldInhalt.h"
#include "quarexdb/Obj_GlobalCancel.h"
#include "quarexdb/Obj_QXDatentyp.h"
#include "quarexdb/Obj_QXObjekttyp.h"
#include "quarexdb/Obj_QXProjekt.h"
#include "quarexdb/Obj_QXTabellenFeld.h"
#include "quarexdb/Obj_QXTabellenStruktur.h"
#include "quarexdb/QuarexStrukturen.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// One expected catalog column. Table is repeated on each row so that a single running index can
// walk all tables in sequence.
struct TColumnRow {
    const char* Table;
    const char* Column;
    char Typ;
    int Units1;
    int Opt;
};

// Every column of the catalog, in catalog order.
const TColumnRow kCatalog[] = {
    {"locprmgr", "prj_id", 'C', 6, 1},
    {"locprmgr", "prj_name", 'C', 255, 0},
    {"locprmgr", "prj_alias", 'C', 100, 0},
    {"quarex_sys_dattypes", "dat_type", 'C', 3, 1},
    {"quarex_sys_dattypes", "dat_name", 'C', 255, 0},
    {"quarex_sys_dattypes", "dat_opt", 'N', 10, 0},
    {"quarex_sys_dattypes", "mescount", 'N', 10, 0},
    {"quarex_sys_loctypes", "gen_desc", 'C', 10, 1},
    {"quarex_sys_loctypes", "gen_name", 'C', 255, 0},
    {"quarex_sys_loctypes", "gen_opt", 'N', 10, 0},
    {"quarex_sys_loctypes", "objcount", 'N', 10, 0},
    {"quarex_sys_loctabty", "tab_desc", 'C', 10, 0},
    {"quarex_sys_loctabty", "tab_name", 'C', 255, 0},
    {"quarex_sys_loctabty", "tab_type", 'N', 10, 1},
    {"quarex_sys_loctabty", "tabcount", 'N', 10, 0},
    {"quarex_sys_locstrs", "tab_desc", 'C', 10, 0},
    {"quarex_sys_locstrs", "field_name", 'C', 255, 0},
    {"quarex_sys_locstrs", "field_type", 'C', 10, 1},
    {"quarex_sys_locstrs", "field_len", 'N', 10, 0},
    {"quarex_sys_locstrs", "field_opt", 'N', 10, 0},
    {"quarex_sys_locstrs", "field_long", 'C', 255, 0},
    {"quarex_sys_locstrs", "field_dic", 'C', 255, 0},
    {"quarex_sys_locstrs", "field_unit", 'C', 255, 0},
    {"quarex_sys_locstrs", "fieldcount", 'N', 10, 0},
    {"quarex_met_fieldcontent", "field_cont", 'C', 255, 0},
    {"quarex_met_fieldcontent", "contcount", 'N', 10, 0},
};

// Catalog.Init fills the six table structures before each test. Make builds a domain object of
// class T on a catalog table's field list. GetTabStr returns null for names outside the catalog,
// so Make accepts only catalog names.
class QuarexStrukturenTest : public ::testing::Test {
protected:
    void SetUp() override { Catalog.Init(); }

    template <class T>
    std::unique_ptr<T> Make(const char* ATable)
    {
        const QString name = QString::fromLatin1(ATable);
        return std::make_unique<T>(name, Catalog.GetTabStr(name)->Structure());
    }

    TQX_Strukturen Catalog;
};

// One row counter runs across all tables, so the columns must appear in catalog order. The totals
// are 3 + 4 + 4 + 4 + 9 + 2 = 26, matching kCatalog.
TEST_F(QuarexStrukturenTest, HoldsSixTablesWithTheirColumnsInOrder)
{
    ASSERT_EQ(Catalog.Count(), 6);
    const QStringList order = {"locprmgr", "quarex_sys_dattypes", "quarex_sys_loctypes", "quarex_sys_loctabty",
                               "quarex_sys_locstrs", "quarex_met_fieldcontent"};
    int row = 0;
    for (int t = 0; t < Catalog.Count(); ++t) {
        const TDBO_TableStructure* str = Catalog.At(t);
        EXPECT_EQ(str->Descriptor, order.at(t));
        EXPECT_EQ(str->DisplayName, order.at(t));
        EXPECT_EQ(str->StrOptions, 0);
        EXPECT_EQ(str->StrTyp, 1);
        EXPECT_EQ(str->StrTrc, 0);
        for (int c = 0; c < str->Structure()->Count(); ++c, ++row) {
            // This stops before reading past kCatalog if the catalog holds more columns than
            // expected.
            ASSERT_LT(row, static_cast<int>(std::size(kCatalog)));
            const TColumnRow& want = kCatalog[row];
            const TDBO_TableStructureField* f = str->Structure()->At(c);
            SCOPED_TRACE(std::string(want.Table) + "." + want.Column);
            EXPECT_EQ(str->Descriptor, QString::fromLatin1(want.Table));
            EXPECT_EQ(f->FldName, QString::fromLatin1(want.Column));
            // Each column's long name is its own name, and every count and second unit starts at
            // zero.
            EXPECT_EQ(f->FldLong, f->FldName);
            EXPECT_EQ(f->FldType, QChar::fromLatin1(want.Typ));
            EXPECT_EQ(f->FldUnits1, want.Units1);
            EXPECT_EQ(f->FldUnits2, 0);
            EXPECT_EQ(f->FldOpt, want.Opt);
            EXPECT_EQ(f->FldCnt, 0);
            EXPECT_EQ(f->FldBDETyp, ftUnknown);
        }
    }
    EXPECT_EQ(row, static_cast<int>(std::size(kCatalog)));
}

TEST_F(QuarexStrukturenTest, LooksTablesUpByExactName)
{
    for (const char* name : {"locprmgr", "quarex_sys_dattypes", "quarex_sys_loctypes", "quarex_sys_loctabty",
                             "quarex_sys_locstrs", "quarex_met_fieldcontent"})
        EXPECT_NE(Catalog.GetTabStr(QString::fromLatin1(name)), nullptr) << name;
    // Tables the reader queries but the catalog does not describe, such as loctabs, are not found.
    // The lookup is case sensitive: LOCPRMGR fails.
    EXPECT_EQ(Catalog.GetTabStr(QStringLiteral("quarex_sys_messtrs")), nullptr);
    EXPECT_EQ(Catalog.GetTabStr(QStringLiteral("quarex_sys_loctabs")), nullptr);
    EXPECT_EQ(Catalog.GetTabStr(QStringLiteral("LOCPRMGR")), nullptr);
}

TEST_F(QuarexStrukturenTest, KeyColumnsOfTablesAndFieldsAreTheirTypes)
{
    // Each expected column is the one with Opt 1 in kCatalog for its table.
    EXPECT_EQ(Make<TQX_TabellenStruktur>("quarex_sys_loctabty")->IdentField(), QStringLiteral("tab_type"));
    EXPECT_EQ(Make<TQX_TabellenFeld>("quarex_sys_locstrs")->IdentField(), QStringLiteral("field_type"));
    EXPECT_EQ(Make<TQX_Objekttyp>("quarex_sys_loctypes")->IdentField(), QStringLiteral("gen_desc"));
}

TEST_F(QuarexStrukturenTest, TypedPropertiesReadAndWriteTheirColumns)
{
    auto prj = Make<TQX_Projekt>("locprmgr");
    prj->SetPrjId(QStringLiteral("P'3"));
    prj->SetPrjName(QStringLiteral("Süd"));
    prj->SetPrjAlias(QStringLiteral("S"));
    // The generic accessor returns the same column as text; below, mescount 540 reads back as
    // "540".
    EXPECT_EQ(prj->GetPropertyByName(QStringLiteral("prj_id")), QStringLiteral("P'3"));
    EXPECT_EQ(prj->PrjName(), QStringLiteral("Süd"));
    EXPECT_EQ(prj->PrjAlias(), QStringLiteral("S"));

    auto dat = Make<TQX_Datentyp>("quarex_sys_dattypes");
    dat->SetDatTyp(QStringLiteral("GWS"));
    dat->SetDatOpt(2);
    dat->SetMesCount(540);
    EXPECT_EQ(dat->DatTyp(), QStringLiteral("GWS"));
    EXPECT_EQ(dat->DatOpt(), 2);
    EXPECT_EQ(dat->GetPropertyByName(QStringLiteral("mescount")), QStringLiteral("540"));
    ASSERT_NE(dat->Struktur(), nullptr);
    // The data type's sub-structure names quarex_sys_messtrs, a table the catalog does not hold.
    EXPECT_EQ(dat->Struktur()->Name, QStringLiteral("quarex_sys_messtrs"));

    auto tab = Make<TQX_TabellenStruktur>("quarex_sys_loctabty");
    tab->SetTabDesc(QStringLiteral("S3DOKU"));
    tab->SetTabName(QStringLiteral("Dokumente"));
    tab->SetTabTyp(33);
    tab->SetTabCount(40);
    EXPECT_EQ(tab->TabDesc(), QStringLiteral("S3DOKU"));
    EXPECT_EQ(tab->TabName(), QStringLiteral("Dokumente"));
    EXPECT_EQ(tab->TabTyp(), 33);
    EXPECT_EQ(tab->TabCount(), 40);
    ASSERT_NE(tab->TabellenFelder(), nullptr);
    // A table's field list is named after quarex_sys_loctabs.
    EXPECT_EQ(tab->TabellenFelder()->Name, QStringLiteral("quarex_sys_loctabs"));

    auto val = Make<TQX_FeldInhalt>("quarex_met_fieldcontent");
    val->SetContent(QStringLiteral("weiß"));
    val->SetContentCount(7);
    EXPECT_EQ(val->Content(), QStringLiteral("weiß"));
    EXPECT_EQ(val->ContentCount(), 7);
    // A field-content object starts with no sub-collections.
    EXPECT_EQ(val->Collections(), nullptr);
}

TEST_F(QuarexStrukturenTest, WritingFeldOptLeavesFeldCountAlone)
{
    auto field = Make<TQX_TabellenFeld>("quarex_sys_locstrs");
    field->SetFeldCount(12);
    // Both values are stored apart, so writing 960 to FeldOpt leaves the count at 12.
    field->SetFeldOpt(960);
    EXPECT_EQ(field->FeldOpt(), 960);
    EXPECT_EQ(field->FeldCount(), 12);
    field->SetFeldName(QStringLiteral("MBERICHT"));
    field->SetFeldTyp(QStringLiteral("M"));
    field->SetFeldLong(QStringLiteral("Bohrbericht"));
    field->SetFeldDict(QStringLiteral("SEP3_ZWECK"));
    field->SetFeldLen(0);
    field->SetTabDesc(QStringLiteral("S3SNDREG"));
    EXPECT_EQ(field->FeldName(), QStringLiteral("MBERICHT"));
    EXPECT_EQ(field->FeldTyp(), QStringLiteral("M"));
    EXPECT_EQ(field->FeldLong(), QStringLiteral("Bohrbericht"));
    EXPECT_EQ(field->FeldDict(), QStringLiteral("SEP3_ZWECK"));
    EXPECT_EQ(field->FeldLen(), 0);
    EXPECT_EQ(field->TabDesc(), QStringLiteral("S3SNDREG"));
    // Each field object comes with a FeldInhalt collection.
    ASSERT_NE(field->FeldInhalt(), nullptr);
}

TEST_F(QuarexStrukturenTest, UnsetCountsReadAsZero)
{
    // Numeric columns that were never written read as 0, and text columns read as empty.
    auto type = Make<TQX_Objekttyp>("quarex_sys_loctypes");
    EXPECT_EQ(type->ObjCount(), 0);
    EXPECT_EQ(type->ObjOpt(), 0);
    EXPECT_EQ(type->ObjTyp(), QString());
}

TEST_F(QuarexStrukturenTest, CopiesKeepTheirClassAndOwnTheirOwnSubCollection)
{
    auto templ = Make<TQX_Objekttyp>("quarex_sys_loctypes");
    TCollection_BasicObjects list{QString()};
    for (const char* desc : {"ABDBSEP3", "GWMESS"}) {
        templ->SetObjTyp(QString::fromLatin1(desc));
        // CreateAssign copies the template as it stands at that moment. Reusing the template with
        // a new ObjTyp therefore yields two different copies.
        list.Insert(TKUO_BasicObj::CreateAssign(templ.get()));
    }
    ASSERT_EQ(list.Count(), 2);
    // dynamic_cast succeeds only if each copy kept the derived class, rather than becoming a plain
    // base object.
    auto* first = dynamic_cast<TQX_Objekttyp*>(list.At(0));
    auto* second = dynamic_cast<TQX_Objekttyp*>(list.At(1));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->ObjTyp(), QStringLiteral("ABDBSEP3"));
    EXPECT_EQ(second->ObjTyp(), QStringLiteral("GWMESS"));
    ASSERT_NE(first->ObjektTabellen(), nullptr);
    EXPECT_EQ(first->ObjektTabellen()->Count(), 0);
    // Each copy gets its own empty tables collection, separate from the other copy's and from the
    // template's.
    EXPECT_NE(first->ObjektTabellen(), second->ObjektTabellen());
    EXPECT_NE(first->ObjektTabellen(), templ->ObjektTabellen());

    // A table below the copy belongs to the copy alone.
    auto tabTempl = Make<TQX_TabellenStruktur>("quarex_sys_loctabty");
    first->ObjektTabellen()->Insert(TKUO_BasicObj::CreateAssign(tabTempl.get()));
    EXPECT_EQ(first->ObjektTabellen()->Count(), 1);
    EXPECT_EQ(second->ObjektTabellen()->Count(), 0);
    EXPECT_EQ(templ->ObjektTabellen()->Count(), 0);
    list.FreeAll();  // frees the table below the first copy once (checked by the sanitizer build)
}

TEST(GlobalCancelTest, IsFalseAtStart)
{
    // No earlier test may leave the flag set; the reader fixture clears it in both SetUp and
    // TearDown.
    EXPECT_FALSE(GlobalCancel);
}

}  // namespace
