#pragma once
// Where chromik-ctl writes: standard output ("-"), a device node or FIFO as it stands,
// or a regular file. Writes go straight to the system, so every failure is seen with
// the system's reason, and a file never keeps half a line.

#include <QByteArray>
#include <QString>
#include <functional>

// "-", or an existing device node, FIFO or socket: written into, never replaced by a
// regular file.
bool IsStreamTarget(const QString& path);

class Output {
  public:
    Output() = default;
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;
    ~Output();

    // Opens path for writing ("-": standard output), truncating a regular file; false
    // with Error() set. A FIFO without a reader is waited for until cancelled() holds.
    bool Open(const QString& path, const std::function<bool()>& cancelled = [] { return false; });
    // All of bytes, or false with Error(). A regular file is cut back to where it stood,
    // so it keeps whole lines only.
    bool Write(const QByteArray& bytes);
    QString Error() const { return error_; }
    // The reader of a pipe has gone (the last write failed with a broken pipe).
    bool ReaderGone() const { return readerGone_; }

  private:
    bool Fail(int error);
    // The descriptor, or -1 with errno (EINTR: cancelled).
    static int OpenWaitingForReader(const QByteArray& path, const std::function<bool()>& cancelled);

    int fd_ = -1;
    bool own_ = false;
    bool regular_ = false;
    bool readerGone_ = false;
    QString error_;
};
