'use strict';
// The start-up version check, the province list and the files the check points to.
//
//   POST version/check {application_version, assets_version, structure_version,
//                       wallpapers_version, platform}
// answers one entry per item, {update, data: {_id, url, version[, walls]}}, with update
// true when the version sent is below the published one. The archives are the files
// packed at build time (server argument --archives <folder>), served as
// /media/structure.zip and /media/assets.zip with HEAD and ranges (routes/media.js).
//
// From the seed, under data.version:
//   structure, assets, wallpapers: {version, url}  replace the published item (url null: none)
//   app: {update: true, url, sha256}               a required application update
//   walls: [...]                                   the wallpaper catalogue
// Under data.provinces: the records of GET "province" ({_id, name, province_ref}).
const path = require('path');

const PUBLISHED = { structure: 4, assets: 7, wallpapers: 2 };
const WALLS = [
  { name: 'brick', type: 1, width: 120, height: 120, active: true },
  { name: 'dots', type: 2, width: 100, height: 100, active: true },
];

function register(app) {
  const { state } = app;
  if (app.archivesDir) {
    app.mediaFiles['structure.zip'] = path.join(app.archivesDir, 'structure.zip');
    app.mediaFiles['assets.zip'] = path.join(app.archivesDir, 'assets.zip');
  }

  app.route('POST', 'version/check', (ctx) => {
    const seed = state.data.version || {};
    const body = ctx.body || {};
    const base = `http://${ctx.req.headers.host}/media/`;
    const entry = (name, sent, defaults) => {
      const item = { version: PUBLISHED[name], url: base + defaults, ...(seed[name] || {}) };
      const data = { _id: `${name}-${item.version}`, url: item.url, version: item.version };
      if (name === 'wallpapers') data.walls = seed.walls || WALLS;
      return { update: Number(sent) < item.version, data };
    };
    const app_ = seed.app || {};
    return {
      structure_version: entry('structure', body.structure_version, 'structure.zip'),
      assets_version: entry('assets', body.assets_version, 'assets.zip'),
      wallpapers_version: entry('wallpapers', body.wallpapers_version, ''),
      app_version: {
        update: app_.update === true,
        data: { _id: 'app-7', url: app_.url === undefined ? 'https://example.invalid/dravonel-7.zip' : app_.url, version: 225 },
      },
    };
  });

  app.route('GET', 'province', () => state.data.provinces || []);
}

module.exports = { register };
