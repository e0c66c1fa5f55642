'use strict';
// Publishing a file beyond the agency: its public advertisement, its private link, its
// post in the agent's channel, the public districts of a city, and a small public site.
//
//   GET    public_district/<city id>           the city's districts, from data.public_district
//   POST   public_district                     {title, city_ref}: a new district of that city
//   GET    property/public_info/<id>           the file's ad from data.public_info[<id>]
//                                              ({} when it has none; public_district as a record)
//   PUT    property/public_info/<id>           {public_media?, public_description?,
//                                              public_district?, public_map?}: the parts given
//                                              replace the stored ones
//   PUT    property/private/generate_link/<id> {link: token}; the same token until removed
//   DELETE property/private/remove_link/<id>   the token goes
//   PUT    channel/property_add                {channel_id, property_id, ...the ad's parts}:
//                                              the ad is stored and status.ad becomes 1
//   GET    /site/p/<token>, /site/<link>/<code> the public pages (outside /v<n>/), and
//          /site/<link> the channel of a colleague (routes/map.js)
//
// Ids in paths are percent-encoded single segments. A wrong body answers 400, a file or
// district the caller's agency does not hold 404. The channel's change is announced as
// "property_notify" to the agency's other devices.

const crypto = require('crypto');
const { agencyOf, agencyAccounts, notifyAccounts } = require('../lib/notify');

const isText = (v) => typeof v === 'string';
const isTexts = (v) => Array.isArray(v) && v.every(isText);
const isPoint = (v) => v && typeof v === 'object' && !Array.isArray(v)
  && ['lat', 'lng'].every((k) => v[k] === undefined || typeof v[k] === 'number');
const optional = (test) => (v) => v === undefined || test(v);

// The ad's parts a body may carry, each optional but never null.
const AD_PARTS = {
  public_media: optional(isTexts),
  public_description: optional(isText),
  public_district: optional(isText),
  public_map: optional(isPoint),
};

const refusal = (app, status, message) => ({ status, body: app.envelope(status, message) });

function register(app) {
  const { state } = app;
  const districts = () => (state.data.public_district = state.data.public_district || []);
  const ads = () => (state.data.public_info = state.data.public_info || {});
  const links = () => (state.data.private_link = state.data.private_link || {});
  const files = () => state.data.property || [];

  // The id that ends the path, as the client percent-encodes it; none when it is broken.
  function idOfPath(ctx) {
    try {
      return decodeURIComponent(ctx.rest);
    } catch (_) {
      return null;
    }
  }
  function fileOf(ctx, id) {
    const agency = agencyOf(state, ctx.accountId);
    return files().find((r) => r._id === id && (r.user_ref || agency) === agency) || null;
  }
  // The body's ad parts, checked; a refusal when one has the wrong type or names an
  // unknown district.
  function adPartsOf(ctx) {
    const body = ctx.body;
    if (!body || typeof body !== 'object' || Array.isArray(body)) return { refused: refusal(app, 400, 'درخواست نامعتبر است') };
    for (const [key, test] of Object.entries(AD_PARTS)) {
      if (!test(body[key])) return { refused: refusal(app, 400, `مقدار ${key} نامعتبر است`) };
    }
    if (body.public_district !== undefined && !districts().some((d) => d._id === body.public_district)) {
      return { refused: refusal(app, 404, 'محله مورد نظر یافت نشد') };
    }
    const parts = {};
    for (const key of Object.keys(AD_PARTS)) if (body[key] !== undefined) parts[key] = body[key];
    return { parts };
  }
  const storeAd = (id, parts) => { ads()[id] = { ...(ads()[id] || {}), ...parts }; };
  // The stored ad as the client reads it: the district as its whole record.
  function adOf(id) {
    const ad = { ...(ads()[id] || {}) };
    if (ad.public_district !== undefined) {
      ad.public_district = districts().find((d) => d._id === ad.public_district) || null;
    }
    return ad;
  }

  app.prefix('GET', 'public_district/', (ctx) => {
    const city = idOfPath(ctx);
    if (city === null) return refusal(app, 400, 'شناسه شهر نامعتبر است');
    return districts().filter((d) => d.city_ref === city);
  });

  app.route('POST', 'public_district', (ctx) => {
    const body = ctx.body || {};
    if (!isText(body.title) || !isText(body.city_ref)) return refusal(app, 400, 'درخواست نامعتبر است');
    const now = Date.now();
    const district = {
      _id: 'pd-' + crypto.randomBytes(6).toString('hex'), city_ref: body.city_ref, title: body.title,
      status: 1, created_at: now, updated_at: now,
    };
    districts().push(district);
    // Wrapped here: a record with "status" would read as an answer of its own.
    return { status: 200, body: app.envelope(200, 'OK', district) };
  });

  app.prefix('GET', 'property/public_info/', (ctx) => {
    const id = idOfPath(ctx);
    if (id === null || !fileOf(ctx, id)) return refusal(app, 404, 'فایل مورد نظر یافت نشد');
    return adOf(id);
  });

  app.prefix('PUT', 'property/public_info/', (ctx) => {
    const id = idOfPath(ctx);
    if (id === null || !fileOf(ctx, id)) return refusal(app, 404, 'فایل مورد نظر یافت نشد');
    const { parts, refused } = adPartsOf(ctx);
    if (refused) return refused;
    storeAd(id, parts);
    return adOf(id);
  });

  app.prefix('PUT', 'property/private/generate_link/', (ctx) => {
    const id = idOfPath(ctx);
    if (id === null || !fileOf(ctx, id)) return refusal(app, 404, 'فایل مورد نظر یافت نشد');
    const token = links()[id] || (links()[id] = crypto.randomBytes(9).toString('base64url'));
    return { link: token };
  });

  app.prefix('DELETE', 'property/private/remove_link/', (ctx) => {
    const id = idOfPath(ctx);
    if (id === null || !fileOf(ctx, id)) return refusal(app, 404, 'فایل مورد نظر یافت نشد');
    delete links()[id];
    return {};
  });

  app.route('PUT', 'channel/property_add', (ctx) => {
    const body = ctx.body || {};
    if (!isText(body.channel_id) || !isText(body.property_id)) return refusal(app, 400, 'درخواست نامعتبر است');
    const file = fileOf(ctx, body.property_id);
    if (!file) return refusal(app, 404, 'فایل مورد نظر یافت نشد');
    const { parts, refused } = adPartsOf(ctx);
    if (refused) return refused;
    storeAd(body.property_id, parts);
    file.status = { ...(file.status || {}), ad: 1 };
    notifyAccounts(app, ctx, agencyAccounts(state, ctx.accountId), 'property_notify',
      { type: 'action', data: { key: 'status.ad', action: [{ file_id: body.property_id, value: 1 }] } });
    return {};
  });

  // The public site: a plain page per private link and per file in a channel, each with
  // the Open Graph tags that a message's link preview reads (its picture a demo medium).
  const page = (title, lines, picture) => '<!doctype html><html lang="fa" dir="rtl"><head><meta charset="utf-8">'
    + `<title>${escape(title)}</title>`
    + `<meta property="og:title" content="${escape(title)}">`
    + (lines.length ? `<meta property="og:description" content="${escape(lines.join(' – '))}">` : '')
    + (picture ? `<meta property="og:image" content="${escape(picture)}">` : '')
    + `</head><body><h1>${escape(title)}</h1>`
    + lines.map((l) => `<p>${escape(l)}</p>`).join('') + '</body></html>';
  // A file's first picture, or a demo house, under the server's own media route.
  const pictureOf = (req, file) => {
    const key = (file && (file.media_links || []).find((m) => /\.(png|jpe?g|webp)$/i.test(m))) || 'demo/house-1.png';
    return /^https?:\/\//.test(key) ? key : `http://${req.headers.host}/media/${key}`;
  };
  const adLines = (file) => {
    const ad = adOf(file._id);
    return [ad.public_district ? ad.public_district.title : '', ad.public_description || ''].filter(Boolean);
  };
  const before = app.raw;
  app.raw = (req, res, url, raw, send) => {
    const parts = url.pathname.split('/').filter(Boolean).map((p) => { try { return decodeURIComponent(p); } catch (_) { return null; } });
    if (parts[0] !== 'site' || req.method !== 'GET') return before(req, res, url, raw, send);
    const html = (status, text) => {
      res.writeHead(status, { 'Content-Type': 'text/html; charset=utf-8' });
      res.end(text);
    };
    if (parts.length === 3 && parts[1] === 'p') {
      const id = Object.keys(links()).find((k) => links()[k] === parts[2]);
      const file = id && files().find((f) => f._id === id);
      if (file) return html(200, page(`فایل ${file.code ? file.code.auto : ''}`, adLines(file), pictureOf(req, file)));
    } else if (parts.length === 3) {
      const channel = Object.values(state.data.channel || {}).find((c) => c && c.link === parts[1]);
      const file = channel && files().find((f) => f.code && String(f.code.auto) === parts[2]
        && f.status && f.status.ad === 1 && (f.user_ref || channel.user_ref) === channel.user_ref);
      if (file) return html(200, page(channel.title || '', adLines(file), pictureOf(req, file)));
    } else if (parts.length === 2 && app.colleagueChannels) {
      const channel = app.colleagueChannels().find((c) => c.link === parts[1]);
      if (channel) return html(200, page(channel.title || '', [channel.description || ''].filter(Boolean), pictureOf(req)));
    } else if (parts.length === 1) {
      return html(200, page('دراونل', ['آگهی‌های عمومی بنگاه‌های دراونل: خرید، فروش، رهن و اجاره'], pictureOf(req)));
    }
    return html(404, page('یافت نشد', []));
  };
}

function escape(text) {
  return String(text).replace(/[&<>"']/g, (c) => ({ '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;' }[c]));
}

module.exports = { register };
