// Database file names and backups (see header).
#include "analyser/DatabaseFiles.h"

#include "common/SystemTypes.h"
#include "generaldb/ADOConnectionString.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

// Only '.' and '/' are searched for, and the last one found decides. A '/' after the last dot
// means the name itself has no extension. For example, "/d/a.b.mdb" gives ".mdb", while
// "/d/x.y/geo" gives the empty text.
QString ExtractFileExt(const QString& AFileName)
{
    const int pos = AFileName.lastIndexOf(QRegularExpression(QStringLiteral("[./]")));
    if (pos < 0 || AFileName[pos] != QLatin1Char('.'))
        return QString();
    return AFileName.mid(pos);
}

QString ConnectStrForFile(const QString& AFileName)
{
    // The extension is lowercased so that "GEO.MDB" and "geo.mdb" pick the same provider.
    const QString ext = ExtractFileExt(AFileName).toLower();
    // The file name is quoted once and used by both provider strings.
    const QString source = TADOConnectionString::QuoteValue(AFileName);
    if (ext == QStringLiteral(".mdb"))
        return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1;Persist Security Info=False")
            .arg(source);
    if (ext == QStringLiteral(".accdb"))
        return QStringLiteral("Provider=Microsoft.ACE.OLEDB.12.0;Data Source=%1").arg(source);
    return QString();
}

QString BackupFilePath(const QString& AFileName, int ANumber)
{
    // The path is made absolute first, so a relative name still gets its backup in the file's own
    // directory.
    const QString path = QFileInfo(AFileName).absoluteFilePath();
    const QString ext = ExtractFileExt(path);
    // For example, "/d/geo.mdb" with ANumber 1 gives "/d/geo.bak.mdb" and with ANumber 3 gives
    // "/d/geo.bak3.mdb". A name without an extension, "/d/geo", gives "/d/geo.bak".
    return path.left(path.size() - ext.size()) + QStringLiteral(".bak") +
           (ANumber >= 2 ? QString::number(ANumber) : QString()) + ext;
}

QString SEP3BackupPath(const QString& AFileName) { return BackupFilePath(AFileName); }

QString SEP3MakeBackup(const QString& AFileName)
{
    const QString backup = SEP3BackupPath(AFileName);
    // The existence check comes first, so an existing backup gets its own message before any copy
    // is tried.
    if (QFileInfo::exists(backup))
        throw Exception(QStringLiteral("Die Sicherung %1 gibt es schon; sie wird nicht überschrieben. Die Korrektur "
                                       "wurde nicht ausgeführt.")
                            .arg(backup));
    QFile source(AFileName);
    // When the copy fails, the message carries QFile's error text.
    if (!source.copy(backup))
        throw Exception(QStringLiteral("Die Sicherung %1 konnte nicht angelegt werden: %2. Die Korrektur wurde nicht "
                                       "ausgeführt.")
                            .arg(backup, source.errorString()));
    return backup;
}
