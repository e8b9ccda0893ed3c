// What the page says in Chromium where its engine cannot start: opened from disk, and with one
// of its files missing (a page without shared memory starts on the direct path:
// direct_path.test.mjs). Each time one sentence of the
// engine's in the error report's box, with its full stop, and again at the next action rather
// than nothing.
import assert from 'node:assert/strict';
import {cpSync, rmSync, writeFileSync} from 'node:fs';
import {join} from 'node:path';
import {after, before, test} from 'node:test';

import {answerMessageBox, clickBox, fixtureFolder, launch, pageModule, serve,
  site} from './harness.mjs';

let engine;
let context;
let fixtures;
const servers = [];

before(async () => {
  engine = await pageModule();
  context = await launch();
  fixtures = fixtureFolder();
});

after(async () => {
  await context?.close();
  for (const server of servers) server.stop();
  fixtures?.remove();
});

async function served(folder) {
  const server = await serve(folder);
  servers.push(server);
  return server;
}

// A copy of the site as a host may serve it: without one of its files, and with the headers
// given (none, for a host that sends none).
function siteCopy(name, {missing, headers}) {
  const copy = join(fixtures.path, name);
  cpSync(site, copy, {recursive: true});
  rmSync(join(copy, missing));
  if (headers) writeFileSync(join(copy, 'headers.json'), JSON.stringify(headers));
  return copy;
}

const cases = [
  {
    what: 'from a file on disk',
    url: async () => `file://${site}/index.html`,
    says: (m) => m.openedFromDiskError(),
  },
  {
    what: 'without a script of the page',
    url: async () => (await served(siteCopy('no-engine', {missing: 'engine.js'}))).url,
    says: (m) => m.pageNotLoadedError(),
  },
  {
    what: 'without the engine\'s module',
    url: async () => (await served(siteCopy('no-wasm', {missing: 'pcm_web.wasm'}))).url,
    says: (m) => m.pageNotLoadedError(),
  },
  {
    what: 'without a worker\'s script',
    url: async () => (await served(siteCopy('no-worker', {missing: 'io_worker.js'}))).url,
    says: (m) => m.pageNotLoadedError(),
    typing: true,
  },
];

for (const c of cases) {
  test(`the page says why it cannot start ${c.what}`, async () => {
    const page = await context.newPage();
    try {
      page.setDefaultTimeout(15000);
      await page.goto(await c.url());
      const report = {text: engine.errorReportText(c.says(engine)), stop: true};
      assert.deepEqual(await answerMessageBox(page), report);
      // The input "...", pressed as a user does, says it again.
      await clickBox(page, '#frm_Main [data-name="btnInput"]');
      assert.deepEqual(await answerMessageBox(page), report);
      if (c.typing) {
        // Where the engine's module is up, its key rule still takes typed digits.
        const field = page.locator('#frm_Main #df_frequency');
        await field.fill('');
        await field.pressSequentially('2a2');
        assert.equal(await field.inputValue(), '22');
      }
    } finally {
      await page.close();
    }
  });
}
