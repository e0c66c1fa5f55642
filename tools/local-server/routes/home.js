'use strict';
// The main page's calls: the badge counts, the latest announcements and their seen
// reports, and deleting a wardrobe and changing who may see it.
//
//   GET    common/count            {count: {task, conversation}}       from data.count; without a
//                                  seeded conversation number, the caller's unread messages
//   GET    announcement/latest     [announcement, ...]                 from data.announcement
//          (query version, platform); a relative "url" or "image" is served by this
//          server under /media/, so the demo's picture and update archive download here.
//   POST   announcement/seen/<id>  marks it seen (404 for an unknown id)
//   POST   shelf                   {type, color, name, access: [ids]}: a new wardrobe of the
//                                  caller's agency, without binders; answers the record
//   PUT    shelf/<id>              {type, color, name}: the wardrobe's look and name; answers
//                                  the record (404 for another agency's or an unknown id)
//   DELETE shelf/<id>              removes the caller's agency's wardrobe (404 otherwise)
//   PUT    shelf/<id>/access       {agent_remove: [ids], agent_add: [ids]}: the first equal
//                                  id of each removed one leaves access, the added are appended
//
// The wardrobe changes are announced as "shelf_notify" to the agency's other devices.
const fs = require('fs');
const path = require('path');
const crypto = require('crypto');
const { agencyOf, agencyAccounts, notifyAccounts } = require('../lib/notify');

const DEMO_MEDIA = path.join(__dirname, '..', 'demo', 'media');
const isTexts = (v) => Array.isArray(v) && v.every((t) => typeof t === 'string');

function refusal(status, message) {
  return { status, body: { statusCode: status, message, data: null, timestamp: Math.floor(Date.now() / 1000) } };
}

function register(app) {
  const { state } = app;
  app.mediaFiles = app.mediaFiles || {};
  if (fs.existsSync(DEMO_MEDIA)) {
    for (const name of fs.readdirSync(DEMO_MEDIA)) app.mediaFiles[name] = path.join(DEMO_MEDIA, name);
  }
  const announcements = () => (state.data.announcement = state.data.announcement || []);
  const shelves = () => (state.data.shelf = state.data.shelf || []);
  const absolute = (ctx, address) =>
    typeof address === 'string' && address && !/^[a-z]+:/i.test(address)
      ? `http://${ctx.req.headers.host}/media/${address}` : address;
  // The SHA-256 of a demo file named by a relative address, so that the demo's update
  // archive carries its true digest.
  const digestOf = (address) => {
    const file = typeof address === 'string' && app.mediaFiles[address];
    return file && fs.existsSync(file) ? crypto.createHash('sha256').update(fs.readFileSync(file)).digest('hex') : undefined;
  };

  // A number seeded as data.count.conversation is answered as it is; otherwise the
  // conversations' unread messages are counted for the caller, so the badge follows "seen".
  app.route('GET', 'common/count', (ctx) => {
    const count = { task: 0, ...(state.data.count || {}) };
    if (typeof count.conversation !== 'number') {
      count.conversation = app.unreadConversationMessages ? app.unreadConversationMessages(ctx.accountId) : 0;
    }
    return { count };
  });

  app.route('GET', 'announcement/latest', (ctx) =>
    announcements().map((a) => {
      const out = { ...a, url: absolute(ctx, a.url), image: absolute(ctx, a.image) };
      if (out.sha256 === 'auto') out.sha256 = digestOf(a.url);
      return out;
    }));

  app.prefix('POST', 'announcement/seen/', (ctx) => {
    const found = announcements().find((a) => a._id === decodeURIComponent(ctx.rest));
    if (!found) return refusal(404, 'اطلاعیه پیدا نشد');
    found.unseen = false;
    return {};
  });

  // The caller's agency's wardrobe named by the path.
  const shelfOf = (ctx, id) => {
    const agency = agencyOf(state, ctx.accountId);
    return shelves().find((s) => s._id === id && (s.user_ref || agency) === agency);
  };
  const toAgency = (ctx, content) =>
    notifyAccounts(app, ctx, agencyAccounts(state, ctx.accountId), 'shelf_notify', content);

  app.prefix('DELETE', 'shelf/', (ctx) => {
    const id = decodeURIComponent(ctx.rest);
    const found = shelfOf(ctx, id);
    if (!found || id.includes('/')) return refusal(404, 'کمد مورد نظر یافت نشد');
    state.data.shelf = shelves().filter((s) => s !== found);
    toAgency(ctx, { type: 'delete', data: { _id: id } });
    return {};
  });

  // The wardrobe's record as the app reads it.
  const recordOf = (shelf) => ({
    _id: shelf._id, type: shelf.type, color: shelf.color, name: shelf.name,
    access: [...(shelf.access || [])], dravonel: [...(shelf.dravonel || [])],
  });
  const isLook = (b) => Number.isInteger(b.type) && b.type >= 0 && b.type <= 13
    && Number.isInteger(b.color) && typeof b.name === 'string' && b.name.trim() !== '';

  app.route('POST', 'shelf', (ctx) => {
    const body = ctx.body || {};
    if (!isLook(body) || !isTexts(body.access)) return refusal(400, 'درخواست نامعتبر است');
    state.data.shelfCount = (state.data.shelfCount || 0) + 1;
    const shelf = {
      _id: `shelf-${state.data.shelfCount}`, type: body.type, color: body.color, name: body.name,
      access: [...body.access], dravonel: [], user_ref: agencyOf(state, ctx.accountId),
    };
    shelves().push(shelf);
    toAgency(ctx, { type: 'create', data: recordOf(shelf) });
    return recordOf(shelf);
  });

  app.prefix('PUT', 'shelf/', (ctx) => {
    if (!ctx.rest.endsWith('/access')) {
      let id;
      try { id = decodeURIComponent(ctx.rest); } catch (e) { id = ''; }
      const found = id && !id.includes('/') ? shelfOf(ctx, id) : null;
      if (!found) return refusal(404, 'کمد مورد نظر یافت نشد');
      const body = ctx.body || {};
      if (!isLook(body)) return refusal(400, 'درخواست نامعتبر است');
      found.type = body.type;
      found.color = body.color;
      found.name = body.name;
      toAgency(ctx, { type: 'edit', data: recordOf(found) });
      return recordOf(found);
    }
    const found = shelfOf(ctx, decodeURIComponent(ctx.rest.slice(0, -'/access'.length)));
    if (!found) return refusal(404, 'کمد مورد نظر یافت نشد');
    const body = ctx.body || {};
    if (!isTexts(body.agent_remove) || !isTexts(body.agent_add)) return refusal(400, 'درخواست نامعتبر است');
    const access = [...(found.access || [])];
    for (const id of body.agent_remove) {
      const at = access.indexOf(id);
      if (at >= 0) access.splice(at, 1);
    }
    access.push(...body.agent_add);
    found.access = access;
    toAgency(ctx, { type: 'edit', data: found });
    return {};
  });
}

module.exports = { register };
