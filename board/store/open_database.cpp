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
    // postgresql://user:secret@host/db -> postgresql://user:***@host/db
    auto scheme = location.find("://") + 3;
    auto at = location.find('@', scheme);
    auto colon = location.find(':', scheme);
    if (at == std::string::npos || colon == std::string::npos || colon > at) return location;
    return location.substr(0, colon + 1) + "***" + location.substr(at);
}

}  // namespace board::store
