// Connecting, identifying the sensor, changing its baud rate, and the link settings.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QSerialPort>
#include <QTimer>
#include <unistd.h>

#include "link/iphistory.h"
#include "link/settings.h"
#include "support/link_texts.h"
#include "support/memory_transport.h"
#include "support/rig.h"

namespace {

// Checks everything a successful connect is expected to change: the link flag, the status text,
// the stored firmware id, the last log lines, and three buttons that need a connection.
void ExpectConnected(Rig& rig, const QString& firmware) {
    Ui::MAINP& m = rig.program.panels.mainUi;
    EXPECT_TRUE(rig.program.flags.linkOk);
    EXPECT_EQ(rig.Status(), firmware);
    EXPECT_EQ(rig.program.link.firmwareId, firmware);
    // endsWith, because earlier lines may sit in the log before this connect.
    EXPECT_TRUE(rig.Log().endsWith("TRY TO CONNECT!\n" + firmware + "\n\n"))
        << rig.Log().toStdString();
    EXPECT_TRUE(m.ButtonAccept->isEnabled());
    EXPECT_TRUE(m.ButtonGenHwInfoFile->isEnabled());
    EXPECT_TRUE(m.ButtonChangeBaudrate->isEnabled());
}

}  // namespace

TEST(Connect, OverTcpAndSerialShowsTheFirmware) {
    // Each transport gets its own Rig. The data page shows the COM port only for serial and the IP
    // address only for TCP.
    for (bool tcp : {true, false}) {
        Rig rig({"--firmware", "SIM FW 9"});
        tcp ? rig.SelectTcp() : rig.SelectSerial();
        rig.program.comm.TryToConnect();
        ExpectConnected(rig, "SIM FW 9");
        const Ui::DATAP& d = rig.program.panels.datap.ui;
        // isVisibleTo against the page widget answers without the page being shown on screen.
        EXPECT_EQ(d.DispComPort->isVisibleTo(&rig.program.panels.datap.widget), !tcp);
        EXPECT_EQ(d.DispIpAdress->isVisibleTo(&rig.program.panels.datap.widget), tcp);
        EXPECT_EQ(rig.program.flags.tcpConnected, tcp);
    }
}

TEST(Connect, FirmwareTextIsCutAt71Characters) {
    // 90 characters of firmware text arrive and the first 71 are kept.
    const QString longText(90, 'F');
    Rig rig({"--firmware", longText});
    rig.SelectTcp();
    rig.program.comm.TryToConnect();
    EXPECT_EQ(rig.program.link.firmwareId, longText.left(71));
}

TEST(Connect, FailuresAreReportedWithTheirTexts) {
    struct Case {
        const char* name;
        std::function<void(Rig&)> select;
        QString text;
    };
    const Case cases[] = {
        {"refused port",
         [](Rig& r) {
             r.SelectTcp();
             r.program.panels.mainUi.StringPortNumber->setText("1");
         },
         "FailedToConnect"},
        {"missing serial device",
         [](Rig& r) {
             // A COM2 link pointing at a path that does not exist. After the refresh, the test
             // selects entry 1 of the list.
             QFile::link("/nonexistent/tty", r.sim.Dir() + "/COM2");
             r.program.comm.RefreshComPortList();
             r.program.panels.mainUi.EditSelectComPort->setCurrentIndex(1);
         },
         "No serial port found"},
        {"silent sensor", [](Rig& r) { r.SelectTcp(); }, ExpectedText::TIMEOUT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // With the silent fault on every answer the sensor never replies, so the third case ends
        // in the time-out. Each case has a fresh Rig.
        Rig rig({"--fault", "silent", "--fault-every", "1"});
        c.select(rig);
        rig.program.comm.TryToConnect();
        EXPECT_FALSE(rig.program.flags.linkOk);
        EXPECT_EQ(rig.Log(), "TRY TO CONNECT!\n" + c.text + "\n\n");
        // The status line reads TIMEOUT! in every failure case, including the two that never
        // reached the sensor.
        EXPECT_EQ(rig.Status(), "TIMEOUT!");
        EXPECT_FALSE(rig.program.panels.mainUi.ButtonAccept->isEnabled());
    }
}

// The sensor's own terminal made unusable for this user, as a serial adapter is for a
// user outside its group.
TEST(Connect, ASerialDeviceWithoutPermissionNamesTheDeviceAndItsGroup) {
    // root opens a device whatever its mode, so the failure could not happen.
    if (geteuid() == 0) GTEST_SKIP() << "root may open any device";
    Rig rig;
    // canonicalFilePath follows the simulated link to the real terminal, whose permissions are
    // then cleared entirely.
    const QFileInfo terminal(QFileInfo(rig.sim.SerialLink()).canonicalFilePath());
    ASSERT_TRUE(QFile::setPermissions(terminal.filePath(), {}));
    rig.SelectSerial();
    rig.program.comm.TryToConnect();
    EXPECT_FALSE(rig.program.flags.linkOk);
    // The message names the link, its target and the target's group, followed by the advice
    // GroupAccessText gives for that group.
    EXPECT_EQ(rig.Log(), "TRY TO CONNECT!\nCannot open port\nNo permission to use " +
                             rig.sim.SerialLink() + " -> " + terminal.filePath() + " (group " +
                             terminal.group() + ").\n" + GroupAccessText(terminal.group()) +
                             "\n\n");
}

// Qt's lock file makes a port that another program holds fail as a permission error
// would: it must not send the user to the group.
TEST(Connect, ASerialDeviceInUseIsToldAsSuch) {
    Rig rig;
    // A second port object opens the terminal first and holds it for the whole test.
    QSerialPort holder(rig.sim.SerialLink());
    ASSERT_TRUE(holder.open(QIODevice::ReadWrite)) << holder.errorString().toStdString();
    rig.SelectSerial();
    rig.program.comm.TryToConnect();
    EXPECT_FALSE(rig.program.flags.linkOk);
    EXPECT_EQ(rig.Log(), "TRY TO CONNECT!\nCannot open port\n" + rig.sim.SerialLink() +
                             " is in use by another program.\n\n");
}

TEST(Connect, TheAdviceNamesTheDevicesGroup) {
    const struct {
        QString group, text;
    } cases[] = {
        {"dialout", "Serial ports belong to the group dialout: sudo usermod -aG dialout $USER, "
                    "then log in again."},
        {"uucp", "The device belongs to the group uucp: sudo usermod -aG uucp $USER, "
                 "then log in again."},
        {"", ""},
    };
    // dialout gets its own wording, any other group the general one, and an empty group no advice
    // at all.
    for (const auto& c : cases) EXPECT_EQ(GroupAccessText(c.group), c.text) << c.group.toStdString();
}

TEST(Connect, BaudrateChangeReconnectsAtTheNewRate) {
    Rig rig({"--firmware", "FW"});
    rig.SelectSerial();
    Program& p = rig.program;
    p.comm.TryToConnect();
    ASSERT_TRUE(p.flags.linkOk);
    p.panels.mainUi.TextCommunicationLog->clear();
    // Index 2 is the new rate. ChangeBaudrate reports success, reconnects, and asks the user to
    // store the rate in EEPROM.
    p.panels.mainUi.EditSelectBaudrate->setCurrentIndex(2);
    p.comm.ChangeBaudrate();
    EXPECT_EQ(rig.Log(),
              "TRY TO CHANGE BAUDRATE!\nSUCCESS!\nTRY TO CONNECT!\nFW\n\n"
              "ATTENTION!!!   CONFIRM NEW BAUDRATE WITH EEPROM AND SEND!\n\n");
    EXPECT_EQ(p.link.settings.baudIndex, 2);
    EXPECT_TRUE(p.flags.linkOk);

    // The sensor now ignores the old rate.
    p.panels.mainUi.EditSelectBaudrate->setCurrentIndex(4);
    // TryToConnect uses the rate selected on the page, now index 4, while the sensor keeps index
    // 2, so no answer comes.
    p.comm.TryToConnect();
    EXPECT_FALSE(p.flags.linkOk);
    EXPECT_TRUE(rig.Log().endsWith(ExpectedText::TIMEOUT + "\n\n"));
}

TEST(LinkSettings, BaudRatesAndPortNumbers) {
    // Indexes 0 to 4 map to their rates; any index outside, such as 7 or -1, falls back to 115200.
    const std::pair<int, int> rates[] = {{0, 9600},   {1, 19200},  {2, 38400},  {3, 57600},
                                         {4, 115200}, {7, 115200}, {-1, 115200}};
    for (auto [index, rate] : rates) EXPECT_EQ(BaudRate(index), rate) << index;
    const std::pair<const char*, int> ports[] = {
        {"10001", 10001}, {"80abc", 80}, {"abc", 0}, {"", 0}, {" 502", 502}};
    // Leading digits count and parsing stops at the first other character, so 80abc gives 80. A
    // leading space is skipped, and text without digits gives 0.
    for (auto [text, value] : ports) EXPECT_EQ(PortNumberValue(text), value) << text;
}

TEST(LinkSettings, ComPortMapping) {
    QTemporaryDir dir;
    QFile::link("/dev/null", dir.filePath("COM3"));
    // A COM<n> entry in the given folder wins. Without one, COM n maps to /dev/ttyS with n-1, so
    // 12 gives ttyS11.
    EXPECT_EQ(ComPortDevice(1, dir.path()), "/dev/ttyS0");
    EXPECT_EQ(ComPortDevice(3, dir.path()), dir.filePath("COM3"));
    EXPECT_EQ(ComPortDevice(12, dir.path()), "/dev/ttyS11");
}

TEST(IpHistory, MostRecentFirstNoDuplicatesAtMostTen) {
    QStringList history{"a", "b", "c", "d"};
    // An address already in the list moves to the front without a second copy: c jumps ahead of a
    // and b.
    AddToIpHistory(history, "c");
    EXPECT_EQ(history, (QStringList{"c", "a", "b", "d"}));
    history.clear();
    // Eleven additions leave ten entries, with the newest first and the oldest, 1, dropped.
    for (int i = 1; i <= 11; ++i) AddToIpHistory(history, QString::number(i));
    EXPECT_EQ(history.size(), 10);
    EXPECT_EQ(history.first(), "11");
    EXPECT_FALSE(history.contains("1"));
}

TEST(IpHistory, CommitOnThePageUpdatesTheList) {
    Rig rig;
    QComboBox* box = rig.program.panels.mainUi.StringIpAdress;
    for (const char* address : {"10.0.0.1", "10.0.0.2", "10.0.0.1"}) {
        box->setCurrentText(address);
        emit box->lineEdit()->editingFinished();
    }
    EXPECT_EQ(rig.program.comm.IpHistory(), (QStringList{"10.0.0.1", "10.0.0.2"}));
}

TEST(Connect, WaitCursorWhileConnecting) {
    Rig rig;
    rig.SelectTcp();
    bool busy = false;
    // The first timer fires at the event processing before the connect, the second one
    // inside the connect's wait.
    QTimer::singleShot(0, &rig.program, [&] {
        QTimer::singleShot(0, &rig.program, [&] {
            busy = QApplication::overrideCursor() &&
                   QApplication::overrideCursor()->shape() == Qt::WaitCursor;
        });
    });
    rig.program.comm.TryToConnect();
    EXPECT_TRUE(busy);
    // Once the connect returns, the override cursor is removed and none is left set.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// After a TCP connect, a serial connect is expected to close the TCP connection, and the link must
// then answer a request over serial.
TEST(Connect, SerialConnectClosesAnEarlierTcpConnection) {
    Rig rig({"--firmware", "FW"});
    Program& p = rig.program;
    rig.SelectTcp();
    p.comm.TryToConnect();
    ASSERT_TRUE(p.flags.tcpConnected);
    rig.SelectSerial();
    p.comm.TryToConnect();
    EXPECT_FALSE(p.flags.tcpConnected);
    ExpectConnected(rig, "FW");
    EXPECT_TRUE(p.link.Request({.order = ORDER_GET_FIRMWARE}));
}

TEST(Connect, CloseOfAConnectionNotInUseDoesNotStopTheSession) {
    Rig rig;
    Program& p = rig.program;
    rig.SelectTcp();
    // The page's settings are copied into the link by hand because ConnectTcp is called directly
    // instead of through TryToConnect.
    p.link.settings = p.comm.PageSettings();
    ASSERT_TRUE(p.link.ConnectTcp());
    // Another transport takes over while the TCP connection is still open.
    MemoryTransport other(p.link.buffers.receive);
    p.link.Attach(other);
    p.flags.linkOk = true;
    rig.sim.Restart();  // the sensor closes its end
    // The closing is noticed through tcpConnected within 5 s. The session the other transport
    // holds must stay up, and the log must stay empty.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !p.flags.tcpConnected; }, 5000));
    EXPECT_TRUE(p.flags.linkOk);
    EXPECT_EQ(rig.Log(), "");
}

TEST(LinkTexts, OpenAndConnectCodesHaveTheirTexts) {
    // Each serial open error code paired with the text the user sees for it; the TCP table below
    // does the same for connect codes.
    const std::pair<int, const char*> comCodes[] = {
        {-1, "Unknown system error"}, {-2, "Invalid port number"}, {-3, "Port is not open"},
        {-4, "Unknown I/0 error"},    {-6, "No serial port found"}, {-7, "Cannot open port"},
        {-14, "Invalid Baudrate"},    {-99, "Timeout"},             {-5, "RS-232 error!"}};
    for (auto [code, text] : comCodes) EXPECT_EQ(ComOpenErrorText(code), text) << code;
    const std::pair<int, const char*> tcpCodes[] = {
        {-1, "UnableToRegisterService"},     {-2, "UnableToEstablishConnection"},
        {-3, "ExistingServer"},              {-4, "FailedToConnect"},
        {-5, "ServerNotRegistered"},         {-6, "TooManyConversations"},
        {-7, "ReadFailed"},                  {-8, "WriteFailed"},
        {-9, "InvalidParameter"},            {-10, "OutOfMemory"},
        {-11, "TimeOutError"},               {-12, "NoConnectionEstablished"},
        {-13, "GeneralIOErr"},               {-14, "ConnectionClosed"},
        {-15, "UnableToLoadWinsockDLL"},     {-16, "IncorrectWinsockDLLVersion"},
        {-17, "NetworkSubsystemNotReady"},   {-18, "ConnectionsStillOpen"},
        {-19, "DisconnectPending"},          {-20, "InfoNotAvailable"},
        {-21, "Connection to server failed"}};
    for (auto [code, text] : tcpCodes) EXPECT_EQ(TcpConnectErrorText(code), text) << code;
}
