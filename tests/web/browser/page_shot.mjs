// A screenshot of the built page as a phone in landscape shows it (headless Chromium, 844x390).
// usage: node page_shot.mjs [QUERY] [FRAMES] OUT.png
//   QUERY   the page's URL query, e.g. '?scene=2&bot=1' (default: none, the start-up scene)
//   FRAMES  frames drawn after the page is ready before the shot (default 60)
import fs from 'node:fs';

import * as web from './browser.mjs';

const args = process.argv.slice(2);
const out = args.pop();
const query = args[0] || '';
const count = Number(args[1] || 60);
if (!out || !out.endsWith('.png') || !Number.isInteger(count) || count < 0) {
  console.error("usage: node page_shot.mjs [QUERY] [FRAMES] OUT.png   e.g. '?scene=2&bot=1' 600 shot.png");
  process.exit(2);
}
const missing = web.missingForBrowser(web.defaultPageDir);
if (missing) {
  console.error(`page_shot: ${missing}`);
  process.exit(1);
}
const server = await web.serve(web.defaultPageDir);
const browser = await web.launch();
try {
  const { client } = browser;
  await client.Page.navigate({ url: server.url + query });
  await web.waitFor('the page ready', async () => (await web.status(client))?.ready, { seconds: 60 });
  await web.frames(client, count);
  fs.writeFileSync(out, await web.screenshot(client));
  const s = await web.status(client);
  console.log(`page_shot: ${out} (${web.VIEWPORT.width}x${web.VIEWPORT.height}, ${s.scene}, frame ${s.frames})`);
} finally {
  await browser.close();
  await server.close();
}
