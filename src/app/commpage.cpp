/*
 * CommunicationReport shows the link's reports on the data panel's status line, at the end of the
 * communication log and through the link buttons, which it dims and undims together with the
 * command bar. CommunicationPage drives connecting: a press takes the operation token,
 * TryToConnect copies the page's settings into the link, opens the port or TCP connection, and on
 * success IdentifySensor reads the firmware id, sets linkOk and fetches the parameters. Changing
 * the protocol, port, baud rate, IP address or port number dims ACCEPT, so settings that differ
 * from the last link cannot be accepted without connecting again.
 */
#include "app/commpage.h"

#include <QApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextCursor>

#include "app/commandbar.h"
#include "core/operation.h"
#include "core/flags.h"
#include "link/iphistory.h"
#include "link/sensorops.h"
#include "params/transfer.h"
#include "ui/platform.h"

// The port list always holds COM1 to COM32, plus any higher number taken from the settings.
constexpr int COM_PORT_COUNT = 32;

CommunicationReport::CommunicationReport(Panels& panels, CommandBar& commandBar)
    : ui_(panels.mainUi), data_(panels.datap.ui), commandBar_(commandBar) {}

void CommunicationReport::ShowStatus(const QString& text) { data_.DispStatus->setText(text); }

// Inserts at the end instead of appending a paragraph: each text carries its own line breaks, so
// several reports can build up one line.
void CommunicationReport::AppendLog(const QString& text) {
    QPlainTextEdit* log = ui_.TextCommunicationLog;
    QTextCursor end(log->document());
    end.movePosition(QTextCursor::End);
    end.insertText(text);
    // Scrolls after the insert so the newest text stays in view.
    log->verticalScrollBar()->setValue(log->verticalScrollBar()->maximum());
}

void CommunicationReport::DimLinkButtons() { SetLinkButtonsEnabled(false); }

void CommunicationReport::SetLinkButtonsEnabled(bool enabled) {
    ui_.ButtonAccept->setEnabled(enabled);
    // The command bar combines this with its own dimming, so a running operation still keeps
    // change-baud-rate and hardware-info dimmed.
    commandBar_.SetLinkButtonsLive(enabled);
}

void CommunicationReport::ShowCommunicationPage() {
    ui_.TabMain1->setCurrentIndex(PAGE_COMMUNICATION);
}

CommunicationPage::CommunicationPage(Panels& panels, SensorLink& link, ProgramFlags& flags,
                                     CommunicationReport& report, OperationToken& operations,
                                     ParameterTransfer& transfer, QString programDir)
    : ui_(panels.mainUi),
      data_(panels.datap.ui),
      link_(link),
      flags_(flags),
      report_(report),
      operations_(operations),
      transfer_(transfer),
      programDir_(std::move(programDir)) {
    // Filled before any settings are shown: ShowLinkSettings finds ports by their item data.
    RefreshComPortList();
    ui_.StringIpAdress->setStyleSheet("QComboBox { selection-background-color: #E0E0E0; }");

    const auto dimLinkButtons = [this] { report_.DimLinkButtons(); };
    connect(ui_.ButtonTryToConnect, &QPushButton::clicked, this,
            &CommunicationPage::OnButtonTryToConnect);
    connect(ui_.ButtonAccept, &QPushButton::clicked, this, &CommunicationPage::Accepted);
    connect(ui_.ButtonChangeBaudrate, &QPushButton::clicked, this,
            &CommunicationPage::OnButtonChangeBaudrate);
    // A new protocol no longer matches the current link, so the rows are reshaped and the link
    // buttons dimmed.
    connect(ui_.EditCommunicationProtocol, &QComboBox::activated, this, [=, this] {
        ApplyProtocolSwitch();
        dimLinkButtons();
    });
    connect(ui_.EditSelectComPort, &QComboBox::activated, this, dimLinkButtons);
    // Only ACCEPT is dimmed: change-baud-rate stays usable, since it sends the newly selected rate
    // to the linked sensor.
    connect(ui_.EditSelectBaudrate, &QComboBox::activated, this,
            [this] { ui_.ButtonAccept->setEnabled(false); });
    // Typing ends with editingFinished, picking from the list with textActivated; both commit the
    // address to the history.
    connect(ui_.StringIpAdress->lineEdit(), &QLineEdit::editingFinished, this,
            &CommunicationPage::CommitIpAddress);
    connect(ui_.StringIpAdress, &QComboBox::textActivated, this,
            &CommunicationPage::CommitIpAddress);
    connect(ui_.StringPortNumber, &QLineEdit::editingFinished, this,
            [this] { ui_.ButtonAccept->setEnabled(false); });
    // The status line takes the right double click that empties the log.
    data_.DispStatus->installEventFilter(this);
    // A link made or removed while the page is open (a sensor restarted, an adapter
    // plugged in) shows when the list opens.
    ui_.EditSelectComPort->installEventFilter(this);
    // No link yet, so ACCEPT and the link buttons start dimmed until a connect succeeds.
    report_.DimLinkButtons();
}

void CommunicationPage::ApplyProtocolSwitch() {
    const int protocol = ui_.EditCommunicationProtocol->currentIndex();
    // An index other than the two known protocols leaves the rows as they are.
    if (protocol != PROTOCOL_RS232 && protocol != PROTOCOL_TCP) return;
    const bool serial = protocol == PROTOCOL_RS232;
    ui_.FormLink->setRowVisible(ui_.EditSelectComPort, serial);
    ui_.FormLink->setRowVisible(ui_.EditSelectBaudrate, serial);
    ui_.ButtonChangeBaudrate->setVisible(serial);
    ui_.FormLink->setRowVisible(ui_.StringIpAdress, !serial);
    ui_.FormLink->setRowVisible(ui_.StringPortNumber, !serial);
}

namespace {

// Each item reads "COM<n>", three spaces and the device path, or the path it links to; its data is
// n, which selection and saving use instead of the index.
void AddComPort(QComboBox* box, int n, const QString& programDir) {
    const QString device = ComPortDevice(n, programDir);
    const QString target = QFileInfo(device).symLinkTarget();
    box->addItem(QString("COM%1   %2").arg(n).arg(target.isEmpty() ? device : target), n);
}

}  // namespace

void CommunicationPage::RefreshComPortList() {
    QComboBox* box = ui_.EditSelectComPort;
    // With no current item (the first fill) COM1 is selected; otherwise the port number, not the
    // index, is kept across the rebuild.
    const int selected = box->currentIndex() < 0 ? 1 : box->currentData().toInt();
    box->clear();
    for (int n = 1; n <= COM_PORT_COUNT; ++n) AddComPort(box, n, programDir_);
    // A port number beyond the list (from the settings file) is the operator's: keep it.
    if (box->findData(selected) < 0) AddComPort(box, selected, programDir_);
    // The number is always present by now, so findData returns a valid index.
    box->setCurrentIndex(box->findData(selected));
}

// The texts of the list items, not the text being edited.
QStringList CommunicationPage::IpHistory() const {
    QStringList list;
    for (int i = 0; i < ui_.StringIpAdress->count(); ++i) list << ui_.StringIpAdress->itemText(i);
    return list;
}

void CommunicationPage::CommitIpAddress() {
    // Any commit changes the address, so ACCEPT is dimmed even when the text turns out empty.
    ui_.ButtonAccept->setEnabled(false);
    QComboBox* box = ui_.StringIpAdress;
    const QString text = box->currentText().trimmed();
    if (text.isEmpty()) return;
    QStringList history = IpHistory();
    AddToIpHistory(history, text);
    // Keeps the rebuild from emitting the combo box's change signals while it is cleared and
    // refilled.
    const QSignalBlocker block(box);
    box->clear();
    box->addItems(history);
    box->setCurrentIndex(0);
}

void CommunicationPage::SetIpHistory(const QStringList& history) {
    QComboBox* box = ui_.StringIpAdress;
    const QString current = box->currentText();
    const QSignalBlocker block(box);
    box->clear();
    // At most IP_HISTORY_MAX entries; the edit text is put back after the rebuild.
    box->addItems(history.mid(0, IP_HISTORY_MAX));
    box->setCurrentText(current);
}

LinkSettings CommunicationPage::PageSettings() const {
    LinkSettings s;
    s.protocol = static_cast<uint16_t>(ui_.EditCommunicationProtocol->currentIndex());
    // From the item data, so a port added beyond COM32 saves its own number.
    s.comPort = static_cast<uint16_t>(ui_.EditSelectComPort->currentData().toInt());
    s.baudIndex = static_cast<uint16_t>(ui_.EditSelectBaudrate->currentIndex());
    s.ipAddress = ui_.StringIpAdress->currentText().trimmed();
    s.portNumber = ui_.StringPortNumber->text();
    return s;
}

void CommunicationPage::ShowLinkSettings(const LinkSettings& s) {
    // Any protocol value other than TCP shows as RS232.
    ui_.EditCommunicationProtocol->setCurrentIndex(s.protocol == PROTOCOL_TCP ? PROTOCOL_TCP
                                                                              : PROTOCOL_RS232);
    QComboBox* ports = ui_.EditSelectComPort;
    // A saved port beyond the list is added so it can be selected.
    if (ports->findData(static_cast<int>(s.comPort)) < 0)
        AddComPort(ports, s.comPort, programDir_);
    ports->setCurrentIndex(ports->findData(static_cast<int>(s.comPort)));
    // An unknown rate index works as 115200, so the selector shows that.
    ui_.EditSelectBaudrate->setCurrentIndex(s.baudIndex < 5 ? s.baudIndex : 4);
    ui_.StringIpAdress->setCurrentText(s.ipAddress);
    ui_.StringPortNumber->setText(s.portNumber);
    // setCurrentIndex does not emit activated, so the rows are switched here.
    ApplyProtocolSwitch();
}

void CommunicationPage::TryToConnect() {
    // Closed first, so the open below uses the settings now on the page.
    link_.CloseComPort();
    report_.ShowStatus("TRY TO CONNECT!");
    report_.AppendLog("TRY TO CONNECT!\n");
    link_.settings = PageSettings();
    // Lets the status line and log paint before a connect that can block.
    QApplication::processEvents();
    const LinkSettings& s = link_.settings;
    data_.DispComPort->setText(QString("COM%1").arg(s.comPort));
    data_.DispIpAdress->setText(s.ipAddress);
    const bool serial = s.protocol == PROTOCOL_RS232;
    data_.DispComPort->setVisible(serial);
    data_.DispIpAdress->setVisible(!serial);
    // Identification runs only after the port opened or the connection stood.
    if (OpenLink(serial)) IdentifySensor();
}

bool CommunicationPage::OpenLink(bool serial) {
    // A serial port opens at once: no wait cursor (the first one loads the cursor theme).
    if (serial) return link_.OpenComPort();
    // A TCP connect can take seconds: show that the program is busy, not hung.
    const BusyCursor busy;
    return link_.ConnectTcp();
}

void CommunicationPage::IdentifySensor() {
    // A sensor that gives no firmware id leaves linkOk and the link buttons as they are.
    if (!ReadFirmwareId(link_)) return;
    report_.ShowStatus(link_.firmwareId);
    report_.AppendLog(link_.firmwareId + "\n\n");
    flags_.linkOk = true;
    transfer_.GetParameters();
    // linkOk is checked again after the parameter transfer, so a failure that clears it there
    // keeps the link buttons dimmed.
    if (flags_.linkOk) report_.SetLinkButtonsEnabled(true);
}

void CommunicationPage::ChangeBaudrate() {
    const int baudIndex = ui_.EditSelectBaudrate->currentIndex();
    report_.AppendLog("TRY TO CHANGE BAUDRATE!\n");
    // The sensor gets the index of the selected rate; a refused request returns with the link
    // buttons still dimmed.
    if (!link_.Request({.order = ORDER_SET_BAUDRATE, .param = static_cast<uint16_t>(baudIndex)}))
        return;
    report_.AppendLog("SUCCESS!\n");
    link_.settings.baudIndex = static_cast<uint16_t>(baudIndex);
    link_.OpenComPort();
    flags_.linkOk = true;
    TryToConnect();
    // The reminder appears only when linkOk survives the reconnect.
    if (flags_.linkOk) report_.AppendLog("ATTENTION!!!   CONFIRM NEW BAUDRATE WITH EEPROM AND SEND!\n\n");
}

void CommunicationPage::OnButtonTryToConnect() {
    // When another operation holds the token the press does nothing; while held, the command bar
    // is dimmed.
    const RunningOperation operation(operations_, DimMode::Transfer);
    if (!operation) return;
    TryToConnect();
}

void CommunicationPage::OnButtonChangeBaudrate() {
    const RunningOperation operation(operations_, DimMode::Transfer);
    if (!operation) return;
    // The link buttons stay dimmed unless the reconnect after the change succeeds.
    report_.DimLinkButtons();
    ChangeBaudrate();
}

namespace {

// The presses with which a combo box opens its list.
bool OpensList(const QEvent* event) {
    // A left press opens the list.
    if (event->type() == QEvent::MouseButtonPress)
        return static_cast<const QMouseEvent*>(event)->button() == Qt::LeftButton;
    // From the keyboard, F4, Space, or Alt with Up or Down opens it.
    if (event->type() != QEvent::KeyPress) return false;
    const auto* key = static_cast<const QKeyEvent*>(event);
    const bool alt = key->modifiers() & Qt::AltModifier;
    return key->key() == Qt::Key_F4 || key->key() == Qt::Key_Space ||
           (alt && (key->key() == Qt::Key_Down || key->key() == Qt::Key_Up));
}

}  // namespace

bool CommunicationPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui_.EditSelectComPort) {
        if (OpensList(event)) RefreshComPortList();
        // Always false: the refresh runs first, then the box handles the press and opens the
        // refreshed list.
        return false;
    }
    if (watched != data_.DispStatus) return false;
    // No text menu on the status line: it would take the second click of the right
    // double click that empties the log.
    if (event->type() == QEvent::ContextMenu) return true;
    // A right double click empties the communication log and is consumed.
    if (event->type() == QEvent::MouseButtonDblClick &&
        static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
        ui_.TextCommunicationLog->clear();
        return true;
    }
    return false;
}
