#include "ctl/output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>
#include <cstring>

#include "core/wait.h"

namespace {

constexpr double READER_POLL_S = 0.05;

bool IsFifo(const QByteArray& path) {
    struct stat st {};
    return ::stat(path.constData(), &st) == 0 && S_ISFIFO(st.st_mode);
}

}  // namespace

bool IsStreamTarget(const QString& path) {
    if (path == "-") return true;
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && !S_ISREG(st.st_mode) &&
           !S_ISDIR(st.st_mode);
}

Output::~Output() {
    if (own_) ::close(fd_);
}

bool Output::Fail(int error) {
    readerGone_ = error == EPIPE;
    error_ = QString::fromLocal8Bit(std::strerror(error));
    return false;
}

int Output::OpenWaitingForReader(const QByteArray& path, const std::function<bool()>& cancelled) {
    // A blocking open of a FIFO waits for a reader inside the system, where a signal
    // whose handler restarts the call cannot end it: opened without blocking, and tried
    // again until a reader comes or the wait is called off.
    for (;;) {
        // No O_EXCL, no rename: a device node or FIFO is opened as it is, never replaced.
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NONBLOCK, 0666);
        if (fd >= 0) {
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
            return fd;
        }
        if (errno != ENXIO || !IsFifo(path)) return -1;
        if (WaitUntil(cancelled, READER_POLL_S)) {
            errno = EINTR;
            return -1;
        }
    }
}

bool Output::Open(const QString& path, const std::function<bool()>& cancelled) {
    if (path == "-") {
        fd_ = STDOUT_FILENO;
    } else {
        fd_ = OpenWaitingForReader(QFile::encodeName(path), cancelled);
        if (fd_ < 0) {
            if (errno != EINTR) return Fail(errno);
            error_ = "interrupted while waiting for a reader";
            return false;
        }
        own_ = true;
    }
    struct stat st {};
    regular_ = ::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode);
    return true;
}

bool Output::Write(const QByteArray& bytes) {
    const off_t before = regular_ ? ::lseek(fd_, 0, SEEK_CUR) : -1;
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd_, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            const int error = n < 0 ? errno : ENOSPC;
            if (before >= 0 && ::ftruncate(fd_, before) == 0) ::lseek(fd_, before, SEEK_SET);
            return Fail(error);
        }
        done += n;
    }
    return true;
}
