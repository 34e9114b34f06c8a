// Speed and size of the browser build, by wall clock on this machine:
//   page ready    navigation to the runtime started with the menu drawn, served on loopback
//   size          the page's WebAssembly (and the rest of the page) raw and gzip-compressed
//   campaign      the bot's whole campaign under node against the native runner
//   flight        mission 1 flown by the bot at 844x390 in headless Chromium's software renderer
//
// usage: node bench/web/web_bench.mjs [--page build/web/page] [--node-runner build/web-node/touchdown.js]
//                                     [--native build/release/touchdown] [--runs 5] [--seconds 5]
// Each part that lacks what it needs says so and is left out.
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';

import * as web from '../../tests/web/browser/browser.mjs';

const options = {};
for (let i = 2; i + 1 < process.argv.length; i += 2) options[process.argv[i].replace(/^--/, '')] = process.argv[i + 1];
const root = web.sourceDir;
const pageDir = path.resolve(options.page || web.defaultPageDir);
const nodeRunner = path.resolve(options['node-runner'] || path.join(root, 'build/web-node/touchdown.js'));
const nativeRunner = path.resolve(options.native || path.join(root, 'build/release/touchdown'));
const runs = Number(options.runs || 5);
const seconds = Number(options.seconds || 5);

const median = (values) => {
  const s = [...values].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};
const mb = (bytes) => (bytes < 1e5 ? `${(bytes / 1e3).toFixed(1)} kB` : `${(bytes / 1e6).toFixed(2)} MB`);
const goal = (ok) => (ok ? 'goal met' : 'GOAL MISSED');
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

function sizes() {
  const wasm = web.wasmFile(pageDir);
  if (!wasm) {
    console.log(`size: no WebAssembly file in ${pageDir} (build the web preset)`);
    return;
  }
  let total = 0;
  let totalGz = 0;
  for (const file of fs.readdirSync(pageDir).sort()) {
    if (!/\.(html|js|wasm|data)$/.test(file)) continue;
    const body = fs.readFileSync(path.join(pageDir, file));
    const gz = zlib.gzipSync(body, { level: 9 }).length;
    total += body.length;
    totalGz += gz;
    const note = file === path.basename(wasm) ? ` (goal < 3 MB gz: ${goal(gz < 3e6)})` : '';
    console.log(`size: ${file.padEnd(18)} ${mb(body.length).padStart(9)} raw, ${mb(gz).padStart(9)} gzip${note}`);
  }
  console.log(`size: the whole page        ${mb(total).padStart(9)} raw, ${mb(totalGz).padStart(9)} gzip`);
}

function campaign() {
  for (const [what, file] of [['native runner', nativeRunner], ['node runner', nodeRunner]])
    if (!fs.existsSync(file)) {
      console.log(`campaign: no ${what} at ${file} (build the release and web-node presets)`);
      return;
    }
  const time = (command, args) => {
    const start = process.hrtime.bigint();
    const run = spawnSync(command, args, { encoding: 'utf8', maxBuffer: 64 << 20 });
    const ms = Number(process.hrtime.bigint() - start) / 1e6;
    if (run.status !== 0) throw new Error(`${command} ${args.join(' ')} exited ${run.status}: ${run.stderr}`);
    return { ms, out: run.stdout };
  };
  const native = [];
  const node = [];
  let same = true;
  // Alternated, so a change in the machine's load falls on both.
  for (let i = 0; i < runs; ++i) {
    const a = time(nativeRunner, ['campaign', '--json']);
    const b = time(process.execPath, [nodeRunner, 'campaign', '--json']);
    native.push(a.ms);
    node.push(b.ms);
    same = same && a.out === b.out;
  }
  const ratio = median(node) / median(native);
  console.log(`campaign: native ${median(native).toFixed(0)} ms, node ${median(node).toFixed(0)} ms ` +
              `(medians of ${runs}): ${ratio.toFixed(2)}x (goal <= 2.5x: ${goal(ratio <= 2.5)}); ` +
              `JSON ${same ? 'byte-identical' : 'DIFFERS'}`);
}

async function status(client) {
  try {
    return await web.status(client);
  } catch {
    return undefined;
  }
}

async function browserParts() {
  const missing = web.missingForBrowser(pageDir);
  if (missing) {
    console.log(`page ready, flight: left out: ${missing}`);
    return;
  }
  const server = await web.serve(pageDir);
  try {
    // Page ready: a fresh browser each run, so nothing compiled is cached from the run before.
    const ready = [];
    for (let i = 0; i < runs; ++i) {
      const browser = await web.launch();
      try {
        const { client } = browser;
        const start = process.hrtime.bigint();
        await client.Page.navigate({ url: `${server.url}?scene=1` });
        for (;;) {
          const s = await status(client);
          if (s && s.ready && s.scene === 'Menu' && s.frames >= 1) break;
          if (Number(process.hrtime.bigint() - start) > 60e9) throw new Error('the menu was not drawn within 60 s');
          await sleep(2);
        }
        ready.push(Number(process.hrtime.bigint() - start) / 1e6);
      } finally {
        await browser.close();
      }
    }
    const readyMs = median(ready);
    console.log(`page ready: ${readyMs.toFixed(0)} ms median of ${runs} fresh browsers ` +
                `(${ready.map((ms) => ms.toFixed(0)).join(', ')} ms; goal < 1 s: ${goal(readyMs < 1000)})`);

    // Flight: the bot flies mission 1; frames drawn over a stretch of wall time. Headless Chromium
    // draws at a 60 Hz display rate; without its frame-rate limit the same run shows the headroom.
    for (const [what, extra] of [['at the display rate', []],
                                 ['without the frame-rate limit', ['--disable-frame-rate-limit', '--disable-gpu-vsync']]]) {
      const browser = await web.launch(extra);
      try {
        const { client } = browser;
        await client.Page.navigate({ url: `${server.url}?scene=2&bot=1` });
        await web.waitFor('mission 1 flying', async () => {
          const s = await status(client);
          return s && s.ready && s.scene === 'Mission 1';
        }, { seconds: 60 });
        await sleep(2000);  // past the scene's first frames
        const a = await web.status(client);
        const t0 = process.hrtime.bigint();
        await sleep(seconds * 1000);
        const b = await web.status(client);
        const wall = Number(process.hrtime.bigint() - t0) / 1e9;
        const fps = (b.frames - a.frames) / wall;
        // 60 frames a second is the display's rate: half a frame short of it over the stretch is noise.
        const met = extra.length ? '' : ` (goal >= 60: ${goal(fps >= 59.5)})`;
        console.log(`flight: mission 1, bot, 844x390, software renderer, ${what}: ${fps.toFixed(1)} frames/s ` +
                    `over ${wall.toFixed(1)} s${met}; in ${b.scene}${b.paused ? ', paused' : ''}`);
      } finally {
        await browser.close();
      }
    }
  } finally {
    await server.close();
  }
}

sizes();
campaign();
await browserParts();
