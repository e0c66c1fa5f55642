'use strict';
// The first download: "initial/count" and the eleven paged paths, 500 records a page
// from page 1, over the collections of the same names under data (data.property is the
// one the file actions use too). The local server holds one agency, so every record is
// the caller's; the files are those of the caller's agency. A test may announce another
// total than the records hold with data.initial_count, and the server time of the count's
// answer with data.initial_count_time (Unix seconds).

const { agencyOf } = require('../lib/notify');

const PAGE_SIZE = 500;
const PATHS = {
  'initial/agent': 'agent',
  'initial/note': 'note',
  'initial/task': 'task',
  'initial/contact': 'contact',
  'initial/district': 'district',
  'initial/hashtag': 'hashtag',
  'initial/dravonel': 'dravonel',
  'initial/shelf': 'shelf',
  'initial/property': 'property',
  'initial/property_seen': 'property_seen',
  'initial/property_activity': 'property_activity',
};

function register(app) {
  const { state } = app;

  // With --replay-pages: an agency's files and wardrobes, picked out once, as a filter
  // over all the files for every page would make a large agency's pages slower and slower.
  const picked = new Map();

  function recordsOf(ctx, name) {
    const records = state.data[name] || [];
    // Files and wardrobes are the agency's own: another account starts without either.
    if (name !== 'property' && name !== 'shelf') return records;
    const agency = agencyOf(state, ctx.accountId);
    const pick = () => records.filter((r) => (r.user_ref || agency) === agency);
    if (!app.replayPages) return pick();
    const key = `${name}|${agency}`;
    if (!picked.has(key)) picked.set(key, pick());
    return picked.get(key);
  }

  app.route('GET', 'initial/count', (ctx) => {
    let count = state.data.initial_count;
    if (count === undefined) {
      count = 0;
      for (const name of Object.values(PATHS)) count += recordsOf(ctx, name).length;
    }
    const answer = app.envelope(200, 'OK', { count });
    if (state.data.initial_count_time !== undefined) answer.timestamp = state.data.initial_count_time;
    return { status: 200, body: answer };
  });

  // With --replay-pages: a page's answer text, kept from its first request.
  const kept = new Map();

  for (const [path, name] of Object.entries(PATHS)) {
    app.route('GET', path, (ctx) => {
      const page = Number(ctx.query.page);
      if (!Number.isInteger(page) || page < 1) return { status: 400, body: app.envelope(400, 'شماره صفحه نامعتبر است') };
      const records = () => recordsOf(ctx, name).slice((page - 1) * PAGE_SIZE, page * PAGE_SIZE);
      if (!app.replayPages) return records();
      const key = `${path}|${page}|${agencyOf(state, ctx.accountId)}`;
      if (!kept.has(key)) kept.set(key, JSON.stringify(app.envelope(200, 'OK', records())));
      return { status: 200, body: kept.get(key), headers: { 'Content-Type': 'application/json; charset=utf-8' } };
    });
  }
}

module.exports = { register };
