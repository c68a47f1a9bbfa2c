// The one-line run-status files of the output folder ("ZazozaDtatus.tmp", the status
// file, the finished marker). Each file is written whole into a new file beside it,
// flushed to the disk and renamed over the old one (the host may read it meanwhile;
// the folder is flushed after, and after a removal), ends its line with
// CR LF and carries Latin-1 bytes. Nothing planted at a name (a symbolic link, a
// FIFO) is written through, waited on or read. An empty folder means
// "Halvane Software/Logs" under the documents folder.
#pragma once

#include <QString>

// The local date and time that starts a status line: "yyyy/MM/dd hh:mm:ss".
QString logFolderFileStamp();
// Creates the folder when missing; replaces folder/name by a file holding text + CR LF.
// A folder that takes no new file gets an existing regular file rewritten in place
// instead. True when the file holds the text; otherwise *error (when given) is the
// system's reason (errno, or XFile::kNothingWritten for a write that took nothing);
// a flush of the file that fails is a write that failed. *unflushed (when given) is
// the reason the folder could not be flushed after the file got its name (0 when
// it was): the file holds the text, but a power cut may take the name back.
bool writeLogFolderFile(const QString& folder, const QString& fileName, const QString& text,
                        int* error = nullptr, int* unflushed = nullptr);
// Creates the folder when missing and deletes folder/name; true when a file was deleted.
bool removeLogFolderFile(const QString& folder, const QString& fileName);
// Creates the folder when missing; true when folder/name is a regular file that could
// be read and whose text contains "Succeeded" in any letter case.
bool logFolderFileSucceeded(const QString& folder, const QString& fileName);
