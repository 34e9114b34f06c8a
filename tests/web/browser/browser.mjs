// What the browser end-to-end test and the web bench share: serving the built page on loopback,
// starting headless Chromium and speaking its DevTools protocol, the page's test hooks, taps as
// touch events, and PNG pictures (node's zlib only, so the one npm package stays the only one).
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import zlib from 'node:zlib';

export const here = path.dirname(fileURLToPath(import.meta.url));
export const sourceDir = path.resolve(here, '../../..');

// A phone held in landscape.
export const VIEWPORT = { width: 844, height: 390 };

// The exit code CTest reads as "skipped" (SKIP_RETURN_CODE in cmake/web_page_tests.cmake).
export const SKIP = 77;

const CHROMIUM = process.env.TOUCHDOWN_CHROMIUM || '/usr/bin/chromium';

// What is missing for a browser run, or null: Chromium, the npm package, the built page.
export function missingForBrowser(pageDir) {
  if (!fs.existsSync(CHROMIUM)) return `no Chromium at ${CHROMIUM} (scripts/install-deps --web)`;
  if (!fs.existsSync(path.join(here, 'node_modules', 'chrome-remote-interface')))
    return `no node_modules in ${here} (scripts/install-deps --web runs npm ci there)`;
  if (!fs.existsSync(path.join(pageDir, 'index.html')) || !wasmFile(pageDir))
    return `no page in ${pageDir} (build the web preset: cmake --preset web && cmake --build --preset web)`;
  return null;
}

// Where the web preset puts the page, and the page's WebAssembly file in it.
export const defaultPageDir = path.join(sourceDir, 'build/web/page');
export function wasmFile(pageDir) {
  if (!fs.existsSync(pageDir)) return null;
  const name = fs.readdirSync(pageDir).find((f) => f.endsWith('.wasm'));
  return name ? path.join(pageDir, name) : null;
}

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript',
  '.mjs': 'text/javascript',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.png': 'image/png',
  '.ico': 'image/x-icon',
  '.css': 'text/css',
  '.json': 'application/json',
};

// Serves the files under root on 127.0.0.1 at a free port; nothing outside root is reachable.
export async function serve(root) {
  const base = path.resolve(root);
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, 'http://127.0.0.1');
    let file = path.resolve(base, '.' + decodeURIComponent(url.pathname));
    if (file !== base && !file.startsWith(base + path.sep)) {
      res.writeHead(403).end();
      return;
    }
    if (fs.existsSync(file) && fs.statSync(file).isDirectory()) file = path.join(file, 'index.html');
    fs.readFile(file, (err, body) => {
      if (err) {
        res.writeHead(404).end();
        return;
      }
      res.writeHead(200, {
        'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream',
        'Cache-Control': 'no-store',
      });
      res.end(body);
    });
  });
  await new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(0, '127.0.0.1', resolve);
  });
  return { url: `http://127.0.0.1:${server.address().port}/`, close: () => new Promise((r) => server.close(r)) };
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Starts headless Chromium on the software renderer with DevTools on a loopback port it picks
// itself (read back from DevToolsActivePort), in a fresh profile, and attaches to its page.
export async function launch(extraArgs = []) {
  const { default: CDP } = await import('chrome-remote-interface');
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'td-chromium-'));
  const args = [
    '--headless=new',
    '--disable-gpu',
    '--use-angle=swiftshader',
    '--enable-unsafe-swiftshader',
    '--remote-debugging-port=0',
    '--remote-debugging-address=127.0.0.1',
    `--user-data-dir=${profile}`,
    `--window-size=${VIEWPORT.width},${VIEWPORT.height}`,
    '--no-first-run',
    '--no-default-browser-check',
    '--disable-extensions',
    '--disable-sync',
    '--disable-background-networking',
    '--disable-component-update',
    '--mute-audio',
    // Frames keep coming while the page is not in front (the test hides it on purpose).
    '--disable-background-timer-throttling',
    '--disable-renderer-backgrounding',
    '--disable-backgrounding-occluded-windows',
  ];
  // Chromium refuses to start as root inside its own sandbox.
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  args.push(...extraArgs, 'about:blank');
  const child = spawn(CHROMIUM, args, { stdio: ['ignore', 'ignore', 'pipe'], detached: true });
  let stderr = '';
  child.stderr.on('data', (d) => {
    stderr = (stderr + d).slice(-4000);
  });
  let exited = null;
  child.on('exit', (code, signal) => {
    exited = signal || code;
  });
  const portFile = path.join(profile, 'DevToolsActivePort');
  let port = null;
  for (let i = 0; i < 300 && port === null; ++i) {
    if (exited !== null) throw new Error(`Chromium exited (${exited}) before DevTools started:\n${stderr}`);
    if (fs.existsSync(portFile)) {
      const first = fs.readFileSync(portFile, 'utf8').split('\n')[0];
      if (/^\d+$/.test(first)) port = Number(first);
    }
    if (port === null) await sleep(50);
  }
  if (port === null) {
    stop(child, profile);
    throw new Error(`Chromium wrote no DevToolsActivePort in 15 s:\n${stderr}`);
  }
  const targets = await CDP.List({ host: '127.0.0.1', port });
  const page = targets.find((t) => t.type === 'page');
  const client = await CDP({ host: '127.0.0.1', port, target: page });
  const { Page, Runtime, Emulation } = client;
  await Page.enable();
  await Runtime.enable();
  await Emulation.setDeviceMetricsOverride({
    ...VIEWPORT,
    deviceScaleFactor: 1,
    mobile: true,
    screenOrientation: { type: 'landscapePrimary', angle: 90 },
  });
  await Emulation.setTouchEmulationEnabled({ enabled: true, maxTouchPoints: 10 });
  const browser = {
    CDP,
    client,
    port,
    profile,
    close: async () => {
      try {
        await client.close();
      } catch {}
      stop(child, profile);
    },
  };
  return browser;
}

function stop(child, profile) {
  try {
    process.kill(-child.pid, 'SIGKILL');
  } catch {}
  fs.rmSync(profile, { recursive: true, force: true, maxRetries: 5 });
}

// Evaluates an expression in the page and returns its value (undefined while it does not exist).
export async function evaluate(client, expression) {
  let reply;
  try {
    reply = await client.Runtime.evaluate({ expression, returnByValue: true });
  } catch (e) {
    // The page is between two documents (a reload or navigation under way).
    if (/navigated or closed|Cannot find context|Execution context was destroyed/.test(e.message)) return undefined;
    throw e;
  }
  const { result, exceptionDetails } = reply;
  if (exceptionDetails) return undefined;
  return result.value;
}

// The page's test hooks. A hook that is not there yet (the runtime still loading) reads as
// undefined; a hook that answers something outside the agreed shape throws.
export async function status(client) {
  const text = await evaluate(client, 'typeof touchdownStatus === "function" ? touchdownStatus() : undefined');
  if (text === undefined) return undefined;
  const value = JSON.parse(text);
  for (const [key, type] of Object.entries({ ready: 'boolean', scene: 'string', paused: 'boolean',
                                              storage: 'string', webgl2: 'boolean', frames: 'number' }))
    if (typeof value[key] !== type) throw new Error(`touchdownStatus(): "${key}" should be a ${type}, got ${text}`);
  if (!['ok', 'unavailable', 'failed'].includes(value.storage))
    throw new Error(`touchdownStatus(): storage should be ok, unavailable or failed, got ${text}`);
  return value;
}

export async function rect(client, objectPath) {
  const text = await evaluate(client, `touchdownRect(${JSON.stringify(objectPath)})`);
  if (text === null || text === undefined) return null;
  const r = typeof text === 'string' ? JSON.parse(text) : text;
  if (r === null) return null;
  for (const key of ['x', 'y', 'w', 'h'])
    if (typeof r[key] !== 'number' || !Number.isFinite(r[key]))
      throw new Error(`touchdownRect(${objectPath}): "${key}" should be a number, got ${JSON.stringify(text)}`);
  return r;
}

export async function shown(client, objectPath) {
  const value = await evaluate(client, `touchdownShown(${JSON.stringify(objectPath)})`);
  if (typeof value !== 'boolean') throw new Error(`touchdownShown(${objectPath}) should be a bool, got ${JSON.stringify(value)}`);
  return value;
}

export async function storeGet(client, key) {
  const value = await evaluate(client, `touchdownStoreGet(${JSON.stringify(key)})`);
  if (typeof value !== 'string') throw new Error(`touchdownStoreGet(${key}) should be a string, got ${JSON.stringify(value)}`);
  return value;
}

// Polls check() until it gives a truthy value; past the time limit it fails naming what it
// waited for and what it saw last. The limit only stops a hung run: it measures nothing.
export async function waitFor(what, check, { seconds = 60, seen = () => undefined } = {}) {
  const end = Date.now() + seconds * 1000;
  for (;;) {
    const value = await check();
    if (value) return value;
    if (Date.now() > end) {
      let last;
      try {
        last = JSON.stringify(await seen());
      } catch (e) {
        last = `(${e.message})`;
      }
      throw new Error(`expected ${what} within ${seconds} s; last seen: ${last}`);
    }
    await sleep(25);
  }
}

// The status of a page that must be the game's: a page without the hook fails, naming what the
// browser shows instead.
export async function gameStatus(client) {
  const s = await status(client);
  if (s === undefined) {
    const href = await evaluate(client, 'location.href');
    throw new Error(`expected the game's page with touchdownStatus(), the browser shows ${href ?? 'no page'}`);
  }
  return s;
}

// Waits until the page has drawn `count` more frames.
export async function frames(client, count) {
  const start = (await gameStatus(client)).frames;
  // Software rendering on a busy machine may draw only a few frames a second.
  await waitFor(`${count} more frames after frame ${start}`, async () => (await gameStatus(client)).frames >= start + count, {
    seconds: 30 + count / 4,
    seen: () => status(client),
  });
}

const touchPoint = (x, y, id) => ({ x, y, id, radiusX: 4, radiusY: 4, force: 1 });

// A finger down at the centre of the object's on-screen rectangle, held for a few drawn frames
// (the game reads touches once a frame), then lifted. `resting` are fingers already down that
// stay down throughout (each event lists every finger on the screen).
export async function tapObject(client, objectPath, { finger = 1, resting = [] } = {}) {
  const r = await rect(client, objectPath);
  if (!r) throw new Error(`expected an on-screen rectangle for ${objectPath} to tap, got null`);
  const point = touchPoint(r.x + r.w / 2, r.y + r.h / 2, finger);
  await client.Input.dispatchTouchEvent({ type: 'touchStart', touchPoints: [...resting, point] });
  await frames(client, 3);
  await client.Input.dispatchTouchEvent({ type: 'touchEnd', touchPoints: resting });
  await frames(client, 3);
  return r;
}

// A finger put down at (x, y) in CSS pixels and left there; lift() takes it off.
export async function restFinger(client, x, y, id) {
  const point = touchPoint(x, y, id);
  await client.Input.dispatchTouchEvent({ type: 'touchStart', touchPoints: [point] });
  await frames(client, 3);
  return {
    point,
    lift: async () => {
      await client.Input.dispatchTouchEvent({ type: 'touchEnd', touchPoints: [] });
      await frames(client, 3);
    },
  };
}

// --- PNG, 8 bits per channel, read into and written from RGBA ---

const CRC_TABLE = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});

function crc32(buffers) {
  let c = 0xffffffff;
  for (const b of buffers) for (const byte of b) c = CRC_TABLE[(c ^ byte) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

const SIGNATURE = Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]);
const CHANNELS = { 0: 1, 2: 3, 4: 2, 6: 4 };

export function decodePng(buffer, name = 'PNG') {
  if (buffer.length < 8 || !buffer.subarray(0, 8).equals(SIGNATURE)) throw new Error(`${name}: not a PNG file`);
  let offset = 8;
  let header = null;
  const data = [];
  while (offset + 8 <= buffer.length) {
    const length = buffer.readUInt32BE(offset);
    const type = buffer.toString('latin1', offset + 4, offset + 8);
    const body = buffer.subarray(offset + 8, offset + 8 + length);
    if (type === 'IHDR')
      header = { width: body.readUInt32BE(0), height: body.readUInt32BE(4), depth: body[8], color: body[9], interlace: body[12] };
    else if (type === 'IDAT') data.push(body);
    else if (type === 'IEND') break;
    offset += 12 + length;
  }
  if (!header) throw new Error(`${name}: no IHDR chunk`);
  const channels = CHANNELS[header.color];
  if (header.depth !== 8 || !channels || header.interlace !== 0)
    throw new Error(`${name}: only 8-bit, non-interlaced grey, RGB and RGBA pictures are read ` +
                    `(depth ${header.depth}, colour type ${header.color}, interlace ${header.interlace})`);
  const raw = zlib.inflateSync(Buffer.concat(data));
  const { width, height } = header;
  const stride = width * channels;
  if (raw.length < height * (stride + 1)) throw new Error(`${name}: image data is cut short`);
  const lines = Buffer.alloc(height * stride);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const source = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    const line = lines.subarray(y * stride, (y + 1) * stride);
    const above = y > 0 ? lines.subarray((y - 1) * stride, y * stride) : null;
    for (let i = 0; i < stride; ++i) {
      const a = i >= channels ? line[i - channels] : 0;
      const b = above ? above[i] : 0;
      const c = above && i >= channels ? above[i - channels] : 0;
      let value = source[i];
      if (filter === 1) value += a;
      else if (filter === 2) value += b;
      else if (filter === 3) value += (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c;
        const pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        value += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      } else if (filter !== 0) throw new Error(`${name}: unknown filter ${filter} on line ${y}`);
      line[i] = value & 0xff;
    }
  }
  const rgba = Buffer.alloc(width * height * 4);
  for (let p = 0; p < width * height; ++p) {
    const s = lines.subarray(p * channels, (p + 1) * channels);
    const grey = channels <= 2;
    rgba[p * 4] = s[0];
    rgba[p * 4 + 1] = grey ? s[0] : s[1];
    rgba[p * 4 + 2] = grey ? s[0] : s[2];
    rgba[p * 4 + 3] = channels === 2 ? s[1] : channels === 4 ? s[3] : 255;
  }
  return { width, height, rgba };
}

export function encodePng({ width, height, rgba }) {
  const raw = Buffer.alloc(height * (width * 4 + 1));
  for (let y = 0; y < height; ++y) rgba.copy(raw, y * (width * 4 + 1) + 1, y * width * 4, (y + 1) * width * 4);
  const chunk = (type, body) => {
    const head = Buffer.alloc(8);
    head.writeUInt32BE(body.length, 0);
    head.write(type, 4, 'latin1');
    const tail = Buffer.alloc(4);
    tail.writeUInt32BE(crc32([head.subarray(4), body]), 0);
    return Buffer.concat([head, body, tail]);
  };
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(width, 0);
  ihdr.writeUInt32BE(height, 4);
  ihdr[8] = 8;
  ihdr[9] = 6;
  return Buffer.concat([SIGNATURE, chunk('IHDR', ihdr), chunk('IDAT', zlib.deflateSync(raw, { level: 9 })),
                        chunk('IEND', Buffer.alloc(0))]);
}

export async function screenshot(client) {
  const { data } = await client.Page.captureScreenshot({ format: 'png' });
  return Buffer.from(data, 'base64');
}
