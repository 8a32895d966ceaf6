#pragma once
// The runtime's environment record, as GetEnvironment fills it. The screen
// size is the front end's to set (a fixed 1024 x 768 in headless runs).
namespace host {

enum class OSType { Windows, WindowsNT };
enum class CharSet { Ansi, DBCS };

struct Environment {
    OSType osType = OSType::WindowsNT;
    CharSet charSet = CharSet::DBCS;  // code page 936 has double-byte characters
    long ScreenWidth = 1024;          // pixels
    long ScreenHeight = 768;          // pixels
    long NumberOfColors = 16777216;
};

// Fills env; 1 on success.
int GetEnvironment(Environment& env);
void setScreenSize(long widthPixels, long heightPixels);

}  // namespace host
