// Tests of the client against a fake browser: fetch answers the way a browser shows a page the
// loopback ports, with one fake service that checks signatures the way the real one does.
// Signing runs through the real WebCrypto.
import assert from 'node:assert/strict';
import { createHmac, webcrypto } from 'node:crypto';
import { test } from 'node:test';

import { connect, DEFAULT_PORTS, faceDescriptors, VletError } from '../vlet.js';

const KEY = '00112233445566778899aabbccddeeff';
const OTHER_KEY = 'ffeeddccbbaa99887766554433221100';

// What a program on a port does with a request.
const OTHER_PROGRAM = () => ({ status: 404, cors: false, body: 'no such page' });

// The service as a page sees it: answers with cross-origin headers on success only, after
// checking t, r and s as the real service does.
function fakeService(key, files = {}, faces = {}) {
  const records = Object.keys(files).map((name) => ({ FileName: name, Path: `/fonts/${name}` }));
  return (url) => {
    const query = url.searchParams;
    const t = Number(query.get('t'));
    if (!/^[0-9]+$/.test(query.get('t')) || Math.abs(t - Date.now() / 1000) > 15) {
      return refusal('time wrong');
    }
    if (!query.get('r')) return refusal('rand wrong');
    const expected = createHmac('sha256', Buffer.from(key, 'hex'))
      .update(url.pathname + query.get('t') + query.get('r'))
      .digest('hex');
    if (query.get('s') !== expected) return refusal('sign wrong');
    if (url.pathname === '/font/version') return { status: 200, cors: true, body: '"v1.0.2"' };
    if (url.pathname === '/font/list') {
      return { status: 200, cors: true, body: JSON.stringify(records) };
    }
    if (url.pathname === '/font/face') {
      const ps = query.get('ps');
      if (!Object.hasOwn(faces, ps)) {
        return refusal(`cannot find face '${ps}' in user or system directories`);
      }
      return { status: 200, cors: true, body: faces[ps] };
    }
    const fn = query.get('fn');
    if (!Object.hasOwn(files, fn)) {
      return refusal(`cannot find font '${fn}' in user or system directories`);
    }
    return { status: 200, cors: true, body: files[fn] };
  };
}

function refusal(text) {
  return { status: 500, cors: false, body: text };
}

// fetch in front of `listeners` (port → what listens there; absent: nothing). Like a browser,
// it rejects a cross-origin answer without the headers, and gives 'no-cors' requests an
// opaque response whatever the status. Every request is kept in `requests`.
function fakeBrowser(listeners) {
  const requests = [];
  const fetch = async (href, init = {}) => {
    const url = new URL(href);
    const mode = init.mode ?? 'cors';
    requests.push({ port: Number(url.port), mode, method: init.method ?? 'GET', url });
    const listener = listeners[url.port];
    if (!listener) throw new TypeError('Failed to fetch');
    const reply = listener(url);
    if (mode === 'no-cors') return { type: 'opaque', status: 0, ok: false };
    if (!reply.cors) throw new TypeError('Failed to fetch');
    return new Response(reply.body, { status: reply.status });
  };
  return { fetch, requests, listeners };
}

async function rejection(promise) {
  try {
    await promise;
  } catch (error) {
    return error;
  }
  assert.fail('expected a rejection');
}

const [P1, P2, P3, P4, P5] = DEFAULT_PORTS;

test('connect tries the ports in order and says why it found no service', async (t) => {
  const cases = [
    {
      name: 'service on the first port',
      listeners: { [P1]: fakeService(KEY) },
      port: P1,
      tried: [P1],
    },
    {
      name: 'service on the third port',
      listeners: { [P3]: fakeService(KEY) },
      port: P3,
      tried: [P1, P2, P3],
    },
    {
      name: 'another program on an earlier port',
      listeners: { [P1]: OTHER_PROGRAM, [P2]: fakeService(KEY) },
      port: P2,
      tried: [P1, P2],
    },
    {
      name: 'nothing listens',
      listeners: {},
      kind: 'not-running',
      tried: [P1, P2, P3, P4, P5],
    },
    {
      name: 'service with another key',
      listeners: { [P1]: fakeService(OTHER_KEY) },
      kind: 'refused',
      tried: [P1, P2, P3, P4, P5],
    },
    {
      name: 'only another program',
      listeners: { [P4]: OTHER_PROGRAM },
      kind: 'refused',
      tried: [P1, P2, P3, P4, P5],
    },
    {
      name: 'ports given by the page',
      listeners: { 40001: fakeService(KEY), [P1]: fakeService(KEY) },
      ports: [40000, 40001],
      port: 40001,
      tried: [40000, 40001],
    },
  ];
  for (const c of cases) {
    await t.test(c.name, async () => {
      const browser = fakeBrowser(c.listeners);
      const options = { key: KEY, ports: c.ports, fetch: browser.fetch, crypto: webcrypto };
      const connecting = connect(options);
      if (c.kind) {
        const error = await rejection(connecting);
        assert.ok(error instanceof VletError);
        assert.equal(error.kind, c.kind);
      } else {
        const client = await connecting;
        assert.equal(client.port, c.port);
        assert.equal(client.version, 'v1.0.2');
      }
      const corsPorts = browser.requests.filter((r) => r.mode === 'cors').map((r) => r.port);
      assert.deepEqual(corsPorts, c.tried);
      for (const probe of browser.requests.filter((r) => r.mode === 'no-cors')) {
        assert.equal(probe.method, 'HEAD');
      }
    });
  }
});

test('signatures match HMAC-SHA256 of path, seconds and random text', async (t) => {
  // Computed with openssl dgst -sha256 -mac HMAC over path + "1700000000" + "0001020304050607".
  const cases = [
    {
      name: 'version',
      key: KEY,
      call: () => {},
      path: '/font/version',
      s: '4713dc2a2011ff293e5777cb3919ba0ed464277ad6301206f50b57f8a4a6bf51',
    },
    {
      name: 'list, key in upper case',
      key: OTHER_KEY.toUpperCase(),
      call: (client) => client.list(),
      path: '/font/list',
      s: '44c886057c3aa945130bc7205855d6c5afe6214be895a0436871c4adf70188d4',
    },
    {
      name: 'file: the file name is not signed',
      key: KEY,
      call: (client) => client.file('a b.ttf'),
      path: '/font/file',
      s: 'a71060c138b8b2bb4fc2d3c8e7bb9d403f377f2cd67f64b826cdd49e804e4d93',
    },
    {
      name: 'face: the PostScript name is not signed',
      key: KEY,
      call: (client) => client.face('A-B'),
      path: '/font/face',
      s: '37638faea77a4220fbd1ab1c060a6036e7b0a936320365b4941883c4c83f5243',
    },
  ];
  // A millisecond short of the next second: t must be the second it falls in.
  const realNow = Date.now;
  Date.now = () => 1700000000999;
  // Random bytes 00 01 02 ... for every draw, so r is known.
  const fixedRandom = {
    subtle: webcrypto.subtle,
    getRandomValues: (array) => array.map((_, i) => i),
  };
  try {
    for (const c of cases) {
      await t.test(c.name, async () => {
        const service = fakeService(c.key.toLowerCase(), { 'a b.ttf': 'x' }, { 'A-B': 'y' });
        const browser = fakeBrowser({ [P1]: service });
        const client = await connect({ key: c.key, fetch: browser.fetch, crypto: fixedRandom });
        await c.call(client);
        const { url } = browser.requests.at(-1);
        assert.equal(url.pathname, c.path);
        assert.equal(url.searchParams.get('t'), '1700000000');
        assert.equal(url.searchParams.get('r'), '0001020304050607');
        assert.equal(url.searchParams.get('s'), c.s);
      });
    }
  } finally {
    Date.now = realNow;
  }
});

test('a malformed key is refused before any request', async (t) => {
  for (const key of [undefined, '', KEY.slice(1), `${KEY}0`, 'g'.repeat(32), `${KEY.slice(2)} 0`]) {
    await t.test(String(key), async () => {
      const browser = fakeBrowser({ [P1]: fakeService(KEY) });
      const error = await rejection(connect({ key, fetch: browser.fetch, crypto: webcrypto }));
      assert.ok(error instanceof TypeError);
      assert.equal(browser.requests.length, 0);
    });
  }
});

test('file names reach the service intact', async (t) => {
  const names = [
    'plain.ttf',
    'with space.ttf',
    'plus+sign.ttf',
    'and&fn=other.ttf',
    '100%25.ttf',
    'hash#tag.ttf',
    'question?.ttf',
    '/usr/share/fonts/Caf\u00e9 Sans.otf',
    'C:\\Windows\\Fonts\\\u6587\u5b57.ttc',
  ];
  const files = Object.fromEntries(names.map((name, i) => [name, `bytes of file ${i}`]));
  const browser = fakeBrowser({ [P1]: fakeService(KEY, files) });
  const client = await connect({ key: KEY, fetch: browser.fetch, crypto: webcrypto });
  for (const name of names) {
    await t.test(name, async () => {
      const bytes = await client.file(name);
      assert.equal(new TextDecoder().decode(bytes), files[name]);
    });
  }
});

test('after connecting, failures name their cause', async (t) => {
  const cases = [
    {
      name: 'file the service does not have',
      call: (client) => client.file('missing.ttf'),
      kind: 'not-found',
    },
    {
      name: 'face the service does not have',
      call: (client) => client.face('Missing-Regular'),
      kind: 'not-found',
    },
    {
      name: 'file after the service stopped',
      stop: true,
      call: (client) => client.file('present.ttf'),
      kind: 'not-running',
    },
    {
      name: 'list after the service stopped',
      stop: true,
      call: (client) => client.list(),
      kind: 'not-running',
    },
    {
      name: 'list after the service came back with another key',
      rekey: true,
      call: (client) => client.list(),
      kind: 'refused',
    },
  ];
  for (const c of cases) {
    await t.test(c.name, async () => {
      const browser = fakeBrowser({ [P1]: fakeService(KEY, { 'present.ttf': 'x' }) });
      const client = await connect({ key: KEY, fetch: browser.fetch, crypto: webcrypto });
      if (c.stop) delete browser.listeners[P1];
      if (c.rekey) browser.listeners[P1] = fakeService(OTHER_KEY);
      const error = await rejection(c.call(client));
      assert.ok(error instanceof VletError);
      assert.equal(error.kind, c.kind);
    });
  }
});

test('loadFontFace draws the face the record names, not its whole file', async () => {
  // A collection's record: its file holds other faces too, the face route this one alone.
  const record = {
    PostScript: 'Gothic-Bold',
    FileName: 'gothic.ttc',
    Path: '/fonts/gothic.ttc',
    Weight: 700,
    Slant: 0,
    Stretch: 5,
  };
  const service = fakeService(KEY, { 'gothic.ttc': 'every face' }, { 'Gothic-Bold': 'one face' });
  const browser = fakeBrowser({ [P1]: service });
  const made = [];
  const added = [];
  globalThis.FontFace = class {
    constructor(family, bytes, descriptors) {
      made.push({ family, text: new TextDecoder().decode(bytes), descriptors });
      this.family = family;
    }
    async load() {}
  };
  globalThis.document = { fonts: { add: (face) => added.push(face) } };
  try {
    const client = await connect({ key: KEY, fetch: browser.fetch, crypto: webcrypto });
    const face = await client.loadFontFace(record);
    const { url } = browser.requests.at(-1);
    assert.equal(url.pathname, '/font/face');
    assert.equal(url.searchParams.get('ps'), 'Gothic-Bold');
    assert.equal(made.length, 1);
    assert.equal(made[0].text, 'one face');
    assert.deepEqual(made[0].descriptors, faceDescriptors(record));
    assert.deepEqual(added, [face]);
  } finally {
    delete globalThis.FontFace;
    delete globalThis.document;
  }
});

test('face descriptors follow the record', async (t) => {
  const cases = [
    [{ Weight: 400, Slant: 0, Stretch: 5 }, { weight: '400', style: 'normal', stretch: '100%' }],
    [{ Weight: 700, Slant: 1, Stretch: 5 }, { weight: '700', style: 'italic', stretch: '100%' }],
    [{ Weight: 300, Slant: 2, Stretch: 3 }, { weight: '300', style: 'oblique', stretch: '75%' }],
    [{ Weight: 100, Slant: 0, Stretch: 1 }, { weight: '100', style: 'normal', stretch: '50%' }],
    [{ Weight: 200, Slant: 0, Stretch: 2 }, { weight: '200', style: 'normal', stretch: '62.5%' }],
    [{ Weight: 1000, Slant: 0, Stretch: 4 }, { weight: '1000', style: 'normal', stretch: '87.5%' }],
    [{ Weight: 400, Slant: 0, Stretch: 9 }, { weight: '400', style: 'normal', stretch: '200%' }],
  ];
  for (const [record, expected] of cases) {
    await t.test(JSON.stringify(record), () => {
      assert.deepEqual(faceDescriptors(record), expected);
    });
  }
});
