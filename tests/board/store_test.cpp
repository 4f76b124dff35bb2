// The board's store on both databases, the same tests for each: SQLite in a
// temporary folder, and PostgreSQL in a throw-away cluster that this binary
// starts once (pg_cluster.sh), with a fresh database a test. Then what
// several servers and workers on one database rely on, with connections
// racing on threads, and what only a server database does (restarts,
// notifications between connections).
#include "board/security/crypto.h"
#include "board/store/board_store.h"
#include "board/store/migrations.h"
#include "board/store/open_database.h"
#include "tests/board/pg_test_cluster.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <set>
#include <thread>

// libpqxx 6.4 keeps the result of a statement it failed to prepare on a
// connection that broke (the restart case): a few hundred bytes once per
// lost connection, which the store then drops. Not ours to free.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:pqxx::connection_base::register_prepared\n";
}

namespace {

using namespace board::store;
using Clock = std::chrono::steady_clock;

using PgCluster = board::testing::PgTestCluster;

const auto* const kCluster = ::testing::AddGlobalTestEnvironment(new PgCluster);

std::string storeName(const ::testing::TestParamInfo<std::string>& store) { return store.param; }

class StoreTest : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        board::security::initCrypto();
        if (postgres()) {
            ASSERT_FALSE(PgCluster::uri.empty()) << PgCluster::error;
            admin_ = openDatabase(PgCluster::uri);
        }
        location_ = emptyLocation();
        db_ = openDatabase(location_);
        migrate(*db_);
        store_ = std::make_unique<BoardStore>(*db_);
    }
    void TearDown() override {
        store_.reset();
        db_.reset();
        for (const auto& dir : dirs_) std::filesystem::remove_all(dir);
        for (const auto& name : databases_) {
            try {
                admin_->acquire()->script("DROP DATABASE IF EXISTS " + name + " WITH (FORCE)");
            } catch (const DatabaseError&) {
            }
        }
    }
    // A new, empty store of this test's kind: a folder or a database.
    std::string emptyLocation() {
        static int serial = 0;
        std::string name = "board_test_" + std::to_string(++serial);
        if (postgres()) {
            admin_->acquire()->script("CREATE DATABASE " + name);
            databases_.push_back(name);
            return PgCluster::database(name);
        }
        auto dir = std::filesystem::temp_directory_path() / ("qc-store-" + std::to_string(::getpid()) + "-" + name);
        std::filesystem::remove_all(dir);
        dirs_.push_back(dir);
        return "sqlite:" + dir.string();
    }
    bool postgres() const { return GetParam() == "postgresql"; }
    static NewVersion version(std::uint8_t seed, std::size_t drawingSize = 451000) {
        NewVersion v;
        v.drawing = Blob(drawingSize, seed);
        v.picture = Blob{0x89, 'P', 'N', 'G', seed};
        v.thumbnail = Blob{0x89, 'P', 'N', 'G', seed, 1};
        v.width = 320;
        v.height = 200;
        v.showSeconds = 12.5;
        return v;
    }
    // Runs `body(i)` on n threads at once; an error fails the test.
    template <class F>
    static void race(int n, F body) {
        std::atomic<int> ready{0};
        std::vector<std::thread> threads;
        for (int i = 0; i < n; ++i)
            threads.emplace_back([&, i] {
                ++ready;
                while (ready < n) std::this_thread::yield();
                try {
                    body(i);
                } catch (const std::exception& e) {
                    ADD_FAILURE() << "thread " << i << ": " << e.what();
                }
            });
        for (auto& t : threads) t.join();
    }

    std::vector<std::filesystem::path> dirs_;
    std::vector<std::string> databases_;
    std::string location_;
    std::unique_ptr<Database> admin_;
    std::unique_ptr<Database> db_;
    std::unique_ptr<BoardStore> store_;
};

INSTANTIATE_TEST_SUITE_P(Stores, StoreTest, ::testing::Values("sqlite", "postgresql"),
                         storeName);

TEST_P(StoreTest, migrations_run_once_and_again_change_nothing_even_from_processes_starting_at_once) {
    EXPECT_EQ(migrate(*db_), 1);
    auto c = db_->acquire();
    EXPECT_EQ(c->query("SELECT COUNT(*) FROM schema_migrations").at(0).integer(0), 1);

    c.reset();

    // Three servers starting together on a database nobody migrated yet.
    std::string fresh = emptyLocation();
    std::vector<std::unique_ptr<Database>> servers;
    for (int i = 0; i < 3; ++i) servers.push_back(openDatabase(fresh));
    std::atomic<int> failures{0};
    race(3, [&](int i) {
        try {
            if (migrate(*servers[static_cast<std::size_t>(i)]) != 1) ++failures;
        } catch (const DatabaseError& e) {
            ADD_FAILURE() << e.what();
            ++failures;
        }
    });
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(servers[0]->acquire()->query("SELECT COUNT(*) FROM schema_migrations").at(0).integer(0), 1);
}

TEST_P(StoreTest, every_kind_of_value_reads_back_as_it_was_written) {
    auto c = db_->acquire();
    c->script(postgres() ? "CREATE TABLE kinds(i BIGINT, d DOUBLE PRECISION, s TEXT, b BYTEA)"
                         : "CREATE TABLE kinds(i INTEGER, d REAL, s TEXT, b BLOB)");
    Blob bytes;
    for (int i = 0; i < 256; ++i) bytes.push_back(static_cast<std::uint8_t>(i));
    bytes.push_back(0);
    const std::string text = "Żółw \"quoted\" 'single' \\x00 back\\slash ✓ $1";
    const std::vector<std::vector<Value>> rows = {
        {std::int64_t{INT64_MIN}, 0.1, text, bytes},
        {std::int64_t{INT64_MAX}, -1e300, std::string(), Blob{}},
        {nullptr, nullptr, nullptr, nullptr},
    };
    for (const auto& r : rows) c->run("INSERT INTO kinds(i, d, s, b) VALUES($1, $2, $3, $4)", r);
    auto back = c->query("SELECT i, d, s, b, LENGTH(s) FROM kinds ORDER BY i NULLS LAST");
    ASSERT_EQ(back.size(), 3u);
    EXPECT_EQ(back[0].integer(0), INT64_MIN);
    EXPECT_EQ(back[0].real(1), 0.1);
    EXPECT_EQ(back[0].text(2), text);
    EXPECT_EQ(back[0].blob(3), bytes);
    EXPECT_EQ(back[0].integer(4), 43) << "a computed column is an integer too";
    EXPECT_EQ(back[1].integer(0), INT64_MAX);
    EXPECT_EQ(back[1].real(1), -1e300);
    EXPECT_EQ(back[1].text(2), "");
    EXPECT_FALSE(back[1].isNull(3)) << "an empty blob is not NULL";
    EXPECT_TRUE(back[1].blob(3).empty());
    for (std::size_t i = 0; i < 4; ++i) EXPECT_TRUE(back[2].isNull(i)) << "column " << i;

    // Text with a NUL inside: kept whole, or refused; never cut short.
    const std::string withNul("before\0after", 12);
    if (postgres()) {
        EXPECT_THROW(c->run("INSERT INTO kinds(s) VALUES($1)", {withNul}), DatabaseError);
    } else {
        c->run("INSERT INTO kinds(i, s) VALUES(7, $1)", {withNul});
        EXPECT_EQ(c->query("SELECT s FROM kinds WHERE i = 7").at(0).text(0), withNul);
    }
}

TEST_P(StoreTest, a_post_and_its_versions_keep_every_drawing_and_queue_their_jobs) {
    std::string id = store_->createPost("Meadow", "Ann", std::nullopt, version(1));
    ASSERT_EQ(id.size(), 8u);
    EXPECT_EQ(store_->addVersion(id, std::string("Meadow at dusk"), version(2)), 2);
    EXPECT_EQ(store_->addVersion(id, std::nullopt, version(3)), 3);
    EXPECT_EQ(store_->addVersion("nosuchid", std::nullopt, version(4)), 0);

    auto post = store_->post(id);
    ASSERT_TRUE(post);
    EXPECT_EQ(post->latest, 3);
    EXPECT_EQ(post->title, "Meadow at dusk");
    EXPECT_EQ(post->showSeconds, 12.5);
    auto versions = store_->versions(id);
    ASSERT_EQ(versions.size(), 3u);
    EXPECT_EQ(versions[2].title, "Meadow at dusk") << "a version without a title keeps the post's";
    for (int i = 0; i < 3; ++i) {
        auto drawing = store_->media(versions[i].drawing);
        ASSERT_TRUE(drawing);
        EXPECT_EQ(drawing->bytes, version(static_cast<std::uint8_t>(i + 1)).drawing);
        EXPECT_EQ(versions[i].gif.state, "queued");
        EXPECT_EQ(versions[i].mp4.state, "queued");
    }
    EXPECT_EQ(store_->unfinishedJobs(), 6);
    // The same picture twice is stored once, under its hash.
    std::string again = store_->createPost("Copy", "Bob", std::nullopt, version(1));
    EXPECT_EQ(store_->versions(again)[0].drawing, versions[0].drawing);
}

TEST_P(StoreTest, posts_page_newest_first_by_cursor_and_hidden_ones_stay_out) {
    std::vector<std::string> ids;
    for (int i = 0; i < 5; ++i)
        ids.push_back(store_->createPost("P" + std::to_string(i), i % 2 ? "Ann" : "Bob", std::nullopt,
                                         version(static_cast<std::uint8_t>(i), 100)));
    store_->setPostHidden(ids[3], true);
    auto first = store_->posts(0, 2);
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0].id, ids[4]);
    EXPECT_EQ(first[1].id, ids[2]);
    auto rest = store_->posts(first.back().seq, 10);
    ASSERT_EQ(rest.size(), 2u);
    EXPECT_EQ(rest[0].id, ids[1]);
    EXPECT_EQ(rest[1].id, ids[0]);
    EXPECT_EQ(store_->posts(0, 10, std::string("Ann")).size(), 1u);  // ids[1]; ids[3] is hidden
    EXPECT_EQ(store_->posts(0, 10, std::string("Ann"), true).size(), 2u);
    EXPECT_EQ(store_->posts(std::int64_t{1} << 40, 10).size(), 4u) << "a cursor past 32 bits";
}

TEST_P(StoreTest, a_job_is_leased_retried_with_back_off_then_failed_with_its_message) {
    std::string id = store_->createPost("T", "A", std::nullopt, version(1));
    auto job = store_->claimJob(60000);
    ASSERT_TRUE(job);
    EXPECT_EQ(job->kind, "gif");
    EXPECT_EQ(job->attempts, 1);
    EXPECT_EQ(job->drawing.size(), 451000u);
    auto other = store_->claimJob(60000);
    ASSERT_TRUE(other);
    EXPECT_EQ(other->kind, "mp4");
    EXPECT_FALSE(store_->claimJob(60000)) << "both are leased";

    EXPECT_TRUE(store_->failJob(job->id, job->attempts, "encoder crashed", 2, 60000));
    EXPECT_FALSE(store_->claimJob(60000)) << "the retry waits for its back-off";
    EXPECT_TRUE(store_->failJob(other->id, other->attempts, "first", 2, 0));
    auto retry = store_->claimJob(60000);
    ASSERT_TRUE(retry);
    EXPECT_EQ(retry->attempts, 2);
    EXPECT_FALSE(store_->failJob(retry->id, 1, "stale", 2, 0)) << "the first attempt no longer holds it";
    EXPECT_TRUE(store_->failJob(retry->id, retry->attempts, "second", 2, 0));
    auto versions = store_->versions(id);
    EXPECT_EQ(versions[0].mp4.state, "failed");
    EXPECT_EQ(versions[0].mp4.error, "second");
    EXPECT_EQ(versions[0].gif.state, "queued");
}

TEST_P(StoreTest, a_job_whose_lease_ran_out_is_taken_again_and_the_first_workers_late_result_is_not_stored) {
    std::string id = store_->createPost("T", "A", std::nullopt, version(1));
    auto job = store_->claimJob(1);  // its worker stalls past its lease
    ASSERT_TRUE(job);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    auto again = store_->claimJob(60000);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->id, job->id);
    EXPECT_EQ(again->attempts, 2);

    EXPECT_FALSE(store_->finishJob(job->id, job->attempts, "gif", Blob{'L', 'A', 'T', 'E'}));
    EXPECT_FALSE(store_->hasMedia(board::security::sha256Hex(Blob{'L', 'A', 'T', 'E'})))
        << "nothing of the late result is kept";
    EXPECT_TRUE(store_->finishJob(again->id, again->attempts, "gif", Blob{'G', 'I', 'F'}));
    EXPECT_FALSE(store_->finishJob(again->id, again->attempts, "gif", Blob{'T', 'W', 'O'})) << "done once";
    EXPECT_FALSE(store_->failJob(job->id, job->attempts, "late failure", 3, 0));
    auto v = store_->versions(id)[0];
    EXPECT_EQ(v.gif.state, "done");
    EXPECT_EQ(store_->media(v.gif.result)->bytes, (Blob{'G', 'I', 'F'}));
}

TEST_P(StoreTest, a_job_whose_worker_dies_on_every_attempt_is_failed_not_taken_forever) {
    std::string id = store_->createPost("T", "A", std::nullopt, version(1));
    for (int attempt = 1; attempt <= 2; ++attempt) {
        auto job = store_->claimJob(1, 2);  // its worker dies: the lease runs out
        ASSERT_TRUE(job);
        EXPECT_EQ(job->attempts, attempt);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    auto next = store_->claimJob(60000, 2);
    ASSERT_TRUE(next);
    EXPECT_EQ(next->attempts, 1) << "the post's other job, not the one that ran out of attempts";
    auto v = store_->versions(id)[0];
    const JobState& dead = next->kind == "gif" ? v.mp4 : v.gif;
    EXPECT_EQ(dead.state, "failed");
    EXPECT_NE(dead.error.find("every attempt"), std::string::npos) << dead.error;
}

TEST_P(StoreTest, a_token_bucket_refuses_past_its_capacity_and_says_how_long_to_wait) {
    EXPECT_EQ(store_->takeToken("post:1.2.3.4", 2, 1.0 / 60), 0);
    EXPECT_EQ(store_->takeToken("post:1.2.3.4", 2, 1.0 / 60), 0);
    double wait = store_->takeToken("post:1.2.3.4", 2, 1.0 / 60);
    EXPECT_GT(wait, 50);
    EXPECT_LE(wait, 60);
    EXPECT_EQ(store_->takeToken("post:5.6.7.8", 2, 1.0 / 60), 0) << "another address has its own bucket";
}

TEST_P(StoreTest, a_failed_transaction_leaves_nothing_behind) {
    auto c = db_->acquire();
    {
        Transaction t(*c);
        c->run("INSERT INTO settings(key, value) VALUES($1, $2)", {std::string("k"), std::string("v")});
        // no commit
    }
    EXPECT_TRUE(c->query("SELECT 1 FROM settings WHERE key = $1", {std::string("k")}).empty());
    EXPECT_THROW(c->run("INSERT INTO nosuchtable VALUES($1)", {std::int64_t{1}}), DatabaseError);
    {
        Transaction t(*c);
        c->run("INSERT INTO settings(key, value) VALUES($1, $2)", {std::string("k"), std::string("v")});
        EXPECT_THROW(c->run("INSERT INTO settings(key, value) VALUES($1, $2)", {std::string("k"), std::string("w")}),
                     DatabaseError);
    }
    EXPECT_EQ(store_->setting("k", "fresh"), "fresh") << "the connection is usable after the failed transaction";
    EXPECT_EQ(store_->setting("k", "other"), "fresh");
}

TEST_P(StoreTest, a_backup_is_one_file_holding_every_post_or_a_pointer_to_pg_dump) {
    std::string id = store_->createPost("Kept", "Ann", std::string("hash"), version(7));
    auto backup = std::filesystem::temp_directory_path() / ("qc-store-backup-" + std::to_string(::getpid()));
    if (postgres()) {
        try {
            db_->backup(backup.string());
            FAIL() << "a server database has no backup of its own";
        } catch (const DatabaseError& e) {
            EXPECT_NE(std::string(e.what()).find("pg_dump"), std::string::npos) << e.what();
        }
        EXPECT_FALSE(std::filesystem::exists(backup));
        return;
    }
    db_->backup(backup.string());
    std::filesystem::create_directories(backup.string() + ".d");
    std::filesystem::rename(backup, backup.string() + ".d/board.sqlite3");
    {
        auto copy = openDatabase("sqlite:" + backup.string() + ".d");
        BoardStore restored(*copy);
        auto post = restored.post(id);
        ASSERT_TRUE(post);
        EXPECT_EQ(post->title, "Kept");
        EXPECT_EQ(restored.media(restored.versions(id)[0].drawing)->bytes, version(7).drawing);
    }
    std::filesystem::remove_all(backup.string() + ".d");
}

// Several servers and workers on one database: each thread is a server
// with its own Database (its own connections).
TEST_P(StoreTest, workers_on_several_connections_never_take_the_same_job) {
    for (int i = 0; i < 12; ++i) store_->createPost("P", "A", std::nullopt, version(static_cast<std::uint8_t>(i), 64));
    std::vector<std::unique_ptr<Database>> servers;
    for (int i = 0; i < 4; ++i) servers.push_back(openDatabase(location_));
    std::mutex m;
    std::multiset<std::int64_t> taken;
    race(4, [&](int i) {
        BoardStore s(*servers[static_cast<std::size_t>(i)]);
        while (auto job = s.claimJob(60000)) {
            std::lock_guard<std::mutex> lock(m);
            taken.insert(job->id);
        }
    });
    EXPECT_EQ(taken.size(), 24u);
    EXPECT_EQ(std::set<std::int64_t>(taken.begin(), taken.end()).size(), taken.size()) << "a job taken twice";
}

TEST_P(StoreTest, versions_sent_at_once_through_several_servers_get_distinct_numbers) {
    std::string id = store_->createPost("P", "A", std::nullopt, version(0, 64));
    std::vector<std::unique_ptr<Database>> servers;
    for (int i = 0; i < 4; ++i) servers.push_back(openDatabase(location_));
    std::mutex m;
    std::vector<int> numbers;
    race(4, [&](int i) {
        BoardStore s(*servers[static_cast<std::size_t>(i)]);
        for (int k = 0; k < 5; ++k) {
            int n = s.addVersion(id, std::nullopt, version(static_cast<std::uint8_t>(10 * i + k + 1), 64));
            std::lock_guard<std::mutex> lock(m);
            numbers.push_back(n);
        }
    });
    std::set<int> distinct(numbers.begin(), numbers.end());
    EXPECT_EQ(distinct.size(), 20u);
    EXPECT_EQ(*distinct.begin(), 2);
    EXPECT_EQ(store_->post(id)->latest, 21);
    EXPECT_EQ(store_->versions(id).size(), 21u);
}

TEST_P(StoreTest, a_rate_limit_holds_across_servers_taking_tokens_at_once) {
    std::vector<std::unique_ptr<Database>> servers;
    for (int i = 0; i < 4; ++i) servers.push_back(openDatabase(location_));
    std::atomic<int> granted{0};
    race(4, [&](int i) {
        BoardStore s(*servers[static_cast<std::size_t>(i)]);
        for (int k = 0; k < 6; ++k)
            if (s.takeToken("post:9.9.9.9", 5, 1.0 / 3600) == 0) ++granted;
    });
    EXPECT_EQ(granted, 5);
}

// What only a server database does.
TEST_P(StoreTest, a_writer_held_up_by_another_past_its_wait_is_unavailable_not_failed) {
    // Only one file has a writer lock to wait on; a server database waits
    // for the row instead.
    if (postgres()) return;
    auto holder = db_->acquire();
    auto waiter = db_->acquire();
    waiter->script("PRAGMA busy_timeout = 50");
    Transaction t(*holder);
    EXPECT_THROW(waiter->run("INSERT INTO settings(key, value) VALUES('k', 'v')"), DatabaseUnavailable);
}

class ServerStoreTest : public StoreTest {};

INSTANTIATE_TEST_SUITE_P(Stores, ServerStoreTest, ::testing::Values("postgresql"),
                         storeName);

TEST_P(ServerStoreTest, a_restart_makes_calls_unavailable_then_they_work_again_on_the_same_database) {
    std::string id = store_->createPost("Before", "Ann", std::nullopt, version(1, 64));
    auto other = openDatabase(location_);  // another server, idle across the restart
    EXPECT_TRUE(BoardStore(*other).post(id));
    auto held = db_->acquire();  // a request in flight across the restart
    ASSERT_NO_FATAL_FAILURE(PgCluster::control("down"));
    EXPECT_THROW(store_->post(id), DatabaseUnavailable);
    try {
        store_->createPost("During", "Ann", std::nullopt, version(2, 64));
        ADD_FAILURE() << "stored while the server was down";
    } catch (const DatabaseUnavailable& e) {
        EXPECT_NE(std::string(e.what()).find("unavailable"), std::string::npos) << e.what();
    }
    ASSERT_NO_FATAL_FAILURE(PgCluster::control("up"));
    EXPECT_THROW(held->query("SELECT 1"), DatabaseUnavailable) << "its connection went with the old server";
    held.reset();
    // Each idle connection is found gone before use: the first call works.
    EXPECT_TRUE(BoardStore(*other).post(id));
    auto post = store_->post(id);
    ASSERT_TRUE(post);
    EXPECT_EQ(post->title, "Before");
    EXPECT_EQ(store_->posts(0, 10).size(), 1u) << "nothing of the failed post was stored";
    EXPECT_EQ(store_->addVersion(id, std::nullopt, version(3, 64)), 2);
}

TEST_P(ServerStoreTest, a_notification_at_commit_wakes_a_listener_on_another_connection) {
    auto listener = db_->listen("board_jobs");
    EXPECT_TRUE(listener->wait(1000)) << "a new listener looks for work once";
    EXPECT_FALSE(listener->wait(100));
    {
        auto c = db_->acquire();
        Transaction t(*c);
        db_->notify(*c, "board_jobs");
        // rolled back: nobody is told
    }
    EXPECT_FALSE(listener->wait(200));

    auto other = openDatabase(location_);  // another server
    std::thread poster([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        BoardStore(*other).createPost("New", "Ann", std::nullopt, version(1, 64));
    });
    auto start = Clock::now();
    bool woken = listener->wait(10000);
    auto waited = Clock::now() - start;
    poster.join();
    EXPECT_TRUE(woken);
    EXPECT_LT(waited, std::chrono::seconds(3)) << "woken by the post, not by the time running out";

    // After a restart the listener connects again and says so once.
    ASSERT_NO_FATAL_FAILURE(PgCluster::control("restart"));
    auto until = Clock::now() + std::chrono::seconds(10);
    bool again = false;
    while (!again && Clock::now() < until) again = listener->wait(200);
    EXPECT_TRUE(again) << "reconnected";
    std::thread later([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        BoardStore(*other).createPost("After", "Ann", std::nullopt, version(2, 64));
    });
    start = Clock::now();
    woken = listener->wait(10000);
    later.join();
    EXPECT_TRUE(woken);
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(3));
}

TEST_P(ServerStoreTest, text_keys_sort_byte_by_byte_as_on_sqlite_whatever_the_clusters_locale) {
    // A database whose own collation puts "_" before "a" before "B".
    std::string name = "board_icu_" + std::to_string(::getpid());
    admin_->acquire()->script("CREATE DATABASE " + name +
                              " TEMPLATE template0 LOCALE_PROVIDER icu ICU_LOCALE 'en-US' LOCALE 'C'");
    databases_.push_back(name);
    auto db = openDatabase(PgCluster::database(name));
    migrate(*db);
    auto c = db->acquire();
    ASSERT_EQ(c->query("SELECT x FROM (VALUES ('a'), ('B')) v(x) ORDER BY x").at(0).text(0), "a");
    c->run("INSERT INTO media(sha256, type, bytes, created) VALUES('m', 'png', $1, 't')", {Blob{1}});
    for (std::string id : {"a1", "B1", "_1"}) {
        c->run("INSERT INTO posts(id, title, artist, created, latest) VALUES($1, 't', 'a', 't', 1)", {id});
        c->run("INSERT INTO versions(post_id, version, title, created, drawing, picture, thumbnail, width, height,"
               " show_seconds) VALUES($1, 1, 't', 't', 'm', 'm', 'm', 1, 1, 1)",
               {id});
    }
    std::vector<std::string> order;
    for (const auto& v : BoardStore(*db).allVersions()) order.push_back(v.postId);
    EXPECT_EQ(order, (std::vector<std::string>{"B1", "_1", "a1"}));
}

TEST_P(ServerStoreTest, an_unreachable_server_is_unavailable_and_its_password_is_never_shown) {
    try {
        openDatabase("postgresql://board:s3cret-pw@127.0.0.1:1/board");
        FAIL() << "connected to nothing";
    } catch (const DatabaseUnavailable& e) {
        std::string what = e.what();
        EXPECT_EQ(what.find("s3cret-pw"), std::string::npos) << what;
        EXPECT_NE(what.find("postgresql://board:***@127.0.0.1:1/board"), std::string::npos) << what;
    }
    try {
        openDatabase("postgres://127.0.0.1:1/board?sslmode=disable&password=an0ther-pw&application_name=x");
        FAIL() << "connected to nothing";
    } catch (const DatabaseUnavailable& e) {
        std::string what = e.what();
        EXPECT_EQ(what.find("an0ther-pw"), std::string::npos) << what;
        EXPECT_NE(what.find("postgres://127.0.0.1:1/board?sslmode=disable&password=***&application_name=x"),
                  std::string::npos)
            << what;
    }
}

}  // namespace
