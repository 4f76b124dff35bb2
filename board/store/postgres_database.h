// The server store: PostgreSQL through libpqxx, for boards that run several
// servers and workers on one database. Connections are pooled and each
// caches its prepared statements. A connection that breaks (the server
// restarting, a backend killed) is dropped and its call throws
// DatabaseUnavailable; the next acquire connects again by itself.
#pragma once

#include "board/store/database.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace board::store {

class PostgresDatabase : public Database {
public:
    // `location` is a libpq URI (postgresql://user:password@host:port/db).
    // Connects once at start, so a wrong location fails here.
    explicit PostgresDatabase(std::string location);
    ~PostgresDatabase() override;
    std::string dialect() const override { return "postgresql"; }
    Handle acquire() override;
    // Throws: a server database is backed up with pg_dump.
    void backup(const std::string& path) override;
    std::unique_ptr<Listener> listen(const std::string& channel) override;
    void notify(Connection& c, const std::string& channel) override;

    // At most this many connections a process; an acquire past it waits
    // for one to come back, then gives up as unavailable.
    static constexpr std::size_t kMaxConnections = 24;

private:
    std::unique_ptr<Connection> open();
    std::string conninfo_;  // the location with the options we add
    std::string described_;  // the location without its password
    std::mutex mutex_;
    std::condition_variable returned_;
    std::vector<std::unique_ptr<Connection>> idle_;
    std::size_t open_ = 0;  // connections in use or idle
};

}  // namespace board::store
