// The demo page: connects to vlet with the user's key, shows every installed family with a
// preview of each face in that face, filters them by name and by the text they can write,
// moves a variable face's axes and downloads a face's file. The list follows the fonts as
// they are installed and removed.
import { connect, VletError } from '../vlet.js';
import {
  canWrite,
  codePointsOf,
  DetailsLoader,
  localFamilyName,
  variationControls,
} from './face_details.js';

const KEY_STORAGE = 'vlet-demo-key';
// Previews start loading a little before they scroll into view.
const PREVIEW_MARGIN = '400px';

const elements = {
  form: document.getElementById('connect-form'),
  key: document.getElementById('key'),
  status: document.getElementById('status'),
  search: document.getElementById('search'),
  canWrite: document.getElementById('can-write'),
  sample: document.getElementById('sample'),
  count: document.getElementById('count'),
  updated: document.getElementById('updated'),
  families: document.getElementById('families'),
};

// The record each preview shows.
const recordOf = new WeakMap();

// What the page shows now; replaced as a whole on every connect, so work for an older
// connection can tell it has been overtaken.
let shown = newView();

function newView() {
  return {
    client: null,
    details: null,
    sharedFiles: new Set(),
    faces: [],
    observer: null,
    stopWatching: null,
    // A reading of the list is under way, and whether another is due once it ends.
    refreshing: false,
    refreshDue: false,
  };
}

function setStatus(kind, text) {
  elements.status.dataset.kind = kind;
  elements.status.textContent = text;
}

function describeFailure(error) {
  if (!(error instanceof VletError)) return ['error', `Something went wrong: ${error.message}`];
  switch (error.kind) {
    case 'not-running':
      return ['not-running', 'vlet is not running on this computer.'];
    case 'blocked':
      return ['blocked', `The browser blocked this page: ${error.message}.`];
    case 'other-program':
      return [
        'other-program',
        `vlet is not running, or not with this key: ${error.message}. Stop that program, or ` +
          'start vlet before it.',
      ];
    case 'refused':
      return ['refused', `${error.message}.`];
    case 'expired':
      return ['expired', `${error.message}: vlet or this computer is very busy; try again.`];
    case 'not-found':
      return ['not-found', `${error.message}: it may have been removed since the list was read.`];
    case 'bad-font':
      return ['bad-font', `${error.message}.`];
    default:
      return ['error', error.message];
  }
}

function showFailure(error) {
  const [kind, text] = describeFailure(error);
  setStatus(kind, text);
}

// A key handed over as #key=... is kept like a typed one and then taken out of the address,
// so it stays in neither the history nor a bookmark.
function takeKeyFromAddress() {
  const key = new URLSearchParams(location.hash.slice(1)).get('key');
  if (key === null) return;
  localStorage.setItem(KEY_STORAGE, key);
  history.replaceState(null, '', location.pathname + location.search);
}

function groupByFamily(records) {
  const families = new Map();
  for (const record of records) {
    const faces = families.get(record.FamilyName) ?? [];
    faces.push(record);
    families.set(record.FamilyName, faces);
  }
  const byName = (a, b) => a[0].localeCompare(b[0]);
  const byStyle = (a, b) => a.Stretch - b.Stretch || a.Weight - b.Weight || a.Slant - b.Slant;
  return [...families].sort(byName).map(([name, faces]) => [name, faces.sort(byStyle)]);
}

function element(tag, className, text) {
  const node = document.createElement(tag);
  if (className) node.className = className;
  if (text !== undefined) node.textContent = text;
  return node;
}

const SLANT_WORDS = ['upright', 'italic', 'oblique'];

function faceRow(record) {
  const row = element('li', 'face');
  row.dataset.postscript = record.PostScript;
  const about = element('div', 'about');
  about.append(
    element('span', 'style', record.Style),
    element(
      'span',
      'details',
      `${record.Weight} · width ${record.Stretch} · ${SLANT_WORDS[record.Slant] ?? ''} · ` +
        record.FileName,
    ),
  );
  const preview = element('p', 'preview', elements.sample.value);
  preview.dataset.state = 'waiting';
  recordOf.set(preview, record);
  recordOf.set(row, record);
  const drawing = element('div', 'drawing');
  drawing.append(preview);
  const download = element('button', 'download', 'Download');
  download.type = 'button';
  download.title = `Save ${record.FileName}`;
  download.addEventListener('click', () => downloadFace(shown, record));
  row.append(about, drawing, download);
  return row;
}

function familySection(name, faces) {
  const section = element('section', 'family');
  section.dataset.family = name;
  const heading = element('h2', null, name || '(no family name)');
  const count = `${faces.length} ${faces.length === 1 ? 'face' : 'faces'}`;
  // The family's name in the reader's language goes here once a face's details tell it.
  const localName = element('span', 'local-name');
  localName.hidden = true;
  heading.append(localName, element('span', 'face-count', count));
  const list = element('ul', 'faces');
  list.append(...faces.map(faceRow));
  section.append(heading, list);
  return section;
}

// Once a face is shown, its details give the family's name in the reader's language and, for a
// variable face, its sliders and named instances.
async function showDetails(view, preview) {
  const record = recordOf.get(preview);
  const details = await view.details.get(record);
  if (view !== shown || !details) return;
  const row = preview.closest('.face');
  if (!row.querySelector('.variations')) {
    const controls = variationControls(details, preview);
    if (controls) row.querySelector('.drawing').append(controls);
  }
  const localName = row.closest('.family').querySelector('.local-name');
  const local = localFamilyName(details, navigator.languages ?? [navigator.language]);
  if (localName.hidden && local && local.name !== record.FamilyName) {
    localName.textContent = local.name;
    localName.lang = local.tag;
    localName.hidden = false;
  }
}

async function showPreview(view, preview) {
  showDetails(view, preview);
  preview.dataset.state = 'loading';
  try {
    const face = await view.client.loadFontFace(recordOf.get(preview));
    if (view !== shown) {
      document.fonts.delete(face);
      return;
    }
    view.faces.push(face);
    preview.style.fontFamily = `${face.family}, system-ui, sans-serif`;
    preview.dataset.state = 'loaded';
  } catch (error) {
    if (view !== shown) return;
    preview.dataset.state = 'failed';
    preview.title = describeFailure(error)[1];
  }
}

// A face of a file that holds several (a collection) downloads as a font of that face alone,
// named for its PostScript name; any other face downloads as its file.
async function downloadFace(view, record) {
  try {
    const member = view.sharedFiles.has(record.Path);
    const bytes = member
      ? await view.client.face(record)
      : await view.client.file(record.Path || record.FileName);
    const url = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
    const link = element('a');
    link.href = url;
    link.download = member ? `${record.PostScript}.${fontExtension(bytes)}` : record.FileName;
    document.body.append(link);
    link.click();
    link.remove();
    // The browser has taken the blob's contents once the click has run its course.
    setTimeout(() => URL.revokeObjectURL(url), 60_000);
  } catch (error) {
    showFailure(error);
  }
}

// The OpenType tag 'OTTO' opens a font of CFF outlines (.otf); TrueType outlines go in .ttf.
function fontExtension(bytes) {
  const head = new Uint8Array(bytes, 0, Math.min(4, bytes.byteLength));
  const tag = String.fromCharCode(...head);
  return tag === 'OTTO' ? 'otf' : 'ttf';
}

// The files the list names more than once: collections, whose faces are cut out to download.
function sharedFilesOf(records) {
  const seen = new Set();
  const shared = new Set();
  for (const record of records) {
    if (seen.has(record.Path)) shared.add(record.Path);
    seen.add(record.Path);
  }
  return shared;
}

// Whether the search words are part of the family's name, or of the face's style or
// PostScript name.
function matchesSearch(record, words) {
  return [record.FamilyName, record.Style, record.PostScript].some((name) =>
    (name ?? '').toLowerCase().includes(words),
  );
}

// Shows the faces whose family, style or PostScript name holds the search words, and of them
// those that can write the filter's text. A face whose details are not known yet stays hidden
// until they come; only the faces the search leaves are asked about.
function applyFilters() {
  const view = shown;
  const words = elements.search.value.trim().toLowerCase();
  const points = codePointsOf(elements.canWrite.value);
  let visible = 0;
  let checking = 0;
  const sections = elements.families.querySelectorAll('.family');
  for (const section of sections) {
    let faces = 0;
    for (const row of section.querySelectorAll('.face')) {
      const record = recordOf.get(row);
      const named = matchesSearch(record, words);
      const details = points.length > 0 && named ? view.details.known(record) : undefined;
      if (named && points.length > 0 && details === undefined) {
        checking += 1;
        view.details.get(record, { forFilter: true });
      }
      row.hidden = !named || (points.length > 0 && !(details && canWrite(details, points)));
      if (!row.hidden) faces += 1;
    }
    section.hidden = faces === 0;
    if (!section.hidden) visible += 1;
  }
  elements.count.dataset.checking = String(checking);
  elements.count.textContent =
    `${visible} of ${sections.length} families` +
    (checking > 0 ? ` (checking ${checking} more faces)` : '');
}

// Details come one after another; the filters run again once per turn of the page, not once
// per answer.
let filtersScheduled = false;
function scheduleFilters(view) {
  if (view !== shown || filtersScheduled) return;
  filtersScheduled = true;
  setTimeout(() => {
    filtersScheduled = false;
    applyFilters();
  }, 0);
}

// A changed filter or search no longer needs what the last one asked about.
function filtersChanged() {
  shown.details?.dropFiltered();
  applyFilters();
}

function forget(view) {
  view.stopWatching?.();
  view.observer?.disconnect();
  view.details?.stop();
  for (const face of view.faces) document.fonts.delete(face);
}

// The row of a face, one per file and PostScript name: a row already shown is kept as it is
// (its preview, its sliders) when the list is read again.
function faceKey(record) {
  return `${record.Path}\u0000${record.PostScript}`;
}

// Shows the records by family. Rows and family sections the page shows already stay; new
// faces get new rows, whose previews load as they come into view.
function showRecords(view, records) {
  view.sharedFiles = sharedFilesOf(records);
  const rows = new Map();
  for (const row of elements.families.querySelectorAll('.face')) {
    rows.set(faceKey(recordOf.get(row)), row);
  }
  const sectionsShown = new Map();
  for (const section of elements.families.querySelectorAll('.family')) {
    sectionsShown.set(section.dataset.family, section);
  }
  const families = groupByFamily(records);
  const sections = families.map(([name, faces]) => {
    const section = sectionsShown.get(name) ?? familySection(name, []);
    const list = section.querySelector('.faces');
    list.replaceChildren(
      ...faces.map((record) => {
        const row = rows.get(faceKey(record));
        if (row) return row;
        const fresh = faceRow(record);
        view.observer.observe(fresh.querySelector('.preview'));
        return fresh;
      }),
    );
    section.querySelector('.face-count').textContent =
      `${faces.length} ${faces.length === 1 ? 'face' : 'faces'}`;
    return section;
  });
  elements.families.replaceChildren(...sections);
  applyFilters();
  return families;
}

// Reads the list again after the service told of a change. Changes that come while a reading
// is under way cause one more reading after it, not one each.
async function refresh(view) {
  if (view.refreshing) {
    view.refreshDue = true;
    return;
  }
  view.refreshing = true;
  try {
    do {
      view.refreshDue = false;
      let records;
      try {
        records = await view.client.list();
      } catch {
        // The next change, or the next connect, reads it again; the status keeps telling of
        // what the user did last.
        return;
      }
      if (view !== shown) return;
      const families = showRecords(view, records);
      elements.updated.textContent =
        `Updated ${new Date().toLocaleTimeString()}: ${records.length} faces in ` +
        `${families.length} families.`;
      elements.updated.hidden = false;
    } while (view.refreshDue);
  } finally {
    view.refreshing = false;
  }
}

async function start(key) {
  forget(shown);
  const view = newView();
  shown = view;
  elements.families.replaceChildren();
  elements.count.textContent = '';
  elements.updated.hidden = true;
  delete elements.updated.dataset.live;
  elements.search.disabled = true;
  elements.canWrite.disabled = true;
  setStatus('connecting', 'Looking for vlet…');
  try {
    view.client = await connect({ key });
    view.details = new DetailsLoader(view.client, () => scheduleFilters(view));
    const records = await view.client.list();
    if (view !== shown) return;
    view.observer = new IntersectionObserver(
      (entries) => {
        for (const entry of entries) {
          if (!entry.isIntersecting) continue;
          view.observer.unobserve(entry.target);
          showPreview(view, entry.target);
        }
      },
      { rootMargin: PREVIEW_MARGIN },
    );
    const families = showRecords(view, records);
    view.stopWatching = view.client.watch(() => refresh(view), {
      onReady: () => {
        if (view !== shown) return;
        elements.updated.dataset.live = 'true';
        if (elements.updated.hidden) {
          elements.updated.textContent = 'Following changes to your fonts.';
          elements.updated.hidden = false;
        }
      },
    });
    elements.search.disabled = false;
    elements.canWrite.disabled = false;
    setStatus(
      'connected',
      `Connected to vlet ${view.client.version} on port ${view.client.port}: ` +
        `${records.length} faces in ${families.length} families.`,
    );
  } catch (error) {
    if (view !== shown) return;
    // connect throws a TypeError for a malformed key, before it sends anything.
    if (error instanceof TypeError && !view.client) {
      setStatus('bad-key', 'The key must be 32 hexadecimal digits (the contents of vlet.key).');
      return;
    }
    showFailure(error);
  }
}

elements.form.addEventListener('submit', (event) => {
  event.preventDefault();
  const key = elements.key.value.trim();
  localStorage.setItem(KEY_STORAGE, key);
  start(key);
});

elements.search.addEventListener('input', filtersChanged);
elements.canWrite.addEventListener('input', filtersChanged);

elements.sample.addEventListener('input', () => {
  for (const preview of elements.families.querySelectorAll('.preview')) {
    preview.textContent = elements.sample.value;
  }
});

takeKeyFromAddress();
const storedKey = localStorage.getItem(KEY_STORAGE);
if (storedKey) {
  elements.key.value = storedKey;
  start(storedKey);
}
