// GetLocFieldInhalt lists values in the system's own text forms whatever the
// locale (dates DD.MM.YYYY, time stamps DD.MM.YYYY hh:mm:ss:zzz, reals with
// "."), and FieldUpdate with a listed value changes exactly the rows holding
// it, for text, memo, date, date-time, integer and real fields. Compiled into
// the reader suite (SQLite and Access copies) and the PostgreSQL suite, each
// with its own ListedValueSources().
#include "ReaderSources.h"

#include "quarexdb/Obj_FeldInhalt.h"
#include "quarexdb/Obj_GlobalCancel.h"
#include "quarexdb/Obj_QXTabellenFeld.h"
#include "quarexdb/QuarexDB.h"
#include "objects/Collection_BasicObjects.h"

#include <gtest/gtest.h>

#include <QLocale>
#include <QMap>
#include <QRegularExpression>

namespace {

QString S(const char* AText) { return QString::fromUtf8(AText); }

class ListedValuesTest : public ::testing::TestWithParam<TReaderSource> {
protected:
    void TearDown() override
    {
        DB.DBClose();
        QLocale::setDefault(QLocale::c());
    }
    // The values of a field of S3SNDREG as GetLocFieldInhalt lists them now.
    QMap<QString, int> List(const QString& AField)
    {
        DB.GetLocTypes();
        DB.GetLocTables(S("ABDBSEP3"), false);
        DB.GetLocFelder(S("S3SNDREG"), S("field_cnt"), false);
        int klar = 0;
        int dbl = 0;
        DB.GetLocFieldInhalt(0, S("S3SNDREG"), AField, klar, dbl, S("ABDBSEP3"), false);
        QMap<QString, int> map;
        for (int i = 0; DB.FieldContent() && i < DB.FieldContent()->Count(); ++i) {
            auto* v = static_cast<TQX_FeldInhalt*>(DB.FieldContent()->At(i));
            map.insert(v->Content(), v->ContentCount());
        }
        return map;
    }
    bool HasField(const QString& AField)
    {
        List(S("SNAME"));
        for (int i = 0; i < DB.ObjektFelder()->Count(); ++i)
            if (static_cast<TQX_TabellenFeld*>(DB.ObjektFelder()->At(i))->FeldName().compare(AField, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    }

    TQuarexDB DB;
};

}  // namespace

TEST_P(ListedValuesTest, ValuesAreListedInTheStoredFormsAndFieldUpdateFindsThem)
{
    struct TCase {
        const char* Field;
        const char* Form;      // every listed value (but the empty one) matches
        const char* New;       // FieldUpdate's new value
        const char* NewListed; // how the new value is listed
    };
    const TCase cases[] = {
        {"SNAME", ".*", "Neuer Name", "Neuer Name"},
        {"MBERICHT", ".*", "Neuer Bericht", "Neuer Bericht"},
        {"BOHRDATUM", "\\d{2}\\.\\d{2}\\.\\d{4}", "04.09.1999 13:05:09", "04.09.1999 13:05:09:000"},
        {"BOHRDATUM", "\\d{2}\\.\\d{2}\\.\\d{4}( \\d{2}:\\d{2}:\\d{2}:\\d{3})?", "05.09.1999", "05.09.1999"},
        {"ENDTEUFE", "-?\\d+(\\.\\d+)?", "12,25", "12.25"},
        {"LOCID", "\\d+", "99999", "99999"},
    };
    for (const QLocale& locale : {QLocale::c(), QLocale(QLocale::German, QLocale::Germany)}) {
        QLocale::setDefault(locale);
        testsupport::TempDir dir;
        DB.OpenDB(GetParam().Prepare(dir), QString());
        int tested = 0;
        for (const TCase& c : cases) {
            const QString field = S(c.Field);
            if (!HasField(field))
                continue;  // a variant without this field
            ++tested;
            const QMap<QString, int> before = List(field);
            ASSERT_FALSE(before.isEmpty()) << c.Field;
            const QRegularExpression form(S("^(") + S(c.Form) + S(")$"));
            QString old;
            for (auto it = before.begin(); it != before.end(); ++it) {
                if (it.key().isEmpty())
                    continue;
                EXPECT_TRUE(form.match(it.key()).hasMatch())
                    << c.Field << " listed as " << it.key().toStdString() << " (" << locale.name().toStdString() << ")";
                if (old.isEmpty() || it.value() > before.value(old))
                    old = it.key();
            }
            ASSERT_FALSE(old.isEmpty()) << c.Field;
            DB.FieldUpdate(S("S3SNDREG"), field, old, S(c.New));
            const QMap<QString, int> after = List(field);
            EXPECT_FALSE(after.contains(old)) << c.Field << " " << old.toStdString();
            EXPECT_EQ(after.value(S(c.NewListed)), before.value(old) + before.value(S(c.NewListed)))
                << c.Field << ": " << old.toStdString() << " -> " << c.New;
        }
        EXPECT_GE(tested, 5);
        DB.DBClose();
    }
}

INSTANTIATE_TEST_SUITE_P(Sources, ListedValuesTest, ::testing::ValuesIn(ListedValueSources()),
                         [](const auto& AInfo) { return AInfo.param.Name; });
