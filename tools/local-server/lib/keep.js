'use strict';
// Keeps the data set in a file between runs, as a real server keeps its database: the
// accounts' tokens, the files made and edited, the uploaded media. The file also holds a
// digest of the demo's seed files; when they changed (a new version of the demo), the
// kept data set no longer fits and the server starts from the seed again.

const fs = require('fs');
const path = require('path');
const crypto = require('crypto');

const SAVE_DELAY_MS = 300;

function seedDigest() {
  const dir = path.join(__dirname, '..', 'demo');
  const hash = crypto.createHash('sha256');
  for (const name of fs.readdirSync(dir).filter((n) => n.endsWith('.json')).sort()) {
    hash.update(name).update(fs.readFileSync(path.join(dir, name)));
  }
  return hash.digest('hex');
}

// The media fields of the records: what they hold is a media key of this server.
const MEDIA_KEYS = new Set(['media_links', 'cover', 'image', 'profile_image']);
// This server's own media addresses, as earlier runs wrote them: a whole address with
// that run's port, or the path of the media route.
const OWN_MEDIA = /^(?:https?:\/\/(?:127\.0\.0\.1|localhost)(?::\d+)?)?\/media\/(.+)$/;

function keyOf(text) {
  const match = typeof text === 'string' ? OWN_MEDIA.exec(text) : null;
  return match ? match[1] : text;
}

// A data set kept by an earlier run names its media by whole addresses of that run's
// port, which the next run no longer listens on: they become the keys the media route
// serves, as the seed names them.
function mediaAddressesToKeys(value) {
  if (Array.isArray(value)) {
    value.forEach(mediaAddressesToKeys);
    return;
  }
  if (!value || typeof value !== 'object') return;
  for (const [key, inner] of Object.entries(value)) {
    if (MEDIA_KEYS.has(key) && typeof inner === 'string') value[key] = keyOf(inner);
    else if (MEDIA_KEYS.has(key) && Array.isArray(inner)) value[key] = inner.map(keyOf);
    else mediaAddressesToKeys(inner);
  }
}

// Loads what the file holds into the app (when it fits the seed) and saves the data set
// after every change. reset: start from the seed and drop what the file held.
function keepDataSet(app, file, { reset = false } = {}) {
  const digest = seedDigest();
  let restored = false;
  if (reset) {
    fs.rmSync(file, { force: true });
  } else if (fs.existsSync(file)) {
    try {
      const kept = JSON.parse(fs.readFileSync(file, 'utf8'));
      if (kept.seed === digest && kept.state) {
        for (const key of Object.keys(app.state)) delete app.state[key];
        Object.assign(app.state, kept.state);
        app.mediaContent = app.mediaContent || {};
        for (const [name, base64] of Object.entries(kept.media || {})) app.mediaContent[name] = Buffer.from(base64, 'base64');
        mediaAddressesToKeys(app.state);
        restored = true;
      }
    } catch (e) {
      // A file cut short by a crash: the seed is a sound start.
      restored = false;
    }
  }

  let timer = null;
  const save = () => {
    clearTimeout(timer);
    timer = null;
    const media = {};
    for (const [name, bytes] of Object.entries(app.mediaContent || {})) media[name] = Buffer.from(bytes).toString('base64');
    fs.mkdirSync(path.dirname(file), { recursive: true });
    // Written beside and renamed, so a run stopped halfway leaves the last whole file.
    const partial = `${file}.part`;
    fs.writeFileSync(partial, JSON.stringify({ seed: digest, state: app.state, media }));
    fs.renameSync(partial, file);
  };
  app.changed = () => {
    if (!timer) timer = setTimeout(save, SAVE_DELAY_MS);
  };
  app.saveNow = () => {
    if (timer || !fs.existsSync(file)) save();
  };
  return restored;
}

module.exports = { keepDataSet };
