#include "host/core/sharelock.h"

#include <fcntl.h>

namespace host::sharelock {
namespace {

constexpr off_t kLockBase = off_t{1} << 62;

bool takeByte(int fd, int byte) {
    struct flock fl {};
    fl.l_type = F_RDLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = kLockBase + byte;
    fl.l_len = 1;
    return ::fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

}  // namespace

bool conflicts(const Share& a, const Share& b) {
    return (a.reads && b.denyRead) || (a.writes && b.denyWrite) || (a.denyRead && b.reads) || (a.denyWrite && b.writes);
}

bool take(int fd, const Share& s) {
    return (!s.reads || takeByte(fd, kReading)) && (!s.writes || takeByte(fd, kWriting)) &&
           (!s.denyRead || takeByte(fd, kDenyRead)) && (!s.denyWrite || takeByte(fd, kDenyWrite));
}

bool clashes(int fd, const Share& s) {
    return (s.reads && heldElsewhere(fd, kDenyRead)) || (s.writes && heldElsewhere(fd, kDenyWrite)) ||
           (s.denyRead && heldElsewhere(fd, kReading)) || (s.denyWrite && heldElsewhere(fd, kWriting));
}

bool heldElsewhere(int fd, int byte, int count) {
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = kLockBase + byte;
    fl.l_len = count;
    if (::fcntl(fd, F_OFD_GETLK, &fl) != 0) return false;
    return fl.l_type != F_UNLCK;
}

}  // namespace host::sharelock
