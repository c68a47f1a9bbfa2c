#include "LogFolderFiles.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QStandardPaths>

namespace {

QString folderOrDefault(const QString& folder)
{
    if (!folder.isEmpty())
        return folder;
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) +
           QStringLiteral("/Halvane Software/Logs");
}

// The path passes through Latin-1 on its way, as the narrow paths of the system do.
QString latin1Path(const QDir& dir, const QString& fileName)
{
    return QString::fromLatin1(dir.filePath(fileName).toLatin1());
}

}  // namespace

QString logFolderFileStamp()
{
    return QLocale::c().toString(QDateTime::currentDateTime(), QStringLiteral("yyyy/MM/dd hh:mm:ss"));
}

bool writeLogFolderFile(const QString& folder, const QString& fileName, const QString& text)
{
    const QString where = folderOrDefault(folder);
    QDir().mkpath(where);
    QFile file(latin1Path(QDir(where), fileName));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    file.write(text.toLatin1() + "\r\n");
    file.close();
    return true;
}

bool removeLogFolderFile(const QString& folder, const QString& fileName)
{
    const QString where = folderOrDefault(folder);
    QDir().mkpath(where);
    return QDir(where).remove(fileName);
}

bool logFolderFileSucceeded(const QString& folder, const QString& fileName)
{
    const QString where = folderOrDefault(folder);
    QDir().mkpath(where);
    QFile file(latin1Path(QDir(where), fileName));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return QString::fromLatin1(file.readAll()).contains(QLatin1String("Succeeded"), Qt::CaseInsensitive);
}
