// The command line of schichtwart-cli (see header).
#include "cli/CliArguments.h"

#include "analyser/DatabaseFiles.h"
#include "generaldb/ADOConnection.h"
#include "generaldb/ADOPostgreSQLProvider.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

#include <sqlite3.h>

#include <map>

namespace {

// --busy-timeout of this run, for the connection strings of Access files (-1: not given).
int BusyTimeoutOfThisRun = -1;

// The accepted form of one command: how many arguments and which options it takes, and the texts
// that CliUsage and CliCommandHelp show.
struct TCommandShape {
    int Positional;           // arguments after the database
    QStringList Options;      // command options allowed besides the global ones
    bool Global;              // whether --project/--schema/--per-loctype apply
    QString Synopsis;
    QString Description;      // what the command does and prints (help COMMAND)
    // schema has Positional 0 and Optional 1, so it takes the database alone or the database and
    // one table; export, with Positional 1 and Optional 0, takes exactly two arguments.
    int Optional = 0;         // further arguments that may follow the required ones
    // When set, CliUsage lists the command among the Quarex commands with this synopsis and the
    // part of Description after "): ".
    QString QuarexSynopsis = {};  // a second form of the command on a Quarex database (tables)
};

// Every command name with its shape, built once on the first call, so the texts are translated at
// that moment; parsing, usage and help all look commands up here.
const std::map<QString, TCommandShape>& Commands()
{
    static const std::map<QString, TCommandShape> commands = {
        {QStringLiteral("types"),
         {0, {QStringLiteral("--header")}, true, QCoreApplication::translate("cli", "types DATABASE [--header]"),
          QCoreApplication::translate("cli", "Die Objektarten: je Zeile Name, Deskriptor und Zahl der registrierten Objekte.")}},
        {QStringLiteral("tables"),
         {0, {QStringLiteral("--system"), QStringLiteral("--header")}, true, QCoreApplication::translate("cli", "tables DATEI [--system] [--header]"),
          QCoreApplication::translate("cli", "Die Tabellen einer Access-Datei: je Zeile Name, Zeilenzahl und Art (Tabelle, verknüpft,\n"
                         "  Abfrage; mit --system auch die Systemtabellen).\n"
                         "  --system  auch die Systemtabellen (MSys...)\n"
                         "  --header  zuerst eine Zeile mit den Spaltenköpfen\n"
                         "Mit LOCTYPE (tables DATABASE LOCTYPE): Die Tabellen der Objektart LOCTYPE einer\n"
                         "  Quarex-Datenbank: Name, Deskriptor, Zeilenzahl, Typ."),
          1, QCoreApplication::translate("cli", "tables DATABASE LOCTYPE [--header]")}},
        {QStringLiteral("schema"),
         {0, {QStringLiteral("--dialect")}, false, QCoreApplication::translate("cli", "schema DATEI [TABELLE] [--dialect access|sqlite|postgresql]"),
          QCoreApplication::translate("cli", "Die Definition der Tabellen einer Access-Datei (oder der einen TABELLE) als SQL: Spalten mit\n"
                         "  Typen, Primärschlüssel, Indizes und Beziehungen.\n"
                         "  --dialect D  access (Vorgabe), sqlite oder postgresql"),
          1}},
        {QStringLiteral("export"),
         {1, {QStringLiteral("--format"), QStringLiteral("--header"), QStringLiteral("--no-header"),
              QStringLiteral("--delimiter")},
          false, QCoreApplication::translate("cli", "export DATENBANK TABELLE [--format csv|tsv|json] [--no-header] [--delimiter Z]"),
          QCoreApplication::translate("cli", "Gibt jede Zeile der Tabelle aus, als CSV (Vorgabe, RFC 4180), TSV oder JSON.\n"
                         "  --format F     csv: Felder in \"...\" wenn nötig, NULL leer, leerer Text \"\";\n"
                         "                 tsv: Tabulatoren, \\t \\n \\r \\\\ maskiert, NULL als \\N;\n"
                         "                 json: eine Liste von Objekten, NULL als null\n"
                         "  --no-header    ohne Kopfzeile (--header: mit, die Vorgabe)\n"
                         "  --delimiter Z  Trennzeichen für csv (Vorgabe \",\")")}},
        {QStringLiteral("fields"),
         {2, {QStringLiteral("--sort"), QStringLiteral("--desc"), QStringLiteral("--header")}, true,
          QCoreApplication::translate("cli", "fields DATABASE LOCTYPE TABLE [--sort CAPTION] [--desc] [--header]"),
          QCoreApplication::translate("cli", "Die Felder der Tabelle mit der Zahl der gefüllten Zeilen: Name, Deskriptor, Anz, Typ, WB, OPT.\n"
                         "  --sort CAPTION  sortiert nach der Spalte (Name, Deskriptor, Anz, Typ, WB, OPT; auch klein\n"
                         "                  geschrieben)\n"
                         "  --desc          absteigend (nur mit --sort)\n"
                         "  --header        zuerst eine Zeile mit den Spaltenköpfen")}},
        {QStringLiteral("check"),
         {0, {QStringLiteral("--status")}, true, QCoreApplication::translate("cli", "check DATABASE [--status]"),
          QCoreApplication::translate("cli", "Der Bericht der SEP3-Prüfung der Objektart \"ABDBSEP3\".\n"
                         "  --status  Rückgabewert 1, wenn eine Korrektur notwendig ist (sonst 0; Fehler 2)")}},
        {QStringLiteral("fix"),
         {0, {QStringLiteral("--backup"), QStringLiteral("--drop-index")}, true,
          QCoreApplication::translate("cli", "fix DATABASE [--backup] [--drop-index]"),
          QCoreApplication::translate("cli", "Prüft und korrigiert die Objektart SEP3, wenn es notwendig ist.\n"
                         "  --backup  kopiert die Datei vor der Korrektur nach <Name>.bak<Endung> (belegt: .bak2, .bak3, ...);\n"
                         "            nur wenn die Korrektur ausgeführt wird und die Datei beschreibbar und nicht gesperrt ist\n"
                         "  --drop-index  entfernt Indizes, die der Korrektur im Weg sind, vorher in derselben Transaktion\n"
                         "                (im Fenster: \"Den Index vorher entfernen\")")}},
        {QStringLiteral("copy"),
         {1, {}, false, QCoreApplication::translate("cli", "copy DATEI ZIEL.sqlite"),
          QCoreApplication::translate("cli", "Kopiert jede Tabelle einer Access-Datei mit allen Zeilen in eine neue SQLite-Datei (.sqlite,\n"
                         "  .sqlite3, .db), in einer Transaktion; je Zeile Tabelle und kopierte Zeilen.")}},
        {QStringLiteral("sql"),
         {0,
          {QStringLiteral("--format"), QStringLiteral("--header"), QStringLiteral("--no-header"),
           QStringLiteral("--delimiter"), QStringLiteral("--script")},
          false, QCoreApplication::translate("cli", "sql DATENBANK ANWEISUNG|- [--format plain|csv|tsv|json] | sql DATENBANK --script DATEI"),
          QCoreApplication::translate("cli", "Führt eine SQL-Anweisung aus, in jeder Access-, SQLite- oder PostgreSQL-Datenbank (\"-\": die\n"
                         "  Anweisung von der Standardeingabe). Eine Abfrage gibt eine Kopfzeile und dann jede Zeile aus,\n"
                         "  sobald sie gelesen ist; eine Änderung meldet \"N Zeilen geändert\" auf stderr. Access-Dateien\n"
                         "  verstehen Access-SQL (TOP, #Datum#, &, IIf, Nz, Format, TRANSFORM ... PIVOT, ...).\n"
                         "  --format F     plain (Vorgabe: Tabulatoren, maskiert), csv, tsv oder json (siehe export)\n"
                         "  --no-header    ohne Kopfzeile (--header: mit, die Vorgabe)\n"
                         "  --delimiter Z  Trennzeichen für csv\n"
                         "  --script F     führt die Anweisungen der Datei F (\"-\": Standardeingabe) nacheinander in einer\n"
                         "                 Transaktion aus, außer das Skript steuert sie selbst (BEGIN/COMMIT)\n"
                         "  --schema S     PostgreSQL: der Suchpfad"),
          1}},
        {QStringLiteral("values"),
         {3, {QStringLiteral("--sort")}, true, QCoreApplication::translate("cli", "values DATABASE LOCTYPE TABLE FIELD [--sort N]"),
          QCoreApplication::translate("cli", "Jeder Wert des Feldes mit seiner Zeilenzahl, dann \"Duplikate: n\" und \"Klartexte: n\".\n"
                         "  --sort N  0 Wert, 1 Wert absteigend, 2 Anzahl, 3 Anzahl absteigend")}},
        {QStringLiteral("datatypes"),
         {0, {}, true, QCoreApplication::translate("cli", "datatypes DATABASE"),
          QCoreApplication::translate("cli", "Die Messdatentypen: Typ, Name, Option, registrierte Messungen, Zahl der Felder.")}},
        {QStringLiteral("mesfields"),
         {1, {}, true, QCoreApplication::translate("cli", "mesfields DATABASE DATTYP"),
          QCoreApplication::translate("cli", "Die Messwertfelder des Datentyps mit ihren Belegungen.")}},
        {QStringLiteral("verify"),
         {0, {}, false, QCoreApplication::translate("cli", "verify DATABASE"),
          QCoreApplication::translate("cli", "Prüft eine Access-Datei mit der Konsistenzprüfung der Engine (Zeilen, Werte, Indizes).")}},
        {QStringLiteral("demo"),
         {0, {QStringLiteral("--level"), QStringLiteral("--size")}, false,
          QCoreApplication::translate("cli", "demo PATH|VERBINDUNG [--schema S] [--level 0|1|2] [--size N]"),
          QCoreApplication::translate("cli", "Schreibt eine Quarex-Demodatenbank: eine neue Access-Datei (.mdb/.accdb), eine SQLite-Datei\n"
                         "  (.sqlite/.sqlite3/.db) oder ein PostgreSQL-Schema.\n"
                         "  --level 0|1|2  0 bereits korrigiert, 1 nur MBERICHT, 2 volle Korrektur nötig (Vorgabe)\n"
                         "  --size N       Zahl der Bohrungen (Vorgabe 180)")}},
    };
    return commands;
}

// Lower-cases the value before comparing, so "--dialect SQLite" yields "sqlite"; the lowered value
// is what the result stores, while the error shows the text as typed.
QString ChoiceOption(const QString& AOption, const QString& AText, const QStringList& AChoices)
{
    const QString value = AText.toLower();
    if (!AChoices.contains(value))
        throw ECliError(QCoreApplication::translate("cli", "Der Wert \"%1\" der Option %2 ist ungültig (erlaubt: %3).")
                            .arg(AText, AOption, AChoices.join(QStringLiteral(", "))));
    return value;
}

// Accepts only an integer from AMin to AMax inclusive: for --level with 0 to 2, both "3" and "two"
// are refused.
int IntOption(const QString& AOption, const QString& AText, int AMin, int AMax)
{
    bool ok = false;
    const int value = AText.toInt(&ok);
    if (!ok || value < AMin || value > AMax)
        throw ECliError(QCoreApplication::translate("cli", "Der Wert \"%1\" der Option %2 ist ungültig (erlaubt: %3 bis %4).")
                            .arg(AText, AOption)
                            .arg(AMin)
                            .arg(AMax));
    return value;
}

}  // namespace

namespace {

// The paragraph of a description before its option lines, as one block.
QString Summary(const QString& ADescription)
{
    // For tables the first two lines are kept, "Die Tabellen ... verknüpft," and "  Abfrage; ...",
    // and the "  --system" line ends the loop, so the usage shows one short paragraph per command.
    QStringList lines;
    for (const QString& line : ADescription.split(QLatin1Char('\n'))) {
        // A line is kept while it is the first one or starts with a space; an option line
        // beginning "  --", or a later unindented line such as "Mit LOCTYPE ...", ends the
        // summary.
        if (line.startsWith(QLatin1String("  --")) || (!lines.isEmpty() && !line.startsWith(QLatin1Char(' '))))
            break;
        lines << line.trimmed();
    }
    return lines.join(QLatin1Char(' '));
}

// Appends the synopsis indented by two spaces, then the summary on lines indented by six spaces.
void AddUsageLines(QString& AText, const QString& ASynopsis, const QString& ASummary)
{
    AText += QStringLiteral("  ") + ASynopsis + QLatin1Char('\n');
    // Wrapped at word boundaries below 100 columns.
    QString line = QStringLiteral("      ");
    for (const QString& word : ASummary.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // line.size() > 6 means the line already holds a word; a word starts a new line only if a
        // space plus the word would pass 100 characters, so a word longer than 94 characters still
        // stands alone on an overlong line.
        if (line.size() > 6 && line.size() + 1 + word.size() > 100) {
            AText += line + QLatin1Char('\n');
            line = QStringLiteral("      ");
        }
        // The first word after the indent gets no leading space.
        line += (line.size() > 6 ? QStringLiteral(" ") : QString()) + word;
    }
    // The last line is appended in every case, so an empty summary still leaves one line holding
    // only the indent.
    AText += line + QLatin1Char('\n');
}

}  // namespace

// Lists the file commands, then the Quarex commands, each in the order of the name lists below
// rather than the map's sorted order.
QString CliUsage()
{
    QString text = QCoreApplication::translate(
        "cli",
        "Aufruf: schichtwart-cli BEFEHL DATENBANK [ARGUMENTE] [OPTIONEN]\n"
        "        schichtwart-cli help [BEFEHL] | --help | --version\n"
        "DATENBANK: Pfad (.mdb, .accdb, .sqlite, .sqlite3, .db, in beliebiger Schreibweise) oder Verbindungstext\n"
        "  mit \"Provider=\", z. B. \"Provider=PostgreSQL;Host=H;Port=5432;Database=D;User ID=U\" (das Passwort\n"
        "  aus PGPASSWORD).\n"
        "Befehle für jede Access-Datei (und SQL auf jeder Datenbank):\n");
    const auto& commands = Commands();
    for (const char* name : {"tables", "schema", "export", "copy", "sql", "verify"}) {
        // at() throws for a name missing from Commands(), so each name in these lists must be a
        // key there.
        const TCommandShape& shape = commands.at(QLatin1String(name));
        AddUsageLines(text, shape.Synopsis, Summary(shape.Description));
    }
    text += QCoreApplication::translate("cli", "Befehle für Quarex-Datenbanken (Objektarten LOCTYPE mit ihren Tabellen, Messdatentypen DATTYP):\n");
    // tables appears in both lists; here it is shown with its Quarex synopsis.
    for (const char* name : {"types", "tables", "fields", "values", "check", "fix", "datatypes", "mesfields", "demo"}) {
        const TCommandShape& shape = commands.at(QLatin1String(name));
        if (!shape.QuarexSynopsis.isEmpty()) {
            // For tables the Description holds "Mit LOCTYPE (tables DATABASE LOCTYPE): Die
            // Tabellen der Objektart ..."; the text after the first "): " is the Quarex summary,
            // and simplified() joins its wrapped lines into one.
            const QString quarex = shape.Description.section(QStringLiteral("): "), 1);
            AddUsageLines(text, shape.QuarexSynopsis, quarex.simplified());
        } else {
            AddUsageLines(text, shape.Synopsis, Summary(shape.Description));
        }
    }
    text += QCoreApplication::translate("cli", "Optionen für die Quarex-Befehle:\n"
        "  --project P    zählt nur Zeilen des Projekts P\n"
        "  --schema S     Schema vor den Tabellennamen (PostgreSQL: auch der Suchpfad)\n"
        "  --per-loctype  zählt nur Zeilen, die für die Objektart registriert sind\n"
        "Ausgabe: je Zeile eine Zeile, Felder durch Tabulatoren getrennt. Rückgabewert 0 bei Erfolg, 2 bei einem\n"
        "  Fehler (Text auf stderr), 1 bei check --status, wenn eine Korrektur notwendig ist, 130 nach Strg-C.\n"
        "schichtwart-cli help BEFEHL beschreibt einen Befehl mit seinen Optionen.\n");
    text += QCoreApplication::translate("cli", "Für alle Befehle: --busy-timeout MS wartet so viele Millisekunden auf ein anderes Programm, "
        "das die Access-Datei gerade liest oder schreibt (Vorgabe 5000).\n");
    return text;
}

// Looks the name up exactly and case-sensitively; ParseCliArguments also calls it only so that it
// raises for an unknown command.
QString CliCommandHelp(const QString& ACommand)
{
    const auto found = Commands().find(ACommand);
    if (found == Commands().end())
        throw ECliError(QCoreApplication::translate("cli", "Unbekannter Befehl: %1").arg(ACommand));
    const TCommandShape& shape = found->second;
    QString text = QCoreApplication::translate("cli", "Aufruf: schichtwart-cli ") + shape.Synopsis + QLatin1Char('\n') + shape.Description +
                   QLatin1Char('\n');
    // Commands without Global get no line about --project, --schema and --per-loctype.
    if (shape.Global)
        text += QCoreApplication::translate("cli", "Es gelten die Optionen --project, --schema und --per-loctype (siehe --help).\n");
    return text;
}

QString CliVersion()
{
    // SW_VERSION is a macro the build must define; qVersion and sqlite3_libversion report the
    // libraries loaded at run time.
    return QStringLiteral("schichtwart-cli %1 (Access-Engine für Jet 3, Jet 4 und ACE; Qt %2; SQLite %3)\n")
        .arg(QStringLiteral(SW_VERSION), QString::fromLatin1(qVersion()), QString::fromLatin1(sqlite3_libversion()));
}

// The loop sorts each argument into positional values or options and checks option values at once,
// so options may stand before or after the command; after it, the command is found and checked
// against its shape.
TCliArguments ParseCliArguments(const QStringList& AArgs)
{
    // Reset so that a value from an earlier parse in the same process does not reach
    // CliConnectStr.
    BusyTimeoutOfThisRun = -1;
    TCliArguments result;
    QStringList positional;
    QStringList usedOptions;
    bool optionsEnded = false;
    for (int i = 0; i < AArgs.size(); ++i) {
        QString arg = AArgs[i];
        // After "--" everything is positional; "-" alone is positional too (a statement or script
        // from standard input), and so is any argument not starting with "-".
        if (optionsEnded || !arg.startsWith(QLatin1String("-")) || arg == QLatin1String("-")) {
            positional << arg;
            continue;
        }
        if (arg == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }
        // --help and --version may stand anywhere and are acted on after the loop; -h is the only
        // short option.
        if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
            result.Help = true;
            continue;
        }
        if (arg == QLatin1String("--version")) {
            result.Version = true;
            continue;
        }
        QString value;
        bool hasValue = false;
        const int eq = arg.indexOf(QLatin1Char('='));
        // "--name=value" form: eq > 2 needs at least one character between "--" and "=", so "--=x"
        // stays whole and is refused as unknown; single-dash arguments are never split.
        if (arg.startsWith(QLatin1String("--")) && eq > 2) {
            value = arg.mid(eq + 1);
            arg = arg.left(eq);
            hasValue = true;
        }
        static const QStringList withValue = {QStringLiteral("--project"), QStringLiteral("--schema"),
                                              QStringLiteral("--sort"),    QStringLiteral("--level"),
                                              QStringLiteral("--size"),    QStringLiteral("--dialect"),
                                              QStringLiteral("--format"),  QStringLiteral("--delimiter"),
                                              QStringLiteral("--script"),  QStringLiteral("--busy-timeout")};
        static const QStringList flags = {QStringLiteral("--per-loctype"), QStringLiteral("--desc"),
                                          QStringLiteral("--backup"),      QStringLiteral("--status"),
                                          QStringLiteral("--system"),      QStringLiteral("--header"),
                                          QStringLiteral("--no-header"),   QStringLiteral("--drop-index")};
        if (withValue.contains(arg)) {
            if (!hasValue) {
                if (i + 1 >= AArgs.size())
                    throw ECliError(QCoreApplication::translate("cli", "Der Option %1 fehlt ihr Wert.").arg(arg));
                // The next argument is taken whatever it looks like, so in "--project --desc" the
                // text "--desc" becomes the project.
                value = AArgs[++i];
            }
        } else if (flags.contains(arg)) {
            if (hasValue)
                throw ECliError(QCoreApplication::translate("cli", "Die Option %1 nimmt keinen Wert.").arg(arg));
        } else {
            throw ECliError(QCoreApplication::translate("cli", "Unbekannte Option: %1").arg(arg));
        }
        // Every option given is recorded, repeats included, for the per-command check after the
        // loop; for a repeated option the last value wins in result.
        usedOptions << arg;
        if (arg == QLatin1String("--project"))
            result.Project = value;
        else if (arg == QLatin1String("--schema"))
            result.Schema = value;
        else if (arg == QLatin1String("--per-loctype"))
            result.PerLoctype = true;
        else if (arg == QLatin1String("--busy-timeout")) {
            bool ok = false;
            result.BusyTimeout = value.toInt(&ok);
            if (!ok || result.BusyTimeout < 0)
                throw ECliError(QCoreApplication::translate("cli", "Der Wert \"%1\" der Option --busy-timeout ist keine Anzahl "
                                                            "Millisekunden.").arg(value));
            // Also kept in this file's variable, so CliConnectStr, which gets only the database
            // text, can add it to Access connection strings.
            BusyTimeoutOfThisRun = result.BusyTimeout;
        }
        else if (arg == QLatin1String("--sort"))
            result.SortCaption = value;
        else if (arg == QLatin1String("--desc"))
            result.SortDesc = true;
        else if (arg == QLatin1String("--backup"))
            result.Backup = true;
        else if (arg == QLatin1String("--status"))
            result.Status = true;
        else if (arg == QLatin1String("--level"))
            result.Level = IntOption(arg, value, 0, 2);
        else if (arg == QLatin1String("--size"))
            result.Size = IntOption(arg, value, 1, 100000);
        else if (arg == QLatin1String("--system"))
            result.System = true;
        else if (arg == QLatin1String("--drop-index"))
            result.DropIndex = true;
        else if (arg == QLatin1String("--header") || arg == QLatin1String("--no-header"))
            result.Header = arg == QLatin1String("--header") ? 1 : 0;
        else if (arg == QLatin1String("--dialect"))
            result.Dialect = ChoiceOption(arg, value, {QStringLiteral("access"), QStringLiteral("sqlite"),
                                                       QStringLiteral("postgresql")});
        else if (arg == QLatin1String("--format"))
            result.Format = ChoiceOption(arg, value, {QStringLiteral("plain"), QStringLiteral("csv"),
                                                      QStringLiteral("tsv"), QStringLiteral("json")});
        else if (arg == QLatin1String("--delimiter")) {
            // Exactly one character, and neither a quote nor CR or LF, since those already delimit
            // fields and records in CSV.
            if (value.size() != 1 || value == QLatin1String("\"") || value == QLatin1String("\n") ||
                value == QLatin1String("\r"))
                throw ECliError(QCoreApplication::translate("cli", "Der Wert \"%1\" der Option --delimiter ist ungültig (erlaubt: ein "
                                               "Zeichen außer \" und Zeilenumbruch).")
                                    .arg(value));
            result.Delimiter = value;
        } else if (arg == QLatin1String("--script")) {
            // "--script=" gives an empty value and is refused here; a bare "--script" at the end
            // of the arguments was refused in the missing-value check above.
            if (value.isEmpty())
                throw ECliError(QCoreApplication::translate("cli", "Der Option --script fehlt ihr Wert."));
            result.Script = value;
        }
    }
    // --version takes precedence over everything else, even an unknown or missing command.
    if (result.Version)
        return result;
    // "help [COMMAND]", and "COMMAND --help"
    if (!positional.isEmpty() && positional.first() == QLatin1String("help")) {
        // "help" takes at most one command name after it.
        if (positional.size() > 2)
            throw ECliError(QCoreApplication::translate("cli", "Falsche Zahl von Argumenten. Aufruf: schichtwart-cli help [BEFEHL]"));
        result.Help = true;
        positional.removeFirst();
    }
    if (result.Help) {
        // With "COMMAND --help" the command is the first positional, so "tables --help" asks for
        // help on tables; "--help" alone leaves HelpCommand empty for the general usage.
        result.HelpCommand = positional.value(0);
        if (!result.HelpCommand.isEmpty())
            CliCommandHelp(result.HelpCommand);  // raises for an unknown command
        return result;
    }
    if (positional.isEmpty())
        throw ECliError(QCoreApplication::translate("cli", "Es fehlt der Befehl."));

    // The command comes first; what follows begins with the database.
    result.Command = positional.takeFirst();
    const auto found = Commands().find(result.Command);
    if (found == Commands().end()) {
        // A database named first: the command is missing, or came second.
        const bool database = IsConnectionString(result.Command) || !ExtractFileExt(result.Command).isEmpty();
        // For example "schichtwart-cli data.mdb tables" gets the hint to write "tables data.mdb"
        // instead.
        if (database && !positional.isEmpty() && Commands().count(positional.first()))
            throw ECliError(QCoreApplication::translate("cli", "Erst der Befehl, dann die Datenbank: schichtwart-cli %1 %2")
                                .arg(positional.first(), result.Command));
        if (database)
            throw ECliError(QCoreApplication::translate("cli", "Vor der Datenbank %1 fehlt der Befehl, z. B. schichtwart-cli tables %1")
                                .arg(result.Command));
        throw ECliError(QCoreApplication::translate("cli", "Unbekannter Befehl: %1").arg(result.Command));
    }
    const TCommandShape& shape = found->second;

    // --busy-timeout is allowed for every command; --project, --schema and --per-loctype need a
    // Global command; any other option must be in the command's Options, except that demo and sql
    // take --schema though neither is Global.
    for (const QString& option : usedOptions) {
        if (option == QLatin1String("--busy-timeout")) continue;  // every command
        const bool global = option == QLatin1String("--project") || option == QLatin1String("--schema") ||
                            option == QLatin1String("--per-loctype");
        // demo and sql take --schema for a PostgreSQL database
        const bool demoSchema = (result.Command == QLatin1String("demo") || result.Command == QLatin1String("sql")) &&
                                option == QLatin1String("--schema");
        if (!demoSchema && (global ? !shape.Global : !shape.Options.contains(option)))
            throw ECliError(QCoreApplication::translate("cli", "Die Option %1 gilt nicht für den Befehl %2.").arg(option, result.Command));
    }
    // For values, --sort holds a number rather than a caption; only that it parses as an integer
    // is checked here.
    if (result.Command == QLatin1String("values") && !result.SortCaption.isEmpty()) {
        bool ok = false;
        result.ValueSort = result.SortCaption.toInt(&ok);
        if (!ok)
            throw ECliError(QCoreApplication::translate("cli", "Der Wert \"%1\" der Option --sort ist keine ganze Zahl (0 Wert, 1 Wert "
                                           "absteigend, 2 Anzahl, 3 Anzahl absteigend).")
                                .arg(result.SortCaption));
    }
    // --desc without --sort is refused for every command.
    if (result.SortDesc && result.SortCaption.isEmpty())
        throw ECliError(QCoreApplication::translate("cli", "Die Option --desc gilt nur zusammen mit --sort."));

    // The count includes the database: values, with Positional 3, needs exactly four positionals,
    // the database, LOCTYPE, TABLE and FIELD.
    if (positional.size() < shape.Positional + 1 || positional.size() > shape.Positional + shape.Optional + 1)
        throw ECliError(QCoreApplication::translate("cli", "Falsche Zahl von Argumenten. Aufruf: schichtwart-cli %1")
                            .arg(shape.QuarexSynopsis.isEmpty() ? shape.Synopsis
                                                                : shape.Synopsis + QStringLiteral(" | ") +
                                                                      shape.QuarexSynopsis));
    // tables: the file's own tables, or with LOCTYPE those of a Quarex object type
    const bool quarexTables = result.Command == QLatin1String("tables") && positional.size() == 2;
    // tables is Global, but the global options fit only its Quarex form (database and LOCTYPE),
    // and --system only its file form.
    if (result.Command == QLatin1String("tables")) {
        for (const QString& option : usedOptions) {
            const bool global = option == QLatin1String("--project") || option == QLatin1String("--schema") ||
                                option == QLatin1String("--per-loctype");
            if ((global && !quarexTables) || (option == QLatin1String("--system") && quarexTables))
                throw ECliError(QCoreApplication::translate("cli", "Die Option %1 gilt nicht für %2.")
                                    .arg(option, quarexTables ? shape.QuarexSynopsis : shape.Synopsis));
        }
    }
    // For sql the positionals are the database and at most one statement; the test fails both when
    // a statement and --script are given and when neither is.
    if (result.Command == QLatin1String("sql") && (positional.size() == 2) == !result.Script.isEmpty())
        throw ECliError(QCoreApplication::translate("cli", "Der Befehl sql braucht entweder eine Anweisung (\"-\": von der Standardeingabe) "
                                       "oder --script DATEI."));
    // Only export gets a default format here; for sql an empty Format remains.
    if (result.Command == QLatin1String("export") && result.Format.isEmpty())
        result.Format = QStringLiteral("csv");
    // Runs after the export default, so "export ... --delimiter ;" passes, while sql needs an
    // explicit --format csv to take --delimiter.
    if (!result.Delimiter.isEmpty() && result.Format != QLatin1String("csv"))
        throw ECliError(QCoreApplication::translate("cli", "Die Option --delimiter gilt nur mit --format csv."));
    // The count check ensures that positional still holds at least the database.
    result.Database = positional.takeFirst();
    // An empty argument "" passes the count check, so it is refused here.
    if (result.Database.isEmpty())
        throw ECliError(QCoreApplication::translate("cli", "Die Datenbank ist leer angegeben."));
    // Args keeps the arguments after the database in their given order.
    result.Args = positional;
    return result;
}

bool IsSQLiteFileName(const QString& AFileName)
{
    // The lower-cased extension is compared, so "X.DB" counts; a name without an extension does
    // not.
    const QString ext = ExtractFileExt(AFileName).toLower();
    return ext == QLatin1String(".sqlite") || ext == QLatin1String(".sqlite3") || ext == QLatin1String(".db");
}

namespace {

// Whether the folder holds an entry of this name at all: a file, a folder, a
// link (even one pointing nowhere), anything. lstat follows no link.
bool EntryExists(const QString& APath)
{
    struct stat status;
    return ::lstat(QFile::encodeName(APath).constData(), &status) == 0;
}

}  // namespace

bool IsConnectionString(const QString& ADatabase)
{
    // A text beginning "Provider=" in any case is a connection string unless the file system has
    // an entry of exactly that name, relative to the working directory; such an entry is taken as
    // a path.
    return ADatabase.startsWith(QLatin1String("Provider="), Qt::CaseInsensitive) && !EntryExists(ADatabase);
}

// CliOpenConnectStr opens the databases of these commands with ";Mode=Read"; commands not listed,
// such as fix and sql, are opened without it.
bool IsReadingCommand(const QString& ACommand)
{
    static const QStringList reading = {QStringLiteral("types"),  QStringLiteral("tables"),    QStringLiteral("fields"),
                                        QStringLiteral("check"),  QStringLiteral("values"),    QStringLiteral("datatypes"),
                                        QStringLiteral("mesfields")};
    return reading.contains(ACommand);
}

QString CliConnectStr(const QString& ADatabase)
{
    // Connection strings pass through unchanged; --busy-timeout is not added to them.
    if (IsConnectionString(ADatabase))
        return ADatabase;
    const QString path = QFileInfo(ADatabase).absoluteFilePath();
    // ConnectStrForFile returns a non-empty string for a file it takes as Access; only that form
    // gets the busy timeout, and only when --busy-timeout was given.
    const QString access = ConnectStrForFile(path);
    if (!access.isEmpty())
        return BusyTimeoutOfThisRun < 0 ? access
                                        : access + QStringLiteral(";Busy Timeout=%1").arg(BusyTimeoutOfThisRun);
    // The absolute path is passed through QuoteValue as the Data Source value.
    if (IsSQLiteFileName(path))
        return QStringLiteral("Provider=SQLite;Data Source=") + TADOConnectionString::QuoteValue(path);
    // Any other extension, or none, ends here; the text goes through MaskConnectionPassword before
    // it is shown.
    throw ECliError(QCoreApplication::translate("cli", "Die Datei %1 hat keine bekannte Endung (erwartet: .mdb, .accdb, .sqlite, "
                                   ".sqlite3 oder .db).")
                        .arg(MaskConnectionPassword(ADatabase)));  // a connection string without Provider
}

bool IsPostgreSQLDatabase(const QString& ADatabase)
{
    // True only for a connection string whose Provider value IsPostgreSQLProviderName accepts; a
    // path never counts.
    return IsConnectionString(ADatabase) &&
           IsPostgreSQLProviderName(TADOConnectionString::Parse(ADatabase).Value(QStringLiteral("Provider")));
}

// Builds the connection string a command opens: the base from CliConnectStr, ";Mode=Read" for
// reading commands, and for PostgreSQL a password from PGPASSWORD and the schema as search path.
QString CliOpenConnectStr(const TCliArguments& AArgs)
{
    QString connect = CliConnectStr(AArgs.Database);
    // The reader puts the schema before its table names: a plain name only.
    const QString schema =
        AArgs.Schema.isEmpty() ? QString() : PostgreSQLFoldedName(AArgs.Schema, QCoreApplication::translate("cli", "Das Schema (--schema)"));
    if (IsReadingCommand(AArgs.Command))
        connect += QStringLiteral(";Mode=Read");
    // Databases other than PostgreSQL get no password or search path.
    if (!IsPostgreSQLDatabase(AArgs.Database))
        return connect;
    // Parsed before the additions below, so Has sees only what the user wrote plus Mode.
    const TADOConnectionString params = TADOConnectionString::Parse(connect);
    // Wraps a value in double quotes and doubles inner ones: pa"ss becomes "pa""ss".
    const auto quoted = [](QString AValue) {
        AValue.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        return QLatin1Char('"') + AValue + QLatin1Char('"');
    };
    // A Password already in the connection string takes precedence over PGPASSWORD; a set but
    // empty PGPASSWORD still adds an empty password.
    if (!params.Has(QStringLiteral("Password")) && qEnvironmentVariableIsSet("PGPASSWORD"))
        connect += QStringLiteral(";Password=") + quoted(qEnvironmentVariable("PGPASSWORD"));
    if (!schema.isEmpty()) {
        // Without a search path in the connection, the folded schema becomes the search path.
        if (!params.Has(QStringLiteral("Search Path"))) {
            connect += QStringLiteral(";Search Path=") + quoted(schema);
        } else {
            // The correction's statements name no schema: they must find the
            // tables the reader reads through the prefix.
            QStringList path;
            // Entries are split at commas, trimmed and lower-cased: "Search Path=Daten, public"
            // gives daten and public, which passes when the folded schema is daten and fails for
            // public, as that is not first.
            for (const QString& name : params.Value(QStringLiteral("Search Path")).split(QLatin1Char(','), Qt::SkipEmptyParts))
                path << name.trimmed().toLower();
            if (path.value(0) != schema)
                throw ECliError(QStringLiteral("--schema %1 passt nicht zum \"Search Path\" der Verbindung (%2): das "
                                               "Schema muss dort als erstes stehen, sonst änderte die Korrektur andere "
                                               "Tabellen als die, die gelesen wurden.")
                                    .arg(AArgs.Schema, params.Value(QStringLiteral("Search Path"))));
        }
    }
    return connect;
}

// For a connection string, its Data Source value; a path is returned as given, not made absolute.
QString CliDatabaseFile(const QString& ADatabase)
{
    if (!IsConnectionString(ADatabase))
        return ADatabase;
    return TADOConnectionString::Parse(ADatabase).Value(QStringLiteral("Data Source"));
}
