/*
 * Implements the serial and TCP transports, which fill one caller-owned receive frame. The serial
 * side leaves bytes in the port's queue until Take copies them in, and counts what it holds in
 * taken_. The TCP side copies bytes into the frame as soon as the socket has data, and counts them
 * in receivedCount_. Both shift leftover bytes to the frame's start through DropFront once a frame
 * has been handled. Open and Connect first close any earlier link and turn Qt error values into
 * negative codes.
 */
#include "link/transport.h"

#include "link/frame.h"
#include <cstring>

#include "core/wait.h"

SerialTransport::SerialTransport(uint8_t* receiveFrame) : Transport(receiveFrame) {
    // Read, write and resource errors reach OnError, which marks the transport failed and closes
    // the port.
    connect(&port_, &QSerialPort::errorOccurred, this, &SerialTransport::OnError);
}

namespace {

// NoError gives 0 here, but Open still returns -1 for it because the open failed.
int OpenCode(QSerialPort::SerialPortError error) {
    switch (error) {
        case QSerialPort::NoError:
            return 0;
        case QSerialPort::DeviceNotFoundError:
            return -6;
        case QSerialPort::PermissionError:
        case QSerialPort::OpenError:
            return -7;
        case QSerialPort::UnsupportedOperationError:
            return -14;
        case QSerialPort::TimeoutError:
            return -99;
        default:
            return -1;
    }
}

}  // namespace

int SerialTransport::Open(const QString& device, qint32 baud) {
    Close();
    port_.setPortName(device);
    port_.setBaudRate(baud);
    port_.setDataBits(QSerialPort::Data8);
    port_.setParity(QSerialPort::NoParity);
    port_.setStopBits(QSerialPort::OneStop);
    port_.setFlowControl(QSerialPort::NoFlowControl);
    port_.setReadBufferSize(FRAME_BYTES);
    // Reset before the attempt so both flags describe only this Open.
    failed_ = false;
    permissionDenied_ = false;
    if (!port_.open(QIODevice::ReadWrite)) {
        // Read before clearError, which resets the port's error.
        permissionDenied_ = port_.error() == QSerialPort::PermissionError;
        const int code = OpenCode(port_.error());
        port_.clearError();
        // A failed open whose error maps to 0 still reports -1.
        return code < 0 ? code : -1;
    }
    // Drops anything buffered before the open, so the first answer starts the frame.
    port_.clear();
    return 0;
}

void SerialTransport::Close() {
    if (port_.isOpen()) port_.close();
}

void SerialTransport::OnError(QSerialPort::SerialPortError error) {
    // A hung-up device reports read errors in a storm: close on the first one.
    if (error == QSerialPort::ReadError || error == QSerialPort::ResourceError ||
        error == QSerialPort::WriteError) {
        // failed_ stays set until a Drop send on an open port or the next Open.
        failed_ = true;
        if (port_.isOpen()) port_.close();
    }
}

void SerialTransport::Send(const uint8_t* bytes, int count, StaleInput stale) {
    // Reset even on a closed port, so the frame reads as empty.
    if (stale == StaleInput::Drop) taken_ = 0;
    if (!port_.isOpen()) return;
    if (stale == StaleInput::Drop) {
        failed_ = false;
        port_.clear(QSerialPort::AllDirections);
    }
    port_.write(reinterpret_cast<const char*>(bytes), count);
}

int SerialTransport::Received() {
    // Held bytes plus those still queued; a closed port adds nothing.
    return taken_ + (port_.isOpen() ? static_cast<int>(port_.bytesAvailable()) : 0);
}

int SerialTransport::Take(int upto) {
    upto = std::min(upto, FRAME_BYTES);
    // With taken_ 10 and upto 50, at most 40 bytes are read into frame_ + 10; with upto 10 or
    // less, nothing is read.
    if (upto <= taken_ || !port_.isOpen()) return taken_;
    const qint64 n = port_.read(reinterpret_cast<char*>(frame_) + taken_, upto - taken_);
    // A failed read (-1) or an empty read leaves taken_ unchanged.
    if (n > 0) taken_ += static_cast<int>(n);
    return taken_;
}

int Transport::DropFront(int held, int count) {
    // With held 30 and count 12, 18 bytes move to the start and 18 is returned; count 40 is
    // clamped to 30 and returns 0. The regions overlap, hence memmove.
    count = std::clamp(count, 0, held);
    std::memmove(frame_, frame_ + count, static_cast<size_t>(held - count));
    return held - count;
}

void SerialTransport::Consume(int count) { taken_ = DropFront(taken_, count); }

TcpTransport::TcpTransport(uint8_t* receiveFrame) : Transport(receiveFrame) {
    // The socket buffers at most one frame; further bytes stay with the system until read.
    socket_.setReadBufferSize(FRAME_BYTES);
    connect(&socket_, &QTcpSocket::readyRead, this, &TcpTransport::OnDataReady);
    connect(&socket_, &QTcpSocket::disconnected, this, &TcpTransport::OnDisconnected);
}

namespace {

int ConnectCode(QAbstractSocket::SocketError error) {
    switch (error) {
        case QAbstractSocket::HostNotFoundError:
            return -2;
        case QAbstractSocket::ConnectionRefusedError:
            return -4;
        case QAbstractSocket::SocketTimeoutError:
            return -11;
        case QAbstractSocket::NetworkError:
            return -13;
        case QAbstractSocket::RemoteHostClosedError:
            return -14;
        case QAbstractSocket::SocketResourceError:
            return -10;
        case QAbstractSocket::UnsupportedSocketOperationError:
            return -9;
        default:
            // Unlisted errors give -4, the same as a refused connection.
            return -4;
    }
}

}  // namespace

int TcpTransport::Connect(const QString& host, quint16 port, int timeoutMs,
                          const std::function<bool()>& cancelled) {
    // Closed first so that the old socket's state cannot satisfy the wait.
    Close();
    socket_.connectToHost(host, port);
    // The wait ends on success, on a fall back to unconnected (a failure), or on cancellation;
    // settled is false only when the timeout ran out.
    const bool settled = WaitUntil(
        [&] {
            const auto state = socket_.state();
            return state == QAbstractSocket::ConnectedState ||
                   state == QAbstractSocket::UnconnectedState || cancelled();
        },
        timeoutMs / 1000.0);
    if (IsConnected()) {
        receivedCount_ = 0;
        peerClosed_ = false;
        return 0;
    }
    // A timeout gives -11, the same code as SocketTimeoutError.
    const int code = settled ? ConnectCode(socket_.error()) : -11;
    connectError_ = cancelled()  ? QString("interrupted")
                    : settled    ? socket_.errorString()
                                 : QString("no answer within %1 s").arg(timeoutMs / 1000.0);
    // Aborts an attempt that is still pending, so it cannot complete later.
    Close();
    return code;
}

void TcpTransport::Close() {
    // closing_ makes OnDisconnected ignore a disconnect that abort itself may emit, so a local
    // close is not reported as the sensor closing.
    closing_ = true;
    socket_.abort();
    closing_ = false;
}

void TcpTransport::Send(const uint8_t* bytes, int count, StaleInput stale) {
    // Bytes of an earlier, late answer must not be taken as the start of this one.
    if (stale == StaleInput::Drop) {
        // Discards what the socket had buffered but not yet copied.
        socket_.readAll();
        receivedCount_ = 0;
    }
    // Without a connection the request is not sent.
    if (IsConnected()) socket_.write(reinterpret_cast<const char*>(bytes), count);
}

void TcpTransport::Consume(int count) {
    receivedCount_ = DropFront(receivedCount_, count);
    // Consume made room, so bytes left in the socket are pulled in now.
    OnDataReady();  // what waited in the socket for room
}

void TcpTransport::OnDisconnected() {
    if (closing_) return;
    OnDataReady();  // an answer that came just before the close still counts
    // Set before Closed is emitted, so its handlers already see PeerClosed.
    peerClosed_ = true;
    emit Closed();
}

void TcpTransport::OnDataReady() {
    const int space = FRAME_BYTES - receivedCount_;
    // With receivedCount_ 2000, space is 48 and at most 48 bytes are read.
    if (space <= 0) return;  // the rest stays in the socket
    const qint64 n = socket_.read(reinterpret_cast<char*>(frame_) + receivedCount_, space);
    if (n > 0) receivedCount_ += static_cast<int>(n);
}
