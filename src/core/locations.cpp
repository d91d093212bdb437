/*
 * Decides where settings, COM links, new files and data live. LocateFiles gathers facts about the
 * program's folder, and ChooseFileLocations turns them into locations. FindFile then returns the
 * first listed folder that holds a file.
 */
#include "core/locations.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

FileLocations ChooseFileLocations(const FolderFacts& facts) {
    const QStringList data = {InstalledDataDir(facts.programDir), facts.programDir};
    // Example: a writable build folder without ../share/chromik-scope keeps settings, COM links
    // and new files in programDir. An installed copy uses configHome/chromik-scope, searches COM
    // links there first and proposes home.
    if (facts.programDirWritable && !facts.installed)
        return {facts.programDir, {facts.programDir}, facts.programDir, data};
    const QString config = QDir(facts.configHome).filePath(PROGRAM_FOLDER_NAME);
    return {config, {config, facts.programDir}, facts.home, data};
}

QString InstalledDataDir(const QString& programDir) {
    return QDir::cleanPath(QDir(programDir).filePath(QString("../share/") + PROGRAM_FOLDER_NAME));
}

FileLocations LocateFiles(const QString& programDir) {
    FolderFacts facts;
    facts.programDir = programDir;
    facts.programDirWritable = QFileInfo(programDir).isWritable();
    facts.installed = QFileInfo(InstalledDataDir(programDir)).isDir();
    facts.configHome = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    facts.home = QDir::homePath();
    return ChooseFileLocations(facts);
}

QString FindFile(const QStringList& dirs, const QString& fileName) {
    for (const QString& dir : dirs) {
        const QString path = QDir(dir).filePath(fileName);
        if (QFileInfo::exists(path)) return path;
    }
    return {};
}
