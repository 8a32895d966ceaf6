#pragma once
// kernel32's folder functions: the current directory, the Windows directory
// and the program's own path, in Windows spelling (see paths.h), with the
// buffer conventions of the originals: on success the text and a NUL are
// written and the result is the text's length in bytes; when the buffer is
// too small nothing is written and the result is the size needed, NUL
// included (GetModuleFileNameA instead cuts the text to the buffer and
// returns the buffer's size). 0 on failure.
//
// Registered as external functions of "kernel32".
#include <cstdint>
#include <filesystem>

#include "host/core/value.h"

namespace host::win32 {

uint32_t GetCurrentDirectoryA(uint32_t bufferLength, Value& buffer);
uint32_t GetWindowsDirectoryA(Value& buffer, uint32_t size);
// Every module handle names the program: the host has no other modules.
uint32_t GetModuleFileNameA(uint32_t module, Value& buffer, uint32_t size);

// The program's own file: /proc/self/exe unless a test set another.
std::filesystem::path programFile();
// An empty path goes back to /proc/self/exe.
void setProgramFile(const std::filesystem::path& file);

}  // namespace host::win32
