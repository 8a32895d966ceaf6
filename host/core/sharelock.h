#pragma once
// Share modes across processes, shared by the runtime's FileOpen and the
// Windows file layer so that each sees the other's opens. They are read
// locks (open file description locks) on four bytes far past any real data:
// one taken by every open that reads, one by every open that writes, one by
// every open that denies reading, one by every open that denies writing.
// Read locks never block each other; whether another open holds a byte is
// asked with a test for a write lock. Each open takes its own bytes first
// and then looks for a conflict, so two racing opens may both be refused but
// never both granted.
namespace host::sharelock {

enum Byte { kReading = 0, kWriting = 1, kDenyRead = 2, kDenyWrite = 3 };

// What one open does and what it denies others.
struct Share {
    bool reads = false, writes = false, denyRead = false, denyWrite = false;
};

// Whether two opens of one file may not stand together.
bool conflicts(const Share& a, const Share& b);
// Takes the bytes of `s` on the open file description `fd`; false when the
// file system has no such locks (some bytes may then be held already).
bool take(int fd, const Share& s);
// Whether another open file description holds a byte that conflicts with `s`.
bool clashes(int fd, const Share& s);
// Whether another open file description holds any of `count` bytes from `byte`.
bool heldElsewhere(int fd, int byte, int count = 1);

}  // namespace host::sharelock
