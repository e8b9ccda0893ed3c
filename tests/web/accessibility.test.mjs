// The windows as a screen reader finds them in Chromium: every control by its role and
// accessible name (the table all three editions share), its description, the type's radio
// group, the windows as named modal dialogs that take the focus and give it back, the error
// report as an alert, and the progress read out as its "n of N" line.
import assert from 'node:assert/strict';
import {readFileSync, rmSync} from 'node:fs';
import {join} from 'node:path';
import {describe, test} from 'node:test';

import {answerMessageBox, download, makePcm, pageSuite, pickFiles, pickFolder,
  root} from './harness.mjs';

// tests/ui/accessible_names.tsv: window, control, name, description; '#' opens a comment.
const table = readFileSync(join(root, 'tests', 'ui', 'accessible_names.tsv'), 'utf8')
    .split('\n')
    .filter((line) => line !== '' && !line.startsWith('#'))
    .map((line) => {
      const fields = line.split('\t');
      assert.equal(fields.length, 4, `accessible_names.tsv: ${line}`);
      const [window, control, name, description] = fields;
      return {window, control, name, description};
    });

let page;
let fixtures;

pageSuite((opened) => ({page, fixtures} = opened));

/**
 * The node of Chromium's own accessibility tree for the element selector finds, and its
 * ancestors, nearest first: {role, name, description, properties} each.
 */
async function accessibleNode(selector) {
  const cdp = await page.context().newCDPSession(page);
  try {
    const {root: documentNode} = await cdp.send('DOM.getDocument', {depth: 0});
    const {nodeId} = await cdp.send('DOM.querySelector', {nodeId: documentNode.nodeId, selector});
    assert.ok(nodeId, `no element ${selector}`);
    const {node} = await cdp.send('DOM.describeNode', {nodeId});
    const {nodes} = await cdp.send('Accessibility.getPartialAXTree', {nodeId, fetchRelatives: true});
    const byId = new Map(nodes.map((n) => [n.nodeId, n]));
    const plain = (n) => ({
      role: n.role?.value ?? '',
      name: n.name?.value ?? '',
      description: n.description?.value ?? '',
      properties: Object.fromEntries((n.properties ?? []).map((p) => [p.name, p.value.value])),
    });
    const own = nodes.find((n) => n.backendDOMNodeId === node.backendNodeId);
    assert.ok(own, `${selector} is not in the accessibility tree`);
    const ancestors = [];
    for (let at = byId.get(own.parentId); at; at = byId.get(at.parentId)) ancestors.push(plain(at));
    return {...plain(own), ancestors};
  } finally {
    await cdp.detach();
  }
}

// The role a screen reader gives each kind of control the layouts have.
async function roleOf(selector) {
  return page.locator(selector).evaluate((el) => {
    if (el.matches('input[type=radio]')) return 'radio';
    if (el.matches('input, textarea')) return 'textbox';
    if (el.matches('progress')) return 'progressbar';
    return el.tagName === 'BUTTON' ? 'button' : el.tagName.toLowerCase();
  });
}

// Every row of the table for window, with the window open: found by role and name, as
// Playwright finds it, it is the layout's control, and Chromium gives it the description.
async function checkNames(window) {
  const rows = table.filter((row) => row.window === window);
  assert.ok(rows.length > 0, window);
  for (const {control, name, description} of rows) {
    const selector = `#${window} [data-name="${control}"]`;
    const role = await roleOf(selector);
    const found = page.locator(`#${window}`).getByRole(role, {name, exact: true});
    assert.equal(await found.count(), 1, `${window}.${control}: one ${role} named "${name}"`);
    assert.equal(await found.getAttribute('data-name'), control, `${window}.${control}`);
    const node = await accessibleNode(selector);
    assert.equal(node.name, name, `${window}.${control}'s name`);
    assert.equal(node.description, description, `${window}.${control}'s description`);
  }
}

// The window open in front as a modal dialog named by its caption, with the focus in it.
async function checkOpenDialog(window, caption) {
  const dialog = page.getByRole('dialog', {name: caption, exact: true});
  await dialog.waitFor({state: 'visible'});
  assert.equal(await dialog.getAttribute('id'), window);
  assert.equal(await dialog.getAttribute('aria-modal'), 'true');
  assert.ok(await page.evaluate((id) => document.getElementById(id).contains(
      document.activeElement), window), `the focus is in ${window}`);
}

describe('the main window', () => {
  test('every control is found by its role and name, with its description', async () => {
    await checkNames('frm_Main');
    // The labels are the fields' labels, as the tests of every edition find them.
    assert.equal(await page.getByLabel('Input PCM File:', {exact: true}).getAttribute('id'),
        'dfInput');
    assert.equal(await page.getByRole('button', {name: 'Choose the input file'})
        .getAttribute('id'), 'btnInput');
  });

  test('the two types are a radio group named by its label', async () => {
    const group = page.getByRole('radiogroup', {name: 'Save as Type:', exact: true});
    assert.deepEqual(await group.getByRole('radio').evaluateAll((radios) => radios.map((r) => r.id)),
        ['rb_RAW', 'rb_WAV']);
    for (const radio of ['rb_RAW', 'rb_WAV']) {
      const node = await accessibleNode(`#frm_Main #${radio}`);
      const inGroup = node.ancestors.find((a) => a.role === 'radiogroup');
      assert.equal(inGroup?.name, 'Save as Type:', radio);
    }
  });

  test('is a named dialog, and not a modal one: the rest of the page stays reachable',
      async () => {
        const main = page.getByRole('dialog', {name: 'Pembrix PCM to WAV Converter - 32 bit'});
        assert.equal(await main.getAttribute('id'), 'frm_Main');
        assert.equal(await main.getAttribute('aria-modal'), null);
      });
});

describe('About and File List', () => {
  const windows = [
    {window: 'frm_About', button: 'pb_Help', caption: 'About Pembrix PCM to WAV Converter'},
    {window: 'frm_List', button: 'pb_List', caption: 'Pembrix: Quorrin PCM File List'},
  ];
  for (const {window, button, caption} of windows) {
    test(`${window} opens as a modal dialog with the focus, and gives it back to ${button}`,
        async () => {
          await page.locator(`#frm_Main #${button}`).click();
          await checkOpenDialog(window, caption);
          await checkNames(window);
          await page.locator(`#${window}-pb_Exit`).click();
          await page.locator(`#${window}`).waitFor({state: 'hidden'});
          assert.equal(await page.evaluate(() => document.activeElement?.id), button);
        });
  }
});

test('the error report is an alert named by its caption and described by its message',
    async () => {
      const path = fixtures.write('vanishing/008.PCM', makePcm(100, 8));
      await pickFiles(page, [path]);
      await page.waitForFunction(
          () => document.querySelector('#frm_Main #dfInput').value === '008.PCM');
      rmSync(path);
      await page.locator('#frm_Main #pb_Convert').click();
      const alert = page.getByRole('alertdialog', {name: 'Pembrix PCM to WAV Converter'});
      await alert.waitFor({state: 'visible'});
      const text = await alert.locator('.msgbox-text').innerText();
      const node = await accessibleNode('.msgbox[role="alertdialog"]');
      assert.equal(node.description, text);
      assert.equal(await alert.getAttribute('aria-modal'), 'true');
      assert.ok(await alert.evaluate((box) => box.contains(document.activeElement)));
      await answerMessageBox(page);
      assert.equal(await page.evaluate(() => document.activeElement?.id), 'pb_Convert');
    });

test('the progress is read out as its "n of N" line, politely, while Cancel is named',
    async () => {
      // Long enough to convert that the progress window is read while it is up.
      fixtures.write('long/001.PCM', makePcm(256 << 20, 3));
      await page.evaluate(() => {
        const count = document.querySelector('#BatchProgressDialog-lblCount');
        const bar = document.querySelector('#BatchProgressDialog-barProgress');
        globalThis.readOut = [];
        new MutationObserver(() => {
          if (bar.hasAttribute('aria-valuetext')) {
            globalThis.readOut.push([bar.getAttribute('aria-valuetext'), count.textContent]);
          }
        }).observe(bar, {attributes: true});
      });
      const zip = download(page, () => pickFolder(page, join(fixtures.path, 'long')));
      await checkOpenDialog('BatchProgressDialog', 'Pembrix PCM to WAV Converter');
      await checkNames('BatchProgressDialog');
      const count = await accessibleNode('#BatchProgressDialog-lblCount');
      assert.equal(count.properties.live, 'polite');
      await zip;
      await answerMessageBox(page);
      const readOut = await page.evaluate(() => globalThis.readOut);
      assert.ok(readOut.length > 0);
      for (const [value, line] of readOut) assert.equal(value, line);
      assert.ok(readOut.some(([value]) => value !== ''));
    });
