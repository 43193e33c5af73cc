#pragma once

#include <QString>

#include <chrono>
#include <functional>

namespace vb {

// An flock(2) on a file or a folder, held while the object lives, for programs of ours that
// must not change the same thing at once. It never meets SQLite's own locks (fcntl's).
class FileLock {
public:
    enum class Result {
        Held,
        Missing,  // there is no such file: nothing to lock
        Busy,     // another holder kept it past the wait
        Stopped,  // `stop` asked to give up while waiting
        Failed,   // it could not be opened or locked: error() says why
    };

    // Waits up to `wait` for another holder to let go, asking `stop` (when given) meanwhile.
    FileLock(const QString& path, std::chrono::milliseconds wait,
             const std::function<bool()>& stop = {});
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    Result result() const { return result_; }
    // The system's reason when Failed.
    QString error() const { return error_; }

private:
    int fd_ = -1;
    Result result_ = Result::Failed;
    QString error_;
};

}  // namespace vb
