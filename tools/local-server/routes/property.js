'use strict';
// The "property/..." paths of the file actions, the registration of a new file and of an
// edited one, and the channel's removal of a file, over
// data.property: the agency's file records as the server sends them ({_id, trade_ref, type,
// code: {auto}, status, dates, user_ref (the agency's main account), agent_ref, ...}).
//
// Every body is checked for the types the client sends; a wrong one answers 400, a file
// id the caller's agency does not hold 404. A change is announced as "property_notify" to
// the agency's other devices (the pin only to the caller's own account, since a pin is
// personal); a file sent goes to the receivers' devices.

const { agencyOf, agencyAccounts, notifyAccounts } = require('../lib/notify');

const isInteger = (v) => Number.isInteger(v);
const isBoolean = (v) => typeof v === 'boolean';
const isText = (v) => typeof v === 'string';
const isTexts = (v) => Array.isArray(v) && v.every(isText);

class Refusal extends Error {
  constructor(status, message) {
    super(message);
    this.status = status;
  }
}

// The body, after checking each named key with its test.
function bodyOf(ctx, checks) {
  const body = ctx.body;
  if (!body || typeof body !== 'object' || Array.isArray(body)) throw new Refusal(400, 'درخواست نامعتبر است');
  for (const [key, test] of Object.entries(checks)) {
    if (!test(body[key])) throw new Refusal(400, `مقدار ${key} نامعتبر است`);
  }
  return body;
}

function register(app) {
  const { state } = app;
  const records = () => (state.data.property = state.data.property || []);

  // The caller's agency's file of that id.
  function fileOf(ctx, id) {
    const agency = agencyOf(state, ctx.accountId);
    const record = records().find((r) => r._id === id && (r.user_ref || agency) === agency);
    if (!record) throw new Refusal(404, 'فایل مورد نظر یافت نشد');
    return record;
  }
  const filesOf = (ctx, ids) => ids.map((id) => fileOf(ctx, id));
  // The file of the id that ends the path, as the client percent-encodes it.
  function fileOfPath(ctx) {
    let id;
    try {
      id = decodeURIComponent(ctx.rest);
    } catch (_) {
      throw new Refusal(400, 'شناسه فایل نامعتبر است');
    }
    return fileOf(ctx, id);
  }

  const toAgency = (ctx, content) => notifyAccounts(app, ctx, agencyAccounts(state, ctx.accountId), 'property_notify', content);
  // A change of fields, in the form the devices apply with their field updates.
  const announce = (ctx, key, action) => toAgency(ctx, { type: 'action', data: { key, action } });

  // Route handlers give data, or throw a Refusal that becomes the answer.
  function handle(method, path, handler, prefix = false) {
    const run = (ctx) => {
      try {
        return handler(ctx) || {};
      } catch (e) {
        if (e instanceof Refusal) return { status: e.status, body: app.envelope(e.status, e.message) };
        throw e;
      }
    };
    if (prefix) app.prefix(method, path, run);
    else app.route(method, path, run);
  }

  handle('POST', 'property/seen/', (ctx) => {
    const { property_code: code } = bodyOf(ctx, { property_code: isInteger });
    const agency = agencyOf(state, ctx.accountId);
    const record = records().find((r) => r.code && r.code.auto === code && (r.user_ref || agency) === agency);
    if (!record) throw new Refusal(404, 'فایل مورد نظر یافت نشد');
    record.seen = true;
    toAgency(ctx, { type: 'seen', data: { code: [code] } });
  });

  handle('POST', 'property/send/', (ctx) => {
    const body = bodyOf(ctx, { property_ids: isTexts, receivers: isTexts });
    const files = filesOf(ctx, body.property_ids);
    state.data.sent = (state.data.sent || []).concat(files.map((f) => ({ file: f._id, from: ctx.accountId, to: body.receivers })));
    for (const file of files) {
      notifyAccounts(app, ctx, body.receivers, 'property_notify', { type: 'send', data: { file, register_id: ctx.accountId } });
    }
  });

  handle('PUT', 'property/property_hashtag/', (ctx) => {
    const body = bodyOf(ctx, { hashtag_add: isTexts, hashtag_remove: isTexts });
    const file = fileOfPath(ctx);
    const ids = (file.hashtag || []).map((h) => (h && typeof h === 'object' ? h._id : h));
    file.hashtag = ids.filter((id) => !body.hashtag_remove.includes(id)).concat(body.hashtag_add.filter((id) => !ids.includes(id)));
    toAgency(ctx, { type: 'hashtag', data: { file_id: file._id, success_add: body.hashtag_add, success_remove: body.hashtag_remove } });
  }, true);

  handle('PUT', 'property/label', (ctx) => {
    const body = bodyOf(ctx, { property_id: isText, type: (v) => isInteger(v) && v >= 0 && v <= 6 });
    fileOf(ctx, body.property_id).label = body.type;
    announce(ctx, 'label', [{ file_id: body.property_id, value: body.type }]);
  });

  handle('PUT', 'property/pin', (ctx) => {
    const body = bodyOf(ctx, { property_ids: isTexts, type: isBoolean });
    for (const file of filesOf(ctx, body.property_ids)) {
      const pins = (file.pins || []).filter((id) => id !== ctx.accountId);
      file.pins = body.type ? pins.concat(ctx.accountId) : pins;
    }
    notifyAccounts(app, ctx, [ctx.accountId], 'property_notify', {
      type: 'action', data: { key: 'status.pin', action: body.property_ids.map((id) => ({ file_id: id, value: body.type })) },
    });
  });

  handle('PUT', 'property/archive', (ctx) => {
    const body = bodyOf(ctx, { property_ids: isTexts, trade_type: (v) => isInteger(v) && v >= 1 && v <= 16, date: isInteger });
    for (const file of filesOf(ctx, body.property_ids)) {
      file.trade_ref = body.trade_type;
      file.dates = { ...(file.dates || {}), register: body.date };
      file.status = { ...(file.status || {}), ad: 0 };
    }
    announce(ctx, 'trade_ref', body.property_ids.map((id) => ({ file_id: id, value: body.trade_type, date: body.date })));
  });

  handle('PUT', 'property/die', (ctx) => {
    const body = bodyOf(ctx, { property_ids: isTexts, type: isBoolean });
    const files = filesOf(ctx, body.property_ids);
    if (body.type) state.data.property = records().filter((r) => !files.includes(r));
    announce(ctx, 'die', body.property_ids.map((id) => ({ file_id: id, value: body.type })));
  });

  handle('PUT', 'property/delete', (ctx) => {
    const body = bodyOf(ctx, { property_ids: isTexts, type: isBoolean });
    for (const file of filesOf(ctx, body.property_ids)) file.status = { ...(file.status || {}), delete: body.type };
    announce(ctx, 'status.delete', body.property_ids.map((id) => ({ file_id: id, value: body.type })));
  });

  handle('PUT', 'property/tag/', (ctx) => {
    const body = bodyOf(ctx, { tag_for: isText, type: isInteger, status: (v) => isInteger(v) && [-1, 1, 2, 3].includes(v) });
    const file = fileOfPath(ctx);
    const tags = (file.tag_file || []).filter((t) => t.file_ref !== body.tag_for);
    file.tag_file = body.status === -1 ? tags : tags.concat({ file_ref: body.tag_for, status: body.status });
    toAgency(ctx, { type: 'tag', data: { id: file._id, tag_for: body.tag_for, status: body.status } });
  }, true);

  handle('POST', 'property/copy/', (ctx) => {
    bodyOf(ctx, {});
    const original = fileOfPath(ctx);
    const copy = JSON.parse(JSON.stringify(original));
    const agency = agencyOf(state, ctx.accountId);
    const codes = records().filter((r) => (r.user_ref || agency) === agency).map((r) => (r.code && r.code.auto) || 0);
    state.data.copies = (state.data.copies || 0) + 1;
    copy._id = `${original._id}-copy-${state.data.copies}`;
    copy.code = { ...(copy.code || {}), auto: Math.max(0, ...codes) + 1 };
    copy.dates = { ...(copy.dates || {}), register: Date.now() };
    records().push(copy);
    toAgency(ctx, { type: 'copy', data: { file: copy, register_id: ctx.accountId } });
    return copy;
  }, true);

  // The criteria are not read here: the files of the trade and type in the bin go.
  handle('PUT', 'property/clean', (ctx) => {
    const body = bodyOf(ctx, { type: isInteger, trade_ref: isInteger, filter: Array.isArray });
    const agency = agencyOf(state, ctx.accountId);
    const goes = (r) => (r.user_ref || agency) === agency && r.status && r.status.delete === true
      && (body.trade_ref <= 0 || r.trade_ref === body.trade_ref) && (body.type <= 0 || r.type === body.type);
    const removed = records().filter(goes).length;
    state.data.property = records().filter((r) => !goes(r));
    toAgency(ctx, { type: 'clean', data: { trade_id: body.trade_ref, property_id: body.type, filter: body.filter } });
    return { removed };
  });

  handle('PUT', 'property/assign/', (ctx) => {
    const body = bodyOf(ctx, { property_ids: isTexts, agent_id: isText });
    const agency = agencyOf(state, ctx.accountId);
    if (!state.accounts.some((a) => a._id === body.agent_id && a.parent_ref === agency)) {
      throw new Refusal(400, 'مشاور مورد نظر یافت نشد');
    }
    for (const file of filesOf(ctx, body.property_ids)) file.agent_ref = body.agent_id;
    announce(ctx, 'assign_to', body.property_ids.map((id) => ({ file_id: id, agent_id: body.agent_id })));
  });

  handle('PUT', 'property/due_date', (ctx) => {
    const body = bodyOf(ctx, { property_id: isText, date: isInteger });
    const file = fileOf(ctx, body.property_id);
    file.dates = { ...(file.dates || {}), register: body.date };
    announce(ctx, 'date.register', [{ file_id: body.property_id, value: body.date }]);
  });

  // A file as the client registers it, in the record form the server answers with: people
  // and references get the ids the server gives them, the owner and the code are the
  // server's. "send_sms" is a request, not a field: it is noted, not stored.
  const nextId = (kind) => {
    state.data.nextIds = state.data.nextIds || {};
    state.data.nextIds[kind] = (state.data.nextIds[kind] || 0) + 1;
    return `${kind}-${state.data.nextIds[kind]}`;
  };
  function person(ctx, given) {
    if (!given || typeof given !== 'object') return given;
    const { id, type, ...fields } = given;
    const book = (state.data.contact = state.data.contact || []);
    const agency = agencyOf(state, ctx.accountId);
    let known = id && book.find((c) => c._id === id);
    if (!known && fields.mobile_1) known = book.find((c) => c.user_ref === agency && c.mobile_1 === fields.mobile_1);
    if (!known) {
      known = { _id: nextId('contact'), user_ref: agency };
      book.push(known);
    }
    Object.assign(known, fields);
    return { ...known };
  }
  const references = (kind, list) => (Array.isArray(list) ? list.map((r) => (r && typeof r === 'object'
    ? { _id: r.id || nextId(kind), title: r.title } : r)) : list);
  // A record has its own "status" key, which a handler's result must not be taken for.
  const answer = (record) => ({ status: 200, body: app.envelope(200, 'OK', record) });
  function recordOf(ctx, body, into) {
    const { send_sms: sms, customer_ref: customer, guard, district, hashtag, ...fields } = body;
    if (sms !== undefined && !isBoolean(sms)) throw new Refusal(400, 'مقدار send_sms نامعتبر است');
    if (!isInteger(fields.trade_ref) || fields.trade_ref < 1 || fields.trade_ref > 16) throw new Refusal(400, 'مقدار trade_ref نامعتبر است');
    if (!isInteger(fields.type)) throw new Refusal(400, 'مقدار type نامعتبر است');
    const record = Object.assign(into, fields);
    if (customer !== undefined) record.customer_ref = person(ctx, customer);
    if (guard !== undefined) record.guard = person(ctx, guard);
    if (district !== undefined) record.district = references('district', district);
    if (hashtag !== undefined) record.hashtag = references('hashtag', hashtag);
    if (sms) state.data.smsSent = (state.data.smsSent || []).concat(record._id);
    return record;
  }

  handle('POST', 'property', (ctx) => {
    const body = bodyOf(ctx, {});
    const agency = agencyOf(state, ctx.accountId);
    const codes = records().filter((r) => (r.user_ref || agency) === agency).map((r) => (r.code && r.code.auto) || 0);
    const record = { _id: nextId('property') };
    recordOf(ctx, body, record);
    record.user_ref = agency;
    if (agency !== ctx.accountId && !record.agent_ref) record.agent_ref = ctx.accountId;
    record.code = { ...(record.code || {}), auto: Math.max(1000, ...codes) + 1 };
    record.seen = true;
    records().push(record);
    toAgency(ctx, { type: 'create', data: { file: record, register_id: ctx.accountId } });
    return answer(record);
  });

  handle('PUT', 'property/edit/', (ctx) => {
    const body = bodyOf(ctx, {});
    const file = fileOfPath(ctx);
    const kept = { _id: file._id, user_ref: file.user_ref, code: { ...(file.code || {}) }, agent_ref: file.agent_ref };
    for (const key of Object.keys(file)) delete file[key];
    Object.assign(file, kept);
    recordOf(ctx, body, file);
    file.code = { ...(body.code || {}), auto: kept.code.auto };
    file.seen = true;
    toAgency(ctx, { type: 'edit', data: { file, register_id: ctx.accountId } });
    return answer(file);
  }, true);

  // A file taken off the agent's channel is no longer advertised there.
  handle('PUT', 'channel/property_remove', (ctx) => {
    const body = bodyOf(ctx, { channel_id: isText, property_id: isText });
    const file = fileOf(ctx, body.property_id);
    file.status = { ...(file.status || {}), ad: 0 };
    announce(ctx, 'status.ad', [{ file_id: body.property_id, value: 0 }]);
  });
}

module.exports = { register };
