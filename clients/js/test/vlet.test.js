// Tests of the client against a fake browser: fetch answers the way a browser shows a page the
// loopback ports, with one fake service that checks signatures the way the real one does.
// Signing runs through the real WebCrypto.
import assert from 'node:assert/strict';
import { createHmac, webcrypto } from 'node:crypto';
import { test } from 'node:test';

import {
  connect,
  DEFAULT_PORTS,
  faceDescriptors,
  variationSettings,
  VletError,
} from '../vlet.js';
import { fontAxes } from '../font_axes.js';

const KEY = '00112233445566778899aabbccddeeff';
const OTHER_KEY = 'ffeeddccbbaa99887766554433221100';

// What a program on a port does with a request.
const OTHER_PROGRAM = () => ({ status: 404, cors: false, body: 'no such page' });

// The service as a page sees it: answers with cross-origin headers on success only, after
// checking t, r and s as the real service does. `faces` maps a PostScript name to the face's
// bytes, `details` to its description, whose Path an fn must name as the real service checks.
function fakeService(key, files = {}, faces = {}, details = {}) {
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
    if (url.pathname === '/font/hello') {
      const proof = helloProof(key, url.port, query.get('n'));
      return { status: 200, cors: true, body: JSON.stringify(proof) };
    }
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
    if (url.pathname === '/font/details') {
      const ps = query.get('ps');
      const fn = query.get('fn');
      if (fn && !Object.values(details).some((face) => face.Path === fn)) {
        return refusal(`cannot find font '${fn.split('/').at(-1)}' in user or system directories`);
      }
      if (!Object.hasOwn(details, ps) || (fn && details[ps].Path !== fn)) {
        return refusal(`cannot find face '${ps}' in user or system directories`);
      }
      return { status: 200, cors: true, body: JSON.stringify(details[ps]) };
    }
    const fn = query.get('fn');
    if (!Object.hasOwn(files, fn)) {
      return refusal(`cannot find font '${fn}' in user or system directories`);
    }
    return { status: 200, cors: true, body: files[fn] };
  };
}

// The service's proof that it holds the key: HMAC-SHA256 of "vlet hello PORT NONCE".
function helloProof(key, port, nonce) {
  return createHmac('sha256', Buffer.from(key, 'hex'))
    .update(`vlet hello ${port} ${nonce}`)
    .digest('hex');
}

// A program on one port that passes every request on to `listener` as if it had come in on
// `port`, and hands back the answer.
function relayTo(port, listener) {
  return (url) => {
    const relayed = new URL(url);
    relayed.port = String(port);
    return listener(relayed);
  };
}

// A program that accepts a connection and never answers.
const SILENT_PROGRAM = 'silent';

function refusal(text) {
  return { status: 500, cors: false, body: text };
}

// fetch in front of `listeners` (port → what listens there; absent: nothing). Like a browser,
// it rejects a cross-origin answer without the headers, and gives 'no-cors' requests an
// opaque response whatever the status; with `readable`, it shows every answer as Node's fetch
// does. A SILENT_PROGRAM's requests wait until their signal aborts them. Every request is
// kept in `requests`.
function fakeBrowser(listeners, { readable = false } = {}) {
  const requests = [];
  const fetch = async (href, init = {}) => {
    const url = new URL(href);
    const mode = init.mode ?? 'cors';
    requests.push({ port: Number(url.port), mode, method: init.method ?? 'GET', url });
    const listener = listeners[url.port];
    if (!listener) throw new TypeError('Failed to fetch');
    if (listener === SILENT_PROGRAM) return never(init.signal);
    const reply = listener(url);
    if (mode === 'no-cors') return { type: 'opaque', status: 0, ok: false };
    if (!reply.cors && !readable) throw new TypeError('Failed to fetch');
    return new Response(reply.body, { status: reply.status });
  };
  return { fetch, requests, listeners };
}

// A promise that only an abort of `signal` settles.
function never(signal) {
  return new Promise((_, reject) => {
    signal?.addEventListener('abort', () => reject(new DOMException('aborted', 'AbortError')));
  });
}

// navigator.permissions of a browser that knows the permissions in `states` (name → state)
// and rejects a query for any other, as browsers do.
function fakePermissions(states) {
  return {
    query: async ({ name }) => {
      if (!Object.hasOwn(states, name)) throw new TypeError(`'${name}' is not a permission`);
      return { name, state: states[name] };
    },
  };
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

// The guard ends a test that hangs, as the search without time limits did.
const HANG_GUARD = { timeout: 20000 };

test('connect tries the ports in order and says why it found no service', HANG_GUARD, async (t) => {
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
      message: `vlet refused the request: wrong key or clock (or another program answers on ${P1})`,
      tried: [P1, P2, P3, P4, P5],
    },
    {
      name: 'only another program',
      listeners: { [P4]: OTHER_PROGRAM },
      kind: 'refused',
      tried: [P1, P2, P3, P4, P5],
    },
    {
      name: 'a program on the first port relays to the service on the second',
      listeners: { [P1]: relayTo(P2, fakeService(KEY)), [P2]: fakeService(KEY) },
      port: P2,
      tried: [P1, P2],
    },
    {
      name: 'only a program that relays to the service elsewhere',
      listeners: { [P1]: relayTo(40000, fakeService(KEY)) },
      kind: 'other-program',
      message: `another program answers on ${P1}`,
      tried: [P1, P2, P3, P4, P5],
    },
    {
      name: 'another program answers, readably, with something else',
      listeners: { [P2]: () => ({ status: 200, cors: true, body: '"v1.0.2"' }) },
      kind: 'other-program',
      message: `another program answers on ${P2}`,
      tried: [P1, P2, P3, P4, P5],
    },
    {
      name: 'a program on the first port never answers',
      listeners: { [P1]: SILENT_PROGRAM, [P2]: fakeService(KEY) },
      port: P2,
      tried: [P1, P2],
    },
    {
      name: 'only programs that never answer, until the search runs out of time',
      listeners: Object.fromEntries(DEFAULT_PORTS.map((port) => [port, SILENT_PROGRAM])),
      // The search's bound cuts short the first port's longer limit, and ends the search.
      portTimeout: 60000,
      searchTimeout: 100,
      kind: 'other-program',
      message: `another program holds ${P1} and does not answer`,
      tried: [P1],
    },
    {
      name: 'nothing answers and the browser denies the loopback network',
      listeners: {},
      permissions: fakePermissions({ 'loopback-network': 'denied' }),
      kind: 'blocked',
      tried: [P1, P2, P3, P4, P5],
    },
    {
      name: 'nothing answers and the browser denies local network access',
      listeners: {},
      permissions: fakePermissions({ 'local-network-access': 'denied' }),
      kind: 'blocked',
      tried: [P1, P2, P3, P4, P5],
    },
    {
      name: 'nothing answers, the browser allows the loopback network',
      listeners: {},
      permissions: fakePermissions({ 'loopback-network': 'granted' }),
      kind: 'not-running',
      tried: [P1, P2, P3, P4, P5],
    },
    {
      name: 'the service answers although the browser says denied',
      listeners: { [P1]: fakeService(KEY) },
      permissions: fakePermissions({ 'loopback-network': 'denied' }),
      port: P1,
      tried: [P1],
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
      const options = {
        key: KEY,
        ports: c.ports,
        fetch: browser.fetch,
        crypto: webcrypto,
        permissions: c.permissions ?? fakePermissions({}),
        // Short, so that a silent program costs little; the outcome never depends on it.
        portTimeout: c.portTimeout ?? 50,
        searchTimeout: c.searchTimeout,
      };
      const connecting = connect(options);
      if (c.kind) {
        const error = await rejection(connecting);
        assert.ok(error instanceof VletError);
        assert.equal(error.kind, c.kind);
        if (c.message) assert.equal(error.message, c.message);
      } else {
        const client = await connecting;
        assert.equal(client.port, c.port);
        assert.equal(client.version, 'v1.0.2');
      }
      const corsPorts = browser.requests.filter((r) => r.mode === 'cors').map((r) => r.port);
      assert.deepEqual([...new Set(corsPorts)], c.tried);
      // Each port is asked for its proof before anything else.
      for (const port of c.tried) {
        const first = browser.requests.find((r) => r.port === port);
        assert.equal(first.url.pathname, '/font/hello');
      }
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
    {
      name: 'details: neither the PostScript name nor the file is signed',
      key: KEY,
      call: (client) => client.details({ PostScript: 'A-B', Path: '/fonts/a b.ttf' }),
      path: '/font/details',
      s: 'dc54f65b26df0cadd2bf591bcd4b7ba428c25c31349e4d45ed7806a1c0dd8ae3',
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
        const details = { 'A-B': { PostScript: 'A-B', Path: '/fonts/a b.ttf' } };
        const files = { 'a b.ttf': 'x' };
        const service = fakeService(c.key.toLowerCase(), files, { 'A-B': 'y' }, details);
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
      name: 'face after the service came back with another key',
      rekey: true,
      call: (client) => client.face('Present-Regular'),
      kind: 'refused',
    },
    {
      name: 'file after the service came back with another key',
      rekey: true,
      call: (client) => client.file('present.ttf'),
      kind: 'refused',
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
      const service = fakeService(KEY, { 'present.ttf': 'x' }, { 'Present-Regular': 'y' });
      const browser = fakeBrowser({ [P1]: service });
      const client = await connect({ key: KEY, fetch: browser.fetch, crypto: webcrypto });
      if (c.stop) delete browser.listeners[P1];
      if (c.rekey) browser.listeners[P1] = fakeService(OTHER_KEY);
      const error = await rejection(c.call(client));
      assert.ok(error instanceof VletError);
      assert.equal(error.kind, c.kind);
    });
  }
});

// WebCrypto's HMAC over node:crypto, answering within the same turn of the event loop, so
// that a virtual clock can move on once every promise has settled.
const promptCrypto = {
  getRandomValues: (array) => webcrypto.getRandomValues(array),
  subtle: {
    importKey: async (format, bytes) => Buffer.from(bytes),
    sign: async (algorithm, key, data) => createHmac('sha256', key).update(data).digest(),
  },
};

// A browser in front of a busy service, in virtual time read through Date.now: like a real
// browser it sends at most six requests to one host at a time and holds the others in order;
// a request it sends reaches the service, which checks its signature, delay(url, mode) seconds
// later. With `readable`, refusals reach the client as Node's fetch shows them.
// run(work) moves the clock from one answer to the next until `work` has settled.
function congestedBrowser(listener, delay, { readable = false } = {}) {
  const connections = 6;
  let now = 1_700_000_000_000;
  const held = [];
  const sent = [];
  const answered = [];
  const sendHeld = () => {
    while (sent.length < connections && held.length > 0) {
      const request = held.shift();
      sent.push({ ...request, due: now + delay(request.url, request.mode) * 1000 });
    }
    sent.sort((x, y) => x.due - y.due);
  };
  const fetch = (href, init = {}) =>
    new Promise((resolve, reject) => {
      held.push({ url: new URL(href), mode: init.mode ?? 'cors', resolve, reject });
      sendHeld();
    });
  const answer = (request) => {
    answered.push({ url: request.url, mode: request.mode, at: now });
    const reply = listener(request.url);
    if (request.mode === 'no-cors') return request.resolve({ type: 'opaque', ok: false });
    if (!reply.cors && !readable) return request.reject(new TypeError('Failed to fetch'));
    const bytes = new TextEncoder().encode(reply.body);
    return request.resolve({
      ok: reply.status === 200,
      status: reply.status,
      text: async () => reply.body,
      json: async () => JSON.parse(reply.body),
      arrayBuffer: async () => bytes.buffer,
    });
  };
  const run = async (work) => {
    const realNow = Date.now;
    Date.now = () => now;
    let done = false;
    const settled = Promise.allSettled([work()]).then(([result]) => {
      done = true;
      return result;
    });
    try {
      for (;;) {
        // Every promise the last answer set going settles before the next check.
        await new Promise(setImmediate);
        if (done) break;
        assert.ok(sent.length > 0, 'the client waits for nothing the browser holds');
        const next = sent.shift();
        now = Math.max(now, next.due);
        answer(next);
        sendHeld();
      }
      const result = await settled;
      if (result.status === 'rejected') throw result.reason;
      return result.value;
    } finally {
      Date.now = realNow;
    }
  };
  return { fetch, run, answered };
}

test('many face requests at once all arrive before their signatures expire', async () => {
  const names = Array.from({ length: 48 }, (_, i) => `Face-${i}`);
  const faces = Object.fromEntries(names.map((name) => [name, `bytes of ${name}`]));
  // Every request takes the service 5 s: with six at a time, the eighth batch of 48 requests
  // sent at once reaches it 40 s after they were signed.
  const browser = congestedBrowser(fakeService(KEY, {}, faces), () => 5);
  const texts = await browser.run(async () => {
    const client = await connect({ key: KEY, fetch: browser.fetch, crypto: promptCrypto });
    const bytes = await Promise.all(names.map((name) => client.face(name)));
    return bytes.map((buffer) => new TextDecoder().decode(buffer));
  });
  assert.deepEqual(texts, Object.values(faces));
  const faceRequests = browser.answered.filter((r) => r.url.pathname === '/font/face');
  assert.equal(faceRequests.length, names.length, 'no request needed a second try');
});

test('a refusal that may be for the age of its signature is tried once more', async (t) => {
  const timeWrongOnce = (service) => {
    let refused = false;
    return (url) => {
      if (url.pathname !== '/font/face' || refused) return service(url);
      refused = true;
      return refusal('time wrong');
    };
  };
  const cases = [
    { name: 'the first try waited too long', lateTries: 1, tries: 2 },
    { name: 'every try waits too long', lateTries: 2, kind: 'expired', tries: 2 },
    {
      name: 'a face the service does not have, answered at once',
      ps: 'Missing',
      kind: 'not-found',
      tries: 1,
    },
    {
      name: 'a face the service does not have, answered late',
      ps: 'Missing',
      lateTries: 2,
      kind: 'expired',
      tries: 2,
    },
    {
      name: 'a fetch that shows refusals: time wrong once',
      readable: true,
      wrap: timeWrongOnce,
      tries: 2,
    },
    {
      name: 'a fetch that shows refusals: a face the service does not have',
      readable: true,
      ps: 'Missing',
      kind: 'not-found',
      tries: 1,
    },
    {
      name: 'a fetch that shows refusals: the key changed',
      readable: true,
      rekey: true,
      kind: 'refused',
      tries: 1,
    },
  ];
  for (const c of cases) {
    await t.test(c.name, async () => {
      let service = fakeService(KEY, {}, { Present: 'bytes' });
      if (c.wrap) service = c.wrap(service);
      let lateTries = c.lateTries ?? 0;
      // The face route's first lateTries requests reach the service 20 s after they were
      // sent, everything else (the 'no-cors' probes too) at once.
      const delay = (url, mode) => {
        const late = url.pathname === '/font/face' && mode === 'cors' && lateTries > 0;
        if (late) lateTries -= 1;
        return late ? 20 : 0;
      };
      const browser = congestedBrowser((url) => service(url), delay, { readable: c.readable });
      const outcome = await browser.run(async () => {
        const client = await connect({ key: KEY, fetch: browser.fetch, crypto: promptCrypto });
        if (c.rekey) service = fakeService(OTHER_KEY, {}, { Present: 'bytes' });
        try {
          return new TextDecoder().decode(await client.face(c.ps ?? 'Present'));
        } catch (error) {
          return error;
        }
      });
      if (c.kind) {
        assert.ok(outcome instanceof VletError, `not a VletError: ${outcome}`);
        assert.equal(outcome.kind, c.kind);
      } else {
        assert.equal(outcome, 'bytes');
      }
      const tries = browser.answered.filter(
        (r) => r.url.pathname === '/font/face' && r.mode === 'cors',
      );
      assert.equal(tries.length, c.tries);
      const signatures = new Set(tries.map((r) => r.url.searchParams.get('s')));
      assert.equal(signatures.size, tries.length, 'a second try is signed afresh');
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

// The description of a variable face inside a collection, as /font/details answers it.
const FLEX_DETAILS = {
  PostScript: 'Flex-Regular',
  FamilyName: 'Flex',
  Path: '/fonts/flex & co.ttc',
  FaceIndex: 1,
  LocalizedFamilies: { 'de-DE': 'Biegsam', 'ja-JP': '\u30d5\u30ec\u30c3\u30af\u30b9' },
  Axes: [{ Tag: 'wght', Name: 'Weight', Min: 100, Default: 400, Max: 900, Hidden: false }],
  Instances: [{ Name: 'Black', PostScript: null, Coordinates: { wght: 900 } }],
  Unicode: [
    [65, 90],
    [128512, 128512],
  ],
};
const FLEX_RECORD = { PostScript: 'Flex-Regular', Path: '/fonts/flex & co.ttc' };

test('details names the face, and its file when given a record', async (t) => {
  const cases = [
    { name: 'a record', ask: FLEX_RECORD, fn: FLEX_RECORD.Path, details: FLEX_DETAILS },
    { name: 'a PostScript name alone', ask: 'Flex-Regular', fn: null, details: FLEX_DETAILS },
    {
      name: 'a record without a Path',
      ask: { PostScript: 'Flex-Regular', Path: '' },
      fn: null,
      details: FLEX_DETAILS,
    },
    {
      name: 'a face the service does not have',
      ask: { PostScript: 'Missing-Regular', Path: FLEX_RECORD.Path },
      fn: FLEX_RECORD.Path,
      kind: 'not-found',
      message: "vlet cannot find the face 'Missing-Regular'",
    },
    {
      name: 'a file the service does not list',
      ask: { PostScript: 'Flex-Regular', Path: '/elsewhere/flex.ttc' },
      fn: '/elsewhere/flex.ttc',
      kind: 'not-found',
    },
    { name: 'the service stopped', ask: FLEX_RECORD, stop: true, kind: 'not-running' },
    { name: 'the service has another key', ask: FLEX_RECORD, rekey: true, kind: 'refused' },
  ];
  for (const c of cases) {
    await t.test(c.name, async () => {
      const service = fakeService(KEY, {}, {}, { 'Flex-Regular': FLEX_DETAILS });
      const browser = fakeBrowser({ [P1]: service });
      const client = await connect({ key: KEY, fetch: browser.fetch, crypto: webcrypto });
      if (c.stop) delete browser.listeners[P1];
      if (c.rekey) browser.listeners[P1] = fakeService(OTHER_KEY, {}, {}, FLEX_DETAILS);
      const asking = client.details(c.ask);
      if (c.kind) {
        const error = await rejection(asking);
        assert.ok(error instanceof VletError, `not a VletError: ${error}`);
        assert.equal(error.kind, c.kind);
        if (c.message) assert.equal(error.message, c.message);
      } else {
        assert.deepEqual(await asking, c.details);
      }
      if (c.fn === undefined) return;
      const asked = browser.requests.find((r) => r.url.pathname === '/font/details');
      assert.equal(asked.url.searchParams.get('ps'), c.ask.PostScript ?? c.ask);
      assert.equal(asked.url.searchParams.get('fn'), c.fn);
    });
  }
});

test('variation settings are CSS text, and refuse what CSS cannot say', async (t) => {
  const cases = [
    { variations: { wght: 650 }, text: '"wght" 650' },
    { variations: { wght: 650, XOPQ: -0.5 }, text: '"wght" 650, "XOPQ" -0.5' },
    { variations: { 'a"b\\': 1 }, text: '"a\\"b\\\\" 1' },
    { variations: { 'sp  ': 0.25 }, text: '"sp  " 0.25' },
    { variations: {}, text: 'normal' },
    {
      variations: { wgh: 1 },
      error: "an axis tag is four characters from space to tilde, not 'wgh'",
    },
    { variations: { wghtx: 1 }, error: /not 'wghtx'/ },
    { variations: { 'w\u00e9gt': 1 }, error: /not 'w\u00e9gt'/ },
    { variations: { wght: '650' }, error: "the value of the axis 'wght' must be a finite number" },
    { variations: { wght: Number.NaN }, error: /'wght' must be a finite number/ },
    { variations: { wght: Infinity }, error: /'wght' must be a finite number/ },
  ];
  for (const c of cases) {
    await t.test(JSON.stringify(c.variations), () => {
      if (c.error) {
        assert.throws(() => variationSettings(c.variations), (error) => {
          assert.ok(error instanceof TypeError);
          if (typeof c.error === 'string') assert.equal(error.message, c.error);
          else assert.match(error.message, c.error);
          return true;
        });
      } else {
        assert.equal(variationSettings(c.variations), c.text);
      }
    });
  }
});

// FontFace and document.fonts as a page has them, recording what the client makes.
function fakeFontApi() {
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
  return {
    made,
    added,
    restore: () => {
      delete globalThis.FontFace;
      delete globalThis.document;
    },
  };
}

test('loadFontFace asks for the record in its file and sets the variations', async (t) => {
  const record = { ...FLEX_RECORD, Weight: 400, Slant: 0, Stretch: 5 };
  // The face's fvar declares it for every weight its wght axis reaches.
  const bytes = sfntBytes({ fvar: fvarTable([['wght', 100, 400, 900]]) });
  const cases = [
    { name: 'no variations', options: undefined, settings: undefined },
    { name: 'one axis', options: { variations: { wght: 650 } }, settings: '"wght" 650' },
    {
      name: 'two axes',
      options: { variations: { wght: 900, XOPQ: 0.25 } },
      settings: '"wght" 900, "XOPQ" 0.25',
    },
    { name: 'a malformed tag', options: { variations: { wg: 650 } }, error: TypeError },
  ];
  for (const c of cases) {
    await t.test(c.name, async () => {
      const service = fakeService(KEY, {}, { 'Flex-Regular': bytes });
      const browser = fakeBrowser({ [P1]: service });
      const fonts = fakeFontApi();
      try {
        const client = await connect({ key: KEY, fetch: browser.fetch, crypto: webcrypto });
        const sentBefore = browser.requests.length;
        if (c.error) {
          await assert.rejects(client.loadFontFace(record, c.options), c.error);
          assert.equal(browser.requests.length, sentBefore, 'nothing is asked for');
          assert.equal(fonts.made.length, 0);
          return;
        }
        const face = await client.loadFontFace(record, c.options);
        const { url } = browser.requests.at(-1);
        assert.equal(url.pathname, '/font/face');
        assert.equal(url.searchParams.get('ps'), 'Flex-Regular');
        assert.equal(url.searchParams.get('fn'), FLEX_RECORD.Path);
        assert.deepEqual(fonts.made[0].descriptors, {
          ...faceDescriptors(record),
          weight: '100 900',
          ...(c.settings && { variationSettings: c.settings }),
        });
        assert.deepEqual(fonts.added, [face]);
      } finally {
        fonts.restore();
      }
    });
  }
});

// A font's bytes with one table directory and the given tables ({ tag: Uint8Array }), each
// laid out after the directory in order.
function sfntBytes(tables) {
  const entries = Object.entries(tables);
  const directory = 12 + 16 * entries.length;
  const size = directory + entries.reduce((sum, [, data]) => sum + data.length, 0);
  const bytes = new Uint8Array(size);
  const view = new DataView(bytes.buffer);
  view.setUint32(0, 0x00010000);
  view.setUint16(4, entries.length);
  let offset = directory;
  entries.forEach(([tag, data], i) => {
    const record = 12 + 16 * i;
    for (let c = 0; c < 4; c += 1) view.setUint8(record + c, tag.charCodeAt(c));
    view.setUint32(record + 8, offset);
    view.setUint32(record + 12, data.length);
    bytes.set(data, offset);
    offset += data.length;
  });
  return bytes;
}

// An fvar table with those axes ([tag, min, default, max]) and no instances.
function fvarTable(axes, { axisSize = 20 } = {}) {
  const bytes = new Uint8Array(16 + axisSize * axes.length);
  const view = new DataView(bytes.buffer);
  view.setUint16(0, 1);
  view.setUint16(4, 16);
  view.setUint16(6, 2);
  view.setUint16(8, axes.length);
  view.setUint16(10, axisSize);
  axes.forEach(([tag, ...values], i) => {
    const at = 16 + axisSize * i;
    for (let c = 0; c < 4; c += 1) view.setUint8(at + c, tag.charCodeAt(c));
    values.forEach((value, v) => view.setInt32(at + 4 + 4 * v, Math.round(value * 65536)));
  });
  return bytes;
}

test('a variable face is declared with the ranges of its axes', async (t) => {
  const upright = { Weight: 400, Slant: 0, Stretch: 5 };
  const cases = [
    { name: 'a static face', axes: [], descriptors: { weight: '400', stretch: '100%' } },
    {
      name: 'weight',
      axes: [['wght', 100, 400, 900]],
      descriptors: { weight: '100 900', style: 'normal', stretch: '100%' },
    },
    {
      name: 'weight, width and slant',
      axes: [
        ['wdth', 75, 100, 125.5],
        ['slnt', -12.5, 0, 0],
        ['wght', 300, 400, 800],
      ],
      descriptors: { weight: '300 800', style: 'oblique 0deg 12.5deg', stretch: '75% 125.5%' },
    },
    {
      name: 'an italic face keeps its style',
      record: { ...upright, Slant: 1 },
      axes: [['slnt', -10, 0, 0]],
      descriptors: { style: 'italic' },
    },
    {
      name: 'limits CSS does not take are clamped',
      axes: [
        ['wght', 0, 400, 1500],
        ['slnt', -100, 0, 20],
      ],
      descriptors: { weight: '1 1000', style: 'oblique -20deg 90deg' },
    },
    {
      name: 'an axis whose limits are reversed',
      axes: [['wght', 900, 400, 100]],
      descriptors: { weight: '400' },
    },
    {
      name: 'other axes',
      axes: [
        ['opsz', 8, 12, 72],
        ['XOPQ', -0.5, 0.25, 2],
      ],
      descriptors: { weight: '400', style: 'normal', stretch: '100%' },
    },
  ];
  for (const c of cases) {
    await t.test(c.name, () => {
      const axes = c.axes.map(([Tag, Min, Default, Max]) => ({ Tag, Min, Default, Max }));
      const descriptors = faceDescriptors(c.record ?? upright, axes);
      for (const [name, value] of Object.entries(c.descriptors)) {
        assert.equal(descriptors[name], value, name);
      }
      // The face's own fvar gives the same axes.
      const bytes = sfntBytes({ head: new Uint8Array(54), fvar: fvarTable(c.axes) });
      const read = c.axes.length > 0 ? fontAxes(bytes.buffer) : [];
      assert.deepEqual(read, axes);
    });
  }
});

test('the axes of bytes that hold no readable fvar are none', async (t) => {
  const fvar = fvarTable([['wght', 100, 400, 900]]);
  const sound = sfntBytes({ fvar });
  const pastTheEnd = sound.slice(0, sound.length - 1);
  const cases = [
    { name: 'no fvar', bytes: sfntBytes({ head: new Uint8Array(54) }) },
    { name: 'the fvar runs past the end', bytes: pastTheEnd },
    { name: 'the axes run past the fvar', bytes: sfntBytes({ fvar: fvar.slice(0, 30) }) },
    {
      name: 'an axis record too short',
      bytes: sfntBytes({ fvar: fvarTable([['wght', 1, 2, 3]], { axisSize: 16 }) }),
    },
    { name: 'an fvar shorter than its header', bytes: sfntBytes({ fvar: fvar.slice(0, 10) }) },
    { name: 'a directory past the end', bytes: sound.slice(0, 20) },
    { name: 'fewer bytes than a header', bytes: new Uint8Array(5) },
    { name: 'nothing', bytes: new Uint8Array(0) },
    { name: 'text', bytes: new TextEncoder().encode('one face') },
  ];
  for (const c of cases) {
    await t.test(c.name, () => {
      assert.deepEqual(fontAxes(c.bytes.buffer), []);
    });
  }
  assert.deepEqual(fontAxes(sound.buffer), [{ Tag: 'wght', Min: 100, Default: 400, Max: 900 }]);
});
