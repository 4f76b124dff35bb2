#include "board/store/open_database.h"

#include "board/store/postgres_database.h"
#include "board/store/sqlite_database.h"

#include <filesystem>

namespace board::store {
namespace {

bool startsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

bool isServerUrl(const std::string& s) { return startsWith(s, "postgresql://") || startsWith(s, "postgres://"); }

}  // namespace

std::string databaseLocation(const std::string& database, const std::string& dataDir) {
    return database.empty() ? "sqlite:" + dataDir : database;
}

std::unique_ptr<Database> openDatabase(const std::string& location) {
    if (startsWith(location, "sqlite:")) {
        std::string dir = location.substr(7);
        if (dir.empty()) throw DatabaseError("sqlite: needs a folder, as in sqlite:board-data");
        std::filesystem::create_directories(dir);
        return std::make_unique<SqliteDatabase>(dir + "/board.sqlite3");
    }
    if (isServerUrl(location)) return std::make_unique<PostgresDatabase>(location);
    throw DatabaseError("--database: expected sqlite:DIR or postgresql://..., got \"" + describeLocation(location) +
                        "\"");
}

std::string describeLocation(const std::string& location) {
    if (!isServerUrl(location)) return location;
    std::string out = location;
    // postgresql://user:secret@host/db -> postgresql://user:***@host/db
    auto scheme = out.find("://") + 3;
    auto at = out.find('@', scheme);
    auto slash = out.find('/', scheme);
    if (at != std::string::npos && (slash == std::string::npos || at < slash)) {
        auto colon = out.find(':', scheme);
        if (colon != std::string::npos && colon < at) out = out.substr(0, colon + 1) + "***" + out.substr(at);
    }
    // ...?sslmode=require&password=secret -> ...&password=***
    auto query = out.find('?');
    for (auto p = query; p != std::string::npos; p = out.find('&', p + 1)) {
        if (out.compare(p + 1, 9, "password=") != 0) continue;
        auto end = out.find('&', p + 1);
        out = out.substr(0, p + 10) + "***" + (end == std::string::npos ? "" : out.substr(end));
    }
    return out;
}

}  // namespace board::store
