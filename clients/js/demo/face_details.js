// What the demo page does with a face's details: fetches them a few at a time, tells whether a
// face can write a text, picks the family's name in the reader's language, and makes the
// sliders and the named-instance menu of a variable face.
import { variationSettings } from '../vlet.js';

// Details requests the page keeps in flight. The client lets four requests out at a time;
// leaving two of them to the previews' face downloads keeps the page drawing while a filter
// checks hundreds of faces, and a machine with thousands of fonts sees at most two details
// requests at once from this page.
const DETAILS_AT_ONCE = 2;

// Fetches details through `client`, each face once, at most DETAILS_AT_ONCE at a time, and
// calls onDetails() after each answer. Faces a preview shows go before faces a filter asks
// about; the filter's requests that have not left yet can be dropped when the filter changes.
export class DetailsLoader {
  #client;
  #onDetails;
  #known = new Map();
  #running = 0;
  #shown = [];
  #filtered = [];

  constructor(client, onDetails) {
    this.#client = client;
    this.#onDetails = onDetails;
  }

  // The details of the face already fetched, or undefined.
  known(record) {
    return this.#known.get(keyOf(record))?.details;
  }

  // Resolves to the face's details, or to null when they cannot be had. forFilter puts the
  // request behind the previews' and lets dropFiltered() take it back.
  get(record, { forFilter = false } = {}) {
    const key = keyOf(record);
    const entry = this.#known.get(key);
    if (entry) {
      // A face the filter asked about comes forward once a preview shows it.
      if (!forFilter && entry.waiting === this.#filtered) this.#move(entry, this.#shown);
      return entry.promise;
    }
    const made = { record, waiting: null, details: undefined };
    made.promise = new Promise((resolve) => {
      made.resolve = resolve;
    });
    this.#known.set(key, made);
    this.#move(made, forFilter ? this.#filtered : this.#shown);
    this.#next();
    return made.promise;
  }

  // Forgets the filter's requests that have not been sent; asking again queues them afresh.
  dropFiltered() {
    for (const entry of this.#filtered) this.#known.delete(keyOf(entry.record));
    this.#filtered = [];
  }

  // Sends nothing more: the page has moved on to another connection.
  stop() {
    this.dropFiltered();
    this.#shown = [];
  }

  #move(entry, queue) {
    if (entry.waiting) entry.waiting.splice(entry.waiting.indexOf(entry), 1);
    entry.waiting = queue;
    queue.push(entry);
  }

  #next() {
    while (this.#running < DETAILS_AT_ONCE) {
      const entry = this.#shown.shift() ?? this.#filtered.shift();
      if (!entry) return;
      entry.waiting = null;
      this.#running += 1;
      this.#client
        .details(entry.record)
        .catch(() => null)
        .then((details) => {
          entry.details = details;
          this.#running -= 1;
          entry.resolve(details);
          this.#onDetails();
          this.#next();
        });
    }
  }
}

function keyOf(record) {
  return `${record.Path}\n${record.PostScript}`;
}

// The distinct code points of a text that a face must cover to write it; white space does not
// count, since a font need not draw it and the browser lays it out anyway.
export function codePointsOf(text) {
  const points = new Set();
  for (const character of text) {
    if (!/\s/u.test(character)) points.add(character.codePointAt(0));
  }
  return [...points];
}

// Whether the face's Unicode ranges (sorted [first, last] pairs) hold every code point.
export function canWrite(details, codePoints) {
  const ranges = details?.Unicode ?? [];
  return codePoints.every((point) => {
    let low = 0;
    let high = ranges.length - 1;
    while (low <= high) {
      const middle = (low + high) >> 1;
      const [first, last] = ranges[middle];
      if (point < first) high = middle - 1;
      else if (point > last) low = middle + 1;
      else return true;
    }
    return false;
  });
}

// The family name in the first of the reader's languages the face has a name for, as
// { tag, name }, or null. A language matches its own tag ignoring case, else a tag of the same
// primary language ('de' matches 'de-DE', 'de-AT' matches 'de-DE' when no 'de-AT' is there).
export function localFamilyName(details, languages) {
  const names = Object.entries(details?.LocalizedFamilies ?? {});
  const primary = (tag) => tag.toLowerCase().split('-')[0];
  for (const language of languages) {
    const exact = names.find(([tag]) => tag.toLowerCase() === language.toLowerCase());
    const close = exact ?? names.find(([tag]) => primary(tag) === primary(language));
    if (close) return { tag: close[0], name: close[1] };
  }
  return null;
}

function element(tag, className, text) {
  const node = document.createElement(tag);
  if (className) node.className = className;
  if (text !== undefined) node.textContent = text;
  return node;
}

// The sliders of a variable face's visible axes and the menu of its named instances, which
// keep `preview`'s font-variation-settings at the values they show. Hidden axes get no slider,
// but a named instance sets them too. Returns null for a face without axes.
export function variationControls(details, preview) {
  if (!details?.Axes?.length) return null;
  const values = Object.fromEntries(details.Axes.map((axis) => [axis.Tag, axis.Default]));
  const controls = element('div', 'variations');
  const sliders = new Map();
  const menu = element('select', 'instances');
  const apply = () => {
    preview.style.fontVariationSettings = variationSettings(values);
    for (const [tag, { input, shown }] of sliders) {
      input.value = String(values[tag]);
      shown.textContent = formatValue(values[tag]);
    }
    const matching = details.Instances.findIndex((instance) =>
      Object.entries(instance.Coordinates).every(([tag, value]) => values[tag] === value),
    );
    menu.value = matching < 0 ? '' : String(matching);
  };
  for (const axis of details.Axes.filter((candidate) => !candidate.Hidden)) {
    const label = element('label', 'axis');
    label.dataset.tag = axis.Tag;
    const input = element('input');
    input.type = 'range';
    input.min = String(axis.Min);
    input.max = String(axis.Max);
    // Whole-number axes move in whole steps; others, such as a slant of -0.5 to 0.5, freely.
    const whole = [axis.Min, axis.Default, axis.Max].every(Number.isInteger);
    input.step = whole && axis.Max - axis.Min >= 10 ? '1' : 'any';
    const shown = element('output');
    input.addEventListener('input', () => {
      values[axis.Tag] = Number(input.value);
      apply();
    });
    label.append(element('span', 'axis-name', axis.Name ?? axis.Tag), input, shown);
    controls.append(label);
    sliders.set(axis.Tag, { input, shown });
  }
  if (details.Instances.length > 0) {
    menu.append(new Option('Named instance…', ''));
    details.Instances.forEach((instance, index) => {
      const name = instance.Name ?? instance.PostScript ?? `#${index + 1}`;
      menu.append(new Option(name, String(index)));
    });
    menu.addEventListener('change', () => {
      const instance = details.Instances[Number(menu.value)];
      if (!instance) return;
      Object.assign(values, instance.Coordinates);
      apply();
    });
    controls.append(menu);
  }
  apply();
  return controls;
}

function formatValue(value) {
  return Number.isInteger(value) ? String(value) : value.toFixed(2);
}
