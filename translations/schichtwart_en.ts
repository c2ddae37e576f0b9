<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="de">
<context>
    <name>cli</name>
    <message>
        <location filename="../cli/CliAccessFile.cpp" line="28"/>
        <source>Die Datenbankdatei &quot;%1&quot; wurde nicht gefunden.</source>
        <translation>The database file &quot;%1&quot; was not found.</translation>
    </message>
    <message>
        <location filename="../cli/CliAccessFile.cpp" line="30"/>
        <source>&quot;%1&quot; ist ein Ordner, keine Datenbankdatei.</source>
        <translation>&quot;%1&quot; is a folder, not a database file.</translation>
    </message>
    <message>
        <location filename="../cli/CliAccessFile.cpp" line="40"/>
        <source>Der Befehl gilt nur für Access-Dateien (.mdb, .accdb): %1</source>
        <translation>The command works on Access files only (.mdb, .accdb): %1</translation>
    </message>
    <message>
        <location filename="../cli/CliAccessFile.cpp" line="46"/>
        <location filename="../cli/CliAccessFile.cpp" line="86"/>
        <location filename="../cli/CliAccessFile.cpp" line="245"/>
        <location filename="../cli/CliAccessFile.cpp" line="305"/>
        <source>Die Datei %1 lässt sich nicht lesen: %2</source>
        <translation>The file %1 cannot be read: %2</translation>
    </message>
    <message>
        <location filename="../cli/CliAccessFile.cpp" line="64"/>
        <location filename="../cli/CliAccessFile.cpp" line="282"/>
        <location filename="../cli/CliCommands.cpp" line="622"/>
        <location filename="../cli/CliCommands.cpp" line="626"/>
        <source>Tabelle</source>
        <translation>table</translation>
    </message>
    <message>
        <location filename="../cli/CliAccessFile.cpp" line="70"/>
        <source>System</source>
        <translation>system</translation>
    </message>
    <message>
        <location filename="../cli/CliAccessFile.cpp" line="75"/>
        <source>verknüpft</source>
        <translation>linked</translation>
    </message>
    <message>
        <location filename="../cli/CliAccessFile.cpp" line="78"/>
        <source>Abfrage</source>
        <translation>query</translation>
    </message>
    <message>
        <location filename="../cli/CliAccessFile.cpp" line="214"/>
        <source>Die Tabelle %1 gibt es in der Datei %2 nicht.</source>
        <translation>The file %2 has no table %1.</translation>
    </message>
    <message>
        <location filename="../cli/CliAccessFile.cpp" line="260"/>
        <source>Die Kopie nach %1 ist fehlgeschlagen; es wurde keine Datei angelegt: %2</source>
        <translation>Copying to %1 failed; no file was created: %2</translation>
    </message>
    <message>
        <location filename="../cli/CliAccessFile.cpp" line="275"/>
        <source>Das Ziel %1 muss eine neue SQLite-Datei sein (.sqlite, .sqlite3 oder .db).</source>
        <translation>The target %1 must be a new SQLite file (.sqlite, .sqlite3 or .db).</translation>
    </message>
    <message>
        <location filename="../cli/CliAccessFile.cpp" line="278"/>
        <location filename="../cli/CliCommands.cpp" line="483"/>
        <source>Die Datei %1 gibt es schon; sie wird nicht überschrieben.</source>
        <translation>The file %1 exists already; it is not overwritten.</translation>
    </message>
    <message>
        <location filename="../cli/CliAccessFile.cpp" line="291"/>
        <source>Die Datei %1 lässt sich nicht anlegen: %2</source>
        <translation>The file %1 cannot be created: %2</translation>
    </message>
    <message>
        <location filename="../cli/CliAccessFile.cpp" line="324"/>
        <source>Die Datei %1 lässt sich nicht schließen.</source>
        <translation>The file %1 cannot be closed.</translation>
    </message>
    <message>
        <location filename="../cli/CliArguments.cpp" line="34"/>
        <source>types DATABASE [--header]</source>
        <translation>types DATABASE [--header]</translation>
    </message>
    <message>
        <location filename="../cli/CliArguments.cpp" line="35"/>
        <source>Die Objektarten: je Zeile Name, Deskriptor und Zahl der registrierten Objekte.</source>
        <translation>The object types: per line name, descriptor and number of registered objects.</translation>
    </message>
    <message>
        <location filename="../cli/CliArguments.cpp" line="37"/>
        <source>tables DATEI [--system] [--header]</source>
        <translation>tables FILE [--system] [--header]</translation>
    </message>
    <message>
        <location filename="../cli/CliArguments.cpp" line="38"/>
        <source>Die Tabellen einer Access-Datei: je Zeile Name, Zeilenzahl und Art (Tabelle, verknüpft,
  Abfrage; mit --system auch die Systemtabellen).
  --system  auch die Systemtabellen (MSys...)
  --header  zuerst eine Zeile mit den Spaltenköpfen
Mit LOCTYPE (tables DATABASE LOCTYPE): Die Tabellen der Objektart LOCTYPE einer
  Quarex-Datenbank: Name, Deskriptor, Zeilenzahl, Typ.</source>
        <translation>The tables of an Access file: per line name, row count and kind (table, linked, query;
  with --system also the system tables).
  --system  the system tables (MSys...) as well
  --header  first a line of column captions
With LOCTYPE (tables DATABASE LOCTYPE): The tables of the object type LOCTYPE of a
  Quarex database: name, descriptor, row count, type.</translation>
    </message>
    <message>
        <location filename="../cli/CliArguments.cpp" line="44"/>
        <source>tables DATABASE LOCTYPE [--header]</source>
        <translation>tables DATABASE LOCTYPE [--header]</translation>
    </message>
    <message>
        <location filename="../cli/CliArguments.cpp" line="46"/>
        <source>schema DATEI [TABELLE] [--dialect access|sqlite|postgresql]</source>
        <translation>schema FILE [TABLE] [--dialect access|sqlite|postgresql]</translation>
    </message>
    <message>
        <location filename="../cli/CliArguments.cpp" line="47"/>
        <source>Die Definition der Tabellen einer Access-Datei (oder der einen TABELLE) als SQL: Spalten mit
  Typen, Primärschlüssel, Indizes und Beziehungen.
  --dialect D  access (Vorgabe), sqlite oder postgresql</source>
        <translation>The definitions of the tables of an Access file (or of TABLE alone) as SQL: columns with
  types, primary keys, indexes and relationships.
  --dialect D  access (default), sqlite or postgresql</translation>
    </message>
    <message>
        <location filename="../cli/CliArguments.cpp" line="54"/>
        <source>export DATENBANK TABELLE [--format csv|tsv|json] [--no-header] [--delimiter Z]</source>
        <translation>export DATABASE TABLE [--format csv|tsv|json] [--no-header] [--delimiter C]</translation>
    </message>
    <message>
        <location filename="../cli/CliArguments.cpp" line="55"/>
        <source>Gibt jede Zeile der Tabelle aus, als CSV (Vorgabe, RFC 4180), TSV oder JSON.
  --format F     csv: Felder in &quot;...&quot; wenn nötig, NULL leer, leerer Text &quot;&quot;;
                 tsv: Tabulatoren, \t \n \r \\ maskiert, NULL als \N;
                 json: eine Liste von Objekten, NULL als null
  --no-header    ohne Kopfzeile (--header: mit, die Vorgabe)
  --delimiter Z  Trennzeichen für csv (Vorgabe &quot;,&quot;)</source>
        <translation>Prints every row of the table, as CSV (default, RFC 4180), TSV or JSON.
  --format F     csv: fields in &quot;...&quot; where needed, NULL empty, empty text &quot;&quot;;
                 tsv: tabs, \t \n \r \\ escaped, NULL as \N;
                 json: a list of objects, NULL as null
  --no-header    no header line (--header: with one, the default)
  --delimiter C  field separator of csv (default &quot;,&quot;)</translation>
    </message>
    <message>
        <location filename="../cli/CliArguments.cpp" line="63"/>
        <source>fields DATABASE LOCTYPE TABLE [--sort CAPTION] [--desc] [--header]</source>
        <translation>fields DATABASE LOCTYPE TABLE [--sort CAPTION] [--desc] [--header]</translation>
    </message>
    <message>
        <location filename="../cli/CliArguments.cpp" line="64"/>
        <source>Die Felder der Tabelle mit der Zahl der gefüllten Zeilen: Name, Deskriptor, Anz, Typ, WB, OPT.
  --sort CAPTION  sortiert nach der Spalte (Name, Deskriptor, Anz, Typ, WB, OPT; auch klein
                  geschrieben)
  --desc          absteigend (nur mit --sort)
  --header        zuerst eine Zeile mit den Spaltenköpfen</source>
        <translation>The fields of the table with their number of filled rows: Name, Deskriptor, Anz, Typ, WB, OPT.
  --sort CAPTION  sorts by that column (Name, Deskriptor, Anz, Typ, WB, OPT; in any letter
                  case)
  --desc          descending (only with --sort)
  --header        first a line of column captions</translation>
    </message>
    <message>
        <location filename="../cli/CliArguments.cpp" line="70"/>
        <source>check DATABASE [--status]</source>
        <translation>check DATABASE [--status]</translation>
    </message>
    <message>
        <location filename="../cli/CliArguments.cpp" line="71"/>
        <source>Der Bericht der SEP3-Prüfung der Objektart &quot;ABDBSEP3&quot;.
  --status  Rückgabewert 1, wenn eine Korrektur notwendig ist (sonst 0; Fehler 2)</source>
        <translation>The report of the SEP3 check of the object type &quot;ABDBSEP3&quot;.
  --status  exit status 1 when a correction is due (else 0; error 2)</translation>
    </message>
    <message>
        <location filename="../cli/CliArguments.cpp" line="75"/>
        <source>fix DATABASE [--backup] [--drop-index]</source>
        <translation>fix DATABASE [--backup] [--drop-index]</translation>
    </message>
    <message>
        <location filename="../cli/CliArguments.cpp" line="76"/>
        <source>Prüft und korrigiert die Objektart SEP3, wenn es notwendig ist.
  --backup  kopiert die Datei vor der Korrektur nach &lt;Name&gt;.bak&lt;Endung&gt; (belegt: .bak2, .bak3, ...);
            nur wenn die Korrektur ausgeführt wird und die Datei beschreibbar und nicht gesperrt ist
  --drop-index  entfernt Indizes, die der Korrektur im Weg sind, vorher in derselben Transaktion
                (im Fenster: &quot;Den Index vorher entfernen&quot;)</source>
        <translation>Checks the object type SEP3 and corrects it when needed.
  --backup  copies the file to &lt;name&gt;.bak&lt;ext&gt; before the correction (taken: .bak2, .bak3, ...);
            only when the correction runs and the file is writable and not locked
  --drop-index  removes indexes in the correction&apos;s way first, in the same transaction
                (in the window: &quot;Remove the index first&quot;)</translation>
    </message>
    <message>
        <location filename="../cli/CliArguments.cpp" line="82"/>
        <source>copy DATEI ZIEL.sqlite</source>
        <translation>copy FILE TARGET.sqlite</translation>
    </message>
    <message>
        <location filename="../cli/CliArguments.cpp" line="83"/>
        <source>Kopiert jede Tabelle einer Access-Datei mit allen Zeilen in eine neue SQLite-Datei (.sqlite,
  .sqlite3, .db), in einer Transaktion; je Zeile Tabelle und kopierte Zeilen.</source>
        <translation>Copies every table of an Access file with all its rows into a new SQLite file (.sqlite,
  .sqlite3, .db), in one transaction; per line the table and the rows copied.</translation>
    </message>
    <message>
        <location filename="../cli/CliArguments.cpp" line="89"/>
        <source>sql DATENBANK ANWEISUNG|- [--format plain|csv|tsv|json] | sql DATENBANK --script DATEI</source>
        <translation>sql DATABASE STATEMENT|- [--format plain|csv|tsv|json] | sql DATABASE --script FILE</translation>
    </message>
    <message>
        <location filename="../cli/CliArguments.cpp" line="90"/>
        <source>Führt eine SQL-Anweisung aus, in jeder Access-, SQLite- oder PostgreSQL-Datenbank (&quot;-&quot;: die
  Anweisung von der Standardeingabe). Eine Abfrage gibt eine Kopfzeile und dann jede Zeile aus,
  sobald sie gelesen ist; eine Änderung meldet &quot;N Zeilen geändert&quot; auf stderr. Access-Dateien
  verstehen Access-SQL (TOP, #Datum#, &amp;, IIf, Nz, Format, TRANSFORM ... PIVOT, ...).
  --format F     plain (Vorgabe: Tabulatoren, maskiert), csv, tsv oder json (siehe export)
  --no-header    ohne Kopfzeile (--header: mit, die Vorgabe)
  --delimiter Z  Trennzeichen für csv
  --script F     führt die Anweisungen der Datei F (&quot;-&quot;: Standardeingabe) nacheinander in einer
                 Transaktion aus, außer das Skript steuert sie selbst (BEGIN/COMMIT)
  --schema S     PostgreSQL: der Suchpfad</source>
        <translation>Runs an SQL statement on any Access, SQLite or PostgreSQL database (&quot;-&quot;: the statement
  from standard input). A query prints a header line and then each row as soon as it is
  read; a change reports &quot;N rows changed&quot; on stderr. Access files understand Access SQL
  (TOP, #date#, &amp;, IIf, Nz, Format, TRANSFORM ... PIVOT, ...).
  --format F     plain (default: tabs, escaped), csv, tsv or json (see export)
  --no-header    no header line (--header: with one, the default)
  --delimiter C  field separator of csv
  --script F     runs the statements of the file F (&quot;-&quot;: standard input) one after another in
                 one transaction, unless the script controls it itself (BEGIN/COMMIT)
  --schema S     PostgreSQL: the search path</translation>
    </message>
    <message>
        <location filename="../cli/CliArguments.cpp" line="102"/>
        <source>values DATABASE LOCTYPE TABLE FIELD [--sort N]</source>
        <translation>values DATABASE LOCTYPE TABLE FIELD [--sort N]</translation>
    </message>
    <message>
        <location filename="../cli/CliArguments.cpp" line="103"/>
        <source>Jeder Wert des Feldes mit seiner Zeilenzahl, dann &quot;Duplikate: n&quot; und &quot;Klartexte: n&quot;.
  --sort N  0 Wert, 1 Wert absteigend, 2 Anzahl, 3 Anzahl absteigend</source>
        <translation>Each value of the field with its row count, then &quot;Duplicates: n&quot; and &quot;Plain texts: n&quot;.
  --sort N  0 value, 1 value descending, 2 count, 3 count descending</translation>
    </message>
    <message>
        <location filename="../cli/CliArguments.cpp" line="106"/>
        <source>datatypes DATABASE</source>
        <translation>datatypes DATABASE</translation>
    </message>
    <message>
        <location filename="../cli/CliArguments.cpp" line="107"/>
        <source>Die Messdatentypen: Typ, Name, Option, registrierte Messungen, Zahl der Felder.</source>
        <translation>The measurement data types: type, name, option, registered measurements, number of fields.</translation>
    </message>
    <message>
        <location filename="../cli/CliArguments.cpp" line="109"/>
        <source>mesfields DATABASE DATTYP</source>
        <translation>mesfields DATABASE DATTYP</translation>
    </message>
    <message>
        <location filename="../cli/CliArguments.cpp" line="110"/>
        <source>Die Messwertfelder des Datentyps mit ihren Belegungen.</source>
        <translation>The measurement fields of the data type with their counts.</translation>
    </message>
    <message>
        <location filename="../cli/CliArguments.cpp" line="112"/>
        <source>verify DATABASE</source>
        <translation>verify DATABASE</translation>
    </message>
    <message>
        <location filename="../cli/CliArguments.cpp" line="113"/>
        <source>Prüft eine Access-Datei mit der Konsistenzprüfung der Engine (Zeilen, Werte, Indizes).</source>
        <translation>Checks an Access file with the engine&apos;s consistency checker (rows, values, indexes).</translation>
    </message>
    <message>
        <location filename="../cli/CliArguments.cpp" line="116"/>
        <source>demo PATH|VERBINDUNG [--schema S] [--level 0|1|2] [--size N]</source>
        <translation>demo PATH|CONNECTION [--schema S] [--level 0|1|2] [--size N]</translation>
    </message>
    <message>
        <location filename="../cli/CliArguments.cpp" line="117"/>
        <source>Schreibt eine Quarex-Demodatenbank: eine neue Access-Datei (.mdb/.accdb), eine SQLite-Datei
  (.sqlite/.sqlite3/.db) oder ein PostgreSQL-Schema.
  --level 0|1|2  0 bereits korrigiert, 1 nur MBERICHT, 2 volle Korrektur nötig (Vorgabe)
  --size N       Zahl der Bohrungen (Vorgabe 180)</source>
        <translation>Writes a Quarex demo database: a new Access file (.mdb/.accdb), an SQLite file
  (.sqlite/.sqlite3/.db) or a PostgreSQL schema.
  --level 0|1|2  0 corrected already, 1 only MBERICHT, 2 full correction due (default)
  --size N       number of boreholes (default 180)</translation>
    </message>
    <message>
        <location filename="../cli/CliArguments.cpp" line="129"/>
        <source>Der Wert &quot;%1&quot; der Option %2 ist ungültig (erlaubt: %3).</source>
        <translation>The value &quot;%1&quot; of the option %2 is not valid (allowed: %3).</translation>
    </message>
    <message>
        <location filename="../cli/CliArguments.cpp" line="139"/>
        <source>Der Wert &quot;%1&quot; der Option %2 ist ungültig (erlaubt: %3 bis %4).</source>
        <translation>The value &quot;%1&quot; of the option %2 is not valid (allowed: %3 to %4).</translation>
    </message>
    <message>
        <location filename="../cli/CliArguments.cpp" line="181"/>
        <source>Aufruf: schichtwart-cli BEFEHL DATENBANK [ARGUMENTE] [OPTIONEN]
        schichtwart-cli help [BEFEHL] | --help | --version
DATENBANK: Pfad (.mdb, .accdb, .sqlite, .sqlite3, .db, in beliebiger Schreibweise) oder Verbindungstext
  mit &quot;Provider=&quot;, z. B. &quot;Provider=PostgreSQL;Host=H;Port=5432;Database=D;User ID=U&quot; (das Passwort
  aus PGPASSWORD).
Befehle für jede Access-Datei (und SQL auf jeder Datenbank):
</source>
        <translation>Usage: schichtwart-cli COMMAND DATABASE [ARGUMENTS] [OPTIONS]
       schichtwart-cli help [COMMAND] | --help | --version
DATABASE: path (.mdb, .accdb, .sqlite, .sqlite3, .db, in any letter case) or connection string
  with &quot;Provider=&quot;, e.g. &quot;Provider=PostgreSQL;Host=H;Port=5432;Database=D;User ID=U&quot; (the password
  from PGPASSWORD).
Commands for any Access file (and SQL on any database):
</translation>
    </message>
    <message>
        <location filename="../cli/CliArguments.cpp" line="194"/>
        <source>Befehle für Quarex-Datenbanken (Objektarten LOCTYPE mit ihren Tabellen, Messdatentypen DATTYP):
</source>
        <translation>Commands for Quarex databases (object types LOCTYPE with their tables, measurement data types DATTYP):
</translation>
    </message>
    <message>
        <location filename="../cli/CliArguments.cpp" line="204"/>
        <source>Optionen für die Quarex-Befehle:
  --project P    zählt nur Zeilen des Projekts P
  --schema S     Schema vor den Tabellennamen (PostgreSQL: auch der Suchpfad)
  --per-loctype  zählt nur Zeilen, die für die Objektart registriert sind
Ausgabe: je Zeile eine Zeile, Felder durch Tabulatoren getrennt. Rückgabewert 0 bei Erfolg, 2 bei einem
  Fehler (Text auf stderr), 1 bei check --status, wenn eine Korrektur notwendig ist, 130 nach Strg-C.
schichtwart-cli help BEFEHL beschreibt einen Befehl mit seinen Optionen.
</source>
        <translation>Options of the Quarex commands:
  --project P    counts only rows of the project P
  --schema S     schema before the table names (PostgreSQL: also the search path)
  --per-loctype  counts only rows registered for the object type
Output: one line per row, fields separated by tabs. Exit status 0 on success, 2 on an error (text
  on stderr), 1 for check --status when a correction is due, 130 after Ctrl-C.
schichtwart-cli help COMMAND describes a command with its options.
</translation>
    </message>
    <message>
        <location filename="../cli/CliArguments.cpp" line="218"/>
        <location filename="../cli/CliArguments.cpp" line="359"/>
        <location filename="../cli/CliCommands.cpp" line="173"/>
        <source>Unbekannter Befehl: %1</source>
        <translation>Unknown command: %1</translation>
    </message>
    <message>
        <location filename="../cli/CliArguments.cpp" line="220"/>
        <source>Aufruf: schichtwart-cli </source>
        <translation>Usage: schichtwart-cli </translation>
    </message>
    <message>
        <location filename="../cli/CliArguments.cpp" line="223"/>
        <source>Es gelten die Optionen --project, --schema und --per-loctype (siehe --help).
</source>
        <translation>The options --project, --schema and --per-loctype apply (see --help).
</translation>
    </message>
    <message>
        <location filename="../cli/CliArguments.cpp" line="277"/>
        <source>Der Option %1 fehlt ihr Wert.</source>
        <translation>The option %1 lacks its value.</translation>
    </message>
    <message>
        <location filename="../cli/CliArguments.cpp" line="282"/>
        <source>Die Option %1 nimmt keinen Wert.</source>
        <translation>The option %1 takes no value.</translation>
    </message>
    <message>
        <location filename="../cli/CliArguments.cpp" line="284"/>
        <source>Unbekannte Option: %1</source>
        <translation>Unknown option: %1</translation>
    </message>
    <message>
        <location filename="../cli/CliArguments.cpp" line="320"/>
        <source>Der Wert &quot;%1&quot; der Option --delimiter ist ungültig (erlaubt: ein Zeichen außer &quot; und Zeilenumbruch).</source>
        <translation>The value &quot;%1&quot; of the option --delimiter is not valid (allowed: one character but &quot; and line breaks).</translation>
    </message>
    <message>
        <location filename="../cli/CliArguments.cpp" line="326"/>
        <source>Der Option --script fehlt ihr Wert.</source>
        <translation>The option --script lacks its value.</translation>
    </message>
    <message>
        <location filename="../cli/CliArguments.cpp" line="335"/>
        <source>Falsche Zahl von Argumenten. Aufruf: schichtwart-cli help [BEFEHL]</source>
        <translation>Wrong number of arguments. Usage: schichtwart-cli help [COMMAND]</translation>
    </message>
    <message>
        <location filename="../cli/CliArguments.cpp" line="346"/>
        <source>Es fehlt der Befehl.</source>
        <translation>The command is missing.</translation>
    </message>
    <message>
        <location filename="../cli/CliArguments.cpp" line="354"/>
        <source>Erst der Befehl, dann die Datenbank: schichtwart-cli %1 %2</source>
        <translation>The command first, then the database: schichtwart-cli %1 %2</translation>
    </message>
    <message>
        <location filename="../cli/CliArguments.cpp" line="357"/>
        <source>Vor der Datenbank %1 fehlt der Befehl, z. B. schichtwart-cli tables %1</source>
        <translation>The command before the database %1 is missing, e.g. schichtwart-cli tables %1</translation>
    </message>
    <message>
        <location filename="../cli/CliArguments.cpp" line="370"/>
        <source>Die Option %1 gilt nicht für den Befehl %2.</source>
        <translation>The option %1 does not apply to the command %2.</translation>
    </message>
    <message>
        <location filename="../cli/CliArguments.cpp" line="376"/>
        <source>Der Wert &quot;%1&quot; der Option --sort ist keine ganze Zahl (0 Wert, 1 Wert absteigend, 2 Anzahl, 3 Anzahl absteigend).</source>
        <translation>The value &quot;%1&quot; of the option --sort is no whole number (0 value, 1 value descending, 2 count, 3 count descending).</translation>
    </message>
    <message>
        <location filename="../cli/CliArguments.cpp" line="381"/>
        <source>Die Option --desc gilt nur zusammen mit --sort.</source>
        <translation>The option --desc applies only together with --sort.</translation>
    </message>
    <message>
        <location filename="../cli/CliArguments.cpp" line="384"/>
        <source>Falsche Zahl von Argumenten. Aufruf: schichtwart-cli %1</source>
        <translation>Wrong number of arguments. Usage: schichtwart-cli %1</translation>
    </message>
    <message>
        <location filename="../cli/CliArguments.cpp" line="395"/>
        <source>Die Option %1 gilt nicht für %2.</source>
        <translation>The option %1 does not apply to %2.</translation>
    </message>
    <message>
        <location filename="../cli/CliArguments.cpp" line="400"/>
        <source>Der Befehl sql braucht entweder eine Anweisung (&quot;-&quot;: von der Standardeingabe) oder --script DATEI.</source>
        <translation>The command sql needs either a statement (&quot;-&quot;: from standard input) or --script FILE.</translation>
    </message>
    <message>
        <location filename="../cli/CliArguments.cpp" line="405"/>
        <source>Die Option --delimiter gilt nur mit --format csv.</source>
        <translation>The option --delimiter applies only with --format csv.</translation>
    </message>
    <message>
        <location filename="../cli/CliArguments.cpp" line="408"/>
        <source>Die Datenbank ist leer angegeben.</source>
        <translation>The database is given empty.</translation>
    </message>
    <message>
        <location filename="../cli/CliArguments.cpp" line="454"/>
        <source>Die Datei %1 hat keine bekannte Endung (erwartet: .mdb, .accdb, .sqlite, .sqlite3 oder .db).</source>
        <translation>The file %1 has no known ending (expected: .mdb, .accdb, .sqlite, .sqlite3 or .db).</translation>
    </message>
    <message>
        <location filename="../cli/CliArguments.cpp" line="470"/>
        <source>Das Schema (--schema)</source>
        <translation>The schema (--schema)</translation>
    </message>
    <message>
        <location filename="../cli/CliCommands.cpp" line="76"/>
        <source>Die Datenbankdatei %1 gibt es nicht; es wurde keine Sicherung angelegt.</source>
        <translation>The database file %1 does not exist; no backup was made.</translation>
    </message>
    <message>
        <location filename="../cli/CliCommands.cpp" line="84"/>
        <source>Die Sicherung %1 konnte nicht angelegt werden: %2</source>
        <translation>The backup %1 could not be made: %2</translation>
    </message>
    <message>
        <location filename="../cli/CliCommands.cpp" line="98"/>
        <source>Die Datei %1 kann nicht korrigiert werden; es wurde keine Sicherung angelegt: %2</source>
        <translation>The file %1 cannot be corrected; no backup was made: %2</translation>
    </message>
    <message>
        <location filename="../cli/CliCommands.cpp" line="105"/>
        <source>Die Datei %1 oder ihr Ordner ist schreibgeschützt; sie kann nicht korrigiert werden, es wurde keine Sicherung angelegt.</source>
        <translation>The file %1 or its folder is read-only; it cannot be corrected, no backup was made.</translation>
    </message>
    <message>
        <location filename="../cli/CliCommands.cpp" line="117"/>
        <source>Felder werden gezählt</source>
        <translation>Counting fields</translation>
    </message>
    <message>
        <location filename="../cli/CliCommands.cpp" line="120"/>
        <location filename="../cli/CliCommands.cpp" line="533"/>
        <location filename="../cli/CliCommands.cpp" line="576"/>
        <location filename="../cli/CliCommands.cpp" line="588"/>
        <source>Abgebrochen.</source>
        <translation>Cancelled.</translation>
    </message>
    <message>
        <location filename="../cli/CliCommands.cpp" line="140"/>
        <source>--backup sichert nur Datenbankdateien; eine PostgreSQL-Datenbank sichern Sie mit den Werkzeugen des Servers (pg_dump).</source>
        <translation>--backup backs up database files only; back up a PostgreSQL database with the server&apos;s tools (pg_dump).</translation>
    </message>
    <message>
        <location filename="../cli/CliCommands.cpp" line="143"/>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <location filename="../cli/CliCommands.cpp" line="143"/>
        <source>Zeilen</source>
        <translation>Rows</translation>
    </message>
    <message>
        <location filename="../cli/CliCommands.cpp" line="144"/>
        <source>Art</source>
        <translation>Kind</translation>
    </message>
    <message>
        <location filename="../cli/CliCommands.cpp" line="183"/>
        <source>Das Projekt %1 gibt es in der Datenbank nicht.</source>
        <translation>The database has no project %1.</translation>
    </message>
    <message>
        <location filename="../cli/CliCommands.cpp" line="202"/>
        <source>Die Objektart %1 gibt es in der Datenbank nicht.</source>
        <translation>The database has no object type %1.</translation>
    </message>
    <message>
        <location filename="../cli/CliCommands.cpp" line="223"/>
        <source>Nach der Spalte &quot;%1&quot; lässt sich nicht sortieren (möglich: Name, Deskriptor, Anz, Typ, WB, OPT).</source>
        <translation>Cannot sort by the column &quot;%1&quot; (possible: Name, Deskriptor, Anz, Typ, WB, OPT).</translation>
    </message>
    <message>
        <location filename="../cli/CliCommands.cpp" line="233"/>
        <source>Die Objektart %1 hat keine Tabelle %2.</source>
        <translation>The object type %1 has no table %2.</translation>
    </message>
    <message>
        <location filename="../cli/CliCommands.cpp" line="293"/>
        <source>Sicherung angelegt: %1</source>
        <translation>Backup made: %1</translation>
    </message>
    <message>
        <location filename="../cli/CliCommands.cpp" line="311"/>
        <source>Die Standardeingabe lässt sich nicht lesen.</source>
        <translation>Standard input cannot be read.</translation>
    </message>
    <message>
        <location filename="../cli/CliCommands.cpp" line="320"/>
        <source>Das Skript %1 ist ein Ordner.</source>
        <translation>The script %1 is a folder.</translation>
    </message>
    <message>
        <location filename="../cli/CliCommands.cpp" line="323"/>
        <source>Das Skript %1 gibt es nicht.</source>
        <translation>The script %1 does not exist.</translation>
    </message>
    <message>
        <location filename="../cli/CliCommands.cpp" line="325"/>
        <source>Das Skript %1 lässt sich nicht lesen: %2</source>
        <translation>The script %1 cannot be read: %2</translation>
    </message>
    <message>
        <location filename="../cli/CliCommands.cpp" line="380"/>
        <source>Der Name der Tabelle ist leer.</source>
        <translation>The name of the table is empty.</translation>
    </message>
    <message>
        <location filename="../cli/CliCommands.cpp" line="386"/>
        <source>Das Skript %1 enthält keine SQL-Anweisung.</source>
        <translation>The script %1 holds no SQL statement.</translation>
    </message>
    <message>
        <location filename="../cli/CliCommands.cpp" line="391"/>
        <source>Die SQL-Anweisung ist leer.</source>
        <translation>The SQL statement is empty.</translation>
    </message>
    <message>
        <location filename="../cli/CliCommands.cpp" line="422"/>
        <source>1 Zeile geändert</source>
        <translation>1 row changed</translation>
    </message>
    <message>
        <location filename="../cli/CliCommands.cpp" line="423"/>
        <source>%1 Zeilen geändert</source>
        <translation>%1 rows changed</translation>
    </message>
    <message>
        <location filename="../cli/CliCommands.cpp" line="627"/>
        <source>Index</source>
        <translation>index</translation>
    </message>
    <message>
        <location filename="../cli/CliCommands.cpp" line="627"/>
        <source>Indizes</source>
        <translation>indexes</translation>
    </message>
    <message>
        <location filename="../cli/CliCommands.cpp" line="448"/>
        <source>Anweisung %1 des Skripts: %2%3</source>
        <translation>Statement %1 of the script: %2%3</translation>
    </message>
    <message>
        <location filename="../cli/CliCommands.cpp" line="450"/>
        <source> (keine Anweisung des Skripts wurde ausgeführt)</source>
        <translation> (no statement of the script was carried out)</translation>
    </message>
    <message>
        <location filename="../cli/CliCommands.cpp" line="479"/>
        <source>Die Option --schema gilt beim Befehl demo nur für eine PostgreSQL-Datenbank.</source>
        <translation>With the command demo the option --schema applies only to a PostgreSQL database.</translation>
    </message>
    <message>
        <location filename="../cli/CliCommands.cpp" line="501"/>
        <location filename="../cli/CliCommands.cpp" line="505"/>
        <source>Die Tabelle %1 gibt es bei der Objektart %2 nicht.</source>
        <translation>The object type %2 has no table %1.</translation>
    </message>
    <message>
        <location filename="../cli/CliCommands.cpp" line="516"/>
        <source>Werte werden gelesen</source>
        <translation>Reading values</translation>
    </message>
    <message>
        <location filename="../cli/CliCommands.cpp" line="529"/>
        <source>Das Feld %1 gibt es in der Tabelle %2 nicht.</source>
        <translation>The table %2 has no field %1.</translation>
    </message>
    <message>
        <location filename="../cli/CliCommands.cpp" line="540"/>
        <source>Duplikate: %1</source>
        <translation>Duplicates: %1</translation>
    </message>
    <message>
        <location filename="../cli/CliCommands.cpp" line="541"/>
        <source>Klartexte: %1</source>
        <translation>Plain texts: %1</translation>
    </message>
    <message>
        <location filename="../cli/CliCommands.cpp" line="564"/>
        <source>Den Datentyp %1 gibt es in der Datenbank nicht.</source>
        <translation>The database has no data type %1.</translation>
    </message>
    <message>
        <location filename="../cli/CliCommands.cpp" line="573"/>
        <source>Messwertfelder werden gezählt</source>
        <translation>Counting measurement fields</translation>
    </message>
    <message>
        <location filename="../cli/CliCommands.cpp" line="596"/>
        <source>Der Befehl verify prüft nur Access-Dateien (.mdb, .accdb), keine PostgreSQL-Datenbank.</source>
        <translation>The command verify checks Access files only (.mdb, .accdb), no PostgreSQL database.</translation>
    </message>
    <message>
        <location filename="../cli/CliCommands.cpp" line="604"/>
        <source>Der Befehl verify prüft nur Access-Dateien (.mdb, .accdb); %1 ist eine SQLite-Datenbank.</source>
        <translation>The command verify checks Access files only (.mdb, .accdb); %1 is an SQLite database.</translation>
    </message>
    <message>
        <location filename="../cli/CliCommands.cpp" line="614"/>
        <source>Die Datei %1 lässt sich nicht prüfen: %2</source>
        <translation>The file %1 cannot be checked: %2</translation>
    </message>
    <message>
        <location filename="../cli/CliCommands.cpp" line="620"/>
        <source>%1 in %2 gefunden.</source>
        <translation>%1 found in %2.</translation>
    </message>
    <message>
        <location filename="../cli/CliCommands.cpp" line="621"/>
        <source>Problem</source>
        <translation>problem</translation>
    </message>
    <message>
        <location filename="../cli/CliArguments.cpp" line="214"/>
        <source>Für alle Befehle: --busy-timeout MS wartet so viele Millisekunden auf ein anderes Programm, das die Access-Datei gerade liest oder schreibt (Vorgabe 5000).
</source>
        <translation>For every command: --busy-timeout MS waits that many milliseconds for another program that is reading or writing the Access file (default 5000).
</translation>
    </message>
    <message>
        <location filename="../cli/CliArguments.cpp" line="300"/>
        <source>Der Wert &quot;%1&quot; der Option --busy-timeout ist keine Anzahl Millisekunden.</source>
        <translation>The value &quot;%1&quot; of the option --busy-timeout is no number of milliseconds.</translation>
    </message>
    <message>
        <location filename="../cli/CliCommands.cpp" line="618"/>
        <source>Warnung: %1</source>
        <translation>Warning: %1</translation>
    </message>
    <message>
        <location filename="../cli/CliCommands.cpp" line="621"/>
        <source>Probleme</source>
        <translation>problems</translation>
    </message>
    <message>
        <location filename="../cli/CliCommands.cpp" line="622"/>
        <location filename="../cli/CliCommands.cpp" line="626"/>
        <source>Tabellen</source>
        <translation>tables</translation>
    </message>
    <message>
        <location filename="../cli/CliCommands.cpp" line="625"/>
        <source>OK: %1 und %2 geprüft</source>
        <translation>OK: %1 and %2 checked</translation>
    </message>
    <message>
        <location filename="../cli/main.cpp" line="54"/>
        <source>Die Ausgabe konnte nicht geschrieben werden: %1</source>
        <translation>The output could not be written: %1</translation>
    </message>
    <message>
        <location filename="../cli/main.cpp" line="81"/>
        <source>
(schichtwart-cli --help zeigt den Aufruf.)
</source>
        <translation>
(schichtwart-cli --help shows the usage.)
</translation>
    </message>
    <message>
        <location filename="../cli/main.cpp" line="99"/>
        <source>Abgebrochen (Strg-C): die Anweisung wurde unterbrochen.</source>
        <translation>Cancelled (Ctrl-C): the statement was interrupted.</translation>
    </message>
</context>
</TS>
