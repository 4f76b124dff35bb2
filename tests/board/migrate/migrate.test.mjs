// quillcast-board migrate, run as a program: its command line, a copy
// killed at any moment and run again, and the moved board served next to
// the old one, giving the same pages byte for byte. QC_MAKE_BOARD grows the
// test board; QC_TEST_PG_URI (set by run.sh) is the PostgreSQL cluster the
// board moves into, a second SQLite board without it.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { spawn, spawnSync } from "node:child_process";
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { Board, cleanUp, newDataDir, program, root, sample } from "../server/board.mjs";

const pgUri = process.env.QC_TEST_PG_URI;
const base = "http://board.test";
let work, source;
// A graceful stop waits out fetch's idle keep-alive connections (seconds);
// these boards have nothing left to write once their answers came back.
const quickly = "SIGKILL";

function migrate(args) {
  return spawnSync(program, ["migrate", ...args], { encoding: "utf8", timeout: 60000 });
}

// An empty store to move into: a database of its own in the cluster, or a
// SQLite folder.
function newTarget(name) {
  if (!pgUri) return `sqlite:${join(work, name)}`;
  const made = spawnSync(join(root, "tests/board/pg_cluster.sh"), ["createdb", process.env.QC_TEST_PG_DIR, name], {
    encoding: "utf8",
    timeout: 20000,
  });
  assert.equal(made.status, 0, made.stderr);
  return made.stdout.trim();
}

function serveArgs(location) {
  // No time-lapse workers: the jobs stay as they were copied on both boards.
  return [...(location.startsWith("sqlite:") ? [] : ["--database", location]), "--workers", "0", "--public-url", base];
}

before(async () => {
  work = newDataDir();
  source = join(work, "board");
  // A few real drawings posted through the board, one with a second version...
  const board = await new Board(source, ["--posts-per-hour", "0", "--workers", "0"]).start();
  try {
    const ids = [];
    for (const [name, title] of [["quick.qcs", "Quick"], ["meadow.qcs", "Meadow"], ["dense.qcs", "Dense"]]) {
      const res = await board.post({ drawing: sample(name), title, artist: "Ann", password: "pw" });
      assert.equal(res.status, 201, await res.clone().text());
      ids.push((await res.json()).id);
    }
    const again = await board.post({ drawing: sample("quick.qcs"), title: "Quick, again", password: "pw" }, { id: ids[0] });
    assert.equal(again.status, 201, await again.clone().text());
  } finally {
    await board.stop(quickly);
  }
  // ...then posted again through the store, a few hundred times.
  const grown = spawnSync(process.env.QC_MAKE_BOARD, [source, "300"], { encoding: "utf8", timeout: 60000 });
  assert.equal(grown.status, 0, grown.stderr);
});

after(() => cleanUp(work));

test("migrate follows the command-line conventions and names what is wrong", () => {
  const help = migrate(["--help"]);
  assert.equal(help.status, 0);
  assert.match(help.stdout, /^Usage: quillcast-board migrate --from sqlite:DIR --to postgresql:/);
  for (const [args, message] of [
    [[], /--from sqlite:DIR is needed/],
    [["--from", `sqlite:${source}`], /--to is needed/],
    [["--from", `sqlite:${source}`, "--to", "mysql://db"], /--to: expected postgresql:\/\/\.\.\. or sqlite:DIR, got "mysql:\/\/db"/],
    [["--from", `sqlite:${source}`, "--to", `sqlite:${source}`], /--from and --to name the same board/],
    [["--from", `sqlite:${source}`, "--to", "sqlite:x", "--batch-rows", "0"], /--batch-rows: expected a number from 1/],
    [["--from", `sqlite:${source}`, "--to", "sqlite:x", "--fast"], /unknown option --fast/],
  ]) {
    const r = migrate(args);
    assert.equal(r.status, 2, `${args.join(" ")}: ${r.stderr}`);
    assert.match(r.stderr, message);
  }
  const missing = migrate(["--from", `sqlite:${join(work, "nothing")}`, "--to", `sqlite:${join(work, "to")}`]);
  assert.equal(missing.status, 1);
  assert.match(missing.stderr, /--from: no board in .*nothing \(.*nothing\/board\.sqlite3 is missing\)/);
  assert.equal(spawnSync("test", ["-e", join(work, "nothing")]).status, 1, "the missing board was made");
  mkdirSync(join(work, "junk"));
  writeFileSync(join(work, "junk", "board.sqlite3"), "not a database at all, and longer than its header");
  const junk = migrate(["--from", `sqlite:${join(work, "junk")}`, "--to", `sqlite:${join(work, "to")}`]);
  assert.equal(junk.status, 1);
  assert.match(junk.stderr, /--from: .*junk\/board\.sqlite3 is not a board we can read \(file is not a database\)/);
  const away = migrate(["--from", `sqlite:${source}`, "--to", "postgresql://someone:secret@127.0.0.1:1/board"]);
  assert.equal(away.status, 1);
  assert.match(away.stderr, /--to postgresql:\/\/someone:\*\*\*@127\.0\.0\.1:1\/board: /);
  assert.doesNotMatch(away.stderr, /secret/);
});

test("a copy killed at any moment is finished by the same command, and a board is moved into nothing else", async () => {
  const target = newTarget("killed");
  const args = ["--from", `sqlite:${source}`, "--to", target, "--batch-rows", "1"];
  // Killed as soon as one table is done, so in the middle of the next one's
  // batches: first the versions', then (run again) the jobs'.
  for (const done of [/copying posts: (\d+)\/\1 rows/, /copying versions: (\d+)\/\1 rows/]) {
    const proc = spawn(program, ["migrate", ...args], { stdio: ["ignore", "ignore", "pipe"] });
    const exited = new Promise((resolve) => proc.on("exit", (code, signal) => resolve({ code, signal })));
    let log = "";
    await new Promise((resolve, reject) => {
      const timer = setTimeout(() => reject(new Error(`migrate never got there: ${log}`)), 30000);
      proc.stderr.on("data", (d) => {
        log += d;
        if (done.test(log)) {
          clearTimeout(timer);
          proc.kill("SIGKILL");
          resolve();
        }
      });
    });
    assert.deepEqual(await exited, { code: null, signal: "SIGKILL" }, `migrate ended before it was killed: ${log}`);
  }
  const done = migrate(args.slice(0, 4));
  assert.equal(done.status, 0, done.stdout + done.stderr);
  assert.match(done.stderr, /went on with the copy an earlier run had begun/);
  assert.match(done.stdout, /holds the same board as sqlite:/);
  assert.doesNotMatch(done.stdout, /DIFFERS/);
  // It went on: fewer rows copied than the board holds.
  const total = [...done.stdout.matchAll(/^[a-z_]+ +(\d+) +\d+ /gm)].reduce((n, m) => n + Number(m[1]), 0);
  const copied = Number(/copied (\d+) rows/.exec(done.stdout)[1]);
  assert.ok(copied > 0 && copied < total - 500, `${copied} of ${total} copied by the last run`);

  // Another board into the same target: refused, and the copy still whole.
  const other = join(work, "other");
  const board = await new Board(other, ["--workers", "0"]).start();
  assert.equal((await board.post({ drawing: sample("quick.qcs"), title: "Elsewhere", artist: "Bob" })).status, 201);
  await board.stop(quickly);
  const refused = migrate(["--from", `sqlite:${other}`, "--to", target]);
  assert.equal(refused.status, 1);
  assert.match(refused.stderr, /--to .*: the target holds the copy of another board \(from sqlite:.*board, begun /);
  assert.equal(migrate(args.slice(0, 4)).status, 0);
});

// Every page a visitor can reach from the board's front page, by following
// its links: the board's pages (cursor by cursor), posts, versions, artists,
// the feed, oEmbed, media and drawings.
function linksIn(body) {
  const text = body.toString("latin1");
  const found = new Set();
  for (const m of text.matchAll(/(?:href|src|content)="(\/[^"]*)"/g)) found.add(m[1]);
  for (const m of text.matchAll(/http:\/\/board\.test(\/[^"'<>\s\\]*)/g)) found.add(m[1]);
  return [...found]
    .map((u) => u.replaceAll("&amp;", "&").replace(/#.*$/, ""))
    .filter((u) => u && !/^\/(_board|studio|player|mod|post$|favicon)|\.exe$/.test(u));
}

// Each answer is compared whole: status, every header but Date, and the
// body byte for byte. Nothing is masked: both boards get the same visitor
// cookie, and the CSRF token in a form is made from it and the board's key,
// which the move kept.
async function fetchBoth(oldBoard, newBoard, path, cookie) {
  const headers = { cookie };
  const [a, b] = await Promise.all([oldBoard.get(path, { headers }), newBoard.get(path, { headers })]);
  // Every header but the date of the answer.
  const heads = (r) => [...r.headers].filter(([name]) => name !== "date").map(([k, v]) => `${k}: ${v}`).join("\n");
  return [
    { status: a.status, type: a.headers.get("content-type"), heads: heads(a), body: Buffer.from(await a.arrayBuffer()) },
    { status: b.status, type: b.headers.get("content-type"), heads: heads(b), body: Buffer.from(await b.arrayBuffer()) },
  ];
}

// Follows the links from `start` that `follow` takes, comparing each answer
// of both boards; returns how many of each kind of path were compared.
async function crawl(oldBoard, newBoard, start, cookie, follow) {
  const seen = new Set(start);
  const queue = [...seen];
  const kinds = {};
  while (queue.length) {
    const batch = queue.splice(0, 8);
    await Promise.all(
      batch.map(async (path) => {
        const [a, b] = await fetchBoth(oldBoard, newBoard, path, cookie);
        assert.equal(b.status, a.status, path);
        assert.equal(b.heads, a.heads, path);
        assert.ok(a.body.equals(b.body), `${path} differs`);
        assert.ok(a.status === 200, `${path}: ${a.status}`);
        const kind = path.split(/[/?]/)[1] + (path.includes("/v/") ? "/v" : "") + (path.includes("?before") ? "?before" : "");
        kinds[kind] = (kinds[kind] ?? 0) + 1;
        if (/^(text\/html|application\/(atom\+xml|json))/.test(a.type ?? ""))
          for (const link of linksIn(a.body)) if (!seen.has(link) && follow(link)) seen.add(link), queue.push(link);
      }),
    );
  }
  return kinds;
}

test("the moved board gives the same pages, byte for byte, as the old one", async (t) => {
  const target = newTarget("moved");
  const started = Date.now();
  const moved = migrate(["--from", `sqlite:${source}`, "--to", target, "--quiet"]);
  assert.equal(moved.status, 0, moved.stdout + moved.stderr);
  t.diagnostic(`migrate into ${pgUri ? "PostgreSQL" : "SQLite"}: ${(Date.now() - started) / 1000} s in all; ${moved.stdout.trim().split("\n").pop()}`);

  const oldBoard = await new Board(source, serveArgs(`sqlite:${source}`)).start();
  const newBoard = await new Board(pgUri ? join(work, "unused") : target.slice(7), serveArgs(target)).start();
  try {
    // A visitor: everything reachable. A drawing's downloads are its stored
    // bytes (compared as media) and the engine's conversion of them (an
    // engine process each): a few dozen stand for the rest.
    const csrf = "qc_csrf=0123456789abcdef0123456789abcdef";
    let downloads = 0;
    const kinds = await crawl(oldBoard, newBoard, ["/", "/feed.atom"], csrf, (link) => !/\/drawing\.q/.test(link) || downloads++ < 30);
    t.diagnostic(`a visitor's answers compared: ${JSON.stringify(kinds)}`);
    // Every visible post, every later version, each artist, the cursor
    // pages, oEmbed and media were among them.
    assert.ok(kinds.p >= 280, JSON.stringify(kinds));
    assert.ok(kinds["p/v"] >= 110, JSON.stringify(kinds));
    assert.ok(kinds.a >= 6 && kinds["?before"] >= 10 && kinds["a?before"] >= 6, JSON.stringify(kinds));
    assert.ok(kinds.oembed >= 280 && kinds.media >= 50, JSON.stringify(kinds));

    // The moderator whose session was moved: the moderation page (reports,
    // bans, the audit log), the board, and the posts with their hidden
    // comments and moderation forms (hidden posts reached from the reports).
    const session = `${csrf}; qc_session=${"k".repeat(64)}`;
    const mod = await crawl(oldBoard, newBoard, ["/mod/", "/"], session, (link) => /^\/(\?before=\d+|p\/[a-z0-9]+)?$/.test(link));
    t.diagnostic(`a moderator's answers compared: ${JSON.stringify(mod)}`);
    assert.ok(mod.mod === 1 && mod.p > kinds.p && mod["?before"] >= 10, JSON.stringify(mod));
  } finally {
    await Promise.all([oldBoard.stop(quickly), newBoard.stop(quickly)]);
  }
});
