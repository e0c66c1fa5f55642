'use strict';
// The "hashtag" paths over data.hashtag, the agencies' hashtags ({_id, title, user_ref}).
// A new one belongs to the caller's agency. Every change is announced as "hashtag_notify"
// ({type: create | edit | remove, data: {_id, title}}) to the agency's other devices.

const { agencyOf, agencyAccounts, notifyAccounts } = require('../lib/notify');

function register(app) {
  const { state } = app;
  const records = () => (state.data.hashtag = state.data.hashtag || []);
  const refuse = (status, message) => ({ status, body: app.envelope(status, message) });
  const announce = (ctx, type, record) =>
    notifyAccounts(app, ctx, agencyAccounts(state, ctx.accountId), 'hashtag_notify', {
      type,
      data: { _id: record._id, title: record.title },
    });

  // The caller's agency's hashtag named by the rest of the path (one percent-encoded
  // segment), or a refusal.
  function hashtagOfPath(ctx) {
    let id;
    try {
      id = decodeURIComponent(ctx.rest);
    } catch (_) {
      return { refusal: refuse(400, 'شناسه برچسب نامعتبر است') };
    }
    const agency = agencyOf(state, ctx.accountId);
    const record = records().find((r) => r._id === id && (r.user_ref || agency) === agency);
    return record ? { record } : { refusal: refuse(404, 'برچسب مورد نظر یافت نشد') };
  }

  app.route('POST', 'hashtag', (ctx) => {
    const body = ctx.body;
    if (!body || typeof body.title !== 'string') return refuse(400, 'مقدار title نامعتبر است');
    const agency = agencyOf(state, ctx.accountId);
    state.data.hashtagCount = (state.data.hashtagCount || 0) + 1;
    const record = { _id: `hashtag-${state.data.hashtagCount}`, title: body.title, user_ref: agency };
    records().push(record);
    announce(ctx, 'create', record);
    return { _id: record._id, title: record.title };
  });

  app.prefix('PUT', 'hashtag/', (ctx) => {
    const body = ctx.body;
    if (!body || typeof body.title !== 'string') return refuse(400, 'مقدار title نامعتبر است');
    const { record, refusal } = hashtagOfPath(ctx);
    if (refusal) return refusal;
    record.title = body.title;
    announce(ctx, 'edit', record);
    return { _id: record._id, title: record.title };
  });

  app.prefix('DELETE', 'hashtag/', (ctx) => {
    const { record, refusal } = hashtagOfPath(ctx);
    if (refusal) return refusal;
    state.data.hashtag = records().filter((r) => r !== record);
    // The files lose it as well, the way the agency server keeps them.
    for (const file of state.data.property || []) {
      if (Array.isArray(file.hashtag))
        file.hashtag = file.hashtag.filter((h) => (h && typeof h === 'object' ? h._id : h) !== record._id);
    }
    announce(ctx, 'remove', record);
    return {};
  });
}

module.exports = { register };
