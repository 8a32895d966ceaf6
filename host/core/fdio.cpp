#include "host/core/fdio.h"

#include <unistd.h>

#include <cerrno>
#include <cstddef>

namespace host {

bool writeAllFd(int fd, std::string_view s) {
    std::size_t done = 0;
    while (done < s.size()) {
        ssize_t n = ::write(fd, s.data() + done, s.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace host
