/*
 * Implements the generic row object and the locale helpers it relies on. The constructors build or
 * deep-copy the property bag and the optional sub-collection list. The value methods read and
 * write the bag by name or position and raise Changed. The comparison methods test the bag against
 * another object or a list of condition lines, and the output methods turn it into format text and
 * SQL fragments. The free functions at the end convert between stored text, typed values and the
 * user's number and date formats, and both the comparisons and the output use them.
 */
#include "objects/Obj_BasicObj.h"

#include "common/DateUtils.h"
#include "common/StringList.h"
#include "common/String_Extended.h"
#include "objects/COLL_OBJ.h"
#include "objects/Collection_BasicObjects.h"
#include "objects/ObjectErrors.h"
#include "objects/Obj_Properties.h"
#include "objects/Obj_Property.h"
#include "objects/Obj_TableStructure.h"

#include <QDate>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <functional>
#include <typeinfo>

namespace {

const QString kIdentDesc = QStringLiteral("IDENT");
const QString kYearTest = QStringLiteral("%DATE_YEAR");
const QString kSlot = QStringLiteral("%s");

// The four relations a condition line can express; CompareBy applies one of them to any ordered
// type.
enum class TCondOp { Equal, Different, AtLeast, AtMost };

template <typename T>
bool CompareBy(TCondOp AOp, const T& A, const T& B)
{
    switch (AOp) {
    case TCondOp::Equal:
        return A == B;
    case TCondOp::Different:
        return A != B;
    case TCondOp::AtLeast:
        return A >= B;
    case TCondOp::AtMost:
        return A <= B;
    }
    return false;
}

// A condition value read as a real number ("." or ","); the empty text is 0,
// anything else that is no number is an error of the condition.
double ConditionFloat(const QString& AText)
{
    return TrimBlanks(AText).isEmpty() ? 0 : VariantToDouble(Variant(AText));
}

QString JoinProps(const TKUO_Properties* AProps, const std::function<QString(const TKUO_Property*)>& APiece)
{
    // Each property gives one piece through APiece, and the pieces are joined with ", " in bag
    // order; an empty bag gives the empty text.
    QStringList parts;
    for (int i = 0; i < AProps->Count(); ++i)
        parts << APiece(AProps->At(i));
    return parts.join(QStringLiteral(", "));
}

}  // namespace

// ---------------------------------------------------------------- lifecycle

TKUO_BasicObj::TKUO_BasicObj(const QString& ATabDesc, const TDBO_TableStructureEntries* ATabStrDescription)
    : FProperties(new TKUO_Properties), FTabDesc(ATabDesc)
{
    // The bag is freed by hand when building fails, because the destructor does not run for a
    // constructor that throws.
    try {
        BuildProperties(ATabStrDescription);
    } catch (...) {
        delete FProperties;
        throw;
    }
    // Set after building, so that filling the bag never counts as a change.
    Changed = false;
    InitRuntime();
}

TKUO_BasicObj::TKUO_BasicObj(const TKUO_BasicObj& ASource)
    : TObject(ASource), FProperties(new TKUO_Properties), FTabDesc(ASource.FTabDesc)
{
    // Same manual cleanup as the other constructor. FCollections is still null when the source had
    // no list, and deleting null does nothing.
    try {
        FProperties->Assign(ASource.FProperties);
        if (ASource.FCollections) {
            FCollections = new TColl;
            for (int i = 0; i < ASource.FCollections->Count(); ++i) {
                auto* sub = static_cast<TCollection_BasicObjects*>(ASource.FCollections->At(i));
                // A null slot stays null, so each sub-collection keeps the position it has in the
                // source.
                FCollections->Insert(sub ? TCollection_BasicObjects::CreateAssign(sub) : nullptr);
            }
        }
    } catch (...) {
        delete FCollections;
        delete FProperties;
        throw;
    }
    // Name is not in the initializer list, so the copy starts with an empty Name.
    Changed = false;
}

TKUO_BasicObj* TKUO_BasicObj::CreateAssign(const TKUO_BasicObj* ABasicObj)
{
    if (!ABasicObj)
        throw EObjectError(QStringLiteral("Kopie eines Datenobjekts: kein Quellobjekt angegeben"));
    TKUO_BasicObj* copy = ABasicObj->Clone();
    // typeid on the dereferenced objects compares their dynamic classes. A descendant without its
    // own Clone gets a plain TKUO_BasicObj here, and that copy is refused instead of being
    // returned as a copy of the wrong class.
    if (typeid(*copy) != typeid(*ABasicObj)) {
        const QString cls = QString::fromLatin1(typeid(*ABasicObj).name());
        delete copy;
        throw EObjectError(
            QStringLiteral("Kopie eines Datenobjekts der Tabelle %1: die Klasse %2 liefert keine Kopie ihrer "
                           "eigenen Klasse (Clone fehlt)")
                .arg(ABasicObj->FTabDesc, cls));
    }
    return copy;
}

TKUO_BasicObj* TKUO_BasicObj::Clone() const { return new TKUO_BasicObj(*this); }

TKUO_BasicObj::~TKUO_BasicObj()
{
    // The bag goes first, then FreeRuntime, then the list. Called from the destructor, FreeRuntime
    // reaches only this class's version.
    delete FProperties;
    FProperties = nullptr;
    FreeRuntime();
    FreeRuntimeCollections();
}

void TKUO_BasicObj::InitRuntime() {}
void TKUO_BasicObj::FreeRuntime() {}
void TKUO_BasicObj::Initialize() {}

TCollection_BasicObjects* TKUO_BasicObj::AddRuntimeCollection(const QString& AName)
{
    // The list is created on first use, so an object without sub-collections keeps FCollections
    // null.
    if (!FCollections)
        FCollections = new TColl;
    auto* sub = new TCollection_BasicObjects(AName);
    FCollections->Insert(sub);
    return sub;
}

void TKUO_BasicObj::FreeRuntimeCollections()
{
    // The member is cleared before the delete, so it never points at a freed list, and a second
    // call deletes null.
    TColl* list = FCollections;
    FCollections = nullptr;
    delete list;
}

void TKUO_BasicObj::BuildProperties(const TDBO_TableStructureEntries* AEntries)
{
    // Existing properties are freed first, so rebuilding through InitStructure drops every earlier
    // value.
    FProperties->FreeAll();
    if (!AEntries)
        return;
    for (int i = 0; i < AEntries->Count(); ++i) {
        const TDBO_TableStructureField* f = AEntries->At(i);
        // Null descriptors are skipped, so a property's bag position can differ from its
        // descriptor's position.
        if (!f)
            continue;
        FProperties->Insert(new TKUO_Property(f->FldName, f->FldLong, QString(f->FldType),
                                              f->FldDefault,
                                              f->FldUnits2, f->FldOpt));
    }
}

void TKUO_BasicObj::InitStructure(const TDBO_TableStructureEntries* ATableStructureEntries)
{
    BuildProperties(ATableStructureEntries);
}

// ---------------------------------------------------------------- values

bool TKUO_BasicObj::HasProperty(const QString& AName) const { return FProperties->FindProperty(AName) != nullptr; }

QString TKUO_BasicObj::GetPropertyByName(const QString& AName) const
{
    const TKUO_Property* p = FProperties->FindProperty(AName);
    return p ? p->Value : QString();
}

QString TKUO_BasicObj::GetPropertyByName(const QString& AName, QString& ATyp) const
{
    const TKUO_Property* p = FProperties->FindProperty(AName);
    if (!p)
        return QString();
    ATyp = p->Typ;
    return p->Value;
}

void TKUO_BasicObj::SetPropertyByName(const QString& AName, const QString& AValue)
{
    TKUO_Property* p = FProperties->FindProperty(AName);
    // Changed only goes up when the text really differs; writing the same text again leaves
    // Changed as it was.
    if (p && p->Value != AValue) {
        p->Value = AValue;
        Changed = true;
    }
}

void TKUO_BasicObj::SetPropertyByIndex(int AIndex, const QString& AValue)
{
    TKUO_Property* p = FProperties->At(AIndex);
    if (p && p->Value != AValue) {
        p->Value = AValue;
        Changed = true;
    }
}

bool TKUO_BasicObj::PropertyHasValue(const QString& ADesc) const { return FProperties->PropertyHasValue(ADesc); }

QString TKUO_BasicObj::ValueList() const { return FProperties->ValueList(); }

// Empty frees the properties themselves, whereas Clear keeps them and only resets their values.
void TKUO_BasicObj::Empty() { FProperties->FreeAll(); }

void TKUO_BasicObj::Clear() { FProperties->Clear(); }

void TKUO_BasicObj::SetObj2Liste(const TDBO_TableStructureEntries* ATabStrDescription, TQXO_DF_DataRecord* ADS) const
{
    FProperties->SetObj2Liste(ATabStrDescription, ADS);
}

void TKUO_BasicObj::SetListe2Obj(const TDBO_TableStructureEntries* ATabStrDescription, const TDBO_TableDataRecord* ADS)
{
    FProperties->SetListe2Obj(ATabStrDescription, ADS);
}

void TKUO_BasicObj::Assign(const TKUO_BasicObj* AnObject)
{
    if (!AnObject)
        return;
    // Values are paired by position, not by name, so both bags need the same field order. Changed
    // is not touched here.
    for (int i = 0; i < FProperties->Count(); ++i) {
        TKUO_Property* own = FProperties->At(i);
        const TKUO_Property* src = AnObject->FProperties->At(i);
        if (own && src)
            own->Value = src->Value;
    }
}

// ---------------------------------------------------------------- comparisons

bool TKUO_BasicObj::HasChanges(const TKUO_BasicObj* AnObject) const
{
    if (!AnObject)
        return false;
    // The bags decide first; sub-collections are only compared when the bags agree.
    if (FProperties->HasChanges(AnObject->FProperties))
        return true;
    const TColl* mine = FCollections;
    const TColl* theirs = AnObject->FCollections;
    if (!mine && !theirs)
        return false;
    // An object with a list counts as different from one without, even when that list is empty.
    if (!mine || !theirs || mine->Count() != theirs->Count())
        return true;
    for (int i = 0; i < mine->Count(); ++i) {
        auto* a = static_cast<const TCollection_BasicObjects*>(mine->At(i));
        auto* b = static_cast<const TCollection_BasicObjects*>(theirs->At(i));
        // Sub-collections are compared position by position; a null slot on this side matches only
        // a null slot on the other.
        if (!a) {
            if (b)
                return true;
            continue;
        }
        if (a->HasChanges(b))
            return true;
    }
    return false;
}

bool TKUO_BasicObj::Matches(const TKUO_BasicObj* AnObject) const
{
    // A null pattern matches every object.
    if (!AnObject)
        return true;
    const TKUO_Properties* pattern = AnObject->FProperties;
    for (int i = 0; i < pattern->Count(); ++i) {
        const TKUO_Property* pp = pattern->At(i);
        // A pattern property whose HasValue is false constrains nothing, so only the filled fields
        // of the pattern take part.
        if (!pp || !pp->HasValue())
            continue;
        // A pattern value without a counterpart property cannot be met.
        if (i >= FProperties->Count() || !FProperties->At(i))
            return false;
        const TKUO_Property* p = FProperties->At(i);
        // The IDENT field never takes part in the match.
        if (p->Desc == kIdentDesc)
            continue;
        // Text fields go through MatchWildcard with '*' and '_' as its two wildcard characters.
        // Numeric fields need the identical stored text, so "5" does not match "5.0". Other kinds
        // are not compared at all.
        if (p->IsString()) {
            if (!MatchWildcard(p->Value, pp->Value, QLatin1Char('*'), QLatin1Char('_'), false))
                return false;
        } else if (p->IsNumeric()) {
            if (p->Value != pp->Value)
                return false;
        }
    }
    return true;
}

bool TKUO_BasicObj::SameTypIdent(const TKUO_BasicObj* AnObject) const
{
    if (!AnObject)
        return false;
    // Two objects of one table that both lack an IDENT property count as the same, because both
    // sides read the empty text.
    return FTabDesc == AnObject->FTabDesc && GetPropertyByName(kIdentDesc) == AnObject->GetPropertyByName(kIdentDesc);
}

bool TKUO_BasicObj::SatisfiesConditions(const TStrings* AConditions) const
{
    if (!AConditions)
        return true;
    for (int i = 0; i < AConditions->Count(); ++i) {
        const QString line = AConditions->Strings(i);
        // The line splits at its first "=". For example, "BETRAG>=100" gives the name "BETRAG>"
        // and the value "100", and the trailing ">" selects AtLeast. "NAME=<>X" gives Different.
        // The name suffixes are checked after the "<>" prefix, so a suffix overrides that prefix.
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            throw EObjectError(
                QStringLiteral("Bedingung \"%1\" für Tabelle %2 hat kein \"=\"").arg(line, FTabDesc));
        QString name = line.left(eq);
        QString value = line.mid(eq + 1);

        TCondOp op = TCondOp::Equal;
        if (value.startsWith(QStringLiteral("<>"))) {
            value.remove(0, 2);
            op = TCondOp::Different;
        }
        if (name.endsWith(QLatin1Char('>'))) {
            name.chop(1);
            op = TCondOp::AtLeast;
        }
        if (name.endsWith(QLatin1Char('<'))) {
            name.chop(1);
            op = TCondOp::AtMost;
        }

        bool holds = false;
        // The year test reads the field named by TextInBrackets as a date-time and takes its year.
        // For "=" and "<>" the year is compared as text. For ">=" and "<=" it is compared as an
        // integer, and a value that is no integer throws.
        if (name.startsWith(kYearTest)) {
            const QString field = TextInBrackets(name);
            bool ok = false;
            const TDateTime when = VariantToDateTime(FProperties->GetProperty(field), &ok);
            int y = 0, m = 0, d = 0;
            DecodeDate(when, y, m, d);
            const QString year = QString::number(y);
            if (op == TCondOp::Equal || op == TCondOp::Different) {
                // This is a text comparison, so the value "2020 " with a trailing blank does not
                // equal the year 2020; only the ordered branch trims the value.
                holds = CompareBy(op, year, value);
            } else {
                bool isInt = false;
                const int wanted = TrimBlanks(value).toInt(&isInt);
                if (!isInt)
                    throw EConvertError(QStringLiteral("'%1' ist keine gültige Jahreszahl").arg(value));
                holds = CompareBy(op, y, wanted);
            }
        } else {
            const TKUO_Property* p = FProperties->FindProperty(name);
            const QString text = p ? p->Value : QString();
            // The property's type picks the comparison: reals as floats (the condition may use
            // ","), integers through TextToInt, dates in the user's short format. Anything else is
            // compared as text, with QString::compare mapped to its sign against 0, so ">=" and
            // "<=" follow text order. An unknown name is compared as the empty text.
            if (p && p->IsReal())
                holds = CompareBy(op, TextToFloat(text), ConditionFloat(value));
            else if (p && p->IsInteger())
                holds = CompareBy(op, TextToInt(text), TextToInt(value));
            else if (p && p->IsDate())
                holds = CompareBy(op, UserTextToDate(text), UserTextToDate(value));
            else
                holds = CompareBy(op, QString::compare(text, value, Qt::CaseSensitive), 0);
        }
        // The first failing line ends the check with false.
        if (!holds)
            return false;
    }
    return true;
}

// ---------------------------------------------------------------- output

QString TKUO_BasicObj::GetFormatstring(const QString& AFormatString, const TStrings* APropertyList) const
{
    // Each listed property fills the next "%s" in turn. A name without a property fills its slot
    // with the empty text, and names beyond the last slot are dropped. Every search starts again
    // at the beginning, so a "%s" inside an inserted text becomes the next slot filled.
    QString result = AFormatString;
    if (!APropertyList)
        return result;
    for (int i = 0; i < APropertyList->Count(); ++i) {
        const TKUO_Property* p = FProperties->FindProperty(APropertyList->Strings(i));
        QString text;
        if (p) {
            if (p->IsString())
                text = p->Value;
            else if (p->IsReal())
                text = FormatFloatUser(VariantToDouble(p->ValueVariant()), true);
            else if (p->IsInteger())
                text = QString::number(VariantToInt(p->ValueVariant()));
            else if (p->IsDate())
                text = DateToUserText(VariantToDateTime(p->ValueVariant()));
            else
                text = p->Value;  // "S", "B" and unknown codes: the stored text
        }
        const int slot = result.indexOf(kSlot);
        if (slot >= 0)
            result.replace(slot, kSlot.size(), text);
    }
    return result;
}

TCollection_BasicObjects* TKUO_BasicObj::GetCollection(const QString& AName) const
{
    if (!FCollections)
        return nullptr;
    for (int i = 0; i < FCollections->Count(); ++i) {
        auto* sub = static_cast<TCollection_BasicObjects*>(FCollections->At(i));
        // The first sub-collection whose name matches exactly is returned.
        if (sub && sub->Name == AName)
            return sub;
    }
    return nullptr;
}

// ---------------------------------------------------------------- SQL

QString TKUO_BasicObj::IdentField() const
{
    const TKUO_Property* p = FProperties->FindProperty(0);
    return p ? p->Desc : QString();
}

QString TKUO_BasicObj::SQLWhere() const
{
    const TKUO_Property* p = FProperties->FindProperty(0);
    if (!p)
        return QString();
    // A numeric ident value goes in unquoted only when it passes IsPlainNumberText. For example,
    // "7" gives ID=7, while "7; x" throws instead of reaching the statement.
    if (p->IsNumeric()) {
        if (!IsPlainNumberText(p->Value))
            throw EObjectError(QStringLiteral("Identfeld %1 der Tabelle %2 hat keinen gültigen Zahlwert: \"%3\"")
                                   .arg(p->Desc, FTabDesc, p->Value));
        return p->Desc + QLatin1Char('=') + p->Value;
    }
    // Text, and the kinds without a literal form of their own, go in quoted.
    return p->Desc + QLatin1Char('=') + QuoteText(p->Value);
}

QString TKUO_BasicObj::SQLSet() const
{
    // Every property gets the same ":?" marker, so values are bound in bag order, the same order
    // SQLFields and SQLPlaceHolders use.
    return JoinProps(FProperties, [](const TKUO_Property* p) { return p->Desc + QStringLiteral("=:?"); });
}

QString TKUO_BasicObj::SQLFields() const
{
    return JoinProps(FProperties, [](const TKUO_Property* p) { return p->Desc; });
}

QString TKUO_BasicObj::SQLPlaceHolders() const
{
    return JoinProps(FProperties, [](const TKUO_Property*) { return QStringLiteral(":?"); });
}

// ---------------------------------------------------------------- user-locale helpers

bool IsPlainNumberText(const QString& AText)
{
    // "-12" and "3.50" match; "3.", ".5", "1e3" and "3,50" do not. The static pattern is compiled
    // only once.
    static const QRegularExpression re(QStringLiteral("^-?[0-9]+(\\.[0-9]+)?$"));
    return re.match(AText).hasMatch();
}

QString SQLValueLiteral(const QString& AValue, bool AIsText)
{
    // For example, ("12", false) gives 12, ("12", true) gives the quoted text, and ("1,5", false)
    // is quoted because it is no plain number.
    return (!AIsText && IsPlainNumberText(AValue)) ? AValue : QuoteText(AValue);
}

QString FormatFloatUser(double AValue, bool AThousandSeparators)
{
    QLocale loc;
    if (!AThousandSeparators)
        loc.setNumberOptions(loc.numberOptions() | QLocale::OmitGroupSeparator);
    if (!std::isfinite(AValue))
        return loc.toString(AValue);
    // At most 6 significant digits, then exactly 2 decimals.
    const double rounded = QString::number(AValue, 'g', 6).toDouble();
    if (std::fabs(rounded) >= 1e6)
        return loc.toString(AValue, 'E', 5);
    // A value that shows as zero shows without a sign.
    return loc.toString(std::round(rounded * 100) == 0 ? 0.0 : rounded, 'f', 2);
}

QString DateToUserText(TDateTime ADate)
{
    const QDate d = DateTimeToQDate(ADate);
    // An invalid date gives the empty text.
    return d.isValid() ? QLocale().toString(d, QLocale::ShortFormat) : QString();
}

TDateTime UserTextToDate(const QString& AText)
{
    const QLocale loc;
    const QString fmt = loc.dateFormat(QLocale::ShortFormat);
    const auto invalid = [&AText]() {
        return EConvertError(QStringLiteral("'%1' ist kein gültiges Datum").arg(AText));
    };

    // Order of day, month and year as the short format shows them.
    struct TPart {
        QChar Kind;
        qsizetype Pos;
    };
    QList<TPart> order;
    // The first 'd', 'M' and 'y' of the format are sorted by position, so "dd.MM.yyyy" gives d, M,
    // y and "M/d/yy" gives M, d, y. A format that lacks one of them throws.
    for (QChar k : {QLatin1Char('d'), QLatin1Char('M'), QLatin1Char('y')}) {
        const qsizetype pos = fmt.indexOf(k);
        if (pos < 0)
            throw invalid();
        order.append({k, pos});
    }
    std::sort(order.begin(), order.end(), [](const TPart& a, const TPart& b) { return a.Pos < b.Pos; });

    // The text's parts: runs of letters or digits.
    QStringList tokens;
    QString cur;
    // Every character that is neither letter nor digit separates tokens, so "1.2.2024" and "1 / 2
    // / 2024" both give three tokens. A text with a time part gives more than three and is
    // refused.
    for (QChar c : AText.trimmed()) {
        if (c.isLetterOrNumber()) {
            cur += c;
        } else if (!cur.isEmpty()) {
            tokens << cur;
            cur.clear();
        }
    }
    if (!cur.isEmpty())
        tokens << cur;
    if (tokens.size() != 3)
        throw invalid();

    int day = 0, month = 0, year = 0;
    for (int i = 0; i < 3; ++i) {
        const QString& t = tokens[i];
        bool ok = false;
        int n = t.toInt(&ok, 10);
        // A non-numeric month token is compared case-insensitively with the locale's short and
        // long month names, each without a trailing dot.
        if (!ok && order[i].Kind == QLatin1Char('M')) {
            for (int m = 1; m <= 12 && !ok; ++m) {
                for (auto f : {QLocale::ShortFormat, QLocale::LongFormat, QLocale::NarrowFormat}) {
                    QString nm = loc.monthName(m, f);
                    if (nm.endsWith(QLatin1Char('.')))
                        nm.chop(1);
                    if (f != QLocale::NarrowFormat && QString::compare(nm, t, Qt::CaseInsensitive) == 0) {
                        n = m;
                        ok = true;
                        break;
                    }
                }
            }
        }
        if (!ok)
            throw invalid();
        if (order[i].Kind == QLatin1Char('d')) {
            day = n;
        } else if (order[i].Kind == QLatin1Char('M')) {
            month = n;
        } else {
            year = n;
            // With a base of 1975, "80" gives 1980, while "30" gives 1930, which lies below the
            // base and becomes 2030. A one-digit year is expanded the same way.
            if (t.size() <= 2) {
                // Two-digit years fall within 50 years before and after this year.
                const int base = QDate::currentDate().year() - 50;
                year = (base / 100) * 100 + n;
                if (year < base)
                    year += 100;
            }
        }
    }
    TDateTime result = 0;
    // Combinations that are no real date, such as day 31 of month 4, are refused here.
    if (!TryEncodeDate(year, month, day, result))
        throw invalid();
    return result;
}

double VariantToDouble(const Variant& AValue)
{
    // A null or invalid value throws before the type is looked at.
    if (AValue.isNull() || !AValue.isValid())
        throw EConvertError(QStringLiteral("Ein leerer Wert ist keine Zahl"));
    switch (AValue.typeId()) {
    case QMetaType::QString: {
        const QString text = AValue.toString();
        bool ok = false;
        // The comma becomes a point, so "1,5" reads as 1.5. "1.234,5" becomes "1.234.5" and
        // throws.
        const double v = TrimBlanks(text).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
        if (!ok)
            throw EConvertError(QStringLiteral("'%1' ist keine gültige Zahl").arg(text));
        return v;
    }
    case QMetaType::QDateTime:
    case QMetaType::QDate:
        // Date types go through VariantToDateTime, so the result is a day count.
        return VariantToDateTime(AValue);
    case QMetaType::Bool:
        return AValue.toBool() ? 1.0 : 0.0;
    default: {
        bool ok = false;
        const double v = AValue.toDouble(&ok);
        if (!ok)
            throw EConvertError(QStringLiteral("'%1' ist keine gültige Zahl").arg(AValue.toString()));
        return v;
    }
    }
}

qint64 VariantToInt(const Variant& AValue)
{
    // Integer types are returned directly, without a round trip through double, so 64-bit values
    // keep every digit. Everything else goes through VariantToDouble and nearbyint, which in the
    // default rounding mode turns "2.5" into 2 and "3.5" into 4.
    switch (AValue.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::Char:
        return AValue.toLongLong();
    default:
        return static_cast<qint64>(std::nearbyint(VariantToDouble(AValue)));
    }
}
