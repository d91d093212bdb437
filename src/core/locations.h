#pragma once
// Where the program keeps and finds its files. A program folder of its own (a build
// folder, a portable copy) keeps everything beside the program. An installed program,
// or one in a folder this user may not write, keeps its settings and COM<n> links in
// the user's config folder and proposes new files in the home folder.

#include <QString>
#include <QStringList>

inline constexpr const char* PROGRAM_FOLDER_NAME = "chromik-scope";

struct FileLocations {
    QString settingsDir;      // the panel settings file
    QStringList comLinkDirs;  // searched for COM<n>, in this order
    QString newFileDir;       // where the default file paths start
    QStringList dataDirs;     // files the program reads (the logo), in this order
};

// What the choice depends on, gathered by LocateFiles.
struct FolderFacts {
    QString programDir;
    bool programDirWritable = true;
    // The program's folder is the bin folder of an installation: the data folder
    // <programDir>/../share/chromik-scope exists. Root may write /usr/bin, yet an
    // installed program must not put files there.
    bool installed = false;
    QString configHome;  // $XDG_CONFIG_HOME, or ~/.config
    QString home;
};

FileLocations ChooseFileLocations(const FolderFacts& facts);

// The data folder of an installation, relative to the program's folder.
QString InstalledDataDir(const QString& programDir);

// The locations for the program in programDir, from this process's environment and
// the folder's permissions.
FileLocations LocateFiles(const QString& programDir);

// The first of dirs that holds fileName, as a path; empty when none does.
QString FindFile(const QStringList& dirs, const QString& fileName);
