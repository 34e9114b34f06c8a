// The built page in headless Chromium, played as a phone would: a fresh profile, 844x390 in
// landscape with touch, taps as DevTools touch events at the rectangles the page reports, the
// browser's back button, the page hidden mid-mission, a reload, and one frame against a golden.
//
// usage: node page_test.mjs --page DIR --golden DIR --out DIR
//   TOUCHDOWN_UPDATE_GOLDEN=1 rewrites the golden frame; TOUCHDOWN_WEB_REQUIRED=1 (scripts/test
//   --web, CI) turns a missing browser, package or page into a failure instead of a skip.
import fs from 'node:fs';
import path from 'node:path';

import * as web from './browser.mjs';

const options = {};
for (let i = 2; i + 1 < process.argv.length; i += 2) options[process.argv[i].replace(/^--/, '')] = process.argv[i + 1];
const pageDir = options.page || web.defaultPageDir;
const goldenDir = options.golden || path.join(web.sourceDir, 'tests/golden');
const outDir = options.out || path.join(pageDir, 'golden-out');

const missing = web.missingForBrowser(pageDir);
if (missing) {
  if (process.env.TOUCHDOWN_WEB_REQUIRED === '1') {
    console.log(`web.browser: FAILED: the browser test must run here, but ${missing}`);
    process.exit(1);
  }
  console.log(`web.browser: skipped: ${missing}`);
  process.exit(web.SKIP);
}

// The desktop golden test's tolerance, read from its own source so the two cannot drift apart.
function desktopTolerance() {
  const fixture = path.join(web.sourceDir, 'tests/app/window/frontend_fixture.h');
  const text = fs.readFileSync(fixture, 'utf8');
  const channel = /kChannelTolerance\s*=\s*(\d+)/.exec(text);
  const fraction = /kDifferingFraction\s*=\s*([0-9.]+)/.exec(text);
  if (!channel || !fraction) throw new Error(`no kChannelTolerance / kDifferingFraction in ${fixture}`);
  return { channel: Number(channel[1]), fraction: Number(fraction[1]) };
}

// The paused mission: the scene at rest behind the pause panel. Only the rotor still turns while
// paused, a few dozen pixels, well inside the tolerance.
const GOLDEN = 'web_mission1_paused';
const MISSION = 'Mission 1';

const server = await web.serve(pageDir);
const browser = await web.launch();
const { client } = browser;
const pageErrors = [];
client.Runtime.exceptionThrown(({ exceptionDetails: e }) =>
  pageErrors.push(e.exception?.description || e.text));
client.Runtime.consoleAPICalled(({ type, args }) => {
  if (type === 'error') pageErrors.push(args.map((a) => a.value ?? a.description).join(' '));
});

const seenStatus = () => web.status(client);
const wait = (what, check, seconds = 45) => web.waitFor(what, check, { seconds, seen: seenStatus });

async function waitShown(objectPath, seconds) {
  await wait(`${objectPath} shown`, () => web.shown(client, objectPath), seconds);
}

async function waitHidden(objectPath, seconds) {
  await wait(`${objectPath} hidden`, async () => !(await web.shown(client, objectPath)), seconds);
}

async function waitMenu() {
  const s = await wait('the page ready in the Menu scene', async () => {
    const s = await web.status(client);
    return s && s.ready && s.scene === 'Menu' ? s : null;
  });
  await waitShown('Canvas/Menu/Play');
  return s;
}

async function open(query = '') {
  await client.Page.navigate({ url: server.url + query });
}

// The phone's back button: one step back in the page's history. The page must turn it into the
// game's back key and stay where it is.
async function pressBack() {
  const before = await web.evaluate(client, 'location.href');
  await web.evaluate(client, 'history.back(), 0');
  await web.frames(client, 2);
  const after = await web.evaluate(client, 'location.href');
  if (after !== before) throw new Error(`expected the back button to stay on ${before}, the browser went to ${after}`);
}

// Back until `done`: the menu ignores the back key for 2 s of game time after each press, so a
// press may fall into that window and count for nothing.
async function backUntil(what, done) {
  for (let press = 1; press <= 5; ++press) {
    await pressBack();
    try {
      await web.waitFor(what, done, { seconds: 4, seen: seenStatus });
      return;
    } catch (e) {
      if (press === 5) throw new Error(`after 5 presses of back: ${e.message}`);
    }
  }
}

async function visibility() {
  return web.evaluate(client, 'document.visibilityState + (document.hasFocus() ? " focused" : " unfocused")');
}

// Another tab in front: this page loses focus and is hidden, as when a phone user switches apps.
async function hidePage() {
  const { targetId } = await client.Target.createTarget({ url: 'about:blank' });
  await wait('the page hidden behind a second tab', async () => (await visibility()) === 'hidden unfocused', 15);
  await client.Target.closeTarget({ targetId });
  await client.Page.bringToFront();
  await wait('the page visible again', async () => (await visibility()).startsWith('visible'), 15);
}

function compareWithGolden(actualPng) {
  const goldenFile = path.join(goldenDir, `${GOLDEN}.png`);
  if (process.env.TOUCHDOWN_UPDATE_GOLDEN === '1') {
    fs.writeFileSync(goldenFile, web.encodePng(web.decodePng(actualPng, 'screenshot')));
    return `golden rewritten: ${goldenFile}`;
  }
  if (!fs.existsSync(goldenFile)) throw new Error(`expected a golden frame ${goldenFile} (run with TOUCHDOWN_UPDATE_GOLDEN=1)`);
  const expected = web.decodePng(fs.readFileSync(goldenFile), goldenFile);
  const actual = web.decodePng(actualPng, 'screenshot');
  const tolerance = desktopTolerance();
  const writeOut = (diff) => {
    fs.mkdirSync(outDir, { recursive: true });
    fs.writeFileSync(path.join(outDir, `${GOLDEN}.actual.png`), actualPng);
    if (diff) fs.writeFileSync(path.join(outDir, `${GOLDEN}.diff.png`), web.encodePng(diff));
  };
  if (expected.width !== actual.width || expected.height !== actual.height) {
    writeOut(null);
    throw new Error(`expected a ${expected.width}x${expected.height} frame like ${goldenFile}, ` +
                    `got ${actual.width}x${actual.height} (written to ${outDir})`);
  }
  const diff = { width: actual.width, height: actual.height, rgba: Buffer.alloc(actual.rgba.length) };
  let differing = 0;
  let largest = 0;
  for (let p = 0; p < actual.rgba.length; p += 4) {
    let delta = 0;
    for (let c = 0; c < 4; ++c) delta = Math.max(delta, Math.abs(expected.rgba[p + c] - actual.rgba[p + c]));
    largest = Math.max(largest, delta);
    if (delta > tolerance.channel) {
      ++differing;
      diff.rgba.set([255, 0, 0, 255], p);
    } else {
      for (let c = 0; c < 3; ++c) diff.rgba[p + c] = (expected.rgba[p + c] >> 2) + 160;
      diff.rgba[p + 3] = 255;
    }
  }
  const allowed = Math.floor(tolerance.fraction * actual.width * actual.height);
  if (differing > allowed) {
    writeOut(diff);
    throw new Error(`expected at most ${allowed} pixels to differ from ${goldenFile} by more than ` +
                    `${tolerance.channel}, ${differing} do (largest channel difference ${largest}); ` +
                    `actual and diff written to ${outDir}`);
  }
  return `${differing} of ${actual.width * actual.height} pixels differ (allowed ${allowed})`;
}

const progress = {};

// One player's visit: each step starts where the one before left the game.
const journey = [
  ['a fresh page starts, draws in WebGL 2 with storage and reaches the menu', async () => {
    await open();
    const s = await waitMenu();
    if (!s.webgl2) throw new Error(`expected webgl2 true, status ${JSON.stringify(s)}`);
    if (s.storage !== 'ok') throw new Error(`expected storage "ok" in a fresh profile, status ${JSON.stringify(s)}`);
    if (s.paused) throw new Error(`expected the menu not paused, status ${JSON.stringify(s)}`);
    return `menu after ${s.frames} frames`;
  }],
  ['a second finger taps Play while the first rests on the sky, and the hangar opens', async () => {
    // Two fingers at once, each the browser's own touch identifier: a page that followed only the
    // first finger would miss the tap.
    const resting = await web.restFinger(client, 12, 12, 7);
    const r = await web.tapObject(client, 'Canvas/Menu/Play', { finger: 8, resting: [resting.point] });
    await resting.lift();
    await waitShown('Store/StorePanel');
    await waitHidden('Canvas/Menu');
    return `tapped at ${Math.round(r.x + r.w / 2)},${Math.round(r.y + r.h / 2)}`;
  }],
  ['back leaves the hangar for the menu, back again opens the quit dialogue', async () => {
    await backUntil('the menu back from the hangar', async () =>
      (await web.shown(client, 'Canvas/Menu')) && !(await web.shown(client, 'Store/StorePanel')));
    await backUntil('the quit dialogue', () => web.shown(client, 'Canvas/Quit/No'));
    const s = await web.status(client);
    if (s.scene !== 'Menu') throw new Error(`expected to stay in the Menu scene, status ${JSON.stringify(s)}`);
  }],
  [`No, Play, the mission button, mission 1 and Start load ${MISSION}`, async () => {
    await web.tapObject(client, 'Canvas/Quit/No');
    await waitShown('Canvas/Menu/Play');
    progress.menuLifeCash = await web.storeGet(client, 'health_Index');
    await web.tapObject(client, 'Canvas/Menu/Play');
    await waitShown('Store/StorePanel/SelectMission');
    await web.tapObject(client, 'Store/StorePanel/SelectMission');
    await waitShown('Canvas/Levels/Missions/Mission1');
    await web.tapObject(client, 'Canvas/Levels/Missions/Mission1');
    await waitShown('Canvas/Levels/Start');
    await web.tapObject(client, 'Canvas/Levels/Start');
    await wait(`the ${MISSION} scene`, async () => (await web.status(client)).scene === MISSION);
    await waitShown('Canvas/GamePlay/PauseButton');
  }],
  ['hidden behind another tab mid-mission, the mission is paused when the page comes back', async () => {
    // Long enough for the opening camera to settle (5 s of game time), so the golden frame below
    // is at rest.
    await web.frames(client, 360);
    const before = await web.status(client);
    if (before.paused) throw new Error(`expected the mission running before the page is hidden, status ${JSON.stringify(before)}`);
    await hidePage();
    await web.frames(client, 30);
    const after = await web.status(client);
    if (!after.paused) throw new Error(`expected paused: true after the page was hidden, status ${JSON.stringify(after)}`);
    await waitShown('Canvas/Pause/Resume');
    await web.frames(client, 60);
    if (!(await web.status(client)).paused) throw new Error('expected the mission to stay paused once back in front');
  }],
  ['the paused mission matches its golden frame', async () => {
    return compareWithGolden(await web.screenshot(client));
  }],
  ['the progress the mission made survives a reload', async () => {
    progress.played = await web.storeGet(client, 'level_played');
    progress.lifeCash = await web.storeGet(client, 'health_Index');
    if (progress.played !== '1') throw new Error(`expected level_played "1" in ${MISSION}, got "${progress.played}"`);
    if (progress.lifeCash === '' || progress.lifeCash === progress.menuLifeCash)
      throw new Error(`expected the entry fee taken from health_Index (${progress.menuLifeCash} in the menu), got "${progress.lifeCash}"`);
    const s = await web.status(client);
    if (s.storage !== 'ok') throw new Error(`expected storage "ok" before the reload, status ${JSON.stringify(s)}`);
    await client.Page.reload({ ignoreCache: true });
    await waitMenu();
    const played = await web.storeGet(client, 'level_played');
    const lifeCash = await web.storeGet(client, 'health_Index');
    if (played !== progress.played || lifeCash !== progress.lifeCash)
      throw new Error(`expected level_played "${progress.played}" and health_Index "${progress.lifeCash}" after the reload, ` +
                      `got "${played}" and "${lifeCash}"`);
    return `level_played ${played}, health_Index ${lifeCash}`;
  }],
];

// Pages that cannot play normally, each in a browser of its own.
const alone = [
  ['without WebGL 2 the page says so instead of showing a blank canvas', async () => {
    const text = await inAnotherBrowser(['--disable-webgl2'], null, async (other) => {
      const s = await web.waitFor('the page to give up on WebGL 2', async () => {
        const s = await web.status(other);
        return s && !s.webgl2 ? s : null;
      }, { seconds: 30, seen: () => web.status(other) });
      if (s.ready) throw new Error(`expected ready: false without WebGL 2, status ${JSON.stringify(s)}`);
      return web.waitFor('a message naming WebGL 2', async () => {
        const text = await shownText(other);
        return /WebGL ?2/.test(text) ? text : null;
      }, { seconds: 30, seen: () => shownText(other) });
    });
    return JSON.stringify(text);
  }],
  ['with IndexedDB refused the game still plays and says its progress will not be kept', async () => {
    const text = await inAnotherBrowser([], 'delete window.indexedDB; Object.defineProperty(window, "indexedDB", { value: undefined });',
                                        async (other) => {
      const s = await web.waitFor('the menu without storage', async () => {
        const s = await web.status(other);
        return s && s.ready && s.scene === 'Menu' ? s : null;
      }, { seconds: 45, seen: () => web.status(other) });
      if (s.storage !== 'unavailable') throw new Error(`expected storage "unavailable", status ${JSON.stringify(s)}`);
      return web.waitFor('a line about the progress', async () => {
        const text = await shownText(other);
        return /progress/i.test(text) ? text : null;
      }, { seconds: 30, seen: () => shownText(other) });
    }, '?scene=1');
    return JSON.stringify(text);
  }],
];

// The text the page shows (hidden elements left out).
const shownText = (c) => web.evaluate(c, 'document.body.innerText.trim()');

// A browser of its own for a page that cannot play normally; `script` runs before the page's own.
async function inAnotherBrowser(extraArgs, script, run, query = '') {
  const other = await web.launch(extraArgs);
  try {
    if (script) await other.client.Page.addScriptToEvaluateOnNewDocument({ source: script });
    await other.client.Page.navigate({ url: server.url + query });
    return await run(other.client);
  } finally {
    await other.close();
  }
}

let failed = 0;
let passed = 0;
let notRun = 0;
async function runSteps(steps, stopAtFailure) {
  for (const [name, run] of steps) {
    if (stopAtFailure && failed) {
      ++notRun;
      continue;
    }
    try {
      const note = await run();
      ++passed;
      console.log(`ok - ${name}${note ? ` (${note})` : ''}`);
    } catch (e) {
      ++failed;
      console.log(`not ok - ${name}: ${e.message}`);
      if (pageErrors.length) console.log(`  the page reported: ${pageErrors.slice(-5).join(' | ')}`);
      pageErrors.length = 0;
    }
  }
}
await runSteps(journey, true);
await runSteps(alone, false);
await browser.close();
await server.close();
console.log(`${passed} passed, ${failed} failed${notRun ? `, ${notRun} not run` : ''}`);
process.exit(failed ? 1 : 0);
