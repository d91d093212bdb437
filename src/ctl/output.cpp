#include "ctl/output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>
#include <cstring>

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

bool Output::Open(const QString& path) {
    if (path == "-") {
        fd_ = STDOUT_FILENO;
    } else {
        // No O_EXCL, no rename: a device node or FIFO is opened as it is, never replaced.
        fd_ = ::open(QFile::encodeName(path).constData(),
                     O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (fd_ < 0) return Fail(errno);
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
