#include "platform/vb/filelock.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace vb {

FileLock::FileLock(const QString& path, std::chrono::milliseconds wait,
                   const std::function<bool()>& stop) {
    const QByteArray name = QFile::encodeName(path);
    // Any way in will do for flock: a file its owner may only write is locked all the same.
    fd_ = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0 && errno == EACCES) fd_ = ::open(name.constData(), O_WRONLY | O_CLOEXEC);
    if (fd_ < 0) {
        result_ = errno == ENOENT ? Result::Missing : Result::Failed;
        error_ = QString::fromLocal8Bit(std::strerror(errno));
        return;
    }
    const auto end = std::chrono::steady_clock::now() + wait;
    while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        const int refused = errno;
        if (refused != EWOULDBLOCK && refused != EINTR) {
            result_ = Result::Failed;
            error_ = QString::fromLocal8Bit(std::strerror(refused));
            return;
        }
        if (stop && stop()) {
            result_ = Result::Stopped;
            return;
        }
        if (std::chrono::steady_clock::now() >= end) {
            result_ = Result::Busy;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    result_ = Result::Held;
}

FileLock::~FileLock() {
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace vb
