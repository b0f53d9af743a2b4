// The page plays a friend through a relay's room, in headless Chromium
// driven by playwright-core: the page opens a room and the desktop's replay
// runner joins it by the code the page shows, then the runner opens one and
// the page joins. Each time both players' keys go through, the runner's
// close ends both games, the page says why, and the page's trace and
// recording are the runner's. Two pages meet through their panels, and the
// one left says that its friend left. A code of no room, a code that cannot
// be one and a relay that cannot be reached are told in the page; ESC gives
// up waiting for a friend and the page comes back.
//
//   node online_test.js URL RELAY REPLAY DATA WORK
//
// URL is the page as the relay serves it, RELAY the relay's HOST:PORT,
// REPLAY the desktop's replay runner, DATA its data folder and WORK a
// folder for the runner's files. Every wait is bounded and ends as soon as
// what it waits for has happened.
"use strict";
const { spawn } = require("child_process");
const fs = require("fs");
const path = require("path");
const { runInChromium } = require("./chromium_run");

const [url, relay, replay, dataFolder, work] = process.argv.slice(2);

// The runner's script as the guest: the right player's keys, typed on
// Player1's (X steps toward the host), then the close.
const kGuestScript = `12200 down X
12500 up X
12600 tap Z
12700 tap Z
15000 close
`;
// As the host: Space starts the match, Player1 makes a ball, then the close.
const kHostScript = `3100 down SPACE
3200 up SPACE
12300 tap Z
12400 tap Z
12500 tap Z
12600 tap Z
15000 close
`;

// The replay runner playing online; `done` settles with its status.
function startRunner(name, options, script) {
  const scriptFile = path.join(work, `${name}.txt`);
  fs.writeFileSync(scriptFile, script);
  const runner = { trace: path.join(work, `${name}.trace`), record: path.join(work, `${name}.rec`), stderr: "" };
  runner.process = spawn(replay, ["--data", dataFolder, "--trace", runner.trace, "--record", runner.record,
                                  ...options, scriptFile]);
  runner.process.stderr.on("data", (chunk) => { runner.stderr += chunk; });
  runner.done = new Promise((resolve) => runner.process.on("exit", (status) => resolve(status)));
  return runner;
}

// Settles with the promise, or with `late` after `ms`.
const within = (promise, ms, late) =>
  Promise.race([promise, new Promise((resolve) => setTimeout(() => resolve(late), ms))]);

async function waitFor(what, ms) {
  for (const end = Date.now() + ms; Date.now() < end; await new Promise((r) => setTimeout(r, 50))) {
    const value = await what();
    if (value) return value;
  }
  return null;
}

// The page's session so far, as vuro_save_session writes it: the recording
// and the trace.
const pageSession = (page) => page.evaluate(() => {
  Module._vuro_save_session();
  return { record: FS.readFile("/saved-session.txt", { encoding: "utf8" }),
           trace: FS.readFile("/saved-trace.jsonl", { encoding: "utf8" }) };
});

// The page's game millisecond: its recording so far ends a millisecond after it.
async function pageGameMs(page) {
  const last = (await pageSession(page)).record.trim().split("\n").pop();
  return Number(last.split(" ")[0]) - 1;
}

async function untilPageGameMs(page, ms) {
  return waitFor(async () => (await pageGameMs(page)) >= ms, ms + 20000);
}

async function tapKey(page, key, holdMs) {
  await page.keyboard.down(key);
  await page.waitForTimeout(holdMs);
  await page.keyboard.up(key);
}

const withoutComments = (text) => text.split("\n").filter((line) => !line.startsWith("#")).join("\n");

// Both games ended on the runner's close, the page saying so; the page's
// trace and recording are the runner's, and hold both players' keys.
async function sameSession(page, runner, what, check, pageKey, runnerKey) {
  const status = await within(runner.done, 40000, "still running");
  check(status === 0, `${what}: the runner ends with status 0 (${status})`);
  check(/the online session ended: the game was closed/.test(runner.stderr),
        `${what}: the runner tells its close (${runner.stderr.trim().split("\n").pop()})`);
  await page.waitForSelector("#end:not([hidden])", { timeout: 20000 }).catch(() => {});
  const endText = await page.textContent("#end-text").catch(() => "");
  check(endText === "Your friend closed the game.", `${what}: the page says why it ended (${endText})`);
  const saved = await pageSession(page);
  const trace = fs.readFileSync(runner.trace, "utf8");
  check(saved.trace === trace && /"ev":"round"/.test(trace) && /"why":"close"/.test(trace),
        `${what}: the page's trace is the runner's, a round and the close in it ` +
        `(${saved.trace.length} and ${trace.length} bytes)`);
  const record = withoutComments(saved.record);
  check(record === withoutComments(fs.readFileSync(runner.record, "utf8")),
        `${what}: the page's recording is the runner's`);
  check(new RegExp(` ${pageKey}$`, "m").test(record) && new RegExp(` ${runnerKey}$`, "m").test(record),
        `${what}: both players' keys are in it ('${pageKey}' from the page, '${runnerKey}' from the runner)`);
}

// The page opens a room, its player starts the match with Space and walks;
// the runner joins with the code the page shows and closes at last.
async function pageHosts(page, check) {
  await page.goto(url + "?room=new&trace");
  const code = await waitFor(() => page.textContent("#room-code"), 20000);
  check(/^[2-9A-Z]{4}-[2-9A-Z]{4}-[2-9A-Z]{2}$/.test(code || ""), `the page shows its room's code (${code})`);
  check(await page.isVisible("text=Waiting for your friend…"), "and waits for the friend");
  if (!code) return;
  const runner = startRunner("guest", ["--join", code, "--relay", relay], kGuestScript);
  try {
    await page.waitForSelector("#online-line:not([hidden])", { timeout: 20000 }).catch(() => {});
    const line = await page.textContent("#online-line");
    check(/you play Player1.*you choose the opponent/.test(line), `the page says who plays which player (${line})`);
    check(await untilPageGameMs(page, 3300), "the page's game runs");
    await tapKey(page, "Space", 200);
    check(await untilPageGameMs(page, 12400), "the page's game reaches the round");
    await tapKey(page, "KeyC", 300);
    await tapKey(page, "KeyZ", 60);
    await sameSession(page, runner, "the page hosting", check, "down C", "down PERIOD");
  } finally {
    runner.process.kill("SIGKILL");
  }
}

// The runner opens a room and starts the match; the page joins by the code
// it says and walks toward it, on Player1's keys as the right player.
async function runnerHosts(page, check) {
  const runner = startRunner("host", ["--host", "--relay", relay], kHostScript);
  try {
    const code = await waitFor(() => (runner.stderr.match(/^room: (\S+)$/m) || [])[1], 20000);
    check(code !== null, `the runner says its room's code (${code})`);
    if (!code) return;
    await page.goto(url + "?room=" + code + "&trace");
    await page.waitForSelector("#online-line:not([hidden])", { timeout: 20000 }).catch(() => {});
    const line = await page.textContent("#online-line");
    check(/you play the right player.*your friend chooses the opponent/.test(line),
          `the joining page says who plays which player (${line})`);
    check(await untilPageGameMs(page, 12300), "the page's game reaches the round");
    await tapKey(page, "KeyX", 300);
    await sameSession(page, runner, "the runner hosting", check, "down PERIOD", "tap Z");
  } finally {
    runner.process.kill("SIGKILL");
  }
}

// Two pages: one makes a room with its panel's button, the other joins
// with the code typed into its panel (in lower case, with a space); both
// play, and when the second page goes the first says that the friend left.
async function pageMeetsPage(browser, check) {
  const host = await browser.newPage();
  const guest = await browser.newPage();
  try {
    await host.goto(url);
    await host.click("#play-friend");
    await host.click("#make-room");
    const code = await waitFor(() => host.textContent("#room-code"), 20000);
    await guest.goto(url);
    await guest.click("#play-friend");
    await guest.keyboard.type((code || "").toLowerCase().replace("-", " "));
    await guest.keyboard.press("Enter");
    const playing = await Promise.all([host, guest].map((page) =>
      page.waitForSelector("#online-line:not([hidden])", { timeout: 20000 }).then(() => true, () => false)));
    check(playing.every((started) => started), `a page joins another's room with the code typed in (${code})`);
    await guest.close();
    await host.waitForSelector("#end:not([hidden])", { timeout: 20000 }).catch(() => {});
    const endText = await host.textContent("#end-text").catch(() => "");
    check(endText === "Your friend left.", `the page whose friend's page went says so (${endText})`);
  } finally {
    await host.close();
    if (!guest.isClosed()) await guest.close();
  }
}

// What the page says when there is no game to be had.
const kNoGame = [
  ["?room=ABCD-EFGH-JK", "No such room: check the code with your friend."],
  ["?room=hello", "'hello' is no room's code: a code is ten letters and digits, as 7K3M-Q9XF-R2."],
  // Chromium refuses the discard port at once.
  ["?room=new&relay=127.0.0.1:9", "The relay could not be reached."],
];

async function noGame(page, check) {
  for (const [query, expected] of kNoGame) {
    await page.goto(url + query);
    // The panel's words once it offers to go back, read in one go.
    const said = await waitFor(() => page.evaluate(() =>
      !document.getElementById("finding-back").hidden && document.getElementById("finding-what").textContent), 20000);
    check(said === expected, `${query} shows why there is no game (${said})`);
  }
}

// ESC while waiting for a friend gives up: the page comes back as it was.
async function givenUp(page, check) {
  await page.goto(url + "?room=new");
  const code = await waitFor(() => page.textContent("#room-code"), 20000);
  await page.keyboard.press("Escape");
  await page.waitForURL((address) => !address.search.includes("room"), { timeout: 10000 }).catch(() => {});
  check(code && !page.url().includes("room") && (await page.isVisible("#play-friend")),
        `ESC gives up waiting and the page comes back (${page.url()})`);
}

runInChromium(async (browser, check) => {
  const page = browser.pages()[0] || (await browser.newPage());
  await pageHosts(page, check);
  await runnerHosts(page, check);
  await noGame(page, check);
  await givenUp(page, check);
  await pageMeetsPage(browser, check);
});
