// The demo page: connects to vlet with the user's key, shows every installed family with a
// preview of each face in that face, filters them by name and downloads a face's file.
import { connect, VletError } from '../vlet.js';

const KEY_STORAGE = 'vlet-demo-key';
// Previews start loading a little before they scroll into view.
const PREVIEW_MARGIN = '400px';

const elements = {
  form: document.getElementById('connect-form'),
  key: document.getElementById('key'),
  status: document.getElementById('status'),
  search: document.getElementById('search'),
  sample: document.getElementById('sample'),
  count: document.getElementById('count'),
  families: document.getElementById('families'),
};

// The record each preview shows.
const recordOf = new WeakMap();

// What the page shows now; replaced as a whole on every connect, so work for an older
// connection can tell it has been overtaken.
let shown = { client: null, faces: [], observer: null };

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
  const download = element('button', 'download', 'Download');
  download.type = 'button';
  download.title = `Save ${record.FileName}`;
  download.addEventListener('click', () => downloadFace(shown, record));
  row.append(about, preview, download);
  return row;
}

function familySection(name, faces) {
  const section = element('section', 'family');
  section.dataset.family = name;
  const heading = element('h2', null, name || '(no family name)');
  const count = `${faces.length} ${faces.length === 1 ? 'face' : 'faces'}`;
  heading.append(element('span', 'face-count', count));
  const list = element('ul', 'faces');
  list.append(...faces.map(faceRow));
  section.append(heading, list);
  return section;
}

async function showPreview(view, preview) {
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

async function downloadFace(view, record) {
  try {
    const bytes = await view.client.file(record.Path || record.FileName);
    const url = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
    const link = element('a');
    link.href = url;
    link.download = record.FileName;
    document.body.append(link);
    link.click();
    link.remove();
    // The browser has taken the blob's contents once the click has run its course.
    setTimeout(() => URL.revokeObjectURL(url), 60_000);
  } catch (error) {
    showFailure(error);
  }
}

function applySearch() {
  const words = elements.search.value.trim().toLowerCase();
  let visible = 0;
  const sections = elements.families.querySelectorAll('.family');
  for (const section of sections) {
    section.hidden = !section.dataset.family.toLowerCase().includes(words);
    if (!section.hidden) visible += 1;
  }
  elements.count.textContent = `${visible} of ${sections.length} families`;
}

function forget(view) {
  view.observer?.disconnect();
  for (const face of view.faces) document.fonts.delete(face);
}

async function start(key) {
  forget(shown);
  const view = { client: null, faces: [], observer: null };
  shown = view;
  elements.families.replaceChildren();
  elements.count.textContent = '';
  elements.search.disabled = true;
  setStatus('connecting', 'Looking for vlet…');
  try {
    view.client = await connect({ key });
    const records = await view.client.list();
    if (view !== shown) return;
    const families = groupByFamily(records);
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
    const sections = families.map(([name, faces]) => familySection(name, faces));
    elements.families.replaceChildren(...sections);
    for (const preview of elements.families.querySelectorAll('.preview')) {
      view.observer.observe(preview);
    }
    elements.search.disabled = false;
    applySearch();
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

elements.search.addEventListener('input', applySearch);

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
