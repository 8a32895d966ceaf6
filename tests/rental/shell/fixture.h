#pragma once
// A private world for one test of the rental application: its own XDG
// folders (registry, drive C:, runtime folder), a working folder holding a
// copy of the shipped database, and the headless driver.
#include <filesystem>
#include <memory>
#include <string>

#include "host/testing/driver.h"

namespace shell_fixture {

class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // A working folder with the database (or without it) that becomes current.
    std::filesystem::path makeWorkdir(const std::string& name, bool withDatabase = true);
    void enter(const std::filesystem::path& workdir);
    // The Windows spelling of a folder of this world.
    static std::string windowsPath(const std::filesystem::path& p);

    std::string registry(const char* key, const char* value) const;  // "" when absent
    std::string odbcIni() const;                                     // the Windows directory's odbc.ini, "" when absent

    const std::filesystem::path& root() const { return root_; }
    host::testing::Driver& driver() { return *driver_; }
    // Starts the application; the driver runs its queue.
    void start();
    // Ends the running copy (windows, driver, sqlca) so that start() begins afresh.
    void restart();

private:
    std::filesystem::path root_;
    std::filesystem::path oldCwd_;
    std::unique_ptr<host::testing::Driver> driver_;
};

}  // namespace shell_fixture
