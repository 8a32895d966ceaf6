#include "fixture.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "host/core/application.h"
#include "host/sql/transaction.h"
#include "host/win32/paths.h"
#include "host/win32/registry.h"
#include "rental/shell/settings.h"

namespace shell_fixture {
namespace fs = std::filesystem;

World::World() {
    char tmpl[] = "/tmp/discrent-shell-XXXXXX";
    root_ = mkdtemp(tmpl);
    for (const char* sub : {"data", "config", "runtime"}) fs::create_directories(root_ / sub);
    fs::permissions(root_ / "runtime", fs::perms::owner_all);
    setenv("XDG_DATA_HOME", (root_ / "data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (root_ / "runtime").c_str(), 1);
    host::win32::resetPathSettings();
    host::win32::installPathResolver();
    host::win32::Registry::instance().open(root_ / "registry.ini");
    host::win32::Registry::instance().setLocalMachineReadOnly(false);
    rental::setSettingsFile(root_ / "config" / "discrent.ini");
    oldCwd_ = fs::current_path();
    driver_ = std::make_unique<host::testing::Driver>();
}

World::~World() {
    driver_.reset();
    host::Application::setCurrent(nullptr);
    host::sql::destroySqlca();
    fs::current_path(oldCwd_);
    std::error_code ec;
    fs::remove_all(root_, ec);
}

fs::path World::makeWorkdir(const std::string& name, bool withDatabase) {
    fs::path dir = root_ / name;
    fs::create_directories(dir);
    if (withDatabase)
        fs::copy_file(fs::path(PROJECT_BINARY_DIR) / "data" / "rental" / "moravine.db", dir / "moravine.db",
                      fs::copy_options::overwrite_existing);
    return dir;
}

void World::enter(const fs::path& workdir) {
    fs::current_path(workdir);
}

std::string World::windowsPath(const fs::path& p) {
    return host::win32::toWindowsPath(p).toUtf8();
}

std::string World::registry(const char* key, const char* value) const {
    host::String v;
    return host::win32::RegistryGet(key, value, v) == 1 ? v.toUtf8() : std::string();
}

std::string World::odbcIni() const {
    fs::path file = host::win32::toNativePath(host::win32::windowsDirectory() + "\\odbc.ini");
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void World::restart() {
    driver_.reset();
    host::Application::setCurrent(nullptr);
    host::sql::destroySqlca();
    driver_ = std::make_unique<host::testing::Driver>();
}

void World::start() {
    driver_->start("music");
}

}  // namespace shell_fixture
