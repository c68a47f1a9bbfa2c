// The one-line run-status files of the output folder ("ZazozaDtatus.tmp", the status
// file, the finished marker). Each file is written in one open-write-close sequence
// (the host may read it meanwhile), ends its line with CR LF and carries Latin-1
// bytes. An empty folder means "Halvane Software/Logs" under the documents folder.
#pragma once

#include <QString>

// The local date and time that starts a status line: "yyyy/MM/dd hh:mm:ss".
QString logFolderFileStamp();
// Creates the folder when missing; writes text + CR LF over folder/name (an existing
// file is emptied); true when the file could be opened.
bool writeLogFolderFile(const QString& folder, const QString& fileName, const QString& text);
// Creates the folder when missing and deletes folder/name; true when a file was deleted.
bool removeLogFolderFile(const QString& folder, const QString& fileName);
// Creates the folder when missing; true when folder/name could be read and its text
// contains "Succeeded" in any letter case.
bool logFolderFileSucceeded(const QString& folder, const QString& fileName);
