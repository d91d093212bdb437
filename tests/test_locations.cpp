// Where the program keeps its files: beside itself in a folder of its own, in the
// user's folders when installed or when its folder is read-only.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>
#include <unistd.h>

#include "core/locations.h"
#include "link/settings.h"
#include "support/rig.h"

namespace {

// Sets an environment variable for one test and puts the old value back.
class EnvOverride {
  public:
    EnvOverride(const char* name, const QString& value)
        : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name)) {
        qputenv(name, value.toLocal8Bit());
    }
    ~EnvOverride() { had_ ? qputenv(name_, old_) : qunsetenv(name_); }

  private:
    const char* name_;
    bool had_;
    QByteArray old_;
};

// An installation under a temporary prefix (usr/bin and usr/share/chromik-scope) and a
// user with a home and a config folder of their own.
struct InstalledLayout {
    InstalledLayout()
        : bin(root.filePath("usr/bin")),
          share(root.filePath("usr/share/chromik-scope")),
          home(root.filePath("home")),
          config(root.filePath("config")),
          userConfig(config + "/chromik-scope"),
          homeEnv("HOME", home),
          configEnv("XDG_CONFIG_HOME", config) {
        for (const QString& d : {bin, share, home}) QDir().mkpath(d);
    }
    QTemporaryDir root;
    QString bin, share, home, config, userConfig;
    EnvOverride homeEnv, configEnv;
};

}  // namespace

TEST(Locations, ChoiceByFolder) {
    const struct {
        const char* name;
        bool writable;
        bool installed;
        bool besideProgram;
    } cases[] = {
        {"build folder or portable copy", true, false, true},
        {"read-only folder", false, false, false},
        {"installed, writable only for root", true, true, false},
        {"installed, read-only", false, true, false},
    };
    for (const auto& c : cases) {
        const FileLocations l = ChooseFileLocations(
            {"/opt/x/bin", c.writable, c.installed, "/home/u/.config", "/home/u"});
        const QStringList data = {"/opt/x/share/chromik-scope", "/opt/x/bin"};
        EXPECT_EQ(l.dataDirs, data) << c.name;
        if (c.besideProgram) {
            EXPECT_EQ(l.settingsDir, "/opt/x/bin") << c.name;
            EXPECT_EQ(l.comLinkDirs, QStringList{"/opt/x/bin"}) << c.name;
            EXPECT_EQ(l.newFileDir, "/opt/x/bin") << c.name;
        } else {
            EXPECT_EQ(l.settingsDir, "/home/u/.config/chromik-scope") << c.name;
            EXPECT_EQ(l.comLinkDirs, (QStringList{"/home/u/.config/chromik-scope", "/opt/x/bin"}))
                << c.name;
            EXPECT_EQ(l.newFileDir, "/home/u") << c.name;
        }
    }
}

TEST(Locations, FactsOfRealFolders) {
    InstalledLayout installed;
    EXPECT_EQ(LocateFiles(installed.bin).settingsDir, installed.userConfig);
    QTemporaryDir own;
    EXPECT_EQ(LocateFiles(own.path()).settingsDir, own.path());
}

TEST(Locations, AReadOnlyFolderIsNotTheProgramsOwn) {
    if (geteuid() == 0) GTEST_SKIP() << "root may write a read-only folder";
    InstalledLayout user;  // for its config folder
    QTemporaryDir portable;
    QFile::setPermissions(portable.path(), QFile::ReadOwner | QFile::ExeOwner);
    EXPECT_EQ(LocateFiles(portable.path()).settingsDir, user.userConfig);
    QFile::setPermissions(portable.path(),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST(Locations, ComLinksOfAnInstalledProgramAreLookedUpInTheConfigFolderFirst) {
    InstalledLayout l;
    QDir().mkpath(l.userConfig);
    QFile::link("/dev/null", l.bin + "/COM2");
    QFile::link("/dev/null", l.bin + "/COM3");
    QFile::link("/dev/zero", l.userConfig + "/COM3");
    EXPECT_EQ(ComPortDevice(2, l.bin), l.bin + "/COM2");
    EXPECT_EQ(ComPortDevice(3, l.bin), l.userConfig + "/COM3");
    EXPECT_EQ(ComPortDevice(4, l.bin), "/dev/ttyS3");
}

// The installed program end to end: it reaches the simulated sensor through COM1 in
// the user's config folder, shows the logo of its data folder, proposes new files in
// the home folder, keeps the ID typed in its settings in the config folder and reads
// it back at the next start.
TEST(Locations, InstalledProgramKeepsItsFilesInTheUsersFolders) {
    InstalledLayout l;
    SimProcess sim;
    ASSERT_TRUE(sim.Started());
    QDir().mkpath(l.userConfig);
    QFile::link(sim.SerialLink(), l.userConfig + "/COM1");
    QFile::copy(QString(LOGO_SOURCE), l.share + "/chromik-scope-logo.png");
    ScriptedPlatform platform;
    Program program(platform, l.bin);
    program.StartUp();
    EXPECT_TRUE(program.flags.linkOk);
    auto* logo = program.panels.mainUi.DecoBanner->findChild<QLabel*>("PictureLogo");
    ASSERT_NE(logo, nullptr);
    EXPECT_FALSE(logo->pixmap().isNull());
    EXPECT_EQ(program.paths.parameterFile, l.home + "/Parameter.ini");
    EXPECT_EQ(program.paths.recordFile, l.home + "/RecordFile.dat");
    QLineEdit* id = program.panels.mainUi.EditID;
    id->clear();
    QTest::keyClicks(id, "Line 7 sensor 3");
    program.window.close();
    program.Shutdown();
    EXPECT_TRUE(QFile::exists(l.userConfig + "/PanelSettings.cfg"));
    EXPECT_FALSE(QFile::exists(l.bin + "/PanelSettings.cfg"));

    Program next(platform, l.bin);
    next.StartUp();
    EXPECT_TRUE(next.flags.linkOk);
    EXPECT_EQ(next.panels.mainUi.EditID->text(), "Line 7 sensor 3");
}

TEST(Locations, TheConfigFolderIsMadeWhenTheSettingsAreFirstWritten) {
    InstalledLayout l;
    SimProcess sim;
    ASSERT_TRUE(sim.Started());
    // COM1 beside the program: the fallback when the config folder has none.
    QFile::link(sim.SerialLink(), l.bin + "/COM1");
    ScriptedPlatform platform;
    Program program(platform, l.bin);
    program.StartUp();
    EXPECT_TRUE(program.flags.linkOk);
    ASSERT_FALSE(QFileInfo::exists(l.userConfig));
    const mode_t umaskBefore = umask(022);
    program.window.close();
    umask(umaskBefore);
    EXPECT_TRUE(QFile::exists(l.userConfig + "/PanelSettings.cfg"));
    struct stat made {};
    ASSERT_EQ(stat(QFile::encodeName(l.userConfig).constData(), &made), 0);
    EXPECT_EQ(made.st_mode & 07777, 0700u) << "the settings folder is open to others";
}
