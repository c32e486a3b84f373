// The vlet client for web pages: finds the font service on this computer, makes it prove
// itself, signs every request with the user's key right before sending it, and turns the few
// ways a request can fail into errors a page can explain.
// No dependencies; it needs fetch and WebCrypto, so the page must be a secure context.
import { fontAxes } from './font_axes.js';

// The service takes the first of these that is free, so they are tried in this order. The
// service's build states them; its test Release.CopiesAgreeWithCMake checks this copy.
export const DEFAULT_PORTS = Object.freeze([31248, 32496, 34992, 39984, 49968]);

const HOST = '127.0.0.1';
const KEY_PATTERN = /^[0-9a-fA-F]{32}$/;

// How long one port may take to answer while the service is looked for (as the command-line
// client allows), and how long the whole search may take.
const PORT_TIME_LIMIT_MS = 2000;
const SEARCH_TIME_LIMIT_MS = 10000;

// A browser sends at most six requests at a time to one host and holds the rest, while the
// signature of a held request ages. The client keeps fewer than that in flight and signs each
// one when it leaves its own queue.
const REQUESTS_IN_FLIGHT = 4;

// The service refuses a t more than 15 s from its clock, both in whole seconds, so only a
// request answered 14 s or more after it was signed can have been refused for its age.
const SIGNATURE_AGE_LIMIT_MS = 14000;

// CSS font-stretch percentages for the OpenType width classes 1 (ultra-condensed) to 9
// (ultra-expanded), as the OpenType OS/2 table defines them.
const STRETCH_PERCENT = [50, 62.5, 75, 87.5, 100, 112.5, 125, 150, 200];
const SLANT_STYLE = ['normal', 'italic', 'oblique'];

// kind is one of:
//   'not-running'    nothing answers on any of the service's ports;
//   'blocked'        the browser does not let this page reach this computer;
//   'other-program'  programs answer on the ports, but none proves it is vlet with this key;
//   'refused'        something answered but turned the request down: the key or the clock is
//                    wrong (or another program holds the port);
//   'expired'        the request waited so long before the service saw it that its signature
//                    had expired, and again when it was sent afresh;
//   'not-found'      the service has no font file or face by that name;
//   'bad-font'       the browser could not use the file the service sent.
export class VletError extends Error {
  constructor(kind, message, options) {
    super(message, options);
    this.name = 'VletError';
    this.kind = kind;
  }
}

// The descriptors of a FontFace for one record of the list: weight, style and stretch. For a
// variable face, axes (as details() or the face's fvar give them: Tag, Min, Max) widen them to
// the ranges the face can draw, so that CSS picks it for every weight, width or slant in them
// and the browser sets the axis to the one asked for: wght is font-weight, wdth font-stretch
// in percent, and slnt an oblique angle (slnt counts a lean to the right as negative degrees,
// CSS as positive). An italic face stays italic.
export function faceDescriptors(record, axes = []) {
  const descriptors = {
    weight: String(record.Weight),
    style: SLANT_STYLE[record.Slant] ?? 'normal',
    stretch: `${STRETCH_PERCENT[record.Stretch - 1] ?? 100}%`,
  };
  const range = (tag, low, high) => {
    const axis = axes.find((candidate) => candidate.Tag === tag);
    if (!axis || !(axis.Min <= axis.Max)) return null;
    return [Math.min(Math.max(axis.Min, low), high), Math.min(Math.max(axis.Max, low), high)];
  };
  const weight = range('wght', 1, 1000);
  if (weight) descriptors.weight = `${weight[0]} ${weight[1]}`;
  const width = range('wdth', 0, Infinity);
  if (width) descriptors.stretch = `${width[0]}% ${width[1]}%`;
  const slant = range('slnt', -90, 90);
  if (slant && record.Slant !== 1) descriptors.style = `oblique ${-slant[1]}deg ${-slant[0]}deg`;
  return descriptors;
}

// An axis tag of CSS font-variation-settings: four characters from space to tilde.
const AXIS_TAG_PATTERN = /^[\x20-\x7e]{4}$/;

// The CSS font-variation-settings text for axis values ({ wght: 650, XOPQ: 0.25 } gives
// '"wght" 650, "XOPQ" 0.25'; no axes give 'normal'). Throws a TypeError for a tag that is not
// four printable ASCII characters or a value that is not a finite number.
export function variationSettings(variations) {
  const settings = Object.entries(variations ?? {}).map(([tag, value]) => {
    if (!AXIS_TAG_PATTERN.test(tag)) {
      throw new TypeError(`an axis tag is four characters from space to tilde, not '${tag}'`);
    }
    if (typeof value !== 'number' || !Number.isFinite(value)) {
      throw new TypeError(`the value of the axis '${tag}' must be a finite number`);
    }
    // A tag may hold a quote or a backslash, which CSS escapes with a backslash.
    return `"${tag.replace(/["\\]/g, '\\$&')}" ${value}`;
  });
  return settings.length > 0 ? settings.join(', ') : 'normal';
}

// The query naming one face: its PostScript name, and for a record its file too.
function faceQuery(recordOrName) {
  if (typeof recordOrName === 'string') return { ps: recordOrName };
  const query = { ps: recordOrName.PostScript };
  if (recordOrName.Path) query.fn = recordOrName.Path;
  return query;
}

// Finds the service and checks the key against it. Resolves to a VletClient; rejects with a
// TypeError for a key that is not 32 hexadecimal digits, else with a VletError.
export async function connect({
  key,
  ports = DEFAULT_PORTS,
  fetch = globalThis.fetch,
  crypto = globalThis.crypto,
  permissions = globalThis.navigator?.permissions,
  portTimeout = PORT_TIME_LIMIT_MS,
  searchTimeout = SEARCH_TIME_LIMIT_MS,
} = {}) {
  const signer = await makeSigner(key, crypto);
  // A browser's fetch must not be called as a method of another object, so it stays a plain
  // function in a closure.
  const send = (url, init) => fetch(url, init);
  const search = startTimer(searchTimeout);
  const found = { refused: [], others: [], silent: [] };
  try {
    // Try every port, even after a refusal: another program may hold an earlier port while
    // the service listens on a later one.
    for (const port of ports) {
      if (search.expired()) break;
      const base = `http://${HOST}:${port}`;
      const limit = { ms: portTimeout, search };
      const answer = await probePort({ base, port, signer, send, crypto, limit });
      if (answer.version !== undefined) {
        return new VletClient({ base, port, version: answer.version, signer, send, crypto });
      }
      found[answer.outcome]?.push(port);
    }
  } finally {
    search.stop();
  }
  throw await searchFailure(found, permissions);
}

// Asks one port for the service's proof (a JSON string: the hex HMAC of "vlet hello PORT
// NONCE") and then for its version. Resolves to { version } when
// the service proved itself, else to { outcome } with outcome one of 'refused' (something
// answered without cross-origin headers), 'others' (an answer that proves nothing), 'silent'
// (no answer within the time limit) or 'absent' (nothing listens).
async function probePort({ base, port, signer, send, crypto, limit }) {
  const nonce = randomHex(crypto, 16);
  const hello = await exchange(send, await signer.sign(base, '/font/hello', { n: nonce }), limit);
  if (hello.timedOut) return { outcome: 'silent' };
  if (!hello.response) return { outcome: await unreadableOutcome(send, signer, base, limit) };
  if (!hello.response.ok) {
    const text = await readText(hello.response);
    return { outcome: REFUSAL_TEXTS.has(text) ? 'refused' : 'others' };
  }
  const proof = await readJsonString(hello.response);
  if (proof !== (await signer.mac(`vlet hello ${port} ${nonce}`))) return { outcome: 'others' };
  const version = await exchange(send, await signer.sign(base, '/font/version', {}), limit);
  if (!version.response?.ok) return { outcome: 'refused' };
  const text = await readJsonString(version.response);
  return text === undefined ? { outcome: 'others' } : { version: text };
}

// A port whose answer the browser hid: a refusal if anything answers there at all.
async function unreadableOutcome(send, signer, base, limit) {
  const url = await signer.sign(base, '/font/hello', { n: '' });
  const probe = await answersAtAll(send, url, limit);
  if (probe === undefined) return 'silent';
  return probe ? 'refused' : 'absent';
}

// The error for a search that found no service, from what the ports did.
async function searchFailure({ refused, others, silent }, permissions) {
  // A browser hides a refusal of the service and any other program's answer alike, so a
  // refusal names the ports where it may have been another program.
  if (refused.length > 0) {
    return new VletError(
      'refused',
      'vlet refused the request: wrong key or clock ' +
        `(or another program answers on ${refused.join(', ')})`,
    );
  }
  if (others.length > 0) {
    return new VletError('other-program', `another program answers on ${others[0]}`);
  }
  if (silent.length > 0) {
    return new VletError(
      'other-program',
      `another program holds ${silent[0]} and does not answer`,
    );
  }
  if (await loopbackDenied(permissions)) {
    return new VletError(
      'blocked',
      'the browser blocks this page from reaching apps on this computer: allow it in the ' +
        "site's settings (local network access) and load the page again",
    );
  }
  return new VletError('not-running', 'vlet is not running');
}

// Whether the browser says it denies this page requests to the loopback address. The name of
// that permission differs between browsers and versions; a browser that knows none of them
// rejects the query, which means it does not block such requests by permission at all.
async function loopbackDenied(permissions) {
  if (typeof permissions?.query !== 'function') return false;
  for (const name of ['loopback-network', 'local-network-access']) {
    try {
      const status = await permissions.query({ name });
      return status.state === 'denied';
    } catch {
      // Not a permission this browser knows; try the next name.
    }
  }
  return false;
}

export class VletClient {
  #base;
  #signer;
  #send;
  #familyPrefix;
  #faceCount = 0;
  #queue = new RequestQueue(REQUESTS_IN_FLIGHT);

  // Made by connect, not by the page.
  constructor({ base, port, version, signer, send, crypto }) {
    this.#base = base;
    this.#signer = signer;
    this.#send = send;
    this.port = port;
    this.version = version;
    // Family names of our faces carry a random part, so they never meet a family the page
    // declares itself, nor one that another connection to the service made.
    this.#familyPrefix = `vlet-${randomHex(crypto, 4)}-`;
  }

  // The installed faces, read afresh by the service on every call.
  async list() {
    return this.#request('/font/list', {}, (response) => response.json(), null);
  }

  // The bytes of one font file; name is a FileName or a Path from the list.
  async file(name) {
    return this.#request(
      '/font/file',
      { fn: name },
      (response) => response.arrayBuffer(),
      () => new VletError('not-found', `vlet cannot find the font file '${name}'`),
    );
  }

  // The bytes of one face as a font file of its own, by a record of the list or a PostScript
  // name: a face inside a collection comes cut out of it, since a browser draws only a
  // collection's first face. A record's Path goes along, so the service reads that file alone.
  async face(recordOrName) {
    const query = faceQuery(recordOrName);
    return this.#request(
      '/font/face',
      query,
      (response) => response.arrayBuffer(),
      () => new VletError('not-found', `vlet cannot find the face '${query.ps}'`),
    );
  }

  // What the service reads from one face's tables (names, axes, named instances, features,
  // scripts, coverage), by a record of the list or a PostScript name, as the parsed object.
  async details(recordOrName) {
    const query = faceQuery(recordOrName);
    return this.#request(
      '/font/details',
      query,
      (response) => response.json(),
      () => new VletError('not-found', `vlet cannot find the face '${query.ps}'`),
    );
  }

  // Downloads the record's face, makes a FontFace of it under a family name of its own, adds
  // it to document.fonts and resolves once it is loaded. The name for CSS is face.family. A
  // variable face is declared with the ranges of its axes (see faceDescriptors).
  // variations ({ wght: 650 }) become the face's variationSettings descriptor, so the face
  // draws at those axis values wherever it is used.
  async loadFontFace(record, { variations } = {}) {
    const settings = variations === undefined ? undefined : variationSettings(variations);
    const bytes = await this.face(record);
    const descriptors = faceDescriptors(record, fontAxes(bytes));
    if (settings !== undefined) descriptors.variationSettings = settings;
    this.#faceCount += 1;
    const face = new FontFace(this.#familyPrefix + this.#faceCount, bytes, descriptors);
    try {
      await face.load();
    } catch (cause) {
      throw new VletError('bad-font', `the browser cannot use the face '${record.PostScript}'`, {
        cause,
      });
    }
    document.fonts.add(face);
    return face;
  }

  // Watches the installed fonts for changes: callback gets each batch the service reports
  // ({ Generation, Changed, Overflow }). The stream's URL is signed afresh each time it opens,
  // since a signature is stale 15 s later and EventSource would reconnect with the old one.
  // Returns a function that stops watching.
  watch(callback, options = {}) {
    return watchEvents({
      open: (query) => this.#signer.sign(this.#base, '/font/events', query),
      callback,
      ...options,
    });
  }

  // Sends one signed request when the queue lets it go, and reads its answer with read() before
  // the next one may leave. missing() makes the error for a name the service does not have, or
  // is null for a route without names.
  #request(path, query, read, missing) {
    return this.#queue.run(async () => {
      const first = await this.#attempt(path, query);
      // A signature can expire while the request waits in the browser or the service; a fresh
      // one is worth one more try.
      const answer = mayHaveExpired(first) ? await this.#attempt(path, query) : first;
      if (answer.response) return read(answer.response);
      throw await this.#failure(answer, missing);
    });
  }

  // One signed request. Resolves to { response } for a success, to { absent: true } when
  // nothing answers, else to { refusal, old }: the service's text when the answer could be
  // read, and whether it came so late that the signature may have aged past its limit.
  async #attempt(path, query) {
    const signedAt = Date.now();
    const url = await this.#signer.sign(this.#base, path, query);
    const { response } = await exchange(this.#send, url);
    if (response?.ok) return { response };
    const old = Date.now() - signedAt >= SIGNATURE_AGE_LIMIT_MS;
    if (response) return { refusal: await readText(response), old };
    if (!(await answersAtAll(this.#send, url))) return { absent: true };
    return { refusal: undefined, old };
  }

  async #failure(answer, missing) {
    if (answer.absent) return new VletError('not-running', 'vlet is not running');
    if (mayHaveExpired(answer) && answer.old) {
      return new VletError(
        'expired',
        'the request waited too long before vlet saw it, and its signature expired',
      );
    }
    if (REFUSAL_TEXTS.has(answer.refusal) || !missing) return refusedError();
    if (answer.refusal !== undefined) return missing();
    // The browser hid the service's reason: if the key and the clock pass now, the name was
    // what the service turned down.
    const url = await this.#signer.sign(this.#base, '/font/version', {});
    const check = await exchange(this.#send, url);
    return check.response?.ok ? missing() : refusedError();
  }
}

// How long watch() waits before it opens the stream again after a drop: the first delay,
// doubled after each try that did not get as far as `ready`, up to the last.
const REOPEN_FIRST_DELAY_MS = 500;
const REOPEN_LAST_DELAY_MS = 30000;

// Opens the stream at the URL open(query) signs, and again after every drop, carrying the id
// of the last event seen so that the service tells of changes made in between.
function watchEvents({
  open,
  callback,
  onReady = () => {},
  EventSource = globalThis.EventSource,
  firstDelay = REOPEN_FIRST_DELAY_MS,
  lastDelay = REOPEN_LAST_DELAY_MS,
}) {
  let stopped = false;
  let source = null;
  let timer = null;
  let delay = firstDelay;
  let lastId = '';

  const seen = (event) => {
    if (event.lastEventId) lastId = event.lastEventId;
  };
  const reopenLater = () => {
    if (stopped) return;
    source?.close();
    source = null;
    timer = setTimeout(() => {
      timer = null;
      start();
    }, delay);
    delay = Math.min(delay * 2, lastDelay);
  };
  const start = async () => {
    let url;
    try {
      url = await open(lastId ? { lastEventId: lastId } : {});
    } catch {
      reopenLater();
      return;
    }
    if (stopped) return;
    // EventSource's own reconnection would send the stale signature: every error closes the
    // stream here, and a fresh one opens later.
    const current = new EventSource(url);
    source = current;
    current.addEventListener('ready', (event) => {
      seen(event);
      delay = firstDelay;
      onReady();
    });
    current.addEventListener('fonts', (event) => {
      const change = parseChange(event.data);
      if (!change) return;
      seen(event);
      callback(change);
    });
    current.addEventListener('error', () => {
      if (source === current) reopenLater();
    });
  };

  start();
  return () => {
    stopped = true;
    clearTimeout(timer);
    timer = null;
    source?.close();
    source = null;
  };
}

// The data of a `fonts` event, or null for data that is not one.
function parseChange(data) {
  let value;
  try {
    value = JSON.parse(data);
  } catch {
    return null;
  }
  if (typeof value !== 'object' || value === null) return null;
  const { Generation, Changed, Overflow } = value;
  if (!Number.isSafeInteger(Generation) || !Array.isArray(Changed)) return null;
  if (!Changed.every((path) => typeof path === 'string')) return null;
  return { Generation, Changed, Overflow: Overflow === true };
}

// Whether a failed attempt may have been refused for the age of its signature: the service
// said so, or hid its reason and answered late.
function mayHaveExpired(answer) {
  if (answer.response || answer.absent) return false;
  return answer.refusal === 'time wrong' || (answer.refusal === undefined && answer.old);
}

// The texts of the service's signature check, which turn a request down before any route.
const REFUSAL_TEXTS = new Set(['time wrong', 'rand wrong', 'sign wrong']);

function refusedError() {
  return new VletError('refused', 'vlet refused the request: wrong key or clock');
}

// Runs at most `limit` tasks at a time, the others in the order they came.
class RequestQueue {
  #limit;
  #running = 0;
  #waiting = [];

  constructor(limit) {
    this.#limit = limit;
  }

  async run(task) {
    if (this.#running >= this.#limit) await new Promise((resolve) => this.#waiting.push(resolve));
    else this.#running += 1;
    try {
      return await task();
    } finally {
      const next = this.#waiting.shift();
      // The slot passes straight to the next task, so a task that arrives meanwhile cannot
      // take it out of turn.
      if (next) next();
      else this.#running -= 1;
    }
  }
}

// Resolves to { sign, mac } after checking and importing the key once: sign(base, path, query)
// makes a signed URL, mac(text) the lower-case hex HMAC-SHA256 (RFC 2104) of a text.
async function makeSigner(key, crypto) {
  const text = typeof key === 'string' ? key.trim() : '';
  if (!KEY_PATTERN.test(text)) throw new TypeError('the key must be 32 hexadecimal digits');
  const bytes = new Uint8Array(16);
  for (let i = 0; i < 16; i += 1) bytes[i] = parseInt(text.slice(2 * i, 2 * i + 2), 16);
  const hmacKey = await crypto.subtle.importKey(
    'raw',
    bytes,
    { name: 'HMAC', hash: 'SHA-256' },
    false,
    ['sign'],
  );
  const encoder = new TextEncoder();
  const mac = async (message) => {
    const digest = await crypto.subtle.sign('HMAC', hmacKey, encoder.encode(message));
    return toHex(new Uint8Array(digest));
  };
  const sign = async (base, path, query) => {
    // The service counts time in seconds, not the milliseconds of Date.now().
    const t = String(Math.floor(Date.now() / 1000));
    const r = randomHex(crypto, 8);
    const s = await mac(path + t + r);
    const url = new URL(path, base);
    // Every value is percent-encoded by encodeURIComponent itself: URLSearchParams would write
    // a space as '+', which a reader that takes '+' literally would misread.
    const pairs = Object.entries({ ...query, t, r, s });
    url.search = pairs.map(([name, value]) => `${name}=${encodeURIComponent(value)}`).join('&');
    return url.href;
  };
  return { sign, mac };
}

// Sends one request. The service's answers to a refused request carry no cross-origin
// headers, so the browser hides them: fetch rejects exactly as when nothing listens. Resolves
// to { response }, to {} for such a failure, or to { timedOut: true } when the time limit (see
// startTimer) ran out first.
async function exchange(send, url, limit = {}) {
  const timer = startTimer(limit.ms, limit.search);
  try {
    return { response: await send(url, { cache: 'no-store', signal: timer.signal }) };
  } catch {
    return timer.expired() ? { timedOut: true } : {};
  } finally {
    timer.stop();
  }
}

// A request in 'no-cors' mode needs no cross-origin headers: it resolves with an opaque
// response whenever anything answers, and rejects only when nothing does. HEAD keeps a body
// from coming back should the service answer this time. Resolves to true or false, or to
// undefined when the time limit (see startTimer) ran out first.
async function answersAtAll(send, url, limit = {}) {
  const timer = startTimer(limit.ms, limit.search);
  try {
    await send(url, { method: 'HEAD', mode: 'no-cors', cache: 'no-store', signal: timer.signal });
    return true;
  } catch {
    return timer.expired() ? undefined : false;
  } finally {
    timer.stop();
  }
}

// An AbortSignal that fires after `ms` milliseconds, or as soon as the timer `outer` has
// fired; none when ms is undefined. stop() lets go of the clock once the signal is not needed.
function startTimer(ms, outer) {
  if (ms === undefined) return { signal: undefined, expired: () => false, stop: () => {} };
  const controller = new AbortController();
  let fired = false;
  const fire = () => {
    fired = true;
    controller.abort();
  };
  const id = setTimeout(fire, ms);
  if (outer?.expired()) fire();
  outer?.signal.addEventListener('abort', fire);
  return {
    signal: controller.signal,
    expired: () => fired,
    stop: () => {
      clearTimeout(id);
      outer?.signal.removeEventListener('abort', fire);
    },
  };
}

// The body as text without its final line break, or undefined when it cannot be read.
async function readText(response) {
  try {
    return (await response.text()).replace(/\r?\n$/, '');
  } catch {
    return undefined;
  }
}

// The text of an answer that is a JSON string (the version, the proof), or undefined when it
// is anything else.
async function readJsonString(response) {
  try {
    const version = await response.json();
    return typeof version === 'string' ? version : undefined;
  } catch {
    return undefined;
  }
}

function randomHex(crypto, byteCount) {
  return toHex(crypto.getRandomValues(new Uint8Array(byteCount)));
}

function toHex(bytes) {
  return Array.from(bytes, (byte) => byte.toString(16).padStart(2, '0')).join('');
}
