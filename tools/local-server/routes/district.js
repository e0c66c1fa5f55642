'use strict';
// The agencies' districts in data.district ({_id, title, user_ref}; a record without
// user_ref belongs to every agency, as the demo's do):
//   POST   district                 {title}: a new district of the caller's agency
//   PUT    district/<id>            {title}: a new title
//   DELETE district/<id>            the district, and its place in the files
//   PUT    property/merge_district  {id_1, id_2}: the files of id_1 lie in id_2 instead,
//                                   at the same place of their lists; id_1 goes
// Create and rename answer the district under "data". A blank title answers 400, an id
// the caller's agency does not hold 404. Every change is announced as "district_notify"
// to the agency's other devices: {type: create | edit, data: {_id, title}},
// {type: remove, data: {district_id}}, {type: merge, data: {id_1, id_2}}.

const { agencyOf, agencyAccounts, notifyAccounts } = require('../lib/notify');

function register(app) {
  const { state } = app;
  const records = () => (state.data.district = state.data.district || []);
  const files = () => state.data.property || [];
  const refuse = (status, message) => ({ status, body: app.envelope(status, message) });
  const answer = (record) => ({ status: 200, body: app.envelope(200, 'OK', { _id: record._id, title: record.title }) });
  const announce = (ctx, type, data) =>
    notifyAccounts(app, ctx, agencyAccounts(state, ctx.accountId), 'district_notify', { type, data });
  const validTitle = (body) => body && typeof body.title === 'string' && body.title.trim() !== '';

  function districtOf(ctx, id) {
    const agency = agencyOf(state, ctx.accountId);
    return records().find((r) => r._id === id && (r.user_ref || agency) === agency);
  }
  // The district named by the rest of the path (one percent-encoded segment), or a refusal.
  function districtOfPath(ctx) {
    let id;
    try {
      id = decodeURIComponent(ctx.rest);
    } catch (_) {
      return { refusal: refuse(400, 'شناسه محله نامعتبر است') };
    }
    const record = districtOf(ctx, id);
    return record ? { record } : { refusal: refuse(404, 'محله مورد نظر یافت نشد') };
  }
  // A file's district entry is an id or a {_id, title} record.
  const idOf = (entry) => (entry && typeof entry === 'object' ? entry._id : entry);

  app.route('POST', 'district', (ctx) => {
    if (!validTitle(ctx.body)) return refuse(400, 'مقدار title نامعتبر است');
    state.data.districtCount = (state.data.districtCount || 0) + 1;
    const record = { _id: `district-${state.data.districtCount}`, title: ctx.body.title, user_ref: agencyOf(state, ctx.accountId) };
    records().push(record);
    announce(ctx, 'create', { _id: record._id, title: record.title });
    return answer(record);
  });

  app.prefix('PUT', 'district/', (ctx) => {
    if (!validTitle(ctx.body)) return refuse(400, 'مقدار title نامعتبر است');
    const { record, refusal } = districtOfPath(ctx);
    if (refusal) return refusal;
    record.title = ctx.body.title;
    for (const file of files()) {
      for (const entry of Array.isArray(file.district) ? file.district : []) {
        if (entry && typeof entry === 'object' && entry._id === record._id) entry.title = record.title;
      }
    }
    announce(ctx, 'edit', { _id: record._id, title: record.title });
    return answer(record);
  });

  app.prefix('DELETE', 'district/', (ctx) => {
    const { record, refusal } = districtOfPath(ctx);
    if (refusal) return refusal;
    state.data.district = records().filter((r) => r !== record);
    for (const file of files()) {
      if (Array.isArray(file.district)) file.district = file.district.filter((entry) => idOf(entry) !== record._id);
    }
    announce(ctx, 'remove', { district_id: record._id });
    return {};
  });

  app.route('PUT', 'property/merge_district', (ctx) => {
    const body = ctx.body;
    if (!body || typeof body.id_1 !== 'string') return refuse(400, 'مقدار id_1 نامعتبر است');
    if (typeof body.id_2 !== 'string') return refuse(400, 'مقدار id_2 نامعتبر است');
    // A district merged into itself would only be deleted.
    if (body.id_1 === body.id_2) return refuse(400, 'محله مبدا و مقصد یکسان است');
    const source = districtOf(ctx, body.id_1);
    const target = districtOf(ctx, body.id_2);
    if (!source || !target) return refuse(404, 'محله مورد نظر یافت نشد');
    for (const file of files()) {
      if (!Array.isArray(file.district)) continue;
      const at = file.district.findIndex((entry) => idOf(entry) === source._id);
      if (at < 0) continue;
      file.district[at] = typeof file.district[at] === 'object' ? { _id: target._id, title: target.title } : target._id;
    }
    state.data.district = records().filter((r) => r !== source);
    announce(ctx, 'merge', { id_1: source._id, id_2: target._id });
    return {};
  });
}

module.exports = { register };
