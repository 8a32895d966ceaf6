#pragma once
// Writes on a file descriptor that go on after interruptions and short writes.
#include <string_view>

namespace host {

// False on the first failing write; errno says why.
bool writeAllFd(int fd, std::string_view bytes);

}  // namespace host
