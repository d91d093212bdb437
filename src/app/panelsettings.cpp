/*
 * Reads and writes the panel settings file in the settings folder: sensor id, window place and
 * state, the four remembered file paths, the IP history, the link settings and the table
 * attributes. ReadPanelSettings first sets the defaults (paths in the new-file folder, default row
 * colours, empty id), then overrides them with each key the file holds; an unreadable file, or one
 * of another type, leaves the defaults. ReadCommunicationSettings shows its result on the
 * communication page in either case. WritePanelSettings builds a fresh file from the window and
 * the pages and creates the folder only when writing.
 */
#include "app/panelsettings.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>

#include "app/mainwindow.h"
#include "app/commpage.h"
#include "link/iphistory.h"
#include "files/ini.h"
#include "params/tableattributes.h"

namespace {

// The user's config folder may not exist yet. The settings name the user's files and
// sensors: a folder made for them is the user's alone, whatever the umask.
bool MakePrivateFolder(const QString& path) {
    // Makes the missing parents first, then this folder with owner-only permissions.
    const QFileInfo folder(path);
    if (folder.isDir()) return true;
    return MakePrivateFolder(folder.absolutePath()) &&
           QDir().mkdir(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

const char* const POSITION = "PANEL POSITION";
const char* const DIRECTORIES = "DIRECTORIES";
const char* const ADDRESSES = "IP ADDRESSES";
const char* const COMMUNICATION = "COMMUNICATION SETTINGS";
const QString FILE_TYPE = "Panel Settings";

struct GeometryKey {
    const char* tag;
    int fallback;
};
// A fallback applies when its key is missing.
const GeometryKey LEFT = {"MAINPANEL LEFT", 10};
const GeometryKey TOP = {"MAINPANEL TOP", 40};
const GeometryKey WIDTH = {"MAINPANEL WIDTH", 790};
const GeometryKey HEIGHT = {"MAINPANEL HEIGHT", 548};
constexpr int ZOOM_NORMAL = 0, ZOOM_MINIMISED = 1, ZOOM_MAXIMISED = 2;

// The four path keys and the members they fill, with their start file names.
struct PathKey {
    const char* tag;
    QString RememberedPaths::*path;
    const char* fileName;
};
const PathKey PATH_KEYS[] = {
    {"PARAMETER FILE", &RememberedPaths::parameterFile, "Parameter.ini"},
    {"RECORDER FILE", &RememberedPaths::recordFile, "RecordFile.dat"},
    {"HARDWARE INI FILE", &RememberedPaths::hardwareIniFile, "HardwareInitialFile.ini"},
    {"TABLE ATTRIBUTES FILE", &RememberedPaths::tableAttributesFile, "TableAttributes.ini"},
};
// The longest path read from the file.
constexpr int PATH_CHARS = 260;

int IntOr(const IniText& ini, const char* section, const GeometryKey& key) {
    const auto value = ini.GetInt(section, key.tag);
    // Clamped so a corrupt value cannot overflow int: 5000000000 gives 100000.
    return value ? static_cast<int>(std::clamp<long long>(*value, -100000, 100000)) : key.fallback;
}

QString IpKey(int n) { return QString("IP ADDR %1").arg(n); }

}  // namespace

PanelSettings::PanelSettings(QString programDir, MainWindow& window, CommunicationPage& comm,
                             TableAttributes& attributes, RememberedPaths& paths,
                             QLineEdit& idField)
    : locations_(LocateFiles(programDir)),
      window_(window),
      comm_(comm),
      attributes_(attributes),
      paths_(paths),
      idField_(idField) {}

QString PanelSettings::Path() const {
    return QDir(locations_.settingsDir).filePath(PANEL_SETTINGS_FILE);
}

bool PanelSettings::Load(IniText& ini) const {
    // A file whose type tag is not "Panel Settings" counts as missing.
    return ini.ReadFromFile(Path()) &&
           ini.GetString(GENERAL_INFO, FILE_TYPE_TAG).value_or(QString()) == FILE_TYPE;
}

void PanelSettings::ReadPanelSettings() {
    for (const PathKey& key : PATH_KEYS)
        paths_.*key.path = QDir(locations_.newFileDir).filePath(key.fileName);
    attributes_.rowColors = DefaultRowColors();
    sensorId.clear();
    IniText ini;
    if (!Load(ini)) return;
    sensorId = ini.GetString(GENERAL_INFO, "PANEL ID:", SENSOR_ID_CHARS).value_or(QString());
    ApplyGeometry(ini);
    for (const PathKey& key : PATH_KEYS)
        if (auto path = ini.GetString(DIRECTORIES, key.tag, PATH_CHARS)) paths_.*key.path = *path;
    // The history is replaced only when the count key exists; the count is clamped to
    // 0..IP_HISTORY_MAX, and missing entries are skipped, so a count of 3 with no IP ADDR 2 gives
    // two addresses.
    if (const auto items = ini.GetInt(ADDRESSES, "LIST ITEMS")) {
        QStringList history;
        const int n = static_cast<int>(std::clamp<long long>(*items, 0, IP_HISTORY_MAX));
        for (int i = 1; i <= n; ++i)
            if (auto address = ini.GetString(ADDRESSES, IpKey(i), 256)) history << *address;
        comm_.SetIpHistory(history);
    }
    attributes_.ReadTableAttributeSections(ini, false);
}

void PanelSettings::ApplyGeometry(const IniText& ini) {
    const auto zoom = ini.GetInt(POSITION, "MAINPANEL FULLSCREEN");
    // A maximised window keeps only its state; a minimised one (1) is restored to normal at its
    // saved place and size.
    if (!zoom) return;  // the designed place and size
    if (*zoom == ZOOM_MAXIMISED) {
        window_.setWindowState(Qt::WindowMaximized);
        return;
    }
    window_.setWindowState(Qt::WindowNoState);
    window_.move(IntOr(ini, POSITION, LEFT), IntOr(ini, POSITION, TOP));
    // At least 100 by 100, so a bad size cannot make the window vanish.
    window_.resize(std::max(100, IntOr(ini, POSITION, WIDTH)),
                   std::max(100, IntOr(ini, POSITION, HEIGHT)));
}

void PanelSettings::ReadCommunicationSettings() {
    LinkSettings s;
    IniText ini;
    if (Load(ini)) {
        auto word = [&](const char* tag, uint16_t& field) {
            // Values outside 0..65535 keep the default: a COMPORT of -1 leaves s.comPort as it
            // was.
            if (auto v = ini.GetInt(COMMUNICATION, tag); v && *v >= 0 && *v <= 0xFFFF)
                field = static_cast<uint16_t>(*v);
        };
        word("COMPROTOCOL", s.protocol);
        word("COMPORT", s.comPort);
        word("BAUDRATE", s.baudIndex);
        s.ipAddress = ini.GetString(COMMUNICATION, "IP ADRESS", 256).value_or(QString());
        s.portNumber = ini.GetString(COMMUNICATION, "PORT NUMBER", 32).value_or("10001");
    }
    comm_.ShowLinkSettings(s);
}

bool PanelSettings::WritePanelSettings() {
    IniText ini = NewSettingsFile(FILE_TYPE);
    // The id field's text, cut to SENSOR_ID_CHARS, also replaces the id held in memory.
    sensorId = idField_.text().left(SENSOR_ID_CHARS);
    ini.PutString(GENERAL_INFO, "PANEL ID:", sensorId);
    const int zoom = window_.isMaximized()   ? ZOOM_MAXIMISED
                     : window_.isMinimized() ? ZOOM_MINIMISED
                                             : ZOOM_NORMAL;
    ini.PutInt(POSITION, "MAINPANEL FULLSCREEN", zoom);
    ini.PutInt(POSITION, LEFT.tag, window_.x());
    ini.PutInt(POSITION, TOP.tag, window_.y());
    ini.PutInt(POSITION, WIDTH.tag, window_.width());
    ini.PutInt(POSITION, HEIGHT.tag, window_.height());
    for (const PathKey& key : PATH_KEYS) ini.PutString(DIRECTORIES, key.tag, paths_.*key.path);
    // Capped like the read, so a longer list never reaches the file.
    const QStringList history = comm_.IpHistory().mid(0, IP_HISTORY_MAX);
    ini.PutInt(ADDRESSES, "LIST ITEMS", static_cast<int>(history.size()));
    for (int i = 0; i < history.size(); ++i) ini.PutString(ADDRESSES, IpKey(i + 1), history[i]);
    const LinkSettings s = comm_.PageSettings();
    ini.PutInt(COMMUNICATION, "COMPROTOCOL", s.protocol);
    ini.PutInt(COMMUNICATION, "COMPORT", s.comPort);
    ini.PutInt(COMMUNICATION, "BAUDRATE", s.baudIndex);
    ini.PutString(COMMUNICATION, "IP ADRESS", s.ipAddress);
    ini.PutString(COMMUNICATION, "PORT NUMBER", s.portNumber);
    attributes_.WriteTableAttributeSections(ini);
    // False when the folder cannot be made or the file cannot be written.
    return MakePrivateFolder(locations_.settingsDir) && ini.WriteToFile(Path());
}
